"""Builds orv_kestle_math._core with the project's own CMake.

The package sits in the project's checkout (python/ of it): the build
configures the whole project, one directory up, with ORV_KESTLE_BUILD_PYTHON
on and everything but the library and the module off, builds the module
(which links the static archive of the same sources) and puts it into the
package. The version is the project's, read from the public header's
version macros, where the release is written.

CMAKE_BUILD_PARALLEL_LEVEL (or KESTLE_JOBS) sets the build's parallelism;
ORV_KESTLE_CMAKE_ARGS adds configure arguments (e.g. -DCMAKE_C_COMPILER=clang).
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
PROJECT = HERE.parent


def project_version():
    header = PROJECT / "include" / "orv_kestle_math_c99l.h"
    try:
        text = header.read_text(encoding="utf-8")
    except FileNotFoundError:
        sys.exit(f"setup.py: no {header}: the package builds from the project's checkout")
    parts = [re.search(rf"^#define ORV_KESTLE_MATH_C99L_VERSION_{part} ([0-9]+)$", text, re.M)
             for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        sys.exit(f"setup.py: no version macros in {header}")
    return ".".join(found.group(1) for found in parts)


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.environ.get("KESTLE_JOBS") or str(os.cpu_count() or 2)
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


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("orv_kestle_math._core", "orv_kestle_math_core")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
