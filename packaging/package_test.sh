#!/usr/bin/env bash
# Checks the Debian package: its control data and contents, then installs it
# into this machine with apt-get, runs the installed programs from another
# directory, checks the manual pages, completion and file types, removes the
# package again and checks that nothing of it is left. Needs root (or sudo).
# Usage: package_test.sh PACKAGE.deb SOURCE_ROOT
set -euo pipefail
deb=$(realpath "$1")
root=$(realpath "$2")
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_get() { DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -q -y -o Dpkg::Use-Pty=0 "$@"; }

work=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' vexmar 2>/dev/null | grep -q "ok installed"; then
    apt_get purge vexmar >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1"
    fail=1
  fi
}

# Control data: dependencies computed from the binaries, plus the Qt platform
# plugin, which no binary names.
info=$(dpkg-deb --field "$deb" Package Architecture Depends)
depends=$(sed -n 's/^Depends: //p' <<<"$info")
echo "Depends: $depends"
check "the package is vexmar" "grep -qx 'Package: vexmar' <<<\"\$info\""
check "the package is for $(dpkg --print-architecture)" "grep -qx 'Architecture: $(dpkg --print-architecture)' <<<\"\$info\""
for dep in libc6 'libstdc\+\+6' zlib1g libqt6widgets6 libqt6core6 'libqscintilla2-qt6-[0-9]+' qt6-qpa-plugins; do
  check "depends on $dep" "grep -qE '(^|, )$dep( |,|\$)' <<<\"\$depends\""
done

# Contents.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}')
expected=(
  "./usr/lib/vexmar/vexmarcc" "./usr/lib/vexmar/vexmar-iff" "./usr/lib/vexmar/vexmar"
  "./usr/lib/vexmar/linecount.so" "./usr/lib/vexmar/lib/std.pas" "./usr/lib/vexmar/docs/index.html"
  "./usr/lib/vexmar/docs/help/while.html"
  "./usr/bin/vexmarcc -> ../lib/vexmar/vexmarcc" "./usr/bin/vexmar-iff -> ../lib/vexmar/vexmar-iff"
  "./usr/bin/vexmar -> ../lib/vexmar/vexmar"
  "./usr/lib/vexmar/vexmar-lsp" "./usr/bin/vexmar-lsp -> ../lib/vexmar/vexmar-lsp"
  "./usr/share/man/man1/vexmar-lsp.1.gz" "./usr/share/vexmar/nvim/lua/vexmar.lua"
  "./usr/share/man/man1/vexmarcc.1.gz" "./usr/share/man/man1/vexmar-iff.1.gz" "./usr/share/man/man1/vexmar.1.gz"
  "./usr/share/bash-completion/completions/vexmarcc" "./usr/share/bash-completion/completions/vexmar-iff"
  "./usr/share/mime/packages/vexmar.xml" "./usr/share/applications/vexmar.desktop"
  "./usr/share/icons/hicolor/scalable/apps/vexmar.svg" "./usr/share/icons/hicolor/256x256/apps/vexmar.png"
  "./usr/share/doc/vexmar/README.md"
)
for e in "${expected[@]}"; do
  check "the package holds $e" "grep -qxF '$e' <<<\"\$contents\""
done
check "everything lies below /usr" "! grep -v '^\./usr/\|^\./$\|^\./usr$' <<<\"\$contents\""
mkdir "$work/unpacked"
dpkg-deb --extract "$deb" "$work/unpacked"
check "the programs are stripped" \
  "file '$work/unpacked/usr/lib/vexmar/vexmarcc' '$work/unpacked/usr/lib/vexmar/vexmar' | grep -c ', stripped' | grep -qx 2"
[ $fail = 0 ] || exit 1

# Install it like a user: apt-get pulls in what it depends on.
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
export VEXMAR_CONFIG_DIR=$work/config TMPDIR=$work/tmp WINEPREFIX=$work/wine
mkdir -p "$work/tmp" "$work/run/out" "$work/run/rebuilt"
cd "$work/run"
check "vexmarcc is on the path" "[ \"\$(command -v vexmarcc)\" = /usr/bin/vexmarcc ]"
check "\$compiler\$ is the installed program's directory" \
  "vexmarcc -lpc | grep -qxF '\$compiler\$: /usr/lib/vexmar'"
check "the installed vexmarcc compiles the example" \
  "vexmarcc '$root/examples/demo.pas' -oout >compile.log && [ -s out/demo.mis ] && [ -s out/demo.iff ]"
check "the standard units are found beside it" "! grep -q 'HINT' compile.log"
check "vexmar-iff decodes its output" \
  "(cd out && vexmar-iff decode -x demo.mis demo.iff >/dev/null) && grep -q '^IFF \"demo.mis\"' out/demo.mis.pas"
check "vexmar-iff builds the texts back into the same bytes" \
  "(cd out && vexmar-iff build demo.mis.pas demo.iff.pas -o../rebuilt >/dev/null) && cmp out/demo.mis rebuilt/demo.mis && cmp out/demo.iff rebuilt/demo.iff"
check "every installed binary finds its libraries" \
  "! ldd /usr/lib/vexmar/vexmarcc /usr/lib/vexmar/vexmar-iff /usr/lib/vexmar/vexmar /usr/lib/vexmar/linecount.so | grep 'not found'"
# grep reads all of nm's output: quitting at the first match would end nm with SIGPIPE.
check "the stripped IDE still exports the host functions to extensions" \
  "nm -D --defined-only /usr/lib/vexmar/vexmar | grep -w extGetActiveEdit >/dev/null"
check "the installed language server answers" "vexmar-lsp --version | grep -q '^vexmar-lsp '"
for page in vexmarcc vexmar-iff vexmar vexmar-lsp; do
  check "man -w $page finds the page" "[ \"\$(man -w $page)\" = /usr/share/man/man1/$page.1.gz ]"
done
check "bash finds the completion by the command's name and loads it" \
  "bash -c 'source /usr/share/bash-completion/bash_completion && __load_completion vexmarcc && __load_completion vexmar-iff && complete -p vexmarcc vexmar-iff' >/dev/null"
check "the installed completion works" \
  "'$root/packaging/completion_test.sh' /usr/share/bash-completion/completions /usr/bin/vexmarcc '$work/completion' >/dev/null"
printf 'FORM\0\0\0\x0cMISNNAME\0\0\0\0' >mission
check "a mission file is known by its contents" \
  "gio info -a standard::content-type mission | grep -q 'application/x-vexmar-mission'"
check "the IDE opens missions" "grep -q 'vexmar.desktop' <(grep '^application/x-vexmar-mission=' /usr/share/applications/mimeinfo.cache)"
check "the installed desktop entry is valid" "desktop-file-validate /usr/share/applications/vexmar.desktop"
cd /
[ $fail = 0 ] || exit 1

# Remove it again; nothing of it may be left.
apt_get purge vexmar >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
check "the package is gone" "! dpkg-query -W -f='\${Status}' vexmar 2>/dev/null | grep -q 'ok installed'"
left=()
while read -r path; do
  path=${path%% -> *}
  path=${path#.}
  [ -n "$path" ] && [ "$path" != / ] || continue
  # Directories that other packages share may stay.
  if [ -L "$path" ] || [ -f "$path" ]; then left+=("$path"); fi
done <<<"$contents"
check "no file of the package is left: ${left[*]:-}" "[ ${#left[@]} = 0 ]"
check "its program directory is gone" "[ ! -e /usr/lib/vexmar ]"
check "the file types are gone from the mime database" "[ ! -e /usr/share/mime/application/x-vexmar-mission.xml ]"
check "the desktop no longer offers the IDE" "! grep -q 'vexmar.desktop' /usr/share/applications/mimeinfo.cache"
[ $fail = 0 ] || exit 1
echo "package as expected: $(basename "$deb")"
