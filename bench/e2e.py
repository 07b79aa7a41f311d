#!/usr/bin/env python3
"""End-to-end benchmarks of the programs on generated inputs, each against a
baseline tool run in the same session on the same input:

  vexmarcc on missions of 10k, 100k and 400k lines   against  wc -l
  vexmarcc on 100k lines             against  fpc -s -O- on the same-shaped
                                               Free Pascal program
  vexmar-iff build on a 20 MB IFF source text         against  wc -c
  vexmar-iff decode on a 20 MB binary IFF file        against  xxd
                  (and with -x, whose exact text builds: no goal)
  (both write their text to /dev/null)
  the IDE's Compile of a 50k-line mission (the phase benchmark BM_IdeCompile)

Times are CPU times (user + system) of the process, the best of several
runs, so that other load on the machine disturbs them little; wall times are
shown too. Peak memory is the process's maximum resident set size as
/usr/bin/time -v reports it, shown as a multiple of the input size. Every goal
is a ratio or a rate measured in this run; the script exits 1 when a program
fails or a goal is missed.

Usage: e2e.py BUILDDIR WORKDIR [--quick]"""
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COMPILE_GOAL_MBS = 20.0    # mission source per second, end to end
FPC_GOAL = 0.1             # vexmarcc CPU time / fpc CPU time
MAX_GROWTH = 4.2           # compile time 400k / 100k lines (the input grows 4.0)
MEMORY_GOAL = 20.0         # vexmarcc peak memory / source size
DECODE_GOAL = 1.0          # decode CPU time / xxd CPU time
DECODE_MEMORY_GOAL = 3.0   # decode peak memory / file size
BUILD_GOAL_MBS = 200.0     # IFF source text per second
IDE_GOAL_S = 0.1           # the IDE's Compile of 50k lines


def run(cmd, cwd):
    """One run: (cpu seconds, wall seconds, peak RSS bytes). The CPU time is
    the kernel's account of the finished process tree (microseconds, where
    /usr/bin/time prints hundredths); the peak memory is what /usr/bin/time -v
    reports for the program."""
    start = time.perf_counter()
    proc = subprocess.Popen(["/usr/bin/time", "-v", "--"] + cmd, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    err = proc.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"FAILED: {' '.join(cmd)} exited with {code}\n{err}")
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    return usage.ru_utime + usage.ru_stime, wall, int(peak.group(1)) * 1024


def best(cmd, cwd, repeats):
    runs = [run(cmd, cwd) for _ in range(repeats)]
    return min(r[0] for r in runs), min(r[1] for r in runs), max(r[2] for r in runs)


def mb(n):
    return n / 1e6


class Report:
    def __init__(self):
        self.goals = []
        print(f"{'benchmark':<34}{'input':>9}{'cpu':>9}{'wall':>9}  {'baseline':<16}{'ratio':>8}"
              f"{'MB/s':>8}{'peak mem':>10}{'x input':>9}")

    def row(self, name, size, prog, base_name, base):
        cpu, wall, rss = prog
        ratio = cpu / base[0] if base[0] > 0 else float("inf")
        print(f"{name:<34}{mb(size):>7.1f}MB{cpu:>8.3f}s{wall:>8.3f}s  {base_name:<6}{base[0]:>8.4f}s "
              f"{ratio:>7.2f}x{mb(size) / cpu:>8.1f}{mb(rss):>8.0f}MB{rss / size:>8.1f}x")
        return ratio

    def goal(self, text, figure, ok):
        self.goals.append((text, figure, ok))

    def summary(self):
        print("\ngoals:")
        for text, figure, ok in self.goals:
            print(f"  {'met   ' if ok else 'MISSED'} {text:<58} {figure}")
        return all(ok for _, _, ok in self.goals)


def generate(script, args, path, extra=()):
    """Runs a generator of bench/ once: SCRIPT ARGS... PATH EXTRA..."""
    if not os.path.exists(path):
        subprocess.run([sys.executable, os.path.join(HERE, script)] + args + [path] + list(extra), check=True)
    return path


def ide_compile(build, unit, quick):
    """CPU seconds per IDE Compile of `unit`, from the phase benchmark."""
    env = dict(os.environ, VEXMAR_BENCH_UNIT=unit)
    out = subprocess.run([os.path.join(build, "bench", "vexmar_bench"), "--benchmark_filter=BM_IdeCompile",
                          "--benchmark_format=json", f"--benchmark_repetitions={1 if quick else 3}"],
                         env=env, check=True, capture_output=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return min(b["cpu_time"] * scale[b["time_unit"]] for b in runs)


def compile_rows(report, vexmarcc, work, repeats):
    cpu = {}
    for lines in (10_000, 100_000, 400_000):
        src = generate("gen_mission.py", [str(lines)], os.path.join(work, f"mission{lines // 1000}k.pas"))
        size = os.path.getsize(src)
        base = best(["wc", "-l", src], work, repeats)
        prog = best([vexmarcc, src, "-s", "-o" + os.path.join(work, "out")], work, repeats)
        cpu[lines] = prog[0]
        report.row(f"vexmarcc {lines // 1000}k lines", size, prog, "wc -l", base)
        if lines >= 100_000:
            # A process that only prints its version already holds 4 MB, more
            # than 20 times the 10k source, so the memory goal starts at 100k.
            report.goal(f"vexmarcc {lines // 1000}k: peak memory at most {MEMORY_GOAL:.0f}x the source",
                        f"{prog[2] / size:.1f}x", prog[2] <= MEMORY_GOAL * size)
            report.goal(f"vexmarcc {lines // 1000}k: at least {COMPILE_GOAL_MBS:.0f} MB/s of source",
                        f"{mb(size) / prog[0]:.1f} MB/s", mb(size) / prog[0] >= COMPILE_GOAL_MBS)
        if lines == 100_000:
            pas = generate("gen_mission.py", [str(lines)], os.path.join(work, "fpc", "bench.pas"), ["--pascal"])
            fpc = best(["fpc", "-s", "-O-", pas], os.path.join(work, "fpc"), repeats)
            ratio = report.row("vexmarcc 100k vs fpc -s -O-", size, prog, "fpc", fpc)
            report.goal(f"vexmarcc 100k: at most {FPC_GOAL}x the CPU time of fpc", f"{ratio:.3f}x", ratio <= FPC_GOAL)
    growth = cpu[400_000] / cpu[100_000]
    report.goal(f"vexmarcc: time grows at most {MAX_GROWTH}x from 100k to 400k", f"{growth:.2f}x",
                growth <= MAX_GROWTH)


def main():
    build, work = sys.argv[1], sys.argv[2]
    quick = "--quick" in sys.argv
    repeats = 1 if quick else 3
    for sub in ("tmp", "config", "out", "fpc"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    os.environ["TMPDIR"] = os.path.join(work, "tmp")
    os.environ["VEXMAR_CONFIG_DIR"] = os.path.join(work, "config")
    bindir = os.path.join(build, "cli")
    vexmarcc = os.path.join(bindir, "vexmarcc")
    vexmar_iff = os.path.join(bindir, "vexmar-iff")

    report = Report()
    compile_rows(report, vexmarcc, work, repeats)

    text = generate("gen_iff.py", ["text", "20000000"], os.path.join(work, "bench20.txt"))
    size = os.path.getsize(text)
    base = best(["wc", "-c", text], work, repeats)
    prog = best([vexmar_iff, "build", text, "-o" + os.path.join(work, "out")], work, repeats)
    report.row("vexmar-iff build 20 MB text", size, prog, "wc -c", base)
    report.goal(f"vexmar-iff build: at least {BUILD_GOAL_MBS:.0f} MB/s of text", f"{mb(size) / prog[0]:.1f} MB/s",
                mb(size) / prog[0] >= BUILD_GOAL_MBS)

    binary = generate("gen_iff.py", ["binary", "20000000"], os.path.join(work, "bench20.iff"))
    size = os.path.getsize(binary)
    base = best(["xxd", binary], work, repeats)
    prog = best([vexmar_iff, "decode", binary, "-"], work, repeats)  # the text to /dev/null, as xxd's
    ratio = report.row("vexmar-iff decode 20 MB file", size, prog, "xxd", base)
    report.goal(f"vexmar-iff decode: at most {DECODE_GOAL}x the CPU time of xxd", f"{ratio:.2f}x",
                ratio <= DECODE_GOAL)
    report.goal(f"vexmar-iff decode: peak memory at most {DECODE_MEMORY_GOAL:.0f}x the file",
                f"{prog[2] / size:.1f}x", prog[2] <= DECODE_MEMORY_GOAL * size)
    # The file's raw chunks hold texts that the default decode cannot quote,
    # so its text does not build and the check stops at the first error; the
    # exact text builds, so this row shows the check compiling it whole.
    prog = best([vexmar_iff, "decode", binary, "-", "-x"], work, repeats)
    report.row("vexmar-iff decode -x (text builds)", size, prog, "xxd", base)

    unit = generate("gen_mission.py", ["50000"], os.path.join(work, "mission50k.pas"))
    seconds = ide_compile(build, unit, quick)
    print(f"{'IDE Compile 50k lines':<34}{mb(os.path.getsize(unit)):>7.1f}MB{seconds:>8.3f}s")
    report.goal(f"IDE Compile of 50k lines within {IDE_GOAL_S} s", f"{seconds:.3f} s", seconds <= IDE_GOAL_S)
    sys.exit(0 if report.summary() else 1)


main()
