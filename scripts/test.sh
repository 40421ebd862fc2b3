#!/usr/bin/env bash
# Same set-up as run.sh, with the tests' accounts for this run alone, then
# every test through ctest (on a terminal, which has no server of its own,
# the tests that need none); arguments go to ctest (-R a test's name).
# The test machines stand the shop's network on this machine's loopback
# addresses: the test command's server may listen on one of them other
# than 127.0.0.1 (QV_DB_LISTEN=127.0.0.4, say), which the run command
# refuses as no terminal could reach it.
export QV_TEST_LOOPBACK_LISTEN=1
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$QV_ROOT/scripts/test-accounts.sh"
qv_test_run "$@"
qv_step_list test
qv_refuse_foreign_setup
for step in $qv_steps; do
  case "$step" in
    install) bash "$QV_ROOT/scripts/install-deps.sh" ;;
    build) qv_own_group bash "$QV_ROOT/scripts/build.sh" ;;
    test-database) qv_test_accounts ;;
    tests | unit-tests)
      # The sources keep the project's format: list the files clang-format would change.
      cd "$QV_ROOT"
      unformatted=$(git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*\.\(h\|cpp\):' | sort -u || true)
      if [ -n "$unformatted" ]; then
        echo "Arquivos fora do formato (rode clang-format -i):" >&2
        echo "$unformatted" >&2
        exit 1
      fi
      cd "$QV_BUILD"
      labels=(); [ "$step" = unit-tests ] && labels=(-L unit)
      # Arguments that select no test (a misspelt name) would run none and
      # end as a success: refused, naming them.
      if (($#)) && [ "$(ctest -N "${labels[@]}" "$@" 2>/dev/null | sed -n 's/^Total Tests: //p' || true)" = 0 ]; then
        among=""
        [ "$step" = tests ] || among=" entre os que este terminal roda (os que não precisam do servidor)"
        echo "Nenhum teste corresponde a \"$*\"$among: confira o nome (ctest -N em $QV_BUILD" \
          "lista os testes)." >&2
        exit 1
      fi
      qv_own_group ctest --output-on-failure -j"$(nproc)" "${labels[@]}" "$@"
      ;;
  esac
done {qv_run_lock}<&-
