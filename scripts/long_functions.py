#!/usr/bin/env python3
"""Lists the functions of C++ sources longer than a limit, from the line of their name to their
closing brace, longest first; ends non-zero when there is one. Functions are found by
universal-ctags (scripts/setup.sh installs it), which reads declarations, initializer lists and
literals as a compiler would; a lambda counts as part of the function it stands in.

Usage: long_functions.py [--max LINES] FOLDER_OR_FILE...   (LINES: 150 by default)
"""
import argparse
import os
import shutil
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("--max", type=int, default=150, help="the most lines a function may have")
parser.add_argument("paths", nargs="+")
args = parser.parse_args()

if not shutil.which("ctags"):
    sys.exit("long_functions.py: ctags is not installed (scripts/setup.sh installs universal-ctags)")
tags = subprocess.run(["ctags", "-R", "-f", "-", "--languages=C++", "--langmap=C++:+.h", "--kinds-C++=f",
                       "--fields=+ne", "--sort=no"] + args.paths,
                      capture_output=True, text=True, check=True).stdout

long = []
for row in tags.splitlines():
    name, path, rest = row.split("\t", 2)
    fields = dict(f.split(":", 1) for f in rest.split(';"\t', 1)[-1].split("\t") if ":" in f)
    if "line" not in fields or "end" not in fields:
        continue
    lines = int(fields["end"]) - int(fields["line"]) + 1
    if lines > args.max:
        # The scope without the names ctags makes up for anonymous namespaces (they change from run to run).
        scope = [s for s in (fields.get("class") or fields.get("struct") or fields.get("namespace") or "").split("::")
                 if s and not s.startswith("__anon")]
        long.append((-lines, os.path.normpath(path), int(fields["line"]), "::".join(scope + [name])))

for lines, path, line, name in sorted(long):
    print(f"{path}:{line}: {name} has {-lines} lines")
if long:
    print(f"{len(long)} function(s) longer than {args.max} lines: split them into named steps")
    sys.exit(1)
