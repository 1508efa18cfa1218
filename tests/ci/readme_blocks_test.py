#!/usr/bin/env python3
"""Checks .ci/readme_blocks.py, which turns the README's blocks marked
```sh ci into the script that CI runs: only the marked blocks run, in
document order; a wrong number of them fails; a failure in a chain of
commands stops the script with its status; a line where the status check
would land inside a compound command, or miss a failure, is refused and
named.

usage: readme_blocks_test.py README_BLOCKS README

Each case writes a small Markdown file, makes the script from it and runs
the script with bash in a scratch folder, where the blocks' commands
record what ran in the file ran.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = README = None


def fence(info, *lines):
    return "\n".join([f"```{info}", *lines, "```", ""])


def ran(name):
    return f"echo {name} >>ran"


def generate(markdown, count=2):
    """Makes the script from markdown: its exit status, standard output
    and standard error."""
    with tempfile.TemporaryDirectory(prefix="wordfilter-readme-") as folder:
        path = os.path.join(folder, "README.md")
        with open(path, "w", encoding="utf-8") as file:
            file.write(markdown)
        done = subprocess.run([sys.executable, SCRIPT, path, str(count)], capture_output=True,
                              text=True, check=False, timeout=120)
    return done.returncode, done.stdout, done.stderr


def run(markdown, count=2):
    """Makes the script from markdown and runs it: its exit status, what
    ran, and its standard error."""
    status, script, error = generate(markdown, count)
    if status != 0:
        raise AssertionError(f"readme_blocks.py failed with status {status}: {error}")
    with tempfile.TemporaryDirectory(prefix="wordfilter-readme-") as folder:
        done = subprocess.run(["bash", "-c", script], cwd=folder, capture_output=True, text=True,
                              check=False, timeout=120)
        path = os.path.join(folder, "ran")
        names = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as file:
                names = file.read().split()
    return done.returncode, names, done.stderr


class MarkedBlocks(unittest.TestCase):
    def test_only_marked_blocks_run_in_order(self):
        cases = [
            ("two marked blocks", fence("sh ci", ran("build")) + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("an install block above them",
             "## Install\n" + fence("sh", ran("install")) + "## Build\n"
             + fence("sh ci", ran("build")) + "text\n" + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("other fences between them",
             fence("console", "$ " + ran("console")) + fence("sh ci", ran("build"))
             + fence("bash ci", ran("bash")) + fence("sh cix", ran("cix"))
             + fence("shci", ran("shci")) + fence("sh ci x", ran("more")) + fence("", ran("plain"))
             + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("a fence line with an info string inside a block, which does not close it",
             fence("text", "```sh ci", ran("shown")) + fence("sh ci", ran("build"))
             + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("backticks with a backtick after them, which open no block",
             "```sh `ci`\n" + fence("sh ci", ran("build")) + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("a marked fence shown inside a longer fence",
             "````markdown\n" + fence("sh ci", ran("shown")) + "````\n"
             + fence("sh ci", ran("build")) + fence("sh ci", ran("test")),
             ["build", "test"]),
            ("several lines a block, and a tilde fence",
             fence("sh ci", ran("one"), "", "# a comment", ran("two"))
             + "~~~sh ci\n" + ran("three") + "\n~~~\n",
             ["one", "two", "three"]),
        ]
        for name, markdown, expected in cases:
            with self.subTest(name):
                status, names, error = run(markdown)
                self.assertEqual((status, names), (0, expected), error)

    def test_an_install_block_above_build_changes_nothing_that_runs(self):
        with open(README, encoding="utf-8") as file:
            readme = file.read()
        install = re.search(r"^## Install\n.*?(?=^## )", readme, re.M | re.S).group()
        install += fence("sh", "sudo apt install ./wordfilter_1.0.0_amd64.deb") + "\n"
        moved = readme.replace(install, "").replace("## Build and run\n",
                                                     install + "## Build and run\n")
        self.assertNotEqual(moved, readme)
        commands = []
        for markdown in (readme, moved):
            status, script, error = generate(markdown)
            self.assertEqual(status, 0, error)
            # What runs, without the lines this script adds (their line
            # numbers change).
            commands.append([line for line in script.splitlines()
                             if not line.startswith(("echo '-- ", "status=$?"))])
        self.assertEqual(commands[0], commands[1])
        self.assertEqual(len([line for line in commands[0] if line.startswith("cmake")]), 2)

    def test_a_wrong_number_of_marked_blocks_fails(self):
        block = fence("sh ci", ran("block"))
        for found, expected in [(0, 2), (1, 2), (3, 2), (2, 1)]:
            with self.subTest(found=found, expected=expected):
                status, script, error = generate(fence("sh", "true") + block * found, expected)
                self.assertNotEqual(status, 0)
                self.assertEqual(script, "")
                self.assertIn(f"{found} blocks marked ```sh ci, expected {expected}", error)


class Status(unittest.TestCase):
    def test_a_failure_stops_the_script_with_its_status(self):
        cases = [
            ("in the middle of a chain",
             [ran("one"), f"true && (exit 3) && {ran('two')}", ran("three")], 3, 3, ["one"]),
            ("at the start of a chain", [f"(exit 4) && {ran('one')}", ran("two")], 2, 4, []),
            ("after ||", [f"false || (exit 5) && {ran('one')}", ran("two")], 2, 5, []),
            ("in a pipeline", ["(exit 6) | cat", ran("one")], 2, 6, []),
            ("a chain over two lines", [f"{ran('one')} &&", "(exit 7)", ran("two")], 3, 7, ["one"]),
        ]
        for name, lines, line, want, names in cases:
            with self.subTest(name):
                # The block's first line is line 2 of the file.
                status, got, error = run(fence("sh ci", *lines) + fence("sh ci", ran("next")))
                self.assertEqual((status, got), (want, names), error)
                self.assertIn(f"README.md:{line}: failed with status {want}", error)

    def test_lines_that_fail_nothing_run_to_the_end(self):
        lines = ['echo "a; b" \'c & d\' >/dev/null && ' + ran("quoted"),
                 f"echo x 2>&1 | cat >/dev/null && {ran('redirected')}",
                 f"(cd . && {ran('subshell')})",
                 f"x=$(echo done) && [[ -n $x && -n done ]] && {ran('substituted')}",
                 f"! false && cat <<<'x' >/dev/null && {ran('here-string')} # a; comment",
                 f"{ran('continued')} \\", "  && true"]
        status, names, error = run(fence("sh ci", *lines) + fence("sh ci", ran("next")))
        self.assertEqual(status, 0, error)
        self.assertEqual(names, ["quoted", "redirected", "subshell", "substituted",
                                 "here-string", "continued", "next"])


class Refused(unittest.TestCase):
    def test_a_line_the_check_cannot_follow_is_refused_and_named(self):
        compound, parse = "belongs to a compound command", "bash cannot parse it on its own"
        hidden = "would keep the status of what comes before it from being checked"
        cases = [
            ("if true; then", compound),
            ("for x in a b; do", compound),
            ("while true; do", compound),
            ("until false; do", compound),
            ("case x in", compound),
            ("select x in a; do", compound),
            ("{", compound),
            ("{ true; }", compound),
            ("((x = 1))", compound),
            ("then", compound),
            ("else", compound),
            ("fi", compound),
            ("done", compound),
            ("if true; then true; fi", compound),
            ("true && if true; then true; fi", compound),
            ("coproc true", compound),
            ("f() {", "a function definition"),
            ("function f {", "'function' " + compound),
            ("cat <<EOF", "a here-document's lines would be taken for commands"),
            ("false && true; true", "';' " + hidden),
            ("echo 'a' && true; true", "';' " + hidden),
            ("sleep 1 &", "'&' " + hidden),
            ("(", parse),
            ("true && (true", parse),
            ("echo 'not closed", parse),
        ]
        for line, reason in cases:
            with self.subTest(line):
                block = fence("sh ci", ran("before"), line, ran("after"), "fi", "done", "}")
                status, script, error = generate(block + fence("sh ci", "true"))
                self.assertNotEqual(status, 0, script)
                self.assertIn(f"line 3: {line}: ", error)
                self.assertIn(reason, error)

    def test_a_marked_block_never_closed_is_refused(self):
        markdown = fence("sh ci", ran("build")) + fence("sh ci", ran("test")) + "```sh ci\ntrue\n"
        status, script, error = generate(markdown)
        self.assertNotEqual(status, 0, script)
        self.assertIn("line 7: the block marked sh ci is never closed", error)

    def test_a_block_that_ends_inside_a_command_is_refused(self):
        for end in ("\\", "&&", "||", "|"):
            with self.subTest(end):
                block = fence("sh ci", ran("before"), f"true {end}")
                status, script, error = generate(block + fence("sh ci", "true"))
                self.assertNotEqual(status, 0, script)
                self.assertIn(f"line 3: the block ends inside a command: true {end}", error)


if __name__ == "__main__":
    SCRIPT, README = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
