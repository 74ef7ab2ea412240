#!/usr/bin/env python3
"""Writes the manual page vorn(1), gzipped, from what `vorn --help` prints in English, so the two
never disagree: the usage line, its switches, then the sections "Exit status:", "Environment:"
and "Files:", each item an indented line whose first word (or words, up to two spaces) is its
tag. The build runs it on the program it made. With a summary, the program is one of the tools
beside vorn, whose --help is its usage alone: the page is its synopsis and that summary.
Usage: make_manpage.py PROGRAM OUT.1.gz VERSION [SUMMARY]"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

SECTIONS = {"Exit status:": "EXIT STATUS", "Environment:": "ENVIRONMENT", "Files:": "FILES"}


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in ".'" else text


def help_sections(help_text):
    """[(section title, [(tag, text)])], the usage line first as ("SYNOPSIS", [(line, "")])."""
    lines = help_text.splitlines()
    if not lines or not lines[0].startswith("usage: "):
        raise ValueError(f"no usage line in: {help_text[:80]!r}")
    sections = [("SYNOPSIS", [(lines[0][len("usage: "):], "")]), ("OPTIONS", [])]
    for line in lines[1:]:
        if line in SECTIONS:
            sections.append((SECTIONS[line], []))
            continue
        item = re.match(r"  (\S+(?: \S+)*?)(?:  +|(?<=\d) )(\S.*)$", line)
        if not item:
            raise ValueError(f"a line of --help is neither a section nor an item: {line!r}")
        sections[-1][1].append(item.groups())
    return sections


def manual_page(sections, version):
    out = [f'.TH VORN 1 "" "vorn {version}" "User Commands"',
           ".SH NAME", "vorn \\- drives computer\\-controlled cutting machines",
           ".SH SYNOPSIS", ".B " + roff(sections[0][1][0][0]),
           ".SH DESCRIPTION",
           "vorn reads vector drawings, lets the operator edit their paths in its window and sends "
           "the job to the machine's heads. Run unattended it opens a drawing hidden, processes it, "
           "sends it and quits, or watches a hot folder in the program folder."]
    for title, items in sections[1:]:
        out.append(".SH " + title)
        for tag, text in items:
            out += [".TP", ".B " + roff(tag), roff(text)]
    out += [".SH SEE ALSO", "The reference and the operator's manual in /usr/share/doc/vorn/."]
    return "\n".join(out) + "\n"


def tool_page(name, help_text, version, summary):
    usage = " ".join(help_text.split())
    if not usage.startswith("usage: " + name):
        raise ValueError(f"no usage line in: {help_text[:80]!r}")
    return "\n".join([f'.TH {name.upper()} 1 "" "vorn {version}" "User Commands"', ".SH NAME",
                      f"{roff(name)} \\- {roff(summary)}", ".SH SYNOPSIS", roff(usage[len("usage: "):]),
                      ".SH SEE ALSO", "vorn(1)"]) + "\n"


def main():
    vorn, target, version = sys.argv[1:4]
    # A folder and home of its own: the answer comes before any settings are read, but a build
    # must not leave a program folder behind in case that ever changes.
    with tempfile.TemporaryDirectory(prefix="vorn-man-") as home:
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", LC_MESSAGES="", VORN_HOME=home, HOME=home,
                   QT_QPA_PLATFORM="offscreen")
        done = subprocess.run([vorn, "--help"], capture_output=True, text=True, env=env, timeout=120)
    tool = len(sys.argv) > 4
    # The tools answer --help as any option they do not know: the usage on standard error, 2.
    if done.returncode not in ((0, 2) if tool else (0,)):
        sys.exit(f"make_manpage.py: {vorn} --help ended with {done.returncode}: {done.stderr}")
    if tool:
        page = tool_page(os.path.basename(vorn), done.stdout or done.stderr, version, sys.argv[4])
    else:
        page = manual_page(help_sections(done.stdout), version)
    # Written whole under another name, then renamed: a stopped build leaves no half page.
    part = target + ".part"
    with open(part, "wb") as f:
        f.write(gzip.compress(page.encode(), compresslevel=9, mtime=0))
    os.replace(part, target)


if __name__ == "__main__":
    main()
