#!/usr/bin/env bash
# Installs the built library into temporary prefixes and builds and runs its consumers there,
# as users build them: a C program through the CMake package, the same program through
# pkg-config, the Fortran caller against the installed module source, the installed tool, and
# a parent project that takes the sources with FetchContent. With a Windows build tree, the
# C program (CMake package, import library) and the Fortran caller are built with mingw-w64
# against the installed DLL and run under Wine.
# Usage: tests/consumers/test-consumers.sh NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native_build="$1"
windows_build="${2:-}"
consumers="$root/tests/consumers"
fortran_caller="$root/tests/fortran/FortranCaller.f90"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# check NAME COMMAND...: runs one consumer step, its output kept in a log shown on failure.
check() {
  local name="$1"
  shift
  if "$@" >"$work/$name.log" 2>&1; then
    echo "$name: passed"
    passed=$((passed + 1))
  else
    echo "$name: FAILED"
    tail -n 40 "$work/$name.log"
    failed=$((failed + 1))
  fi
}

# run_in_scratch DIR COMMAND...: runs a consumer program in a fresh working directory of its own.
run_in_scratch() {
  local dir="$1"
  shift
  mkdir -p "$dir"
  (cd "$dir" && "$@")
}

installed_files() {
  local prefix="$1"
  shift
  local file
  for file in "$@"; do
    [ -e "$prefix/$file" ] || { echo "not installed: $file"; return 1; }
  done
}

native_prefix="$work/native"
cmake --install "$native_build" --prefix "$native_prefix" >"$work/native-install.log"
libdir="$(PKG_CONFIG_PATH="$native_prefix/lib/pkgconfig" pkg-config --variable=libdir type274)"

check native_installed_files installed_files "$native_prefix" include/type274.h include/type274.f90 \
  bin/type274-run lib/libType274.so lib/cmake/Type274/Type274Config.cmake \
  lib/cmake/Type274/Type274ConfigVersion.cmake lib/pkgconfig/type274.pc share/doc/Type274/README.md

native_find_package() {
  cmake -S "$consumers/find-package" -B "$work/find-package" -G Ninja -DCMAKE_PREFIX_PATH="$native_prefix" &&
    cmake --build "$work/find-package" &&
    run_in_scratch "$work/find-package-run" "$work/find-package/c_consumer"
}
check native_find_package native_find_package

native_pkg_config() {
  export PKG_CONFIG_PATH="$native_prefix/lib/pkgconfig"
  [ "$(pkg-config --modversion type274)" = "$(sed -n 's/^Version: //p' "$native_prefix/lib/pkgconfig/type274.pc")" ] &&
    # shellcheck disable=SC2046 # the flags are words
    cc -std=c99 -Wall -Wextra -Werror -o "$work/pkg-config-consumer" "$consumers/CConsumer.c" \
      $(pkg-config --cflags --libs type274) -Wl,-rpath,"$libdir" &&
    run_in_scratch "$work/pkg-config-run" "$work/pkg-config-consumer"
}
check native_pkg_config native_pkg_config

native_fortran() {
  gfortran -Wall -J "$work" -o "$work/fortran-caller" "$native_prefix/include/type274.f90" "$fortran_caller" \
    -L"$libdir" -lType274 -Wl,-rpath,"$libdir" &&
    run_in_scratch "$work/fortran-run" "$work/fortran-caller"
}
check native_fortran native_fortran

# The installed tool finds the installed library by itself and reports the project's version.
native_tool() {
  local version
  version="$(sed -n 's/^Version: //p' "$native_prefix/lib/pkgconfig/type274.pc")"
  mkdir -p "$work/tool-run"
  "$native_prefix/bin/type274-run" --version | grep -F "$version" &&
    "$native_prefix/bin/type274-run" --workdir "$work/tool-run" --output outputs.csv --listing listing.txt &&
    [ -s "$work/tool-run/outputs.csv" ]
}
check native_tool native_tool

subproject() {
  cmake -S "$consumers/subproject" -B "$work/subproject" -G Ninja -DTYPE274_SOURCE_DIR="$root" &&
    cmake --build "$work/subproject" &&
    run_in_scratch "$work/subproject-run" "$work/subproject/parent_consumer"
}
check subproject subproject

if [ -n "$windows_build" ]; then
  windows_prefix="$work/windows"
  cmake --install "$windows_build" --prefix "$windows_prefix" >"$work/windows-install.log"
  # The DLL is found on the path, as a host finds it.
  export WINEPATH="$windows_prefix/bin"

  check windows_installed_files installed_files "$windows_prefix" include/type274.h include/type274.f90 \
    bin/Type274.dll bin/Type274.def bin/type274-run.exe lib/Type274.lib lib/cmake/Type274/Type274Config.cmake \
    lib/pkgconfig/type274.pc

  windows_find_package() {
    cmake -S "$consumers/find-package" -B "$work/windows-find-package" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DType274_DIR="$windows_prefix/lib/cmake/Type274" &&
      cmake --build "$work/windows-find-package" &&
      run_in_scratch "$work/windows-find-package-run" wine "$work/windows-find-package/c_consumer.exe"
  }
  check windows_find_package windows_find_package

  windows_fortran() {
    mkdir -p "$work/windows-modules"
    i686-w64-mingw32-gfortran-win32 -Wall -msse2 -mfpmath=sse -static -J "$work/windows-modules" \
      -o "$work/fortran-caller.exe" "$windows_prefix/include/type274.f90" "$fortran_caller" \
      "$windows_prefix/lib/Type274.lib" &&
      run_in_scratch "$work/windows-fortran-run" wine "$work/fortran-caller.exe"
  }
  check windows_fortran windows_fortran

  windows_tool() {
    mkdir -p "$work/windows-tool-run"
    wine "$windows_prefix/bin/type274-run.exe" --workdir "$work/windows-tool-run" --output outputs.csv \
      --listing listing.txt &&
      [ -s "$work/windows-tool-run/outputs.csv" ]
  }
  check windows_tool windows_tool
fi

echo "consumers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
