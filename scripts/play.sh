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
./build/pinfish "$@"
code=$?
set -e
if [ "$code" -eq 3 ]; then  # no display: the headless demo instead
  echo "playing the headless demo: level 1 by its solution"
  mkdir -p out
  # Run on past the verdict until the level-complete page has counted its rows.
  ./build/pinfish --headless --level 1 --script assets/levels/level_001.solution \
    --data-dir "$(mktemp -d)" --seconds 16 --screenshot out/demo.png
  code=$?
fi
exit "$code"
