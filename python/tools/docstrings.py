#!/usr/bin/python3
"""Writes the ufuncs' docstrings as a C header of string literals.

    docstrings.py docs/accuracy.md python/ext/functions.def OUTPUT.h

There is a text below for exactly the functions of functions.def, the
package's table of its functions: one more or one less stops the build.
Each docstring is the function's text below (what it computes, its domain,
its reports in numpy's terms) followed, for the functions the accuracy
report measures, by the largest error of every range in docs/accuracy.md,
so the figures are those of the report the tree holds. numpy puts the
ufunc's call signature before the text.
"""
import os
import re
import sys
import textwrap

# The rule for the arguments of the computing functions, said once.
ARGUMENT_RULE = "Invalid also for a signalling-NaN argument or an encoding the x87 rejects."

# name: (summary, domain, reports); reports name numpy's statuses. The facts
# are docs/reference.md's. EXACT: the functions whose every result is
# representable and returned exactly; every other computing function must
# have its accuracy table in docs/accuracy.md.
FUNCTIONS = {
    "erf": ("The error function erf(x).",
            "every x; erf(+-inf) = +-1, erf(-0) = +0, exactly +-1 from |x| = 6.400000095367431640625 on.",
            "underflow for a denormal x (the result 2x/sqrt(pi) is a denormal). " + ARGUMENT_RULE),
    "erfc": ("The complementary error function 1 - erf(x).",
             "every x; erfc(+-0) = 1, erfc(+inf) = 0, erfc(-inf) = 2.",
             "underflow for a denormal result (x from about 106.5359 to 106.7465); the zero from there "
             "to about 106.7684 is not reported; from there to 110 underflow, which the C library's expl "
             "reports for the zero it underflows to (and for the 2 of -110 < x <= -106.7684); from 110 on "
             "the result is 0 without a report. " + ARGUMENT_RULE),
    "tgamma": ("The gamma function.",
               "every x but the poles: 0, -0, the negative integers and -inf.",
               "invalid at a pole (NaN); overflow for an infinite result (x above about 1755.5, "
               "0 < x < 2**-16384, next to a negative pole, and tgamma(+inf)); underflow where a "
               "negative x's result underflows (+0, from about -1754.5 down) or is a denormal. "
               + ARGUMENT_RULE),
    "lgamma": ("The logarithm of the absolute value of the gamma function, ln |gamma(x)|. The sign of "
               "gamma(x) is not returned: it is negative exactly for negative non-integer x whose "
               "floor is odd.",
               "every x but the poles: 0, -0, the negative integers and -inf.",
               "invalid at a pole (NaN); overflow for an infinite result (x from about 1.05e+4928 on, "
               "and lgamma(+inf)). " + ARGUMENT_RULE),
    "expm1": ("exp(x) - 1, accurate near 0.",
              "every x; -1 exactly for x <= -11356.",
              "overflow where exp(x) overflows (x above about 11356.5234) and for expm1(+inf); "
              "underflow for a denormal x (the result is x). " + ARGUMENT_RULE),
    "log1p": ("ln(1 + x), accurate near 0.",
              "x >= -1.",
              "invalid for x < -1 (NaN); overflow for x = -1 (the result -inf; numpy's log1p reports "
              "divide by zero there). The rest is the C library's log1pl, with whatever it reports. "
              + ARGUMENT_RULE),
    "asinh": ("The inverse hyperbolic sine.",
              "every x.",
              "overflow for +-inf (the result +-inf); underflow for a denormal x (the result is x). "
              + ARGUMENT_RULE),
    "acosh": ("The inverse hyperbolic cosine.",
              "x >= 1.",
              "invalid for x < 1 (NaN); overflow for +inf. " + ARGUMENT_RULE),
    "atanh": ("The inverse hyperbolic tangent.",
              "-1 <= x <= 1.",
              "invalid for |x| > 1 (NaN); overflow for x = +-1 (the result +-inf; numpy's arctanh "
              "reports divide by zero there); underflow for a denormal x (the result is x). "
              + ARGUMENT_RULE),
    "cbrt": ("The real cube root; cbrt(-0) = +0.",
             "every finite x.",
             "invalid for +-inf and NaN (the result NaN; numpy's cbrt returns them without a report). "
             + ARGUMENT_RULE),
    "hypot": ("sqrt(x**2 + y**2) without forming the squares.",
              "every pair.",
              "overflow when either argument is infinite (the result +inf, also with a NaN beside it); "
              "a finite result too large for the type is +inf without a report. " + ARGUMENT_RULE),
    "nextafter": ("The representable value next to x in the direction of y; x itself when x == y. "
                  "The smallest step follows the flush-to-zero and denormals-are-zero bits of the "
                  "calling thread's MXCSR.",
                  "every pair without a NaN.",
                  "invalid for a NaN in either argument (the result NaN; numpy's nextafter returns it "
                  "without a report); overflow for +-max stepping away from zero. " + ARGUMENT_RULE),
    "nexttoward": ("For long double arguments the same function as nextafter: the representable value "
                   "next to x in the direction of y.",
                   "every pair without a NaN.",
                   "as nextafter: invalid for a NaN in either argument, overflow for +-max stepping "
                   "away from zero. " + ARGUMENT_RULE),
    "round": ("The nearest integral value, halfway cases away from zero; a value in (-0.5, 0.5) "
              "gives +0.",
              "every finite x.",
              "invalid for +-inf (the result +-max) and NaN (-max), the library's rounding errors; "
              "numpy's rint returns them without a report. " + ARGUMENT_RULE),
    "trunc": ("Rounding towards zero; the sign of a zero result is kept.",
              "every finite x.",
              "invalid for +-inf (the result +-max) and NaN (-max), the library's rounding errors. "
              + ARGUMENT_RULE),
    "lround": ("The nearest 64-bit integer (numpy's long, int64), halfway cases away from zero.",
               "finite x whose rounded value lies in [-2**63, 2**63 - 1].",
               "invalid for +-inf, NaN and every x outside (the result 2**63 - 1 for a positive "
               "argument, -2**63 otherwise, a NaN included). " + ARGUMENT_RULE),
    "llround": ("The nearest 64-bit integer (numpy's longlong), halfway cases away from zero; as "
                "lround.",
                "finite x whose rounded value lies in [-2**63, 2**63 - 1].",
                "invalid for +-inf, NaN and every x outside (the result 2**63 - 1 for a positive "
                "argument, -2**63 otherwise, a NaN included). " + ARGUMENT_RULE),
    "fmax": ("The larger argument; a NaN gives the other one, two NaNs the second; on equal arguments "
             "the first (fmax(+0, -0) = +0). The argument is returned as it is, a signalling NaN "
             "included.",
             "every pair.",
             "none, as numpy's fmax."),
    "fmin": ("The smaller argument; a NaN gives the other one, two NaNs the second; on equal arguments "
             "the first (fmin(-0, +0) = -0). The argument is returned as it is, a signalling NaN "
             "included.",
             "every pair.",
             "none, as numpy's fmin."),
    "copysign": ("The magnitude of x with the sign bit of y (read from the encoding, so an encoding the "
                 "x87 rejects counts as negative); x is otherwise returned as it is.",
                 "every pair.",
                 "none, as numpy's copysign."),
    "fpclassify": ("The class of x as an int: FP_NAN 0, FP_INFINITE 1, FP_ZERO 2, FP_SUBNORMAL 3, "
                   "FP_NORMAL 4, the class in the long double format: an encoding the x87 rejects is FP_NAN, a "
                   "pseudo-denormal FP_NORMAL, and so is every nonzero finite float32 or float64.",
                   "every x.", "none."),
    "isnan": ("True for a NaN, and for an encoding the x87 rejects.", "every x.", "none, as numpy's isnan."),
    "isinf": ("True for +inf and -inf only.", "every x.", "none, as numpy's isinf."),
    "isfinite": ("True for zeros, denormals and normal numbers.", "every x.", "none, as numpy's isfinite."),
    "isnormal": ("True for normal numbers of the long double format (magnitude from its min to its max): "
                 "every nonzero finite float32 or float64, a denormal one included, is one.", "every x.", "none."),
    "signbit": ("The sign bit of x, also for -0 and NaNs (an encoding the x87 rejects counts as "
                "negative).", "every x.", "none, as numpy's signbit."),
}

EXACT = {"nextafter", "nexttoward", "round", "trunc", "lround", "llround"}

COMMON = ("Each element is computed by the library's orv_kestle_{c}: float64, float32 and integer "
          "arguments are converted to long double first, and the values are the library's bit for "
          "bit. Reports go to numpy's floating-point status, which np.errstate governs (by default a "
          "warning, and nothing for underflow); the library's domain and pole errors are invalid, its "
          "rounding errors invalid, its ERANGE overflow for an infinite result and underflow "
          "otherwise.")
# copysign, fmax, fmin (SELECT rows) and the classification functions.
OWN_LOOPS = ("float32 and float64 arguments (every argument of that dtype) have loops of their own, "
             "which read the encodings and give the long double function's answer for the widened "
             "values without touching the floating-point unit: a signalling NaN raises nothing{kept}. "
             "Other arguments (integers, a float32 beside a float64) are converted to long double first.")
SELECT = ("Each long double element is computed by the library's orv_kestle_{c}. "
          + OWN_LOOPS.format(kept=" and is returned as it is, in its own dtype"))
CLASSIFY = ("Each long double element is classified by the library's orv_kestle::math::tr1::{c}<long "
            "double>. " + OWN_LOOPS.format(kept=""))


def accuracy_tables(text):
    """{function: (header, [(range, figure), ...])} from docs/accuracy.md."""
    commit = re.search(r"Library measured: commit `(\w+)`", text)
    samples = re.search(r"Arguments per regime: (\d+)", text)
    header = "commit {}, {} arguments per range".format(
        commit.group(1) if commit else "?", samples.group(1) if samples else "?")
    out = {}
    for section in re.split(r"^## ", text, flags=re.M)[1:]:
        name = section.split("\n", 1)[0].strip()
        rows = []
        for table in re.findall(r"(\| regime \|[^\n]*\n\|[-|: ]+\|\n(?:\|[^\n]*\n)+)", section):
            first = table.split("\n", 1)[0]
            absolute = "absolute" in first
            for line in table.strip().split("\n")[2:]:
                cells = [c.strip() for c in re.split(r"(?<!\\)\|", line)[1:-1]]
                label = cells[0].replace("\\|", "|")
                if absolute:
                    rows.append((label, cells[1] + " absolute"))
                else:
                    rows.append((label, cells[1] + " ulps"))
        if rows:
            out[name] = (header, rows)
    return out


def docstring(name, kind, accuracy):
    summary, domain, reports = FUNCTIONS[name]
    c_name = name + "l" if kind != "CLASSIFY" else name
    common = {"CLASSIFY": CLASSIFY, "SELECT": SELECT}.get(kind, COMMON).format(c=c_name)
    paragraphs = (summary, common, "Domain: " + domain, "Reports: " + reports)
    parts = [textwrap.fill(p, 76, break_on_hyphens=False) for p in paragraphs]
    parts = [parts[0], "", parts[1], "", parts[2], "", parts[3]]
    if name in accuracy:
        header, rows = accuracy[name]
        parts += ["", textwrap.fill("Measured accuracy, the largest error per range (docs/accuracy.md, {}):".format(header), 76)]
        parts += ["    {}: {}".format(label, figure) for label, figure in rows]
    elif name in EXACT:
        parts += ["", "Accuracy: exact (every result is representable and returned exactly)."]
    return "\n".join(parts)


def table_rows(path):
    """[(name, kind)] of functions.def's rows, in its order: kind REAL,
    SELECT, INTEGER or CLASSIFY."""
    with open(path, encoding="utf-8") as f:
        return re.findall(r"^KESTLE_PY_([A-Z]+)\((\w+)", f.read(), re.M)


def c_literal(text):
    lines = text.split("\n")
    escaped = [l.replace("\\", "\\\\").replace('"', '\\"') for l in lines]
    return "\n".join('  "{}\\n"'.format(l) for l in escaped[:-1]) + ('\n  "{}"'.format(escaped[-1]))


def main():
    accuracy_md, table, output = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(accuracy_md, encoding="utf-8") as f:
        accuracy = accuracy_tables(f.read())
    rows = [(name, kind) for kind, name in table_rows(table)]
    names = [name for name, _ in rows]
    if sorted(names) != sorted(FUNCTIONS):
        sys.exit("docstrings.py: the texts and {} differ: {} have no text, {} are not in the table".format(
            table, sorted(set(names) - set(FUNCTIONS)) or "none", sorted(set(FUNCTIONS) - set(names)) or "none"))
    missing = [n for n, kind in rows if kind in ("REAL", "INTEGER") and n not in EXACT and n not in accuracy]
    if missing:
        sys.exit("docstrings.py: no accuracy table for " + ", ".join(missing) + " in " + accuracy_md)
    out = ["/* Generated by python/tools/docstrings.py from docs/accuracy.md: do not edit. */",
           "#ifndef KESTLE_PY_DOCSTRINGS_H", "#define KESTLE_PY_DOCSTRINGS_H", ""]
    for name, kind in rows:
        out.append("#define KESTLE_DOC_{} \\\n{}\n".format(name, c_literal(docstring(name, kind, accuracy)).replace("\n", " \\\n")))
    out.append("#endif")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
