#!/usr/bin/env python3
"""Checks the batches of a build compiled in batches of files (CMake's unity build): no two files
of one batch declare the same file-local name (a member of an anonymous namespace, or a static
at namespace scope), and no file of a batch leaks a using-directive, using-declaration or macro
into the files after it. Either would let one file's helper take part in another file's lookup
or overloads, silently. Usage: batch_names.py BUILD_DIR (every Unity/*.cxx below it)."""
import collections, glob, os, re, sys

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
            if k > 1 and stmt[k - 2] == 'operator':
                return None
            name = stmt[k - 1] if k > 0 else ''
            if t == '(' and k == 1 and name.isupper():
                return None  # a macro's use, such as a test's TEST_F(...) { ... }
            return name if IDENT.match(name) and name not in NOT_NAMES else None
    name = stmt[-1]
    return name if IDENT.match(name) and name not in NOT_NAMES else None


def statements(text):
    """Each declaration at namespace scope, with the namespaces around it ("" for an anonymous
    one), innermost last."""
    scopes, stmt = [], []
    for t in TOKEN.findall(without_comments_and_literals(text)):
        at_namespace = None not in scopes
        if t == '{':
            if at_namespace and stmt[:1] == ['namespace']:
                scopes.append(''.join(stmt[1:]))
            elif at_namespace and stmt == ['extern', '"', '"']:
                scopes.append('extern')
            else:
                if at_namespace and stmt:
                    yield stmt, scopes
                scopes.append(None)  # a class, function or initialiser: not a declaration scope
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
    """{name: the namespace it is declared in}, for what a header declares at namespace scope
    (functions, types, constants)."""
    names = {}
    for stmt, scopes in statements(text):
        name = declared_name(stmt) if stmt[0] != 'using' else None
        if name:
            names[name] = scopes[-1] if scopes else ''
    return names


class Headers:
    """The project's headers a file reaches through its includes, and what each declares."""

    def __init__(self, roots):
        self.roots, self.names, self.reach = roots, {}, {}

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

    def members(self, src_root, namespace):
        """The names the headers under src_root declare in a namespace of that name."""
        last = namespace.split('::')[-1]
        return {name for header in glob.glob(os.path.join(src_root, '**', '*.h'), recursive=True)
                for name, scope in self.declared(header).items() if scope.split('::')[-1] == last}


def main(build_dir, src_root):
    problems = []
    root = os.path.dirname(os.path.normpath(src_root))
    headers = Headers([src_root, os.path.join(root, 'tests'), os.path.join(root, 'tests', 'support')])
    batches = glob.glob(os.path.join(build_dir, '**', 'Unity', 'unity_*.cxx'), recursive=True)
    for batch in sorted(batches):
        files = [os.path.normpath(os.path.join(os.path.dirname(batch), f))
                 for f in re.findall(r'#include "([^"]+)"', open(batch).read())]
        # Each name a file brings into the batch, with what it names: a file-local name names
        # that file's own entity, a using-declaration the entity it names.
        seen = collections.defaultdict(dict)
        reached = {f: headers.reached(f) for f in files}
        for n, f in enumerate(files):
            names, leaks = file_facts(f)
            # A header an earlier file of the batch included, and this one did not, now shows its
            # names to this file too.
            for header in set().union(*(reached[g] for g in files[:n])) - reached[f]:
                for name in headers.declared(header).keys() & names.keys():
                    problems.append(f'"{name}" of {header} meets the file-local one of {f} ({batch})')
            for name, meaning in names.items():
                seen[name][f] = meaning or 'file-local in ' + f
            for name, target in leaks:
                if name.startswith('#define'):
                    problems.append(f'{f}: {name} is not undefined at its end ({batch})')
                elif name == 'namespace':
                    for member in headers.members(src_root, target):
                        seen[member].setdefault(f, target + '::' + member)
                else:
                    seen[name].setdefault(f, target)
        for name, where in sorted(seen.items()):
            meanings = set(where.values())
            if len(where) > 1 and len(meanings) > 1:
                problems.append(f'"{name}" means different things in one batch ({batch}): '
                                + '; '.join(f'{os.path.basename(f)}: {m}' for f, m in where.items()))
    for p in problems:
        print(p)
    print(f'{len(batches)} batches checked, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.',
                  sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, '..', '..', 'src')))
