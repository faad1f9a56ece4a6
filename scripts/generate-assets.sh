#!/usr/bin/env bash
# Rewrites every generated asset (scenes, levels and their scripts, the generated prefabs, the
# menu advert's picture, tools/levels/LEVELS.md) from the Python in tools/levels.
#   scripts/generate-assets.sh [--out DIR]   write under DIR instead of this repository
#   scripts/generate-assets.sh --check       fail, naming each file, if a committed one differs
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 tools/levels/generate.py "$@"
