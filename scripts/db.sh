#!/usr/bin/env bash
# Starts (or reuses) the private MariaDB server under var/, then creates the
# application database and its user (with the rights of data/sql/grants.sql
# only), loads data/sql/ as the server's administrator, and writes the
# shop's identity from data/shop.env into its settings row. With
# --with-test-user (the test and bench commands, scripts/test-accounts.sh)
# it also creates the tests' two users, with the passwords that command
# drew for its run (QV_TEST_DB_PASSWORD, QV_TEST_APP_DB_PASSWORD in the
# environment): one with rights on the test databases (names beginning
# "qvtest_") only, one with the program's rights on them. The program's
# password is set from data/database.env on every run, so a changed file
# reaches the server at the next set-up. Every step can run again on a
# set-up that is already there.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if [ "$QV_DB_ROLE" = terminal ]; then
  echo "Este computador é um terminal (QV_DB_ROLE=terminal em data/database.env):" \
    "o banco de dados fica no servidor $QV_DB_HOST." >&2
  exit 1
fi

# The tests' accounts are made by the test and bench commands alone, with
# the passwords they drew for their run.
if [ "${1:-}" = "--with-test-user" ] &&
  ! [[ "${QV_TEST_DB_PASSWORD:-}" =~ ^[0-9a-f]{32,}$ && "${QV_TEST_APP_DB_PASSWORD:-}" =~ ^[0-9a-f]{32,}$ ]]; then
  echo "As contas de teste são do comando de teste (bash scripts/test.sh) e do de" \
    "benchmarks, que sorteiam as suas senhas a cada rodada e as apagam no fim." >&2
  exit 1
fi

datadir="$QV_VAR/mysql"
# Everything that may stop the set-up is judged before it makes anything: a
# set-up stopped (as root, say) leaves no folder behind to stop the next.
qv_refuse_foreign_server
# One set-up of the server at a time: a second one would run the same steps
# beside the first's, and fail in the middle of one with the server's
# words. It holds a lock on this script itself, a file every checkout has,
# so nothing is made for it; what outlives the set-up (the server) must
# not hold it, so those run with its descriptor closed.
exec {setup_lock}<"${BASH_SOURCE[0]}"
if ! flock -n "$setup_lock"; then
  echo "Outra instalação do servidor está em andamento nesta pasta ($QV_ROOT): espere que" \
    "ela termine e rode a instalação de novo, se ainda for preciso." >&2
  exit 1
fi
run_as=(); [ "$(id -u)" -eq 0 ] && run_as=(--user=root)
# The server is administered over its socket by the operating-system user
# who runs the set-up: the server's root account and one of that user's
# name, which the server's first set-up makes, log in by the socket's peer
# alone, with no password. An ordinary user who owns the checkout runs
# everything but the package installs; root keeps the folders it made.
admin="$(id -un)"
client=(mariadb --no-defaults --protocol=socket --socket="$QV_SOCKET" -u"$admin")
# Answers when a server listens on the socket, whoever it lets in.
server_up() { mariadb-admin --no-defaults --socket="$QV_SOCKET" --connect-timeout=2 ping >/dev/null 2>&1; }

# The server's first set-up leaves a mark beside its folder while it works.
# The mark alone proves nothing (it outlives a failed first set-up, and a
# folder may be put in its place), so a folder beside it is deleted only
# when it is shown to be that set-up's, left half made: no server runs on
# it, every file in it, at every depth, is of what mariadb-install-db makes,
# and of the user running the set-up. half_made sets "found" to what stands
# against that, and "todo" to what to do about it.
first_setup="$QV_VAR/mysql.first-setup"
server_on_folder() { # the process id of a server working in the folder, if any
  local pid="" proc folder name
  read -r pid 2>/dev/null <"$QV_VAR/run/mysqld.pid" || true
  folder="$(readlink -f "$datadir")"
  # The server of the pid file, or one started some other way: a server
  # works inside its folder.
  for proc in ${pid:+"/proc/$pid"} /proc/[0-9]*; do
    read -r name 2>/dev/null <"$proc/comm" || continue
    case "$name" in mariadbd | mysqld) ;; *) continue ;; esac
    if [ "$proc" = "/proc/$pid" ] || [ "$(readlink "$proc/cwd" 2>/dev/null || true)" = "$folder" ]; then
      echo "${proc#/proc/}"
      return 0
    fi
  done
}
# The server mariadb-install-db starts to make the folder: it goes on a
# while after the set-up that started it was stopped.
first_setup_server() { # process id
  tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline" | grep -qx -- --bootstrap
}
# What mariadb-install-db makes: the storage engines' files at the top, and
# the schemas "mysql" (its system tables), "performance_schema" and "sys"
# (views, their copies, its one table). Anything else (a table or a
# tablespace of the shop's, a link, a folder) is not of its making.
of_first_setup() { # type (as find's %y), path inside the folder
  case "$1:$2" in
    d:mysql | d:performance_schema | d:sys) ;;
    f:aria_log.[0-9]* | f:aria_log_control | f:ibdata1 | f:ib_logfile0 | f:ib_logfile101 | \
      f:ibtmp1 | f:ib_buffer_pool | f:mysql_upgrade_info | f:ddl_recovery.log | f:tc.log) ;;
    f:mysql/db.opt | f:performance_schema/db.opt | f:sys/db.opt | f:sys/sys_config.MA[DI]) ;;
    f:sys/*.frm | f:sys/*.frm~) ;;
    f:mysql/*.frm | f:mysql/*.MA[DI] | f:mysql/*.ibd | f:mysql/*.CS[VM])
      local table="${2#mysql/}"
      case "${table%.*}" in
        column_stats | columns_priv | db | event | func | general_log | global_priv | \
          gtid_slave_pos | help_category | help_keyword | help_relation | help_topic | \
          index_stats | innodb_index_stats | innodb_table_stats | plugin | proc | procs_priv | \
          proxies_priv | roles_mapping | servers | slow_log | table_stats | tables_priv | \
          time_zone | time_zone_leap_second | time_zone_name | time_zone_transition | \
          time_zone_transition_type | transaction_registry | user) ;;
        *) return 1 ;;
      esac
      ;;
    *) return 1 ;;
  esac
}
half_made() {
  local pid entry other inside others=() stranger
  first_setup_busy=""
  pid="$(server_on_folder)"
  if [ -n "$pid" ] && first_setup_server "$pid"; then
    first_setup_busy=1
    found="o servidor que a primeira instalação (mariadb-install-db) iniciou ainda trabalha nela"
    found+=" (processo $pid)"
    todo="espere que ele termine e rode a instalação de novo"
    return 1
  fi
  if server_up || [ -n "$pid" ]; then
    found="um servidor MariaDB está no ar nela (${pid:+processo $pid, }socket $QV_SOCKET)"
    todo="se ela guarda os dados da loja, apague só a marca (rm $first_setup) e rode a instalação de novo"
    return 1
  fi
  if [ -L "$datadir" ] || [ ! -d "$datadir" ]; then
    found="ela é um link ou um arquivo, não uma pasta"
    todo="confira o que ela é e mova-a para outro lugar"
    return 1
  fi
  # A folder that cannot be searched whole is not shown to be anyone's.
  stranger="$(find "$datadir" "$first_setup" ! -uid "$(id -u)" -print -quit 2>/dev/null)" ||
    stranger="$datadir"
  if [ -n "$stranger" ]; then
    found="$stranger não é do usuário '$(id -un)', que roda a instalação"
    todo="rode a instalação como o dono da pasta ('$(stat -c %U "$datadir")')"
    return 1
  fi
  # What lies inside a folder already named is not named again.
  while IFS= read -r -d '' entry; do
    inside=""
    for other in "${others[@]}"; do [[ "${entry#* }" != "$other"/* ]] || inside=1; done
    [ -n "$inside" ] || of_first_setup "${entry%% *}" "${entry#* }" || others+=("${entry#* }")
  done < <(find "$datadir" -mindepth 1 -printf '%y %P\0')
  if ((${#others[@]})); then
    found="ela guarda mais que as tabelas do sistema (${others[*]:0:5})"
    todo="se ela é o servidor da loja (copiado de outro computador, por exemplo), apague só a"
    todo+=" marca (rm $first_setup) e rode a instalação de novo; se não, mova-a para outro lugar"
    return 1
  fi
}
if [ -e "$first_setup" ]; then
  if [ -e "$datadir" ] && ! half_made; then
    echo "A pasta do servidor $datadir tem ao lado a marca de uma instalação interrompida" \
      "($first_setup), mas $found: a instalação não apaga nada nela. O que fazer: $todo." >&2
    exit 1
  fi
  rm -rf "$datadir"
elif [ -e "$datadir" ] && [ ! -d "$datadir/mysql" ] && [ -n "$(ls -A "$datadir" 2>/dev/null || echo x)" ]; then
  echo "A pasta do servidor $datadir não tem um servidor MariaDB completo nem é uma" \
    "instalação interrompida deste programa: confira o que ela guarda; a instalação não" \
    "apaga nada nela. Mova-a para outro lugar e rode a instalação de novo." >&2
  exit 1
fi

# TLS for the terminals (scripts/server-tls.sh), judged and made before the
# server's folders: an authority it may not make stops the set-up here. The
# tests reach the server as another machine at 127.0.0.2, an address of
# this machine alone; the certificate names it whichever command set the
# server up, so the run and test commands share one certificate instead of
# making it anew in turn.
tls="$QV_VAR/tls"
bash "$QV_ROOT/scripts/server-tls.sh" 127.0.0.2
mkdir -p "$QV_VAR/run" "$QV_VAR/log"
# The shop's data folder (settings, key, documents): its owner's alone.
[ -d "$QV_DATA" ] || mkdir -m 700 -p "$QV_DATA"
# The server's temporary files (its statements' work tables on disk) go to
# a folder of its own beside its data folder, of the same owner and mode: a
# MariaDB server that starts deletes every "#sql*" file in its temporary
# folder, so in the machine's (/tmp) any other server the machine starts
# would take the files of a statement under way here ("Error on delete of
# '…#sql-temptable-…MAI'"), and the server of the first set-up would take
# theirs. Made with the data folder, its mode is the data folder's.
server_tmp="$QV_VAR/mysql-tmp"
made_tmp=""
if [ ! -d "$server_tmp" ]; then
  mkdir -m 700 "$server_tmp"
  made_tmp=1
fi
if [ ! -d "$datadir/mysql" ]; then
  touch "$first_setup"
  if ! mariadb-install-db --no-defaults "${run_as[@]}" --datadir="$datadir" \
    --tmpdir="$server_tmp" --auth-root-authentication-method=socket \
    --auth-root-socket-user="$admin" --skip-test-db --lower-case-table-names=1 \
    >"$QV_VAR/log/install.log" 2>&1 {setup_lock}<&-; then
    if [ ! -e "$datadir" ] || half_made; then
      echo "A criação da pasta do servidor $datadir falhou; veja $QV_VAR/log/install.log." \
        "A pasta ficou feita pela metade: a próxima instalação a apaga e a faz de novo." >&2
    elif [ -n "$first_setup_busy" ]; then
      echo "A criação da pasta do servidor $datadir falhou; veja $QV_VAR/log/install.log." \
        "A pasta ficou feita pela metade, e $found: $todo; ela a apaga e a faz de novo." >&2
    else
      echo "A criação da pasta do servidor $datadir falhou; veja $QV_VAR/log/install.log." \
        "A pasta ficou feita pela metade, mas $found: a próxima instalação não a apaga." \
        "O que fazer: $todo." >&2
    fi
    exit 1
  fi
  rm -f "$first_setup"
fi

# A server folder an earlier version made gets its temporary folder (made
# before the first set-up, below) of the same owner and mode, and a server
# an earlier version started, still on the machine's folder, is stopped to
# start again below on its own.
if [ -n "$made_tmp" ] && [ -d "$datadir" ]; then
  chmod --reference="$datadir" "$server_tmp"
  [ "$(id -u)" -ne 0 ] || chown --reference="$datadir" "$server_tmp"
fi
if server_up; then
  running_tmp="$("${client[@]}" -N -e 'SELECT @@tmpdir' 2>/dev/null || true)"
  if [ -n "$running_tmp" ] && [ "$running_tmp" != "$server_tmp" ]; then
    echo "O servidor MariaDB guarda os seus arquivos temporários em $running_tmp;" \
      "ele é reiniciado para guardá-los em $server_tmp."
    mariadb-admin --no-defaults --socket="$QV_SOCKET" -u"$admin" shutdown
    for _ in $(seq 1 120); do
      server_up || break
      sleep 0.5
    done
  fi
fi

# The server listens on 127.0.0.1 and, on a server machine with terminals,
# on the shop network's address too.
# QV_LISTEN_ADDRESSES holds the addresses common.sh judged: none when
# QV_DB_LISTEN is this machine alone (127.0.0.1 or localhost), bound once.
bind="127.0.0.1${QV_LISTEN_ADDRESSES:+,$QV_LISTEN_ADDRESSES}"

# The server outlives the command that started it, and a stop of that
# command's whole process group (Ctrl+C, a closed terminal, a cancelled job)
# does not reach it: it runs in a session of its own. A test run stopped so
# drops its accounts on the server it leaves running.
if ! server_up; then
  rm -f "$QV_SOCKET"
  setsid --wait mariadbd --no-defaults "${run_as[@]}" --datadir="$datadir" \
    --ssl-ca="$tls/ca.pem" --ssl-cert="$tls/server.pem" --ssl-key="$tls/server-key.pem" \
    --socket="$QV_SOCKET" --port="$QV_DB_PORT" --bind-address="$bind" \
    --pid-file="$QV_VAR/run/mysqld.pid" --log-error="$QV_VAR/log/mysqld.err" \
    --tmpdir="$server_tmp" \
    --lower-case-table-names=1 --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --skip-log-bin \
    --innodb-buffer-pool-size=128M --innodb-log-file-size=32M \
    --innodb-flush-log-at-trx-commit=2 --max-connections=300 >/dev/null 2>&1 {setup_lock}<&- &
  server_pid=$!
  # Up to a minute for the server to answer; a server that stopped is not
  # waited for.
  for _ in $(seq 1 120); do
    server_up && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.5
  done
  server_up || { echo "O servidor MariaDB não iniciou; veja $QV_VAR/log/mysqld.err" >&2; exit 1; }
fi
# Whoever owns the folders now need not be who set the server up: a folder
# given back (chown) after a set-up as root keeps root's accounts. The
# server's root account, which every first set-up makes, can let this user
# in with the one command of the README.
if ! "${client[@]}" -e 'select 1' >/dev/null 2>"$QV_VAR/log/admin.err"; then
  echo "O servidor MariaDB está no ar, mas não aceitou o administrador '$admin' pelo socket" \
    "$QV_SOCKET: ele foi instalado por outro usuário desta máquina (como root, com sudo)" \
    "ou a conta '$admin' foi mudada. Para que '$admin' o administre, rode na pasta do programa:" \
    "sudo mariadb --no-defaults --socket=var/run/mysqld.sock -e \"$(qv_admin_account_sql "$admin")\"" \
    "e a instalação de novo (README, \"After a set-up run as root\")." \
    "Veja $QV_VAR/log/admin.err e $QV_VAR/log/mysqld.err" >&2
  exit 1
fi
# A set-up run as root on a checkout of another user (sudo bash
# scripts/run.sh) lets that user administer the server too: giving the
# folders back is then all the way back.
checkout_owner="$(stat -c %U "$QV_ROOT")"
if [ "$(id -u)" -eq 0 ] && [ "$checkout_owner" != root ] && [[ "$checkout_owner" =~ ^[a-z_][a-z0-9_.-]*$ ]]; then
  qv_admin_account_sql "$checkout_owner" | "${client[@]}"
fi
# A server already running takes a remade certificate.
"${client[@]}" -e 'FLUSH SSL'

"${client[@]}" <<SQL
CREATE DATABASE IF NOT EXISTS \`$QV_DB_NAME\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
SQL
# The program's user gets exactly the rights of data/sql/grants.sql on its
# database; whatever an earlier set-up gave it is taken back first. In a
# grant "_" is a wildcard: the name's own are escaped (written "\\_" for sed).
# An account that exists already takes the file's password too, and the
# link it must use: the terminals' account logs in over TLS only.
account_sql() { # user password host [REQUIRE SSL]
  cat <<SQL
CREATE USER IF NOT EXISTS '$1'@'$3' IDENTIFIED BY '$2';
ALTER USER '$1'@'$3' IDENTIFIED BY '$2' ${4:-REQUIRE NONE};
REVOKE ALL PRIVILEGES, GRANT OPTION FROM '$1'@'$3';
SQL
}
program_rights_sql() { # database pattern, user, host
  sed -e '/^--/d' -e "s/@DATABASE@/$1/g" -e "s/@USER@/'$2'@'$3'/g" "$QV_ROOT/data/sql/grants.sql"
}
grant_db="${QV_DB_NAME//_/\\\\_}"
for host in 127.0.0.1 localhost; do
  { account_sql "$QV_DB_USER" "$QV_DB_PASSWORD" "$host"
    program_rights_sql "$grant_db" "$QV_DB_USER" "$host"; } | "${client[@]}"
done
# The shop's terminals, on the server machine: their host pattern gets the
# program's account with TLS required. A pattern the file no longer names
# loses its account, so terminals taken out of the file are shut out.
terminals=""
[ "$QV_DB_ROLE" = server ] && terminals="$QV_DB_TERMINALS"
if [ -n "$terminals" ]; then
  { account_sql "$QV_DB_USER" "$QV_DB_PASSWORD" "$terminals" "REQUIRE SSL"
    program_rights_sql "$grant_db" "$QV_DB_USER" "$terminals"; } | "${client[@]}"
fi
"${client[@]}" -N -e "SELECT Host FROM mysql.user WHERE User = '$QV_DB_USER'" |
  while IFS= read -r host; do
    case "$host" in
      127.0.0.1 | localhost | "$terminals") ;;
      *) echo "DROP USER '$QV_DB_USER'@'$host';" ;;
    esac
  done | "${client[@]}"

if [ "${1:-}" = "--with-test-user" ]; then
  # The tests make and drop their own databases "qvtest_…"; PROCESS lets
  # them read the storage engine's report of lock waits to synchronise on it
  # (no other view of the server shows a session waiting on a row): the
  # accounts live only while the tests run. Nothing else on the server: no
  # right over accounts, none to pass on. The second account holds the
  # program's rights on those databases, for the tests that run the
  # program's paths with no more than those.
  # On a server with terminals, they reach it as a terminal does: from the
  # terminals' host pattern alone, over TLS (scripts/test-accounts.sh).
  test_hosts=(127.0.0.1 localhost)
  test_link=()
  if [ -n "$terminals" ]; then
    test_hosts=("$terminals")
    test_link=("REQUIRE SSL")
  fi
  for host in "${test_hosts[@]}"; do
    { account_sql "$QV_TEST_DB_USER" "$QV_TEST_DB_PASSWORD" "$host" "${test_link[@]}"
      echo "GRANT ALL PRIVILEGES ON \`qvtest\\_%\`.* TO '$QV_TEST_DB_USER'@'$host';"
      echo "GRANT PROCESS ON *.* TO '$QV_TEST_DB_USER'@'$host';"
      account_sql "$QV_TEST_APP_DB_USER" "$QV_TEST_APP_DB_PASSWORD" "$host" "${test_link[@]}"
      program_rights_sql 'qvtest\\_%' "$QV_TEST_APP_DB_USER" "$host"; } | "${client[@]}"
  done
  # An account of the tests from another host (of a run before the file
  # changed) would be the one some test reaches.
  "${client[@]}" -N -e "SELECT User, Host FROM mysql.user WHERE User IN ('$QV_TEST_DB_USER',
      '$QV_TEST_APP_DB_USER')" |
    while read -r user host; do
      [[ " ${test_hosts[*]} " == *" $host "* ]] || echo "DROP USER '$user'@'$host';"
    done | "${client[@]}"
  # A test program names its database after its own process
  # ("qvtest_<pid>_<n>"; the sanitizer script's "qvtest_sanitize_<pid>")
  # and drops it at its end; a run stopped at ctest leaves the databases of
  # the tests it stopped. The test and bench commands run one at a time in
  # a checkout and get here before their tests start, so a test database
  # whose process no longer runs is such a leftover: dropped now. One whose
  # process runs, a name of another form and the shop's own database are
  # left alone.
  leftovers="$("${client[@]}" -N -e "SHOW DATABASES LIKE 'qvtest\\_%'" |
    while IFS= read -r name; do
      [[ "$name" =~ ^qvtest_([0-9]+)_[0-9]+$ || "$name" =~ ^qvtest_sanitize_([0-9]+)$ ]] || continue
      [ "$name" != "$QV_DB_NAME" ] && [ ! -e "/proc/${BASH_REMATCH[1]}" ] || continue
      echo "$name"
    done)"
  if [ -n "$leftovers" ]; then
    # A session ended while it remade a trigger can leave the server's copy
    # of the old trigger file ("….TRG-") beside the new one until the server
    # restarts, and the server drops no folder holding a file it does not
    # know: in a test's folder that copy is thrown away first.
    while IFS= read -r name; do
      find "$datadir/$name" -maxdepth 1 -type f \( -name '*.TRG-' -o -name '*.TRN-' \) \
        -delete 2>/dev/null || true
    done <<<"$leftovers"
    sed 's/.*/DROP DATABASE IF EXISTS `&`;/' <<<"$leftovers" | "${client[@]}"
    echo "Bancos de teste deixados por rodadas interrompidas, apagados:" $leftovers
  fi
fi

# What the set-up tells the shop is shown by the statement that deletes it
# from the database: the client writes each statement's lines out as soon
# as it ends (--unbuffered), so a stop after it, with the output going to a
# file, loses none of them.
# A stop (Ctrl+C, a closed terminal, kill) ends the set-up where it is,
# saying where: the client would take Ctrl+C for the statement under way
# alone and go on with the next, and a client ended by the signal leaves
# its statement running on the server, so the client runs apart from the
# signal, and the stop ends its session on the server (the statement under
# way goes back whole). The next set-up finishes what this one left. A
# closed terminal takes what is said with it: saying it must not fail.
stop_signal=""
trap 'stop_signal=130' INT
trap 'stop_signal=129' HUP
trap 'stop_signal=143' TERM
end_loading() { # the client's process id, the file it loads
  "${client[@]}" -N -e "SELECT CONCAT('KILL CONNECTION ', ID, ';') FROM
    information_schema.PROCESSLIST WHERE USER = '$admin' AND DB = '$QV_DB_NAME'
    AND ID <> CONNECTION_ID()" 2>/dev/null | "${client[@]}" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  echo "A instalação foi interrompida durante data/sql/$2.sql. Rode a instalação de novo:" \
    "ela termina o que ficou por fazer." >&2 2>/dev/null || true
  exit "$stop_signal"
}
for f in schema procedures seed; do
  if [ -f "$QV_ROOT/data/sql/$f.sql" ]; then
    "${client[@]}" --unbuffered --default-character-set=utf8mb4 --sigint-ignore "$QV_DB_NAME" \
      <"$QV_ROOT/data/sql/$f.sql" &
    loading=$!
    loaded=0
    # A stop ends the wait at once.
    while :; do
      wait "$loading" && loaded=0 || loaded=$?
      [ -z "$stop_signal" ] || end_loading "$loading" "$f"
      kill -0 "$loading" 2>/dev/null || break
    done
    if [ "$loaded" -ne 0 ]; then
      # The client has said why; the command that runs this one says where.
      [ -n "$qv_by_script" ] ||
        echo "Parou em scripts/db.sh: o passo \"data/sql/$f.sql\" terminou com erro ($loaded)." >&2
      exit "$loaded"
    fi
  fi
done
trap - INT HUP TERM

# The shop's identity, from data/shop.env into the settings row, with the
# program's own connection: on every run, so the row follows the file. A
# wrong file stops the set-up here and changes nothing.
setup_tool="$QV_BUILD/app/ShopSetup"
if [ ! -x "$setup_tool" ]; then
  echo "Falta $setup_tool: rode scripts/build.sh antes." >&2
  exit 1
fi
# It reaches the server just set up, with the file's account, over loopback.
QV_DB_HOST=127.0.0.1 QV_DB_PORT="$QV_DB_PORT" QV_DB_NAME="$QV_DB_NAME" QV_DB_USER="$QV_DB_USER" \
  QV_DB_PASSWORD="$QV_DB_PASSWORD" "$setup_tool" "$QV_ROOT/data/shop.env"
