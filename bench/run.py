#!/usr/bin/env python3
"""Runs the benchmark on a built tree and prints its results in Markdown.

usage: run.py BUILD_DIR [--rounds N] [--runs N]

BUILD_DIR is a build of the "bench" preset (bench/run.sh makes it). The
script prints:

1. the matcher's cost for one word by the word's length (1 to 29), per
   pattern shape, with Google Benchmark's linear fit;
2. the whole process on the worst-case job (bench/make_job.py): wall time
   (hyperfine, median over every run), instructions executed (callgrind,
   total Ir) and peak resident memory (tests/e2e/peak_rss.cpp), for the
   program and the contenders, each against the static floor (a ratio, or
   for memory a difference).

Every contender must write the same report as the program (the floor: the
job's own bytes); the script stops with status 1 if one does not.
"""
import argparse
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

BENCH_DIR = Path(__file__).resolve().parent


def contenders(build):
    """The programs compared, as (name, command), the static floor first."""
    return [
        ("floor, static", [str(build / "bench" / "floor_static")]),
        ("floor, dynamic", [str(build / "bench" / "floor_dynamic")]),
        ("wordfilter (release preset)", [str(build / "wordfilter")]),
        ("C fnmatch loop, static", [str(build / "bench" / "fnmatch_loop")]),
        ("Python fnmatch", [sys.executable, str(BENCH_DIR / "fnmatch_job.py")]),
    ]


def run(command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def first_line(command):
    try:
        done = subprocess.run(command, capture_output=True, text=True, check=False)
    except OSError:
        return "?"
    text = (done.stdout or done.stderr).strip()
    return text.splitlines()[0] if text else "?"


def machine():
    """One line per fact about the machine and its tools."""
    cpu = "?"
    with open("/proc/cpuinfo", encoding="utf-8") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    system = "?"
    if Path("/etc/os-release").exists():
        fields = dict(
            line.rstrip("\n").split("=", 1)
            for line in Path("/etc/os-release").read_text(encoding="utf-8").splitlines()
            if "=" in line)
        system = fields.get("PRETTY_NAME", "?").strip('"')
    return [
        f"CPU: {cpu}, {os.cpu_count()} cores",
        f"OS: {system}, Linux {platform.release()}",
        f"Compilers: {first_line(['g++', '--version'])}; C library: "
        f"{first_line(['getconf', 'GNU_LIBC_VERSION'])}",
        f"Python: {platform.python_version()}; {first_line(['hyperfine', '--version'])}; "
        f"{first_line(['valgrind', '--version'])}",
        f"Environment of the runs: {len(os.environ)} variables, "
        f"{sum(len(k) + len(v) + 2 for k, v in os.environ.items())} bytes",
    ]


# --- The matcher alone -------------------------------------------------------


def matcher_costs(build):
    """Runs the Google Benchmark binary; returns its JSON report."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run([str(build / "bench" / "wordfilter_matcher_bench"), "--benchmark_min_time=0.05",
             f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
            stdout=subprocess.DEVNULL)
        return json.loads(Path(out.name).read_text(encoding="utf-8"))


def print_matcher(report):
    """Per shape: CPU time at lengths 1, 15 and 29, the growth from 15 to 29
    and the fitted cost per byte."""
    rows = {}
    for bench in report["benchmarks"]:
        family, _, tail = bench["name"].rpartition("/")
        shape = rows.setdefault(family, {})
        if tail.endswith("_BigO"):
            family = bench["name"][:-len("_BigO")]
            rows.setdefault(family, {})["fit"] = bench["cpu_coefficient"]
        elif tail.isdigit():
            shape[int(tail)] = bench["cpu_time"]
    print("| Matcher / pattern / words | 1 byte | 15 bytes | 29 bytes | "
          "29 vs 15 bytes | linear fit |")
    print("|---|---:|---:|---:|---:|---:|")
    for family, shape in rows.items():
        if 29 not in shape:
            continue
        print(f"| `{family}` | {shape[1]:.1f} ns | {shape[15]:.1f} ns | {shape[29]:.1f} ns | "
              f"{shape[29] / shape[15]:.2f}x | {shape.get('fit', float('nan')):.2f} N ns |")
    print()
    print("CPU time per word. A cost that grows at most linearly with the length "
          "gives at most 29/15 = 1.93x from 15 to 29 bytes; a quadratic one "
          "gives 3.7x.")


# --- The whole process -------------------------------------------------------


def check_reports(job, programs):
    """Runs each program once in job; all must write the program's report."""
    expected = None
    for name, command in programs:
        for stale in ("Output.txt",):
            (job / stale).unlink(missing_ok=True)
        stdout = run(command, cwd=job, stdout=subprocess.PIPE).stdout
        output = (job / "Output.txt").read_bytes()
        if name.startswith("floor"):
            ok = output == stdout == (job / "Input.txt").read_bytes()
        elif expected is None:
            expected = (output, stdout)
            ok = True
        else:
            ok = (output, stdout) == expected
        if not ok:
            sys.exit(f"run.py: {name} did not write the expected report")


def make_job(build):
    """Writes the worst-case job into a fresh folder of build; returns it."""
    job = build / "bench" / "job"
    shutil.rmtree(job, ignore_errors=True)
    job.mkdir(parents=True)
    run([sys.executable, str(BENCH_DIR / "make_job.py"), str(job)])
    return job


def callgrind(job, command):
    """Runs command in job under callgrind, its standard output and error
    captured. Returns the finished run and the total instructions executed,
    None if callgrind printed no count. The count is the same on every run
    in the same folder and environment, and grows with the size of the
    environment."""
    done = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
        cwd=job, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        check=False)
    found = re.search(rb"Collected : (\d+)", done.stderr)
    return done, int(found.group(1)) if found else None


def instructions(job, command):
    """Total instructions executed, as callgrind counts them."""
    done, count = callgrind(job, command)
    if done.returncode != 0 or count is None:
        sys.exit(f"run.py: {command[0]} under callgrind: exit status {done.returncode}:\n"
                 + done.stderr.decode("utf-8", "replace"))
    return count


def peak_memory(build, job, command, times=5):
    """Median peak resident memory in KiB over a few runs."""
    launcher = str(build / "wordfilter_peak_rss")
    peaks = []
    for _ in range(times):
        out = run([launcher, str(job)] + command, stdout=subprocess.PIPE, text=True).stdout
        status, peak = out.split()
        if status != "0":
            sys.exit(f"run.py: {command[0]} exited with status {status}")
        peaks.append(int(peak))
    return statistics.median(peaks)


def wall_times(job, programs, rounds, runs):
    """Median wall time in seconds per program, over every run of every round.
    Many short rounds rotate the order of the programs, so that a drift of
    the machine's speed weighs on all of them alike."""
    samples = {name: [] for name, _ in programs}
    for round_number in range(rounds):
        shift = round_number % len(programs)
        order = programs[shift:] + programs[:shift]
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            run(["hyperfine", "--shell=none", "--style=none", "--warmup", "5", "--runs",
                 str(runs), "--export-json", out.name] +
                [" ".join(command) for _, command in order],
                cwd=job, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            results = json.loads(Path(out.name).read_text(encoding="utf-8"))["results"]
        for (name, _), result in zip(order, results):
            samples[name].extend(result["times"])
    return {name: statistics.median(times) for name, times in samples.items()}


def print_process(build, rounds, runs):
    programs = contenders(build)
    job = make_job(build)
    pattern = (job / "Input.txt").read_bytes().split()[0].decode()
    check_reports(job, programs)

    counts = {name: instructions(job, command) for name, command in programs}
    memory = {name: peak_memory(build, job, command) for name, command in programs}
    times = wall_times(job, programs, rounds, runs)

    floor = programs[0][0]
    print(f"Job: pattern `{pattern}`, 100 words of 29 bytes, two in three accepted.")
    print(f"Wall time: median of {rounds} x {runs} runs each (hyperfine, no shell), "
          "standard output to /dev/null.\n")
    print("| Program | Wall time | vs floor | Instructions | vs floor | Peak memory | vs floor |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, _ in programs:
        print(f"| {name} | {times[name] * 1e6:.0f} µs | {times[name] / times[floor]:.2f}x | "
              f"{counts[name]:,} | {counts[name] / counts[floor]:.2f}x | "
              f"{memory[name]:.0f} KiB | {memory[name] - memory[floor]:+.0f} KiB |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=100)
    args = parser.parse_args()
    build = args.build.resolve()
    print("## Machine\n")
    for line in machine():
        print(f"- {line}")
    print("\n## The matcher alone\n")
    print_matcher(matcher_costs(build))
    print("\n## The whole process\n")
    print_process(build, args.rounds, args.runs)


if __name__ == "__main__":
    main()
