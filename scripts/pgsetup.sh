#!/usr/bin/env bash
# The PostgreSQL set-up of docs/security.md, run by the cluster's superuser (libpq's PGHOST,
# PGPORT and PGUSER say where and who; PGUSER defaults to postgres):
#   scripts/pgsetup.sh roles [PWDIR]       the three roles, once per cluster; with PWDIR their
#                                          passwords (PWDIR/<role>.pw, made when missing, mode 0600)
#   scripts/pgsetup.sh database NAME       a new empty database for qrnsmain CREATEDB or a restore
#   scripts/pgsetup.sh restore NAME DUMP [PWDIR]
#                                          a backup of backupqrn into the new database NAME, restored
#                                          as the owner role, then the grants
#   scripts/pgsetup.sh grants NAME         owners and grants of a restored or older database
# The role names: QRN_ROLE (client statements, default qrn), QRN_AUTH_ROLE (password routines and
# backups, default qrnauth), QRN_OWNER_ROLE (owns the database and its tables, default qrnowner).
set -euo pipefail
ROLE="${QRN_ROLE:-qrn}"
AUTH="${QRN_AUTH_ROLE:-qrnauth}"
OWNER="${QRN_OWNER_ROLE:-qrnowner}"
export PGUSER="${PGUSER:-postgres}"
export PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning"
usage() {
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
sql() {
  psql -X -q -v ON_ERROR_STOP=1 -v role="$ROLE" -v auth="$AUTH" -v owner="$OWNER" "$@"
}

# The password of a role from PWDIR/<role>.pw; a new random one when the file is missing.
password_of() {
  local f="$1/$2.pw"
  if [ ! -s "$f" ]; then
    (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=\n' >"$f")
  fi
  cat "$f"
}

# Ends every session's power to end or cancel the database's other sessions: all desks share
# one role, and a role may signal its own sessions. Function rights live in each database.
revoke_signals() {
  sql -d "$1" <<'EOF'
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint) FROM PUBLIC;
REVOKE EXECUTE ON FUNCTION pg_catalog.pg_cancel_backend(integer) FROM PUBLIC;
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
EOF
}

cmd="${1:-}"
case "$cmd" in
  roles)
    pwdir="${2:-}"
    sql -d postgres <<'EOF'
SELECT format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION', r)
  FROM unnest(ARRAY[:'role', :'auth', :'owner']) r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) \gexec
GRANT pg_read_all_data TO :"auth";
EOF
    if [ -n "$pwdir" ]; then
      mkdir -p "$pwdir"
      for r in "$ROLE" "$AUTH" "$OWNER"; do
        sql -d postgres -v r="$r" -v pw="$(password_of "$pwdir" "$r")" <<'EOF'
ALTER ROLE :"r" PASSWORD :'pw';
EOF
      done
    fi
    ;;
  database)
    [ -n "${2:-}" ] || usage
    sql -d postgres -v db="$2" <<'EOF'
CREATE DATABASE :"db" OWNER :"owner" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C';
EOF
    revoke_signals "$2"
    ;;
  grants)
    [ -n "${2:-}" ] || usage
    revoke_signals "$2"
    # The staff table and its schema are the password role's; the view public.YGZL too, so that
    # it reads the table with that role's rights. Whatever the client's role owns goes to the
    # owner; the client's role reads and writes the tables of public and nothing else.
    sql -d "$2" -v db="$2" <<'EOF'
ALTER DATABASE :"db" OWNER TO :"owner";
REASSIGN OWNED BY :"role" TO :"owner";
ALTER SCHEMA :"auth" OWNER TO :"auth";
ALTER TABLE :"auth".ygzl OWNER TO :"auth";
ALTER VIEW public.ygzl OWNER TO :"auth";
REVOKE CREATE ON DATABASE :"db" FROM :"role", :"auth";
REVOKE CREATE ON SCHEMA public FROM :"role", :"auth";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"role";
GRANT SELECT, INSERT, UPDATE, DELETE ON public.ygzl TO :"role", :"owner";
ALTER DEFAULT PRIVILEGES FOR ROLE :"owner" IN SCHEMA public
  GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO :"role";
EOF
    ;;
  restore)
    [ -n "${2:-}" ] && [ -n "${3:-}" ] || usage
    "$0" database "$2"
    # As the owner, never as the superuser: the dump's own code (checks, defaults, functions)
    # runs with the owner's rights only. Owners and rights come from the grants below.
    if [ -n "${4:-}" ] && [ -s "$4/$OWNER.pw" ]; then export PGPASSWORD="$(cat "$4/$OWNER.pw")"; fi
    PGUSER="$OWNER" pg_restore --no-owner --no-privileges --exit-on-error --single-transaction \
      --dbname="$2" "$3"
    unset PGPASSWORD
    "$0" grants "$2"
    ;;
  *) usage ;;
esac
