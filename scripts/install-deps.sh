#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need, when any is missing (run as root).
set -euo pipefail

packages=(cmake ninja-build g++ clang libgtest-dev libbenchmark-dev binutils pkg-config gfortran
          g++-mingw-w64-i686 gfortran-mingw-w64-i686 wine wine32:i386 libclang-rt-dev
          chromium libxml2-utils zip unzip)
missing=()

# The chart library of the report and the browser driver of its test, as the lockfile pins
# them; installed again only when the lockfile has changed.
install_node_packages() {
  local root
  root="$(cd "$(dirname "$0")/.." && pwd)"
  if [ ! -f "$root/node_modules/.package-lock.json" ] || [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
    (cd "$root" && npm ci --no-audit --no-fund)
  fi
}
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# Node.js and npm drive the browser tests; a machine may have them from outside Debian.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -eq 0 ]; then
  install_node_packages
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_node_packages
