#!/usr/bin/env python3
"""Compiles and runs the example programs of the man pages.

    examples.py --generator GENERATE_PY --pages PAGES_TXT --work DIR
                --include DIR --library FILE --cc CC --cxx CXX [--sanitize=LIST]

generate.py --examples writes each page's program, the output the page
shows and the command line its LIBRARY section gives for it; each program is
compiled with warnings as errors and linked with exactly that line, run, and
its standard output compared with the page's. The line's pkg-config part
stands for the installed library: it becomes the include directory, the
library's directory and -lorv_kestle_math_c99l of this build (with a run path),
and everything after it is passed as it stands, so that a program calling libm
itself fails to link unless its page names -lm. Exits 1 if any program fails
to compile, fails to run or prints otherwise.
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    for option in ("--generator", "--pages", "--work", "--include", "--library", "--cc", "--cxx"):
        parser.add_argument(option, required=True)
    parser.add_argument("--sanitize", default="")
    args = parser.parse_args()

    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([sys.executable, args.generator, "--examples", args.pages, str(work)], check=True)
    library = pathlib.Path(args.library)
    sanitize = [f"-fsanitize={args.sanitize}", "-fno-sanitize-recover=all"] if args.sanitize else []
    # What the pkg-config part of a page's line gives for this build; the
    # library by its directory and name, as pkg-config --libs names it.
    name = library.name.split(".so")[0]
    if not name.startswith("lib"):
        print(f"not a shared object's name: {library}")
        return 1
    pkg_config = [f"-I{args.include}", f"-L{library.parent}", f"-l{name[3:]}", f"-Wl,-rpath,{library.parent}"]
    compilers = {
        ".c": ("cc", [args.cc, "-std=c99"]),
        ".cpp": ("c++", [args.cxx, "-std=c++11"]),
    }
    pkg_part = "$(pkg-config --cflags --libs orv_kestle_math_c99l)"
    sources = sorted(p for p in work.iterdir() if p.suffix in compilers)
    failed = []
    for source in sources:
        binary = source.with_suffix("")
        driver, compiler = compilers[source.suffix]
        line = source.with_suffix(".link").read_text().split()
        expected_start = [driver, "example" + source.suffix] + pkg_part.split()
        if line[:len(expected_start)] != expected_start:
            failed.append(source.stem)
            print(f"FAIL {source.stem}: its page's line is not '{' '.join(expected_start)} ...': {' '.join(line)}")
            continue
        after = line[len(expected_start):]
        command = compiler + ["-Wall", "-Wextra", "-pedantic", "-Werror", *sanitize, str(source), "-o", str(binary),
                              *pkg_config, *after]
        built = subprocess.run(command, capture_output=True, text=True)
        if built.returncode != 0:
            failed.append(source.stem)
            print(f"FAIL {source.stem}: does not compile\n  {' '.join(command)}\n{built.stderr}")
            continue
        ran = subprocess.run([str(binary)], capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
        expected = source.with_suffix(".out").read_text()
        if ran.returncode != 0 or ran.stdout != expected:
            failed.append(source.stem)
            print(f"FAIL {source.stem}: exit status {ran.returncode}\n--- the page shows\n{expected}"
                  f"--- the program printed\n{ran.stdout}{ran.stderr}")
            continue
        print(f"ok   {source.stem}")
    if not sources:
        print("no example programs found")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
