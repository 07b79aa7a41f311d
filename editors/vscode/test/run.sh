#!/bin/sh
# Runs one Node script of the editor package (a test, or the packaging),
# installing the npm packages from the lock file first when they are missing
# or older than it. Exit status 77 (skipped) when node or npm is missing.
# Usage: run.sh SCRIPT.js [ARGS...] | run.sh --package OUTPUT.vsix
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "node or npm is missing: skipped"
  exit 77
fi
# Tests running side by side install once.
(
  flock 9
  if [ ! -f "$here/node_modules/.package-lock.json" ] ||
     [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >&2)
  fi
) 9>"$here/.npm-ci.lock"
if [ "$1" = --package ]; then
  cd "$here"
  exec node node_modules/@vscode/vsce/vsce package --allow-missing-repository -o "$2" </dev/null
fi
script=$1
shift
exec node "$here/test/$script" "$@"
