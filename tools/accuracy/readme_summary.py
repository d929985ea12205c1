#!/usr/bin/env python3
"""Writes README's accuracy figures from docs/accuracy.md.

    readme_summary.py ACCURACY_MD README_MD          rewrite the block in README_MD
    readme_summary.py --check ACCURACY_MD README_MD  exit 1 if the block differs

The figures sit in README between the lines BEGIN and END below; nothing
outside them is read or written. They are the report's as it stands: the
largest error of each function over the regimes its summary table counts,
where ours is largest, and what those figures leave out (the regimes the
summary sets apart, with their largest errors, and the single arguments under
the function's table). scripts/accuracy-report runs this after each
measurement, and alone with --readme; the smoke test runs --check.
"""
import re
import sys

BEGIN = "<!-- accuracy summary: written by scripts/accuracy-report from docs/accuracy.md -->"
END = "<!-- end accuracy summary -->"
# A largest error in ulps from which the relative error near a root is called
# unbounded: the result tends to 0 there while its absolute error does not.
UNBOUNDED = 1e6
# The report's settings that the summary names, each read from its line.
SETTINGS = {
    "commit": r"- Library measured: commit `(\w+)`",
    "samples": r"- Arguments per regime: (\d+)",
    "glibc": r"- Platform: glibc ([\d.]+)",
}


def fail(message):
    sys.exit(f"readme_summary.py: {message}")


def cells(line):
    return [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line)[1:-1]]


def table_after(lines, start, header):
    """The rows of the table whose header line starts with `header`, from line `start` on."""
    for i in range(start, len(lines)):
        if lines[i].startswith(header):
            rows = []
            for line in lines[i + 2:]:
                if not line.startswith("|"):
                    break
                rows.append(cells(line))
            return rows
    return []


def parse(text):
    lines = text.split("\n")
    report = {"summary": [], "left_out": [], "exact": "", "sections": {}}
    first_section = next((i for i, l in enumerate(lines) if l.startswith("## ")), len(lines))
    head = lines[:first_section]
    for row in table_after(head, 0, "| function | max ulp ours |"):
        name = re.match(r"\[(\w+)\]", row[0])
        if not name:
            fail(f"a summary row without a function: {row}")
        report["summary"].append({"name": name.group(1), "ours": row[1], "ours_at": row[2], "platform": row[3]})
    if not report["summary"]:
        fail("no summary table")
    for line in head:
        m = re.match(r"- (measured by the absolute error|flushed to zero)[^:]*: (.*)\.$", line)
        if m:
            for item in m.group(2).split("; "):
                stem, _, regime = item.partition(" ")
                report["left_out"].append((m.group(1), stem, regime))
        m = re.match(r"Not measured, since their results are exact by construction: (.*)\.$", line)
        if m:
            report["exact"] = m.group(1)
        for key, pattern in SETTINGS.items():
            m = re.match(pattern, line)
            if m:
                report[key] = m.group(1)
    for key in SETTINGS:
        if key not in report:
            fail(f"no {key} in the report's settings")
    starts = [i for i, l in enumerate(lines) if l.startswith("## ")] + [len(lines)]
    for a, b in zip(starts, starts[1:]):
        section = lines[a:b]
        name = section[0][3:].strip()
        report["sections"][name] = {
            "regimes": {r[0]: (r[1], r[2]) for r in table_after(section, 0, "| regime | max ulp ours |")},
            "absolute": {r[0]: r[1] for r in table_after(section, 0, "| regime | max absolute error ours |")},
            "singles": table_after(section, 0, "| argument | where |"),
        }
    return report


def number(text):
    return float(text) if text not in ("-", "inf") else float("inf")


def left_out_of(report, name):
    """What the function's figures leave out, in words."""
    section = report["sections"].get(name)
    if section is None:
        fail(f"no section for {name}")
    parts = []
    roots_bounded, roots_unbounded = [], []
    for why, stem, regime in report["left_out"]:
        if stem != name:
            continue
        if regime not in section["regimes"]:
            fail(f"{name}: the regime '{regime}' left out of the summary has no row in its table")
        ours, platform = section["regimes"][regime]
        root = re.match(r"near the root (\S+)$", regime)
        if root:
            (roots_unbounded if number(ours) >= UNBOUNDED else roots_bounded).append(
                (root.group(1), ours, section["absolute"].get(regime, "-")))
            continue
        if why == "flushed to zero":
            parts.append(f"{regime}: the result +0 where the true value is a denormal, {ours} (glibc {platform})")
        else:
            parts.append(f"{regime}: {ours} (glibc {platform}), where the result passes through 0 (absolute "
                         f"error up to {section['absolute'].get(regime, '-')})")
    if section["singles"]:
        points = ", ".join(f"{s[4].lstrip('+-')} at x = {s[0]} (glibc {s[5].lstrip('+-')})" for s in section["singles"])
        parts.append(f"single arguments: {points}")

    def largest(roots):
        return max(roots, key=lambda r: number(r[1]))

    if roots_bounded:
        worst = largest(roots_bounded)
        parts.append(f"near the roots {', '.join(r[0] for r in roots_bounded)}: up to {worst[1]}")
    if roots_unbounded:
        worst = largest(roots_unbounded)
        absolute = max(roots_unbounded, key=lambda r: number(r[2]))
        parts.append(f"near the roots {', '.join(r[0] for r in roots_unbounded)}: the relative error is unbounded "
                     f"(up to {worst[1]} sampled, near {worst[0]}); absolute error up to {absolute[2]}")
    return "; ".join(parts)


def growth(report):
    """The functions whose largest errors of 1 ulp or more, per regime counted in
    the summary, span more than a factor of 100: those regimes and errors."""
    out = []
    left = {(stem, regime) for _, stem, regime in report["left_out"]}
    for row in report["summary"]:
        section = report["sections"][row["name"]]
        counted = [(r, v[0]) for r, v in section["regimes"].items()
                   if (row["name"], r) not in left and number(v[0]) >= 1]
        values = [number(v) for _, v in counted]
        if values and max(values) > 100 * min(values):
            out.append(f"{row['name']}'s largest error per regime, ours: " + "; ".join(f"{r}: {v}" for r, v in counted))
    return out


def block(report):
    lines = [
        BEGIN,
        f"The largest error in ulps, ours and glibc's, over each function's regimes in "
        f"[docs/accuracy.md](docs/accuracy.md) (commit `{report['commit']}`, {report['samples']} arguments per "
        f"regime, glibc {report['glibc']}), and what those figures leave out:",
        "",
        "| function | ours | glibc | where ours is largest | left out of these figures |",
        "|---|---:|---:|---|---|",
    ]
    for row in report["summary"]:
        left = left_out_of(report, row["name"]) or "nothing"
        lines.append(f"| {row['name']} | {row['ours']} | {row['platform']} | {row['ours_at'].replace('|', chr(92) + '|')} "
                     f"| {left.replace('|', chr(92) + '|')} |")
    spread = growth(report)
    if spread:
        lines += [""] + [line + "." for line in spread]
    if report["exact"]:
        lines += ["", f"Exact by construction, not measured: {report['exact']}."]
    lines.append(END)
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        fail("usage: readme_summary.py [--check] ACCURACY_MD README_MD")
    accuracy_md, readme_md = args
    with open(accuracy_md, encoding="utf-8") as f:
        wanted = block(parse(f.read()))
    with open(readme_md, encoding="utf-8") as f:
        readme = f.read()
    if readme.count(BEGIN) != 1 or readme.count(END) != 1 or readme.index(BEGIN) > readme.index(END):
        fail(f"{readme_md} needs one block from the line\n  {BEGIN}\nto the line\n  {END}")
    a = readme.index(BEGIN)
    b = readme.index(END) + len(END)
    if check:
        if readme[a:b] != wanted:
            print(f"{readme_md}'s accuracy summary differs from what {accuracy_md} gives "
                  "(scripts/accuracy-report --readme rewrites it):")
            print("--- README has\n" + readme[a:b] + "\n--- docs/accuracy.md gives\n" + wanted)
            return 1
        print(f"{readme_md}'s accuracy summary is what {accuracy_md} gives")
        return 0
    with open(readme_md, "w", encoding="utf-8") as f:
        f.write(readme[:a] + wanted + readme[b:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
