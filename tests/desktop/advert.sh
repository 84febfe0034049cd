#!/usr/bin/env bash
# The sandbox rewarded advert, clicked through for real: "watch ad" on the
# investment button shows the test advert; once its countdown has run out the
# close control closes it and the reward (a free investment) is in the save.
set -u
exe=${1:?usage: advert.sh PATH-TO-CONFECTORY}
. "$(dirname "$0")/lib/setup.sh"
needs xdotool python3
mkdir -p "$work/data"

# A first short run writes a save; then mark the tutorial as done so that
# nothing covers the buttons.
timeout 120 "$xserver" 720x1280x24 "$exe" --data-dir "$work/data" \
    --screenshot "$work/first.png" --after 1 >"$work/log0" 2>&1 ||
    { echo "FAIL: first run failed"; cat "$work/log0"; exit 1; }
python3 - "$work/data/data.json" <<'PY' || { echo "FAIL: no save after the first run"; exit 1; }
import json, sys
d = json.load(open(sys.argv[1]))
d["tutorialIndex"] = 1000
json.dump(d, open(sys.argv[1], "w"))
PY

cat >"$work/query.py" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
what = sys.argv[2]
ad = doc.get("advert")
if what == "button":
    for b in doc["buttons"]:
        if b["name"] == "DisabledInvestmentBtn" and b["interactable"]:
            print(b["x"], b["y"]); sys.exit(0)
elif what == "advert" and ad:
    print(ad["closeX"], ad["closeY"], ad["closeAvailable"], ad["rewardEarned"]); sys.exit(0)
elif what == "gone" and ad is None:
    sys.exit(0)
sys.exit(1)
PY

cat >"$work/play.sh" <<'PLAY'
set -u
export CONFECTORY_UI_DUMP="$WORK/ui.json"
"$EXE" --data-dir "$WORK/data" >"$WORK/log" 2>&1 &
game=$!
fail() { echo "FAIL: $*"; kill -TERM "$game" 2>/dev/null; wait "$game"; cat "$WORK/log"; exit 1; }
until_ok() {  # until_ok TRIES QUERY: polls the dump every 0.1 s
    local n=$1; shift
    for _ in $(seq 1 "$n"); do
        out=$(python3 "$WORK/query.py" "$WORK/ui.json" "$@") && { echo "$out"; return 0; }
        kill -0 "$game" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
window=$(xdotool search --sync --name '^Confectory$' | head -n 1)
pos=$(until_ok 600 button) || fail "no watch-ad button on the level"
ad=""
for _ in $(seq 1 10); do
    xdotool mousemove --window "$window" $pos click 1
    ad=$(until_ok 30 advert) && break
done
[ -n "$ad" ] || fail "the test advert did not show"
read -r cx cy _ _ <<<"$ad"
for _ in $(seq 1 600); do
    ad=$(python3 "$WORK/query.py" "$WORK/ui.json" advert) || break
    case "$ad" in *"True True") break ;; esac
    sleep 0.1
done
case "$ad" in *"True True") ;; *) fail "the countdown never ended with the reward ($ad)" ;; esac
xdotool mousemove --window "$window" "$cx" "$cy" click 1
until_ok 100 gone >/dev/null || fail "the close control did not close the advert"
kill -TERM "$game"
wait "$game" || { echo "FAIL: bad exit status"; exit 1; }
PLAY

EXE="$exe" WORK="$work" timeout 250 "$xserver" 720x1280x24 bash "$work/play.sh" ||
    exit 1
python3 - "$work/data/data.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
p = d["levelData"][d["selectedLevel"]]["investment_pointer"]
print("investment_pointer", p)
if p != 2:
    print("FAIL: the rewarded advert's free investment is missing")
    sys.exit(1)
print("PASS")
PY
