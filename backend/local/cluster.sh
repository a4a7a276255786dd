# Shared shell functions for running a private PostgreSQL cluster with the
# Brinka schema and brinka-backend in front of it. Sourced by scripts/backend
# and the test fixture; every function takes the folders it works on.
#
# As root, PostgreSQL refuses to run, so initdb, pg_ctl and postgres run as
# the "postgres" system user on a data folder that user owns.
#
# Access: over TCP only the role "authenticator" (the backend's) connects, to
# the database "brinka", with a generated password (scram-sha-256) kept in a
# pgpass file readable only by its owner beside the cluster (DATA.pgpass).
# The superuser connects only through a Unix socket in a folder only the
# cluster's system user may enter (DATA.sock, mode 0700), by peer
# authentication. Other local users reach neither.

BRINKA_BACKEND_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$d" ]; then
    echo "PostgreSQL server binaries not found (install the postgresql package)" >&2
    return 1
  fi
  echo "$d"
}

as_pg() {
  if [ "$(id -u)" = "0" ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Short stable hash of a path, for per-checkout folder names.
path_hash() { printf '%s' "$1" | sha256sum | cut -c1-12; }

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$(( 20000 + RANDOM % 30000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

cluster_os_user() { if [ "$(id -u)" = "0" ]; then echo postgres; else id -un; fi; }

# cluster_secure DATA_DIR: the access rules above, (re)written on every start
# so that clusters made by older scripts get them too.
cluster_secure() {
  local data="$1" sock="$1.sock"
  mkdir -p "$sock"
  if [ "$(id -u)" = "0" ]; then chown postgres:postgres "$sock"; fi
  chmod 700 "$sock"
  as_pg tee "$data/pg_hba.conf" >/dev/null <<HBA
# TYPE  DATABASE  USER           ADDRESS        METHOD
local   all       postgres                      peer map=owner
host    brinka    authenticator  127.0.0.1/32   scram-sha-256
HBA
  printf 'owner %s postgres\n' "$(cluster_os_user)" | as_pg tee "$data/pg_ident.conf" >/dev/null
}

# cluster_create DATA_DIR PORT
cluster_create() {
  local data="$1" port="$2" bin
  bin=$(pg_bindir) || return 1
  mkdir -p "$data"
  if [ "$(id -u)" = "0" ]; then chown postgres:postgres "$data"; fi
  chmod 700 "$data"
  as_pg "$bin/initdb" -D "$data" -U postgres --auth-local=peer --auth-host=scram-sha-256 \
    -E UTF8 --no-locale >"$data.initdb.log" 2>&1 || {
    echo "initdb failed:" >&2; tail -20 "$data.initdb.log" >&2; return 1; }
  as_pg tee -a "$data/postgresql.conf" >/dev/null <<CONF
listen_addresses = '127.0.0.1'
port = $port
max_connections = 100
password_encryption = 'scram-sha-256'
log_min_messages = warning
CONF
}

# cluster_start DATA_DIR LOG_FILE [fast]
cluster_start() {
  local data="$1" log="$2" bin extra=()
  bin=$(pg_bindir) || return 1
  if [ "$(id -u)" = "0" ]; then touch "$log"; chown postgres "$log"; fi
  cluster_secure "$data"
  local sockopts="-c unix_socket_directories='$data.sock' -c unix_socket_permissions=0700"
  if [ "${3:-}" = "fast" ]; then
    extra=(-o "$sockopts -c fsync=off -c synchronous_commit=off -c full_page_writes=off")
  else
    extra=(-o "$sockopts")
  fi
  as_pg "$bin/pg_ctl" -D "$data" -l "$log" -w -t 20 "${extra[@]}" start >/dev/null || {
    echo "PostgreSQL did not start; last lines of $log:" >&2; tail -20 "$log" >&2; return 1; }
}

cluster_stop() {
  local data="$1" bin
  bin=$(pg_bindir) || return 1
  [ -f "$data/postmaster.pid" ] || return 0
  as_pg "$bin/pg_ctl" -D "$data" -m fast -w -t 20 stop >/dev/null 2>&1 || {
    local pid; pid=$(head -1 "$data/postmaster.pid" 2>/dev/null)
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; true; }
}

cluster_running() {
  local data="$1" bin
  bin=$(pg_bindir) || return 1
  as_pg "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1
}

# schema_apply DATA_DIR PORT: database, shims, migrations, one configuration
# row, and the backend's password (generated once into DATA_DIR.pgpass).
# Files reach psql on its standard input: as root it runs as "postgres",
# which may not be able to read the checkout.
schema_apply() {
  local data="$1" port="$2" f pw
  local psql=(as_pg env PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 -h "$data.sock" -p "$port" -U postgres)
  if ! "${psql[@]}" -d postgres -tAc "select 1 from pg_database where datname = 'brinka'" | grep -q 1; then
    "${psql[@]}" -d postgres -c "create database brinka" || return 1
  fi
  "${psql[@]}" -d brinka <"$BRINKA_BACKEND_SRC/local/shims.sql" >/dev/null || return 1
  for f in "$BRINKA_BACKEND_SRC"/migrations/*.sql; do
    "${psql[@]}" -d brinka <"$f" >/dev/null || { echo "migration $f failed" >&2; return 1; }
  done
  if [ ! -s "$data.pgpass" ]; then
    ( umask 077; printf '127.0.0.1:*:brinka:authenticator:%s\n' "$(new_secret)" >"$data.pgpass" )
  fi
  pw=$(cut -d: -f5 "$data.pgpass")
  # On standard input, not in an argument list other users could read.
  printf "alter role authenticator password '%s';\n" "$pw" | "${psql[@]}" -d brinka >/dev/null || return 1
  "${psql[@]}" -d brinka -c "insert into public.platform_configs (configs)
    select '{\"windows_min_v\":\"0.0.0\",\"linux_min_v\":\"0.0.0\",\"macos_min_v\":\"0.0.0\",\"android_min_v\":\"0.0.0\",\"ios_min_v\":\"0.0.0\"}'::jsonb
    where not exists (select 1 from public.platform_configs)" >/dev/null
}

new_secret() { head -c 48 /dev/urandom | base64 | tr -d '\n/+=' | cut -c1-48; }

# backend_start BINARY PORT DB_PORT SECRET_FILE DATA_DIR LOG PID_FILE PGPASS [OPTIONS…]
backend_start() {
  local bin="$1" port="$2" dbport="$3" secret="$4" data="$5" log="$6" pidfile="$7" pgpass="$8"
  shift 8
  ( umask 077; mkdir -p "$data" )
  nohup "$bin" --host 127.0.0.1 --port "$port" --jwt-secret-file "$secret" --data-dir "$data" \
    --db "host=127.0.0.1 port=$dbport dbname=brinka user=authenticator passfile=$pgpass" "$@" \
    >>"$log" 2>&1 </dev/null &
  echo $! >"$pidfile"
  for _ in $(seq 1 100); do
    if curl -s -o /dev/null "http://127.0.0.1:$port/auth/v1/health" -H "apikey: x"; then return 0; fi
    if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then break; fi
    sleep 0.2
  done
  echo "brinka-backend did not come up; last lines of $log:" >&2
  tail -20 "$log" >&2
  return 1
}

# backend_stop PID_FILE
backend_stop() {
  local pidfile="$1" pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
