"""Builds the package quillon: its extension quillon._quillon with the project's CMake build
(the target quillon_python), and the package's own files beside it."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

TOP = pathlib.Path(__file__).resolve().parent.parent


def version():
    text = (TOP / "CMakeLists.txt").read_text()
    return re.search(r"project\(Quillon VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.environ.get("QUILLON_BUILD_DIR")
        build = pathlib.Path(build) if build else pathlib.Path(self.build_temp) / "cmake"
        if not (build / "CMakeCache.txt").exists():
            subprocess.run(["cmake", "-S", str(TOP), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                            "-DQUILLON_BUILD_PYTHON=ON", "-DQUILLON_BUILD_APP=OFF",
                            "-DQUILLON_BUILD_BENCH=OFF", "-DQUILLON_BUILD_TESTS=OFF",
                            f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "quillon_python",
                        "-j", str(os.cpu_count() or 1)], check=True)
        built = next((build / "python" / "quillon").glob("_quillon*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=version(), packages=["quillon"],
      package_data={"quillon": ["py.typed", "__init__.pyi"]},
      entry_points={"console_scripts": ["quillon-batch = quillon.batch:main"]},
      ext_modules=[Extension("quillon._quillon", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
