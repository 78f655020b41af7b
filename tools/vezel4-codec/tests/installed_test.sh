#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and runs vezel4-codec from there: encodings,
# a password round trip through standard input, exit statuses, the installed sample provisioning
# file, and the man page.
set -euo pipefail
build=$1 staging=$2 bindir=$3 mandir=$4 datadir=$5

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect WHAT ACTUAL EXPECTED
  [[ "$2" == "$3" ]] || fail "$1: got '$2', expected '$3'"
}

rm -rf "$staging"
DESTDIR="$staging" cmake --install "$build" >/dev/null

tool="$staging$bindir/vezel4-codec"
sample="$staging$datadir/vezel4/key-table.sample"
page="$staging$mandir/man1/vezel4-codec.1"
[[ -x "$tool" ]] || fail "no executable at $tool"
[[ -f "$sample" ]] || fail "no sample provisioning file at $sample"
[[ -f "$page" ]] || fail "no man page at $page"

# Keep the caller's provisioning out of it: the built-in table is what the sample file holds.
unset VEZEL4_KEY_TABLE

expect "encode" "$("$tool" encode 1234)" "31323334"
expect "decode" "$("$tool" decode '<3:9')" "é"
expect "hex-encode" "$("$tool" hex-encode 31323334)" "3331333233333334"
expect "hex-decode" "$("$tool" hex-decode 3331333233333334)" "31323334"

text=$(printf '%s\n' 'S3cret pw' | "$tool" encode-password)
expect "password text length" "${#text}" 288
expect "password round trip" "$(printf '%s\n' "$text" | "$tool" decode-password)" "S3cret pw"
expect "sample file gives the built-in table" \
  "$(printf '%s\n' 'S3cret pw' | "$tool" --key-table "$sample" encode-password)" "$text"
expect "sample file through the environment" \
  "$(printf '%s\n' 'S3cret pw' | VEZEL4_KEY_TABLE="$sample" "$tool" encode-password)" "$text"

status=0; "$tool" decode 313 2>/dev/null || status=$?
expect "malformed nibble text exits 2" "$status" 2
status=0; printf 'x\n' | "$tool" --key-table /nonexistent/key-table encode-password 2>/dev/null || status=$?
expect "missing key table exits 1" "$status" 1
status=0; "$tool" --help >/dev/null || status=$?
expect "--help exits 0" "$status" 0

# The man page renders without warnings.
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
expect "man page warnings" "$warnings" ""
echo "installed vezel4-codec works"
