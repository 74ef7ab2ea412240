#!/bin/sh
# Remakes LibreCAD's fitted prints of two brackets (librecad_wide.pdf, librecad_tall.pdf) and
# their facts (librecad_clip.facts) with make_librecad_clip.py. The tests only read the
# committed files; LibreCAD is installed here, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
. ./fixture_tools.sh
fixture_tools . librecad
/usr/bin/python3 ./make_librecad_clip.py dxf
# LibreCAD run without a display or a profile of its own: a fresh profile in a scratch folder.
export HOME="$(mktemp -d)" QT_QPA_PLATFORM=offscreen
for f in librecad_wide librecad_tall; do
    librecad dxf2pdf -a -o "$f.pdf" "$f.dxf" >/dev/null 2>&1
done
{
  echo "# made by: LibreCAD $(dpkg-query -W -f='${Version}' librecad) (librecad dxf2pdf -a, A4)"
  /usr/bin/python3 ./make_librecad_clip.py
} > librecad_clip.facts.tmp && mv librecad_clip.facts.tmp librecad_clip.facts
rm -rf "$HOME"
