#!/usr/bin/env python3
"""Compiles source files outside the batches a unity build (VORN_UNITY) puts them in, with
-fsyntax-only and the flags the configured build gives them (its compile_commands.json), so
that a file that builds only inside its batch is named: it leans on an include, a using or a
helper of a file before it.

  compile_alone.py BUILD_DIR FOLDER [--jobs N] [--launcher COMMAND]
      each .cpp below FOLDER alone, with its batch's flags and no precompiled header
  compile_alone.py BUILD_DIR --shifted FOLDER... [--batch-size N] [--jobs N] [--launcher COMMAND]
      the batches of the test programs of these folders as they become when a new file takes
      the first place in its folder: every batch after it moves by one file

Each compile goes through the build's compiler launcher (ccache), so a run compiles again only
what changed since the last. Prints each file or batch that fails with its first errors; exits 1
when one did."""
import argparse, concurrent.futures, glob, json, os, re, shlex, subprocess, sys

ERROR_LINES = 12  # of the compiler's output per failure: the first error and its context
TIMEOUT = 600     # seconds for one compile, far above any file's; a hang is named as a failure


def compile_commands(build_dir):
    """{source file: (arguments, directory)}, the files of a batch each given their batch's, and
    {batch file: its files in order}."""
    path = os.path.join(build_dir, 'compile_commands.json')
    try:
        entries = json.load(open(path))
    except (OSError, ValueError) as e:
        sys.exit(f'compile_alone: cannot read {path}: {e}')
    commands, batches = {}, {}
    for e in entries:
        args = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
        source = os.path.normpath(os.path.join(e['directory'], e['file']))
        if re.search(r'/Unity/unity_\w+\.cxx$', source):
            files = [os.path.normpath(os.path.join(os.path.dirname(source), f))
                     for f in re.findall(r'^#include "([^"]+)"', open(source).read(), re.M)]
            batches[source] = files
            for f in files:
                commands[f] = (args, e['directory'])
        else:
            commands[source] = (args, e['directory'])
    return commands, batches


def syntax_only(args, source, keep_pch):
    """A compile command turned to check source alone: no output, no dependency file, the
    precompiled header only when asked (it would hide a missing include of the file)."""
    out, i = [], 0
    while i < len(args):
        a, after = args[i], args[i + 1] if i + 1 < len(args) else ''
        if a in ('-o', '-c', '-MT', '-MF', '-MQ'):  # -c names the command's own source
            i += 2
        elif a == '-include' and after.endswith('cmake_pch.hxx') and not keep_pch:
            i += 2
        elif a in ('-MD', '-MMD') or a == '-Winvalid-pch' and not keep_pch:
            i += 1
        else:
            out.append(a)
            i += 1
    return out + ['-fsyntax-only', source]


def run_all(jobs, launcher, compiles):
    """compiles: [(label, arguments, directory)]. The failures as (label, output), in order."""
    def one(c):
        label, args, directory = c
        try:
            r = subprocess.run(launcher + args, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, errors='replace', timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return label, f'no answer within {TIMEOUT} s'
        except OSError as e:
            return label, str(e)
        return (label, r.stdout) if r.returncode else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return [f for f in pool.map(one, compiles) if f]


def report(problems, failures, what, done):
    """Prints the problems found before compiling, then each failed compile with its first
    errors, then the count; the exit status."""
    for label, output in failures:
        lines = output.splitlines()
        first = next((i for i, l in enumerate(lines) if ' error: ' in l), 0)
        shown = lines[max(0, first - 2):first + ERROR_LINES]
        problems.append(f'{label}: {what}\n' + '\n'.join('    ' + l for l in shown))
    for p in problems:
        print(p)
    print(f'{done}, {len(problems)} failed')
    return 1 if problems else 0


def alone(build_dir, folder, jobs, launcher):
    commands, _ = compile_commands(build_dir)
    files = sorted(os.path.abspath(f) for f in glob.glob(os.path.join(folder, '**', '*.cpp'), recursive=True))
    compiles, problems = [], []
    for f in files:
        if f not in commands:
            problems.append(f'{f}: not compiled by the build in {build_dir}')
            continue
        args, directory = commands[f]
        compiles.append((f, syntax_only(args, f, keep_pch=False), directory))
    return report(problems, run_all(jobs, launcher, compiles), 'does not compile alone',
                  f'{len(files)} files compiled alone')


def write_if_changed(path, text):
    try:
        if open(path).read() == text:
            return
    except OSError:
        pass
    with open(path, 'w') as out:
        out.write(text)


def folder_batches(batches, folder):
    """The build's batches of the files of one folder, in their order."""
    mine = [(b, files) for b, files in batches.items() if files and os.path.dirname(files[0]) == folder]
    number = lambda b: int(re.search(r'unity_(\d+)_cxx\.cxx$', b[0]).group(1))
    return sorted(mine, key=number)


def shifted(build_dir, folders, batch_size, jobs, launcher):
    commands, batches = compile_commands(build_dir)
    if not batches:
        print('the build compiles file by file: a new file changes no other file\'s compile')
        return 0
    compiles, problems, checked = [], [], 0
    # The moved batches stay where the next run writes the same ones, which the launcher's
    # cache then knows.
    scratch = os.path.abspath(os.path.join(build_dir, 'moved_batches'))
    os.makedirs(scratch, exist_ok=True)
    for folder in (os.path.abspath(f) for f in folders):
        files = sorted(os.path.abspath(f) for f in glob.glob(os.path.join(folder, '*.cpp')))
        built = folder_batches(batches, folder)
        in_order = [f for _, fs in built for f in fs]
        sizes = [len(fs) for _, fs in built]
        # The batches below are made as the build makes them; a build that batches otherwise
        # would make this check pass on batches no build compiles.
        if in_order != files or any(n != batch_size for n in sizes[:-1]) or (sizes and sizes[-1] > batch_size):
            problems.append(f'{folder}/: the build does not batch its files {batch_size} at a time in name order')
            continue
        new = os.path.join(scratch, os.path.basename(folder) + '_first.cpp')
        write_if_changed(new, '')
        moved = [new] + files
        args, directory = commands[files[0]]
        for k in range(0, len(moved), batch_size):
            part = moved[k:k + batch_size]
            if [f for f in part if f != new] in [fs for _, fs in built]:
                continue  # a batch the build compiles already
            unit = os.path.join(scratch, f'{os.path.basename(folder)}_{k // batch_size}.cxx')
            write_if_changed(unit, ''.join(f'#include "{f}"\n' for f in part))
            label = f'{folder}/ batch {k // batch_size} with a new first file ({os.path.basename(part[0])} ' \
                    f'to {os.path.basename(part[-1])})'
            compiles.append((label, syntax_only(args, unit, keep_pch=True), directory))
            checked += 1
    return report(problems, run_all(jobs, launcher, compiles), 'does not compile',
                  f'{checked} moved batches of {len(folders)} folders compiled')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build_dir')
    parser.add_argument('folders', nargs='+')
    parser.add_argument('--shifted', action='store_true')
    parser.add_argument('--batch-size', type=int, default=8)
    parser.add_argument('--jobs', type=int, default=2)
    parser.add_argument('--launcher', default='', help="the build's compiler launcher, one string")
    a = parser.parse_args()
    if a.shifted:
        return shifted(a.build_dir, a.folders, a.batch_size, a.jobs, shlex.split(a.launcher))
    if len(a.folders) != 1:
        parser.error('one FOLDER to compile alone')
    return alone(a.build_dir, a.folders[0], a.jobs, shlex.split(a.launcher))


if __name__ == '__main__':
    sys.exit(main())
