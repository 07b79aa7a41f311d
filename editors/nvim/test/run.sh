#!/bin/sh
# Neovim, headless, attaches vexmar-lsp to a mission buffer through the
# editors/nvim set-up and receives its diagnostic. Exit status 77 (skipped)
# when nvim is missing.
# Usage: run.sh PATH-TO-vexmar-lsp SCRATCH-DIR
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
command -v nvim >/dev/null 2>&1 || { echo "nvim is missing: skipped"; exit 77; }
rm -rf "$2"
mkdir -p "$2/config" "$2/data" "$2/state"
printf 'mission m;\nvar a = 99999999999;\n' > "$2/m.pas"
cd "$2"
XDG_CONFIG_HOME="$2/config" XDG_DATA_HOME="$2/data" XDG_STATE_HOME="$2/state" \
VEXMAR_LSP="$1" VEXMAR_TEST_FILE="$2/m.pas" \
  timeout 60 nvim --headless --clean --cmd "set rtp^=$here" -c "luafile $here/test/attach.lua"
