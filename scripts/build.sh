#!/usr/bin/env bash
# Configures and builds the CMake targets named (the run command: the
# program and its set-up tool), or all of them (the program, its tests and
# benchmarks). Every command configures the one build folder the same way,
# so each builds only what an earlier one left unbuilt.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
qv_refuse_foreign "O arquivo de configuração" "$QV_ROOT/data/database.env"
qv_refuse_foreign "A pasta de compilação" "$QV_BUILD" whole
# The database password stands in the settings file and is compiled into the
# program: both, and the build folder, are the checkout's owner's alone (the
# program runs as that user), so no other user of this machine reads it.
chmod go-rwx "$QV_ROOT/data/database.env"
mkdir -p "$QV_BUILD"
chmod go-rwx "$QV_BUILD"
cmake -S "$QV_ROOT" -B "$QV_BUILD" -G Ninja -DQV_DB_PORT="$QV_DB_PORT" >/dev/null
targets=(); (($#)) && targets=(--target "$@")
cmake --build "$QV_BUILD" -j"$(nproc)" "${targets[@]}"
program="$QV_BUILD/app/Veridadovedezuv"
[ ! -e "$program" ] || chmod go-rwx "$program"
