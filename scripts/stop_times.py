#!/usr/bin/python3
# How long an unattended run takes to end after SIGINT or SIGTERM lands inside each of its long
# steps, from the signal to the process's end (wall and processor seconds), beside the floor: the
# same for a run of a drawing of one line stopped before its after-open chain, which is what ending
# costs with nothing to drop. Goal: 1 s from the signal on a loaded machine.
#
# A step named as it holds (read, undo_snapshot, del_mid_points, link_gaps_all,
# settle_owners/outlines, settle_owners/pieces, del_repeat_plines, break_long,
# sort_pieces_directional) is held at its first look at a stop (VORN_TEST_HOLD_IN), and the signal
# goes once it holds. A step given as
# NAME+SECONDS (make_piece+2.5) gets the signal that long after the after-open chain said it
# began, and START+SECONDS that long after the start: that works on a build without the holds.
# The floor's run waits before the chain's first step (VORN_TEST_HOLD_AFTER_OPEN), as every build
# can.
#
# Usage: stop_times.py VORN DEMO_FOLDER_TOOL DRAWING [--steps a,b,...] [--rounds N] [--core N]
#        [--signal INT|TERM] [--threads N] [--hostile]
# Each run gets a fresh program folder with automatic sending off; runs are pinned to one core.
# --hostile: DRAWING names a file of the hostile set (tests/data/import/make_hostile_files.py),
# written at full size for the runs, such as returns_1m.plt (a path that keeps returning to one
# point, whose pieces the directional sort chains), measured with
# --steps make_piece+1,sort_pieces_directional.
import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

DEFAULT_STEPS = "read,undo_snapshot,del_mid_points,link_gaps_all,settle_owners/outlines,settle_owners/pieces"


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stopped_run(args, home, drawing, step, sig):
    """Returns (wall, cpu, status, signalled) from the signal to the end of one run."""
    env = dict(os.environ, VORN_HOME=home, VORN_THREADS=str(args.threads), QT_QPA_PLATFORM="offscreen",
               VORN_TEST_HOLD_AFTER_OPEN="1000")
    name, plus, delay = step.partition("+")
    if name == "CHAIN":
        env["VORN_TEST_HOLD_AFTER_OPEN"] = "1"
        wait_for, delay = "held before step 1", 0.0
    elif plus:
        wait_for, delay = (None if name == "START" else " began: " + name), float(delay)
    else:
        env["VORN_TEST_HOLD_IN"] = name
        wait_for, delay = "held in " + name, 0.0
    p = subprocess.Popen(["taskset", "-c", str(args.core), args.vorn, "/m", "/f", drawing, "/q"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    os.set_blocking(p.stderr.fileno(), False)
    seen = time.monotonic() if wait_for is None else None
    t_sig = cpu_sig = None
    text = b""
    while True:
        if seen is not None and t_sig is None and time.monotonic() - seen >= delay:
            cpu_sig = cpu_seconds(p.pid)
            os.kill(p.pid, sig)
            t_sig = time.monotonic()
        ready, _, _ = select.select([p.stderr], [], [], 0.005)
        if ready:
            chunk = p.stderr.read()
            if not chunk:
                break
            text += chunk
            if seen is None and wait_for.encode() in text:
                seen = time.monotonic()
    _, status, usage = os.wait4(p.pid, 0)
    end = time.monotonic()
    code = os.waitstatus_to_exitcode(status)
    if t_sig is None:
        return None, None, code, False
    return end - t_sig, usage.ru_utime + usage.ru_stime - cpu_sig, code, True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vorn")
    ap.add_argument("demo_folder_tool")
    ap.add_argument("drawing")
    ap.add_argument("--steps", default=DEFAULT_STEPS)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--core", type=int, default=1)
    ap.add_argument("--signal", default="INT", choices=["INT", "TERM"])
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--hostile", action="store_true")
    args = ap.parse_args()
    sig = signal.SIGINT if args.signal == "INT" else signal.SIGTERM
    with tempfile.TemporaryDirectory(prefix="stop_times.") as tmp:
        if args.hostile:
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "import",
                                  "make_hostile_files.py")
            subprocess.run([sys.executable, script, tmp, "--only", args.drawing], check=True,
                           stdout=subprocess.DEVNULL)
            args.drawing = os.path.join(tmp, args.drawing)
            if not os.path.exists(args.drawing):
                sys.exit("stop_times: the hostile set has no " + os.path.basename(args.drawing))
        home = os.path.join(tmp, "home")
        subprocess.run([args.demo_folder_tool, "--home", home, "--auto-send", "0"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tiny = os.path.join(tmp, "tiny.plt")
        with open(tiny, "w") as f:
            f.write("IN;SP1;PU0,0;PD400,400;")
        rows = [("floor: one line, held", tiny, "CHAIN")] + [(s, args.drawing, s) for s in args.steps.split(",")]
        print("%-28s %s" % ("step", "wall s / cpu s from the signal, each round (status)"))
        for label, drawing, step in rows:
            cells = []
            for _ in range(args.rounds):
                wall, cpu, code, signalled = stopped_run(args, home, drawing, step, sig)
                cells.append("%.3f/%.2f (%d)" % (wall, cpu, code) if signalled else "ended first (%d)" % code)
            print("%-28s %s" % (label, "  ".join(cells)), flush=True)
        print("goal: 1 s from the signal; load %.1f" % os.getloadavg()[0])


if __name__ == "__main__":
    sys.exit(main())
