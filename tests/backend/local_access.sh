#!/usr/bin/env bash
# What another local user, or a look at the files, could get from the test
# fixture's backend: one line per check, non-zero exit when any fails.
#   local_access.sh WORKDIR BACKEND_BINARY   (the fixture's folder, backend running)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../backend/local/cluster.sh"

work="$(cd "$1" && pwd)"
if [ "$(id -u)" = "0" ]; then pgdata="/var/tmp/brinka-test-pg-$(path_hash "$work")"; else pgdata="$work/pg"; fi
set -a; source "$work/backend.env"; source "$work/db.port"; set +a
failures=0
check() { # check WHAT COMMAND…: the command must succeed
  local what="$1"; shift
  if "$@" >/dev/null 2>&1; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
refused() { local what="$1"; shift; check "$what" bash -c '! "$@"' _ "$@"; }
mode_is() { [ "$(stat -c %a "$2")" = "$1" ]; }
superuser() { as_pg psql -X -tA -h "$pgdata.sock" -p "$DB_PORT" -U postgres -d brinka -c "$1"; }
auth() { curl -s -H "apikey: $SUPABASE_ANON_KEY" -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' "$SUPABASE_URL/auth/v1/$1" -d "$2"; }

# The cluster: only the backend's role over TCP, with its password.
refused "superuser cannot log in over TCP" env PGCONNECT_TIMEOUT=5 psql -X -w -h 127.0.0.1 -p "$DB_PORT" -U postgres -d postgres -c 'select 1'
refused "the backend's role needs its password" env PGPASSFILE=/dev/null psql -X -w -h 127.0.0.1 -p "$DB_PORT" -U authenticator -d brinka -c 'select 1'
check "the backend's role connects with the kept password" psql -X -w "host=127.0.0.1 port=$DB_PORT user=authenticator dbname=brinka passfile=$pgdata.pgpass" -c 'select 1'
check "password file is 0600" mode_is 600 "$pgdata.pgpass"
check "socket folder is 0700" mode_is 700 "$pgdata.sock"
check "fixture secrets are 0600" bash -c "[ \$(stat -c %a '$work/backend.env') = 600 ] && [ \$(stat -c %a '$work/jwt-secret') = 600 ]"

# Table rights: rows only.
extra=$(superuser "select count(*) from information_schema.role_table_grants where grantee in ('anon','authenticated')
  and table_schema in ('public','storage') and privilege_type in ('TRUNCATE','TRIGGER','REFERENCES')")
check "no TRUNCATE, TRIGGER or REFERENCES for the API roles (found ${extra:-?})" test "$extra" = 0

# Passwords: bcrypt cost 10.
email="access-$RANDOM$RANDOM@example.test"
session=$(auth signup "{\"email\":\"$email\",\"password\":\"long enough 1\"}")
cost=$(superuser "select substr(encrypted_password, 1, 7) from auth.users where email = '$email'")
check "passwords are hashed with bcrypt cost 10 ($cost)" test "$cost" = '$2a$10$'

# Refresh tokens unused for 30 days no longer renew the session.
refresh=$(printf '%s' "$session" | sed -n 's/.*"refresh_token":"\([0-9a-f]*\)".*/\1/p')
superuser "update auth.refresh_tokens set created_at = now() - interval '31 days', updated_at = now() - interval '31 days' where token = '$refresh'" >/dev/null
check "a refresh token unused for 31 days is refused" bash -c "curl -s -H 'apikey: $SUPABASE_ANON_KEY' -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' '$SUPABASE_URL/auth/v1/token?grant_type=refresh_token' -d '{\"refresh_token\":\"$refresh\"}' | grep -q session_expired"

# Two refreshes racing with one token: within the reuse grace the later one
# gets the successor its sibling received; after it, reuse ends the session.
# A second backend over the same database runs with the grace the fixture's
# own (rotation tests) turns off.
if [ -n "${2:-}" ]; then
  graceport=$(free_port)
  backend_start "$2" "$graceport" "$DB_PORT" "$work/jwt-secret" "$work/storage" "$work/grace.log" \
    "$work/grace.pid" "$pgdata.pgpass" --refresh-reuse-grace 10 >/dev/null 2>&1
  token() { curl -s -H "apikey: $SUPABASE_ANON_KEY" -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' "http://127.0.0.1:$graceport/auth/v1/token?grant_type=refresh_token" -d "{\"refresh_token\":\"$1\"}"; }
  refresh_of() { sed -n 's/.*"refresh_token":"\([0-9a-f]*\)".*/\1/p'; }
  graced=$(auth signup "{\"email\":\"grace-$RANDOM$RANDOM@example.test\",\"password\":\"long enough 1\"}" | refresh_of)
  first=$(token "$graced" | refresh_of)
  second=$(token "$graced" | refresh_of)
  check "within the reuse grace a racing refresh gets the same successor" test -n "$first" -a "$first" = "$second"
  superuser "update auth.refresh_tokens set updated_at = now() - interval '11 seconds' where token = '$graced'" >/dev/null
  check "after the grace a reused token is refused" bash -c "curl -s -H 'apikey: $SUPABASE_ANON_KEY' -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' 'http://127.0.0.1:$graceport/auth/v1/token?grant_type=refresh_token' -d '{\"refresh_token\":\"$graced\"}' | grep -q refresh_token_already_used"
  check "and the session it stole from has ended" bash -c "curl -s -H 'apikey: $SUPABASE_ANON_KEY' -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' 'http://127.0.0.1:$graceport/auth/v1/token?grant_type=refresh_token' -d '{\"refresh_token\":\"$first\"}' | grep -q refresh_token_not_found"
  backend_stop "$work/grace.pid"

  # One client trying many addresses is slowed down too (the fixture's own
  # backend leaves room for the suites, which all come from 127.0.0.1).
  limitport=$(free_port)
  backend_start "$2" "$limitport" "$DB_PORT" "$work/jwt-secret" "$work/storage" "$work/limit.log" \
    "$work/limit.pid" "$pgdata.pgpass" --client-sign-in-limit 3 >/dev/null 2>&1
  attempt() { curl -s -o /dev/null -w '%{http_code}' -H "apikey: $SUPABASE_ANON_KEY" -H 'Content-Type: application/json' -H 'X-Supabase-Api-Version: 2024-01-01' "http://127.0.0.1:$limitport/auth/v1/token?grant_type=password" -d "{\"email\":\"nobody-$1@example.test\",\"password\":\"wrong guess 1\"}"; }
  codes="$(attempt 1) $(attempt 2) $(attempt 3) $(attempt 4)"
  check "failed sign-ins from one client are limited across addresses ($codes)" test "$codes" = "400 400 400 429"
  backend_stop "$work/limit.pid"
fi

# The catalog the backend keeps between requests follows DDL: a table made
# or dropped after a request looked for it is seen by the next request.
rest_status() { curl -s -o /dev/null -w '%{http_code}' -H "apikey: $SUPABASE_ANON_KEY" -H "Authorization: Bearer $SUPABASE_ANON_KEY" "$SUPABASE_URL/rest/v1/$1"; }
before=$(rest_status catalog_probe)
superuser "create table public.catalog_probe (id int); grant select on public.catalog_probe to anon" >/dev/null
made=$(rest_status 'catalog_probe?select=id')
superuser "alter table public.catalog_probe add column note text" >/dev/null
added=$(rest_status 'catalog_probe?select=id,note')
superuser "drop table public.catalog_probe" >/dev/null
dropped=$(rest_status catalog_probe)
check "the kept catalog follows DDL ($before $made $added $dropped)" test "$before $made $added $dropped" = "404 200 200 404"

# No e-mail addresses in the log.
auth recover "{\"email\":\"$email\"}" >/dev/null
check "password-reset requests do not log the address" bash -c "! grep -qF '$email' '$work/backend.log'"

exit $((failures > 0))
