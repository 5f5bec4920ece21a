#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root.
# Usage: scripts/install-deps.sh [library|all]
#   library  what the native library and the stand-in host need to build and run
#   all      that and everything the tests need: GoogleTest, Google Benchmark, clang, gfortran,
#            mingw-w64, Wine, pkg-config, the browser and the packaging tools (the default)
set -euo pipefail
set_name="${1:-all}"

library_packages=(cmake ninja-build g++)
test_packages=(clang libgtest-dev libbenchmark-dev binutils pkg-config gfortran g++-mingw-w64-i686
               gfortran-mingw-w64-i686 wine wine32:i386 libclang-rt-dev chromium libxml2-utils zip unzip)
case "$set_name" in
  library) packages=("${library_packages[@]}") ;;
  all) packages=("${library_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [library|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Node.js and npm drive the browser tests; a machine may have them from outside Debian.
if [ "$set_name" = all ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
