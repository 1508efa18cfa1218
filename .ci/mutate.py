#!/usr/bin/env python3
"""Mutation testing of src/: seeds one small change at a time into the
program's sources, rebuilds, and runs the tests that exercise src/. A
change that leaves every test green is a survivor. Survivors that cannot
change what the program does are listed, each with its reason, in
.ci/mutation_harmless.txt, and so are the changes that overrun memory:
what those do in the release build depends on what lies past the
overrun, so they are judged by the suite built with AddressSanitizer
alone, which must catch them. Any other survivor fails the run, and so
does a listed change that the tests now catch or that no longer exists.

The changes (a flipped comparison, a moved bound, && for ||, a constant
one off, a dropped !, a deleted statement, true for false, a swapped
return value) are found by .ci/mutation_changes.py, which
reads the C++ through .ci/cpp_scanner.py. Lines compiled only for
Windows are not judged here: the Linux build does not compile them (the
Windows step tests that build).

The changes are made in a copy of the working tree as it is when the run
starts (DIR/tree; DIR is --build-dir), built in DIR/release and
DIR/asan with warnings allowed. The working tree is only read: an edit
made during a run is kept, and a run that is killed leaves it as it was.
A change counts as "did not build" only when a compiler error names the
file it changed or a file that includes it; any other failed build, a
build that times out, and a test that fails on the unchanged sources
(under CI, where the build lets no test be skipped, a skipped one too)
fail the run.

usage:
  mutate.py [--only REGEX | --listed] [--build-dir DIR] [--jobs N]
  mutate.py --list      print every change, one per line, and stop
"""
import argparse
import json
import os
import re
import signal
import stat
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

# The working tree is only read: no bytecode of the modules below goes
# into .ci/.
sys.dont_write_bytecode = True
from cpp_scanner import find_enums, included_names, tokenize  # noqa: E402
from mutation_changes import Mutant, mutants_of  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent

LIST_FILE = ROOT / ".ci" / "mutation_harmless.txt"
DEFAULT_BUILD_DIR = "build/mutation"
# The file that marks a folder as the tool's copy, which it may rewrite.
TREE_MARK = ".mutation-tree"

# Tests that exercise no line of src/, left out of the suite:
# manual_page* check the manual pages' text, program_preset how the
# program preset configures and links, and ci_* CI's own scripts.
NOT_SRC_TESTS = re.compile(r"manual_page.*|program_preset|ci_.*")

# A test that passes in BASE seconds gets this long under a change before
# it counts as hung (and the change as caught). A build gets BUILD_TIMEOUT.
TIMEOUT_FACTOR = 10
TIMEOUT_MIN = 10.0
BUILD_TIMEOUT = 1200


# --------------------------------------------------------------------------
# The sources and their changes (.ci/mutation_changes.py makes them).

def read_source(path):
    """The text of a source file, decoded so that write_source gives back
    the same bytes: line ends and any byte that is not UTF-8 are kept."""
    return path.read_bytes().decode("utf-8", "surrogateescape")


def write_source(path, text):
    path.write_bytes(text.encode("utf-8", "surrogateescape"))


SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc")


def all_mutants(tree):
    """Every change of tree's src/, and each file's text keyed by its path
    (relative to tree, with forward slashes). tree is only read."""
    files = sorted(p for p in (tree / "src").rglob("*") if p.suffix in SOURCE_SUFFIXES)
    texts = {p.relative_to(tree).as_posix(): read_source(p) for p in files}
    enums = {}
    for text in texts.values():
        enums.update(find_enums(tokenize(text)[0]))
    mutants = []
    for path, text in texts.items():
        mutants.extend(mutants_of(path, text, enums))
    return mutants, texts


# --------------------------------------------------------------------------
# The copy the changes are made in.

def working_files(root):
    """The files of root's working tree that git tracks or would track
    (those not ignored), relative to root. A tracked file deleted from
    the working tree is left out."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], cwd=root, capture_output=True,
                                check=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        raise StepFailed(f"git cannot list the files of {root}: {error}") from error
    names = {os.fsdecode(name) for name in listed.split(b"\0") if name}
    return sorted(name for name in names if (root / name).is_file())


def copy_tree(root, tree, names):
    """Makes tree hold the named files of root, byte for byte, and nothing
    else. A file whose bytes are already there is not rewritten, so that a
    build of the copy stays incremental. tree must be new or marked as a
    copy this tool made: nothing else is ever removed."""
    if tree.exists() and any(tree.iterdir()) and not (tree / TREE_MARK).is_file():
        raise StepFailed(f"{tree} is not a copy this tool made ({TREE_MARK} is missing); "
                         "move it away or name another --build-dir")
    tree.mkdir(parents=True, exist_ok=True)
    (tree / TREE_MARK).write_bytes(b"")
    for name in names:
        source, target = root / name, tree / name
        data = source.read_bytes()
        if not target.is_file() or target.read_bytes() != data:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
        target.chmod(stat.S_IMODE(source.stat().st_mode))
    keep = set(names) | {TREE_MARK}
    for path in sorted(tree.rglob("*"), reverse=True):
        if path.is_file() or path.is_symlink():
            if path.relative_to(tree).as_posix() not in keep:
                path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()


# --------------------------------------------------------------------------
# The list of survivors.
#
# Each entry names a change by its file, its function, the text of its
# line and what it does (and #N when the same change recurs on the same
# text), under a line giving its group and reason:
#   why: REASON    the change cannot alter what the program does
#   asan: REASON   the change overruns memory, so the release build may
#                  or may not show it (that depends on what lies past the
#                  overrun); it is judged in the suite built with
#                  AddressSanitizer (the asan preset), which must catch it
# A reason may go on over lines that start with "+ ".

ENTRY_RE = re.compile(r"^(\S+), (\S+): `(.*)` (.+?)(?: #(\d+))?$")


@dataclass
class Listing:
    group: str   # "why" or "asan"
    reason: str


def read_list(path):
    """Returns {key: Listing} from the list file, and its problems."""
    listed = {}
    current = None
    problems = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        group, colon, reason = line.partition(":")
        if colon and group in ("why", "asan"):
            current = Listing(group, reason.strip())
            continue
        if line.startswith("+ ") and current is not None:
            current.reason += " " + line[2:].strip()
            continue
        if not ENTRY_RE.match(line) or current is None:
            problems.append(f"{path.name}:{number}: not an entry under a 'why:' or 'asan:' "
                            f"line: {raw}")
        elif line in listed:
            problems.append(f"{path.name}:{number}: listed twice: {raw}")
        else:
            listed[line] = current
    return listed, problems



# --------------------------------------------------------------------------
# Building and running the suite.

class StepFailed(Exception):
    """The run cannot give a verdict: it says why."""


class Interrupted(Exception):
    pass


def on_signal(signum, frame):
    raise Interrupted(f"signal {signum}")


def run_quiet(command, cwd=None, env=None, timeout=None):
    """Runs command in a process group of its own; on timeout the whole
    group is killed. Returns (status or None on timeout, output, seconds)."""
    began = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
        status = process.returncode
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        status = None
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        raise
    return status, output.decode(errors="replace"), time.monotonic() - began


# A compiler's error line: FILE:LINE[:COLUMN]: [fatal ]error: WHAT
ERROR_RE = re.compile(r"^(?P<file>[^\s:][^:\n]*):\d+(?::\d+)?: (?:fatal )?error: (?P<what>.*)$",
                      re.M)
COLOUR_RE = re.compile(r"\x1b\[[0-9;]*[mK]")


def includers(tree, path):
    """path and every source of tree that includes it, directly or through
    another: a change to a header can break the code of a file that
    includes it (a static_assert on a constant it defines). An included
    name stands for every file of tree whose path ends with it."""
    sources = [p for p in tree.rglob("*") if p.suffix in SOURCE_SUFFIXES and p.is_file()]
    included_by = {}
    for source in sources:
        for name in included_names(read_source(source)):
            for target in sources:
                if target.as_posix().endswith("/" + name):
                    included_by.setdefault(target.resolve(), set()).add(source.resolve())
    found = {path.resolve()}
    todo = [path.resolve()]
    while todo:
        for source in included_by.get(todo.pop(), ()):
            if source not in found:
                found.add(source)
                todo.append(source)
    return found


def error_in(output, path, cwd, tree):
    """The first compiler error in output that names the file at path or a
    file that includes it (a relative name is taken from cwd), or None if
    no error names one."""
    files = None
    for match in ERROR_RE.finditer(COLOUR_RE.sub("", output)):
        named = (cwd / match["file"]).resolve()
        if named == path.resolve():
            return match["what"].strip()[:100]
        files = includers(tree, path) if files is None else files
        if named in files:
            return f"{Path(match['file']).name}: {match['what'].strip()}"[:100]
    return None


@dataclass
class SuiteTest:
    name: str
    command: list
    cwd: str
    env: dict
    skip_code: str = None  # ctest's SKIP_RETURN_CODE, which the build sets but under CI
    base: float = 0.0


class Build:
    """A build folder of the copy, configured from a preset with warnings
    allowed, and the suite it runs."""

    def __init__(self, preset, tree, folder, jobs):
        self.preset = preset
        self.tree = tree
        self.folder = folder
        self.jobs = jobs
        self.targets = ["all"]
        self.suite = []
        self.skipped = []

    def prepare(self):
        """Configures and builds the unchanged copy, finds the suite and
        times it; raises StepFailed if any of that fails."""
        status, output, _ = run_quiet(
            ["cmake", "--preset", self.preset, "-B", str(self.folder),
             # A change that only draws a warning is still a change to test.
             "-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF",
             # The test programs are not run at build time to list their
             # tests: a change could crash them there.
             "-DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST"], cwd=self.tree)
        if status != 0:
            raise StepFailed(f"configuring {self.folder} failed:\n{output}")
        status, output, _ = self.build()
        if status != 0:
            raise StepFailed(f"the unchanged sources do not build in {self.folder}:\n{output}")
        self.discover()
        self.targets = self.programs()
        self.time_suite()

    def build(self):
        """Builds the suite's programs: (status or None on timeout, output,
        seconds)."""
        return run_quiet(["cmake", "--build", str(self.folder), "-j", str(self.jobs),
                          "--target", *self.targets], cwd=self.folder, timeout=BUILD_TIMEOUT)

    def discover(self):
        """The ctest tests that exercise src/; each GoogleTest program
        once, stopping at its first failure, in place of a test per case."""
        status, output, _ = run_quiet(["ctest", "--test-dir", str(self.folder),
                                       "--show-only=json-v1"], cwd=self.folder)
        if status != 0:
            raise StepFailed(f"ctest could not list the tests of {self.folder}:\n{output}")
        suite = {}
        for test in json.loads(output)["tests"]:
            if NOT_SRC_TESTS.fullmatch(test["name"]):
                continue
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            env = dict(os.environ)
            for assignment in properties.get("ENVIRONMENT", []):
                name, _, value = assignment.partition("=")
                env[name] = value
            command = test["command"]
            cwd = properties.get("WORKING_DIRECTORY", str(self.folder))
            if any(a.startswith("--gtest_filter=") for a in command):
                program = command[0]
                if program not in suite:
                    suite[program] = SuiteTest(
                        Path(program).name,
                        [program, "--gtest_fail_fast", "--gtest_brief=1"], cwd, env)
            else:
                suite[test["name"]] = SuiteTest(test["name"], command, cwd, env,
                                                properties.get("SKIP_RETURN_CODE"))
        if not suite:
            raise StepFailed(f"ctest lists no test in {self.folder} that exercises src/")
        self.suite = list(suite.values())

    def programs(self):
        """The targets the suite runs: every program of the build folder
        that a test's command names."""
        targets = set()
        for test in self.suite:
            for word in test.command:
                p = Path(word)
                if p.is_absolute() and p.is_relative_to(self.folder) and os.access(p, os.X_OK):
                    targets.add(p.name)
        return sorted(targets) or ["all"]

    def time_suite(self):
        """Runs the suite on the unchanged sources, which must pass, and
        orders it fastest first. A test that ends with its skip code (a
        tool it needs is missing) is left out of the suite, and named.
        Under CI the build gives no test a skip code: the run fails."""
        kept = []
        for test in self.suite:
            status, output, seconds = run_quiet(test.command, cwd=test.cwd, env=test.env,
                                                timeout=600)
            if test.skip_code is not None and str(status) == str(test.skip_code):
                self.skipped.append(test.name)
            elif status != 0:
                raise StepFailed(f"{test.name} fails on the unchanged sources in "
                                 f"{self.folder}:\n{output}")
            else:
                test.base = seconds
                kept.append(test)
        self.suite = sorted(kept, key=lambda t: t.base)

    def run_suite(self):
        """Runs the suite until a test fails. Returns None if every test
        passed, else what caught the change. Any status but 0 fails: each
        test passed on the unchanged sources."""
        for test in self.suite:
            limit = max(TIMEOUT_MIN, TIMEOUT_FACTOR * test.base)
            status, _, _ = run_quiet(test.command, cwd=test.cwd, env=test.env, timeout=limit)
            if status is None:
                return f"{test.name} (hung, killed after {limit:.0f} s)"
            if status != 0:
                return test.name
        return None


# --------------------------------------------------------------------------
# Running the changes.

def plural(count, noun):
    """COUNT NOUN, with an s unless COUNT is 1."""
    return f"{count} {noun}" if count == 1 else f"{count} {noun}s"


def select(mutants, listed, args):
    """The mutants to run and a sentence saying how they were chosen."""
    runnable = [m for m in mutants if not m.windows_only]
    if args.only:
        pattern = re.compile(args.only)
        return [m for m in runnable if pattern.search(m.key)], f"matching {args.only!r}"
    if args.listed:
        return [m for m in runnable if m.key in listed], "the listed ones"
    return runnable, "every change"


@dataclass
class Outcome:
    mutant: Mutant
    result: str            # "caught", "survived", "uncompiled"
    by: str = ""
    build_seconds: float = 0.0
    test_seconds: float = 0.0


def try_mutant(mutant, original, build):
    """Builds and tests one change in the copy; the copy's file is restored
    whatever happens. Raises StepFailed when the build fails for another
    reason than a compiler error in the changed file."""
    path = build.tree / mutant.path
    try:
        write_source(path, original[:mutant.start] + mutant.replacement + original[mutant.end:])
        status, output, build_seconds = build.build()
        if status is None:
            raise StepFailed(f"building {mutant.key} took over {BUILD_TIMEOUT} s:\n{output}")
        if status != 0:
            error = error_in(output, path, build.folder, build.tree)
            if error is None:
                raise StepFailed(f"building {mutant.key} failed, and no compiler error names "
                                 f"{mutant.path} or a file that includes it; the change is not "
                                 f"what broke it:\n{output}")
            return Outcome(mutant, "uncompiled", error, build_seconds=build_seconds)
        began = time.monotonic()
        by = build.run_suite()
        return Outcome(mutant, "caught" if by else "survived", by or "", build_seconds,
                       time.monotonic() - began)
    finally:
        write_source(path, original)


def report_progress(number, total, outcome, tag=""):
    word = {"survived": "SURVIVED", "uncompiled": "no build"}.get(outcome.result, "caught  ")
    detail = ""
    if outcome.by:
        detail = f" ({outcome.by})" if outcome.result == "uncompiled" else f" by {outcome.by}"
    print(f"[{tag}{number:3}/{total}] {word} {outcome.build_seconds + outcome.test_seconds:5.1f} s "
          f"{outcome.mutant.key}{detail}", flush=True)


def run_all(chosen, listed, originals, tree, args):
    """Runs chosen in the release build, then those listed in the asan
    group in the sanitizer build, whatever the release build made of
    them. Returns (outcomes, asan outcomes)."""
    folder = args.build_dir
    release = Build("release", tree, folder / "release", args.jobs)
    release.prepare()
    print("mutation: suite, fastest first: " +
          ", ".join(f"{t.name} {t.base:.2f} s" for t in release.suite), flush=True)
    if release.skipped:
        print("mutation: skipped here (a tool they need is missing), so not run: " +
              ", ".join(release.skipped), flush=True)
    outcomes = []
    for number, mutant in enumerate(chosen, start=1):
        outcomes.append(try_mutant(mutant, originals[mutant.path], release))
        report_progress(number, len(chosen), outcomes[-1])
    asan_outcomes = []
    under_asan = [o.mutant for o in outcomes if o.result != "uncompiled" and
                  o.mutant.key in listed and listed[o.mutant.key].group == "asan"]
    if under_asan:
        sanitized = Build("asan", tree, folder / "asan", args.jobs)
        sanitized.prepare()
        for number, mutant in enumerate(under_asan, start=1):
            asan_outcomes.append(try_mutant(mutant, originals[mutant.path], sanitized))
            report_progress(number, len(under_asan), asan_outcomes[-1], "asan ")
    return outcomes, asan_outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--only", help="run only the changes whose name matches this regex")
    mode.add_argument("--listed", action="store_true",
                      help="run only the changes of the list, to check it against the tests")
    mode.add_argument("--list", action="store_true", help="print every change and stop")
    parser.add_argument("--build-dir", type=Path, default=Path(DEFAULT_BUILD_DIR),
                        help="the folder of the copy and its builds (default %(default)s)")
    parser.add_argument("--list-file", type=Path, default=LIST_FILE)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    args.list_file = args.list_file.resolve()
    args.build_dir = (ROOT / args.build_dir).resolve()

    if args.list:
        mutants, _ = all_mutants(ROOT)
        for m in mutants:
            print(("[windows] " if m.windows_only else "") + m.key)
        print(f"{len(mutants)} changes, {sum(m.windows_only for m in mutants)} "
              f"on lines compiled only for Windows", file=sys.stderr)
        return 0

    listed, problems = read_list(args.list_file)
    if problems:
        print("\n".join(problems))
        return 1
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, on_signal)
    began = time.monotonic()
    try:
        tree = args.build_dir / "tree"
        copy_tree(ROOT, tree, working_files(ROOT))
        mutants, originals = all_mutants(tree)
        chosen, how = select(mutants, listed, args)
        print(f"mutation: {len(mutants)} changes in {len(originals)} files of src/; "
              f"running {len(chosen)}: {how}", flush=True)
        if not chosen:
            print("mutation: no change to run; a run that tests nothing proves nothing")
            return 1
        result = run_all(chosen, listed, originals, tree, args)
    except (StepFailed, Interrupted) as stop:
        print(f"mutation: stopped: {stop}")
        return 1
    return judge(mutants, result, listed, args, time.monotonic() - began)


def judge(mutants, result, listed, args, seconds):
    """Prints what failed and the score; returns the exit status."""
    outcomes, asan_outcomes = result
    by_key = {o.mutant.key: o for o in outcomes}
    existing = {m.key: m for m in mutants}
    compiled = [o for o in outcomes if o.result != "uncompiled"]
    asan_group = {k for k, listing in listed.items() if listing.group == "asan"}
    # The asan group's verdicts come from the sanitizer build alone.
    caught = [o for o in compiled if o.result == "caught" and o.mutant.key not in asan_group]
    survivors = [o for o in compiled if o.result == "survived"]
    unlisted = [o for o in survivors if o.mutant.key not in listed]
    harmless = [o for o in survivors if o.mutant.key in listed and
                listed[o.mutant.key].group == "why"]
    sanitized = [o for o in asan_outcomes if o.result == "caught"]
    unsanitized = [o for o in asan_outcomes if o.result != "caught"]
    now_caught = [o for o in caught if o.mutant.key in listed]
    stale = [k for k in listed if k not in existing or existing[k].windows_only or
             (k in by_key and by_key[k].result == "uncompiled")]
    name = args.list_file.name
    problems = [
        (unlisted, f"survived and not listed in {name}; each needs a test that catches it "
         "(or, if it cannot change what the program does, an entry with its reason)",
         lambda o: f"{o.mutant.key}   (line {o.mutant.line})"),
        (now_caught, f"listed in {name}, caught now; remove from the list",
         lambda o: f"{o.mutant.key}   (caught by {o.by})"),
        (unsanitized, f"listed in {name} as caught under AddressSanitizer, not caught there",
         lambda o: f"{o.mutant.key}   ({o.result} in the asan build)"),
        (stale, f"listed in {name}, no change that builds any more; remove or update",
         lambda k: k),
    ]
    for items, title, show in problems:
        if items:
            print(f"\nmutation: changes {title}: {len(items)}")
            for item in items:
                print(f"  {show(item)}")
    windows = sum(m.windows_only for m in mutants)
    build_time = sum(o.build_seconds for o in outcomes + asan_outcomes)
    test_time = sum(o.test_seconds for o in outcomes + asan_outcomes)
    runs = len(outcomes) + len(asan_outcomes)
    print(f"\nmutation: {plural(runs, 'build')} of a change in {seconds / 60:.1f} min "
          f"({(build_time + test_time) / max(runs, 1):.1f} s each; {build_time / 60:.1f} min "
          f"building, {test_time / 60:.1f} min testing); {windows} changes on lines compiled "
          "only for Windows are not judged here")
    print(f"mutation: {len(compiled)} compiled, {len(caught) + len(sanitized)} caught "
          f"({len(sanitized)} by AddressSanitizer), {len(harmless)} listed as harmless, "
          f"{plural(len(unlisted), 'unlisted survivor')}; "
          f"{len(outcomes) - len(compiled)} did not build")
    failed = any(items for items, _, _ in problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
