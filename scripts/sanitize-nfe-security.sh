#!/usr/bin/env bash
# The security layer's thread and network tests under ThreadSanitizer and
# AddressSanitizer, each in its own build folder (build-tsan, build-asan).
# Not part of test.sh: run it after a change to the worker send or the
# transports. Needs the normal build (for the document model's library).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$QV_ROOT"
[ -f "$QV_BUILD/nfe/model/libqv_nfe_model.a" ] || bash "$QV_ROOT/scripts/build.sh"
schemas="$QV_ROOT/nfe/schemas"
sources=(nfe/services/security/*.cpp tests/support/nfe/*.cpp
  tests/nfe/services/security/{SendThread,Transport,TDFeSSL,TDFeOpenSSL}_test.cpp)
libs=("$QV_BUILD/nfe/model/libqv_nfe_model.a" "$QV_BUILD/libqv_locale.a" "$QV_BUILD/libqv_core.a"
  -lgtest -lgtest_main -lQt6Core $(pkg-config --libs xmlsec1-openssl) -lcurl -lssl -lcrypto -lxml2 -lpthread)
status=0
for san in thread address; do
  dir="$QV_ROOT/build-${san:0:1}san"
  mkdir -p "$dir"
  g++ -std=c++20 -fsanitize=$san -fno-omit-frame-pointer -g -O1 -fPIC -DQT_NO_EMIT \
    -DQV_SCHEMAS_DIR="\"$schemas\"" -I. -I"$QV_BUILD/generated" \
    $(pkg-config --cflags Qt6Core xmlsec1-openssl) "${sources[@]}" "${libs[@]}" -o "$dir/security_test"
  # The system's libraries are not instrumented: their own atomics and the
  # providers OpenSSL keeps for the whole run are not ours to report.
  printf '%s\n' race:libcrypto.so race:libssl.so race:libcurl.so race:libQt6Core.so \
    race:libxml2.so race:libxmlsec1 called_from_lib:libcrypto.so.3 called_from_lib:libssl.so.3 \
    called_from_lib:libcurl.so.4 > "$dir/tsan.supp"
  echo 'leak:OSSL_PROVIDER_try_load' > "$dir/lsan.supp"
  TSAN_OPTIONS="suppressions=$dir/tsan.supp halt_on_error=1" \
    ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0" LSAN_OPTIONS="suppressions=$dir/lsan.supp" \
    QT_QPA_PLATFORM=offscreen "$dir/security_test" || status=1
done
exit $status
