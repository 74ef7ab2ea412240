#!/usr/bin/env python3
"""Reads every drawing with two builds' vorn_dump --exact --after-open and names each whose
documents differ in a bit: the fixtures under tests/data, fuzz/corpus, the hostile set (its
small versions) and nests of outlines up to 10,000 deep, made here. For a change that must keep
what the after-open steps make, such as a faster pass: run it against a build of main.

Usage: scripts/same_after_open.py OLD_BUILD NEW_BUILD [--seconds S] [PATH...]
  OLD_BUILD, NEW_BUILD  build folders (tests/tools/vorn_dump in each), such as build/job
  --seconds  a read that takes longer in either build is named as timed out (default 120)
  PATH       files or folders to read instead of the default set
Ends 1 when a document differs or a read fails in one build alone.
"""
import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def nests(out):
    # Squares, rings and stars nested about one centre, inner first or outer first, in HPGL;
    # rings of a DXF; petals meeting at a point beside a nest.
    made = []

    def write(name, text):
        path = os.path.join(out, name)
        with open(path, "w") as f:
            f.write(text)
        made.append(path)

    for depth in (10, 100, 1000, 10000):
        sq = ["PU%d,%d;PD%d,%d,%d,%d,%d,%d,%d,%d;" % (-k, -k, k, -k, k, k, -k, k, -k, -k)
              for k in range(4, 4 + 2 * depth, 2)]
        write("squares_in_%d.plt" % depth, "IN;SP1;" + "".join(sq))
        write("squares_out_%d.plt" % depth, "IN;SP1;" + "".join(reversed(sq)))
        write("rings_%d.plt" % depth, "IN;SP1;PU0,0;" + "".join("CI%d;" % (40 + 4 * k) for k in range(depth)))
    stars = []
    for k in range(1, 400):
        r = 40 * k
        pts = []
        for j in range(24):
            q = r if j % 2 == 0 else r - 12
            a = math.pi * j / 12
            pts.append("%d,%d" % (round(q * math.cos(a)), round(q * math.sin(a))))
        stars.append("PU%s;PD%s,%s;" % (pts[0], ",".join(pts[1:]), pts[0]))
    write("stars_400.plt", "IN;SP1;" + "".join(stars))
    petals = "".join("PU8000,0;PD%d,%d,%d,%d,8000,0;" % (8000 + 400 * (j % 3 - 1), 400 * (j // 3 - 1),
                                                         8000 + 400 * (j % 3 - 1) + 40, 400 * (j // 3 - 1) + 60)
                     for j in range(9) if j != 4)
    write("petals_beside.plt", "IN;SP1;" + "".join(stars[:20]) + petals)
    return made


# The fuzz corpus names its files by their hashes: each is read as its folder's format.
CORPUS_TYPES = {"dxf": ".dxf", "hpgl": ".plt", "pce": ".pce", "zzf": ".zzf"}


def readable(path, tmp):
    kind = os.path.basename(os.path.dirname(path))
    if os.path.splitext(path)[1] or kind not in CORPUS_TYPES:
        return path
    copy = os.path.join(tmp, "corpus", kind, os.path.basename(path) + CORPUS_TYPES[kind])
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    with open(path, "rb") as src, open(copy, "wb") as dst:
        dst.write(src.read())
    return copy


def dump(build, path, seconds):
    tool = os.path.join(build, "tests", "tools", "vorn_dump")
    try:
        run = subprocess.run([tool, "--exact", "--after-open", path], capture_output=True, timeout=seconds)
    except subprocess.TimeoutExpired:
        return "timed out"
    return (run.returncode, run.stdout)


def main():
    args = sys.argv[1:]
    seconds = 120
    if "--seconds" in args:
        at = args.index("--seconds")
        seconds = float(args[at + 1])
        del args[at:at + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    old, new, paths = args[0], args[1], args[2:]
    with tempfile.TemporaryDirectory() as tmp:
        if not paths:
            hostile = os.path.join(tmp, "hostile")
            subprocess.run([sys.executable, os.path.join(ROOT, "tests/data/import/make_hostile_files.py"), hostile,
                            "--small"], check=True, stdout=subprocess.DEVNULL)
            nest = os.path.join(tmp, "nests")
            os.makedirs(nest)
            nests(nest)
            paths = [os.path.join(ROOT, "tests/data"), os.path.join(ROOT, "fuzz/corpus"), hostile, nest]
        files = []
        for p in paths:
            if os.path.isdir(p):
                for d, _, names in os.walk(p):
                    files += [os.path.join(d, n) for n in sorted(names)]
            else:
                files.append(p)
        differ = 0
        for path in files:
            path = readable(path, tmp)
            a, b = dump(old, path, seconds), dump(new, path, seconds)
            if a == b:
                continue
            if a == "timed out" or b == "timed out":
                print("timed out (%s): %s" % ("old" if a == "timed out" else "new", path))
                if b == "timed out":
                    differ += 1
                continue
            differ += 1
            print("differs: %s" % path)
        print("%d files read, %d differ" % (len(files), differ))
        return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
