#!/usr/bin/env bash
# Installs what is missing, builds the program, starts the private database
# (on the server machine) and opens the program on it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
qv_step_list run
qv_refuse_foreign_setup
for step in $qv_steps; do
  case "$step" in
    install) bash "$QV_ROOT/scripts/install-deps.sh" ;;
    # The program, and on the server machine the set-up's tool that writes
    # the shop's identity: the tests and benchmarks are the test and bench
    # commands' to build.
    build)
      targets=(Veridadovedezuv)
      [ "$QV_DB_ROLE" = server ] && targets+=(ShopSetup)
      bash "$QV_ROOT/scripts/build.sh" "${targets[@]}"
      ;;
    database) bash "$QV_ROOT/scripts/db.sh" ;;
    open)
      if [ "$QV_DB_ROLE" = terminal ] && [ ! -f "$QV_ROOT/$QV_DB_CA_FILE" ]; then
        echo "Falta $QV_ROOT/$QV_DB_CA_FILE (QV_DB_CA_FILE): copie para ele o arquivo" \
          "var/tls/ca.pem do servidor." >&2
        exit 1
      fi
      export LC_ALL=pt_BR.UTF-8
      exec "$QV_BUILD/app/Veridadovedezuv"
      ;;
  esac
done
