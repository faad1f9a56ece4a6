#!/usr/bin/env bash
# Plays level 1 in a real window under Xvfb, clicking the pin with a real mouse event
# (xdotool), and checks the level is won. Needs: xvfb-run, xdotool, a built build/pinfish.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${INSIDE_XVFB:-}" ]; then
  exec env INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 600x1000x24" "$0" "$@"
fi
D=$(mktemp -d)
./build/pinfish --level 1 --size 540x960 --seconds 12 --data-dir "$D" --dump-state "$D/w.json" > "$D/out.txt" 2>&1 &
PID=$!
# Where the pin's handle is, from the game's own screen dump of the same layout.
./build/pinfish --headless --size 540x960 --level 1 --seconds 1.5 --data-dir "$(mktemp -d)" --dump-state "$D/h.json" >/dev/null 2>&1
read -r X Y < <(python3 -c "
import json; d = json.load(open('$D/h.json'))
c = [c for c in d['screen']['colliders'] if c['name'] == 'Pin1'][-1]
print(int(c['x'] + c['w'] / 2), int(c['y'] + c['h'] / 2))")
sleep 3
WID=$(xdotool search --name Pinfish | head -1)
xdotool mousemove --window "$WID" "$X" "$Y" click 1
wait "$PID"
grep -q "level 1: won" "$D/out.txt" && echo "window check: level 1 won by a real click at ($X, $Y)" && exit 0
echo "window check failed:"; cat "$D/out.txt"; exit 1
