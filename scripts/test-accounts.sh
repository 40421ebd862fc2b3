# The tests' two accounts on the private server, for one run of the test or
# bench command: made with passwords drawn for that run, handed to the tests
# in the environment of the programs the command starts (readable by their
# user alone: never on a command line), and dropped when the command ends,
# whether the tests passed, failed or the run was stopped. Outside such a
# run the server has no account of the tests. Sourced after common.sh.

# One run of the test or bench command at a time in a checkout: a second
# would set new passwords on the first one's accounts, which the first
# one's end then drops under it, and both would build in one folder. The
# command holds a lock on the checkout's folder itself, so nothing is made
# for it; what it starts must not hold it (a server the set-up starts
# outlives the run), so its steps run with the lock's descriptor closed.
qv_one_run() {
  exec {qv_run_lock}<"$QV_ROOT"
  if ! flock -n "$qv_run_lock"; then
    echo "Outra rodada de testes ou de benchmarks está em andamento nesta pasta ($QV_ROOT):" \
      "espere que ela termine e rode o comando de novo." >&2
    exit 1
  fi
}

# The start of the test and bench commands: a command started in the
# background by a script finds Ctrl+C's signal (INT) ignored, which a shell
# cannot trap, so it starts again with INT at its default; then the lock of
# the run, and a stop (Ctrl+C, a closed terminal, kill) that ends the
# command at once, through its way out, with the stop's status.
qv_test_run() { # the command's arguments
  if [ -z "${QV_INT_RESTORED:-}" ] &&
    (((16#$(awk '/^SigIgn:/ { print $2 }' "/proc/$$/status") & 2) != 0)); then
    QV_INT_RESTORED=1 exec env --default-signal=INT bash "$0" "$@"
  fi
  unset QV_INT_RESTORED
  qv_one_run
  trap qv_end_own_group EXIT
  qv_stop_traps
}
qv_stop_traps() {
  trap 'exit 130' INT
  trap 'exit 129' HUP
  trap 'exit 143' TERM
}

# A step that runs long (the build, ctest and the tests it starts, a
# benchmark) runs in a process group of its own and is waited for, so that
# a stop of the command ends the whole group at once instead of waiting for
# it to end. One that fails stops the command, saying where, as common.sh
# says it of any other step.
qv_group=""
qv_own_group() { # command and its arguments
  local status=0 step="$*"
  set -m
  "$@" </dev/null &
  qv_group=$!
  set +m
  wait "$qv_group" || status=$?
  qv_group=""
  ((status)) || return 0
  if [[ "$1 ${2:-}" == "bash $QV_ROOT/scripts/"* ]]; then
    [ -z "$qv_by_script" ] || exit "$status"
    step="${step#bash "$QV_ROOT"/}"
  fi
  echo "Parou em scripts/${0##*/}: o passo \"$step\" terminou com erro ($status)." >&2
  exit "$status"
}
# Whether a process of the group still runs (one that ended and waits to be
# reaped does not).
qv_group_runs() { # group
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    read -r fields 2>/dev/null <"$stat" || continue
    read -ra fields <<<"${fields##*) }"
    [ "${fields[2]:-}" != "$1" ] || [ "${fields[0]}" = Z ] || return 0
  done
  return 1
}
qv_end_own_group() {
  [ -n "$qv_group" ] || return 0
  local group="$qv_group" waited=0
  qv_group=""
  kill -TERM -- "-$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
  # What the tests started (a test's own server) ends on TERM as well; what
  # a minute does not end is killed.
  while qv_group_runs "$group"; do
    if ((waited++ == 600)); then
      kill -KILL -- "-$group" 2>/dev/null || true
      break
    fi
    sleep 0.1
  done
}

# How the tests reach the server: as the shop's machines do. On a plain
# server, as this machine's program, over 127.0.0.1 in clear; on a server
# with terminals (QV_DB_TERMINALS), as a terminal, with the accounts of the
# run made for the terminals' host pattern alone and TLS required, the
# server reached by the name the terminals use (QV_DB_SERVER_NAME, else the
# address it listens on) and verified against the shop's authority, so
# that the tests go through what the terminals go through. The test
# programs find it in their environment (QV_TEST_DB_HOST, and
# QV_TEST_DB_CA_FILE when TLS is required); the scripts' own clients take
# qv_test_client_link.
qv_test_terminals=""
[ "$QV_DB_ROLE" = server ] && qv_test_terminals="$QV_DB_TERMINALS"
export QV_TEST_DB_HOST="$QV_DB_HOST" QV_TEST_DB_CA_FILE=""
if [ -n "$qv_test_terminals" ]; then
  QV_TEST_DB_HOST="${QV_DB_SERVER_NAME:-${QV_LISTEN_ADDRESSES%%,*}}"
  QV_TEST_DB_CA_FILE="$QV_VAR/tls/ca.pem"
fi
qv_test_client_link=(-h "$QV_TEST_DB_HOST")
[ -z "$QV_TEST_DB_CA_FILE" ] ||
  qv_test_client_link+=(--ssl --ssl-ca="$QV_TEST_DB_CA_FILE" --ssl-verify-server-cert)

# Drops both accounts; a server that is not up has nothing to drop now, and
# the next run sets new passwords on whatever was left.
qv_drop_test_accounts() {
  local host user
  for host in $qv_test_terminals 127.0.0.1 localhost; do
    for user in "$QV_TEST_DB_USER" "$QV_TEST_APP_DB_USER"; do
      echo "DROP USER IF EXISTS '$user'@'$host';"
    done
  done | mariadb --no-defaults --protocol=socket --socket="$QV_SOCKET" -u"$(id -un)" 2>/dev/null ||
    echo "As contas de teste não puderam ser apagadas agora (o servidor não respondeu):" \
      "a próxima rodada de testes troca as suas senhas e as apaga no fim." >&2
}

# Sets the server up with the accounts of this run. `on_end`, when given,
# runs first when the command ends (what the caller made for the run).
qv_test_accounts() { # [on_end]
  QV_TEST_DB_PASSWORD="$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')"
  QV_TEST_APP_DB_PASSWORD="$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')"
  export QV_TEST_DB_PASSWORD QV_TEST_APP_DB_PASSWORD
  [ -n "${qv_run_lock:-}" ] || qv_one_run
  # The tests that run end before their accounts go.
  trap "qv_end_own_group; ${1:+$1; }qv_drop_test_accounts" EXIT
  # A stop (Ctrl+C, a closed terminal, kill) ends the command through the
  # same way out.
  qv_stop_traps
  bash "$QV_ROOT/scripts/db.sh" --with-test-user {qv_run_lock}<&-
}
