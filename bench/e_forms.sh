#!/usr/bin/env bash
# Time of each per-employee document run (every employee's form rendered into the document
# store) on a fresh demo company of N employees (default 10000): the whole command, the IR8A
# computation before it included, its peak memory, and the documents stored. The appendix runs
# use a demo company in which every ordinary employee has benefits in kind and share options
# (demo --benefits-for-all); the others the plain demo company. Next to each run its raw floor
# (yearend-bench --raw-e-form): the same computation's and documents' rows read and the stored
# documents written back through SQLite's own interface. Run by hand:
#   bench/e_forms.sh [EMPLOYEES [FORM ...]]   FORM: ir8a ir8s appendix8a appendix8b pay-history
# Set YEAREND_BENCH_CPUS (e.g. 0,1) to run each command under taskset on those cores.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
bench="${YEAREND_BUILD_DIR:-$top/build}/bench/yearend-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014 QT_QPA_PLATFORM=offscreen
n=${1:-10000}
shift || true
forms=("${@:-ir8a ir8s appendix8a appendix8b pay-history}")
pin=()
if [[ -n "${YEAREND_BENCH_CPUS:-}" ]]; then pin=(taskset -c "$YEAREND_BENCH_CPUS"); fi
# The company a form is timed on, made when first needed.
base_for() {
  case "$1" in
    appendix8a | appendix8b) set -- "$work/benefits" --benefits-for-all ;;
    *) set -- "$work/plain" ;;
  esac
  [[ -d "$1" ]] || "$cli" demo --base "$@" --employees "$n" >/dev/null
  echo "$1"
}
printf '| employees | form | command s | peak MB | documents | raw floor s | x raw |\n'
printf '|---:|---|---:|---:|---:|---:|---:|\n'
for form in ${forms[*]}; do
  base=$(base_for "$form")
  /usr/bin/time -f '%e %M' -o "$work/time" "${pin[@]}" "$cli" e-forms "$form" --base "$base" \
    --company DEMO --user MASTER >"$work/out" 2>/dev/null
  read -r seconds kb <"$work/time"
  stored=$(grep -o '^[0-9]*' "$work/out" | head -1)
  read -r raw _ <<<"$("${pin[@]}" "$bench" --raw-e-form "$base/COMPANY/DEMO/DEMO.sqlite" "$form")"
  ratio=$(awk -v a="$seconds" -v b="$raw" 'BEGIN { printf "%.0f", a / (b > 0.001 ? b : 0.001) }')
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$n" "$form" "$seconds" "$(( kb / 1024 ))" \
    "$stored" "$raw" "$ratio"
done
