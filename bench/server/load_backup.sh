#!/usr/bin/env bash
# Load run of the cloud service: simulated editors sending live backups over loopback, then a
# read-back of every backup sent. Usage: bench/server/load_backup.sh BUILD_DIR
# Settings: USERS (100), CONNECTIONS wrk keeps open (10), DURATION of the paced phase (60s),
# FLAT_DURATION of the ceiling phase (10s), DATABASE (a postgresql:// URL; SQLite in a
# temporary folder when unset).
set -euo pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
BIN="$BUILD/bin/vectrine-cloud"
HERE=$(cd "$(dirname "$0")" && pwd)
USERS=${USERS:-100}
DURATION=${DURATION:-60s}
FLAT_DURATION=${FLAT_DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-10}
THREADS=2

for tool in wrk curl; do
  command -v "$tool" >/dev/null || { echo "load_backup: $tool is not installed" >&2; exit 1; }
done
[ -x "$BIN" ] || { echo "load_backup: $BIN not built" >&2; exit 1; }

WORK=$(mktemp -d)
SERVICE_PID=""
cleanup() {
  [ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null && wait "$SERVICE_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

ARGS=(--listen 127.0.0.1:0 --data "$WORK/data")
[ -n "${DATABASE:-}" ] && ARGS+=(--database "$DATABASE")
"$BIN" "${ARGS[@]}" >"$WORK/service.log" 2>&1 &
SERVICE_PID=$!
PORT=""
for _ in $(seq 100); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/service.log")
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "load_backup: the service did not start" >&2; cat "$WORK/service.log" >&2; exit 1; }
BASE="http://127.0.0.1:$PORT/webRequest"
echo "service on $BASE ($(grep -o 'storage: [^,]*' "$WORK/service.log"))"

# One account per simulated editor.
register() {
  curl -s -X POST "$BASE/auth/register" -H 'Content-Type: application/json' \
    -d "{\"displayName\":\"Load $1\",\"email\":\"load$1@example.com\",\"password\":\"loadpw1\"}" |
    grep -o '"token":"[0-9a-f]\{64\}"' | cut -d'"' -f4
}
export -f register
export BASE
seq 1 "$USERS" | xargs -P 4 -I{} bash -c 'register {}' >"$WORK/tokens"
[ "$(wc -l <"$WORK/tokens")" -eq "$USERS" ] || { echo "load_backup: registration failed" >&2; exit 1; }

failures=0
phase() {  # name mode duration
  local name=$1 mode=$2 duration=$3
  rm -f "$WORK/sent".*
  echo
  echo "== $name: $USERS editors on $CONNECTIONS connections, $duration"
  LOAD_SUMMARY="$WORK/summary" wrk -t "$THREADS" -c "$CONNECTIONS" -d "$duration" --timeout 10s \
    -s "$HERE/load_backup.lua" "http://127.0.0.1:$PORT" -- "$WORK/tokens" "$WORK/sent" "$THREADS" "$mode" \
    "$CONNECTIONS" |
    grep -E 'requests=|Latency|Requests/sec' || true
  local acked
  acked=$(sed -n 's/^acknowledged=//p' "$WORK/summary")
  # Read every backup sent back; requests cut off by the end of the run may be missing, but
  # never one that was acknowledged: at least `acked` must read back, each one intact.
  cat "$WORK/sent".* >"$WORK/sent.all"
  local readable
  readable=$(xargs -P 4 -n 2 sh -c \
    'curl -s "'"$BASE"'/vtn/liveBackup/?token=$0&pid=$1" | grep -q "\"status\":0,\"data\":{\"version\":3,\"config\":{\"projectID\":\"$1\"" && echo ok' \
    <"$WORK/sent.all" | grep -c ok || true)
  echo "sent=$(wc -l <"$WORK/sent.all") acknowledged=$acked read_back=$readable"
  if [ "$readable" -lt "$acked" ]; then
    echo "LOST: $((acked - readable)) acknowledged backups do not read back"
    failures=$((failures + 1))
  else
    echo "nothing lost"
  fi
}

phase "paced (one backup per 10 s per editor, with bursts)" paced "$DURATION"
phase "ceiling (back to back)" flat "$FLAT_DURATION"
exit $failures
