#!/usr/bin/env bash
# Starts the real IDE under a virtual X server with the bundled example,
# compiles and builds it through the menu shortcuts (Ctrl+F9, then F9) and
# compares the written files with the console compiler's bytes. Prints the
# time from start to the shown window, and saves a screenshot of the window
# with the example's Mission Map as WORKDIR/screenshot.png.
# Usage: smoke_test.sh VEXMAR VEXMARCC EXAMPLE.pas WORKDIR [STARTUP_LIMIT_MS]
set -euo pipefail
vexmar=$1 vexmarcc=$2 example=$3 work=$4 limit=${5:-500}

rm -rf "$work"
mkdir -p "$work/config" "$work/src" "$work/ref" "$work/tmp"
export VEXMAR_CONFIG_DIR="$work/config" TMPDIR="$work/tmp"
unset QT_QPA_PLATFORM
# The console compiler optimizes by default; the IDE does when told so. The
# window fills the screen, so that the screenshot shows the map at a useful size.
printf '[main]\nsopath=%s\n[compiler]\noptimization=1\n[frmMain]\nWindowState=0\nLeft=0\nTop=0\nWidth=1270\nHeight=990\n' \
    "$work" > "$work/config/vexmar.ini"
name=$(basename "$example" .pas)
cp "$example" "$work/src/"
"$vexmarcc" "$work/src/$name.pas" "-o$work/ref" > "$work/vexmarcc.log"

cat > "$work/drive.sh" <<'EOF'
set -euo pipefail
vexmar=$1 source=$2 refdir=$3 log=$4
start=$(date +%s%N)
"$vexmar" "$source" > "$log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
win=""
for _ in $(seq 1 3000); do
    win=$(xdotool search --onlyvisible --name "Vexmar Console" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 $pid 2>/dev/null || { echo "vexmar ended early"; cat "$log"; exit 1; }
    sleep 0.005
done
[ -n "$win" ] || { echo "no window"; exit 1; }
shown=$(date +%s%N)
echo "start-up to a shown window: $(( (shown - start) / 1000000 )) ms"
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key ctrl+F9
sleep 0.3
xdotool key F9
# Wait until every file that vexmarcc wrote exists beside the source.
for _ in $(seq 1 200); do
    missing=0
    for ref in "$refdir"/*; do
        [ -s "$(dirname "$source")/$(basename "$ref")" ] || missing=1
    done
    [ $missing = 0 ] && break
    sleep 0.05
done
sleep 0.1
# The map follows the compile: the screenshot shows the example's objects.
import -window root "$(dirname "$refdir")/screenshot.png"
EOF

# Another virtual X server starting at the same moment may take the display
# that xvfb-run chose; such a run is tried again on a fresh display.
for attempt in 1 2 3; do
    if out=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/drive.sh" "$vexmar" "$work/src/$name.pas" \
             "$work/ref" "$work/vexmar.log"); then
        break
    fi
    grep -q "could not connect to display" "$work/vexmar.log" 2>/dev/null && [ $attempt -lt 3 ] || { echo "$out"; exit 1; }
    sleep 1
done
echo "$out"
ms=$(echo "$out" | sed -n 's/^start-up to a shown window: \([0-9]*\) ms$/\1/p')
if [ ! -f "$work/src/$name.mis" ]; then
    echo "FAIL: the IDE wrote no $name.mis beside the source"
    exit 1
fi
for ref in "$work/ref"/*; do
    if ! cmp "$work/src/$(basename "$ref")" "$ref"; then
        echo "FAIL: the IDE's $(basename "$ref") differs from vexmarcc's"
        exit 1
    fi
done
if [ -n "$ms" ] && [ "$ms" -gt "$limit" ]; then
    echo "FAIL: start-up took $ms ms (limit $limit ms)"
    exit 1
fi
if [ ! -s "$work/screenshot.png" ]; then
    echo "FAIL: no screenshot was saved"
    exit 1
fi
echo "OK: $(cd "$work/ref" && echo *) match vexmarcc byte for byte; screenshot: $work/screenshot.png"
