#!/usr/bin/env bash
# Times vorn beside the other tools a user would compare it with, as the user would: each side a
# fresh process, both pinned to the same single core (taskset), one after the other in
# interleaved pairs (the order turns every round), so that a moment of load falls on both. For
# each pair it prints the least and the median wall time of either side and their ratios:
#   - the whole job "vorn /m /f FILE /q" with automatic sending off (a demo folder made with
#     --auto-send 0) on the benchmarks' HPGL (job_bench's polylines of 100 points) beside hp2xx
#     turning the same file into EPS;
#   - the same job on bench/random_walks_dxf.py's walks beside ezdxf reading the file;
#   - the same job on a one-page PDF of polylines of ten vertices (svg_pdf_bench's) beside
#     "mutool convert" of the same file into SVG, the converter the PDF import itself runs; and
#     the import alone ("vorn_dump --count FILE": the read, no processing) beside the same;
#   - the first call of a fresh process (bench/support/first_call.cpp, timed around the call):
#     the cut of clip_lines_bench's crossing lines to a square beside GEOSClipByRect on each,
#     and the offset of parallel_ops_bench's rings beside GEOS's mitred buffer of each.
# Every run must end with status 0. Where both sides give a drawing (the DXF and the PDF), the
# polylines vorn read ("vorn_dump --count", once before the pairs) must number the file's. vorn
# runs with VORN_THREADS=1: one core for each side, so no ratio counts threads the other lacks.
# Each pair ends with a line "ratio NAME: MIN_RATIO min, MEDIAN_RATIO median" for scripts.
# Usage: scripts/beside_anchors.sh [--short] [--rounds N] [--core N] [--hpgl "MB..."]
#          [--walks "N..."] [--pdf-vertices N] [--clip-lines N] [--offset-rings N] [BUILD_DIR]
#   BUILD_DIR (default build/job) gives src/vorn, tests/tools/vorn_demo_folder and vorn_dump and
#   bench/first_call, brought up to date there ("cmake --build BUILD_DIR --target ..."), unless
#   VORN, VORN_DEMO_FOLDER, VORN_DUMP and FIRST_CALL name ready programs. Defaults: 3 rounds,
#   12.5 and 50 MB of HPGL, 1000 and 4000 walks, 1,000,000 PDF vertices, 100,000 lines to clip,
#   10,000 rings to offset, the last core this process may use.
#   --short: one round of small files, for CI (scripts/bench_short.sh runs it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=3 core= hpgl="12.5 50" walks="1000 4000" pdf_vertices=1000000 clip_lines=100000 offset_rings=10000 build=
while [ $# -gt 0 ]; do
  case $1 in
    --short) rounds=1 hpgl=0.25 walks=20 pdf_vertices=5000 clip_lines=1000 offset_rings=100 ;;
    --rounds) rounds=$2; shift ;;
    --core) core=$2; shift ;;
    --hpgl) hpgl=$2; shift ;;
    --walks) walks=$2; shift ;;
    --pdf-vertices) pdf_vertices=$2; shift ;;
    --clip-lines) clip_lines=$2; shift ;;
    --offset-rings) offset_rings=$2; shift ;;
    -*) sed -n '2,/^set -euo/p' "$0" | sed '$d' | cut -c3- >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
build=${build:-$root/build/job}
if [ -z "$core" ]; then
  # The last core of this process's own set ("0-3,6" gives 6).
  core=$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')
fi
if [ -z "${VORN:-}" ] || [ -z "${VORN_DEMO_FOLDER:-}" ] || [ -z "${VORN_DUMP:-}" ] || [ -z "${FIRST_CALL:-}" ]; then
  # Brought up to date, so that no figure is of an older program (a built one builds nothing).
  cmake --build "$build" --target vorn vorn_demo_folder vorn_dump vorn_dump_reader first_call >/dev/null
  VORN=$build/src/vorn
  VORN_DEMO_FOLDER=$build/tests/tools/vorn_demo_folder
  VORN_DUMP=$build/tests/tools/vorn_dump
  FIRST_CALL=$build/bench/first_call
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vorn-anchors.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$VORN_DEMO_FOLDER" --home "$work/home" --auto-send 0 >/dev/null
export VORN VORN_DUMP FIRST_CALL VORN_HOME=$work/home VORN_THREADS=1 QT_QPA_PLATFORM=offscreen
python3 - "$root" "$work" "$core" "$rounds" "$pdf_vertices" "$hpgl" "$walks" "$clip_lines" "$offset_rings" <<'PY'
import os, random, shutil, statistics, subprocess, sys, time

root, work, core, rounds, pdf_vertices = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
clip_lines, offset_rings = int(sys.argv[8]), int(sys.argv[9])
hpgl_mb = [float(x) for x in sys.argv[6].split()]
walk_counts = [int(x) for x in sys.argv[7].split()]
vorn, dump = os.environ["VORN"], os.environ["VORN_DUMP"]
failed = False


def hpgl_drawing(path, size):
    # job_bench's drawing: polylines of 100 points, pens 1 to 5, in the 2400 x 1500 mm area.
    rows, n, i = ["IN;"], 3, 0
    while n < size:
        y0 = 200 + (i * 37) % 56000
        row = "SP%d;PU200,%d;PD" % (1 + i % 5, y0) + ",".join(
            "%d,%d" % (200 + j * 900, y0 + (j % 7) * 13) for j in range(1, 100)) + ";"
        rows.append(row)
        n += len(row)
        i += 1
    with open(path, "w") as f:
        f.write("".join(rows))


def pdf_drawing(path, vertices):
    # svg_pdf_bench's page: one uncompressed content stream stroking polylines of ten vertices.
    rnd = random.Random(3)
    content, v = [], 0
    while v < vertices:
        x, y = rnd.randrange(5000) + 50, rnd.randrange(7000) + 50
        content.append("%d %d m\n" % (x, y))
        for _ in range(9):
            x, y = x + rnd.randrange(41) - 20, y + rnd.randrange(41) - 20
            content.append("%d %d l\n" % (x, y))
        content.append("S\n")
        v += 10
    content = "".join(content)
    pdf, at = "%PDF-1.4\n", []
    for body in ["<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5200 7200] /Contents 4 0 R >>",
                 "<< /Length %d >>\nstream\n%sendstream" % (len(content), content)]:
        at.append(len(pdf))
        pdf += "%d 0 obj\n%s\nendobj\n" % (len(at), body)
    xref = len(pdf)
    pdf += "xref\n0 %d\n0000000000 65535 f \n" % (len(at) + 1) + "".join("%010d 00000 n \n" % a for a in at)
    pdf += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(at) + 1, xref)
    with open(path, "w") as f:
        f.write(pdf)
    return vertices // 10


def run(argv):
    """Seconds of wall time of a fresh process pinned to the core; None when it failed."""
    t0 = time.perf_counter()
    p = subprocess.run(["taskset", "-c", core] + argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    s = time.perf_counter() - t0
    if p.returncode != 0:
        sys.stderr.write("%s ended with status %d\n%s" % (argv[0], p.returncode, p.stderr.decode(errors="replace")[-2000:]))
        return None
    return s


def vorn_polylines(path):
    out = subprocess.run([dump, "--count", path], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if out.returncode != 0:
        return None
    return int(out.stdout.split()[1].rstrip(","))


def pair(name, file, other_name, other, own_argv=None):
    global failed
    own, theirs = [], []
    for r in range(rounds):
        sides = [("vorn", own_argv or [vorn, "/m", "/f", file, "/q"], own), (other_name, other, theirs)]
        for _, argv, times in (sides if r % 2 == 0 else sides[::-1]):
            s = run(argv)
            if s is None:
                failed = True
                print("%s: a run failed, no ratio" % name)
                return
            times.append(s)
    mb = os.path.getsize(file) / (1 << 20)
    lo, med = min(own) / min(theirs), statistics.median(own) / statistics.median(theirs)
    print("%s (%.1f MB): vorn min %.3f s, median %.3f s | %s min %.3f s, median %.3f s | %.2f x at the least, "
          "%.2f x at the median (%d rounds, core %s)" % (name, mb, min(own), statistics.median(own), other_name,
                                                        min(theirs), statistics.median(theirs), lo, med, rounds, core))
    print("ratio %s: %.2f min, %.2f median" % (name, lo, med))


def check_count(name, mine, theirs, what):
    global failed
    if mine != theirs:
        failed = True
        print("%s: vorn read %s polylines, %s %d: NOT EQUAL" % (name, mine, what, theirs))
        return False
    print("%s: vorn read %d polylines, as %s" % (name, mine, what))
    return True


print("beside the other tools: fresh processes on core %s, interleaved pairs, vorn on one thread; load %s"
      % (core, " ".join(open("/proc/loadavg").read().split()[:3])))
hp2xx = shutil.which("hp2xx")
for mb in hpgl_mb:
    name = "hpgl-%gMB-beside-hp2xx" % mb
    file = os.path.join(work, "drawing%g.plt" % mb)
    hpgl_drawing(file, int(mb * (1 << 20)))
    if not hp2xx:
        print("%s: hp2xx is not installed (scripts/setup.sh installs it): no ratio" % name)
        continue
    pair(name, file, "hp2xx", [hp2xx, "-q", "-m", "eps", "-f", file + ".eps", file])
    os.remove(file)

ezdxf = subprocess.run(["/usr/bin/python3", "-c", "import ezdxf"], capture_output=True).returncode == 0
for walks in walk_counts:
    name = "dxf-%d-walks-beside-ezdxf" % walks
    if not ezdxf:
        print("%s: python3-ezdxf is not installed (scripts/setup.sh installs it): no ratio" % name)
        continue
    file = os.path.join(work, "walks%d.dxf" % walks)
    subprocess.run(["/usr/bin/python3", os.path.join(root, "bench/random_walks_dxf.py"), file, str(walks)],
                   check=True, capture_output=True)
    if check_count(name, vorn_polylines(file), walks, "the file's LWPOLYLINEs"):
        pair(name, file, "ezdxf",
             ["/usr/bin/python3", "-c", "import ezdxf,sys; ezdxf.readfile(sys.argv[1])", file])
    os.remove(file)

mutool = shutil.which("mutool")
name = "pdf-%d-vertices-beside-mutool" % pdf_vertices
if not mutool:
    print("%s: mutool is not installed (scripts/setup.sh installs it): no ratio" % name)
else:
    file = os.path.join(work, "page.pdf")
    strokes = pdf_drawing(file, pdf_vertices)
    if check_count(name, vorn_polylines(file), strokes, "the page's strokes"):
        convert = [mutool, "convert", "-O", "text=path", "-o", os.path.join(work, "page%d.svg"), file]
        pair(name, file, "mutool", convert)
        # The import alone, as svg_pdf_bench times it in its process: the reader's own program
        # reads the file (running the converter itself) and prints only what it counted.
        pair("pdf-%d-vertices-import-beside-mutool" % pdf_vertices, file, "mutool", convert,
             [dump, "--count", file])

def first_call(argv):
    """The (seconds, pieces, length) a first_call process printed for its one call; None when it failed."""
    p = subprocess.run(["taskset", "-c", core] + argv, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if p.returncode != 0:
        sys.stderr.write("%s ended with status %d\n%s" % (argv[0], p.returncode, p.stderr[-2000:]))
        return None
    f = p.stdout.replace(",", "").split()  # "first S s pieces N length L"
    return float(f[1]), int(f[4]), float(f[6])


def first_pair(op, count):
    # The first call of a fresh process each side, timed inside it around the call alone (the
    # input is made before the clock starts): both sides pay for the pages they touch first.
    # The sides must agree on the pieces within 0.05 % and on their length within 0.1 %: the
    # clip keeps a vertex within 0.01 mm of an edge on it (docs/reference.md), and the offset
    # puts its mitres on a grid of its own.
    global failed
    name = "first-%s-%d-beside-geos" % (op, count)
    own, theirs, outputs = [], [], {}
    for r in range(rounds):
        sides = [("vorn", own), ("geos", theirs)]
        for side, times in (sides if r % 2 == 0 else sides[::-1]):
            got = first_call([first_call_prog, side, op, str(count)])
            if got is None:
                failed = True
                print("%s: a run failed, no ratio" % name)
                return
            times.append(got[0])
            outputs[side] = got[1:]
    (pv, lv), (pg, lg) = outputs["vorn"], outputs["geos"]
    if abs(pv - pg) > 0.0005 * pg or abs(lv - lg) > 0.001 * lg:
        failed = True
        print("%s: vorn gave %d pieces %.3f mm long, GEOS %d %.3f mm: NOT EQUAL" % (name, pv, lv, pg, lg))
        return
    lo, med = min(own) / min(theirs), statistics.median(own) / statistics.median(theirs)
    print("%s (%d pieces): vorn min %.4f s, median %.4f s | GEOS min %.4f s, median %.4f s | %.2f x at the least, "
          "%.2f x at the median (%d rounds, core %s)" % (name, pv, min(own), statistics.median(own), min(theirs),
                                                        statistics.median(theirs), lo, med, rounds, core))
    print("ratio %s: %.2f min, %.2f median" % (name, lo, med))


first_call_prog = os.environ["FIRST_CALL"]
first_pair("clip", clip_lines)
first_pair("offset", offset_rings)
sys.exit(1 if failed else 0)
PY
