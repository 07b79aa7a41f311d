#!/usr/bin/env python3
"""End-to-end benchmarks of the programs on generated inputs, each against a
baseline tool run in the same session on the same input:

  vexmarcc on missions of 10k, 100k and 400k lines   against  wc -l
  vexmar-iff build on a 20 MB IFF source text         against  wc -c
  vexmar-iff decode on a 20 MB binary IFF file        against  xxd
  (both write their text to /dev/null)

Times are CPU times (user + system) of the process, the best of several runs,
so that other load on the machine disturbs them little; wall times are shown
too. Peak memory is the process's maximum resident set size, shown as a
multiple of the input size. Exits 1 when a program fails or the compile time
grows by more than 4.4 from 100k to 400k lines.

Usage: e2e.py BINDIR WORKDIR [--quick]"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_GROWTH = 4.4
MEMORY_GOAL = 20.0
COMPILE_GOAL_MBS = 20.0


def run(cmd, cwd):
    """One run: (cpu seconds, wall seconds, peak RSS bytes, exit status)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"FAILED: {' '.join(cmd)} exited with {proc.returncode}\n{err}")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss * 1024


def best(cmd, cwd, repeats):
    runs = [run(cmd, cwd) for _ in range(repeats)]
    return min(r[0] for r in runs), min(r[1] for r in runs), max(r[2] for r in runs)


def mb(n):
    return n / 1e6


class Report:
    def __init__(self):
        self.failed = False
        print(f"{'benchmark':<34}{'input':>9}{'cpu':>9}{'wall':>9}  {'baseline':<16}{'ratio':>8}"
              f"{'MB/s':>8}{'peak mem':>10}{'x input':>9}")

    def row(self, name, size, prog, base_name, base):
        cpu, wall, rss = prog
        ratio = cpu / base[0] if base[0] > 0 else float("inf")
        print(f"{name:<34}{mb(size):>7.1f}MB{cpu:>8.3f}s{wall:>8.3f}s  {base_name:<6}{base[0]:>8.4f}s "
              f"{ratio:>7.1f}x{mb(size) / cpu:>8.1f}{mb(rss):>8.0f}MB{rss / size:>8.1f}x")
        return ratio

    def goal(self, text, ok, hard=False):
        print(f"  {'ok    ' if ok else 'MISSED'} {text}")
        if hard and not ok:
            self.failed = True


def main():
    bindir, work = sys.argv[1], sys.argv[2]
    quick = "--quick" in sys.argv
    repeats = 1 if quick else 3
    os.makedirs(work, exist_ok=True)
    for sub in ("tmp", "config", "out"):
        os.makedirs(os.path.join(work, sub), exist_ok=True)
    os.environ["TMPDIR"] = os.path.join(work, "tmp")
    os.environ["VEXMAR_CONFIG_DIR"] = os.path.join(work, "config")
    vexmarcc = os.path.join(bindir, "vexmarcc")
    vexmar_iff = os.path.join(bindir, "vexmar-iff")
    gen = [sys.executable, os.path.join(HERE, "gen_mission.py")]
    gen_iff = [sys.executable, os.path.join(HERE, "gen_iff.py")]

    report = Report()
    compile_cpu = {}
    for lines in (10_000, 100_000, 400_000):
        src = os.path.join(work, f"mission{lines // 1000}k.pas")
        if not os.path.exists(src):
            subprocess.run(gen + [str(lines), src], check=True)
        size = os.path.getsize(src)
        base = best(["wc", "-l", src], work, repeats)
        prog = best([vexmarcc, src, "-s", "-o" + os.path.join(work, "out")], work, repeats)
        compile_cpu[lines] = prog[0]
        report.row(f"vexmarcc {lines // 1000}k lines", size, prog, "wc -l", base)
        report.goal(f"peak memory at most {MEMORY_GOAL:.0f}x the source", prog[2] <= MEMORY_GOAL * size)
        if lines >= 100_000:
            report.goal(f"at least {COMPILE_GOAL_MBS:.0f} MB/s of mission source", mb(size) / prog[0] >= COMPILE_GOAL_MBS)
    growth = compile_cpu[400_000] / compile_cpu[100_000]
    print(f"  growth from 100k to 400k lines: {growth:.2f}")
    report.goal(f"growth at most {MAX_GROWTH}", growth <= MAX_GROWTH, hard=True)

    text = os.path.join(work, "bench20.txt")
    if not os.path.exists(text):
        subprocess.run(gen_iff + ["text", "20000000", text], check=True)
    size = os.path.getsize(text)
    base = best(["wc", "-c", text], work, repeats)
    prog = best([vexmar_iff, "build", text, "-o" + os.path.join(work, "out")], work, repeats)
    report.row("vexmar-iff build 20 MB text", size, prog, "wc -c", base)
    report.goal(f"peak memory at most {MEMORY_GOAL:.0f}x the text", prog[2] <= MEMORY_GOAL * size)

    binary = os.path.join(work, "bench20.iff")
    if not os.path.exists(binary):
        subprocess.run(gen_iff + ["binary", "20000000", binary], check=True)
    size = os.path.getsize(binary)
    base = best(["xxd", binary], work, repeats)
    prog = best([vexmar_iff, "decode", binary, "-"], work, repeats)  # the text to /dev/null, as xxd's
    report.row("vexmar-iff decode 20 MB file", size, prog, "xxd", base)
    report.goal("decode faster than xxd", prog[0] < base[0])
    report.goal(f"peak memory at most {MEMORY_GOAL:.0f}x the file", prog[2] <= MEMORY_GOAL * size)
    sys.exit(1 if report.failed else 0)


main()
