#!/usr/bin/env bash
# Starts the real IDE under a virtual X server with the bundled example given
# by a relative name, compiles and builds it through the menu shortcuts
# (Ctrl+F9, then F9) and compares the written files with the console
# compiler's bytes. Prints the time from start to the shown window. Then it
# quits, starts again from another directory and reopens the example from the
# recent files. With a screenshot program it also writes, into WORKDIR,
# pictures of the first start (no settings yet), of the window with the
# example's Mission Map (screenshot.png) and of a compile with an error, on a
# 1600x1000 screen.
# Usage: smoke_test.sh VEXMAR VEXMARCC EXAMPLE.pas WORKDIR [STARTUP_LIMIT_MS] [SCREENSHOT]
set -euo pipefail
vexmar=$1 vexmarcc=$2 example=$3 work=$4 limit=${5:-500} shot=${6:-}

rm -rf "$work"
mkdir -p "$work/config" "$work/first-config" "$work/src" "$work/ref" "$work/tmp" "$work/elsewhere"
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
vexmar=$1 work=$2 name=$3 shot=$4
src="$work/src"
pid="" cfg=""
trap '[ -n "$pid" ] && kill $pid 2>/dev/null || true' EXIT

# Starts the IDE in a directory and waits for its window; $win names it.
start() {
    local dir=$1 log=$2
    shift 2
    (cd "$dir" && exec env VEXMAR_CONFIG_DIR="${cfg:-$VEXMAR_CONFIG_DIR}" "$vexmar" "$@") > "$log" 2>&1 &
    pid=$!
    win=""
    for _ in $(seq 1 3000); do
        win=$(xdotool search --onlyvisible --name "Vexmar Console" 2>/dev/null | head -n1 || true)
        [ -n "$win" ] && break
        kill -0 $pid 2>/dev/null || { echo "vexmar ended early"; cat "$log"; exit 1; }
        sleep 0.005
    done
    [ -n "$win" ] || { echo "no window"; exit 1; }
}
stop() {
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    pid=""
}
# Waits until every file that vexmarcc wrote exists beside the source.
wait_for_build() {
    for _ in $(seq 1 200); do
        missing=0
        for ref in "$work/ref"/*; do
            [ -s "$src/$(basename "$ref")" ] || missing=1
        done
        [ $missing = 0 ] && return 0
        sleep 0.05
    done
    return 1
}

# The first start: no settings at all, so the settings dialog opens.
if [ -n "$shot" ]; then
    cfg="$work/first-config"
    start "$work/elsewhere" "$work/first.log"
    cfg=""
    sleep 1.5
    "$shot" "$work/first-start.png"
    stop
fi

# A start with a relative file name, a compile and a build, and Exit.
start=$(date +%s%N)
start "$work" "$work/vexmar.log" "src/$name.pas"
shown=$(date +%s%N)
echo "start-up to a shown window: $(( (shown - start) / 1000000 )) ms"
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key ctrl+F9
sleep 0.3
xdotool key F9
wait_for_build || { echo "FAIL: the first build wrote nothing"; exit 1; }
sleep 0.1
xdotool key alt+f
sleep 0.2
xdotool key x
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
kill -0 $pid 2>/dev/null && { echo "FAIL: Exit did not end the program"; exit 1; }
pid=""

# Started elsewhere, the recent file reopens by its full name and builds again.
rm -f "$src"/*.mis "$src"/*.iff "$src"/*.sec "$src"/*.srs
start "$work/elsewhere" "$work/reopen.log"
xdotool windowfocus --sync "$win"
sleep 0.3
xdotool key alt+f
sleep 0.2
xdotool key r
sleep 0.2
xdotool key Down Return
sleep 0.5
xdotool key F9
wait_for_build || { echo "FAIL: Reopen from another directory did not open $name.pas"; cat "$work/reopen.log"; exit 1; }
echo "reopened $name.pas from another directory"
# The map follows the compile: the picture shows the example's objects.
if [ -n "$shot" ]; then
    sleep 0.5
    "$shot" "$work/screenshot.png"
fi

# A compile with an error, as the user sees it.
if [ -n "$shot" ]; then
    xdotool key ctrl+Home
    xdotool type "oops "
    xdotool key ctrl+F9
    sleep 1
    "$shot" "$work/compile-error.png"
fi
stop
EOF

# Another virtual X server starting at the same moment may take the display
# that xvfb-run chose; such a run is tried again on a fresh display.
for attempt in 1 2 3; do
    if out=$(xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/drive.sh" "$vexmar" "$work" "$name" "$shot"); then
        break
    fi
    cat "$work"/*.log 2>/dev/null | grep -q "could not connect to display" && [ $attempt -lt 3 ] || { echo "$out"; exit 1; }
    sleep 1
done
echo "$out"
ms=$(echo "$out" | sed -n 's/^start-up to a shown window: \([0-9]*\) ms$/\1/p')
for ref in "$work/ref"/*; do
    if ! cmp "$work/src/$(basename "$ref")" "$ref"; then
        echo "FAIL: the IDE's $(basename "$ref") differs from vexmarcc's"
        exit 1
    fi
done
if ! grep -q "^H0=$work/src/$name.pas$" "$work/config/registry.ini" 2>/dev/null; then
    echo "FAIL: the recent files do not hold the full name $work/src/$name.pas"
    cat "$work/config/registry.ini" 2>/dev/null || true
    exit 1
fi
if [ -n "$ms" ] && [ "$ms" -gt "$limit" ]; then
    echo "FAIL: start-up took $ms ms (limit $limit ms)"
    exit 1
fi
if [ -n "$shot" ]; then
    for png in first-start screenshot compile-error; do
        [ -s "$work/$png.png" ] || { echo "FAIL: no $png.png"; exit 1; }
    done
    echo "screenshots: $work/first-start.png $work/screenshot.png $work/compile-error.png"
fi
echo "OK: $(cd "$work/ref" && echo *) match vexmarcc byte for byte"
