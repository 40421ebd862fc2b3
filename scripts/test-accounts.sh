# The tests' two accounts on the private server, for one run of the test or
# bench command: made with passwords drawn for that run, handed to the tests
# in the environment of the programs the command starts (readable by their
# user alone: never on a command line), and dropped when the command ends,
# whether the tests passed, failed or the run was stopped. Outside such a
# run the server has no account of the tests. Sourced after common.sh.

# Drops both accounts; a server that is not up has nothing to drop now, and
# the next run sets new passwords on whatever was left.
qv_drop_test_accounts() {
  local host user
  for host in 127.0.0.1 localhost; do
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
  trap "${1:+$1; }qv_drop_test_accounts" EXIT
  # A stop (Ctrl+C, a closed terminal, kill) ends the command through the
  # same way out.
  trap 'exit 130' INT
  trap 'exit 129' HUP
  trap 'exit 143' TERM
  bash "$QV_ROOT/scripts/db.sh" --with-test-user
}
