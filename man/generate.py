#!/usr/bin/env python3
"""Writes the manual pages from man/pages.txt.

    generate.py SOURCE OUTPUT_DIR VERSION DATE
    generate.py --examples SOURCE OUTPUT_DIR

Each page of section N becomes OUTPUT_DIR/manN/<page>.N.gz (gzip without a
time stamp, so the output depends on the source only), and every other name
the page documents becomes a symbolic link <name>.N.gz to it. Files of
earlier runs that are no longer generated are removed.

With --examples, the example programs of the pages are written instead:
OUTPUT_DIR/<page>.c (or .cpp) and, beside it, OUTPUT_DIR/<page>.out with the
output the page says the program prints and OUTPUT_DIR/<page>.link with the
command line its LIBRARY section gives for it; the tests compile and link
each with that line and run it.

The sections of a page are set in the order of ORDER, whatever their order in
the source. Every section 3 page must have those of REQUIRED and an example
program with its output; its ATTRIBUTES and NOTES are written here, the same
for every page but for the caveat of @first_call. Its LIBRARY section gives
the command line that builds the example: the library's pkg-config flags,
followed by the libraries of @example_libs (-lm where the program calls libm
itself: the library's own dependence on libm does not reach the program).
"""
import gzip
import os
import re
import sys

ORDER = ["DESCRIPTION", "OPTIONS", "RETURN VALUE", "ERRORS", "EXIT STATUS", "ATTRIBUTES", "STANDARDS", "NOTES",
         "EXAMPLES", "SEE ALSO"]
REQUIRED = ["DESCRIPTION", "RETURN VALUE", "ERRORS", "STANDARDS", "EXAMPLES", "SEE ALSO"]
LANGUAGES = {"c": ".c", "c++": ".cpp"}
DRIVERS = {"c": "cc", "c++": "c++"}


def fail(message):
    sys.exit(f"generate.py: {message}")


def roff_text(text):
    """Escapes text for roff and sets `code` in bold."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def roff_verbatim(line):
    """Escapes a line of a program or its output, set as it stands."""
    line = line.replace("\\", "\\e").replace("-", "\\-")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def parse(lines):
    pages = []
    page = None
    section = None
    block = None  # the open ``` block: (kind, lines)
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        if block is not None:
            if line == "```":
                section.append(block)
                block = None
            else:
                block[1].append(line)
            continue
        if line.startswith("```"):
            kind = line[3:]
            if kind not in LANGUAGES and kind != "output":
                fail(f"line {number}: a block is ```c, ```c++ or ```output, not ```{kind}")
            if section is None or section is page["synopsis"]:
                fail(f"line {number}: a block outside a section")
            block = (kind, [])
            continue
        if line.startswith("#"):
            continue
        if line.startswith("@"):
            key, _, value = line[1:].partition(" ")
            if key == "page":
                page = {"name": value, "names": [value], "section": "3", "summary": "", "synopsis": [],
                        "sections": {}, "first_call": "", "example_libs": ""}
                pages.append(page)
                section = None
            elif page is None:
                fail(f"line {number}: @{key} before the first @page")
            elif key == "names":
                page["names"] = value.split()
                if page["names"][0] != page["name"]:
                    fail(f"line {number}: the names of {page['name']} must start with it")
            elif key == "section":
                page["section"] = value
            elif key == "summary":
                page["summary"] = value
            elif key == "first_call":
                page["first_call"] = value
            elif key == "example_libs":
                page["example_libs"] = value
            elif key == "synopsis":
                section = page["synopsis"]
            else:
                title = line[1:]
                if title not in ORDER or title in ("ATTRIBUTES", "NOTES") and page["section"] == "3":
                    fail(f"line {number}: no section {title} may be written here")
                if title in page["sections"]:
                    fail(f"line {number}: a second {title} in {page['name']}")
                section = page["sections"][title] = []
            continue
        if section is not None:
            section.append(line)
    if block is not None:
        fail("a ``` block is not closed")
    for page in pages:
        if page["section"] == "3":
            missing = [t for t in REQUIRED if t not in page["sections"]]
            if missing:
                fail(f"{page['name']} has no {', '.join(missing)}")
            if not examples_of(page):
                fail(f"{page['name']} has no example program followed by its output")
    return pages


def examples_of(page):
    """The (language, program, output) of the page's EXAMPLES."""
    items = [i for i in page["sections"].get("EXAMPLES", []) if isinstance(i, tuple)]
    out = []
    for program, output in zip(items[0::2], items[1::2]):
        if program[0] not in LANGUAGES or output[0] != "output":
            fail(f"{page['name']}: each program block must be followed by its ```output block")
        out.append((program[0], program[1], output[1]))
    if len(items) % 2:
        fail(f"{page['name']}: a program block without its output")
    return out


def body(lines):
    """Paragraphs, "- " list items and ``` blocks."""
    out = []
    paragraph = []

    def flush():
        if paragraph:
            out.append(roff_text(" ".join(paragraph)))
            paragraph.clear()

    for line in lines:
        if isinstance(line, tuple):
            flush()
            out += [".PP", ".RS 4", ".nf"] + [roff_verbatim(l) for l in line[1]] + [".fi", ".RE", ".PP"]
        elif not line.strip():
            flush()
            out.append(".PP")
        elif line.startswith("- "):
            flush()
            out.append(".IP \\(bu 2")
            paragraph.append(line[2:].strip())
        else:
            paragraph.append(line.strip())
    flush()
    while out and out[-1] == ".PP":
        out.pop()
    return out


def attributes(page):
    """Thread and signal safety, the same for every function but for the
    tables some fill on first use."""
    signal = ("- Async-signal safety: AS-Safe. The functions take no lock, allocate nothing and keep no state "
              "but errno and the floating-point flags; the C library functions they call are async-signal-safe "
              "in glibc. A handler that must not disturb the interrupted code's errno saves and restores it, "
              "as for any function that may set it.")
    if page["first_call"]:
        signal += (" Caveat: " + page["first_call"] + ", under the C++ run-time's one-time initialisation, "
                   "which takes a lock. A signal handler that makes such a first call while the interrupted code "
                   "is inside the same first call deadlocks or aborts; a program that calls the function from a "
                   "handler makes one such call first, outside it. Every other call, and every call after that "
                   "one, is AS-Safe.")
    return [
        "- Thread safety: MT-Safe. Any number of threads may call any function of the library at the same "
        "time: the only shared data are constant tables, filled once under thread-safe one-time "
        "initialisation, and errno and the floating-point flags are per thread.",
        signal,
    ]


NOTES = [
    "Errors are reported through errno only, together with the return value given above: in C's terms the "
    "library's error handling is MATH_ERRNO, not MATH_ERREXCEPT, and no error raises a floating-point "
    "exception flag (the flags a call may raise are listed in orv_kestle_math_c99l(3)). No function of the "
    "library sets errno to 0: set errno = 0 before a call to see what that call reported.",
    "",
    "The results and errno reports do not depend on the caller's rounding direction or x87 precision: the C "
    "functions compute in the default x87 environment and give the caller's control word back. With an "
    "exception unmasked, a call traps only where it raises that flag.",
]


def link_line(page, language, source):
    """The command line that builds the page's example program SOURCE."""
    line = f"{DRIVERS[language]} {source} $(pkg-config --cflags --libs orv_kestle_math_c99l)"
    return line + (" " + page["example_libs"] if page["example_libs"] else "")


def library_section(page):
    """The LIBRARY section: the library, and the line that builds the example."""
    language = examples_of(page)[0][0]
    source = "example" + LANGUAGES[language]
    why = ", which also calls functions of libm," if "-lm" in page["example_libs"].split() else ""
    return [
        "liborv_kestle_math_c99l (\\fIpkg-config orv_kestle_math_c99l\\fR, \\-lorv_kestle_math_c99l)",
        ".PP",
        roff_text(f"The program of EXAMPLES{why} builds with:"),
        ".PP", ".RS 4", ".nf", roff_verbatim(link_line(page, language, source)), ".fi", ".RE",
    ]


def render(page, version, date):
    library = page["section"] == "3"
    manual = "Library Functions Manual" if library else "User Commands"
    out = [
        f'.TH {page["name"].upper()} {page["section"]} "{date}" "liborv_kestle_math_c99l {version}" "{manual}"',
        ".SH NAME",
        roff_text(", ".join(page["names"])) + " \\- " + roff_text(page["summary"]),
    ]
    if library:
        out += [".SH LIBRARY"] + library_section(page)
    out += [".SH SYNOPSIS", ".nf"]
    if library:
        out += [".B #include <orv_kestle_math_c99l.h>", ".PP"]
    out += [roff_text(l) for l in page["synopsis"] if l.strip()]
    out.append(".fi")
    sections = dict(page["sections"])
    if library:
        sections["ATTRIBUTES"] = attributes(page)
        sections["NOTES"] = NOTES
    for title in ORDER:
        if title in sections:
            out.append(f".SH {title}")
            out += body(sections[title])
    return "\n".join(out) + "\n"


def write_examples(pages, output):
    os.makedirs(output, exist_ok=True)
    for page in pages:
        examples = examples_of(page)
        for n, (language, program, printed) in enumerate(examples, 1):
            stem = page["name"] if len(examples) == 1 else f"{page['name']}-{n}"
            with open(os.path.join(output, stem + LANGUAGES[language]), "w", encoding="utf-8") as f:
                f.write("\n".join(program) + "\n")
            with open(os.path.join(output, stem + ".out"), "w", encoding="utf-8") as f:
                f.write("\n".join(printed) + "\n")
            with open(os.path.join(output, stem + ".link"), "w", encoding="utf-8") as f:
                f.write(link_line(page, language, "example" + LANGUAGES[language]) + "\n")


def main():
    if sys.argv[1:2] == ["--examples"]:
        source, output = sys.argv[2:4]
        with open(source, encoding="utf-8") as f:
            write_examples(parse(f), output)
        return
    source, output, version, date = sys.argv[1:5]
    with open(source, encoding="utf-8") as f:
        pages = parse(f)
    written = {}
    for page in pages:
        section = page["section"]
        directory = os.path.join(output, "man" + section)
        os.makedirs(directory, exist_ok=True)
        done = written.setdefault(directory, set())
        name = f'{page["name"]}.{section}.gz'
        with open(os.path.join(directory, name), "wb") as f:
            with gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0, compresslevel=9) as z:
                z.write(render(page, version, date).encode("utf-8"))
        done.add(name)
        for alias in page["names"][1:]:
            link = f"{alias}.{section}.gz"
            path = os.path.join(directory, link)
            if os.path.lexists(path):
                os.remove(path)
            os.symlink(name, path)
            done.add(link)
    for directory, done in written.items():
        for stale in set(os.listdir(directory)) - done:
            os.remove(os.path.join(directory, stale))


if __name__ == "__main__":
    main()
