#!/usr/bin/env bash
# Peak memory of `yearend-cli import` against the size of the file: a CSV of N rows (employee
# number and a 40-character remark) into a fresh company, timed and measured with GNU time.
# Run by hand: bench/import_memory.sh [ROWS ...] (default 100000 1000000 10000000).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8
printf '| rows | file MB | seconds | peak MB |\n|---:|---:|---:|---:|\n'
for rows in "${@:-100000 1000000 10000000}"; do
  rm -rf "$work/base"
  "$cli" init --base "$work/base" --company BENCH --name "BENCH" >/dev/null
  awk -v n="$rows" 'BEGIN { print "EMPCODE,MEMO"; for (i = 1; i <= n; i++)
    printf "E%09d,remark of employee number %09d ok\n", i, i }' >"$work/rows.csv"
  size=$(( $(stat -c %s "$work/rows.csv") / 1048576 ))
  /usr/bin/time -f '%e %M' -o "$work/time" \
    "$cli" import --base "$work/base" --company BENCH MEMO "$work/rows.csv" >/dev/null
  read -r seconds kb <"$work/time"
  printf '| %s | %s | %s | %s |\n' "$rows" "$size" "$seconds" "$(( kb / 1024 ))"
done
