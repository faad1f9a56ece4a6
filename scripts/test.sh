#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; then once more under
# AddressSanitizer + UndefinedBehaviorSanitizer (skip with PINFISH_NO_SANITIZE=1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
JOBS=$(nproc)
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPINFISH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)
if [ "${PINFISH_NO_SANITIZE:-0}" != "1" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPINFISH_SANITIZE=ON -DPINFISH_BENCH=OFF -DPINFISH_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build build-asan -j "$JOBS"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure -j "$JOBS" --timeout 900)
fi
