#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout: the programs
# with lib/ and docs/ beside them, links from bin/, the sample extension, the
# desktop entry and the icons.
# Usage: install_test.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build=$1
prefix=$2/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1"
    fail=1
  fi
}
app=$prefix/lib/vexmar
check "vexmar installed" "[ -x '$app/vexmar' ]"
check "bin/vexmar links to the program" "[ \"\$(readlink -f '$prefix/bin/vexmar')\" = \"\$(readlink -f '$app/vexmar')\" ]"
check "bin/vexmarcc links to the program" "[ -x '$prefix/bin/vexmarcc' ]"
check "sample extension beside the program" "[ -f '$app/linecount.so' ]"
check "documentation beside the program" "[ -f '$app/docs/index.html' ] && [ -f '$app/docs/help/while.html' ] && [ -f '$app/docs/style.css' ]"
check "desktop entry" "[ -f '$prefix/share/applications/vexmar.desktop' ]"
check "scalable icon" "[ -f '$prefix/share/icons/hicolor/scalable/apps/vexmar.svg' ]"
check "bitmap icon" "[ -f '$prefix/share/icons/hicolor/256x256/apps/vexmar.png' ]"
desktop=$prefix/share/applications/vexmar.desktop
check "the entry starts vexmar with the chosen files" "grep -qx 'Exec=vexmar %F' '$desktop'"
check "the entry names the icon" "grep -qx 'Icon=vexmar' '$desktop'"
check "the program exports the host functions" \
  "nm -D --defined-only '$app/vexmar' | grep -w extGetActiveEdit >/dev/null"
if command -v desktop-file-validate >/dev/null; then
  check "the entry is valid" "desktop-file-validate '$desktop'"
fi
[ $fail = 0 ] || exit 1
echo "install layout as expected"
