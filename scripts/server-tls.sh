#!/usr/bin/env bash
# The private server's TLS files under var/tls/, readable by their owner
# alone: a certificate authority of the shop's own (ca.pem, ca-key.pem),
# made once and kept, and the server's certificate (server.pem,
# server-key.pem) signed by it for the names the terminals reach it by:
# 127.0.0.1, localhost and, when data/database.env sets them,
# QV_DB_SERVER_NAME and the address of QV_DB_LISTEN. The server's
# certificate is made again when those names change, it no longer goes with
# its key, or it nears its end; the authority stays, so the ca.pem the
# terminals copied keeps working. An authority is made unasked only on the
# first set-up, where there is none of these files and no server folder yet;
# one whose files are lost is made again only when asked
# (QV_TLS_NEW_AUTHORITY=1), saying that the terminals then need the new
# ca.pem. Extra names may follow as arguments (the tests' stand-in for
# another machine, 127.0.0.2).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Every name is checked before anything is written (common.sh checked the
# file's): a name openssl refuses would leave no certificate to go with a
# new key.
for n in "$@"; do qv_check_server_name "Nome dado a scripts/server-tls.sh" "$n"; done

tls="$QV_VAR/tls"

# subjectAltName: an address as IP, anything else as DNS.
names=(127.0.0.1 localhost)
for n in ${QV_DB_SERVER_NAME:-} ${QV_DB_LISTEN:-} "$@"; do
  [[ " ${names[*]} " == *" $n "* ]] || names+=("$n")
done
san=""
for n in "${names[@]}"; do
  if [[ "$n" =~ ^[0-9.]+$ || "$n" == *:* ]]; then san+="IP:$n,"; else san+="DNS:$n,"; fi
done
san="${san%,}"

# One openssl step: a failure stops the set-up saying which step it was and
# what openssl said, with the files in use as they were.
ssl() { # what it does, openssl's arguments
  local what="$1"
  shift
  if ! openssl "$@" 2>"$work/openssl.err" >"$work/openssl.out"; then
    echo "Não foi possível $what: $(tr '\n' ' ' <"$work/openssl.err")" \
      "A chave e os certificados em $tls ficaram como estavam." >&2
    exit 1
  fi
}
# The public half of a key, or of the key a certificate names.
public_key() { openssl pkey -in "$1" -pubout 2>/dev/null || true; }
certificate_key() { openssl x509 -in "$1" -noout -pubkey 2>/dev/null || true; }
goes_with() { # key certificate
  local key
  key="$(public_key "$1")"
  [ -n "$key" ] && [ "$key" = "$(certificate_key "$2")" ]
}
new_key() { ssl "criar a chave $2" genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1"; }
ten_years=3650

# The authority: made on the first set-up, when there is none of its files
# nor of the server's, and no server folder. Anything else without a whole
# authority (one of its files, both lost beside a server that had one, a
# key that is not the certificate's) stops the set-up before it makes
# anything: a new authority would shut out every terminal holding a copy of
# ca.pem, so it is made only when asked.
ca="$tls/ca.pem"
ca_key="$tls/ca-key.pem"
if [ -s "$ca" ] && [ -s "$ca_key" ] && goes_with "$ca_key" "$ca"; then
  new_authority=""
elif [ ! -s "$ca" ] && [ ! -s "$ca_key" ] && [ ! -s "$tls/server.pem" ] &&
  [ ! -s "$tls/server-key.pem" ] && [ ! -e "$QV_VAR/mysql" ] && [ ! -L "$QV_VAR/mysql" ]; then
  new_authority=first
elif [ "${QV_TLS_NEW_AUTHORITY:-}" = 1 ]; then
  new_authority=asked
elif [ ! -e "$tls" ] && [ ! -L "$tls" ]; then
  # A server set up by a version before this one's TLS has a folder and no
  # var/tls at all: nothing of it was lost, and no terminal holds a copy of
  # an authority yet. It is still made only when asked, as the set-up
  # cannot tell such a server from one whose whole var/tls is gone.
  printf '%s\n' "Esta versão passa a proteger com TLS a ligação ao servidor do banco, e este servidor\
 ($QV_VAR/mysql) ainda não tem a sua autoridade certificadora nem o seu certificado ($tls):\
 a instalação parou sem mudar nada. Para criá-los, rode uma vez:" \
    "    QV_TLS_NEW_AUTHORITY=1 bash scripts/run.sh" \
    "Depois, cada terminal precisa de uma cópia do novo var/tls/ca.pem deste servidor, como\
 data/servidor-ca.pem, nomeada em QV_DB_CA_FILE no data/database.env do terminal (README,\
 \"Several terminals\"). Se este servidor já tinha a pasta var/tls, ponha de volta a cópia\
 dela de um backup e rode a instalação de novo, sem QV_TLS_NEW_AUTHORITY." >&2
  exit 1
else
  if [ -s "$ca" ] && [ -s "$ca_key" ]; then
    problem="A chave $ca_key não é a da autoridade certificadora $ca"
  elif [ -s "$ca" ]; then
    problem="Falta a chave da autoridade certificadora do servidor ($ca_key)"
  elif [ -s "$ca_key" ]; then
    problem="Falta o certificado da autoridade certificadora do servidor ($ca)"
  else
    problem="Faltam a chave e o certificado da autoridade certificadora do servidor ($ca_key,"
    if [ -s "$tls/server.pem" ] || [ -s "$tls/server-key.pem" ]; then
      problem+=" $ca), e o certificado do servidor feito por ela está em $tls"
    else
      problem+=" $ca), e o servidor já tem a sua pasta ($QV_VAR/mysql)"
    fi
  fi
  echo "$problem: a instalação parou sem mudar nada em $tls. Se tiver uma cópia do que" \
    "falta (de um backup de var/tls), ponha-a de volta e rode a instalação de novo. Uma autoridade" \
    "nova faz os terminais recusarem o servidor até que o novo var/tls/ca.pem seja copiado" \
    "de novo para cada um (QV_DB_CA_FILE); para criá-la, rode a instalação com" \
    "QV_TLS_NEW_AUTHORITY=1, como em: QV_TLS_NEW_AUTHORITY=1 bash scripts/run.sh" >&2
  exit 1
fi

# The new files are made aside, in var/tls itself, and take the old ones'
# places only when all of them are made and go together.
mkdir -p "$QV_VAR"
umask 077
mkdir -p "$tls"
chmod 700 "$tls"
# What a set-up killed while it worked left there, an hour on.
find "$tls" -maxdepth 1 -name 'novo.*' -mmin +60 -exec rm -rf {} +
work="$(mktemp -d "$tls/novo.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ -n "$new_authority" ]; then
  new_key "$work/ca-key.pem" "da autoridade certificadora"
  cat >"$work/ca.ext" <<EOF
basicConstraints=critical,CA:TRUE,pathlen:0
keyUsage=critical,keyCertSign,cRLSign
subjectKeyIdentifier=hash
EOF
  ssl "criar o pedido da autoridade certificadora" req -new -key "$work/ca-key.pem" \
    -subj "/O=Quorvin Otica/CN=Autoridade do servidor $(hostname)" -out "$work/ca.csr"
  ssl "assinar o certificado da autoridade certificadora" x509 -req -in "$work/ca.csr" \
    -signkey "$work/ca-key.pem" -days "$ten_years" -set_serial "0x$(openssl rand -hex 16)" \
    -extfile "$work/ca.ext" -out "$work/ca.pem"
  ca="$work/ca.pem"
  ca_key="$work/ca-key.pem"
fi

# Made again when missing, for other names, signed by another authority,
# apart from its key, or within 30 days of its end.
if [ -n "$new_authority" ] || [ ! -s "$tls/server.pem" ] || [ ! -s "$tls/server-key.pem" ] ||
  [ "$(cat "$tls/server.names" 2>/dev/null || true)" != "$san" ] ||
  ! openssl verify -CAfile "$ca" "$tls/server.pem" >/dev/null 2>&1 ||
  ! goes_with "$tls/server-key.pem" "$tls/server.pem" ||
  ! openssl x509 -in "$tls/server.pem" -noout -checkend $((30 * 86400)) >/dev/null 2>&1; then
  new_key "$work/server-key.pem" "do servidor"
  cat >"$work/server.ext" <<EOF
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$san
EOF
  ssl "criar o pedido do certificado do servidor" req -new -key "$work/server-key.pem" \
    -subj "/O=Quorvin Otica/CN=${names[-1]}" -out "$work/server.csr"
  ssl "assinar o certificado do servidor para $san" x509 -req -in "$work/server.csr" \
    -CA "$ca" -CAkey "$ca_key" -days "$ten_years" -set_serial "0x$(openssl rand -hex 16)" \
    -extfile "$work/server.ext" -out "$work/server.pem"
  ssl "conferir o novo certificado do servidor com a autoridade" verify -CAfile "$ca" \
    "$work/server.pem"
  if ! goes_with "$work/server-key.pem" "$work/server.pem"; then
    echo "O novo certificado do servidor não é o da nova chave." \
      "A chave e os certificados em $tls ficaram como estavam." >&2
    exit 1
  fi
  echo "$san" >"$work/server.names"
  chmod 600 "$work"/*
  # Each rename is whole; a set-up stopped between them leaves a key apart
  # from its certificate, which the next one finds above and makes again.
  if [ -n "$new_authority" ]; then
    mv -f "$work/ca-key.pem" "$tls/ca-key.pem"
    mv -f "$work/ca.pem" "$tls/ca.pem"
  fi
  mv -f "$work/server-key.pem" "$tls/server-key.pem"
  mv -f "$work/server.pem" "$tls/server.pem"
  mv -f "$work/server.names" "$tls/server.names"
fi
if [ "$new_authority" = asked ]; then
  echo "Uma autoridade certificadora nova foi criada ($tls/ca.pem), e o certificado do servidor" \
    "assinado por ela: os terminais recusam o servidor até que este novo var/tls/ca.pem seja" \
    "copiado para cada um deles, no lugar do arquivo de QV_DB_CA_FILE."
fi
chmod 600 "$tls"/*.pem "$tls"/server.names
