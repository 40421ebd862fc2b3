#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# The database password stands in the settings file and is compiled into the
# program: both, and the build folder, are the checkout's owner's alone (the
# program runs as that user), so no other user of this machine reads it.
chmod go-rwx "$QV_ROOT/data/database.env"
mkdir -p "$QV_BUILD"
chmod go-rwx "$QV_BUILD"
cmake -S "$QV_ROOT" -B "$QV_BUILD" -G Ninja -DQV_DB_PORT="$QV_DB_PORT" >/dev/null
cmake --build "$QV_BUILD" -j"$(nproc)"
program="$QV_BUILD/app/Veridadovedezuv"
[ ! -e "$program" ] || chmod go-rwx "$program"
