#!/usr/bin/env python3
"""Checks .ci/mutate.py: which changes it seeds into a small C++ source
(one of each kind where the code has its token, none inside comments,
string literals or template brackets, none in a declaration, those under
#ifdef _WIN32 marked as such, and #N on a change that recurs on the same
text); that it makes them in its copy alone, byte for byte, and never
writes the working tree; which failed builds count as a change that did
not build and which stop the run; and which tests it leaves out as
skipped. A change the tool stops making would otherwise only shrink the
mutation step's count, and the step would stay green.

usage: mutate_test.py MUTATE_PY
"""
import importlib
import os
import sys
import tempfile
import unittest
from pathlib import Path

MUTATE = None

SOURCE = """\
enum class Kind { one, two };
bool ready;
bool small(int n) {
    // n < 3 in a comment stays
    const char* text = "a < b";
    std::vector<int> v;
    if (n < 3 && !v.empty()) {
        ++n;
    }
    ready = true;
    return n == 0;
}
Kind pick(int n) {
    if (n >= 1) {
        return Kind::one;
    }
    return Kind::one;
}
#ifdef _WIN32
int only_windows(int n) {
    return n > 0 ? 1 : 0;
}
#endif
"""

# Each change: its name after "src/x.cpp, ", what replaces the span, and
# whether it is on a line compiled only for Windows.
EXPECTED = [
    ("small: `if (n < 3 && !v.empty()) {` '<' -> '>='", ">=", False),
    ("small: `if (n < 3 && !v.empty()) {` '<' -> '<='", "<=", False),
    ("small: `if (n < 3 && !v.empty()) {` '3' -> '4'", "4", False),
    ("small: `if (n < 3 && !v.empty()) {` '3' -> '2'", "2", False),
    ("small: `if (n < 3 && !v.empty()) {` '&&' -> '||'", "||", False),
    ("small: `if (n < 3 && !v.empty()) {` drop '!'", "", False),
    ("small: `++n;` delete statement", "{}", False),
    ("small: `ready = true;` delete statement", "{}", False),
    ("small: `ready = true;` 'true' -> 'false'", "false", False),
    ("small: `return n == 0;` delete statement", "{}", False),
    ("small: `return n == 0;` return value negated", "!(n == 0)", False),
    ("small: `return n == 0;` '==' -> '!='", "!=", False),
    ("small: `return n == 0;` '0' -> '1'", "1", False),
    ("small: `return n == 0;` '0' -> '-1'", "(-1)", False),
    ("pick: `if (n >= 1) {` '>=' -> '<'", "<", False),
    ("pick: `if (n >= 1) {` '>=' -> '>'", ">", False),
    ("pick: `if (n >= 1) {` '1' -> '2'", "2", False),
    ("pick: `if (n >= 1) {` '1' -> '0'", "0", False),
    ("pick: `return Kind::one;` delete statement", "{}", False),
    ("pick: `return Kind::one;` return value 'Kind::one' -> 'Kind::two'", "two", False),
    ("pick: `return Kind::one;` delete statement #2", "{}", False),
    ("pick: `return Kind::one;` return value 'Kind::one' -> 'Kind::two' #2", "two", False),
    ("only_windows: `return n > 0 ? 1 : 0;` delete statement", "{}", True),
    ("only_windows: `return n > 0 ? 1 : 0;` return value -> '0'", "0", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '>' -> '<='", "<=", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '>' -> '>='", ">=", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '0' -> '1'", "1", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '0' -> '-1'", "(-1)", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '1' -> '2'", "2", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '1' -> '0'", "0", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '0' -> '1' #2", "1", True),
    ("only_windows: `return n > 0 ? 1 : 0;` '0' -> '-1' #2", "(-1)", True),
]


def load(path):
    """Imports the tool at path, with the modules beside it that it imports."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    sys.dont_write_bytecode = True  # nothing written beside the tool
    return importlib.import_module(Path(path).stem)


class Changes(unittest.TestCase):
    def test_each_change_of_the_source(self):
        tokens, _ = MUTATE.tokenize(SOURCE)
        mutants = MUTATE.mutants_of("src/x.cpp", SOURCE, MUTATE.find_enums(tokens))
        got = {m.key.removeprefix("src/x.cpp, "): (m.replacement, m.windows_only)
               for m in mutants}
        self.assertEqual(len(got), len(mutants), "two changes share a name")
        for name, replacement, windows in EXPECTED:
            with self.subTest(name):
                self.assertIn(name, got)
                self.assertEqual(got[name], (replacement, windows))
        expected = {name for name, _, _ in EXPECTED}
        self.assertEqual(sorted(set(got) - expected), [], "changes not expected")

    def test_the_span_replaced_is_the_token_or_statement_named(self):
        tokens, _ = MUTATE.tokenize(SOURCE)
        for m in MUTATE.mutants_of("src/x.cpp", SOURCE, MUTATE.find_enums(tokens)):
            with self.subTest(m.key):
                span = SOURCE[m.start:m.end]
                if m.change.startswith("delete statement"):
                    self.assertEqual(" ".join(span.split()), m.line_text)
                elif m.change.startswith("'"):
                    self.assertEqual(span, m.change.split("'")[1])
                self.assertIn(span, SOURCE.split("\n")[m.line - 1])


# A source with CR LF line ends and a byte that is not UTF-8 in a comment:
# the copy and every file the tool writes back must keep both.
CRLF_SOURCE = b"int f(int n) {\r\n    // \xb0\xa1\r\n    return n + 1;\r\n}\r\n"


class FakeBuild:
    """Stands for a build of the copy: build returns what it is given, and
    each call of build or run_suite first runs the hook given, if any."""

    def __init__(self, tree, status=0, output="", hook=None):
        self.tree = tree
        self.folder = tree.parent / "release"
        self.status, self.output, self.hook = status, output, hook

    def build(self):
        if self.hook:
            self.hook()
        return self.status, self.output, 0.0

    def run_suite(self):
        if self.hook:
            self.hook()
        return None


class Scratch(unittest.TestCase):
    """A working tree (root) and the tool's folder beside it."""

    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="wordfilter-mutate-")
        self.addCleanup(scratch.cleanup)
        self.root = Path(scratch.name) / "work"
        # Whatever the tool takes for the working tree is this one.
        saved = MUTATE.ROOT
        self.addCleanup(setattr, MUTATE, "ROOT", saved)
        MUTATE.ROOT = self.root
        self.tree = Path(scratch.name) / "mutation" / "tree"
        (self.root / "src").mkdir(parents=True)
        self.source = self.root / "src" / "f.cpp"
        self.source.write_bytes(CRLF_SOURCE)
        (self.root / "CMakeLists.txt").write_bytes(b"project(x)\n")

    def mutant(self, change="delete statement"):
        mutants, texts = MUTATE.all_mutants(self.tree)
        chosen = [m for m in mutants if m.change == change]
        self.assertEqual(len(chosen), 1, [m.key for m in mutants])
        return chosen[0], texts[chosen[0].path]


    def check_failed_build(self, mutant, original, status, output, error):
        """Tries mutant with a build that fails so: error is what the
        change that did not build must show, or None if the run must stop."""
        build = FakeBuild(self.tree, status, output)
        if error is None:
            with self.assertRaises(MUTATE.StepFailed):
                MUTATE.try_mutant(mutant, original, build)
        else:
            outcome = MUTATE.try_mutant(mutant, original, build)
            self.assertEqual((outcome.result, outcome.by), ("uncompiled", error))


class Copy(Scratch):
    def test_the_copy_holds_the_named_files_byte_for_byte(self):
        MUTATE.copy_tree(self.root, self.tree, ["src/f.cpp", "CMakeLists.txt"])
        self.assertEqual((self.tree / "src" / "f.cpp").read_bytes(), CRLF_SOURCE)
        self.assertEqual((self.tree / "CMakeLists.txt").read_bytes(), b"project(x)\n")

    def test_a_file_no_longer_named_leaves_the_copy(self):
        MUTATE.copy_tree(self.root, self.tree, ["src/f.cpp", "CMakeLists.txt"])
        MUTATE.copy_tree(self.root, self.tree, ["CMakeLists.txt"])
        self.assertFalse((self.tree / "src").exists())

    def test_a_folder_the_tool_did_not_make_is_left_alone(self):
        self.tree.mkdir(parents=True)
        mine = self.tree / "mine.txt"
        mine.write_bytes(b"a developer's file\n")
        with self.assertRaises(MUTATE.StepFailed):
            MUTATE.copy_tree(self.root, self.tree, ["CMakeLists.txt"])
        self.assertEqual(mine.read_bytes(), b"a developer's file\n")

    def test_a_change_is_made_in_the_copy_and_undone_there(self):
        MUTATE.copy_tree(self.root, self.tree, ["src/f.cpp"])
        copied = self.tree / "src" / "f.cpp"
        mutant, original = self.mutant()
        seen = []
        build = FakeBuild(self.tree, hook=lambda: seen.append(copied.read_bytes()))
        outcome = MUTATE.try_mutant(mutant, original, build)
        self.assertEqual(outcome.result, "survived")
        self.assertEqual(seen[0], CRLF_SOURCE.replace(b"return n + 1;", b"{}"))
        self.assertEqual(copied.read_bytes(), CRLF_SOURCE)

    def test_the_working_tree_is_never_written(self):
        MUTATE.copy_tree(self.root, self.tree, ["src/f.cpp"])
        mutant, original = self.mutant()
        error = f"{self.tree / 'src' / 'f.cpp'}:3:5: error: no\n"

        def edit():  # the developer edits the file while the change is tested
            with open(self.source, "ab") as file:
                file.write(b"// edited\r\n")

        for status, output in ((0, ""), (2, error)):
            with self.subTest(status=status):
                MUTATE.try_mutant(mutant, original,
                                  FakeBuild(self.tree, status, output, hook=edit))
        # Tested and built, then built alone: three edits, all kept.
        self.assertEqual(self.source.read_bytes(), CRLF_SOURCE + b"// edited\r\n" * 3)


# Each failed build: its status (None: timed out), the compiler's output
# (FILE is the changed file's path, REL that path from the build folder),
# and what the tool must make of it: the error it names for a change that
# did not build, or None when the run must stop.
FAILED_BUILDS = [
    ("error in the changed file", 2, "FILE:3:12: error: expected ';' before '}' token\n",
     "expected ';' before '}' token"),
    ("error named from the build folder", 2, "REL:3:5: error: 'x' was not declared\n",
     "'x' was not declared"),
    ("fatal error in the changed file", 2, "FILE:1:10: fatal error: y.h: No such file\n",
     "y.h: No such file"),
    ("coloured error", 2, "\x1b[01m\x1b[KFILE:3:5:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: "
     "\x1b[m\x1b[Kbad\n", "bad"),
    ("a warning in the changed file, an error elsewhere", 2,
     "FILE:3:5: warning: unused\nOTHER:1:1: error: broken\n", None),
    ("error in another file", 2, "OTHER:7:1: error: expected declaration\n", None),
    ("the changed name in a message, not as the file", 2,
     "OTHER:7:1: error: FILE:3 is not here\n", None),
    ("linker error", 2, "/usr/bin/ld: f.o: undefined reference to `g'\n", None),
    ("disk full", 2, "make[2]: *** No space left on device\n", None),
    ("timed out", None, "", None),
]


class FailedBuild(Scratch):
    def test_only_an_error_in_the_changed_file_counts_as_not_built(self):
        MUTATE.copy_tree(self.root, self.tree, ["src/f.cpp"])
        mutant, original = self.mutant()
        changed = self.tree / "src" / "f.cpp"
        other = self.tree / "src" / "g.cpp"
        folder = self.tree.parent / "release"
        for name, status, output, error in FAILED_BUILDS:
            output = (output.replace("REL", os.path.relpath(changed, folder))
                      .replace("FILE", str(changed)).replace("OTHER", str(other)))
            with self.subTest(name):
                self.check_failed_build(mutant, original, status, output, error)
                self.assertEqual(changed.read_bytes(), CRLF_SOURCE)


class FailedBuildOfAHeader(Scratch):
    """A change to a header can break a file that includes it, directly or
    through another header."""

    def setUp(self):
        super().setUp()
        files = {"src/a/h.h": b"constexpr int N = 1;\n",
                 "src/a/g.h": b'#include "a/h.h"\n',
                 "src/user.cpp": b'#include "a/g.h"\nstatic_assert(N, "");\n',
                 "src/other.h": b"int other();\n",
                 "tests/t.cpp": b'#include "other.h"\n'}
        for name, data in files.items():
            (self.root / name).parent.mkdir(parents=True, exist_ok=True)
            (self.root / name).write_bytes(data)
        MUTATE.copy_tree(self.root, self.tree, list(files))

    def test_an_error_in_a_file_that_includes_the_header_counts_as_not_built(self):
        mutant, original = self.mutant("'1' -> '2'")
        self.assertEqual(mutant.path, "src/a/h.h")
        rows = [("user.cpp", "user.cpp: static assertion failed"),
                ("a/g.h", "g.h: static assertion failed"),
                ("other.h", None), ("../tests/t.cpp", None)]
        for name, error in rows:
            with self.subTest(name):
                output = f"{self.tree / 'src' / name}:2:1: error: static assertion failed\n"
                self.check_failed_build(mutant, original, 2, output, error)


class Skipped(unittest.TestCase):
    """Tests that end with status 77 on the unchanged sources: the build
    gives them the skip code 77 but under CI, where it gives none."""

    def build(self, skip_code):
        build = MUTATE.Build("release", Path("."), Path("."), 1)
        env = dict(os.environ)
        build.suite = [
            MUTATE.SuiteTest("passes", [sys.executable, "-c", ""], ".", env, skip_code),
            MUTATE.SuiteTest("skips", [sys.executable, "-c", "raise SystemExit(77)"], ".", env,
                             skip_code),
        ]
        return build

    def test_a_test_that_ends_with_its_skip_code_is_named_and_left_out(self):
        build = self.build("77")
        build.time_suite()
        self.assertEqual([t.name for t in build.suite], ["passes"])
        self.assertEqual(build.skipped, ["skips"])

    def test_without_a_skip_code_77_stops_the_run(self):
        with self.assertRaises(MUTATE.StepFailed):
            self.build(None).time_suite()

    def test_the_skip_code_under_a_change_catches_it(self):
        build = self.build("77")
        build.suite = build.suite[1:]
        self.assertEqual(build.run_suite(), "skips")

if __name__ == "__main__":
    MUTATE = load(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
