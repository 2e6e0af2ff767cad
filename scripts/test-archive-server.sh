#!/usr/bin/env bash
# The throw-away PostgreSQL server of one test run:
#   test-archive-server.sh start|stop <build folder>
# start makes a new cluster (Italian locale, UTF-8, as an office's server has) in a short
# folder under /tmp named after the build folder, reachable only through a private unix
# socket with trust authentication, and writes <build folder>/test-archive-server.conf, a
# libpq service file whose service [pelorin_test_server] names it (superuser pelorin,
# database postgres). The cluster has a second role, pelorin_chiave, that logs in only
# with its password (scram-sha-256; password "prova-chiave"), for the tests of a refused
# authentication. A server left running by a killed earlier run of the same build
# folder is stopped first; the servers of other build folders are never touched.
# stop ends the server at once and removes its folder.
set -euo pipefail

action=${1:-}
build=${2:-}
if [ -z "$action" ] || [ -z "$build" ] || [ ! -d "$build" ]; then
  echo "uso: $0 start|stop <cartella di build>" >&2
  exit 2
fi
build=$(cd "$build" && pwd -P)

# A short path: the socket's full name must stay below the system's 107 characters.
tag=$(printf '%s' "${build##*/}" | tr -c 'A-Za-z0-9_-' '_' | cut -c1-16)
hash=$(printf '%s' "$build" | sha1sum | cut -c1-10)
base=/tmp/pelorin-pg-$tag-$hash
data=$base/data
socket=$base/sock
port=5432
service_file=$build/test-archive-server.conf
# PELORIN_PG_BINDIR runs the tests on another server version (one unpacked beside the
# installed one), as an office may still have.
bindir=${PELORIN_PG_BINDIR:-$(pg_config --bindir)}
# psql is the client's: a server's folder alone (the server package unpacked) has none.
psql=$bindir/psql
[ -x "$psql" ] || psql=$(command -v psql)

# The server refuses to run as root: there it runs as the user the package made.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Stops the server of this build folder, if one runs. The pid file alone is not trusted:
# after a reboot its number may belong to another program, even another run's server.
stop_server() {
  local pid
  [ -f "$data/postmaster.pid" ] || return 0
  pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] && tr '\0' '\n' <"/proc/$pid/cmdline" | grep -qxF "$data"; then
    as_owner "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null || true
  fi
}

start() {
  stop_server
  rm -rf "$base"
  rm -f "$service_file"
  if [ "$(id -u)" -eq 0 ]; then
    install -d -o postgres -g postgres -m 755 "$base" "$socket"
  else
    install -d -m 755 "$base" "$socket"
  fi
  if ! as_owner "$bindir/initdb" -D "$data" -U pelorin -A trust -E UTF8 --locale=it_IT.UTF-8 --no-sync \
    >"$base/initdb.log" 2>&1; then
    cat "$base/initdb.log" >&2
    echo "Il server di prova non si crea in $data" >&2
    exit 1
  fi
  # The role with a password goes before the trust everyone else has.
  as_owner sed -i '1i local all pelorin_chiave scram-sha-256' "$data/pg_hba.conf"
  # No TCP at all; fsync off because the cluster is thrown away at the end (a server
  # stopped at once still keeps what it committed: the system holds the pages).
  if ! as_owner "$bindir/pg_ctl" -D "$data" -l "$base/server.log" -w -t 60 \
    -o "-p $port -k $socket -c listen_addresses='' -c fsync=off" start >/dev/null; then
    cat "$base/server.log" >&2 || true
    echo "Il server di prova non parte in $data" >&2
    exit 1
  fi
  if ! "$psql" -X -q -h "$socket" -p "$port" -U pelorin -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE pelorin_chiave LOGIN PASSWORD 'prova-chiave'" >"$base/roles.log" 2>&1; then
    cat "$base/roles.log" >&2
    echo "Il server di prova non accetta il secondo utente in $data" >&2
    exit 1
  fi
  cat >"$service_file" <<EOF
[pelorin_test_server]
host=$socket
port=$port
user=pelorin
dbname=postgres
EOF
  echo "Server di prova pronto: $socket (servizio pelorin_test_server in $service_file)"
}

stop() {
  stop_server
  rm -rf "$base"
  rm -f "$service_file"
}

case "$action" in
start) start ;;
stop) stop ;;
*)
  echo "uso: $0 start|stop <cartella di build>" >&2
  exit 2
  ;;
esac
