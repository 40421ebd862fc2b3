#!/usr/bin/env bash
# Same set-up as run.sh, then every test through ctest.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$QV_ROOT/scripts/install-deps.sh"
bash "$QV_ROOT/scripts/build.sh"
bash "$QV_ROOT/scripts/db.sh" --with-test-user
# The sources keep the project's format: list the files clang-format would change.
cd "$QV_ROOT"
unformatted=$(git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*\.\(h\|cpp\):' | sort -u || true)
if [ -n "$unformatted" ]; then
  echo "Arquivos fora do formato (rode clang-format -i):" >&2
  echo "$unformatted" >&2
  exit 1
fi
cd "$QV_BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
