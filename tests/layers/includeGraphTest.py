#!/usr/bin/env python3
# The include-graph check on small trees written for each case: what it must
# find (circles through a .cpp, longer circles, upward includes, stray files)
# and what it must let pass (a layer using those below, a unit including its
# own header, system headers, commented-out includes).
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import includeGraph  # noqa: E402

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "includeGraph.py")

# Each layer uses those below it and its own units include their own headers.
CLEAN = {
    "terrain/grid.h": "#pragma once\n",
    "terrain/grid.cpp": '#include "grid.h"\n#include <vector>\n',
    "terrain/mesh.h": '#include "grid.h"\n',
    "terrain/mesh.cpp": '#include "mesh.h"\n#include "grid.h"\n',
    "files/meshWriter.h": '#include "mesh.h"\n',
    "files/meshWriter.cpp": '#include "meshWriter.h"\n#include <png.h>\n',
    "draw/renderer.h": '#include "mesh.h"\n#include "meshWriter.h"\n',
    "draw/renderer.cpp": '#include "renderer.h"\n#include <GL/gl.h>\n#include "generated.h"\n',
    "app/main.cpp": '#include "renderer.h"\n// #include "nothing.h" once\n',
}


def tree(files):
    folder = tempfile.TemporaryDirectory()
    for path, text in files.items():
        os.makedirs(os.path.join(folder.name, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(folder.name, path), "w") as f:
            f.write(text)
    return folder


def findings(files):
    with tree(files) as root:
        return includeGraph.Findings(root)


def withClean(changes):
    files = dict(CLEAN)
    files.update(changes)
    return files


class CleanTree(unittest.TestCase):
    def test_passes(self):
        found = findings(CLEAN)
        self.assertEqual((found.problems, found.upward, found.circles), ([], [], []))
        self.assertTrue(found.ok())

    def test_readsEveryIncludeOfTheTreeAndNoOther(self):
        # System, generated and commented-out headers are not edges.
        found = findings(CLEAN)
        self.assertEqual(len(found.sources), 9)
        self.assertEqual(len(found.includes), 10)
        self.assertEqual({os.path.basename(include.header) for include in found.includes},
                         {"grid.h", "mesh.h", "meshWriter.h", "renderer.h"})


class Circles(unittest.TestCase):
    cases = [
        # (name, files changed, expected circles as unit paths)
        ("a header and a .cpp, as one unit's header includes another's",
         {"terrain/grid.cpp": '#include "grid.h"\n#include "mesh.h"\n'},
         [["terrain/grid", "terrain/mesh", "terrain/grid"]]),
        ("two headers",
         {"terrain/grid.h": '#include "mesh.h"\n'},
         [["terrain/grid", "terrain/mesh", "terrain/grid"]]),
        ("three units across layers, closed by a .cpp below",
         {"terrain/grid.cpp": '#include "grid.h"\n#include "renderer.h"\n'},
         [["draw/renderer", "terrain/mesh", "terrain/grid", "draw/renderer"]]),
        ("two separate circles",
         {"terrain/grid.cpp": '#include "mesh.h"\n', "draw/renderer.h": '#include "main.h"\n',
          "app/main.h": '#include "renderer.h"\n'},
         [["app/main", "draw/renderer", "app/main"], ["terrain/grid", "terrain/mesh", "terrain/grid"]]),
    ]

    def test_cases(self):
        for name, changes, expected in self.cases:
            with self.subTest(name):
                found = findings(withClean(changes))
                self.assertEqual([path for path, _ in found.circles], expected)
                self.assertFalse(found.ok())

    def test_namesTheIncludesThatCloseIt(self):
        found = findings(withClean({"terrain/grid.cpp": '#include "grid.h"\n\n#include "mesh.h"\n'}))
        (_, among), = found.circles
        self.assertEqual(sorted(str(include) for include in among),
                         ["terrain/grid.cpp:3 includes terrain/mesh.h",
                          "terrain/mesh.cpp:2 includes terrain/grid.h",
                          "terrain/mesh.h:1 includes terrain/grid.h"])


class UpwardIncludes(unittest.TestCase):
    cases = [
        ("data includes drawing", "terrain/mesh.cpp", "renderer.h", "terrain", "draw"),
        ("files include the viewer", "files/meshWriter.h", "main.h", "files", "app"),
        ("drawing includes the viewer", "draw/renderer.cpp", "main.h", "draw", "app"),
    ]

    def test_cases(self):
        for name, source, header, below, above in self.cases:
            with self.subTest(name):
                files = withClean({"app/main.h": "#pragma once\n"})
                files[source] = files.get(source, "") + '#include "%s"\n' % header
                found = findings(files)
                self.assertEqual([(i.source, os.path.basename(i.header)) for i in found.upward],
                                 [(source, header)])
                self.assertEqual((includeGraph.layerOf(found.upward[0].source),
                                  includeGraph.layerOf(found.upward[0].header)), (below, above))
                self.assertFalse(found.ok())


class OtherProblems(unittest.TestCase):
    def test_aFileOutsideTheLayers(self):
        for path in ["stray.h", "tools/stray.cpp"]:
            with self.subTest(path):
                found = findings(dict(CLEAN, **{path: "\n"}))
                self.assertEqual(len(found.problems), 1)
                self.assertIn(path, found.problems[0])

    def test_oneHeaderNameInTwoLayers(self):
        found = findings(dict(CLEAN, **{"draw/grid.h": "\n"}))
        self.assertEqual(len(found.problems), 1)
        self.assertIn("grid.h", found.problems[0])


class CommandLine(unittest.TestCase):
    def run_checker(self, files):
        with tree(files) as root:
            return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)

    def test_cleanTreeExitsZero(self):
        result = self.run_checker(CLEAN)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("0 circles, 0 upward includes, 0 other problems", result.stdout)

    def test_circleAndUpwardIncludeArePrintedAndFail(self):
        files = withClean({"terrain/grid.cpp": '#include "grid.h"\n#include "mesh.h"\n',
                           "files/meshWriter.cpp": '#include "meshWriter.h"\n#include "renderer.h"\n'})
        result = self.run_checker(files)
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertIn("circle: terrain/grid -> terrain/mesh -> terrain/grid", lines)
        self.assertIn("    terrain/grid.cpp:2 includes terrain/mesh.h", lines)
        self.assertIn("upward include: files/meshWriter.cpp:2 includes draw/renderer.h "
                      "(files is below draw)", lines)


if __name__ == "__main__":
    unittest.main()
