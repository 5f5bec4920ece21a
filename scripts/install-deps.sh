#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root.
# Usage: scripts/install-deps.sh [library|all]
#   library  what the native library and the stand-in host need to build and run (with the
#            npm packages of the report's chart library)
#   all      that and everything the tests need: GoogleTest, Google Benchmark, clang, gfortran,
#            mingw-w64, Wine, pkg-config, the browser, the packaging tools, and for the
#            cluster stage Slurm, its authentication service munge and ss, which finds free
#            ports (the default)
set -euo pipefail
set_name="${1:-all}"

library_packages=(cmake ninja-build g++)
test_packages=(clang libgtest-dev libbenchmark-dev binutils pkg-config gfortran g++-mingw-w64-i686
               gfortran-mingw-w64-i686 wine wine32:i386 libclang-rt-dev chromium libxml2-utils zip unzip
               slurm-wlm munge iproute2)
case "$set_name" in
  library) packages=("${library_packages[@]}") ;;
  all) packages=("${library_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [library|all]" >&2; exit 2 ;;
esac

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
# Node.js and npm install the report's chart library, which the host's build embeds, and
# drive the browser tests; a machine may have them from outside Debian.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if [ ${#missing[@]} -eq 0 ]; then
  install_node_packages
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_node_packages
