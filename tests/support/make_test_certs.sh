#!/bin/sh
# make_test_certs.sh DIR: a test certificate authority and the server certificates it signed,
# for the https tests (made once per build tree; nothing here is trusted outside the test
# prefixes, which the tests give the authority themselves):
#   ca.pem / ca.der          the authority
#   localhost.{pem,key}      for localhost and 127.0.0.1, valid now
#   othername.{pem,key}      for another name only
#   expired.{pem,key}        for localhost, expired a year ago
#   untrusted.{pem,key}      for localhost, signed by itself (no authority the tests trust)
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
[ -f untrusted.pem ] && [ -f ca.der ] && exit 0
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 3650 -sha256 \
  -subj "/CN=Repliqo test authority" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl x509 -in ca.pem -outform DER -out ca.der
# issue NAME SAN START END: a server certificate signed by the authority, valid START..END
# (openssl ca's YYMMDDHHMMSSZ times).
issue() {
  cn=${2#DNS:}; cn=${cn%%,*}
  rm -rf db && mkdir db && : > db/index && echo 01 > db/serial
  cat > db/ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = db/index
serial = db/serial
new_certs_dir = db
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[server]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $2
CNF
  openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out db/req.pem -subj "/CN=$cn" 2>/dev/null
  openssl ca -batch -config db/ca.cnf -cert ca.pem -keyfile ca.key -in db/req.pem -out "$1.pem" \
    -extensions server -startdate "$3" -enddate "$4" -notext 2>/dev/null
  rm -rf db
}
issue localhost "DNS:localhost,IP:127.0.0.1" "$(date -u -d '-1 day' +%y%m%d%H%M%SZ)" "$(date -u -d '+3650 days' +%y%m%d%H%M%SZ)"
issue othername "DNS:elsewhere.example" "$(date -u -d '-1 day' +%y%m%d%H%M%SZ)" "$(date -u -d '+3650 days' +%y%m%d%H%M%SZ)"
issue expired "DNS:localhost,IP:127.0.0.1" "$(date -u -d '-400 days' +%y%m%d%H%M%SZ)" "$(date -u -d '-365 days' +%y%m%d%H%M%SZ)"
openssl req -x509 -newkey rsa:2048 -nodes -keyout untrusted.key -out untrusted.pem -days 3650 -sha256 \
  -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" 2>/dev/null
