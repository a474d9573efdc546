#!/usr/bin/env python3
# Checks the include graph of a source tree whose folders are the layers:
# no file includes a header of a higher layer, and no units include each other
# in a circle (a unit is a header and the .cpp of the same stem, so A.h
# including B.h while B.cpp includes A.h is a circle). Prints what it finds and
# exits 1 if anything; reads only the #include "..." lines.
import argparse
import os
import re
import sys

# Lowest first: a layer may include its own headers and those of layers below.
LAYERS = ["terrain", "files", "draw", "app"]
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Include:
    def __init__(self, source, line, header):
        self.source = source    # path relative to the root, e.g. "terrain/horizon.h"
        self.line = line
        self.header = header    # the included header's path relative to the root

    def __str__(self):
        return "%s:%d includes %s" % (self.source, self.line, self.header)


def layerOf(path):
    return path.split("/")[0]


def unitOf(path):
    return os.path.splitext(path)[0]


def readSources(root):
    """Every .h and .cpp under the layer folders, relative to root, sorted."""
    sources = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                sources.append(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return sorted(sources)


def readIncludes(root, sources, problems):
    """The includes of headers of the tree. Includes name headers by their bare
    file name (each layer's folder is on the include path), so a name is looked
    up across the tree; names found nowhere are system or generated headers."""
    headers = {}
    for path in sources:
        if path.endswith(".h"):
            headers.setdefault(os.path.basename(path), []).append(path)
    for name, paths in sorted(headers.items()):
        if len(paths) > 1:
            problems.append("ambiguous header name %s: %s" % (name, ", ".join(paths)))
    includes = []
    for path in sources:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if match and os.path.basename(match.group(1)) in headers:
                    includes.append(Include(path, number, headers[os.path.basename(match.group(1))][0]))
    return includes


def checkFolders(sources, problems):
    for path in sources:
        if "/" not in path:
            problems.append("%s: not in a layer folder (%s)" % (path, ", ".join(LAYERS)))
        elif layerOf(path) not in LAYERS:
            problems.append("%s: folder %s is not a layer (%s)" % (path, layerOf(path), ", ".join(LAYERS)))


def upwardIncludes(includes):
    return [include for include in includes
            if LAYERS.index(layerOf(include.header)) > LAYERS.index(layerOf(include.source))]


def stronglyConnected(units, edges):
    """Tarjan's components of the unit graph, each a sorted list, in a stable order."""
    index, low, onStack, stack, components = {}, {}, set(), [], []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        onStack.add(unit)
        for other in sorted(edges.get(unit, ())):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in onStack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                onStack.discard(member)
                component.append(member)
                if member == unit:
                    break
            components.append(sorted(component))

    for unit in sorted(units):
        if unit not in index:
            visit(unit)
    return sorted(components)


def shortestCircle(start, members, edges):
    """The shortest path start -> ... -> start inside one component."""
    paths = {start: [start]}
    frontier = [start]
    while frontier:
        following = []
        for unit in frontier:
            for other in sorted(edges.get(unit, ())):
                if other == start:
                    return paths[unit] + [start]
                if other in members and other not in paths:
                    paths[other] = paths[unit] + [other]
                    following.append(other)
        frontier = following
    return [start]


def circles(sources, includes):
    """Each circle as (units, the includes among them), the units as the
    shortest path from the first back to itself."""
    units = {unitOf(path) for path in sources}
    edges = {}
    for include in includes:
        source, target = unitOf(include.source), unitOf(include.header)
        if source != target:
            edges.setdefault(source, set()).add(target)
    found = []
    for component in stronglyConnected(units, edges):
        if len(component) < 2:
            continue
        members = set(component)
        among = [include for include in includes
                 if unitOf(include.source) != unitOf(include.header)
                 and unitOf(include.source) in members and unitOf(include.header) in members]
        found.append((shortestCircle(component[0], members, edges), among))
    return found


class Findings:
    def __init__(self, root):
        self.problems = []      # files outside the layers, header names used twice
        self.sources = readSources(root)
        checkFolders(self.sources, self.problems)
        self.includes = readIncludes(root, self.sources, self.problems)
        layered = [include for include in self.includes
                   if layerOf(include.source) in LAYERS and layerOf(include.header) in LAYERS]
        self.upward = upwardIncludes(layered)
        self.circles = circles(self.sources, self.includes)

    def ok(self):
        return not (self.problems or self.upward or self.circles)

    def report(self):
        lines = list(self.problems)
        for include in self.upward:
            lines.append("upward include: %s (%s is below %s)"
                         % (include, layerOf(include.source), layerOf(include.header)))
        for path, among in self.circles:
            lines.append("circle: " + " -> ".join(path))
            lines.extend("    %s" % include for include in among)
        lines.append("%d files, %d includes among them (%s): %d circles, %d upward includes, %d other problems"
                     % (len(self.sources), len(self.includes), " < ".join(LAYERS),
                        len(self.circles), len(self.upward), len(self.problems)))
        return lines


def main():
    parser = argparse.ArgumentParser(description="Checks the include graph of a layered source tree.")
    parser.add_argument("root", help="the folder whose subfolders are the layers (src)")
    findings = Findings(parser.parse_args().root)
    print("\n".join(findings.report()))
    return 0 if findings.ok() else 1


if __name__ == "__main__":
    sys.exit(main())
