#!/usr/bin/env bash
# Time of each per-employee document run (every employee's form rendered into the document
# store) on a fresh demo company of N employees (default 10000): the whole command, the IR8A
# computation before it included, its peak memory, and the documents stored. Run by hand:
#   bench/e_forms.sh [EMPLOYEES [FORM ...]]   FORM: ir8a ir8s appendix8a appendix8b pay-history
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014 QT_QPA_PLATFORM=offscreen
n=${1:-10000}
shift || true
forms=("${@:-ir8a ir8s appendix8a appendix8b pay-history}")
"$cli" demo --base "$work/base" --employees "$n" >/dev/null
args=(--base "$work/base" --company DEMO --user MASTER)
printf '| employees | form | command s | peak MB | documents |\n|---:|---|---:|---:|---:|\n'
for form in ${forms[*]}; do
  /usr/bin/time -f '%e %M' -o "$work/time" "$cli" e-forms "$form" "${args[@]}" >"$work/out" 2>/dev/null
  read -r seconds kb <"$work/time"
  stored=$(grep -o '^[0-9]*' "$work/out" | head -1)
  printf '| %s | %s | %s | %s | %s |\n' "$n" "$form" "$seconds" "$(( kb / 1024 ))" "$stored"
done
