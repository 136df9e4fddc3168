#!/usr/bin/env python3
"""Checks that the includes of the application go one way through its layers.

Reads every #include "..." under the scanned folders, maps each file to its
layer (layers.conf), and fails when a file includes a file of a later layer
or when an include cycle spans two folders. A header and its source count as
one unit, so a cycle is between units. Each offence is printed as
file:line -> included file, with the layers or the cycle it belongs to.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp')


def read_config(path):
    layers = []  # (layer, folder), lowest layer first
    with open(path, encoding='utf-8') as config:
        for number, line in enumerate(config, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, sep, folders = line.partition(':')
            if not sep or not folders.split():
                sys.exit(f'{path}:{number}: expected "layer: folder ..."')
            for folder in folders.split():
                layers.append((name.strip(), os.path.normpath(folder)))
    return layers


class Tree:
    def __init__(self, root, layers):
        self.root = root
        self.rank = {}
        for name, _ in layers:
            self.rank.setdefault(name, len(self.rank))
        self.folder_layer = {folder: name for name, folder in layers}
        self.files = set()
        for folder in self.folder_layer:
            top = os.path.join(root, folder)
            for directory, _, names in os.walk(top):
                for name in names:
                    if name.endswith(SOURCE_SUFFIXES):
                        self.files.add(os.path.relpath(os.path.join(directory, name), root))
        # Bare names also resolve through the application's header folders.
        self.by_name = {}
        for path in self.files:
            self.by_name.setdefault(os.path.basename(path), []).append(path)

    def layer_of(self, path):
        """The layer of a file: its own folder's, else the nearest listed parent
        that holds it directly; None for an unlisted folder."""
        directory = os.path.dirname(path)
        probe = directory
        while probe:
            if probe in self.folder_layer:
                if probe == directory or self._claims_subfolders(probe):
                    return self.folder_layer[probe]
                return None
            probe = os.path.dirname(probe)
        return None

    def _claims_subfolders(self, folder):
        # A listed folder owns its subfolders unless one of them is listed
        # (app/src owns only its own files: each child folder is a layer).
        return not any(other != folder and os.path.dirname(other) == folder for other in self.folder_layer)

    def folder_of(self, path):
        return os.path.dirname(path)

    def resolve(self, including, text):
        candidates = [os.path.normpath(os.path.join(os.path.dirname(including), text))]
        candidates += [os.path.normpath(os.path.join(folder, text)) for folder in sorted(self.folder_layer)]
        for candidate in candidates:
            if candidate in self.files:
                return candidate
        found = [path for path in self.by_name.get(os.path.basename(text), []) if path.endswith('/' + text)]
        return found[0] if len(found) == 1 else None

    def includes(self):
        for path in sorted(self.files):
            with open(os.path.join(self.root, path), encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match:
                        target = self.resolve(path, match.group(1))
                        if target:
                            yield path, number, target


def unit(path):
    return os.path.splitext(path)[0]


def cycles(edges):
    """Strongly connected groups of units with more than one member (Tarjan)."""
    graph = {}
    for source, _, target in edges:
        graph.setdefault(unit(source), set()).add(unit(target))
        graph.setdefault(unit(target), set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(start):
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is None:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    group = set()
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.add(member)
                        if member == node:
                            break
                    if len(group) > 1:
                        groups.append(group)
            elif child not in index:
                index[child] = low[child] = len(index)
                stack.append(child)
                on_stack.add(child)
                work.append((child, iter(sorted(graph[child]))))
            elif child in on_stack:
                low[node] = min(low[node], index[child])

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def check(root, config):
    tree = Tree(root, read_config(config))
    problems = []
    for path in sorted(tree.files):
        if tree.layer_of(path) is None:
            problems.append(f'{path}: its folder is in no layer of {os.path.relpath(config, root)}')
    edges = list(tree.includes())
    for source, line, target in edges:
        low, high = tree.layer_of(source), tree.layer_of(target)
        if low and high and tree.rank[high] > tree.rank[low]:
            problems.append(f'{source}:{line} -> {target} (layer {low} includes the later layer {high})')
    for group in cycles(edges):
        if len({tree.folder_of(member) for member in group}) < 2:
            continue
        problems.append(f'include cycle across folders, {len(group)} units: {", ".join(sorted(group))}')
        for source, line, target in edges:
            if unit(source) in group and unit(target) in group and tree.folder_of(source) != tree.folder_of(target):
                problems.append(f'  {source}:{line} -> {target} (in that cycle)')
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.normpath(os.path.join(here, '..', '..')),
                        help='the repository (default: the one holding this script)')
    parser.add_argument('--config', default=os.path.join(here, 'layers.conf'))
    arguments = parser.parse_args()
    problems = check(arguments.root, arguments.config)
    for problem in problems:
        print(problem)
    if problems:
        print('layercheck: includes against the layers (see above)', file=sys.stderr)
        return 1
    print('layercheck: the includes go one way')
    return 0


if __name__ == '__main__':
    sys.exit(main())
