#!/usr/bin/env bash
# Same set-up as run.sh, with the tests' accounts for this run alone, then
# every benchmark program, one after another (on the server machine: they
# need its private server). With one argument, a filter of benchmark names
# as the library takes it (a regular expression), only the benchmarks it
# names run, in whichever programs hold them: each program is asked first,
# before its own set-up, which of its benchmarks the filter names.
# The test machines stand the shop's network on this machine's loopback
# addresses: the test command's server may listen on one of them other
# than 127.0.0.1 (QV_DB_LISTEN=127.0.0.4, say), which the run command
# refuses as no terminal could reach it.
export QV_TEST_LOOPBACK_LISTEN=1
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if (($# > 1)) || { (($# == 1)) && [ -z "$1" ]; }; then
  echo "Uso: bash scripts/bench.sh [filtro] (um filtro de nomes de benchmark, como" \
    "BM_RowClick ou 'Sale.*')" >&2
  exit 1
fi
filter="${1:-}"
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
      matched=""
      for b in "$QV_BUILD"/bench/*_bench; do
        [ -x "$b" ] || continue
        if [ -z "$filter" ]; then
          qv_own_group "$b"
          continue
        fi
        # The program lists the benchmarks the filter names, none when it
        # holds none, and ends before its set-up.
        status=0
        names="$("$b" --benchmark_list_tests=true --benchmark_filter="$filter" </dev/null)" ||
          status=$?
        if ((status)); then
          echo "Parou em scripts/bench.sh: ${b##*/} não listou os benchmarks do filtro" \
            "\"$filter\" (erro $status)." >&2
          exit "$status"
        fi
        [ -n "$names" ] || continue
        matched=1
        qv_own_group "$b" --benchmark_filter="$filter"
      done
      if [ -n "$filter" ] && [ -z "$matched" ]; then
        echo "Nenhum benchmark corresponde a \"$filter\": confira o nome (um programa lista" \
          "os seus com --benchmark_list_tests, em $QV_BUILD/bench)." >&2
        exit 1
      fi
      ;;
  esac
done {qv_run_lock}<&-
