#!/usr/bin/env bash
# The desktop knows the window: the running window's WM_CLASS is the desktop
# entry's StartupWMClass (and the id its icon and metainfo are named after),
# and the window carries an icon of its own (_NET_WM_ICON), as xprop reads
# them from a real window under Xvfb.
set -u
exe=${1:?usage: window_identity.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xprop xdotool
data="$(cd "$(dirname "$0")/../../data" && pwd)"

entry=$(ls "$data"/*.desktop)
[ "$(echo "$entry" | wc -l)" -eq 1 ] || { echo "FAIL: not one desktop entry: $entry"; exit 1; }
id=$(basename "$entry" .desktop)
wmclass=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wmclass" = "$id" ] || { echo "FAIL: StartupWMClass '$wmclass' is not the entry's id '$id'"; exit 1; }
grep -q "<id>$id</id>" "$data/$id.metainfo.xml" || { echo "FAIL: the metainfo's id is not $id"; exit 1; }

# The window stays up for 6 s; its properties are read while it shows.
cat >"$work/look.sh" <<'SH'
"$1" --data-dir "$2/data" --screenshot "$2/shot.png" --after 6 >"$2/log" 2>&1 &
game=$!
win=""
for _ in $(seq 50); do
    win=$(xdotool search --classname "$3" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
done
if [ -n "$win" ]; then
    xprop -id "$win" WM_CLASS >"$2/wm_class"
    xprop -id "$win" _NET_WM_ICON | head -c 2000 >"$2/icon"
else
    xdotool search --name Confectory 2>/dev/null | head -1 | xargs -r -I{} xprop -id {} WM_CLASS >"$2/wm_class"
fi
wait "$game"
SH
timeout 120 "$xserver" 720x1280x24 bash "$work/look.sh" "$exe" "$work" "$id" ||
    { echo "FAIL: the window run failed"; cat "$work/log"; exit 1; }

fail=0
got=$(cat "$work/wm_class" 2>/dev/null)
[ "$got" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] ||
    { echo "FAIL: the window's WM_CLASS is not $id: '$got'"; fail=1; }
grep -qE '^_NET_WM_ICON\(CARDINAL\) =[[:space:]]+Icon \([0-9]+ x [0-9]+\)' "$work/icon" 2>/dev/null ||
    { echo "FAIL: the window sets no icon: $(head -c 200 "$work/icon" 2>/dev/null)"; fail=1; }
[ "$fail" -eq 0 ] && echo "PASS: WM_CLASS = StartupWMClass = $id, $(grep -oE 'Icon \([0-9]+ x [0-9]+\)' "$work/icon")"
exit "$fail"
