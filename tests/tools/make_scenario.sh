#!/bin/sh
# The README's use of make, on a copy of examples/ beside a link to the build
# folder (the Makefile's default ../build): make; nothing more to do after
# it; a touched source, or a touched included file, makes again only what
# depends on it; the two variants of one program differ; clean leaves the
# folder as shipped; make -j8 gives the same files; the monitor's debugger
# files and EPROM image are made; a source with an error
# fails make, and fails the next make again.
#   sh tests/tools/make_scenario.sh [BUILD_DIR]
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$src/examples" "$work/examples"
ln -s "$build" "$work/build"
cd "$work/examples"
# What make may have left in the source tree does not count.
make clean >/dev/null
cp -R . "$work/shipped"

fail() {
    echo "make scenario: $*" >&2
    exit 1
}
step() {
    echo "make scenario: $*"
}

# Every example program: each source of examples/ but the second source of
# romsum gives an object file and an image.
made=$(find target_a target_b -name '*.asm' ! -name hexout.asm | sort | sed 's/\.asm$//' |
    while read -r program; do echo "$program.s19 $program.bin"; done)

# The files written since the marker, in name order.
newer_than_marker() {
    find . -type f -newer "$work/marker" ! -name marker | sed 's|^\./||' | sort | tr '\n' ' '
}

# make's timestamps must tell each step from the one before.
tick() {
    sleep 1
}

step "make"
make >"$work/log" 2>&1 || { cat "$work/log"; fail "make failed"; }
for f in $made; do
    [ -s "$f" ] || fail "make did not write $f"
done
# The monitor's files for a debugger and its EPROM image: the object of its
# own name is the usual one, and the 8 KiB from $E000 are the plain image,
# as the monitor fills $E000 to its vectors at $FFF8.
for f in target_a/monitor.v1.s19 target_a/monitor.sym target_a/monitor.noi target_a/monitor.map; do
    [ -s "$f" ] || fail "make did not write $f"
done
cmp -s target_a/monitor.v1.s19 target_a/monitor.s19 || fail "monitor.v1.s19 differs from monitor.s19"
cmp -s target_a/monitor.rom target_a/monitor.bin || fail "monitor.rom differs from monitor.bin"
# The two-source program's image, made by hand elsewhere.
mkdir "$work/by_hand"
cp target_a/romsum.asm target_a/hexout.asm "$work/by_hand"
(cd "$work/by_hand" && "$build/asm-a" romsum.asm hexout.asm - nol && "$build/srec-bin" romsum.s19) >/dev/null
cmp -s target_a/romsum.bin "$work/by_hand/romsum.bin" || fail "romsum.bin differs from the one made by hand"
make -q || fail "make has more to do right after make"
mkdir "$work/first"
for f in $made; do
    cp "$f" "$work/first/$(echo "$f" | tr / _)"
done

cmp -s target_a/ticker.bin target_a/ticker_slow.bin && fail "the two variants of ticker are one image"

step "touch one source of each program, and an included file, make again"
for case in "target_b/keypad.asm:target_b/keypad.bin target_b/keypad.s19 target_b/keypad.d" \
            "target_a/hexout.asm:target_a/romsum.bin target_a/romsum.s19 target_a/romsum.d" \
            "target_a/acia.inc:target_a/ticker.bin target_a/ticker.s19 target_a/ticker.d target_a/ticker_slow.bin target_a/ticker_slow.s19 target_a/ticker_slow.d" \
            "target_a/ticker.asm:target_a/ticker.bin target_a/ticker.s19 target_a/ticker.d target_a/ticker_slow.bin target_a/ticker_slow.s19 target_a/ticker_slow.d"; do
    source=${case%%:*}
    tick
    touch "$work/marker"
    tick
    touch "$source"
    make >"$work/log" 2>&1 || { cat "$work/log"; fail "make after touch $source failed"; }
    got=$(newer_than_marker)
    want=$(echo "$source ${case#*:}" | tr ' ' '\n' | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "after touch $source make wrote [$got], not [$want]"
done

step "make clean"
make clean >/dev/null
diff -r "$work/shipped" . >/dev/null || fail "make clean left the folder unlike the shipped one"

step "make -j8"
make -j8 >"$work/log" 2>&1 || { cat "$work/log"; fail "make -j8 failed"; }
for f in $made; do
    cmp -s "$f" "$work/first/$(echo "$f" | tr / _)" || fail "make -j8 wrote another $f"
done

step "a source with an error"
tick
{ printf '        frob    1\n'; cat "$work/shipped/target_a/tour.asm"; } >target_a/tour.asm
if make >"$work/log" 2>&1; then
    cat "$work/log"
    fail "make succeeded on a source with an error"
fi
if make >"$work/log" 2>&1; then
    cat "$work/log"
    fail "the make after a failed make succeeded: the failed run left an object file that is newer than its source"
fi

step "passed"
