#!/usr/bin/env bash
# The Debian package, built as Debian builds one (scripts/package.sh:
# dpkg-buildpackage), passes lintian with no error or warning (pedantic
# included; what remains is overridden in debian/ with its reason); on a
# fresh Debian 12 root apt installs it with the dependencies it declares,
# `confectory script` and `confectory --screenshot` (under Xvfb, on the
# system's DejaVu fonts) run there, and purging it leaves none of its files.
#
#   deb_package.sh SOURCE_DIR
#
# The package is built in a cache folder outside the tree, whose build tree
# (and ccache) the next run reuses: only what changed is compiled again.
# The root is made once with debootstrap (about 100 s and 500 MB) into a cache
# folder outside the tree and reused; each run works on a throw-away overlay
# of it. Skips (77) when the root cannot be made: not root, no debootstrap,
# no overlay or bind mounts, no reachable Debian mirror.
set -euo pipefail
source="$(cd "$1" && pwd)"
# CI sets CONFECTORY_PACKAGE_REQUIRED=1: there a skip is a failure.
skip() {
  if [ "${CONFECTORY_PACKAGE_REQUIRED:-0}" = 1 ]; then echo "FAIL (required, would skip): $*"; exit 1; fi
  echo "SKIP: $*"; exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, chroot, mounts)"
for tool in debootstrap chroot mount dpkg-buildpackage dh lintian rsync apt-get flock; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

cache="${CONFECTORY_DEB_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/confectory}"
base="$cache/debian12-root"
mkdir -p "$cache"

# --- The cached root, made once (under a lock: parallel runs wait).
exec 9>"$cache/debian12-root.lock"
flock 9
if [ ! -f "$base/.complete" ]; then
  # Debian's mirror as this machine's apt knows it.
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 2>/dev/null | grep -v -- '-security' |
    grep -m1 '/debian/\?$' || true)
  [ -n "$mirror" ] || skip "no Debian mirror in the apt configuration"
  rm -rf "$base" "$base.new"
  start=$(date +%s)
  if ! debootstrap --variant=minbase --include=xvfb,xauth bookworm "$base.new" "$mirror" \
      >"$cache/debootstrap.log" 2>&1; then
    rm -rf "$base.new"
    skip "debootstrap failed (see $cache/debootstrap.log)"
  fi
  chroot "$base.new" apt-get clean
  touch "$base.new/.complete"
  mv "$base.new" "$base"
  echo "made the Debian 12 root in $(($(date +%s) - start)) s"
fi
flock -u 9

# --- The package, built by dpkg-buildpackage (under a lock of its own).
exec 8>"$cache/package-build.lock"
flock 8
start=$(date +%s)
PACKAGE_BUILD_DIR="$cache/package-build" bash "$source/scripts/package.sh" >/dev/null ||
  { echo "FAIL: scripts/package.sh could not build the package"; exit 1; }
echo "built the package in $(($(date +%s) - start)) s"
pkgdir="$cache/package-build"
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
changes="$pkgdir/confectory_${version}_$(dpkg --print-architecture).changes"
[ -f "$pkgdir/confectory-dbgsym_${version}_$(dpkg --print-architecture).deb" ] ||
  { echo "FAIL: no debug-symbols package"; exit 1; }
# lintian on the .changes: both packages and the build information.
if ! lintian -i -I --pedantic --fail-on error,warning "$changes" >"$cache/lintian.log" 2>&1; then
  cat "$cache/lintian.log"
  echo "FAIL: lintian found errors or warnings"
  exit 1
fi
echo "lintian: $(grep -cE '^[EWIPX]: ' "$cache/lintian.log") tags (none an error or a warning)"

work=$(mktemp -d)
root="$work/root"
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/pkg"
cp "$pkgdir/confectory_${version}_$(dpkg --print-architecture).deb" "$work/pkg/"
flock -u 8
deb=$(ls "$work"/pkg/confectory_*.deb)
echo "package: $(basename "$deb")"

# --- A throw-away copy of the root: an overlay, or a plain copy without one.
mkdir -p "$root" "$work/upper" "$work/over"
if mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/over" "$root" \
    2>/dev/null; then
  mounts+=("$root")
else
  cp -a "$base/." "$root/"
fi
mount_in() {  # mount_in ARGS... TARGET
  mount "$@" || skip "cannot mount ${*: -1}"
  mounts+=("${@: -1}")
}
mount_in -t proc proc "$root/proc"
mount_in --bind /dev "$root/dev"
mount_in -t tmpfs tmpfs "$root/tmp"
# Downloaded packages are kept between runs.
mkdir -p "$cache/archives/partial"
mount_in --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$root/tmp/"
# The system folders for apt and dpkg, and /usr/games, which Debian puts on
# its users' PATH.
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 "$@"; }

fail=0
bad() { echo "FAIL: $*"; fail=1; }

start=$(date +%s)
in_root apt-get update -qq >/dev/null 2>&1 || skip "apt-get update failed in the root (no mirror?)"
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: apt could not install the package"
  exit 1
fi
echo "installed in $(($(date +%s) - start)) s"
in_root dpkg-query -L confectory >"$work/files"

# The games layout; the system's fonts, not a copy; the manual compressed.
for f in /usr/games/confectory /usr/libexec/confectory/confectory-window \
    /usr/libexec/confectory/confectory-physics.so \
    /usr/share/games/confectory/levels.json /usr/share/man/man6/confectory.6.gz \
    /usr/share/doc/confectory/copyright /usr/share/doc/confectory/README.md \
    /usr/share/applications/io.github.confectory.confectory.desktop; do
  grep -qx "$f" "$work/files" || bad "the package lacks $f"
done
grep -E '\.(ttf|otf)$' "$work/files" && bad "the package carries fonts of its own"
grep -q '^/usr/bin/' "$work/files" && bad "the package installs into /usr/bin"
in_root confectory --help | grep -qF /usr/share/doc/confectory || bad "--help does not point at the documents"

# A scenario into the first level: the designer prices come from the installed
# assets, and the physics module is loaded from its installed place.
printf 'wait 6\ndump\nquit\n' >"$root/tmp/look.scn"
if out=$(in_root confectory script /tmp/look.scn 2>&1); then
  grep -q '"totalCash"' <<<"$out" || bad "script: no dump in: $(head -c 300 <<<"$out")"
else
  bad "script failed: $(tail -c 600 <<<"$out")"
fi

# A screenshot of the window under Xvfb, with a display server of the root's own:
# first as a player starts it (standard error stays empty: warnings and errors
# only), then with --verbose (the start-up lines, the GL renderer's name).
in_root mkdir -p /tmp/data
for run in quiet verbose; do
  flags=(--data-dir /tmp/data --screenshot /tmp/shot.png --after 2)
  [ $run = verbose ] && flags+=(--verbose)
  rm -f "$root/tmp/shot.png"
  if in_root env SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 800x1400x24" \
      confectory "${flags[@]}" >"$work/$run.out" 2>"$work/$run.err"; then
    head -c 8 "$root/tmp/shot.png" | od -An -c | grep -q 'P   N   G' ||
      bad "--screenshot ($run) wrote no PNG"
  else
    bad "--screenshot ($run) failed: $(tail -c 600 "$work/$run.err")"
  fi
done
[ -s "$work/quiet.err" ] && bad "a plain start wrote to standard error: $(head -c 600 "$work/quiet.err")"
grep -q "OpenGL renderer" "$work/verbose.err" || bad "--verbose does not name the GL renderer"

# Removing it leaves no file of the package behind.
purge() { in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq confectory >"$work/purge.log" 2>&1; }
# Once more after a moment: the game's display server may still be going away.
purge || { sleep 3; purge; } || { cat "$work/purge.log"; bad "apt could not remove the package"; }
left=()
while IFS= read -r f; do
  [ -d "$root$f" ] && [ ! -L "$root$f" ] && continue  # shared folders (/usr/share/...) stay
  [ -e "$root$f" ] || [ -L "$root$f" ] && left+=("$f")
done <"$work/files"
for d in /usr/share/games/confectory /usr/libexec/confectory /usr/share/doc/confectory; do
  [ -d "$root$d" ] && left+=("$d/")
done
[ ${#left[@]} -eq 0 ] || bad "left behind after removal: ${left[*]}"

[ "$fail" -eq 0 ] && echo "PASS: installed, ran and removed cleanly"
exit "$fail"
