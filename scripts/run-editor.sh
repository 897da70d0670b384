#!/usr/bin/env bash
# Starts the local cloud service in the background and opens the editor; stops the service when
# the editor closes.
set -euo pipefail
BUILD="${1:-build}"
cd "$(dirname "$0")/.."
if [ ! -x "$BUILD/bin/vectrine" ]; then
  echo "The editor window is not part of this build yet."
  echo "Until it is, the command-line tool regenerates code from project files:"
  echo "  $BUILD/bin/vectrine-cli --help"
  exit 0
fi
SERVICE_PID=""
if [ -x "$BUILD/bin/vectrine-cloud" ]; then
  "$BUILD/bin/vectrine-cloud" &
  SERVICE_PID=$!
  trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true' EXIT
fi
"$BUILD/bin/vectrine"
