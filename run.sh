#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything, starts tarnixd with the demo accounts on loopback (database under run/),
# prepares a client program folder under run/client that points at it, and starts tarnixchat.
# Without a display the client runs under Xvfb and a screenshot is written instead.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
RUN=${TARNIX_RUN:-$ROOT/run}
APP=${TARNIX_APP:-$ROOT/build/app}

./scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"

if [[ ! -x $APP/tarnixchat ]]; then
  echo "run.sh: build/app/tarnixchat was not built" >&2
  exit 1
fi
if [[ ! -x $APP/tarnixd ]]; then
  echo "run.sh: tarnixd is not part of this build yet; nothing to connect to." >&2
  exit 1
fi

mkdir -p "$RUN"
SERVER_PID=""
cleanup() {
  if [[ -n $SERVER_PID ]] && kill -0 "$SERVER_PID" 2>/dev/null; then
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

# Ephemeral ports; tarnixd prints them in one line once it listens.
: >"$RUN/tarnixd.out"
"$APP/tarnixd" --bind 127.0.0.1 --chat-port 0 --voice-port 0 --video-port 0 --http-port 0 \
  --db "$RUN/tarnixd.db" --seed-demo 2>"$RUN/tarnixd.log" >"$RUN/tarnixd.out" &
SERVER_PID=$!
LINE=""
for _ in $(seq 1 150); do
  LINE=$(grep -m1 '^tarnixd listening' "$RUN/tarnixd.out" || true)
  [[ -n $LINE ]] && break
  if ! kill -0 "$SERVER_PID" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ -z $LINE ]]; then
  echo "run.sh: tarnixd did not start; see $RUN/tarnixd.log" >&2
  exit 1
fi
CHAT=$(sed -E 's/.*chat=([0-9]+).*/\1/' <<<"$LINE")
HTTP=$(sed -E 's/.*http=([0-9]+).*/\1/' <<<"$LINE")
echo "tarnixd: chat port $CHAT, web host 127.0.0.1:$HTTP (log: $RUN/tarnixd.log)"

# A fresh copy of the portable program folder; its own settings live inside it.
rm -rf "$RUN/client"
cp -a "$APP" "$RUN/client"
rm -f "$RUN/client/tarnixd"
printf '127.0.0.1:%s\r\n127.0.0.1\r\n%s\r\n0\r\n' "$HTTP" "$CHAT" >"$RUN/client/Data/addr.dat"

cat <<'TXT'
Demo accounts (password after the slash):
  alice/alice123   bob/bob123   carol/carol123   O'Brien/obrien123
  moderator/moderator123   admin/admin123
TXT

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  "$RUN/client/tarnixchat"
else
  SHOT=$RUN/screenshot.png
  echo "No display: running the client under Xvfb for a screenshot."
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    sleep "${TARNIX_SHOT_DELAY:-4}"
    import -window root "$2"
    kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  ' _ "$RUN/client/tarnixchat" "$SHOT"
  echo "Screenshot of the logon window: $SHOT"
fi
