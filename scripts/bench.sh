#!/usr/bin/env bash
# Same set-up as run.sh, with the tests' accounts for this run alone, then
# every benchmark program, one after another (on the server machine: they
# need its private server).
# The test machines stand the shop's network on this machine's loopback
# addresses: the test command's server may listen on one of them other
# than 127.0.0.1 (QV_DB_LISTEN=127.0.0.4, say), which the run command
# refuses as no terminal could reach it.
export QV_TEST_LOOPBACK_LISTEN=1
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$QV_ROOT/scripts/test-accounts.sh"
qv_test_run "$@"
qv_step_list bench
qv_refuse_foreign_setup
for step in $qv_steps; do
  case "$step" in
    install) bash "$QV_ROOT/scripts/install-deps.sh" ;;
    build) qv_own_group bash "$QV_ROOT/scripts/build.sh" ;;
    test-database) qv_test_accounts ;;
    benchmarks)
      for b in "$QV_BUILD"/bench/*_bench; do
        if [ -x "$b" ]; then qv_own_group "$b"; fi
      done
      ;;
  esac
done {qv_run_lock}<&-
