"""Builds orv_kestle_math._core with the project's own CMake.

In a checkout the package sits in python/ of the project: the build
configures the whole project, one directory up, with ORV_KESTLE_BUILD_PYTHON
on and everything but the library and the module off, builds the module
(which links the static archive of the same sources) and puts it into the
package. The source distribution (python3 -m build --sdist --no-isolation
./python) carries the project's files that this build needs under project/,
and builds the same way from there. The version is the project's, read from
the public header's version macros, where the release is written.

The wheel and the source distribution are reproducible: every time in them
is SOURCE_DATE_EPOCH, taken from the environment when it is set, else from
the date of the checkout's commit, else (an unpacked source distribution)
from the project/SOURCE_DATE_EPOCH file the source distribution carries,
else from the release date, CHANGELOG.md's heading of the release.

CMAKE_BUILD_PARALLEL_LEVEL sets the build's parallelism (default: the number
of cores); ORV_KESTLE_CMAKE_ARGS adds configure arguments (e.g.
-DCMAKE_C_COMPILER=clang).
"""
import calendar
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# The project around python/ in a checkout, project/ in a source distribution.
PROJECT = HERE / "project" if (HERE / "project" / "CMakeLists.txt").is_file() else HERE.parent
# What the module's build reads of the project, relative to it: the library's
# sources and headers, the CMake files that a build without tests, tools, man
# pages and install rules includes, the module's sources and the
# docstrings' generator with the accuracy report it quotes.
PROJECT_FILES = ["CMakeLists.txt", "LICENSE", "CHANGELOG.md", "cmake/CheckStrictFloat.cmake",
                 "cmake/orv_kestle_math_c99l.map", "docs/accuracy.md", "python/CMakeLists.txt",
                 "python/tools/docstrings.py"]
PROJECT_TREES = ["include", "src", "python/ext"]
EPOCH_FILE = "SOURCE_DATE_EPOCH"


def project_version():
    header = PROJECT / "include" / "orv_kestle_math_c99l.h"
    try:
        text = header.read_text(encoding="utf-8")
    except FileNotFoundError:
        sys.exit(f"setup.py: no {header}: the package builds from the project's checkout or its sdist")
    parts = [re.search(rf"^#define ORV_KESTLE_MATH_C99L_VERSION_{part} ([0-9]+)$", text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        sys.exit(f"setup.py: no version macros in {header}")
    return ".".join(found.group(1) for found in parts)


def source_date_epoch():
    """SOURCE_DATE_EPOCH of the environment, the commit's or the sdist's."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    if (PROJECT / ".git").exists():
        found = subprocess.run(["git", "-C", str(PROJECT), "log", "-1", "--format=%ct"],
                               capture_output=True, text=True, check=False)
        if found.returncode == 0 and found.stdout.strip().isdigit():
            return int(found.stdout.strip())
    stamp = PROJECT / EPOCH_FILE
    if stamp.is_file():
        return int(stamp.read_text(encoding="ascii").strip())
    # A copy without git history (git archive): midnight UTC of the release
    # date, which CHANGELOG.md's heading of the release gives.
    version = re.escape(project_version())
    heading = re.search(rf"^## +{version} +\(([0-9]{{4}})-([0-9]{{2}})-([0-9]{{2}})\)[ \t]*$",
                        (PROJECT / "CHANGELOG.md").read_text(encoding="utf-8"), re.M)
    if not heading:
        sys.exit("setup.py: no SOURCE_DATE_EPOCH, no git commit and no dated release in CHANGELOG.md")
    return calendar.timegm((*map(int, heading.groups()), 0, 0, 0))


EPOCH = source_date_epoch()
# bdist_wheel dates the wheel's members by it.
os.environ["SOURCE_DATE_EPOCH"] = str(EPOCH)


def project_files():
    """The project's files the build needs, relative to PROJECT, sorted."""
    found = set(PROJECT_FILES)
    for tree in PROJECT_TREES:
        for path in (PROJECT / tree).rglob("*"):
            if path.is_file() and "__pycache__" not in path.parts:
                found.add(path.relative_to(PROJECT).as_posix())
    missing = [name for name in found if not (PROJECT / name).is_file()]
    if missing:
        sys.exit(f"setup.py: the project lacks {missing}")
    return sorted(found)


def write_reproducible_tar_gz(archive, top):
    """top (a directory) as a gzipped tar: members sorted, owned by root,
    every time EPOCH (the gzip header's too), modes 0755 or 0644."""
    def members(path):
        yield path
        if path.is_dir() and not path.is_symlink():
            for child in sorted(path.iterdir(), key=lambda p: p.name):
                yield from members(child)

    with open(archive, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=EPOCH, compresslevel=9) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for path in members(Path(top)):
            info = tar.gettarinfo(str(path), arcname=path.as_posix())
            info.mtime = EPOCH
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mode = 0o755 if info.isdir() or info.mode & 0o111 else 0o644
            if info.isfile():
                with open(path, "rb") as data:
                    tar.addfile(info, data)
            else:
                tar.addfile(info)


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 2)
        configure = [
            "cmake", "-S", str(PROJECT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DORV_KESTLE_BUILD_PYTHON=ON",
            "-DORV_KESTLE_BUILD_STATIC=ON",
            "-DORV_KESTLE_BUILD_TESTS=OFF",
            "-DORV_KESTLE_BUILD_TOOLS=OFF",
            "-DORV_KESTLE_BUILD_MANPAGES=OFF",
            "-DORV_KESTLE_BUILD_BENCH=OFF",
            "-DORV_KESTLE_INSTALL=OFF",
            # The interpreter that runs this build is the one the module is for.
            f"-DPython_EXECUTABLE={sys.executable}",
        ] + shlex.split(os.environ.get("ORV_KESTLE_CMAKE_ARGS", ""))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", ext.target, "--parallel", jobs], check=True)
        built = sorted((build_dir / "python" / "orv_kestle_math").glob("_core*.so"))
        if len(built) != 1:
            sys.exit(f"setup.py: expected one _core module in {build_dir / 'python' / 'orv_kestle_math'}, found {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


class ProjectSdist(sdist):
    """The sdist orv_kestle_math-VERSION.tar.gz: the package's files (setuptools'
    list and MANIFEST.in) and, under project/, the project's files its build
    needs with the SOURCE_DATE_EPOCH it was made with; written reproducibly."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        target = Path(base_dir) / "project"
        for name in project_files():
            (target / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(PROJECT / name, target / name)
        (target / EPOCH_FILE).write_text(f"{EPOCH}\n", encoding="ascii")

    def make_distribution(self):
        if self.formats != ["gztar"]:
            sys.exit(f"setup.py: the sdist is a .tar.gz only, not {self.formats}")
        # The file and its top directory named as the standard for source
        # distributions names them: the normalised name with underscores.
        name = re.sub(r"[-_.]+", "_", self.distribution.get_name()).lower()
        base_dir = f"{name}-{self.distribution.get_version()}"
        self.make_release_tree(base_dir, self.filelist.files)
        os.makedirs(self.dist_dir, exist_ok=True)
        archive = os.path.join(self.dist_dir, base_dir + ".tar.gz")
        write_reproducible_tar_gz(archive, base_dir)
        self.archive_files = [archive]
        self.distribution.dist_files.append(("sdist", "", archive))
        if not self.keep_temp:
            shutil.rmtree(base_dir)


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("orv_kestle_math._core", "orv_kestle_math_core")],
    cmdclass={"build_ext": CMakeBuild, "sdist": ProjectSdist},
    zip_safe=False,
)
