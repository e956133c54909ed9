#!/usr/bin/env bash
# Time of the E-IR8A run (every employee's IR8A rendered into the document store) and the size of
# its documents, on a fresh demo company of N employees (default 10000). The run's own seconds
# leave out the IR8A computation before it. Run by hand: bench/e_ir8a.sh [EMPLOYEES ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014 QT_QPA_PLATFORM=offscreen
printf '| employees | run s | command s | peak MB | largest KB | mean KB |\n|---:|---:|---:|---:|---:|---:|\n'
for n in "${@:-10000}"; do
  rm -rf "$work/base"
  "$cli" demo --base "$work/base" --employees "$n" >/dev/null
  args=(--base "$work/base" --company DEMO --user MASTER)
  /usr/bin/time -f '%e %M' -o "$work/time" "$cli" e-forms ir8a "${args[@]}" >"$work/out" 2>/dev/null
  read -r seconds kb <"$work/time"
  run=$(sed -n 's/.* stored in \([0-9.]*\) s/\1/p' "$work/out")
  sizes=$("$cli" e-forms list "${args[@]}" | awk -F, 'NR > 1 { s += $4; if ($4 > m) m = $4 } END { printf "%.0f %.1f", m / 1024, s / (NR - 1) / 1024 }')
  printf '| %s | %s | %s | %s | %s | %s |\n' "$n" "$run" "$seconds" "$(( kb / 1024 ))" $sizes
done
