#!/usr/bin/env bash
# Builds both libraries and lists what each exports.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/windows
nm -D --defined-only build/native/bin/libType274.so
i686-w64-mingw32-objdump -p build/windows/bin/Type274.dll | sed -n '/Ordinal\/Name Pointer/,/^$/p'
