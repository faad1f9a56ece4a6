#!/usr/bin/env bash
# Plays level 1 in a real window under Xvfb, clicking the pin with a real mouse event
# (xdotool), then level 4 with real key events alone, and checks both are won.
# Needs: xvfb-run, xdotool, a built build/pinfish.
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
grep -q "level 1: won" "$D/out.txt" || { echo "window check failed:"; cat "$D/out.txt"; exit 1; }
echo "window check: level 1 won by a real click at ($X, $Y)"

# Level 4 with the keyboard alone: real key events into the window. Five Tabs reach the second
# pin (pause, gift, sound, then the pins in reading order); each pulled pin hands the focus to
# the nearest pin left.
./build/pinfish --level 4 --size 540x960 --seconds 16 --data-dir "$D/keys" > "$D/keys.txt" 2>&1 &
PID=$!
sleep 3
WID=$(xdotool search --name Pinfish | head -1)
xdotool windowfocus --sync "$WID"
key() { xdotool key --delay 120 "$@"; }
key Tab Tab Tab Tab Tab Return
sleep 4.5
key Tab Return
sleep 0.6
key Return
wait "$PID"
grep -q "level 4: won" "$D/keys.txt" && echo "window check: level 4 won with the keyboard alone" && exit 0
echo "window keyboard check failed:"; cat "$D/keys.txt"; exit 1
