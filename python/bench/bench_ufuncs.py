#!/usr/bin/env python3
"""ns per element of every ufunc of orv_kestle_math on 10^6 contiguous long
doubles, beside the library's own per-call cost and mpmath's, and dask's
threaded scheduler at 1, 2, 4 and 8 threads. Prints Markdown tables.

    python bench/bench_ufuncs.py [--elements N] [--passes P] [--only NAME ...]

Run it with the interpreter the package is installed for (a venv of
/usr/bin/python3, docs/python.md). Columns:

- ufunc: the fastest of P calls f(x, out=out) over N elements, in ns per
  element (out preallocated: the loop, numpy's dispatch, no allocation),
  alternating one by one with the C loop's passes, on one CPU (the idlest
  when the run starts) for this process and the C loop's.
- C loop: the same arguments, in the same memory layout, through
  kestle_py_c_loop (bench/c_loop.cpp, built here with the project's CMake on
  the same static archive): out[i] = f(x[i]) in plain C++ over huge-page
  memory as numpy's, the fastest of P passes, with the exception flags set
  to inexact as bench/ sets them. overhead = ufunc / C loop - 1, what the ufunc adds to the call.
- bench/ thr: the library's throughput figure for the same regime from
  docs/performance.md (Google Benchmark, 1024 arguments cycled in the
  first-level cache, on the commit that report names).
- mpmath: mpmath's function at 64 bits (mp.prec = 64) over the first
  --mpmath-sample arguments, one Python call per element.

Then the fixed cost of a call: f(x, out=o) on 1-element arrays beside
numpy's ufunc of the same function on the same arrays: rounds of
--small-calls calls, the two ufuncs' rounds alternating, the fastest of
--small-rounds rounds each (--small-only: this table alone).
"""
import argparse
import os
import re
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

import orv_kestle_math as k

PROJECT = Path(__file__).resolve().parents[2]


def uniform(lo, hi):
    return lambda g, n: g.uniform(lo, hi, n).astype(np.longdouble)


def log_uniform(lo, hi):
    return lambda g, n: np.exp(g.uniform(np.log(lo), np.log(hi), n)).astype(np.longdouble)


def either_sign(s):
    return lambda g, n: s(g, n) * g.choice([-1, 1], n)


def mixed_classes(g, n):
    values = np.array([0.0, -0.0, np.inf, -np.inf, np.nan, 1e-4940, 1.5, -3e100], dtype=np.longdouble)
    return values[g.integers(0, values.size, n)] * np.longdouble(1)


def gamma_abs_log(mp, x):
    return mp.log(abs(mp.gamma(x)))


# name, arguments (x, and y for the binary functions), what they are,
# (performance.md section, regime) for the bench/ figure, mpmath's function.
CASES = [
    ("erf", uniform(0.5, 1.5), None, "[0.5, 1.5)", ("erfl", "[0.5,1.5)"), lambda mp, x: mp.erf(x)),
    ("erfc", uniform(0.5, 1.5), None, "[0.5, 1.5)", ("erfcl", "[0.5,1.5)"), lambda mp, x: mp.erfc(x)),
    ("tgamma", uniform(1, 20), None, "(1, 20)", ("tgammal", "Lanczos (0,20)"), lambda mp, x: mp.gamma(x)),
    ("lgamma", uniform(0.01, 3), None, "(0, 3)", ("lgammal", "(0,3)"), gamma_abs_log),
    ("expm1", either_sign(uniform(0.5, 40)), None, "0.5 < |x| < 40", ("expm1l", "0.5<|x|<40"),
     lambda mp, x: mp.expm1(x)),
    ("log1p", uniform(-0.5, 0.5), None, "|x| <= 0.5", ("log1pl", "|x|<=0.5"), lambda mp, x: mp.log1p(x)),
    ("asinh", log_uniform(0.5, 3e9), None, "[0.5, 3e9], log-uniform", ("asinhl", "0.5<=x<=3e9"),
     lambda mp, x: mp.asinh(x)),
    ("acosh", log_uniform(1.5, 3e9), None, "[1.5, 3e9], log-uniform", ("acoshl", "[1.5,3e9]"),
     lambda mp, x: mp.acosh(x)),
    ("atanh", either_sign(uniform(0.5, 1)), None, "0.5 <= |x| < 1", ("atanhl", "0.5<=|x|<1"),
     lambda mp, x: mp.atanh(x)),
    ("cbrt", either_sign(log_uniform(1e-10, 1e10)), None, "|x| 1e-10..1e10", ("cbrtl", "|x| 1e-10..1e10"),
     lambda mp, x: mp.cbrt(x)),
    ("hypot", either_sign(uniform(1, 1e3)), either_sign(uniform(1, 1e3)), "|x|, |y| in 1..1e3",
     ("hypotl", "comparable |x|,|y| in 1..1e3"), lambda mp, x, y: mp.hypot(x, y)),
    ("nextafter", either_sign(uniform(1, 1e3)), either_sign(uniform(1, 1e3)), "normal, either direction",
     ("nextafterl", "normal, either direction"), None),
    ("nexttoward", either_sign(uniform(1, 1e3)), either_sign(uniform(1, 1e3)), "normal, either direction",
     ("nexttowardl", "normal, either direction"), None),
    ("round", either_sign(uniform(0.5, 1e6)), None, "|x| 0.5..1e6", ("roundl", "|x| 0.5..1e6"), None),
    ("trunc", either_sign(uniform(0.5, 1e6)), None, "|x| 0.5..1e6", ("truncl", "|x| 0.5..1e6"), None),
    ("lround", either_sign(uniform(0.5, 1e6)), None, "|x| 0.5..1e6", ("lroundl", "|x| 0.5..1e6"), None),
    ("llround", either_sign(uniform(0.5, 1e6)), None, "|x| 0.5..1e6", ("llroundl", "|x| 0.5..1e6"), None),
    ("fmax", either_sign(uniform(0, 1e3)), either_sign(uniform(0, 1e3)), "random pairs", ("fmaxl", "random pairs"),
     None),
    ("fmin", either_sign(uniform(0, 1e3)), either_sign(uniform(0, 1e3)), "random pairs", ("fminl", "random pairs"),
     None),
    ("copysign", either_sign(uniform(0, 1e3)), either_sign(uniform(0, 1e3)), "random pairs",
     ("copysignl", "random pairs"), None),
    ("fpclassify", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
    ("isnan", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
    ("isinf", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
    ("isfinite", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
    ("isnormal", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
    ("signbit", mixed_classes, None, "zeros, inf, NaN, denormal, normal", None, None),
]


def performance_figures():
    """{(section, regime): thr ours} from docs/performance.md, and its commit."""
    text = (PROJECT / "docs" / "performance.md").read_text(encoding="utf-8")
    commit = re.search(r"Commit measured: `(\w+)`", text)
    figures = {}
    for section in re.split(r"^## ", text, flags=re.M)[1:]:
        name = section.split("\n", 1)[0].strip()
        column = None
        for line in section.splitlines():
            if not line.startswith("|"):
                continue
            cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line)[1:-1]]
            if cells and cells[0] == "regime":
                column = cells.index("thr ours") if "thr ours" in cells else None
            elif column is not None and cells and not set(cells[0]) <= set("-:"):
                figures[(name, cells[0])] = cells[column].strip("*")
    return figures, commit.group(1) if commit else "?"


def build_c_loop(build_dir):
    configure = ["cmake", "-S", str(PROJECT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                 "-DORV_KESTLE_BUILD_PYTHON=ON", "-DORV_KESTLE_BUILD_STATIC=ON", "-DORV_KESTLE_BUILD_TESTS=OFF",
                 "-DORV_KESTLE_BUILD_TOOLS=OFF", "-DORV_KESTLE_BUILD_MANPAGES=OFF", "-DORV_KESTLE_INSTALL=OFF",
                 f"-DPython_EXECUTABLE={sys.executable}"]
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "kestle_py_c_loop", "--parallel", "4"],
                   check=True, stdout=subprocess.DEVNULL)
    return build_dir / "python" / "kestle_py_c_loop"


class CLoop:
    """kestle_py_c_loop on the same arguments, one timed pass per request."""

    def __init__(self, loop, name, args):
        self.process = subprocess.Popen([str(loop), name, str(args[0].size)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        for a in args:
            self.process.stdin.write(np.ascontiguousarray(a, dtype=np.longdouble).tobytes())
        self.process.stdin.flush()

    def ns(self):
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()
        return float(self.process.stdout.readline())

    def close(self):
        self.process.stdin.close()
        if self.process.wait() != 0:
            raise RuntimeError("kestle_py_c_loop failed")


def measure(f, loop, name, args, passes):
    """The fastest of `passes` ufunc passes and of as many C loop passes,
    alternating one by one, so that a change in the machine's load reaches
    both sides alike."""
    out = np.empty(args[0].shape, dtype=f.types[0][-1])
    c = CLoop(loop, name, args)
    ours = reference = float("inf")
    with np.errstate(all="ignore"):
        f(*args, out=out)
        c.ns()
        for _ in range(passes):
            start = time.perf_counter_ns()
            f(*args, out=out)
            ours = min(ours, (time.perf_counter_ns() - start) / args[0].size)
            reference = min(reference, c.ns())
    c.close()
    return ours, reference


# The 1-element calls: ours beside numpy's ufunc of the same function, for
# the functions that cost a few ns, where the call's fixed cost is
# everything. One row per (ufunc, dtype).
SMALL = [("copysign", np.copysign, 2), ("fmax", np.fmax, 2), ("fmin", np.fmin, 2), ("isnan", np.isnan, 1),
         ("isinf", np.isinf, 1), ("isfinite", np.isfinite, 1), ("signbit", np.signbit, 1), ("trunc", np.trunc, 1)]
SMALL_DTYPES = [np.longdouble, np.float64, np.float32]


def small_calls(calls, rounds):
    """Rows (name, dtype, ours ns/call, numpy's ns/call): the fastest of
    `rounds` rounds of `calls` calls each, the two ufuncs' rounds
    alternating, so that a change in the machine's load reaches both."""
    rows = []
    for name, theirs, arity in SMALL:
        ours = getattr(k, name)
        for dtype in SMALL_DTYPES:
            args = [np.array([1.5], dtype=dtype), np.array([-2.5], dtype=dtype)][:arity]
            if theirs(*args).dtype != ours(*args).dtype:
                continue  # our loop for this dtype is the long double one: no like-for-like peer
            out = np.empty(1, dtype=ours(*args).dtype)
            best = {ours: float("inf"), theirs: float("inf")}
            for _ in range(rounds):
                for f in (ours, theirs):
                    start = time.perf_counter_ns()
                    for _ in range(calls):
                        f(*args, out=out)
                    best[f] = min(best[f], (time.perf_counter_ns() - start) / calls)
            rows.append((name, np.dtype(dtype).name, best[ours], best[theirs]))
    return rows


def print_small_calls(calls, rounds):
    print(f"\n1-element calls f(x, out=o) beside numpy's, ns per call, the fastest of {rounds} alternating rounds "
          f"of {calls} calls\n")
    print("| ufunc | dtype | ours ns/call | numpy ns/call | ours / numpy |")
    print("|---|---|---:|---:|---:|")
    for name, dtype, ours, theirs in small_calls(calls, rounds):
        print(f"| {name} | {dtype} | {ours:.1f} | {theirs:.1f} | {ours / theirs:.3f} |", flush=True)


def idlest_cpu(allowed):
    """The allowed CPU that was idle longest over a quarter of a second."""
    def idle():
        times = {}
        with open("/proc/stat") as f:
            for line in f:
                fields = line.split()
                if fields[0].startswith("cpu") and fields[0] != "cpu":
                    times[int(fields[0][3:])] = int(fields[4]) + int(fields[5])
        return times
    first = idle()
    time.sleep(0.25)
    second = idle()
    return max(allowed, key=lambda c: second.get(c, 0) - first.get(c, 0))


def mpmath_ns(mp_function, args, sample):
    import mpmath

    mpmath.mp.prec = 64

    def exact(v):  # the long double's exact value: its significand times a power of two
        m, e = np.frexp(v)
        return mpmath.ldexp(mpmath.mpf(int(np.ldexp(m, 64))), int(e) - 64)

    values = [[exact(a[i]) for i in range(sample)] for a in args]
    start = time.perf_counter_ns()
    for i in range(sample):
        mp_function(mpmath.mp, *(v[i] for v in values))
    return (time.perf_counter_ns() - start) / sample


def dask_scaling(elements, chunks, repeats):
    import dask
    import dask.array as da

    x = np.random.default_rng(7).uniform(0.5, 1.5, elements).astype(np.longdouble)
    dx = da.from_array(x, chunks=elements // chunks)
    rows = []
    for threads in (1, 2, 4, 8):
        best = float("inf")
        for _ in range(repeats):
            start = time.perf_counter_ns()
            k.erfc(dx).compute(scheduler="threads", num_workers=threads)
            best = min(best, time.perf_counter_ns() - start)
        rows.append((threads, best / 1e9, best / elements))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--elements", type=int, default=10**6)
    parser.add_argument("--passes", type=int, default=15)
    parser.add_argument("--cpu", type=int, help="the CPU to run on (default: the idlest this process may use)")
    parser.add_argument("--mpmath-sample", type=int, default=2000)
    parser.add_argument("--dask-elements", type=int, default=8 * 10**6)
    parser.add_argument("--dask-chunks", type=int, default=32)
    parser.add_argument("--build-dir", type=Path, default=PROJECT / "build" / "python-bench")
    parser.add_argument("--only", nargs="*", help="the ufuncs to measure (default: all)")
    parser.add_argument("--small-calls", type=int, default=20000)
    parser.add_argument("--small-rounds", type=int, default=25)
    parser.add_argument("--small-only", action="store_true", help="the 1-element calls alone")
    options = parser.parse_args()

    missing = [name for name in k._core.functions if name not in {case[0] for case in CASES}]
    if missing:
        sys.exit(f"bench_ufuncs.py: no arguments for {', '.join(missing)} in CASES")

    allowed = os.sched_getaffinity(0)
    if options.small_only:
        cpu = options.cpu if options.cpu is not None else idlest_cpu(allowed)
        os.sched_setaffinity(0, {cpu})
        print(f"orv_kestle_math {k.__version__}, numpy {np.__version__}, on CPU {cpu}; load average "
              f"{os.getloadavg()[0]:.2f}")
        print_small_calls(options.small_calls, options.small_rounds)
        return
    loop = build_c_loop(options.build_dir.resolve())
    # One CPU for this process and the C loop's, which inherits it: both
    # sides run on the same core, caches and clock.
    cpu = options.cpu if options.cpu is not None else idlest_cpu(allowed)
    os.sched_setaffinity(0, {cpu})
    figures, commit = performance_figures()
    g = np.random.default_rng(20261221)
    print(f"orv_kestle_math {k.__version__}, numpy {np.__version__}, {options.elements} elements, "
          f"fastest of {options.passes} alternating passes on CPU {cpu}; load average {os.getloadavg()[0]:.2f}; bench/ figures of {commit}\n")
    print("| ufunc | arguments | ufunc ns/element | C loop ns/element | overhead | bench/ thr ns | mpmath ns |")
    print("|---|---|---:|---:|---:|---:|---:|")
    for name, xs, ys, what, bench_key, mp_function in CASES:
        if options.only and name not in options.only:
            continue
        args = [xs(g, options.elements)] + ([ys(g, options.elements)] if ys else [])
        ours, reference = measure(getattr(k, name), loop, name, args, options.passes)
        bench = figures.get(bench_key, "–") if bench_key else "–"
        mp = f"{mpmath_ns(mp_function, args, options.mpmath_sample):.0f}" if mp_function else "–"
        print(f"| {name} | {what} | {ours:.1f} | {reference:.1f} | {100 * (ours / reference - 1):+.1f}% | "
              f"{bench} | {mp} |", flush=True)
    print_small_calls(options.small_calls, options.small_rounds)

    if not options.only or "erfc" in options.only:
        print(f"\ndask, threaded scheduler: erfc over {options.dask_elements} long doubles in "
              f"{options.dask_chunks} chunks of [0.5, 1.5)\n")
        print("| threads | seconds | ns/element | speed-up |")
        print("|---:|---:|---:|---:|")
        os.sched_setaffinity(0, allowed)
        rows = dask_scaling(options.dask_elements, options.dask_chunks, 3)
        for threads, seconds, ns in rows:
            print(f"| {threads} | {seconds:.3f} | {ns:.1f} | {rows[0][1] / seconds:.2f} |")


if __name__ == "__main__":
    main()
