#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cmake -S "$QV_ROOT" -B "$QV_BUILD" -G Ninja -DQV_DB_PORT="$QV_DB_PORT" >/dev/null
cmake --build "$QV_BUILD" -j"$(nproc)"
