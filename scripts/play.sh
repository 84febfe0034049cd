#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCONFECTORY_BENCH=OFF >/dev/null
ninja -C "$root/build-release" confectory
exec "$root/build-release/confectory" "$@"
