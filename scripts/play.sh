#!/usr/bin/env bash
# Installs what is missing, builds and starts the game in a window. Where there
# is no display it plays a headless demo instead: level 1 by its solution, with
# the verdict printed and a screenshot written.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINFISH_TESTS=OFF -DPINFISH_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target pinfish
set +e
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ./build/pinfish "$@"
  code=$?
else
  echo "pinfish: no display found; playing the headless demo instead (run ./build/pinfish under a desktop to play)"
  code=3
fi
set -e
if [ "$code" -eq 3 ]; then
  mkdir -p out
  ./build/pinfish --headless --level 1 --script assets/levels/level_001.solution \
    --data-dir "$(mktemp -d)" --screenshot out/demo.png
  code=$?
fi
exit "$code"
