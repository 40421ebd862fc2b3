#!/usr/bin/env bash
# Same set-up as run.sh, then every benchmark program, one after another.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$QV_ROOT/scripts/install-deps.sh"
bash "$QV_ROOT/scripts/build.sh"
bash "$QV_ROOT/scripts/db.sh" --with-test-user
for b in "$QV_BUILD"/bench/*_bench; do
  [ -x "$b" ] && "$b"
done
