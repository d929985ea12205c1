#!/usr/bin/env python3
"""Writes the manual pages from man/pages.txt.

    generate.py SOURCE OUTPUT_DIR VERSION DATE

Each page of section N becomes OUTPUT_DIR/manN/<page>.N.gz (gzip without a
time stamp, so the output depends on the source only), and every other name
the page documents becomes a symbolic link <name>.N.gz to it. Files of
earlier runs that are no longer generated are removed.
"""
import gzip
import os
import re
import sys


def roff_text(text):
    """Escapes text for roff and sets `code` in bold."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = re.sub(r"`([^`]*)`", r"\\fB\1\\fR", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def parse(lines):
    pages = []
    page = None
    section = None
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        if line.startswith("#"):
            continue
        if line.startswith("@"):
            key, _, value = line[1:].partition(" ")
            if key == "page":
                page = {"name": value, "names": [value], "section": "3", "summary": "", "synopsis": [],
                        "sections": []}
                pages.append(page)
                section = None
            elif page is None:
                sys.exit(f"line {number}: @{key} before the first @page")
            elif key == "names":
                page["names"] = value.split()
                if page["names"][0] != page["name"]:
                    sys.exit(f"line {number}: the names of {page['name']} must start with it")
            elif key == "section":
                page["section"] = value
            elif key == "summary":
                page["summary"] = value
            elif key == "synopsis":
                section = page["synopsis"]
            else:
                section = []
                page["sections"].append((line[1:], section))
            continue
        if section is not None:
            section.append(line)
    return pages


def body(lines):
    """Paragraphs and "- " list items."""
    out = []
    paragraph = []

    def flush():
        if paragraph:
            out.append(roff_text(" ".join(paragraph)))
            paragraph.clear()

    for line in lines:
        if not line.strip():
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


def render(page, version, date):
    library = page["section"] == "3"
    manual = "Library Functions Manual" if library else "User Commands"
    out = [
        f'.TH {page["name"].upper()} {page["section"]} "{date}" "liborv_kestle_math_c99l {version}" "{manual}"',
        ".SH NAME",
        roff_text(", ".join(page["names"])) + " \\- " + roff_text(page["summary"]),
    ]
    if library:
        out += [
            ".SH LIBRARY",
            "liborv_kestle_math_c99l (\\fIpkg-config orv_kestle_math_c99l\\fR, \\-lorv_kestle_math_c99l)",
        ]
    out += [".SH SYNOPSIS", ".nf"]
    if library:
        out += [".B #include <orv_kestle_math_c99l.h>", ".PP"]
    out += [roff_text(l) for l in page["synopsis"] if l.strip()]
    out.append(".fi")
    notes = [] if not library else [
        ".SH NOTES",
        "Errors are reported through errno only, together with the return value given above; "
        "no function of the library sets errno to 0, and any number of threads may call any function.",
    ]
    for title, lines in page["sections"]:
        if title == "SEE ALSO":  # the last section by convention
            out += notes
            notes = []
        out.append(f".SH {title}")
        out += body(lines)
    out += notes
    return "\n".join(out) + "\n"


def main():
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
