#!/usr/bin/env python3
"""Holds the facts that the man pages, the docstrings and docs/python.md
repeat to their sources.

    check_copies.py SOURCE_DIR

- erfc's tail: the table of stretches in docs/reference.md (after its
  "erfc tail" comment) against the branch-limit rows
  (tests/fixtures/branch_limit_rows.hpp), which pin the result and errno on
  both sides of each limit: each limit of the table must be a pair of rows at
  adjacent long doubles whose results and errno are those the table gives
  the two stretches, and every 21-digit figure of the reference's erfc section
  must be the argument of a row. Then each copy (man/pages.txt,
  python/tools/docstrings.py, docs/python.md) must state every limit, and
  every tail figure it gives (106.xx to 109.xx, two decimals or more) must be
  one of them, to the digits it gives, which must be 4 decimals or more.
- The other figures of the man pages and of the docstrings' source (decimal
  fractions, exponents, powers of 2) must stand in docs/reference.md or
  docs/accuracy.md, where they are stated or measured.

Exits 1 with a line per disagreement.
"""
import re
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60
COPIES = ["man/pages.txt", "python/tools/docstrings.py", "docs/python.md"]
FIGURE_SOURCES = ["man/pages.txt", "python/tools/docstrings.py"]
ROW = re.compile(r'\{"(\w+)", \{0x([0-9a-fA-F]{4}), 0x([0-9a-fA-F]{16})\}, \{[^}]*\}, '
                 r'\{0x([0-9a-fA-F]{4}), 0x([0-9a-fA-F]{16})\}, (\w+)\}')
TAIL_FIGURE = re.compile(r"(?<![\w.])10[6-9]\.\d{2,}(?![\d])")
FIGURE = re.compile(r"(?<![\w.^*])-?(?:\d+\.\d+(?:e[+-]?\d+)?|\d+e[+-]?\d+|2(?:\^|\*\*)-?\d+)")

problems = []


def problem(text):
    problems.append(text)


def value(sign_exponent, significand):
    exponent = sign_exponent & 0x7FFF
    v = Fraction(significand) * Fraction(2) ** ((exponent or 1) - 16383 - 63)
    return -v if sign_exponent & 0x8000 else v


def decimal(v, digits=21):
    d = Decimal(v.numerator) / Decimal(v.denominator)
    return format(d, f".{digits}g")


def rows_of(text):
    """The erfcl rows: {x as 21 digits: (sign_exponent, significand, result se, result significand, errno)}."""
    out = {}
    for fn, xse, xm, rse, rm, err in ROW.findall(text):
        if fn != "erfcl":
            continue
        xse, xm, rse, rm = int(xse, 16), int(xm, 16), int(rse, 16), int(rm, 16)
        out[decimal(value(xse, xm))] = (xse, xm, rse, rm, err)
    return out


def result_class(rse, rm):
    if rse & 0x7FFF == 0x7FFF:
        return "special"
    if rse & 0x7FFF:
        return "normal"
    if rm:
        return "denormal"
    return "-0" if rse & 0x8000 else "+0"


def stretch_class(text):
    text = text.strip()
    if text == "normal":
        return "normal"
    if text.startswith("a nonzero denormal"):
        return "denormal"
    if text == "+0":
        return "+0"
    return "unknown: " + text


def errno_of(text):
    return "0" if text.strip() == "untouched" else "ERANGE" if text.strip().startswith("`ERANGE`") else text


def erfc_tail(root):
    reference = open(f"{root}/docs/reference.md", encoding="utf-8").read().replace("−", "-")
    rows = rows_of(open(f"{root}/tests/fixtures/branch_limit_rows.hpp", encoding="utf-8").read())
    section = reference[reference.index("## orv_kestle_erfcl"):]
    section = section[:section.index("\n## ", 1)]
    if "<!-- erfc tail:" not in section:
        problem("docs/reference.md: no '<!-- erfc tail:' table in erfc's section")
        return []
    table = section[section.index("<!-- erfc tail:"):]
    stretches = []
    for line in table.split("\n"):
        cells = [c.strip() for c in line.strip().split("|")[1:-1]]
        if len(cells) == 4 and cells[0] not in ("x from", "---:"):
            stretches.append(cells)
        elif stretches and not line.strip().startswith("|"):
            break
    if len(stretches) < 2:
        problem("docs/reference.md: erfc's tail table has fewer than two stretches")
        return []
    limits = []
    for (_, last, r1, e1), (first, _, r2, e2) in zip(stretches, stretches[1:]):
        below, at = rows.get(last), rows.get(first)
        if below is None or at is None:
            problem(f"docs/reference.md: erfc's limit {last} | {first} is not a pair of branch-limit rows")
            continue
        if below[0] != at[0] or at[1] - below[1] != 1:
            problem(f"docs/reference.md: erfc's {last} and {first} are not adjacent long doubles")
        for x, row, said_result, said_errno in ((last, below, r1, e1), (first, at, r2, e2)):
            got = (result_class(row[2], row[3]), row[4])
            want = (stretch_class(said_result), errno_of(said_errno))
            if got != want:
                problem(f"docs/reference.md: erfc({x}) is {got[0]} with errno {got[1]} by its branch-limit row, "
                        f"the table says {want[0]} with {want[1]}")
        limits.append((Fraction(Decimal(first)), first))
    # Every figure given to 21 digits is a measured argument, of its sign.
    for m in re.finditer(r"(-?)(\d{3}\.\d{18})", section):
        row = rows.get(m.group(2))
        if row is None:
            problem(f"docs/reference.md: erfc's {m.group(0)} is no argument of a branch-limit row")
        elif m.group(1):
            negative = [r for r in rows.values() if r[0] == row[0] | 0x8000 and r[1] == row[1]]
            if not negative:
                problem(f"docs/reference.md: erfc's {m.group(0)} has no branch-limit row of its own")
    return limits


def matches(figure, limit):
    decimals = len(figure.split(".")[1])
    return abs(Fraction(Decimal(figure)) - limit) <= Fraction(5, 10 ** (decimals + 1))


def erfc_copies(root, limits):
    inner = [(v, text) for v, text in limits if v < 110]
    for copy in COPIES:
        text = open(f"{root}/{copy}", encoding="utf-8").read()
        if copy.endswith(".md"):
            text = re.sub(r"`[^`\n]*`", "", text)  # code: example calls, such as erfc(106.75), not limits
        found = set()
        for figure in TAIL_FIGURE.findall(text):
            if len(figure.split(".")[1]) < 4:
                # 106.77 is 106.7684 to two decimals, and the old, wrong end of
                # the denormals: fewer digits do not tell the limits apart.
                problem(f"{copy}: erfc's tail figure {figure} has fewer than the 4 decimals that tell its limits apart")
                continue
            hit = [text_ for v, text_ in inner if matches(figure, v)]
            if not hit:
                problem(f"{copy}: erfc's tail figure {figure} is none of the reference's limits "
                        f"({', '.join(t for _, t in inner)})")
            found.update(hit)
        for _, text_ in inner:
            if text_ not in found:
                problem(f"{copy}: does not state erfc's limit {text_} (to any number of digits)")
        if not re.search(r"(?<![\d.])110(?![\d.])", text):
            problem(f"{copy}: does not state erfc's cut-off 110")


def figures(root):
    sources = ""
    for name in ("docs/reference.md", "docs/accuracy.md"):
        sources += open(f"{root}/{name}", encoding="utf-8").read().replace("−", "-").replace("**", "^")
    for copy in FIGURE_SOURCES:
        text = open(f"{root}/{copy}", encoding="utf-8").read()
        if copy.endswith("pages.txt"):
            text = re.sub(r"^```.*?^```$", "", text, flags=re.S | re.M)  # the examples' programs and output
            text = "\n".join(l for l in text.split("\n") if not l.startswith("#"))
        for figure in sorted(set(FIGURE.findall(text))):
            if TAIL_FIGURE.fullmatch(figure.lstrip("-")):
                continue  # erfc's tail, held to the branch-limit rows above
            normal = figure.replace("**", "^")
            if normal not in sources and normal.lstrip("-") not in sources:
                problem(f"{copy}: the figure {figure} stands in neither docs/reference.md nor docs/accuracy.md")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_copies.py SOURCE_DIR")
    root = sys.argv[1]
    limits = erfc_tail(root)
    if limits:
        erfc_copies(root, limits)
    figures(root)
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print(f"erfc's tail: {len(limits)} limits, each a pair of branch-limit rows, stated in "
              f"{', '.join(COPIES)}; the figures of {', '.join(FIGURE_SOURCES)} stand in the reference or the "
              "accuracy report")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
