#!/usr/bin/env python3
"""Writes cmake/UnityGroups.cmake: the unity batches of the sources whose file-local names
(anonymous namespace, file-scope static, file-scope alias) another source of the same target
defines too. Such sources cannot join the ordinary batches; they are spread over batches of
their own so that no batch holds one name twice. Run from the project's folder after adding a
source or a file-local name; a build that fails with a redefinition in a "unity_" file needs it.
"""
import collections
import os
import re
import subprocess
import sys

BATCH = 16


def target_of(path):
    # The target whose sources a file belongs to, as the CMake files gather them.
    p = path.split('/')
    if p[0] == 'src':
        return 'src/' + p[1]
    if p[0] == 'tests':
        if p[1] == 'support':
            return None
        if p[1] == 'kestrane':
            return '/'.join(p[:4]) if p[2] == 'drivers' else '/'.join(p[:3])
        if p[1] == 'ulvo' and p[2] == 'hostlink':
            return 'tests/ulvo/hostlink'
        return '/'.join(p[:2])
    return None


DECL = re.compile(r'^\s*(?:\[\[[^\]]*\]\]\s*)?(?:static\s+|inline\s+)?(?:constexpr\s+|const\s+)*'
                  r'(?:(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)|using\s+(\w+)\s*=|'
                  r'(?:[\w:<>,\*&\s]+?)\b(\w+)\s*(?:\(|=|\[|\{|;))')
NOT_NAMES = {'operator', 'namespace', 'return', 'if', 'for', 'while', 'switch', 'const',
             'override', 'TEST', 'TEST_F', 'TEST_P'}


def file_local_names(path):
    text = open(path, errors='replace').read()
    text = re.sub(r'//.*', '', text)
    text = re.sub(r'/\*.*?\*/', '', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    names = set()
    depth = 0
    anon_depths = []
    for line in text.split('\n'):
        stripped = line.strip()
        inside_anon = bool(anon_depths) and depth == anon_depths[-1] + 1
        if (depth == 0 or inside_anon) and stripped and stripped[0] not in '#}':
            at_top = depth == 0
            unattributed = re.sub(r'^\[\[[^\]]*\]\]\s*', '', stripped)
            if inside_anon or (at_top and (unattributed.startswith('static ') or
                                           re.match(r'using\s+\w+\s*=', stripped))):
                m = DECL.match(line)
                if m:
                    name = m.group(1) or m.group(2) or m.group(3)
                    if name and name not in NOT_NAMES:
                        names.add(name)
            if re.match(r'namespace\s*\{', stripped):
                anon_depths.append(depth)
        for ch in line:
            if ch == '{':
                depth += 1
            elif ch == '}':
                depth -= 1
                if anon_depths and depth == anon_depths[-1]:
                    anon_depths.pop()
    return names


def main():
    os.chdir(sys.argv[1] if len(sys.argv) > 1 else '.')
    files = subprocess.run(['git', 'ls-files', '*.cpp'], capture_output=True, text=True,
                           check=True).stdout.split()
    by_target = collections.defaultdict(dict)
    for f in files:
        t = target_of(f)
        if t:
            by_target[t][f] = file_local_names(f)
    lines = []
    for t in sorted(by_target):
        holders = collections.defaultdict(list)
        for f in sorted(by_target[t]):
            for n in by_target[t][f]:
                holders[n].append(f)
        shared = {n for n, fs in holders.items() if len(fs) > 1}
        # The first holder of each shared name stays in the ordinary batches.
        grouped = sorted({f for n in shared for f in holders[n][1:]})
        groups = []
        for f in grouped:
            mine = by_target[t][f] & shared
            for index, (names, members) in enumerate(groups):
                if len(members) < BATCH and not names & mine:
                    names |= mine
                    members.append(f)
                    break
            else:
                groups.append((set(mine), [f]))
        for index, (_, members) in enumerate(groups):
            lines += ['    %s:%d' % (f, index) for f in members]
    with open('cmake/UnityGroups.cmake', 'w') as out:
        out.write('# Written by tools/unity-groups.py: "source:batch" for the sources whose file-local\n'
                  '# names another source of their target defines too (see vexlar_unity).\n'
                  'set(VEXLAR_UNITY_GROUPS\n')
        out.write('\n'.join(sorted(lines)) + '\n)\n')


if __name__ == '__main__':
    main()
