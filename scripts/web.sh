#!/usr/bin/env bash
# Builds the game for the browser into build-web/ (index.html, .js, .wasm, .data,
# the service worker, the manifest and icons, each with compressed copies).
#
#   scripts/web.sh            install what is missing, build the libraries once, build the game
#   scripts/web.sh --serve    the same, then serve build-web/ on a free port of 127.0.0.1,
#                             compressed when the browser asks (Content-Encoding)
#
# SDL2, SDL2_ttf, SDL2_mixer, FreeType and Bullet come from Debian's own source
# packages and are built once with emscripten into a cache folder outside the
# tree (CONFECTORY_WEB_CACHE, default ~/.cache/confectory-web); later runs reuse them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
serve=0
for a in "$@"; do
  case "$a" in
    --serve) serve=1 ;;
    -h | --help)
      sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "web.sh: unknown option '$a' (try --help)" >&2
      exit 2
      ;;
  esac
done

cache="${CONFECTORY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/confectory-web}"
out="${CONFECTORY_WEB_BUILD:-$root/build-web}"
jobs="${CONFECTORY_WEB_JOBS:-$(nproc)}"
mkdir -p "$cache"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# --- Debian packages: the toolchain, the host-side headers, the source tools.
wanted=(emscripten dpkg-dev cmake ninja-build python3 python3-fonttools brotli nlohmann-json3-dev
  libglm-dev libstb-dev gzip g++ chromium)
# node and npm from Debian unless some other node is already there.
command -v node >/dev/null || wanted+=(nodejs)
command -v npm >/dev/null || wanted+=(npm)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# emscripten's JavaScript tools need Debian's node modules (acorn), which a
# node not from Debian does not look for by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# --- emscripten with a writable cache of our own (Debian's is frozen, read-only).
emroot=/usr/share/emscripten
export EM_CONFIG="$cache/emscripten.config"
export EM_CACHE="$cache/emscripten-cache"
if [ ! -f "$cache/emscripten-cache/.copied" ]; then
  rm -rf "$EM_CACHE"
  cp -a "$emroot/cache" "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi
if [ ! -f "$EM_CONFIG" ] || ! grep -q "^CACHE = '$EM_CACHE'" "$EM_CONFIG"; then
  sed -e 's/^FROZEN_CACHE *=.*/FROZEN_CACHE = False/' "$emroot/.emscripten" >"$EM_CONFIG.tmp"
  printf '\nCACHE = '"'"'%s'"'"'\n' "$EM_CACHE" >>"$EM_CONFIG.tmp"
  mv "$EM_CONFIG.tmp" "$EM_CONFIG"
fi

# --- Source packages, fetched once through apt with a deb-src entry for the
# mirror apt already uses.
srcdir="$cache/src"
prefix="$cache/prefix"
mkdir -p "$srcdir" "$prefix"
sources=(libsdl2 libsdl2-ttf libsdl2-mixer freetype bullet)

add_deb_src() {
  local list=/etc/apt/sources.list.d/confectory-web-src.sources tmp
  tmp="$(mktemp)"
  # deb822 files: the same stanzas with "Types: deb-src".
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && !/deb-src/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  # One-line files: "deb URI suite components" becomes a deb-src stanza.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { o = ""; i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           uri = $i; suite = $(i + 1); comps = "";
           for (j = i + 2; j <= NF; j++) comps = comps " " $j;
           printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n\n", uri, suite, comps }' \
      "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    rm -f "$tmp"
    echo "web.sh: found no apt source to add a deb-src entry for" >&2
    exit 1
  fi
  $sudo install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  $sudo apt-get update -qq
}

fetch_source() {
  local pkg="$1"
  if compgen -G "$srcdir/$pkg-*/debian" >/dev/null; then return; fi
  if ! apt-cache showsrc "$pkg" 2>/dev/null | grep -q '^Package:'; then add_deb_src; fi
  # apt-get source unpacks and applies Debian's patches.
  (cd "$srcdir" && apt-get source -qq "$pkg" >"$pkg.apt.log" 2>&1) || {
    cat "$srcdir/$pkg.apt.log"
    exit 1
  }
}

source_dir() { compgen -G "$srcdir/$1-*/debian" | head -1 | sed 's,/debian$,,'; }

emcmake_build() {
  local name="$1" src="$2"
  shift 2
  local stamp="$prefix/.built-$name"
  [ -f "$stamp" ] && return
  echo "=== building $name for the web (once) ==="
  rm -rf "$cache/build-$name"
  emcmake cmake -S "$src" -B "$cache/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build-$name.log" 2>&1 ||
    {
      tail -30 "$cache/build-$name.log"
      exit 1
    }
  ninja -C "$cache/build-$name" -j "$jobs" install >>"$cache/build-$name.log" 2>&1 || {
    tail -30 "$cache/build-$name.log"
    exit 1
  }
  touch "$stamp"
}

lib_start=$(date +%s)
for s in "${sources[@]}"; do fetch_source "$s"; done

emcmake_build sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
emcmake_build freetype "$(source_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
emcmake_build sdl2_ttf "$(source_dir libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
  -Dfreetype_DIR="$prefix/lib/cmake/freetype"
emcmake_build sdl2_mixer "$(source_dir libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
emcmake_build bullet "$(source_dir bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DBUILD_BULLET3=OFF -DUSE_DOUBLE_PRECISION=OFF
# FreeType once more with only what TrueType fonts need (the TrueType driver,
# sfnt, the auto-hinter, the renderers): the other drivers are a tenth of the
# game's code. Its own prefix, so the whole library above stays as it was.
ftprefix="$cache/prefix-freetype-truetype"
if [ ! -f "$ftprefix/.built" ]; then
  ftsrc="$cache/src/freetype-truetype"
  rm -rf "$ftsrc"
  cp -a "$(source_dir freetype)" "$ftsrc"
  cat >"$ftsrc/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
  prefix_all="$prefix"
  prefix="$ftprefix"
  rm -f "$ftprefix/.built-freetype-truetype"
  emcmake_build freetype-truetype "$ftsrc" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  prefix="$prefix_all"
  touch "$ftprefix/.built"
fi
echo "web libraries ready in $(($(date +%s) - lib_start)) s ($prefix)"

# --- The browser test's driver (npm's playwright-core, pinned by the lock file).
if command -v npm >/dev/null && [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

# --- The game itself.
hostinc="$cache/host-include"
mkdir -p "$hostinc"
ln -sfn /usr/include/nlohmann "$hostinc/nlohmann"
ln -sfn /usr/include/glm "$hostinc/glm"
game_start=$(date +%s)
# Configured once; ninja reruns CMake itself when the build files change.
# CONFECTORY_WEB_FOR_SIZE=ON: the smaller, slower build (for measuring).
for_size="${CONFECTORY_WEB_FOR_SIZE:-OFF}"
if [ ! -f "$out/build.ninja" ] ||
  ! grep -q "^CONFECTORY_WEB_FOR_SIZE:BOOL=$for_size\$" "$out/CMakeCache.txt" ||
  ! grep -q "^CONFECTORY_WEB_PREFIX:PATH=$prefix\$" "$out/CMakeCache.txt" ||
  ! grep -q "^CONFECTORY_WEB_FREETYPE:FILEPATH=$ftprefix/lib/libfreetype.a\$" "$out/CMakeCache.txt"; then
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCONFECTORY_WEB_PREFIX="$prefix" -DCONFECTORY_WEB_HOST_INCLUDE="$hostinc" \
    -DCONFECTORY_WEB_FREETYPE="$ftprefix/lib/libfreetype.a" -DCONFECTORY_WEB_FOR_SIZE="$for_size" \
    >"$cache/game-configure.log" 2>&1 ||
    {
      tail -30 "$cache/game-configure.log"
      exit 1
    }
fi
ninja -C "$out" -j "$jobs"
echo "web build ready in $(($(date +%s) - game_start)) s: $out/index.html"
# What a first visit moves over the wire, in each encoding a browser may ask for.
cat "$out/first-visit.txt"
awk '$1 == "first" { printf "first visit over the wire: %.2f MB with brotli, %.2f MB with gzip (at most 1.0 MB)\n", $5 / 1e6, $4 / 1e6 }' "$out/first-visit.txt"

if [ "$serve" -eq 1 ]; then
  # A free port unless CONFECTORY_WEB_PORT names one; only this machine can reach it.
  port="${CONFECTORY_WEB_PORT:-$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}"
  echo "serving $out on http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 "$root/src/host/web/serve.py" "$out" "$port"
fi
