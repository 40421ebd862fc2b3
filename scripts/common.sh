# Shared settings of the set-up scripts. Sourced, not run.
set -euo pipefail
QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
QV_VAR="$QV_ROOT/var"
QV_SOCKET="$QV_VAR/run/mysqld.sock"
# The same settings the build compiles in; QV_DB_PORT may be set to use
# another port.
port_override="${QV_DB_PORT:-}"
source "$QV_ROOT/data/database.env"
QV_DB_PORT="${port_override:-$QV_DB_PORT}"
