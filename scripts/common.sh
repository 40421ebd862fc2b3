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

# What a command of the set-up writes into (the build folder, the settings
# file, the server's folders) belongs to the checkout's owner, who runs it.
# Anything there of another user (left by a set-up run as root, with sudo)
# stops the command before it changes anything, naming that user and the
# way back. With "whole", a folder is searched through. Root may go on.
qv_refuse_foreign() { # description, path [whole]
  [ "$(id -u)" -ne 0 ] || return 0
  local found=""
  if [ "${3:-}" = whole ] && [ -d "$2" ]; then
    found="$(find "$2" ! -user "$(id -u)" -print -quit 2>/dev/null || true)"
  elif [ -e "$2" ] && [ "$(stat -c %u "$2")" != "$(id -u)" ]; then
    found="$2"
  fi
  [ -n "$found" ] || return 0
  local whose="é do usuário '$(stat -c %U "$found")'"
  [ "$found" = "$2" ] || whose="tem $found, do usuário '$(stat -c %U "$found")'"
  echo "$1 $2 $whose: rode a instalação como esse usuário, ou devolva tudo a '$(id -un)'" \
    "como diz o README, em \"After a set-up run as root\"." >&2
  exit 1
}

# The same settings the build compiles in; QV_DB_PORT may be set to use
# another port. A file this user cannot read (root's, made with sudo) is
# named as above.
[ -r "$QV_ROOT/data/database.env" ] ||
  qv_refuse_foreign "O arquivo de configuração" "$QV_ROOT/data/database.env"
port_override="${QV_DB_PORT:-}"
source "$QV_ROOT/data/database.env"
QV_DB_PORT="${port_override:-$QV_DB_PORT}"
# The passwords go into SQL, a C++ string and this shell as they stand:
# only characters that mean nothing to any of them.
qv_check_password() { # name of the variable
  if ! [[ "${!1:-}" =~ ^[A-Za-z0-9!#%*+,./:=?@^_~-]+$ ]]; then
    echo "Senha $1 em data/database.env vazia ou com caractere não aceito:" \
      "use letras, dígitos e !#%*+,-./:=?@^_~" >&2
    exit 1
  fi
}
qv_check_password QV_DB_PASSWORD

# This machine's part in the shop: "server" (the default) keeps the database
# and may let terminals in; "terminal" only runs the program against the
# server named by QV_DB_HOST. The names and patterns below go into the
# server's options, SQL and a certificate as they stand: only the characters
# a host name, an address or a host pattern needs.
QV_DB_ROLE="${QV_DB_ROLE:-server}"
QV_DB_LISTEN="${QV_DB_LISTEN:-}"
QV_DB_SERVER_NAME="${QV_DB_SERVER_NAME:-}"
QV_DB_TERMINALS="${QV_DB_TERMINALS:-}"
QV_DB_CA_FILE="${QV_DB_CA_FILE:-}"
qv_refuse() { # key, what it must be (in one or more words)
  echo "$1 em data/database.env: ${*:2}" >&2
  exit 1
}
case "$QV_DB_ROLE" in
  server | terminal) ;;
  *) qv_refuse QV_DB_ROLE "\"$QV_DB_ROLE\" não é server nem terminal" ;;
esac
[[ "$QV_DB_LISTEN" =~ ^[A-Za-z0-9.:-]*$ ]] ||
  qv_refuse QV_DB_LISTEN "\"$QV_DB_LISTEN\" não é um endereço (um só, sem espaços nem vírgulas)"
# A wildcard would have the server listen on every address of the machine,
# 127.0.0.1 among them, which it also binds on its own: it could not start.
case "$QV_DB_LISTEN" in
  0.0.0.0 | :: | ::0 | 0:0:0:0:0:0:0:0)
    qv_refuse QV_DB_LISTEN "\"$QV_DB_LISTEN\" quer dizer todos os endereços deste computador:" \
      "escreva o endereço dele na rede da loja, como 192.168.0.10"
    ;;
esac
[[ "$QV_DB_SERVER_NAME" =~ ^[A-Za-z0-9.-]*$ ]] ||
  qv_refuse QV_DB_SERVER_NAME "\"$QV_DB_SERVER_NAME\" não é um nome de máquina"
[[ "$QV_DB_TERMINALS" =~ ^[A-Za-z0-9.:%_-]*$ ]] ||
  qv_refuse QV_DB_TERMINALS "\"$QV_DB_TERMINALS\" não é um endereço nem um padrão como 192.168.0.%"
if [ -n "$QV_DB_CA_FILE" ] && ! [[ "$QV_DB_CA_FILE" =~ ^[A-Za-z0-9._-][A-Za-z0-9._/-]*$ && "/$QV_DB_CA_FILE/" != */../* ]]; then
  qv_refuse QV_DB_CA_FILE "\"$QV_DB_CA_FILE\" não é um arquivo dentro da pasta do programa, como data/servidor-ca.pem"
fi
if [ "$QV_DB_ROLE" = terminal ] && [ -z "$QV_DB_CA_FILE" ]; then
  qv_refuse QV_DB_CA_FILE "um terminal precisa do arquivo da autoridade certificadora copiado do servidor"
fi
if [ "$QV_DB_ROLE" = server ] && [ -n "$QV_DB_TERMINALS" ] && [ -z "$QV_DB_LISTEN" ]; then
  qv_refuse QV_DB_TERMINALS "os terminais só alcançam o servidor pelo endereço de QV_DB_LISTEN, que está vazio"
fi

# The statements that let `user` of this machine administer the server,
# logged in through its socket by that name alone, as the server's first
# set-up lets the user who ran it.
qv_admin_account_sql() { # user
  echo "CREATE USER IF NOT EXISTS '$1'@'localhost' IDENTIFIED VIA unix_socket;" \
    "GRANT ALL PRIVILEGES ON *.* TO '$1'@'localhost' WITH GRANT OPTION"
}
