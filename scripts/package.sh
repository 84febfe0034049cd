#!/usr/bin/env bash
# Builds the Debian package as Debian builds one: installs what is missing,
# copies the source tree into build-package/ and runs dpkg-buildpackage there
# (debian/rules: debhelper, CMake, dpkg-buildflags' hardened flags). Prints
# the paths of the .deb and its debug-symbols package.
#
#   scripts/package.sh            -> build-package/confectory_VERSION_amd64.deb
#   sudo apt install ./build-package/confectory_*_amd64.deb
#
# A second run reuses the copy's build tree (and ccache, when installed), so
# only what changed is compiled again. PACKAGE_BUILD_DIR moves the folder;
# PACKAGE_JOBS sets the compile jobs (default: the cores, at most 6).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${PACKAGE_BUILD_DIR:-$root/build-package}"
bash "$root/scripts/install-deps.sh"
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
src="$out/src/confectory-$version"
mkdir -p "$src"

# The sources as they stand (tracked or not, build folders and ignored files
# left out); the copy's own build products are kept for the next run. Files
# are compared by content and a copied file takes the time of copying, not its
# source's: a checkout older than the copy's build (another work tree, say)
# must still make the build see every file that changed.
rsync -rlp --checksum --delete --exclude=/.git --exclude='/build*/' --exclude='/obj-*/' \
  --filter=':- .gitignore' \
  --exclude=/debian/tmp/ --exclude=/debian/confectory/ --exclude=/debian/confectory-dbgsym/ \
  --exclude=/debian/.debhelper/ "$root/" "$src/"
# Staging folders and debhelper's records of finished steps go, so that every
# step runs again on the new sources.
(cd "$src" && rm -rf debian/tmp debian/confectory debian/confectory-dbgsym debian/.debhelper \
  debian/files debian/*.substvars debian/debhelper-build-stamp debian/*.debhelper.log)
rm -f "$out"/src/confectory*_"$version"_* "$out"/confectory*_"$version"_*

jobs="${PACKAGE_JOBS:-$(nproc)}"
[ "$jobs" -gt 6 ] && jobs=6
cmake_args=""
if command -v ccache >/dev/null; then
  cmake_args="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  # debhelper points HOME elsewhere while it builds: the cache is named here.
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  # Paths below the copy count as relative: another copy's objects match.
  export CCACHE_BASEDIR="$src"
fi
log="$out/dpkg-buildpackage.log"
# -nc: the previous build tree stays (debian/rules clean would remove it).
if ! (cd "$src" && CONFECTORY_CMAKE_ARGS="$cmake_args" \
    dpkg-buildpackage -us -uc -b -nc -j"$jobs") >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "package.sh: dpkg-buildpackage failed (the whole log: $log)" >&2
  exit 1
fi
mv "$out"/src/confectory*_"$version"_"$arch".deb "$out"/src/confectory_"$version"_"$arch".buildinfo \
  "$out"/src/confectory_"$version"_"$arch".changes "$out/"
ls "$out"/confectory*_"$version"_"$arch".deb
