#!/usr/bin/env python3
"""Formats the JSON output of kestle_bench as docs/performance.md, and the
README's time summary from docs/performance.md.

Usage: performance_report.py RESULTS.json [MORE.json...] --command TEXT --commit DESCRIBE
                             [--compiler TEXT] [--order LIST]
       performance_report.py --readme README.md --report docs/performance.md [--check]
The second form rewrites the block of README.md between the markers
README_BEGIN and README_END below from the summary table of the report (no
benchmark run); with --check it rewrites nothing and exits with status 1 when
the block differs from what the report gives.
Several result files (kestle_bench's and kestle_bench_guard's) are read as one
run; the first gives the context.
LIST is the output of kestle_bench --benchmark_list_tests: the benchmarks in
the order they are registered, which the tables follow (a run with random
interleaving reports them in the order they happened to run).
Writes Markdown to standard output. Only the median aggregate of each
benchmark is used (run it with --benchmark_repetitions=N). Plain python3."""

import argparse
import json
import math
import os
import re
import sys

# The order of the sections: the families in the order they are built, then
# anything else in the order the benchmarks ran.
FUNCTION_ORDER = [
    "expm1l", "log1pl", "erfl", "erfcl", "tgammal", "lgammal", "asinhl", "acoshl", "atanhl",
    "cbrtl", "hypotl", "roundl", "truncl", "lroundl", "llroundl", "nextafterl", "nexttowardl",
    "fmaxl", "fminl", "copysignl",
]


# The regimes that draw over all of a function's others: apart from the
# geometric mean over the regimes, shown in columns of their own.
RANDOM = "random"
RANDOM_SORTED = "random, sorted"

README_BEGIN = "<!-- time summary: written by scripts/bench-report from docs/performance.md -->"
README_END = "<!-- end time summary -->"


def medians(data):
    """name -> median entry, in the order of the run."""
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        out[b.get("run_name", b["name"])] = b
    return out


def ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def fmt_ns(v):
    if v is None:
        return "–"
    return f"{v:.1f}" if v < 100 else f"{v:.0f}"


def fmt_ratio(ours, peer):
    if ours is None or peer is None or peer == 0:
        return "–"
    r = ours / peer
    text = f"{r:.2f}"
    # Ours slower by more than the usual run-to-run spread of this machine.
    return f"**{text}**" if r > 1.3 else text


def cell(s):
    return s.replace("|", "\\|")


def geometric_mean(values):
    return math.exp(sum(math.log(v) for v in values) / len(values))


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def summary_rows(order, table):
    """One row per function over all its regimes but the random ones: the
    median time of a call, ours and the platform's, and the ratio ours /
    platform as the geometric mean of the regimes' ratios with their range;
    then the ratio on the random regime, lat and thr."""
    rows = []
    for func in order:
        regimes = {r: v for r, v in table[func].items() if r not in (RANDOM, RANDOM_SORTED)}
        row = [f"[{func}](#{func})", str(len(regimes))]
        for mode in ("lat", "thr"):
            pairs = [(v[("ours", mode)], v[("libm", mode)]) for v in regimes.values()
                     if v.get(("ours", mode)) and v.get(("libm", mode))]
            if not pairs:
                row += ["–", "–", "–"]
                continue
            ratios = [o / p for o, p in pairs]
            mean = geometric_mean(ratios)
            text = f"{mean:.2f}"
            if mean > 1.3:
                text = f"**{text}**"
            row += [fmt_ns(median([o for o, _ in pairs])), fmt_ns(median([p for _, p in pairs])),
                    f"{text} ({min(ratios):.2f}–{max(ratios):.2f})"]
        random = table[func].get(RANDOM, {})
        for mode in ("lat", "thr"):
            row.append(fmt_ratio(random.get(("ours", mode)), random.get(("libm", mode))))
        rows.append(row)
    return rows


def summary_from_report(text):
    """function -> (thr geometric mean, thr on random arguments), read from
    the summary table of docs/performance.md; '–' where the report has no
    such figure."""
    lines = text.splitlines()
    header = next((i for i, l in enumerate(lines) if l.startswith("| function | regimes |")), None)
    if header is None:
        sys.exit("performance_report.py: no summary table in the report")
    names = [c.strip() for c in lines[header].strip().strip("|").split("|")]
    out = {}
    for line in lines[header + 2:]:
        if not line.startswith("|"):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        row = dict(zip(names, cells))
        func = re.sub(r"^\[([^\]]+)\].*$", r"\1", row["function"])
        mean = row.get("thr ratio", "–").split(" ")[0].strip("*")
        random = row.get("random thr", "–").strip("*")
        out[func] = (mean, random)
    return out


def readme_block(report_text):
    """The README's time summary: per function the ratio ours / platform of
    independent calls (thr), the geometric mean over the regimes and on the
    random regime."""
    summary = summary_from_report(report_text)
    w = [README_BEGIN,
         "",
         "| function | time, ours / glibc's: mean over the regimes | on random arguments |",
         "|---|---:|---:|"]
    for func, (mean, random) in summary.items():
        w.append(f"| {func} | {mean} | {random} |")
    w += ["", README_END]
    return "\n".join(w)


def rewrite_readme(readme_path, report_path, check):
    with open(report_path) as f:
        block = readme_block(f.read())
    with open(readme_path) as f:
        text = f.read()
    start, end = text.find(README_BEGIN), text.find(README_END)
    if start < 0 or end < start:
        sys.exit(f"performance_report.py: {readme_path} has no time summary between "
                 f"'{README_BEGIN}' and '{README_END}'")
    new = text[:start] + block + text[end + len(README_END):]
    if check:
        if new != text:
            sys.stderr.write(f"{readme_path}: the time summary differs from what {report_path} gives; "
                             "run scripts/bench-report --readme-only\n")
            sys.exit(1)
        return
    if new != text:
        with open(readme_path, "w") as f:
            f.write(new)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results", nargs="*")
    ap.add_argument("--command")
    ap.add_argument("--compiler", default="")
    ap.add_argument("--commit", help="git describe of the measured tree")
    ap.add_argument("--order", help="benchmark names in registration order, one a line")
    ap.add_argument("--readme", help="rewrite this README's time summary from --report")
    ap.add_argument("--report", help="the performance report the time summary is read from")
    ap.add_argument("--check", action="store_true", help="with --readme: only compare, exit 1 on a difference")
    args = ap.parse_args()
    if args.readme:
        if not args.report:
            ap.error("--readme needs --report")
        rewrite_readme(args.readme, args.report, args.check)
        return
    if not args.results or not args.command or not args.commit:
        ap.error("the results, --command and --commit are required")

    runs = {}
    for i, path in enumerate(args.results):
        with open(path) as f:
            data = json.load(f)
        if i == 0:
            ctx = data["context"]
        # The results must come from a run of this very commit's build.
        measured = data["context"].get("git_describe")
        if measured != args.commit:
            sys.exit(f"results are of {measured or 'an unknown commit'}, not of {args.commit}: run scripts/bench-report")
        runs.update(medians(data))
    if args.order:
        with open(args.order) as f:
            rank = {line.strip(): i for i, line in enumerate(f) if line.strip()}
        # Thread-scaling names carry suffixes the list does not; they keep their place.
        runs = dict(sorted(runs.items(), key=lambda kv: rank.get(kv[0], len(rank))))

    # function -> regime -> {(impl, mode): ns}; the peer's name and the file.
    table = {}
    peers, files = {}, {}
    scaling = {}  # (function, regime) -> impl -> threads -> calls per second
    harness = {}
    blocks = {}  # "block:NAME" cases: the platform's operations alone
    guard = {}  # "guard:FUNCTION" cases: (function, regime) -> {(impl, mode): ns}
    for name, b in runs.items():
        parts = name.split("/")
        if parts[0] == "scaling":
            # scaling/FUNCTION/REGIME/IMPL/real_time/threads:N; REGIME may hold '/'.
            m = re.search(r"/threads:(\d+)$", name)
            threads = int(m.group(1)) if m else b.get("threads", 1)
            parts = [p for p in parts if p != "real_time" and not p.startswith("threads:")]
            if len(parts) < 4:
                continue
            func, regime, impl = parts[1], "/".join(parts[2:-1]), parts[-1]
            scaling.setdefault((func, regime), {}).setdefault(impl, {})[threads] = b["items_per_second"]
            files.setdefault(func, b.get("label", ""))
            continue
        # FUNCTION/REGIME/IMPL/MODE; REGIME may hold '/'.
        if len(parts) < 4:
            continue
        func, regime, impl, mode = parts[0], "/".join(parts[1:-2]), parts[-2], parts[-1]
        if func == "harness":
            harness.setdefault(regime, {})[mode] = ns(b)
            continue
        if func.startswith("block:"):
            blocks.setdefault((func[len("block:"):], regime), {})[mode] = ns(b)
            continue
        if func.startswith("guard:"):
            kind = "guarded" if impl == "ours" else "unguarded"
            guard.setdefault((func[len("guard:"):], regime), {})[(kind, mode)] = ns(b)
            continue
        kind = impl if impl in ("ours", "floor") else "libm"
        if kind == "libm":
            peers.setdefault(func, []).append(impl[len("libm:"):])
        table.setdefault(func, {}).setdefault(regime, {})[(kind, mode)] = ns(b)
        files.setdefault(func, b.get("label", ""))

    order = [f for f in FUNCTION_ORDER if f in table] + [f for f in table if f not in FUNCTION_ORDER]
    missing = [f for f in FUNCTION_ORDER if f not in table]

    reps = None
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            reps = b.get("repetitions")
            break

    # The size of the random regimes, as the harness states it.
    random_args = ctx.get("random_arguments", "?")
    w = sys.stdout.write
    w("# Performance\n\n")
    w("Time per call of each exported function against the platform's C library (the same\n")
    w("function of the system libm, called from the same benchmark binary on the same arguments).\n")
    w("Generated by `scripts/bench-report`; do not edit by hand.\n\n")
    w("Summary, one row per function over the regimes of its table below: the median time of a\n")
    w("call in ns, ours and the platform's, and the ratio ours / platform as the geometric mean of\n")
    w("the regimes' ratios, with the lowest and the highest in parentheses (below 1 ours is\n")
    w("faster; means above 1.3 in bold). **lat**: one call at a time, each argument chosen by the\n")
    w("previous result; **thr**: independent calls. The regimes `random` and `random, sorted` are\n")
    w("left out of the mean: **random lat** and **random thr** are the ratios on `random`, whose\n")
    w(f"arguments ({random_args} of them) are each drawn from one of the function's regimes of finite\n")
    w("arguments in range, chosen at random, as a user's data mixes them; `random, sorted` is the\n")
    w("same arguments in ascending order, where a branch predictor learns the regimes' branches.\n")
    w("How the figures were taken is said after the table.\n\n")
    w("| function | regimes | lat ours | lat libm | lat ratio | thr ours | thr libm | thr ratio "
      "| random lat | random thr |\n")
    w("|---|---:|---:|---:|---|---:|---:|---|---:|---:|\n")
    for row in summary_rows(order, table):
        w("| " + " | ".join(row) + " |\n")
    w("\n")
    w(f"- Commit measured: `{args.commit}` (`git describe`; the tree was clean and the build fresh)\n")
    w(f"- Date: {ctx.get('date', '?')}\n")
    w(f"- Command: `{args.command}`\n")
    w(f"- CPU: {ctx.get('cpu_model', '?')}, {ctx.get('num_cpus', '?')} logical CPUs at "
      f"{ctx.get('mhz_per_cpu', '?')} MHz; load average at the start "
      f"{', '.join(f'{x:.2f}' for x in ctx.get('load_avg', []))}\n")
    libc = os.confstr("CS_GNU_LIBC_VERSION") if hasattr(os, "confstr") else "?"
    w(f"- Platform libm: {libc}")
    if args.compiler:
        w(f"; compiler: {args.compiler}")
    w("\n")
    if reps:
        w(f"- Each figure is the median of {reps} repetitions (wall-clock ns per call).\n")
    w("\n")
    w("How to read the tables:\n\n")
    w("- **lat** (latency): each call's argument is selected by the previous call's result, so calls\n")
    w("  cannot overlap; this is the cost of one call on its own. **thr** (throughput): independent\n")
    w("  calls, which the processor may overlap.\n")
    w("- Arguments are drawn once per regime (1024 values, fixed seed; the random regimes\n")
    w(f"  {random_args}) and cycled; ours and the platform's see the same values. Branch prediction\n")
    w("  therefore sees as random a mix as the regime's arguments; in the 1024 values of a single\n")
    w("  regime a predictor may learn part of the sequence, in the random regime's it cannot.\n")
    w("- Every benchmark's repetitions are interleaved at random with every other's, so a change\n")
    w("  in the machine's load reaches ours, the platform's and the floor alike.\n")
    w("- **floor**: a plain function that makes only the C library calls (`expl`, `logl`, `log1pl`,\n")
    w("  `powl`, `sinl`, `sqrtl`) that our steps make on the regime's arguments, with the same\n")
    w("  argument formulas and in the same order (`bench/bench_*.cpp`, the `*_calls` functions);\n")
    w("  **/floor** = ours / floor is what our function costs beyond the calls it cannot avoid.\n")
    w("  Regimes without such calls have no floor.\n")
    w("- **ratio** = ours / platform: below 1 ours is faster. Ratios above 1.3 are in bold. Figures\n")
    w("  on this (virtual, shared) machine move by up to 30% between runs; treat smaller\n")
    w("  differences as noise.\n")
    w("- Before each loop the calling thread's exception flags are set to inexact alone, as in a\n")
    w("  program that has done some arithmetic (the flag guard of tgamma and lgamma works less when\n")
    w("  the caller already has the flags a call raises); rows that say \"caller flags\" set others.\n")
    w("- The harness copies each argument from its array to the stack as two 8-byte words, as a\n")
    w("  caller passes a value it holds in memory. Rows that say \"from an x87 register\" pass it as\n")
    w("  a caller passes a value it has just computed: one 10-byte `fstpt`. A function's reads of\n")
    w("  the argument are forwarded from either store at a different cost (the performance notes\n")
    w("  say how ours read it, and why).\n")
    w("- Where a regime's result does not depend on the argument's value (a constant such as\n")
    w("  erf = 1 beyond the cut-off), the latency chain runs through a predicted branch only, and\n")
    w("  lat falls to thr or below the harness figure.\n")
    if harness:
        w("- The harness's own cost, measured on empty out-of-line functions, is included in every\n")
        w("  figure, not subtracted:\n")
        for k, v in harness.items():
            w(f"  `{cell(k)}` {fmt_ns(v.get('lat'))} ns (lat), {fmt_ns(v.get('thr'))} ns (thr).\n")
        w("  A `long double` travels through memory both ways (on the stack to the callee, on the x87\n")
        w("  stack back and stored for the next step), so figures below about 15 ns are mostly calling\n")
        w("  convention.\n")
    w("\n")

    for func in order:
        peer = ", ".join(sorted(set(peers.get(func, [])))) or "–"
        src = files.get(func, "")
        w(f"## {func}\n\n")
        w(f"Platform peer: `{peer}`. Benchmark: `bench/{src}`.\n\n")
        has_floor = any(("floor", m) in v for v in table[func].values() for m in ("lat", "thr"))
        if has_floor:
            w("| regime | lat ours | lat libm | ratio | lat floor | /floor | thr ours | thr libm | ratio "
              "| thr floor | /floor |\n")
            w("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n")
        else:
            w("| regime | lat ours | lat libm | ratio | thr ours | thr libm | ratio |\n")
            w("|---|---:|---:|---:|---:|---:|---:|\n")
        for regime, v in table[func].items():
            row = [cell(regime)]
            for mode in ("lat", "thr"):
                o, p, f = v.get(("ours", mode)), v.get(("libm", mode)), v.get(("floor", mode))
                row += [fmt_ns(o), fmt_ns(p), fmt_ratio(o, p)]
                if has_floor:
                    row += [fmt_ns(f), fmt_ratio(o, f)]
            w("| " + " | ".join(row) + " |\n")
        w("\n")

    if guard:
        w("## The control-word guard\n\n")
        w("Every export but the exact ones (round, trunc, lround, llround, copysign, fmax, fmin and\n")
        w("nextafter's normal steps, whose results are the same under every control word) computes\n")
        w("under the default x87 control word. Where the caller's word is already the default, the\n")
        w("guard is one `fnstcw` and one compare (`block:fnstcw+compare` below). Its cost per\n")
        w("function, from the export against its body called directly (`bench/bench_guard.cpp`, both\n")
        w("from the static archive; ns per call; the difference is what the guard adds to the whole call;\n")
        w("on this shared machine differences of a few ns either way are noise):\n\n")
        w("| function | regime | lat guarded | lat unguarded | lat cost | thr guarded | thr unguarded "
          "| thr cost |\n")
        w("|---|---|---:|---:|---:|---:|---:|---:|\n")
        for (func, regime), v in guard.items():
            row = [func, cell(regime)]
            for mode in ("lat", "thr"):
                g, u = v.get(("guarded", mode)), v.get(("unguarded", mode))
                diff = f"{g - u:+.1f}" if g is not None and u is not None else "–"
                row += [fmt_ns(g), fmt_ns(u), diff]
            w("| " + " | ".join(row) + " |\n")
        w("\n")

    if scaling:
        w("## Thread scaling\n\n")
        w("Throughput of independent calls with 1, 2, 4 and 8 threads running the same loop at once,\n")
        w("in million calls per second summed over the threads, and the scaling efficiency at 8\n")
        w("threads (calls per second at 8 / (8 x calls per second at 1); 1.00 is perfect). A function\n")
        w("that writes shared state (the platform's `lgammal` stores `signgam`, a process-wide\n")
        w("variable) stops scaling; one without shared writes scales with the cores, until the other\n")
        w("load of the machine takes them: when the load average above leaves fewer than 8 cores\n")
        w("free, every row loses at 8 threads, so compare the implementations of one function with\n")
        w("each other rather than with 1.00.\n\n")
        w("| function | regime | implementation | 1 | 2 | 4 | 8 | efficiency at 8 |\n")
        w("|---|---|---|---:|---:|---:|---:|---:|\n")
        for (func, regime), impls in scaling.items():
            for impl, by_threads in impls.items():
                row = [f"{by_threads[t] / 1e6:.1f}" if t in by_threads else "–" for t in (1, 2, 4, 8)]
                eff = "–"
                if 1 in by_threads and 8 in by_threads and by_threads[1] > 0:
                    eff = f"{by_threads[8] / (8 * by_threads[1]):.2f}"
                w(f"| {func} | {cell(regime)} | {cell(impl)} | {' | '.join(row)} | {eff} |\n")
        w("\n")

    if blocks:
        w("## The C library operations underneath\n\n")
        w("The platform's functions that the library's cores call, measured alone in the same way\n")
        w("(`bench/bench_platform.cpp`); the flag guard is the save, clear and restore of the\n")
        w("exception flags that wraps tgamma and lgamma.\n\n")
        w("| operation | arguments | lat | thr |\n")
        w("|---|---|---:|---:|\n")
        for (name, regime), v in blocks.items():
            w(f"| `{cell(name)}` | {cell(regime)} | {fmt_ns(v.get('lat'))} | {fmt_ns(v.get('thr'))} |\n")
        w("\n")

    if missing:
        w("Not measured (no benchmark in this build): " + ", ".join(f"`{f}`" for f in missing) + ".\n\n")

    # The reasons behind the ratios above 1, kept beside this script.
    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "performance_notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            w(f.read())


if __name__ == "__main__":
    main()
