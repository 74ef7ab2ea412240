#!/usr/bin/env bash
# Makes the pictures of the operator's manual (docs/images/) from the real program: each window
# layout in Chinese (language 0, what a new program folder shows) and in English (language 2),
# on a virtual 1366 x 768 X screen with a window manager, with tests/data/import/ezdxf_sample.dxf
# on show and the loopback machine at head 1's address.
# Usage: scripts/screenshots.sh [--twice] [BUILD_DIR]   (default build/job: src/vorn, tests/tools/...)
# --twice makes the pictures a second time into a folder of its own and compares the two sets
# byte for byte: the script gives the same files from the same program (status 1 names those
# that differ).
# The pages and tabs are reached by clicks at fixed places of that screen (set at the top of
# screenshots_session.sh): when the window's layout changes, look at the new main pictures and
# move them.
set -u
twice=0
[ "${1:-}" = --twice ] && { twice=1; shift; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/job}
out=$root/docs/images
drawing=$root/tests/data/import/ezdxf_sample.dxf
ip=127.0.26.1  # apart from the tests' loopback addresses

if [ -z "${1:-}" ]; then
  (cd "$root" && bash scripts/setup.sh &&
     { [ build/job/build.ninja -nt CMakePresets.json ] || cmake --preset job >/dev/null; } &&
     cmake --build --preset job) || exit 1
fi
for p in src/vorn tests/tools/vorn_demo_folder tests/tools/vorn_machine_sim; do
  [ -x "$build/$p" ] || { echo "screenshots.sh: no $build/$p" >&2; exit 1; }
done
# The title bar names the program file and the log page the drawing's: the pictures show both at
# one place, whichever tree made them, and one run of this script at a time uses that place.
shown=/tmp/vorn-pictures
exec 9>"$shown.lock"
flock 9
rm -rf "$shown" && mkdir -p "$shown" && cp "$build/src/vorn" "$drawing" "$shown/" || exit 1
drawing=$shown/$(basename "$drawing")
mkdir -p "$out"
rm -f "$out"/*.png  # a picture the program no longer shows goes with the old ones
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-shots.XXXXXX") || exit 1
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work" "$shown"
}
trap cleanup EXIT

"$build/tests/tools/vorn_machine_sim" --ip "$ip" >"$work/machine" 2>&1 &
sim_pid=$!

# One session of the program on its own X server: LANGUAGE (0 or 2), LAYOUT (machine or
# vertical) and the name the pictures begin with.
session() {
  local language=$1 layout=$2 name=$3 home=$work/$3
  rm -rf "$home" "$work/$name"-*.png
  "$build/tests/tools/vorn_demo_folder" --home "$home" --ip "$ip" --language "$language" \
    --layout "$layout" >/dev/null || return 1
  xvfb-run -a -s '-screen 0 1366x768x24' \
    bash "$root/scripts/screenshots_session.sh" "$shown/vorn" "$home" "$drawing" "$layout" \
    "$work/$name" >"$work/$name.log" 2>&1
  local status=$?
  [ $status -eq 0 ] || { echo "screenshots.sh: $name failed ($status)" >&2; cat "$work/$name.log" >&2; return 1; }
  # Pictures of 64 colours keep the manual small and the captions sharp; no time stamps in
  # the files, so the same picture is the same file.
  for f in "$work/$name"-*.png; do
    convert "$f" -dither None -colors 64 -strip -define png:exclude-chunks=date,time \
      "PNG8:$to/$(basename "$f")" || return 1
  done
}

# Every picture into the folder $to.
all_pictures() {
  local fail=0 lang language
  for lang in zh en; do
    language=0
    [ $lang = en ] && language=2
    # A session is tried twice: on a loaded machine a start can miss the window's deadline.
    session $language machine "$lang-side" || session $language machine "$lang-side" || fail=1
    session $language vertical "$lang-right" || session $language vertical "$lang-right" || fail=1
  done
  return $fail
}

to=$out
all_pictures || exit 1
echo "pictures written to $out"
[ $twice -eq 1 ] || exit 0
to=$work/again
mkdir -p "$to"
all_pictures || exit 1
differ=0
for f in "$out"/*.png; do
  cmp -s "$f" "$to/$(basename "$f")" || { echo "screenshots.sh: $(basename "$f") differs the second time" >&2; differ=1; }
done
[ "$(ls "$to" | wc -l)" -eq "$(ls "$out"/*.png | wc -l)" ] || { echo "screenshots.sh: another set of pictures the second time" >&2; differ=1; }
[ $differ -eq 0 ] && echo "the second run made the same files"
exit $differ
