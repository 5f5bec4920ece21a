#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root.
# Usage: scripts/install-deps.sh [library|all]
#   library  what the native library and the stand-in host need to build and run, with the
#            npm package that the report embeds (npm ci --omit=dev)
#   all      that and everything the tests need: GoogleTest, Google Benchmark, clang, gfortran,
#            mingw-w64, Wine, pkg-config, the browser, the packaging tools, the npm
#            development package that drives the browser, and for the cluster stage Slurm,
#            its authentication service munge and ss, which finds free ports (the default)
set -euo pipefail
set_name="${1:-all}"

library_packages=(cmake ninja-build g++)
# Of the npm packages, a file each set needs, and what npm ci leaves out for the library alone.
library_node_files=(uplot/package.json)
test_node_files=(puppeteer-core/package.json)
test_packages=(clang libgtest-dev libbenchmark-dev binutils pkg-config gfortran g++-mingw-w64-i686
               gfortran-mingw-w64-i686 wine wine32:i386 libclang-rt-dev chromium libxml2-utils zip unzip
               slurm-wlm munge iproute2)
case "$set_name" in
  library)
    packages=("${library_packages[@]}")
    node_files=("${library_node_files[@]}")
    npm_omitted=(--omit=dev)
    ;;
  all)
    packages=("${library_packages[@]}" "${test_packages[@]}")
    node_files=("${library_node_files[@]}" "${test_node_files[@]}")
    npm_omitted=()
    ;;
  *) echo "usage: $0 [library|all]" >&2; exit 2 ;;
esac

missing=()

# The npm packages of the set, as the lockfile pins them; installed again only when one is
# missing or the lockfile has changed.
install_node_packages() {
  local root file
  root="$(cd "$(dirname "$0")/.." && pwd)"
  local wanted=false
  [ -f "$root/node_modules/.package-lock.json" ] &&
    [ ! "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ] || wanted=true
  for file in "${node_files[@]}"; do
    [ -f "$root/node_modules/$file" ] || wanted=true
  done
  if [ "$wanted" = true ]; then
    (cd "$root" && npm ci "${npm_omitted[@]}" --no-audit --no-fund)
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
