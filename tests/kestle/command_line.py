#!/usr/bin/env python3
"""kestle's command line as a table: arguments, standard input, and the exit
status, standard output and standard error they must give.

    command_line.py KESTLE

Each expected output is a regular expression that must match the whole text
(re.fullmatch, "." matching newlines too). Prints every row that fails and
exits 1 if any did.
"""
import re
import subprocess
import sys

HELP_TAIL = r"usage: kestle .*functions: acosh .* trunc\n"  # what a usage error adds on stderr
ERF_HALF = r"erf\(0\.5\) = 5\.20499877813046537656e-01  hex 0x8\.53f7ae0c76e915ep-4  encoding 0x3ffe_853f7ae0c76e915e  errno unchanged  flags inexact\n"
ERF_ONE = r"erf\(1\) = 8\.42700792949714869314e-01  hex .*  flags inexact\n"

# (name, arguments, standard input or None, exit status, stdout, stderr)
ROWS = [
    # Options and usage errors.
    ("help refuses an extra argument", ["--help", "extra"], None, 2, "",
     r"kestle: --help takes no other arguments\n" + HELP_TAIL),
    ("version refuses an extra argument", ["erf", "1", "--version"], None, 2, "",
     r"kestle: --version takes no other arguments\n" + HELP_TAIL),
    ("an unknown option is an option", ["--frobnicate"], None, 2, "",
     r"kestle: unknown option '--frobnicate'\n" + HELP_TAIL),
    ("an unknown option after the function", ["erf", "-x"], None, 2, "",
     r"kestle: unknown option '-x'\n" + HELP_TAIL),
    ("an unknown function", ["nosuch", "3"], None, 2, "",
     r"kestle: unknown function 'nosuch' \(kestle --help lists them\)\n"),
    ("a negative literal is no option", ["-q", "erf", "-inf"], None, 0, r"-1\.00000000000000000000e\+00\n", ""),
    ("a missing argument", ["hypot", "1"], None, 2, "", r"kestle: hypot takes 2 arguments\n"),

    # Literals.
    ("trailing white space", ["erf", "0.5 "], None, 0, r"erf\(0\.5\) = 5\.20499877813046537656e-01\n.*", ""),
    ("leading white space", ["erf", "\t0.5"], None, 0, r"erf\(0\.5\) = 5\.20499877813046537656e-01\n.*", ""),
    ("an in-range denormal draws no warning", ["erf", "1e-4940"], None, 0,
     r"erf\(1e-4940\) = 1\.12837916709707734090e-4940\n.*errno    ERANGE\n.*", ""),
    ("a literal below every denormal underflows", ["-q", "erf", "1e-5000"], None, 0,
     r"0\.00000000000000000000e\+00\n",
     r"kestle: warning: '1e-5000' is out of the range of long double; using 0\.00000000000000000000e\+00 \(0x0p\+0\)\n"),
    ("not a number", ["erf", "1x"], None, 2, "", r"kestle: not a number: '1x'\n"),

    # Value only.
    ("-q prints the value", ["-q", "erf", "0.5"], None, 0, r"5\.20499877813046537656e-01\n", ""),
    ("-q of an integer result", ["lround", "2.5", "-q"], None, 0, r"3\n", ""),
    ("-q of classify", ["-q", "classify", "0x1p-16445"], None, 0, r"FP_SUBNORMAL\n", ""),

    # Standard input: one line of output per line, errors by line number.
    ("standard input, no argument", ["erf"], "0.5\n1\n", 0, ERF_HALF + ERF_ONE, ""),
    ("standard input, '-'", ["-q", "hypot", "-"], "3 4\n5\t12\n", 0,
     r"5\.00000000000000000000e\+00\n1\.30000000000000000000e\+01\n", ""),
    ("blank lines, comments, CR LF", ["-q", "erf"], "\n# a comment\n0.5  # the half\r\n", 0,
     r"5\.20499877813046537656e-01\n", ""),
    ("bad lines are reported and skipped", ["erf"], "0.5\nabc\n1 2\n\n1\n", 3, ERF_HALF + ERF_ONE,
     r"kestle: line 2: not a number: 'abc'\nkestle: line 3: erf takes 1 argument, found 2\n"),
    ("a pair with one value", ["hypot"], "3\n", 3, "", r"kestle: line 1: hypot takes 2 arguments, found 1\n"),
    ("a warning is no failure", ["-q", "expm1"], "0\n1e5000\n", 0,
     r"0\.00000000000000000000e\+00\ninf\n",
     r"kestle: line 2: warning: '1e5000' is out of the range of long double; using inf \(inf\)\n"),
    ("a last line without a newline", ["-q", "erf"], "0.5", 0, r"5\.20499877813046537656e-01\n", ""),
    ("empty input", ["erf"], "", 0, "", ""),
    ("classify from standard input", ["classify"], "-0\n", 0,
     r"classify\(-0\) = FP_ZERO \(2\)  value -0\.00000000000000000000e\+00  encoding 0x8000_0000000000000000  "
     r"isnan 0  isinf 0  isfinite 1  isnormal 0  signbit 1  errno unchanged  flags none\n", ""),

    # Hostile input. A NUL byte makes its whole line bad: nothing before it is
    # taken for a number, and no output is cut at it.
    ("a NUL byte in a line", ["-q", "erfc"], "1\0garbage\n2\n", 3, r"4\.67773498104726583751e-03\n",
     r"kestle: line 1: a NUL byte in the line: \$'1\\000garbage'\n"),
    ("a NUL byte in a pair", ["-q", "hypot"], "3\0zz 4\n", 3, "",
     r"kestle: line 1: a NUL byte in the line: \$'3\\000zz 4'\n"),
    ("a NUL byte ending a line", ["erfc"], "3\0\n", 3, "", r"kestle: line 1: a NUL byte in the line: \$'3\\000'\n"),
    # Control characters, C1 controls, quotes and bytes that are not UTF-8 are
    # shown escaped, $'...' as a shell reads it; printable UTF-8 as it is.
    ("an escape sequence in an argument", ["erfc", "\x1b[31mx"], None, 2, "",
     r"kestle: not a number: \$'\\033\[31mx'\n"),
    ("a byte that is not UTF-8", ["erf", "\udcff1"], None, 2, "", r"kestle: not a number: \$'\\3771'\n"),
    ("a C1 control", ["erf", "\u009b2J"], None, 2, "", r"kestle: not a number: \$'\\302\\2332J'\n"),
    ("a quote and a backslash", ["erf", "it's\\"], None, 2, "", r"kestle: not a number: \$'it\\'s\\\\'\n"),
    ("printable UTF-8 as it is", ["erf", "\u03c0"], None, 2, "", "kestle: not a number: '\u03c0'\n"),
    ("an escaped unknown function", ["\x1b[2J", "1"], None, 2, "",
     r"kestle: unknown function \$'\\033\[2J' \(kestle --help lists them\)\n"),
    ("an escaped unknown option", ["--\a"], None, 2, "", r"kestle: unknown option \$'--\\a'\n" + HELP_TAIL),
    ("control characters in a line", ["erf"], "\x1b]0;title\x07\n", 3, "",
     r"kestle: line 1: not a number: \$'\\033\]0;title\\a'\n"),
    ("a line that is not UTF-8", ["erf"], "\udcc3(\n", 3, "", r"kestle: line 1: not a number: \$'\\303\('\n"),

    # A pseudo-denormal (exponent field 0, integer bit set) is printed at the
    # value the x87 reads and %La shows: 2^-16382 + 2^-16445 here, beside the
    # encoding it came in.
    ("a pseudo-denormal result", ["fmax", "0x0000_8000000000000001", "0"], None, 0,
     r"fmax\(0x0000_8000000000000001, 0\) = 3\.36210314311209350663e-4932\n  hex      0x8\.000000000000001p-16385\n"
     r"  encoding 0x0000_8000000000000001\n.*", ""),
    ("a negative pseudo-denormal, value only", ["-q", "copysign", "0x0000_8000000000000001", "-1"], None, 0,
     r"-3\.36210314311209350663e-4932\n", ""),
    ("classify of a pseudo-denormal", ["classify", "0x0000_8000000000000001"], None, 0,
     r"classify\(0x0000_8000000000000001\) = FP_NORMAL \(4\)\n  value    3\.36210314311209350663e-4932\n.*", ""),
    ("compare: a pseudo-denormal and its normal encoding", ["--compare", "nextafter", "0x0000_8000000000000001", "1"],
     None, 0,
     r"nextafter\(0x0000_8000000000000001, 1\) = 3\.36210314311209350699e-4932\n.*  encoding 0x0001_8000000000000002\n.*"
     r"  libm     nextafterl = 3\.36210314311209350699e-4932 \(0x0000_8000000000000002, .*\)\n"
     r"  ulps     0 \(the same value in two encodings\)\n", ""),

    # The platform's result beside ours.
    ("compare: zeros of opposite signs", ["--compare", "erf", "-0"], None, 0,
     r"erf\(-0\) = 0\.00000000000000000000e\+00\n.*"
     r"  libm     erfl = -0\.00000000000000000000e\+00 \(0x8000_0000000000000000, errno unchanged, flags none\)\n"
     r"  ulps     0 \(zeros of opposite signs\)\n", ""),
    ("compare: one step below", ["--compare", "round", "inf"], None, 0,
     r"round\(inf\) = 1\.18973149535723176502e\+4932\n.*  errno    ERANGE\n.*"
     r"  libm     roundl = inf \(0x7fff_8000000000000000, errno unchanged, flags none\)\n  ulps     -1\n", ""),
    ("compare: two NaNs", ["-q", "--compare", "log1p", "-2"], None, 0, r"nan -nan n/a \(two NaNs\)\n", ""),
    ("compare: integers", ["-q", "--compare", "llround", "-2.5"], None, 0, r"-3 -3 0\n", ""),
    ("compare on standard input", ["--compare", "-q", "nextafter"], "1 2\n", 0,
     r"1\.00000000000000000011e\+00 1\.00000000000000000011e\+00 0\n", ""),
    ("compare: classify beside <cmath>", ["--compare", "classify", "0x7fff_0000000000000000"], None, 0,
     r".*isnan 1  isinf 0  isfinite 0  isnormal 0  signbit 1\n.*"
     r"  <cmath>  FP_NAN \(0\), isnan 1  isinf 0  isfinite 0  isnormal 0  signbit 0, flags invalid\n", ""),
]


def main():
    kestle = sys.argv[1]
    failed = 0
    for name, args, stdin, status, out, err in ROWS:
        # Surrogate escapes stand for bytes that are not UTF-8, in the
        # arguments, standard input and the output alike.
        run = subprocess.run([kestle] + args, input=stdin if stdin is not None else "", capture_output=True,
                             encoding="utf-8", errors="surrogateescape")
        problems = []
        if run.returncode != status:
            problems.append(f"exit status {run.returncode}, expected {status}")
        if not re.fullmatch(out, run.stdout, re.S):
            problems.append(f"stdout {run.stdout!r} does not match {out!r}")
        if not re.fullmatch(err, run.stderr, re.S):
            problems.append(f"stderr {run.stderr!r} does not match {err!r}")
        if problems:
            failed += 1
            print(f"FAIL {name}: kestle {' '.join(map(ascii, args))}" + (f" < {stdin!r}" if stdin is not None else ""))
            for p in problems:
                print(f"  {p}")
    # A batch whose output cannot be written.
    with open("/dev/full", "w") as full:
        run = subprocess.run([kestle, "erf"], input="1\n", stdout=full, stderr=subprocess.PIPE, text=True)
    if run.returncode != 1 or "kestle: write error: No space left on device" not in run.stderr:
        failed += 1
        print(f"FAIL a batch to a full device: exit status {run.returncode}, stderr {run.stderr!r}")
    print(f"{len(ROWS) + 1 - failed} of {len(ROWS) + 1} rows pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
