#!/usr/bin/env bash
# Runs the bash completion of vexmarcc and vexmar-iff on command lines and
# compares what it offers: options, sources, IFF files for decode, texts for
# build, glued directories, and the path constants that vexmarcc itself stored.
# Usage: completion_test.sh COMPLETION_DIR VEXMARCC SCRATCH_DIR
set -o pipefail
dir=$(cd "$1" && pwd) vexmarcc=$(realpath "$2") work=$3
bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "SKIPPED: bash-completion is missing"; exit 77; }

rm -rf "$work"
mkdir -p "$work/config" "$work/tmp" "$work/files/sub" "$work/files/subway"
export VEXMAR_CONFIG_DIR=$work/config TMPDIR=$work/tmp WINEPREFIX=$work/wine
"$vexmarcc" -apcart=/art >/dev/null
"$vexmarcc" -apcwcp=/games/wcp >/dev/null
"$vexmarcc" -apcartwork=/art/work >/dev/null
"$vexmarcc" -rpcwcp >/dev/null
cd "$work/files"
touch demo.pas demo.mis demo.SEC demo.srs objs.iff strings.eng demo.mis.pas notes.txt readme.md

# shellcheck source=/dev/null
source "$bash_completion"
for program in vexmarcc vexmar-iff; do
  source "$dir/$program" && complete -p $program >/dev/null ||
    { echo "FAILED: the completion of $program does not load"; exit 1; }
done
# Outside of a real completion compopt cannot run; it only records a nospace.
compopt() { [[ $* == *nospace* ]] && nospace=1; return 0; }

# The sorted offers for a command line whose cursor is at its end; a "~" marks
# an offer after which no space is added.
offers() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=() nospace=0
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local out
  out=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  echo "${out% }$( ((nospace)) && echo '~')"
}

fail=0
# command line | expected offers
cases=(
  "vexmarcc |demo.mis.pas demo.pas sub subway"
  "vexmarcc demo.m|demo.mis.pas"
  "vexmarcc demo.pas -l|-lpc -lsp"
  "vexmarcc demo.pas -p|-p+ -p-"
  "vexmarcc demo.pas -a|-apc -asp"
  "vexmarcc demo.pas -as|-asp~"
  "vexmarcc -rpc|-rpcart -rpcartwork"
  "vexmarcc -rpcartw|-rpcartwork"
  "vexmarcc demo.pas -osub|-osub/ -osubway/~"
  "vexmarcc demo.pas -aspsubw|-aspsubway/~"
  "vexmarcc -apcx=su|-apcx=sub/ -apcx=subway/~"
  "vexmarcc demo.pas --diagnostics=|--diagnostics=classic --diagnostics=gcc"
  "vexmarcc demo.pas --q|--quiet"
  "vexmarcc demo.pas --diag|--diagnostics=~"
  "vexmarcc demo.pas --d|--depfile= --diagnostics="
  "vexmarcc demo.pas |"
  "vexmar-iff |--help --version build calls decode help map"
  "vexmar-iff decode |demo.SEC demo.mis demo.srs objs.iff strings.eng sub subway"
  "vexmar-iff decode demo.mis -|- --diagnostics= --quiet -m -x"
  "vexmar-iff build |demo.mis.pas demo.pas notes.txt sub subway"
  "vexmar-iff build demo.mis.pas -osubw|-osubway/~"
  "vexmar-iff build demo.mis.pas --diagnostics=g|--diagnostics=gcc"
  "vexmar-iff map |demo.SEC demo.mis sub subway"
  "vexmar-iff map demo.mis --view |front side top"
)
for c in "${cases[@]}"; do
  line=${c%%|*} want=${c#*|}
  got=$(offers "$line")
  if [ "$got" != "$want" ]; then
    echo "FAILED: '$line' offers '$got', expected '$want'"
    fail=1
  fi
done
[ $fail = 0 ] || exit 1
echo "completion as expected (${#cases[@]} command lines)"
