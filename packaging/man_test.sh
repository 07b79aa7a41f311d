#!/usr/bin/env bash
# Checks the manual pages: each built page renders without a warning, and the
# page of each PROGRAM documents every command and option that its usage text
# names.
# Usage: man_test.sh SOURCE_DIR PAGE_DIR PROGRAM...   (pages NAME.1.scd and NAME.1.gz)
set -uo pipefail
src=$1 pages=$2
shift 2
export LC_ALL=C.UTF-8 MANWIDTH=80
export VEXMAR_CONFIG_DIR=${TMPDIR:-/tmp} QT_QPA_PLATFORM=offscreen

fail=0
for page in "$src"/*.1.scd; do
  name=$(basename "$page" .1.scd)
  [ -f "$pages/$name.1.gz" ] || continue
  warnings=$(man --warnings -l "$pages/$name.1.gz" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $name(1) renders with warnings: $warnings"
    fail=1
  fi
done
for program in "$@"; do
  name=$(basename "$program")
  # The usage after --help, or, where --help is no option, without parameters.
  usage=$("$program" --help 2>&1) || usage=$("$program" 2>&1)
  # Options as the usage writes them ("-o<output_path>", "[-x]", "--help"),
  # commands as the words after the program's name.
  options=$(grep -oE '(^|[][ |,])--?[A-Za-z][A-Za-z-]*' <<<"$usage" | sed 's/^[][ |,]//' | sort -u)
  commands=$(grep -oE "^ *(usage: *)?$name [a-z]+" <<<"$usage" | awk '{print $NF}' | sort -u)
  [ -n "$options" ] || { echo "FAILED: no options found in the usage text of $name"; fail=1; }
  for opt in $options; do
    # A heading line that sets it in bold, followed by its argument or the
    # end of the bold text ("*-o*<_path_>", "*-p+*, *-p-*", "*--help*, *-h*").
    if ! grep -qE "^(\\*.*, )?\\*$opt([*+=<]|-\\*)" "$src/$name.1.scd"; then
      echo "FAILED: $name(1) does not document $opt"
      fail=1
    fi
  done
  for command in $commands; do
    if ! grep -qE "^\\*$command\\*" "$src/$name.1.scd"; then
      echo "FAILED: $name(1) does not document the command $command"
      fail=1
    fi
  done
done
[ $fail = 0 ] || exit 1
echo "manual pages as expected"
