#!/usr/bin/env python3
"""Checks which changes .ci/mutate.py seeds into a small C++ source: one
of each kind where the code has its token, none inside comments, string
literals or template brackets, none in a declaration, those under
#ifdef _WIN32 marked as such, and #N on a change that recurs on the same
text. A change the tool stops making would otherwise only shrink the
mutation step's count, and the step would stay green.

usage: mutate_test.py MUTATE_PY
"""
import importlib.util
import sys
import unittest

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
    spec = importlib.util.spec_from_file_location("mutate", path)
    module = importlib.util.module_from_spec(spec)
    sys.modules["mutate"] = module
    spec.loader.exec_module(module)
    return module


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


if __name__ == "__main__":
    MUTATE = load(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
