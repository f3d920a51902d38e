#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo database when there is none, registers the
# server and starts the system. The admin password of a new database comes from
# QRN_ADMIN_PASSWORD (asked on the terminal when it is not set).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" "$ROOT/build"
BIN="$ROOT/build/bin"

if [ ! -f "$BIN/wpqrn.db" ]; then
  if [ -z "${QRN_ADMIN_PASSWORD:-}" ]; then
    if [ -t 0 ]; then
      read -r -s -p "Password for the administrator ADMIN of the new database: " QRN_ADMIN_PASSWORD; echo
    fi
    [ -n "${QRN_ADMIN_PASSWORD:-}" ] || { echo "set QRN_ADMIN_PASSWORD to create the demo database" >&2; exit 2; }
  fi
  QRN_ADMIN_PASSWORD="$QRN_ADMIN_PASSWORD" "$BIN/qrnsmain" /CREATEDB
  "$BIN/qrnsmain" /DEMODATA
fi
"$BIN/qrnsmain" /REGSERVER

PORT="${QRN_PORT:-211}"
if [ "$(id -u)" -ne 0 ] && [ "$PORT" -lt 1024 ]; then PORT=2211; fi
export QRN_PORT="$PORT"
if [ -x "$BIN/qrncmain" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # The desk client starts the local socket server itself when none answers.
  echo "starting the desk client (socket server on port $PORT); log in as ADMIN"
  cd "$BIN" && exec ./qrncmain
fi
echo "no display: starting the socket server alone on port $PORT; desk clients log in as ADMIN (unit 01)"
exec "$BIN/scktsrvr" --port "$PORT"
