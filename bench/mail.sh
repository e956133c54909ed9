#!/usr/bin/env bash
# Mailing every employee his documents: a fresh demo company of N employees (default 1000) with
# three documents each (IR8A, IR8S, pay history), mailed one message per employee to a real SMTP
# server on loopback (python3's aiosmtpd, STARTTLS and a login, a throw-away certificate). The
# mailing command and the server run on two cores (taskset -c 0,1), as on the reference machine.
# Prints the time and peak memory of the mailing command and the messages the server took. Run
# by hand:
#   bench/mail.sh [EMPLOYEES]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014 QT_QPA_PLATFORM=offscreen
n=${1:-1000}
args=(--base "$work/base" --company DEMO --user MASTER)

"$cli" demo --base "$work/base" --employees "$n" >/dev/null
for form in ir8a ir8s pay-history; do "$cli" e-forms "$form" "${args[@]}" >/dev/null 2>&1; done
documents=$("$cli" e-forms list "${args[@]}" | tail -n +2 | wc -l)
"$cli" passwords generate --yes "${args[@]}" >/dev/null
printf 'MODULE,PARAMETER,PARAMETER_VALUE\nCUSTOMID1,KZQ,KZQ\n' >"$work/custom.csv"
"$cli" import --base "$work/base" --company DEMO CUSTOM "$work/custom.csv" >/dev/null

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
mkdir "$work/mail"
mkfifo "$work/in"
SMTP_SERVER_RAW_ONLY=1 taskset -c 0,1 /usr/bin/python3 "$top/tests/support/smtp_server.py" \
  "$work/cert.pem" "$work/key.pem" mailer bench-pw "$work/mail" <"$work/in" >"$work/port" \
  2>"$work/server.err" &
server=$!
exec 3>"$work/in"
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -1 "$work/port")
printf '[SMTP]\nCAFILE=%s\n' "$work/cert.pem" >"$work/base/mpayslip.ini"
"$cli" mail-profile set IP "127.0.0.1:$port" NAME mailer USERID mailer EMAIL hr@demo.test \
  DATAPATH "$work" LOGIN_REQUIRED TRUE DESC1 "Your IRAS forms" MEMO 'Dear $EMPLOYEE_NAME$' \
  "${args[@]}" >/dev/null

YEAREND_SMTP_PASSWORD=bench-pw taskset -c 0,1 /usr/bin/time -f '%e %M' -o "$work/time" \
  "$cli" mail documents --all "${args[@]}" >"$work/out" 2>"$work/err" || true
read -r seconds kb <"$work/time"
sent=$(grep -c ' sent ' "$work/out" || true)
received=$(ls "$work/mail" | grep -c '\.eml$' || true)
bytes=$(du -sm "$work/mail" | cut -f1)
printf '| employees | documents | mailing s | peak MB | sent | received | received MB |\n'
printf '|---:|---:|---:|---:|---:|---:|---:|\n'
printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$n" "$documents" "$seconds" "$(( kb / 1024 ))" \
  "$sent" "$received" "$bytes"
tail -1 "$work/out"
exec 3>&-
