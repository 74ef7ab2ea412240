#!/bin/sh
# Remakes dump_sums.txt: what tests/tools/vorn_dump prints for every drawing of this folder and
# of the fuzz corpora (fuzz/corpus/hpgl, fuzz/corpus/dxf), one line a file:
#   <exit code> <sha256 of the JSON> <sha256 of the messages> <sha256 of the exact JSON> <path>
# (the exact JSON, vorn_dump --exact, has every bit of every number; the path is from the
# checkout's root).
# A corpus file starts with the fuzz target's selector byte; the dump reads the rest, named
# with the target's extension. Usage: make_dump_sums.sh BUILD_DIR (the one holding tests/tools).
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
dump="$1/tests/tools/vorn_dump"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
one() {  # file-to-read name-in-list
    set +e
    "$dump" "$1" >"$tmp/out" 2>"$tmp/err"
    rc=$?
    "$dump" --exact "$1" >"$tmp/exact" 2>/dev/null
    set -e
    echo "$rc $(sha256sum <"$tmp/out" | cut -c1-64) $(sha256sum <"$tmp/err" | cut -c1-64)" \
        "$(sha256sum <"$tmp/exact" | cut -c1-64) $2"
}
{
    for f in "$root"/tests/data/import/*.dxf "$root"/tests/data/import/*.hpgl; do
        one "$f" "${f#"$root"/}"
    done
    for kind in hpgl:plt dxf:dxf; do
        dir=${kind%%:*} ext=${kind##*:}
        for f in "$root"/fuzz/corpus/"$dir"/*; do
            tail -c +2 "$f" >"$tmp/in.$ext"
            one "$tmp/in.$ext" "${f#"$root"/}"
        done
    done
} >"$root/tests/data/import/dump_sums.txt"
