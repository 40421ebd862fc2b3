# Shared settings of the set-up scripts. Sourced, not run.
set -euo pipefail
QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
QV_VAR="$QV_ROOT/var"
QV_DB_PORT="${QV_DB_PORT:-33619}"
QV_SOCKET="$QV_VAR/run/mysqld.sock"
# Must match the CMake cache variables of the build (see CMakeLists.txt).
QV_DB_NAME="tessa519_quorvin_oticas_noxbel"
QV_DB_USER="tessa519_cliente"
QV_DB_PASSWORD='Qv#7rT!m2Lx9@p'
QV_TEST_DB_USER="qvtest"
QV_TEST_DB_PASSWORD="qvtest-local"
