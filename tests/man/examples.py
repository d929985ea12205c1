#!/usr/bin/env python3
"""Compiles and runs the example programs of the man pages.

    examples.py --generator GENERATE_PY --pages PAGES_TXT --work DIR
                --include DIR --library FILE --cc CC --cxx CXX [--sanitize=LIST]

generate.py --examples writes each page's program and the output the page
shows; each program is compiled with warnings as errors against the public
header and the library, run, and its standard output compared with the page's.
Exits 1 if any program fails to compile, fails to run or prints otherwise.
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
    link = [str(library), f"-Wl,-rpath,{library.parent}", "-lm"]
    compilers = {
        ".c": [args.cc, "-std=c99"],
        ".cpp": [args.cxx, "-std=c++11"],
    }
    sources = sorted(p for p in work.iterdir() if p.suffix in compilers)
    failed = []
    for source in sources:
        binary = source.with_suffix("")
        command = compilers[source.suffix] + ["-Wall", "-Wextra", "-pedantic", "-Werror", f"-I{args.include}",
                                              *sanitize, str(source), "-o", str(binary), *link]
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
