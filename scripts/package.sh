#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, makes a release build
# in build-package/ and runs cpack there. Prints the path of the .deb.
#
#   scripts/package.sh            -> build-package/confectory_VERSION_amd64.deb
#   sudo apt install ./build-package/confectory_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PACKAGE_BUILD_DIR:-$root/build-package}"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCONFECTORY_BENCH=OFF >/dev/null
ninja -C "$build" confectory confectory_icons >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/confectory_*.deb
