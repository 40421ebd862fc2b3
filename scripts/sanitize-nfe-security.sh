#!/usr/bin/env bash
# The security layer's thread and network tests, and the database layer's
# reading-thread tests, under ThreadSanitizer and AddressSanitizer, each in
# its own build folder (build-tsan, build-asan). Not part of test.sh: run it
# after a change to the worker send, the transports or the reading thread.
# Needs the normal build (for the document model's library and the set-up
# of the database server).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$QV_ROOT/scripts/test-accounts.sh"
qv_test_run "$@"
cd "$QV_ROOT"
[ -f "$QV_BUILD/nfe/model/libqv_nfe_model.a" ] || bash "$QV_ROOT/scripts/build.sh"
schemas="$QV_ROOT/nfe/schemas"
sources=(nfe/services/security/*.cpp tests/support/nfe/*.cpp
  tests/nfe/services/security/{SendThread,Transport,TDFeSSL,TDFeOpenSSL}_test.cpp)
libs=("$QV_BUILD/nfe/model/libqv_nfe_model.a" "$QV_BUILD/libqv_locale.a" "$QV_BUILD/libqv_core.a"
  -lgtest -lgtest_main -lQt6Core $(pkg-config --libs xmlsec1-openssl) -lcurl -lssl -lcrypto -lxml2 -lpthread)
db_sources=(platform/db/*.cpp tests/support/{TestDatabase,DelayRelay,ServerState}.cpp
  tests/platform/db/ReadAhead_dbtest.cpp tests/support/main/CoreTestMain.cpp)
db_libs=("$QV_BUILD/libqv_locale.a" "$QV_BUILD/libqv_core.a" -lgtest -lQt6Sql -lQt6Core
  $(pkg-config --libs libmariadb) -lpthread)

# The reading-thread tests find their database made and loaded here, by the
# server's own client, outside the test program: a process started inside
# it would hide its threads' locks from ThreadSanitizer.
test_db="qvtest_sanitize_$$"
# The password reaches the client in its environment, as it reaches the tests.
client() {
  MYSQL_PWD="$QV_TEST_DB_PASSWORD" mariadb --no-defaults --protocol=tcp \
    "${qv_test_client_link[@]}" -P "$QV_DB_PORT" -u "$QV_TEST_DB_USER" \
    --default-character-set=utf8mb4 "$@"
}
drop_test_db() { client -e "DROP DATABASE IF EXISTS \`$test_db\`" || true; }
qv_test_accounts drop_test_db
client -e "CREATE DATABASE \`$test_db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
for f in schema procedures seed; do
  client "$test_db" <"$QV_ROOT/data/sql/$f.sql"
done

status=0
for san in thread address; do
  dir="$QV_ROOT/build-${san:0:1}san"
  mkdir -p "$dir"
  chmod go-rwx "$dir" # its programs carry the build's settings, as build/ does
  flags=(-std=c++20 -fsanitize=$san -fno-omit-frame-pointer -g -O1 -fPIC -I. -I"$QV_BUILD/generated")
  g++ "${flags[@]}" -DQT_NO_EMIT -DQV_SCHEMAS_DIR="\"$schemas\"" \
    $(pkg-config --cflags Qt6Core xmlsec1-openssl) "${sources[@]}" "${libs[@]}" \
    -o "$dir/security_test"
  "$(pkg-config --variable=libexecdir Qt6Core)/moc" platform/db/Query.h -o "$dir/moc_Query.cpp"
  g++ "${flags[@]}" $(pkg-config --cflags Qt6Core Qt6Sql libmariadb) "${db_sources[@]}" \
    "$dir/moc_Query.cpp" "${db_libs[@]}" -o "$dir/reading_thread_test"
  # The system's libraries are not instrumented: their own atomics and the
  # providers OpenSSL keeps for the whole run are not ours to report.
  printf '%s\n' race:libcrypto.so race:libssl.so race:libcurl.so race:libQt6Core.so \
    race:libxml2.so race:libxmlsec1 called_from_lib:libcrypto.so.3 called_from_lib:libssl.so.3 \
    called_from_lib:libcurl.so.4 > "$dir/tsan.supp"
  echo 'leak:OSSL_PROVIDER_try_load' > "$dir/lsan.supp"
  for program in security_test reading_thread_test; do
    TSAN_OPTIONS="suppressions=$dir/tsan.supp halt_on_error=1" \
      ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" LSAN_OPTIONS="suppressions=$dir/lsan.supp" \
      QT_QPA_PLATFORM=offscreen QV_TEST_DATABASE="$test_db" "$dir/$program" || status=1
  done
done
exit $status
