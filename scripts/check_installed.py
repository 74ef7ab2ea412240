#!/usr/bin/env python3
"""Checks an installed vorn tree: its files are those dist/installed_files.txt lists (a file
added or lost fails), and the installed manual page names the switches, exit statuses and
variables the installed `vorn --help` prints, run from an empty working folder and home.
Usage: check_installed.py PREFIX SOURCE_DIR   (PREFIX: the install prefix, such as ROOT/usr)"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

prefix, src = (os.path.abspath(a) for a in sys.argv[1:3])
failures = []


def fail(text):
    failures.append(text)


def tree(top):
    out = set()
    for folder, _, files in os.walk(top):
        for name in files:
            out.add(os.path.relpath(os.path.join(folder, name), top))
    return out


# The program answers from any folder without its source or build around it.
with tempfile.TemporaryDirectory(prefix="vorn-installed-") as scratch:
    work, home = os.path.join(scratch, "work"), os.path.join(scratch, "home")
    os.makedirs(work)
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if k not in ("VORN_HOME", "LC_ALL", "LC_MESSAGES")}
    env.update(HOME=home, LANG="C.UTF-8", QT_QPA_PLATFORM="offscreen")
    vorn = os.path.join(prefix, "bin", "vorn")
    def answer(option):
        try:
            return subprocess.run([vorn, option], cwd=work, env=env, capture_output=True, text=True, timeout=120)
        except OSError as e:
            return subprocess.CompletedProcess([vorn, option], -1, "", str(e))
    helped, version = answer("--help"), answer("--version")
    left = sorted(os.listdir(work))
if helped.returncode != 0 or not helped.stdout.startswith("usage: vorn "):
    fail(f"vorn --help ended with {helped.returncode}: {helped.stdout[:200]} {helped.stderr[:400]}")
if version.returncode != 0 or not re.fullmatch(r"vorn \d+(\.\d+)+\n", version.stdout):
    fail(f"vorn --version ended with {version.returncode}: {version.stdout!r} {version.stderr[:400]}")
if left:
    fail(f"vorn wrote into its working folder: {left}")

# Every item of --help (an indented line's first word, or words up to two spaces; a status its
# number) must be a tagged paragraph of the page, and nothing more.
help_tags = re.findall(r"^  (\d+(?= )|\S+(?: \S+)*?(?=  |$))", helped.stdout, re.M)
try:
    with gzip.open(os.path.join(prefix, "share", "man", "man1", "vorn.1.gz"), "rt", encoding="utf-8") as f:
        page = f.read()
except OSError as e:
    page = ""
    fail(f"no manual page: {e}")
page_tags = [t.replace("\\-", "-") for t in re.findall(r"^\.TP\n\.B (.+)$", page, re.M)]
if not help_tags or help_tags != page_tags:
    fail(f"--help names {help_tags}, the manual page {page_tags}")
usage = helped.stdout.splitlines()[0][len("usage: "):] if helped.stdout else ""
if not usage or ".B " + usage.replace("-", "\\-") not in page:
    fail(f"the manual page's synopsis is not the usage line {usage!r}")

# Listed last: a file the runs above (or the caller's) wrote into the prefix fails too.
with open(os.path.join(src, "dist", "installed_files.txt"), encoding="utf-8") as f:
    listed = {line.strip() for line in f if line.strip() and not line.startswith("#")}
installed = tree(prefix)
for name in sorted(installed - listed):
    fail(f"installed but not listed in dist/installed_files.txt: {name}")
for name in sorted(listed - installed):
    fail(f"listed in dist/installed_files.txt but not installed: {name}")

for line in failures:
    print("FAIL", line)
sys.exit(1 if failures else 0)
