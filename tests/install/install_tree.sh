#!/usr/bin/env bash
# The installed tree: its layout, a desktop entry and metainfo that validate,
# a manual page that lists every option and sub-command, and the assets found
# from the program's own place, also after the tree moved to another prefix.
#
#   install_tree.sh BUILD_DIR
set -u
build="$1"
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
fail=0
bad() { echo "FAIL: $*"; fail=1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/a" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

id=io.github.confectory.confectory
for f in bin/confectory share/confectory/levels.json share/confectory/ads.json \
    share/confectory/fonts/DejaVuSans.ttf share/confectory/fonts/DejaVuSans-Bold.ttf \
    share/confectory/fonts/DejaVu-LICENSE.txt share/applications/$id.desktop \
    share/metainfo/$id.metainfo.xml share/man/man6/confectory.6 \
    share/icons/hicolor/scalable/apps/$id.svg share/doc/confectory/README.md \
    share/doc/confectory/scenarios.md; do
  [ -f "$tmp/a/$f" ] || bad "not installed: $f"
done
# The physics module is in the companions' folder (the moved tree's script below loads it).
[ -f "$tmp/a/libexec/confectory/confectory-physics.so" ] ||
  bad "not installed: libexec/confectory/confectory-physics.so"
# The window program, when this build has one, is in its own folder.
if [ -x "$build/confectory-window" ] && [ ! -x "$tmp/a/libexec/confectory/confectory-window" ]; then
  bad "not installed: libexec/confectory/confectory-window"
fi
for s in 16 22 24 32 48 64 128 256 512; do
  icon="$tmp/a/share/icons/hicolor/${s}x${s}/apps/$id.png"
  python3 - "$icon" "$s" <<'PY' || bad "icon $s is not a ${s}x${s} PNG with transparency"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
assert (w, h) == (int(sys.argv[2]),) * 2 and colour == 6, (w, h, colour)
PY
done
grep -q '<svg ' "$tmp/a/share/icons/hicolor/scalable/apps/$id.svg" || bad "the scalable icon is no SVG"

# One id names the desktop entry, the metainfo, the icons and the window's class.
grep -qx "Icon=$id" "$tmp/a/share/applications/$id.desktop" || bad "the desktop entry's icon is not $id"
grep -qx "StartupWMClass=$id" "$tmp/a/share/applications/$id.desktop" ||
  bad "the desktop entry's StartupWMClass is not $id"
grep -q "<id>$id</id>" "$tmp/a/share/metainfo/$id.metainfo.xml" || bad "the metainfo's id is not $id"

desktop-file-validate "$tmp/a/share/applications/$id.desktop" || bad "desktop entry"
appstreamcli validate --pedantic --no-net "$tmp/a/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log"; bad "metainfo"; }
grep -qE '^ *[EWIP]: ' "$tmp/as.log" && { cat "$tmp/as.log"; bad "metainfo: pedantic findings"; }
# --help and the manual point at the installed documents.
"$tmp/a/bin/confectory" --help | grep -qF "$tmp/a/share/doc/confectory" ||
  bad "--help does not name $tmp/a/share/doc/confectory: $("$tmp/a/bin/confectory" --help | tail -3)"
grep -qF "share/doc/confectory" "$tmp/a/share/man/man6/confectory.6" ||
  bad "the manual does not name the documents' folder"

# Every option of every command, as --help lists them, is in the manual.
man="$tmp/a/share/man/man6/confectory.6"
exe="$tmp/a/bin/confectory"
for cmd in "" script simulate; do
  # shellcheck disable=SC2086
  for opt in $("$exe" $cmd --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$(sed 's/-/\\-/g' <<<"$opt")" "$man" || bad "the manual lacks ${cmd:+$cmd }$opt"
  done
done
for cmd in script simulate; do
  grep -q "^\.B.* $cmd" "$man" || bad "the manual lacks the $cmd command"
done
grep -q '@[A-Z_]*@' "$man" "$tmp/a/share/metainfo/$id.metainfo.xml" &&
  bad "a version was left unfilled"

# Moved to another prefix, the tree still runs on its own assets.
mv "$tmp/a" "$tmp/b"
exe="$tmp/b/bin/confectory"
printf 'wait 6\ndump\nquit\n' >"$tmp/look.scn"
out=$(env -u CONFECTORY_ASSETS "$exe" script "$tmp/look.scn" 2>&1); st=$?
[ "$st" -eq 0 ] && grep -q '"totalCash"' <<<"$out" || bad "moved tree: status $st: $(tail -c 300 <<<"$out")"

# A malformed designer file stops the game at start, naming the file and key.
cp "$tmp/b/share/confectory/levels.json" "$tmp/levels.json"
sed -i 's/"productPrices": \[2,/"productPrices": [-2,/' "$tmp/b/share/confectory/levels.json"
out=$(env -u CONFECTORY_ASSETS "$exe" script "$tmp/look.scn" 2>&1); st=$?
[ "$st" -eq 1 ] && grep -qF "$tmp/b/share/confectory/levels.json: levels[0].productPrices[0] = -2" <<<"$out" ||
  bad "bad price: status $st: $out"
cp "$tmp/levels.json" "$tmp/b/share/confectory/levels.json"
rm "$tmp/b/share/confectory/ads.json"
out=$(env -u CONFECTORY_ASSETS "$exe" script "$tmp/look.scn" 2>&1); st=$?
[ "$st" -eq 1 ] && grep -qF "ads.json: missing" <<<"$out" || bad "no ads.json: status $st: $out"

# No assets anywhere: one message naming every place looked in, status 1,
# and never the source tree for a program outside its build tree.
rm -rf "$tmp/b/share/confectory"
for run in script window; do
  if [ $run = script ]; then args=(script "$tmp/look.scn"); else args=(--data-dir "$tmp/d"); fi
  out=$(env -u CONFECTORY_ASSETS "$exe" "${args[@]}" 2>&1 </dev/null); st=$?
  [ "$st" -eq 1 ] && grep -qF "cannot find the game's assets" <<<"$out" &&
    grep -qF "\$CONFECTORY_ASSETS is not set" <<<"$out" &&
    grep -qF "$tmp/b/share/confectory (beside the program)" <<<"$out" &&
    ! grep -q "source tree" <<<"$out" || bad "no assets ($run): status $st: $out"
  # A folder named outright is the one or an error, never passed over.
  out=$(env CONFECTORY_ASSETS="$tmp/nowhere" "$exe" "${args[@]}" 2>&1 </dev/null); st=$?
  [ "$st" -eq 1 ] && grep -qF "CONFECTORY_ASSETS=$tmp/nowhere: not the game's assets folder" <<<"$out" ||
    bad "assets named but absent ($run): status $st: $out"
done

[ "$fail" -eq 0 ] && echo "PASS"
exit "$fail"
