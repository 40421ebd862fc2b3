# Shared settings of the set-up scripts. Sourced, not run.
set -euo pipefail
QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
QV_VAR="$QV_ROOT/var"
# The shop's files (settings and their key, logo, supplier files, saved
# documents): beside the database, outside the build folder, where no
# rebuild reaches. The build compiles the same folder into the program.
QV_DATA="$QV_VAR/data"
QV_SOCKET="$QV_VAR/run/mysqld.sock"
# The same settings the build compiles in; QV_DB_PORT may be set to use
# another port.
port_override="${QV_DB_PORT:-}"
source "$QV_ROOT/data/database.env"
QV_DB_PORT="${port_override:-$QV_DB_PORT}"
# The passwords go into SQL, a C++ string and this shell as they stand:
# only characters that mean nothing to any of them.
for _name in QV_DB_PASSWORD QV_TEST_DB_PASSWORD QV_TEST_APP_DB_PASSWORD; do
  if ! [[ "${!_name:-}" =~ ^[A-Za-z0-9!#%*+,./:=?@^_~-]+$ ]]; then
    echo "Senha $_name em data/database.env vazia ou com caractere não aceito:" \
      "use letras, dígitos e !#%*+,-./:=?@^_~" >&2
    exit 1
  fi
done
