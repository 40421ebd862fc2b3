#!/usr/bin/env bash
# Installs what is missing, builds, starts the private database and opens
# the program on it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$QV_ROOT/scripts/install-deps.sh"
bash "$QV_ROOT/scripts/build.sh"
bash "$QV_ROOT/scripts/db.sh"
export LC_ALL=pt_BR.UTF-8
exec "$QV_BUILD/app/Veridadovedezuv"
