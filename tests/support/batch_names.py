#!/usr/bin/env python3
"""Checks the batches of a build compiled in batches of files (CMake's unity build): no two files
of one batch declare the same file-local name (a member of an anonymous namespace, or a static
at namespace scope), and no file of a batch leaks a using-directive, using-declaration or macro
into the files after it. Either would let one file's helper take part in another file's lookup
or overloads, silently. Since a file added to a folder moves the batches after it, any of its
files may meet in a batch: --folders also checks each folder below the ones given whole, in the
order of its file names. Usage: batch_names.py BUILD_DIR [SRC_DIR] [--folders FOLDER...]."""
import argparse, collections, glob, os, re, sys

IDENT = re.compile(r'[A-Za-z_]\w*$')
TOKEN = re.compile(r'[A-Za-z_]\w*|::|\S')
NOT_NAMES = {'const', 'constexpr', 'static', 'inline', 'unsigned', 'signed', 'long', 'short',
             'int', 'double', 'float', 'char', 'bool', 'void', 'auto', 'size_t', 'volatile',
             'thread_local', 'mutable', 'noexcept', 'override', 'final', 'static_assert'}


def without_comments_and_literals(src):
    """The source with comments, string and character literals blanked and preprocessor lines
    dropped, so that braces and names are the code's own."""
    out, i, n = [], 0, len(src)
    while i < n:
        if src.startswith('//', i):
            j = src.find('\n', i)
            i = n if j < 0 else j
        elif src.startswith('/*', i):
            j = src.find('*/', i + 2)
            i = n if j < 0 else j + 2
            out.append(' ')
        elif src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', src[i:])
            end = ')' + (m.group(1) if m else '') + '"'
            j = src.find(end, i + 2)
            i = n if j < 0 else j + len(end)
            out.append('""')
        elif src[i] == '"' or (src[i] == "'" and not (i > 0 and src[i - 1].isalnum())):
            quote, j = src[i], i + 1
            while j < n and src[j] != quote and src[j] != '\n':
                j += 2 if src[j] == '\\' else 1
            i = j + 1
            out.append(quote * 2)
        elif src[i] == '#' and src[:i].rstrip(' \t').endswith(('\n', '')) and \
                (i == 0 or src[src.rfind('\n', 0, i) + 1:i].strip() == ''):
            j = i
            while True:
                k = src.find('\n', j)
                if k < 0 or src[k - 1] != '\\':
                    break
                j = k + 1
            i = n if k < 0 else k
        else:
            out.append(src[i])
            i += 1
    return ''.join(out)


def declared_name(stmt):
    """The name a declaration at namespace scope introduces, or None."""
    if stmt and stmt[0] == 'template':
        depth, k = 0, 1
        while k < len(stmt):
            depth += {'<': 1, '>': -1}.get(stmt[k], 0)
            k += 1
            if depth == 0:
                break
        stmt = stmt[k:]
    while stmt and stmt[0] in ('static', 'inline', 'constexpr', 'const', '[', ']', 'maybe_unused'):
        stmt = stmt[1:]
    if not stmt or stmt[0] in ('namespace', 'extern', 'friend', 'typedef', 'static_assert'):
        return None
    if stmt[0] in ('struct', 'class', 'union', 'enum'):
        k = 2 if len(stmt) > 1 and stmt[1] in ('class', 'struct') else 1
        return stmt[k] if k < len(stmt) and IDENT.match(stmt[k]) else None
    if stmt[0] == 'using':
        return stmt[1] if len(stmt) > 2 and stmt[2] == '=' else None
    depth = 0
    for k, t in enumerate(stmt):
        if t == '<':
            depth += 1
        elif t == '>':
            depth -= 1
        elif depth == 0 and t in ('(', '=', '[', '{'):
            if k > 1 and stmt[k - 2] in ('operator', '::'):
                return None  # an operator, or a member or namespace member defined out of line
            name = stmt[k - 1] if k > 0 else ''
            if t == '(' and k == 1 and name.isupper():
                return None  # a macro's use, such as a test's TEST_F(...) { ... }
            return name if IDENT.match(name) and name not in NOT_NAMES else None
    name = stmt[-1]
    return name if IDENT.match(name) and name not in NOT_NAMES else None


ENUM_BODY = '{enum}'  # the scope of an unscoped enum's body, whose enumerators join the namespace


def statements(text):
    """Each declaration at namespace scope, with the namespaces around it ("" for an anonymous
    one), innermost last; an enumerator of an unscoped enum comes as ['enumerator', name]."""
    scopes, stmt = [], []
    for t in TOKEN.findall(without_comments_and_literals(text)):
        at_namespace = None not in scopes
        in_enum = at_namespace and scopes[-1:] == [ENUM_BODY]
        if in_enum and t in (',', '}'):
            if stmt and IDENT.match(stmt[0]):
                yield ['enumerator', stmt[0]], scopes[:-1]
            stmt = []
            if t == ',':
                continue
        if t == '{':
            if at_namespace and stmt[:1] == ['namespace']:
                scopes.append(''.join(stmt[1:]))
            elif at_namespace and stmt == ['extern', '"', '"']:
                scopes.append('extern')
            else:
                if at_namespace and stmt:
                    yield stmt, scopes
                unscoped_enum = at_namespace and stmt[:1] == ['enum'] and stmt[1:2] not in (['class'], ['struct'])
                # A class, function or initialiser is not a declaration scope.
                scopes.append(ENUM_BODY if unscoped_enum else None)
            stmt = []
        elif t == '}':
            if scopes:
                scopes.pop()
            stmt = []
        elif t == ';':
            if at_namespace and stmt:
                yield stmt, scopes
            stmt = []
        elif at_namespace:
            stmt.append(t)


def file_facts(path):
    """(file-local names, leaks): the names a file declares for itself alone, and what it
    declares at file scope that reaches the files after it in a batch."""
    text = open(path, encoding='utf-8', errors='replace').read()
    leaks = [(f'#define {m.group(1)}', '') for m in re.finditer(r'^\s*#\s*define\s+(\w+)', text, re.M)
             if not re.search(r'^\s*#\s*undef\s+' + m.group(1) + r'\b', text, re.M)]
    names = {}
    for stmt, scopes in statements(text):
        record(stmt, scopes, names, leaks)
    return names, leaks


def record(stmt, scopes, names, leaks):
    if stmt[0] == 'enumerator':
        if '' in scopes:
            names[stmt[1]] = None
        return
    if stmt[0] == 'using' and len(stmt) > 1 and stmt[1] == 'namespace':
        leaks.append(('namespace', ''.join(stmt[2:])))
        return
    if stmt[0] == 'using' and (len(stmt) < 3 or stmt[2] != '='):
        target = ''.join(stmt[1:])
        leaks.append((target.split('::')[-1], target))
        return
    if '' in scopes or stmt[0] == 'static' or (len(stmt) > 2 and 'static' in stmt[:3]):
        name = declared_name(stmt)
        if name and stmt[0] == 'using':
            # An alias may be repeated for the same type; only another type is a clash.
            names[name] = 'the alias of ' + ''.join(stmt[3:])
        elif name:
            names[name] = None


def scope_names(text):
    """{name: (the namespace it is declared in, what it means)}, for what a header declares at
    namespace scope (functions, types, constants); an alias means the type it names."""
    names = {}
    for stmt, scopes in statements(text):
        scope = scopes[-1] if scopes else ''
        if stmt[0] == 'enumerator':
            names[stmt[1]] = (scope, None)
        elif stmt[0] == 'using':
            name = declared_name(stmt)
            if name:
                names[name] = (scope, 'the alias of ' + ''.join(stmt[3:]))
        else:
            name = declared_name(stmt)
            if name:
                names[name] = (scope, None)
    return names


class Headers:
    """The project's headers a file reaches through its includes, and what each declares."""

    def __init__(self, roots, tops):
        self.roots, self.tops, self.names, self.reach, self.headers = roots, tops, {}, {}, None
        self.namespaces = {}

    def find(self, include, here):
        for root in [here] + self.roots:
            path = os.path.normpath(os.path.join(root, include))
            if os.path.isfile(path):
                return path
        return None

    def reached(self, path):
        if path not in self.reach:
            self.reach[path] = set()
            text = open(path, encoding='utf-8', errors='replace').read()
            for include in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
                header = self.find(include, os.path.dirname(path))
                if header:
                    self.reach[path] |= {header} | self.reached(header)
        return self.reach[path]

    def declared(self, header):
        if header not in self.names:
            self.names[header] = scope_names(open(header, encoding='utf-8', errors='replace').read())
        return self.names[header]

    def all_headers(self):
        if self.headers is None:
            self.headers = sorted({os.path.normpath(h) for top in self.tops
                                   for h in glob.glob(os.path.join(top, '**', '*.h'), recursive=True)
                                   if '/data/' not in '/' + os.path.relpath(h, top)})
        return self.headers

    def members(self, namespace):
        """{name: what it means} for the names the project's headers declare in a namespace of
        that name: the qualified name, or for an alias the type it names."""
        if namespace not in self.namespaces:
            last = namespace.split('::')[-1]
            self.namespaces[namespace] = {
                name: meaning or namespace + '::' + name for header in self.all_headers()
                for name, (scope, meaning) in self.declared(header).items() if scope.split('::')[-1] == last}
        return self.namespaces[namespace]

    def meaning(self, qualified):
        """What a using-declaration brings in: an alias's type, else the name it names."""
        namespace, _, name = qualified.rpartition('::')
        return self.members(namespace).get(name, qualified) if namespace else qualified


def build_batches(build_dir):
    """The batches a configured build compiles: (the batch file, its files in order)."""
    for batch in sorted(glob.glob(os.path.join(build_dir, '**', 'Unity', 'unity_*.cxx'), recursive=True)):
        yield batch, [os.path.normpath(os.path.join(os.path.dirname(batch), f))
                      for f in re.findall(r'#include "([^"]+)"', open(batch).read())]


def folder_batches(folders):
    """Every folder below the given ones that holds .cpp files, taken whole as one batch in the
    order of its file names: any split of the folder puts a part of it in a batch, in that order."""
    for top in folders:
        for folder, _, names in sorted(os.walk(top)):
            files = sorted(os.path.join(folder, f) for f in names if f.endswith('.cpp'))
            if len(files) > 1:
                yield os.path.normpath(folder) + '/', [os.path.normpath(f) for f in files]


def check_batch(batch, files, headers, problems):
    # Each name a file brings into the batch, with what it names: a file-local name names
    # that file's own entity, a using-declaration the entity it names.
    seen = collections.defaultdict(dict)
    reached = {f: headers.reached(f) for f in files}
    earlier = set()
    for f in files:
        names, leaks = file_facts(f)
        # A header an earlier file of the batch included, and this one did not, now shows its
        # names to this file too.
        for header in earlier - reached[f]:
            declared = headers.declared(header)
            for name in declared.keys() & names.keys():
                if names[name] and declared[name][1] == names[name]:
                    continue  # one more alias of the same type
                problems.append(f'"{name}" of {header} meets the file-local one of {f} ({batch})')
        earlier |= reached[f]
        for name, meaning in names.items():
            seen[name][f] = meaning or 'file-local in ' + f
        for name, target in leaks:
            if name.startswith('#define'):
                problems.append(f'{f}: {name} is not undefined at its end ({batch})')
            elif name == 'namespace':
                for member, meaning in headers.members(target).items():
                    seen[member].setdefault(f, meaning)
            else:
                seen[name].setdefault(f, headers.meaning(target))
    for name, where in sorted(seen.items()):
        meanings = set(where.values())
        if len(where) > 1 and len(meanings) > 1:
            problems.append(f'"{name}" means different things in one batch ({batch}): '
                            + '; '.join(f'{os.path.basename(f)}: {m}' for f, m in where.items()))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    args.add_argument('build_dir', nargs='?', default='.', help='checks every Unity/*.cxx below it')
    args.add_argument('src_root', nargs='?', default=os.path.join(here, '..', '..', 'src'))
    args.add_argument('--folders', nargs='+', default=[], metavar='FOLDER',
                      help='also checks each folder below these whole, as any split may batch it')
    args = args.parse_args()
    src_root = args.src_root
    root = os.path.dirname(os.path.normpath(src_root))
    tests = os.path.join(root, 'tests')
    headers = Headers([src_root, tests, os.path.join(tests, 'support')], [src_root, tests])
    problems, batches = [], list(build_batches(args.build_dir)) + list(folder_batches(args.folders))
    for batch, files in batches:
        check_batch(batch, files, headers, problems)
    for p in problems:
        print(p)
    print(f'{len(batches)} batches checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
