#!/usr/bin/env python3
"""Checks what the README and the manual state against the program and the tree: the exit
statuses against `vorn --help`, the switches against its usage text, the reading budget and the
file limit against the constants the readers use, the environment variables against those the
program and the scripts read, the job script's time limit and the takeover wait against their
code, the test command against .ci/run, the language setting's caption against the options
dialog, every link and picture of the README and docs/ against the files there, the drawing
the manual's pictures show against the screenshot script, the README's length, and the folder map
of docs/developer.md against the tree.

Usage: readme_facts_test.py SOURCE_DIR VORN
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

src, vorn = sys.argv[1], sys.argv[2]
failures = []


def fail(what):
    failures.append(what)


def read(path):
    with open(os.path.join(src, path), encoding="utf-8") as f:
        return f.read()


readme = read("README.md")
docs = {name: read(os.path.join("docs", name)) for name in sorted(os.listdir(os.path.join(src, "docs")))
        if name.endswith(".md")}

# The exit-status table: the statuses the README lists are those `vorn --help` names.
rows = re.findall(r"^\| (\d+) \|", readme, re.M)
# A program folder of its own: the program reads its settings before it answers.
home = tempfile.mkdtemp(prefix="vorn-readme-")
try:
    helped = subprocess.run([vorn, "--help"], capture_output=True, text=True, timeout=120,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen", VORN_HOME=home))
finally:
    shutil.rmtree(home, ignore_errors=True)
if helped.returncode != 0:
    fail(f"vorn --help ended with {helped.returncode}")
# A new program folder speaks Chinese: the table follows "退出状态:" there, "Exit status:" in English.
tail = re.split(r"Exit status:|退出状态:", helped.stdout, maxsplit=1)[-1]
named = re.findall(r"^  (\d+) ", tail, re.M)
if not rows or rows != named:
    fail(f"exit statuses: README {rows}, vorn --help {named}")

# The switch table says what the usage text says, switch by switch (its English form).
english_usage = read("src/platform/own_texts.cpp").split('"usage: vorn', 1)[-1].split('"用法', 1)[0]
usage = dict(re.findall(r'"  (/\w|FILE) +(.+?)\\n"', english_usage))
table = dict(re.findall(r"^\| `?(/\w|FILE)`? \| (.+?) \|$", readme, re.M))
if not table or table != usage:
    fail(f"switches: README {table}, usage text {usage}")

# Every VORN_ variable the README names is one the program or a script reads; every one the
# program reads in normal use is in the README's environment table (the test hooks are not).
code = ""
for folder in ("src", "scripts", "tests/tools"):
    for root, _, files in os.walk(os.path.join(src, folder)):
        for name in files:
            if name.endswith((".cpp", ".h", ".sh")):
                with open(os.path.join(root, name), encoding="utf-8") as f:
                    code += f.read()
for name in sorted(set(re.findall(r"\bVORN_[A-Z_]+\b", readme))):
    if not re.search(r'getenv\("' + name + r'"\)|\$\{?' + name + r"\b", code):
        fail(f"the README names {name}, which nothing reads")
test_hooks = {"VORN_LABEL_PORT"}  # the label server's port, moved by the tests only
environment = set(re.findall(r"^\| `(\w+)` \|", readme, re.M))
for root, _, files in os.walk(os.path.join(src, "src")):
    for name in files:
        with open(os.path.join(root, name), encoding="utf-8") as f:
            for var in re.findall(r'getenv\("(VORN_\w+)"\)', f.read()):
                if not var.startswith("VORN_TEST_") and var not in test_hooks and var not in environment:
                    fail(f"{os.path.relpath(os.path.join(root, name), src)} reads {var}, not in the README's environment table")

# The job script's time limit and the wait for an older instance are the code's.
job_limit = re.search(r"limit=\$\{VORN_JOB_LIMIT:-(\d+)\}", read("scripts/job.sh")).group(1)
flat = " ".join(readme.split())
if f"(`VORN_JOB_LIMIT` seconds, {job_limit} by default" not in flat:
    fail(f"the README does not give job.sh's time limit of {job_limit} s")
takeover = int(re.search(r"m_takeover_limit_ms = (\d+);", read("src/commands/job_conductor.h")).group(1)) // 1000
if f"did not close within {takeover} s" not in flat:
    fail(f"the README does not give the {takeover} s an older instance has to close")

# The reading budget and the file limit are the readers' own figures.
budget = read("src/geometry/point_budget.h")
constant = lambda name: int(re.search(name + r" = ([\d']+);", budget).group(1).replace("'", ""))
said = re.search(r"at most (\d+) points per byte of its file plus ([\d,]+) \(DXF: (\d+) points a byte\)",
                 " ".join(readme.split()))
if not said:
    fail("the README does not state the reading budget")
elif [int(g.replace(",", "")) for g in said.groups()] != [constant("kPointsPerByte"), constant("kPointsBase"),
                                                             constant("kDxfPointsPerByte")]:
    fail(f"reading budget: README {said.groups()}")
memory = re.search(r"allows at (\d+) bytes a point", " ".join(readme.split()))
if not memory or int(memory.group(1)) != constant("kBytesPerPoint"):
    fail(f"memory a point: README {memory and memory.group(1)}, the budget {constant('kBytesPerPoint')}")
shift = int(re.search(r"max_bytes = size_t\(1\) << (\d+)", read("src/platform/files.h")).group(1))
limit = re.search(r"larger than (\d+) MB is refused", " ".join(readme.split()))
if not limit or int(limit.group(1)) != 1 << (shift - 20):
    fail(f"file limit: README {limit and limit.group(1)} MB, the readers {1 << (shift - 20)} MB")

# The README's test command is the one CI runs.
if "./scripts/test.sh" not in readme or "scripts/test.sh" not in read(".ci/run"):
    fail("the README's test command is not what .ci/run runs")

# The language setting is where the README sends the reader.
fields = read("src/commands/config_dlg.cpp")
if 'choice("language", "语言 language", "language", M,' not in fields or '"语言 language"' not in readme:
    fail("the language field is not on the options dialog's machine tab as the README says")

# Every relative link and picture resolves.
for name, text in [("README.md", readme)] + [(os.path.join("docs", n), t) for n, t in docs.items()]:
    base = os.path.dirname(os.path.join(src, name))
    for target in re.findall(r"\]\(([^)#\s]+)(?:#[^)]*)?\)", text):
        if "://" not in target and not os.path.exists(os.path.join(base, target)):
            fail(f"{name}: {target} does not exist")
# The manual names the drawing its pictures show, and shows every picture the script made.
shown = re.search(r"^drawing=\$root/(\S+)$", read("scripts/screenshots.sh"), re.M).group(1)
if f"`{shown}`" not in docs.get("manual.md", ""):
    fail(f"the manual does not name {shown}, the drawing of its pictures")
for picture in sorted(os.listdir(os.path.join(src, "docs", "images"))):
    if f"images/{picture}" not in docs.get("manual.md", ""):
        fail(f"docs/images/{picture} is not in the manual")

# The README stays short enough to read in one sitting.
readme_lines = readme.count("\n")
if readme_lines > 150:
    fail(f"the README has {readme_lines} lines, more than 150")

# The developers' folder map names every folder of src/ and no other, and every path the notes
# give is there.
developer = docs.get("developer.md", "")
mapped = set(re.findall(r"^\| `(src/[^`]+/)` \|", developer, re.M))
tree = {os.path.relpath(root, src) + "/" for root, _, _ in os.walk(os.path.join(src, "src"))} - {"src/"}
for folder in sorted(tree - mapped):
    fail(f"docs/developer.md's folder map leaves out {folder}")
for folder in sorted(mapped - tree):
    fail(f"docs/developer.md's folder map names {folder}, which is not in the tree")
for path in sorted(set(re.findall(r"`((?:src|tests|scripts|bench|fuzz|docs)/[^`<*\s]+)`", developer))):
    if not os.path.exists(os.path.join(src, path)):
        fail(f"docs/developer.md names {path}, which is not in the tree")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
