#!/usr/bin/env bash
# Installs the built library into temporary prefixes and builds and runs its consumers there,
# as users build them: a C program through the CMake package, the same program through
# pkg-config, the installed C host example with the README's pkg-config line as written, a C++
# program for each standard from C++11 on, the installed Fortran example against the installed
# module source, the installed tool, and a parent project that takes the sources with
# FetchContent. It also checks the library's versioned names and that every picture the
# installed README shows is installed beside it. With a Windows build tree, the C program
# (CMake package, import library), the C host example and the Fortran example are built with
# mingw-w64 against the installed DLL and run under Wine, and the C++ program is compiled.
# Usage: tests/consumers/test-consumers.sh NATIVE_BUILD_DIR [WINDOWS_BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native_build="$1"
windows_build="${2:-}"
consumers="$root/tests/consumers"
host_example_output="$consumers/HostExample.expected"
cxx_standards=(c++11 c++14 c++17 c++20)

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

# Every picture a Markdown file links, ![text](path), lies at that path beside it.
pictures_beside() {
  local document="$1"
  local picture
  local shown=0
  while IFS= read -r picture; do
    [ -f "$(dirname "$document")/$picture" ] || { echo "picture not installed: $picture"; return 1; }
    shown=$((shown + 1))
  done < <(grep -o '!\[[^]]*\]([^)]*)' "$document" | sed 's/.*(\(.*\))$/\1/')
  echo "$shown pictures beside $document"
}

# run_host_example PROGRAM...: the C host example's output is the one it must print.
run_host_example() {
  local dir="$1"
  shift
  run_in_scratch "$dir" "$@" >"$dir.out" && tr -d '\r' <"$dir.out" | diff -u "$host_example_output" -
}

native_prefix="$work/native"
cmake --install "$native_build" --prefix "$native_prefix" >"$work/native-install.log"
libdir="$(PKG_CONFIG_PATH="$native_prefix/lib/pkgconfig" pkg-config --variable=libdir type274)"
docdir="share/doc/Type274"
major_version="$(sed -n 's/^Version: \([0-9]*\).*/\1/p' "$native_prefix/lib/pkgconfig/type274.pc")"
soname="libType274.so.$major_version"

check native_installed_files installed_files "$native_prefix" include/type274.h include/type274.f90 \
  bin/type274-run lib/libType274.so "lib/$soname" lib/cmake/Type274/Type274Config.cmake \
  lib/cmake/Type274/Type274ConfigVersion.cmake lib/pkgconfig/type274.pc "$docdir/README.md" \
  "$docdir/examples/HostExample.c" "$docdir/examples/FortranCaller.f90"

# The library names its major version, as the system's libraries do: the real file
# libType274.so.MAJOR.MINOR.PATCH, its SONAME libType274.so.MAJOR, and the link for linkers.
native_versioned_names() {
  [ -L "$native_prefix/lib/libType274.so" ] && [ -L "$native_prefix/lib/$soname" ] &&
    [ ! -L "$native_prefix/lib/$(readlink "$native_prefix/lib/$soname")" ] &&
    readelf -d "$native_prefix/lib/libType274.so" | grep -F "Library soname: [$soname]"
}
check native_versioned_names native_versioned_names

check native_pictures pictures_beside "$native_prefix/$docdir/README.md"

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

# The README's pkg-config line, as written, on the installed example copied to the name the
# line gives it; the program it makes finds the library by itself and needs it by its SONAME.
native_readme_pkg_config_line() {
  local line
  line="$(grep -m1 -E '^ +cc my_component\.c \$\(pkg-config' "$native_prefix/$docdir/README.md" | sed 's/^ *//')"
  [ -n "$line" ] || { echo "no pkg-config line in the README"; return 1; }
  echo "$line"
  mkdir -p "$work/readme-line"
  cp "$native_prefix/$docdir/examples/HostExample.c" "$work/readme-line/my_component.c"
  (cd "$work/readme-line" && PKG_CONFIG_PATH="$native_prefix/lib/pkgconfig" bash -euo pipefail -c "$line") &&
    readelf -d "$work/readme-line/a.out" | grep -F "Shared library: [$soname]" &&
    run_host_example "$work/readme-line-run" "$work/readme-line/a.out"
}
check native_readme_pkg_config_line native_readme_pkg_config_line

# The C example of the README's section on calling the component, as written, in a program
# that prints the outputs of its one step: they are those of the first step of HostExample.c.
native_readme_calling_example() {
  local program="$work/readme-calling/calling.c"
  mkdir -p "$work/readme-calling"
  {
    printf '#include <stdio.h>\n#include "type274.h"\nint main(void) {\n'
    awk '/^## Calling the component from your own host/ { section = 1; next }
         section && /^## / { exit }
         section && /^```c$/ { code = 1; next }
         code && /^```$/ { exit }
         code { print }' "$native_prefix/$docdir/README.md"
    printf 'printf("%%g,%%.10g,%%.10g,%%.10g,%%.10g\\n", time, outputs[0], outputs[1], outputs[2], outputs[3]);\n'
    printf 'return 0;\n}\n'
  } >"$program"
  grep -q TYPE274 "$program" || { echo "no C example in the README's section on calling"; return 1; }
  cc -std=c99 -Wall -Wextra -Werror -o "$work/readme-calling/calling" "$program" -I"$native_prefix/include" \
    -L"$libdir" -lType274 -Wl,-rpath,"$libdir" &&
    run_in_scratch "$work/readme-calling-run" "$work/readme-calling/calling" >"$work/readme-calling.out" &&
    diff -u <(sed -n 2p "$host_example_output") "$work/readme-calling.out"
}
check native_readme_calling_example native_readme_calling_example

# The header's C++ part, without warnings in every standard from C++11 on.
native_cxx_standards() {
  local standard
  for standard in "${cxx_standards[@]}"; do
    c++ -std="$standard" -Wall -Wextra -Werror -pedantic -o "$work/cxx-consumer-$standard" "$consumers/CxxConsumer.cpp" \
      -I"$native_prefix/include" -L"$libdir" -lType274 -Wl,-rpath,"$libdir" &&
      run_in_scratch "$work/cxx-run-$standard" "$work/cxx-consumer-$standard" || return 1
  done
}
check native_cxx_standards native_cxx_standards

native_fortran() {
  gfortran -Wall -J "$work" -o "$work/fortran-caller" "$native_prefix/include/type274.f90" \
    "$native_prefix/$docdir/examples/FortranCaller.f90" \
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
    lib/pkgconfig/type274.pc "$docdir/examples/HostExample.c" "$docdir/examples/FortranCaller.f90"
  check windows_pictures pictures_beside "$windows_prefix/$docdir/README.md"

  windows_find_package() {
    cmake -S "$consumers/find-package" -B "$work/windows-find-package" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DType274_DIR="$windows_prefix/lib/cmake/Type274" &&
      cmake --build "$work/windows-find-package" &&
      run_in_scratch "$work/windows-find-package-run" wine "$work/windows-find-package/c_consumer.exe"
  }
  check windows_find_package windows_find_package

  windows_host_example() {
    i686-w64-mingw32-gcc-win32 -std=c99 -Wall -Wextra -Werror -msse2 -mfpmath=sse -o "$work/host-example.exe" \
      "$windows_prefix/$docdir/examples/HostExample.c" -I"$windows_prefix/include" "$windows_prefix/lib/Type274.lib" &&
      run_host_example "$work/windows-host-example-run" wine "$work/host-example.exe"
  }
  check windows_host_example windows_host_example

  # The header's C++ part for Windows, without warnings in every standard from C++11 on; only
  # compiled, since a "Stop" message there raises a structured exception, not the C++ one.
  windows_cxx_standards() {
    local standard
    for standard in "${cxx_standards[@]}"; do
      i686-w64-mingw32-g++-win32 -std="$standard" -Wall -Wextra -Werror -pedantic -fsyntax-only \
        -I"$windows_prefix/include" "$consumers/CxxConsumer.cpp" || return 1
    done
  }
  check windows_cxx_standards windows_cxx_standards

  windows_fortran() {
    mkdir -p "$work/windows-modules"
    i686-w64-mingw32-gfortran-win32 -Wall -msse2 -mfpmath=sse -static -J "$work/windows-modules" \
      -o "$work/fortran-caller.exe" "$windows_prefix/include/type274.f90" \
      "$windows_prefix/$docdir/examples/FortranCaller.f90" \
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
