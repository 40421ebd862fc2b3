#!/usr/bin/env bash
# The private server's TLS files under var/tls/, readable by their owner
# alone: a certificate authority of the shop's own (ca.pem, ca-key.pem),
# made once and kept, and the server's certificate (server.pem,
# server-key.pem) signed by it for the names the terminals reach it by:
# 127.0.0.1, localhost and, when data/database.env sets them,
# QV_DB_SERVER_NAME and the addresses of QV_DB_LISTEN. The server's
# certificate is made again when those names change or it nears its end;
# the authority stays, so the ca.pem the terminals copied keeps working.
# Extra names may follow as arguments (the tests' stand-in for another
# machine, 127.0.0.2).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tls="$QV_VAR/tls"
mkdir -p "$QV_VAR"
umask 077
mkdir -p "$tls"
chmod 700 "$tls"

# subjectAltName: an address as IP, anything else as DNS; a wildcard
# listening address names no machine.
names=(127.0.0.1 localhost)
listen="${QV_DB_LISTEN:-}"
for n in ${QV_DB_SERVER_NAME:-} ${listen//,/ } "$@"; do
  case "$n" in '' | 0.0.0.0 | '::' | '*') continue ;; esac
  [[ " ${names[*]} " == *" $n "* ]] || names+=("$n")
done
san=""
for n in "${names[@]}"; do
  if [[ "$n" =~ ^[0-9.]+$ || "$n" == *:* ]]; then san+="IP:$n,"; else san+="DNS:$n,"; fi
done
san="${san%,}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

new_key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
ten_years=3650

if [ ! -s "$tls/ca.pem" ] || [ ! -s "$tls/ca-key.pem" ]; then
  new_key "$tls/ca-key.pem"
  cat >"$work/ca.ext" <<EOF
basicConstraints=critical,CA:TRUE,pathlen:0
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
EOF
  openssl req -new -key "$tls/ca-key.pem" -subj "/O=Quorvin Otica/CN=Autoridade do servidor $(hostname)" \
    -out "$work/ca.csr"
  openssl x509 -req -in "$work/ca.csr" -signkey "$tls/ca-key.pem" -days "$ten_years" \
    -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/ca.ext" -out "$tls/ca.pem" 2>/dev/null
  rm -f "$tls/server.pem" # signed by an authority that is gone
fi

# Made again when missing, for other names, signed by another authority, or
# within 30 days of its end.
if [ ! -s "$tls/server.pem" ] || [ ! -s "$tls/server-key.pem" ] ||
  [ "$(cat "$tls/server.names" 2>/dev/null)" != "$san" ] ||
  ! openssl verify -CAfile "$tls/ca.pem" "$tls/server.pem" >/dev/null 2>&1 ||
  ! openssl x509 -in "$tls/server.pem" -noout -checkend $((30 * 86400)) >/dev/null; then
  new_key "$tls/server-key.pem"
  cat >"$work/server.ext" <<EOF
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$san
EOF
  openssl req -new -key "$tls/server-key.pem" -subj "/O=Quorvin Otica/CN=${names[-1]}" \
    -out "$work/server.csr"
  openssl x509 -req -in "$work/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca-key.pem" \
    -days "$ten_years" -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/server.ext" \
    -out "$tls/server.pem" 2>/dev/null
  echo "$san" >"$tls/server.names"
fi
chmod 600 "$tls"/*
