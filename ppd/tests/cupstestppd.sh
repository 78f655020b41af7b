#!/usr/bin/env bash
# Runs cupstestppd on a PPD with every warning on (-W all) and fails on any error or warning.
# Usage: cupstestppd.sh CUPSTESTPPD PPD [FILTER]
# With FILTER, cupstestppd finds it as "OVVezel4Filter" in a server-bin folder of our own and so
# checks the *cupsFilter2 line against the real program; without it, filter checks are skipped.
set -euo pipefail
cupstestppd=$1 ppd=$2 filter=${3:-}

ignore=()
farm=$(mktemp -d)
trap 'rm -rf "$farm"' EXIT
if [ -n "$filter" ]; then
  mkdir "$farm/filter"
  ln -s "$(realpath "$filter")" "$farm/filter/OVVezel4Filter"
else
  ignore=(-I filters)
  echo "note: no built filter given, the *cupsFilter2 program is not checked"
fi

status=0
report=$(CUPS_SERVERBIN=$farm "$cupstestppd" -W all "${ignore[@]}" -v "$ppd" 2>&1) || status=$?
printf '%s\n' "$report"
if [ "$status" -ne 0 ] || grep -Eq 'FAIL|WARN' <<<"$report"; then
  echo "cupstestppd found errors or warnings (exit status $status)"
  exit 1
fi
