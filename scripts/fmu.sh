#!/usr/bin/env bash
# Builds the heat pump's FMUs with the binaries of both platforms and leaves them in build/fmu/:
#   Type274.fmu       FMI 2.0, binaries/linux64 and binaries/win32
#   Type274-fmi3.fmu  FMI 3.0, binaries/x86_64-linux and binaries/x86-windows
# Both hold model exchange and co-simulation. The native build (build/native) writes the model
# descriptions and the Linux binaries, the Windows build (build/windows) the Windows binaries.
# TYPE274_JOBS sets the number of parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TYPE274_JOBS:-$(nproc)}"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"

echo "== FMU binaries, native"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j "$jobs" --target fmus

echo "== FMU binaries, 32-bit Windows"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/windows -j "$jobs" --target fmus

echo "== packing build/fmu"
out=build/fmu
rm -rf "$out"
mkdir -p "$out"
for fmu in fmi2:Type274 fmi3:Type274-fmi3; do
  version=${fmu%%:*}
  name=${fmu#*:}
  staging="$out/staging/$name"
  mkdir -p "$staging"
  cp -R "build/native/fmus/$version/." "$staging/"
  cp -R "build/windows/fmus/$version/binaries/." "$staging/binaries/"
  xmllint --noout "$staging/modelDescription.xml"
  cmake -DSTAGING="$staging" -DFMU="$out/$name.fmu" -P fmu/PackFmu.cmake
done
rm -rf "$out/staging"
for fmu in "$out"/*.fmu; do
  echo "$fmu:"
  unzip -Z1 "$fmu" | sed 's/^/  /'
done
