#!/bin/sh
# Ctrl-C for the Windows programs under Wine, sent from the Linux side: a
# Windows program there cannot send it to another. A run is held by its
# standard output, a pipe that is read no further once the output begins,
# and gets SIGINT on its Wine process, which Wine turns into the program's
# Ctrl-C as a terminal's Ctrl-C would. The run must end as a Ctrl-C ends a
# program and leave its folder as it was: no temporary, and the earlier
# output with its bytes and time.
#   sh ctrl_c.sh PREFIX ASM_A_EXE SREC_BIN_EXE
set -eu
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1
asm_a=$2
srec_bin=$3
sh "$here/run.sh" "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all

work=$(mktemp -d)
reader=""
finish() {
    [ -z "$reader" ] || kill "$reader" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
failures=0
fail() {
    echo "ctrl_c: $*" >&2
    failures=$((failures + 1))
}

# Every name in the folder, hidden ones too, with its time and bytes.
snapshot() {
    (cd "$1" && for f in $(ls -A); do printf '%s %s %s\n' "$f" "$(stat -c %Y "$f")" "$(md5sum <"$f")"; done)
}

# STATUS_CONTROL_C_EXIT, 0xC000013A, whose low eight bits Wine gives as the
# exit status of the program's process.
ctrl_c_status=58

# interrupt NAME PROGRAM INPUT OUTPUT [WORD...]: runs PROGRAM on INPUT, with
# the WORDs before it, in a folder of its own where OUTPUT is left from an
# earlier run, and interrupts it.
interrupt() {
    name=$1
    program=$2
    input=$3
    output=$4
    shift 4
    dir="$work/$name"
    mkdir "$dir"
    cp "$work/$input" "$dir/"
    printf 'earlier\r\n' >"$dir/$output"
    touch -d '2001-02-03 04:05:06' "$dir/$output"
    before=$(snapshot "$dir")
    mkfifo "$work/$name.out"
    # The first bytes tell that the output has begun; then nothing is read.
    { head -c 1 >"$work/$name.started"; exec sleep 600; } <"$work/$name.out" &
    reader=$!
    (cd "$dir" && exec wine "$program" "$@" "$input") >"$work/$name.out" 2>"$work/$name.err" &
    run=$!
    for _ in $(seq 600); do
        [ -s "$work/$name.started" ] && break
        sleep 0.1
    done
    [ -s "$work/$name.started" ] || fail "$name: the run wrote nothing"
    # The temporary is made before any output.
    [ "$(ls -A "$dir" | wc -l)" -gt 2 ] || fail "$name: no temporary while the run is held"
    kill -INT "$run"
    status=0
    wait "$run" || status=$?
    kill "$reader"
    wait "$reader" 2>/dev/null || true
    reader=""
    [ "$status" -eq "$ctrl_c_status" ] || fail "$name: status $status, not that of a Ctrl-C"
    [ ! -s "$work/$name.err" ] || fail "$name: wrote to standard error: $(cat "$work/$name.err")"
    [ "$(snapshot "$dir")" = "$before" ] || fail "$name: the folder changed: $(ls -A "$dir")"
}

# asm-a: a listing of 20000 lines, in pass 2 with the object's temporary.
awk 'BEGIN { for (i = 0; i < 20000; i++) print " nop" }' >"$work/p.asm"
interrupt asm-a "$asm_a" p.asm p.s19

# srec-bin: 800 kB of warnings, one for each record's stray half byte (which
# only an unchecked reading takes), while the image's temporary is written.
awk 'BEGIN { for (a = 0; a < 20000; a++) printf "S104%04XABCFF\n", a; print "S9030000FC" }' \
    >"$work/P.S19"
interrupt srec-bin "$srec_bin" P.S19 P.bin --ignore-checksums

[ "$failures" -eq 0 ] || exit 1
echo "ctrl_c: both runs stopped by Ctrl-C left their folders as they were"
