# Shared settings of the set-up scripts. Sourced, not run.
set -eEuo pipefail
# A step that fails stops the command and says which it was. A script of
# the set-up that fails has said why itself: the command it is a step of
# says only where it stopped, and a script run by another leaves that to the
# command. A subshell leaves the saying to the command that waits for it.
qv_by_script=""
[ "${QV_SETUP_PID:-}" != "$PPID" ] || qv_by_script=1
export QV_SETUP_PID=$$
qv_step_failed() { # status, file, line, command
  [ "$BASHPID" = "$$" ] || return 0
  local step="$4"
  case "$step" in
    'bash "$QV_ROOT/scripts/'*)
      [ -z "$qv_by_script" ] || return 0
      step="${step#bash \"\$QV_ROOT/}"
      step="${step/\"/}"
      ;;
  esac
  echo "Parou em scripts/${2##*/}, linha $3: o passo \"$step\" terminou com erro ($1)." >&2
}
trap 'qv_step_failed $? "${BASH_SOURCE[0]}" $LINENO "$BASH_COMMAND"' ERR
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
qv_refuse() { # key (or where else the value came from), what it must be
  local where=" em data/database.env"
  [[ "$1" == QV_* ]] || where=""
  echo "$1$where: ${*:2}" >&2
  exit 1
}
case "$QV_DB_ROLE" in
  server | terminal) ;;
  *) qv_refuse QV_DB_ROLE "\"$QV_DB_ROLE\" não é server nem terminal" ;;
esac
[[ "$QV_DB_LISTEN" =~ ^[A-Za-z0-9.:-]*$ ]] ||
  qv_refuse QV_DB_LISTEN "\"$QV_DB_LISTEN\" não é um endereço (um só, sem espaços nem vírgulas)"

# Addresses are judged as the server and openssl read them, not by their
# spelling: "0::0", "000.000.000.000" and "::ffff:0.0.0.0" are all the
# wildcard, "LOCALHOST" is 127.0.0.1. qv_ipv4 and qv_ipv6 set qv_kind to
# any, loopback, link-local (IPv6's fe80::/10) or other, and fail on a
# text that is not a whole address.
# A number with a leading zero is refused: the server's resolver reads it
# as octal, openssl as decimal.
qv_ipv4() { # text
  [[ "$1" =~ ^([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})\.([0-9]{1,3})$ ]] || return 1
  local part first=$((10#${BASH_REMATCH[1]})) sum=0
  for part in "${BASH_REMATCH[@]:1}"; do
    ((10#$part <= 255)) || return 1
    sum=$((sum + 10#$part))
  done
  if ((sum == 0)); then qv_kind=any; return 0; fi
  [[ "$1" =~ (^|\.)0[0-9] ]] && return 1
  if ((first == 127)); then qv_kind=loopback; else qv_kind=other; fi
}
qv_ipv6() { # text
  local text="$1" v4 groups=() g head tail fill
  [[ "$text" =~ ^[0-9A-Fa-f:.]+$ && "$text" == *:* && "$text" != *:::* ]] || return 1
  # An IPv4 address at the end stands for the last two groups.
  if [[ "$text" == *.* ]]; then
    v4="${text##*:}"
    qv_ipv4 "$v4" || return 1
    local o=()
    IFS=. read -ra o <<<"$v4"
    text="${text%"$v4"}$(printf '%x:%x' $((10#${o[0]} * 256 + 10#${o[1]})) \
      $((10#${o[2]} * 256 + 10#${o[3]})))"
  fi
  local word='[0-9A-Fa-f]{1,4}' run
  run="^($word(:$word)*)?\$"
  if [[ "$text" == *::* ]]; then
    head="${text%%::*}" tail="${text#*::}"
    [[ "$tail" != *::* && "$head" =~ $run && "$tail" =~ $run ]] || return 1
    local h=() t=()
    [ -n "$head" ] && IFS=: read -ra h <<<"$head"
    [ -n "$tail" ] && IFS=: read -ra t <<<"$tail"
    ((${#h[@]} + ${#t[@]} <= 7)) || return 1
    groups=("${h[@]}")
    for ((fill = ${#h[@]} + ${#t[@]}; fill < 8; fill++)); do groups+=(0); done
    groups+=("${t[@]}")
  else
    [[ "$text" =~ $run ]] || return 1
    IFS=: read -ra groups <<<"$text"
    ((${#groups[@]} == 8)) || return 1
  fi
  local n=() zeros=0
  for g in "${groups[@]}"; do n+=($((16#$g))); done
  for g in "${n[@]:0:5}"; do ((g == 0)) && zeros=$((zeros + 1)); done
  if ((zeros == 5 && n[5] == 0 && n[6] == 0 && n[7] <= 1)); then
    ((n[7] == 0)) && qv_kind=any || qv_kind=loopback
  elif ((zeros == 5 && n[5] == 0xffff)); then
    # An IPv4 address written as IPv6: judged as that address.
    qv_ipv4 "$((n[6] >> 8)).$((n[6] & 255)).$((n[7] >> 8)).$((n[7] & 255))"
  elif (((n[0] & 0xffc0) == 0xfe80)); then
    qv_kind=link-local
  else
    qv_kind=other
  fi
}
# A host name as certificates and resolvers take it: dot-separated labels
# of letters, digits and inner hyphens.
qv_host_name() { # text
  local label='[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?'
  [[ ${#1} -le 253 && "$1" =~ ^$label(\.$label)*$ ]]
}
# A name or address the terminals reach the server by, for its certificate:
# an address must be a whole one (openssl refuses "127.1" or "0"), a name
# a host name. Refused naming the key it came from.
qv_check_server_name() { # key value
  local key="$1" value="$2" qv_kind=other
  if [[ "$value" =~ ^[0-9.]+$ ]]; then
    qv_ipv4 "$value" && [ "$qv_kind" != any ] ||
      qv_refuse "$key" "\"$value\" não é um endereço IPv4 completo, como 192.168.0.10"
  elif [[ "$value" == *:* ]]; then
    qv_ipv6 "$value" && [ "$qv_kind" != any ] ||
      qv_refuse "$key" "\"$value\" não é um endereço IPv6 completo, como fd00::10"
  elif ! qv_host_name "$value"; then
    qv_refuse "$key" "\"$value\" não é um nome de máquina, como servidor.loja"
  fi
}

# QV_DB_LISTEN: an address of this machine on the shop's network. Empty,
# 127.0.0.1 or localhost is this machine alone, which the server binds
# anyway (once). A name is resolved once, here, and judged by every address
# it resolves to; the server then listens on those addresses
# (QV_LISTEN_ADDRESSES), the ones judged. The wildcard would have the server
# listen on 127.0.0.1 twice, so it could not start; a loopback address no
# terminal reaches. The tests stand other machines on 127.0.0.2 and beyond:
# their commands (QV_TEST_LOOPBACK_LISTEN=1) may listen there, never on
# 127.0.0.1 twice.
qv_listen_refuse() { # what follows the value, why
  qv_refuse QV_DB_LISTEN "\"$QV_DB_LISTEN\"$1 ${*:2}"
}
qv_judge_listen() { # address, how it is shown after the value
  local qv_kind
  if [[ "$1" == *:* ]]; then qv_ipv6 "$1"; else qv_ipv4 "$1"; fi ||
    qv_listen_refuse "$2" "não é um endereço completo: escreva o endereço deste computador na rede da loja, como 192.168.0.10"
  case "$qv_kind" in
    any) qv_listen_refuse "$2" "quer dizer todos os endereços deste computador:" \
      "escreva o endereço dele na rede da loja, como 192.168.0.10" ;;
    loopback)
      if [ "${QV_TEST_LOOPBACK_LISTEN:-}" != 1 ] || [[ "$1" == *:* ]] || [ "$1" = 127.0.0.1 ]; then
        qv_listen_refuse "$2" "é um endereço que só este computador alcança:" \
          "escreva o endereço dele na rede da loja, como 192.168.0.10, ou deixe vazio"
      fi ;;
    # Such an address is one of every network card: the server cannot listen
    # on it without the card's name, which the key does not take.
    link-local) qv_listen_refuse "$2" "é um endereço de enlace local (fe80::), que vale só com" \
      "o nome da placa de rede: escreva o endereço dele na rede da loja, como 192.168.0.10" \
      "ou fd00::10" ;;
  esac
}
# A terminal listens on nothing: its copy of the key is not judged.
_resolved="${QV_LISTEN_ADDRESSES:-}"
QV_LISTEN_ADDRESSES=""
case "$QV_DB_ROLE:$QV_DB_LISTEN" in
  terminal:* | server: | server:127.0.0.1 | server:localhost) ;;
  *)
    if [[ "$QV_DB_LISTEN" =~ ^[0-9.]+$ || "$QV_DB_LISTEN" == *:* ]]; then
      qv_judge_listen "$QV_DB_LISTEN" ""
      QV_LISTEN_ADDRESSES="$QV_DB_LISTEN"
    else
      qv_host_name "$QV_DB_LISTEN" ||
        qv_listen_refuse "" "não é um endereço nem um nome de máquina, como 192.168.0.10"
      # Resolved by the first script of the command; the ones it runs take
      # its answer.
      if [ "${QV_LISTEN_RESOLVED_NAME:-}" = "$QV_DB_LISTEN" ]; then
        QV_LISTEN_ADDRESSES="$_resolved"
      else
        QV_LISTEN_ADDRESSES="$(getent ahosts "$QV_DB_LISTEN" | awk '!seen[$1]++ { print $1 }' | paste -sd, || true)"
        export QV_LISTEN_RESOLVED_NAME="$QV_DB_LISTEN" QV_LISTEN_ADDRESSES
      fi
      [ -n "$QV_LISTEN_ADDRESSES" ] ||
        qv_listen_refuse "" "não tem endereço conhecido neste computador:" \
          "escreva o endereço dele na rede da loja, como 192.168.0.10"
      for _address in ${QV_LISTEN_ADDRESSES//,/ }; do
        qv_judge_listen "$_address" " ($_address)"
      done
    fi
    ;;
esac
[[ "$QV_DB_SERVER_NAME" =~ ^[A-Za-z0-9.-]*$ ]] ||
  qv_refuse QV_DB_SERVER_NAME "\"$QV_DB_SERVER_NAME\" não é um nome de máquina"
[ -z "$QV_DB_SERVER_NAME" ] || qv_check_server_name QV_DB_SERVER_NAME "$QV_DB_SERVER_NAME"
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

# The steps of this machine's run, test or bench command (scripts/role.sh),
# one a word, into qv_steps. A list that could not be made stops the
# command there, saying so: no step runs, and nothing is reported done, on
# a list that is not whole.
qv_step_list() { # command
  local status=0
  qv_steps="$(bash "$QV_ROOT/scripts/role.sh" "$1")" || status=$?
  if ((status)); then
    echo "Parou em scripts/${0##*/}: a lista de passos (scripts/role.sh $1) terminou com" \
      "erro ($status)." >&2
    exit "$status"
  elif [ -z "$qv_steps" ]; then
    echo "Parou em scripts/${0##*/}: a lista de passos (scripts/role.sh $1) veio vazia." >&2
    exit 1
  fi
}

# What the command's steps write into: the settings file, the build folder
# and, on the server machine, the server's folders. One of another user
# stops the command before its first step, not after a build.
qv_refuse_foreign_setup() {
  qv_refuse_foreign "O arquivo de configuração" "$QV_ROOT/data/database.env"
  qv_refuse_foreign "A pasta de compilação" "$QV_BUILD" whole
  [ "$QV_DB_ROLE" = server ] || return 0
  qv_refuse_foreign_server
}
# The server's folders are the user's who first set it up: anyone else is
# stopped before anything is made, changed or deleted in them (a folder
# another user made may not even be readable, so nothing is judged by what
# cannot be seen inside it). Root may set up any folder.
qv_refuse_foreign_server() {
  local folder
  for folder in "$QV_VAR" "$QV_VAR/mysql" "$QV_VAR/mysql-tmp" "$QV_VAR/run" "$QV_VAR/log" \
    "$QV_VAR/tls" "$QV_DATA"; do
    qv_refuse_foreign "A pasta do servidor" "$folder"
  done
}
