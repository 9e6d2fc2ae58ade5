#!/bin/sh
# Runs a Windows program of a cross build under Wine, as CTest runs the test
# programs and their listing:
#   sh run.sh PREFIX [PROGRAM [ARG...]]
# Wine stays quiet (its messages would land in the programs' standard error)
# and works in PREFIX, the build's own. The prefix is made once, before the
# first program runs in it: programs started at once on a fresh prefix fail,
# and CTest starts them in parallel. Without a program the prefix is only made.
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine takes a program's code page from the locale, not from its manifest,
# which makes it UTF-8 on Windows: the names of the tests are UTF-8.
export LC_ALL=C.UTF-8
if [ ! -e "$prefix/.made" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -e "$prefix/.made" ]; then
            # Without Mono and Gecko, which nothing here needs and which
            # wineboot would offer to fetch.
            WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
            wineserver -w
            touch "$prefix/.made"
        fi
    ) 9>"$prefix.lock"
fi
[ $# -eq 0 ] || exec wine "$@"
