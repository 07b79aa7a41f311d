#!/bin/sh
# The IDE answers --help and --version as Qt programs do, also without a display.
# Usage: command_line_test.sh VEXMAR
set -eu
vexmar=$1
unset DISPLAY WAYLAND_DISPLAY
version=$("$vexmar" --version)
[ "$version" = "vexmar 1.0 V24i" ] || { echo "--version printed: $version"; exit 1; }
"$vexmar" --help | grep -q '^Usage: .*vexmar \[options\] \[files...\]' || { echo "--help printed no usage"; exit 1; }
"$vexmar" -h | grep -q -- '--version' || { echo "-h printed no options"; exit 1; }
