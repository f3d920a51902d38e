#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: on SQLite always, on PostgreSQL in a
# throwaway cluster, then once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Set QRN_SKIP_SANITIZE=1 to leave out the sanitizer build. QRN_REQUIRE_PG=1 (as CI sets it)
# turns a PostgreSQL cluster that cannot start, and every PostgreSQL case that cannot run, into a failure.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/install-deps.sh"

PGDIR="$(mktemp -d /tmp/qrn-pg.XXXXXX)"
cleanup() { "$ROOT/scripts/pgcluster.sh" stop "$PGDIR" >/dev/null 2>&1 || true; }
trap cleanup EXIT
PORT=$(( 20000 + RANDOM % 20000 ))
if out="$("$ROOT/scripts/pgcluster.sh" start "$PGDIR" "$PORT" 2>&1)"; then
  eval "$out"
  echo "PostgreSQL tests: throwaway cluster in $PGDIR on port $PORT"
else
  if [ "${QRN_REQUIRE_PG:-}" = "1" ]; then
    echo "QRN_REQUIRE_PG=1 but no PostgreSQL cluster could be started ($out)" >&2
    exit 1
  fi
  echo "PostgreSQL tests SKIPPED: no PostgreSQL cluster could be started ($out)"
  unset QRN_PG_HOST QRN_PG_PORT QRN_PG_USER QRN_PG_SERVER_USER QRN_PG_AUTH_USER QRN_PG_OWNER_USER || true
fi
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/qrn-xdg.XXXXXX)}"
chmod 700 "$XDG_RUNTIME_DIR"

"$ROOT/scripts/build.sh" "$ROOT/build"
(cd "$ROOT/build" && ctest --output-on-failure -j"$(nproc)")

if [ -z "${QRN_SKIP_SANITIZE:-}" ]; then
  QRN_BUILD_TYPE=Debug "$ROOT/scripts/build.sh" "$ROOT/build-asan" -DQRN_SANITIZE=ON -DQRN_BUILD_BENCH=OFF
  (cd "$ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$(nproc)")
fi
echo "all tests passed"
