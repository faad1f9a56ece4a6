#!/usr/bin/env bash
# Serves a configuration document folder on 127.0.0.1 and starts the game pointed at it.
# Any arguments are passed on to the game, e.g.
#   scripts/serve-config.sh --headless --quick-start --seconds 20 --dump-state s.json
# PINFISH_CONFIG_DIR: the folder served (default docs/remote-config, holding com.pinfish.game.xml)
# PINFISH_CONFIG_PORT: the port (default: a free one)
# PINFISH_BIN: the game (default build/pinfish)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${PINFISH_CONFIG_DIR:-$here/docs/remote-config}
bin=${PINFISH_BIN:-$here/build/pinfish}
[ -f "$dir/com.pinfish.game.xml" ] || { echo "serve-config: no com.pinfish.game.xml in $dir" >&2; exit 2; }
[ -x "$bin" ] || { echo "serve-config: no game at $bin (build it first: cmake --build build)" >&2; exit 2; }

port=${PINFISH_CONFIG_PORT:-}
if [ -z "$port" ]; then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
fi
log=$(mktemp "${TMPDIR:-/tmp}/pinfish-serve.XXXXXX")
python3 -m http.server --bind 127.0.0.1 --directory "$dir" "$port" >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$log"' EXIT

url="http://127.0.0.1:$port/"
# The game fetches the document once, at start: wait until the server answers.
for _ in $(seq 100); do
  if python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1], timeout=1).read()" \
       "${url}com.pinfish.game.xml" 2>/dev/null; then
    ready=1
    break
  fi
  kill -0 "$server" 2>/dev/null || { echo "serve-config: the server did not start:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
[ -n "${ready:-}" ] || { echo "serve-config: no answer from $url" >&2; exit 1; }
echo "serve-config: serving $dir at $url"
status=0
"$bin" --config-server "$url" "$@" || status=$?
exit "$status"
