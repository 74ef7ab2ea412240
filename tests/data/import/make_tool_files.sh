#!/bin/sh
# Remakes the drawings of the real-tool table (tool_files.facts): pstoedit's HPGL and DXF,
# ezdxf's DXF in four versions, Inkscape's plain SVG, svgwrite's and matplotlib's SVG, and
# reportlab's, matplotlib's and Ghostscript's PDF. The tests only read the committed files;
# the tools that only this script needs are installed here, not by scripts/setup.sh.
set -eu
cd "$(dirname "$0")"
need="pstoedit ghostscript inkscape python3-matplotlib python3-ezdxf python3-svgwrite python3-reportlab"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
