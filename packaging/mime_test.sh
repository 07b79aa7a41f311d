#!/usr/bin/env bash
# Checks the file types of the games' IFF files with the freedesktop tools:
# the definitions load into a mime database without a complaint, files are
# recognised by their FORM header and form type or by their extension, other
# IFF files keep their own types, and the desktop entry (itself valid) claims
# every type defined.
# Usage: mime_test.sh MIME_XML DESKTOP_ENTRY SCRATCH_DIR
set -euo pipefail
xml=$1 desktop=$2 work=$3
for tool in update-mime-database gio desktop-file-validate xmllint; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is missing"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work/data/mime/packages" "$work/files"
cp "$xml" "$work/data/mime/packages/"
export XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data:/usr/share

fail=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1"
    fail=1
  fi
}
check "the definitions are well-formed XML" "xmllint --noout '$xml'"
complaints=$(update-mime-database "$work/data/mime" 2>&1)
check "the mime database takes the definitions without a complaint: $complaints" "[ -z \"\$complaints\" ]"

# name, form type at offset 8 (empty: a text file), expected type
cases=(
  "demo.mis MISN application/x-vexmar-mission"
  "demo.sec MED_ application/x-vexmar-sector"
  "demo.srs SERS application/x-vexmar-series"
  "demo.iff MISN application/x-vexmar-iff"
  "ships.iff SHIP application/x-vexmar-iff"
  "mission MISN application/x-vexmar-mission"
  "sector MED_ application/x-vexmar-sector"
  "series SERS application/x-vexmar-series"
  "picture.iff ILBM image/x-ilbm"
  "sound.aiff AIFF audio/x-aiff"
  "other ABCD application/x-iff"
)
for c in "${cases[@]}"; do
  read -r name form want <<<"$c"
  # FORM, a big-endian size, the form type, then an empty chunk.
  printf 'FORM\0\0\0\x0c%sNAME\0\0\0\0' "$form" >"$work/files/$name"
  got=$(gio info -a standard::content-type "$work/files/$name" | sed -n 's/.*standard::content-type: //p')
  check "$name ($form) is $want, not $got" "[ '$got' = '$want' ]"
done

check "the desktop entry is valid" "desktop-file-validate '$desktop'"
types=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$xml")
for t in $types; do
  check "the desktop entry opens $t" "grep -q '^MimeType=.*$t;' '$desktop'"
done
[ $fail = 0 ] || exit 1
echo "file types as expected"
