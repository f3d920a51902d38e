#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a temporary folder, reached through a unix socket there.
# Besides the superuser it has the ordinary roles of docs/security.md (scripts/pgsetup.sh roles):
# "qrn", as which the server runs the client's statements, "qrnauth", the role of the password
# routines and backups, and "qrnowner", which owns the databases and their tables.
#   scripts/pgcluster.sh start DIR PORT   prints the QRN_PG_* lines to eval
#   scripts/pgcluster.sh stop DIR
# The log is not synced to disk (fsync=off: tests only); QRN_PG_FSYNC=on syncs it, for benchmarks.
set -euo pipefail
PGBIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
cmd="${1:-}"; dir="${2:-}"
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2; }
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
  echo "PostgreSQL programs not found" >&2; exit 3
fi
as_owner() {
  # From /, so that the postgres user is never left in a folder it may not enter (it would warn,
  # and the warning would land in the lines the caller evaluates).
  if [ "$(id -u)" -eq 0 ]; then (cd / && su postgres -s /bin/sh -c "$*"); else sh -c "$*"; fi
}
case "$cmd" in
  start)
    port="${3:-55432}"
    fsync=off; [ "${QRN_PG_FSYNC:-}" = on ] && fsync=on
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
    as_owner "'$PGBIN/initdb' -D '$dir/data' -A trust -U postgres -E UTF8 --locale=C >'$dir/initdb.log' 2>&1"
    as_owner "'$PGBIN/pg_ctl' -D '$dir/data' -o \"-k '$dir' -p $port -c listen_addresses='' -c fsync=$fsync\" -l '$dir/server.log' -w start >/dev/null"
    PGHOST="$dir" PGPORT="$port" PGUSER=postgres PATH="$PGBIN:$PATH" \
      "$(dirname "$0")/pgsetup.sh" roles >/dev/null
    echo "export QRN_PG_HOST='$dir' QRN_PG_PORT=$port QRN_PG_USER=postgres QRN_PG_SERVER_USER=qrn QRN_PG_AUTH_USER=qrnauth QRN_PG_OWNER_USER=qrnowner"
    ;;
  stop)
    as_owner "'$PGBIN/pg_ctl' -D '$dir/data' -m fast -w stop >/dev/null" || true
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
