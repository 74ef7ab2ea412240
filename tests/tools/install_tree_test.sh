#!/usr/bin/env bash
# Installs this build under a scratch prefix as `cmake --install` does for a shop, and checks the
# tree there: its files against dist/installed_files.txt, the installed program's --help and
# --version from an empty folder, and the manual page against --help (scripts/check_installed.py).
# Usage: install_tree_test.sh SOURCE_DIR BUILD_DIR
set -u
src=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vorn-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
python3 "$src/scripts/check_installed.py" "$prefix" "$src"
