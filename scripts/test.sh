#!/usr/bin/env bash
# Same set-up as run.sh, then every test through ctest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$QV_ROOT/scripts/install-deps.sh"
bash "$QV_ROOT/scripts/build.sh"
bash "$QV_ROOT/scripts/db.sh"
cd "$QV_BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
