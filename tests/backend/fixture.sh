#!/usr/bin/env bash
# Throwaway PostgreSQL cluster plus brinka-backend for one test run.
#   fixture.sh start WORKDIR BACKEND_BINARY   writes WORKDIR/backend.env
#   fixture.sh stop WORKDIR
# backend.env holds SUPABASE_URL, SUPABASE_ANON_KEY, SUPABASE_SERVICE_ROLE_KEY
# and BRINKA_JWT_SECRET (tests mint their own tokens with it), and
# BRINKA_TEST_GRACED_URL: a second backend over the same database that keeps
# a hosted project's refresh-token reuse grace.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../backend/local/cluster.sh"

cmd="${1:-}"; work="${2:-}"
[ -n "$cmd" ] && [ -n "$work" ] || { echo "usage: $0 start|stop WORKDIR [BACKEND_BINARY]" >&2; exit 2; }
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# PostgreSQL's own user must reach the cluster folder; a build under /root is
# out of its reach, so as root the cluster lives under /var/tmp.
if [ "$(id -u)" = "0" ]; then
  pgdata="/var/tmp/brinka-test-pg-$(path_hash "$work")"
else
  pgdata="$work/pg"
fi

stop_all() {
  backend_stop "$work/backend.pid"
  backend_stop "$work/graced-backend.pid"
  cluster_stop "$pgdata" || true
}

case "$cmd" in
  start)
    bin="${3:-}"
    [ -x "$bin" ] || { echo "fixture: backend binary '$bin' not found" >&2; exit 2; }
    stop_all
    rm -rf "$pgdata" "$pgdata.sock" "$pgdata.pgpass" "$work/storage" "$work/backend.env" "$pgdata.initdb.log"
    dbport=$(free_port); apiport=$(free_port)
    cluster_create "$pgdata" "$dbport"
    cluster_start "$pgdata" "$work/postgres.log" fast
    schema_apply "$pgdata" "$dbport" || { tail -20 "$work/postgres.log" >&2; stop_all; exit 1; }
    ( umask 077; new_secret >"$work/jwt-secret" )
    : >"$work/backend.log"; : >"$work/graced-backend.log"
    # The suites make many accounts a minute, all from 127.0.0.1.
    roomy=(--sign-up-limit 1000000 --total-sign-up-limit 1000000)
    # The rotation tests refuse a used refresh token at once: no reuse grace.
    backend_start "$bin" "$apiport" "$dbport" "$work/jwt-secret" "$work/storage" "$work/backend.log" \
      "$work/backend.pid" "$pgdata.pgpass" --refresh-reuse-grace 0 "${roomy[@]}" || { stop_all; exit 1; }
    # The same database behind the grace a hosted project has (10 s), for the
    # client's own refresh tests.
    graceport=$(free_port)
    backend_start "$bin" "$graceport" "$dbport" "$work/jwt-secret" "$work/storage" "$work/graced-backend.log" \
      "$work/graced-backend.pid" "$pgdata.pgpass" --refresh-reuse-grace 10 "${roomy[@]}" || { stop_all; exit 1; }
    eval "$("$bin" --jwt-secret-file "$work/jwt-secret" --print-keys)"
    # The service key and the signing secret: for the owner's eyes only.
    ( umask 077; {
      echo "SUPABASE_URL=http://127.0.0.1:$apiport"
      echo "SUPABASE_ANON_KEY=$ANON_KEY"
      echo "SUPABASE_SERVICE_ROLE_KEY=$SERVICE_ROLE_KEY"
      echo "BRINKA_JWT_SECRET=$(cat "$work/jwt-secret")"
      echo "BRINKA_TEST_GRACED_URL=http://127.0.0.1:$graceport"
    } >"$work/backend.env" )
    echo "DB_PORT=$dbport" >"$work/db.port"
    echo "fixture: backend at http://127.0.0.1:$apiport (database port $dbport), env in $work/backend.env"
    ;;
  stop)
    stop_all
    rm -rf "$pgdata" "$pgdata.sock" "$pgdata.pgpass" "$pgdata.initdb.log"
    echo "fixture: stopped"
    ;;
  *) echo "usage: $0 start|stop WORKDIR [BACKEND_BINARY]" >&2; exit 2 ;;
esac
