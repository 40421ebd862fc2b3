#!/usr/bin/env bash
# The steps of the run, test or bench command on this machine, one a line,
# from its part in data/database.env (QV_DB_ROLE). The server machine keeps
# the database: it starts the private server and sets up the schema, the
# accounts and the shop's identity. A terminal installs, builds and opens
# the program only: the database, its schema and the shop's identity belong
# to the server machine, and its tests are those that need no server.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
case "${1:-}" in
  run) [ "$QV_DB_ROLE" = server ] && echo install build database open || echo install build open ;;
  test) [ "$QV_DB_ROLE" = server ] && echo install build test-database tests ||
    echo install build unit-tests ;;
  bench) [ "$QV_DB_ROLE" = server ] && echo install build test-database benchmarks ||
    echo install build ;;
  *) echo "Uso: $0 run|test|bench" >&2; exit 1 ;;
esac | tr ' ' '\n'
