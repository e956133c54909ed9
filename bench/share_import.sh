#!/usr/bin/env bash
# Time and peak memory of `yearend-cli import-shares` for a share option file of N lines (default
# 10000), spread over the demo company's employees in all four sections, into a fresh demo site.
# Run by hand: bench/share_import.sh [LINES ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cli="${YEAREND_BUILD_DIR:-$top/build}/src/yearend-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 YEAREND_PASSWORD=demo2014
"$cli" demo --base "$work/base" --employees 500 >/dev/null
"$cli" export --base "$work/base" --company DEMO EMPLOYEE | awk -F, 'NR > 1 { print $1 }' \
  | tr -d '"' >"$work/employees"
printf '| lines | seconds | peak MB |\n|---:|---:|---:|\n'
for lines in "${@:-10000}"; do
  awk -v n="$lines" 'BEGIN { split("A_ESOP B_EESOP C_CSOP D_ERIS", s, " ") }
    { e[NR] = $1 } END {
      print "TYPE,EMP_NO,NAME,SHARE_TYPE,NRIC,DATE_SOG,DATE_ESO,PRICE_SO,MKT_VAL_SOG,MKT_VAL_ESO,NUM_SHARE_ACQ,GROSS_NQTE,GROSS_SOG,REMARK1,REMARK2"
      for (i = 0; i < n; i++)
        printf "%s,%s,NAME,ESOP,S0000000A,01/02/2012,15/07/2014,1.%05d,1.5,2.25,%d,0,0,remark %d,\n",
          s[i % 4 + 1], e[i % NR + 1], i % 100000, 100 + i, i
    }' "$work/employees" >"$work/shares.csv"
  /usr/bin/time -f '%e %M' -o "$work/time" \
    "$cli" import-shares --base "$work/base" --company DEMO --user MASTER "$work/shares.csv" >/dev/null
  read -r seconds kb <"$work/time"
  printf '| %s | %s | %s |\n' "$lines" "$seconds" "$(( kb / 1024 ))"
done
