#!/usr/bin/env bash
# Time of each per-employee document run (every employee's form rendered into the document
# store) on a fresh demo company of N employees (default 10000): the whole command, the IR8A
# computation before it included, its peak memory, and the documents stored. The appendix runs
# use a demo company in which every ordinary employee has benefits in kind and share options
# (demo --benefits-for-all); the others the plain demo company. Next to each run its raw floor
# (yearend-bench --raw-e-form): the same computation's and documents' rows read and the stored
# documents written back through SQLite's own interface. Run by hand:
#   bench/e_forms.sh [--postgres] [EMPLOYEES [FORM ...]]
#   FORM: ir8a ir8s appendix8a appendix8b pay-history
# With --postgres each form runs a second time on companies of the same size on the PostgreSQL
# server named by YEAREND_TEST_PG_HOST / _PORT / _DATABASE / _USER (and YEAREND_PG_PASSWORD),
# as for the tests, in schemas of its own that are dropped afterwards; the raw floor stays
# SQLite's, so the server's run is set against the SQLite command instead:
#   scripts/with-postgres bench/e_forms.sh --postgres 1000 ir8a
# Set YEAREND_BENCH_CPUS (e.g. 0,1) to run each command under taskset on those cores (the
# server, started by hand or by scripts/with-postgres, is pinned by whoever starts it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
bench="${YEAREND_BUILD_DIR:-$top/build}/bench/yearend-bench"
postgres=false
if [[ "${1:-}" == --postgres ]]; then
  postgres=true
  shift
  if [[ -z "${YEAREND_TEST_PG_DATABASE:-}" ]]; then
    echo "--postgres needs a server: YEAREND_TEST_PG_HOST, _PORT, _DATABASE and _USER" \
      "(scripts/with-postgres starts one)" >&2
    exit 2
  fi
fi
work=$(mktemp -d)
# The server's schemas of this run: a workspace and a company for each kind of demo company.
schemas=()
cleanup() {
  for schema in "${schemas[@]}"; do "$bench" --drop "$schema" >/dev/null 2>&1 || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014 QT_QPA_PLATFORM=offscreen
n=${1:-10000}
shift || true
forms=(ir8a ir8s appendix8a appendix8b pay-history)
if [[ $# -gt 0 ]]; then forms=("$@"); fi
pin=()
if [[ -n "${YEAREND_BENCH_CPUS:-}" ]]; then pin=(taskset -c "$YEAREND_BENCH_CPUS"); fi
# The base directory a form is timed in on an engine (sqlite or pg), its company made when
# first needed. On the server the base holds only the settings file that points at it.
base_for() {
  local kind=plain options=()
  case "$1" in
    appendix8a | appendix8b) kind=benefits options=(--benefits-for-all) ;;
  esac
  local base="$work/$2-$kind"
  if [[ ! -d "$base" ]]; then
    mkdir -p "$base"
    if [[ "$2" == pg ]]; then
      local schema="ebench_$$_$kind"
      schemas+=("$schema" "${schema}_c_demo")
      cat >"$base/ZOREL.ini" <<EOF
[SETTING]
SERVERTYPE=REMOTE
[POSTGRES]
HOST=${YEAREND_TEST_PG_HOST:-}
PORT=${YEAREND_TEST_PG_PORT:-5432}
DATABASE=$YEAREND_TEST_PG_DATABASE
USER=${YEAREND_TEST_PG_USER:-}
WORKSPACE_SCHEMA=$schema
COMPANY_SCHEMA_PREFIX=${schema}_c_
EOF
    fi
    # No terminal for a server password: the server's own means decide, or YEAREND_PG_PASSWORD.
    "$cli" demo --base "$base" "${options[@]}" --employees "$n" </dev/null >/dev/null
  fi
  base_dir=$base
}
# Runs one form's command in a base directory: sets seconds, mb and stored.
run_form() {
  /usr/bin/time -f '%e %M' -o "$work/time" "${pin[@]}" "$cli" e-forms "$1" --base "$2" \
    --company DEMO --user MASTER </dev/null >"$work/out" 2>/dev/null
  local kb
  read -r seconds kb <"$work/time"
  mb=$((kb / 1024))
  stored=$(grep -o '^[0-9]*' "$work/out" | head -1)
}
ratio() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { printf f, a / (b > 0.001 ? b : 0.001) }'; }
if $postgres; then
  printf '| employees | form | command s | peak MB | documents | raw floor s | x raw '
  printf '| PostgreSQL s | peak MB | documents | x SQLite |\n'
  printf '|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n'
else
  printf '| employees | form | command s | peak MB | documents | raw floor s | x raw |\n'
  printf '|---:|---|---:|---:|---:|---:|---:|\n'
fi
for form in "${forms[@]}"; do
  base_for "$form" sqlite
  run_form "$form" "$base_dir"
  read -r raw _ <<<"$("${pin[@]}" "$bench" --raw-e-form "$base_dir/COMPANY/DEMO/DEMO.sqlite" "$form")"
  line=$(printf '| %s | %s | %s | %s | %s | %s | %s |' "$n" "$form" "$seconds" "$mb" "$stored" \
    "$raw" "$(ratio "$seconds" "$raw" %.0f)")
  if $postgres; then
    sqlite_seconds=$seconds
    base_for "$form" pg
    run_form "$form" "$base_dir"
    line+=$(printf ' %s | %s | %s | %s |' "$seconds" "$mb" "$stored" \
      "$(ratio "$seconds" "$sqlite_seconds" %.2f)")
  fi
  echo "$line"
done
