"""Writes the Python package's dist-info directory (METADATA, top_level.txt)
into OUTPUT_DIR, as setuptools writes it for the wheel, for the Debian
package of the module: run with the package's directory (python/) as the
working directory,

    python3 python-metadata.py OUTPUT_DIR

setuptools' chatter is shown only when it fails."""
import contextlib
import io
import sys
import traceback

from setuptools import build_meta

log = io.StringIO()
try:
    with contextlib.redirect_stdout(log), contextlib.redirect_stderr(log):
        build_meta.prepare_metadata_for_build_wheel(sys.argv[1])
except BaseException:
    sys.stderr.write(log.getvalue())
    traceback.print_exc()
    sys.exit(1)
