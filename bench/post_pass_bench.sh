#!/usr/bin/env bash
# The renderer's post pass (the 3D picture anti-aliased into the window,
# src/host/desktop/post_pass.cpp) alone, over one picture, revisions of it
# taking turns in one program under Xvfb with Mesa's software renderer: prints
# each revision's time a pass, its ratio to the first revision's and how many
# window pixels differ from the first's (0: the same picture). For weighing a
# change to the pass more finely than the game's whole frame can. A benchmark,
# not a test.
#
# Usage: bench/post_pass_bench.sh PICTURE.png [REVISION ...]
#   REVISION is a git revision of this repository, or "." for the working tree
#   (default: HEAD and .). A game screenshot (confectory --screenshot) makes a
#   good picture. PASSES (20) passes a round, ROUNDS (21) rounds; pin it with
#   taskset and set LP_NUM_THREADS to the cores given.
set -eu
picture=${1:?usage: post_pass_bench.sh PICTURE.png [REVISION ...]}
shift
[ -r "$picture" ] || { echo "post_pass_bench.sh: cannot read the picture $picture" >&2; exit 1; }
[ $# -gt 0 ] || set -- HEAD .
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
for tool in xvfb-run pkg-config c++ convert identify; do
    command -v "$tool" >/dev/null || { echo "post_pass_bench.sh: needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags="-O2 -std=c++20 $(pkg-config --cflags sdl2 epoxy)"
libs=$(pkg-config --libs sdl2 epoxy)
list="" objects=""
i=0
for rev in "$@"; do
    src="$work/v$i/src/host/desktop"
    mkdir -p "$src"
    for f in post_pass.cpp post_pass.h gl_program.cpp gl_program.h gl.h layout.h; do
        if [ "$rev" = . ]; then
            cp "$repo/src/host/desktop/$f" "$src/$f"
        else
            git -C "$repo" show "$rev:src/host/desktop/$f" >"$src/$f"
        fi
    done
    # shellcheck disable=SC2086
    c++ $flags -I"$work/v$i/src" -Ddesktop=post_pass_v$i -DVARIANT_ID=v$i \
        -c "$here/post_pass/variant.cpp" -o "$work/v$i.o"
    list="$list X(v$i)"
    objects="$objects $work/v$i.o"
    i=$((i + 1))
done
# shellcheck disable=SC2086
c++ $flags -I"$repo/src" "-DPOST_PASS_VARIANTS=$list" "$here/post_pass/post_pass_bench.cpp" $objects \
    -o "$work/post_pass_bench" $libs
read -r w h < <(identify -format '%w %h\n' "$picture" | head -1)
convert "$picture" -depth 8 "rgba:$work/picture.rgba"
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${w}x${h}x24" \
    "$work/post_pass_bench" "$work/picture.rgba" "$w" "$h" "${PASSES:-20}" "${ROUNDS:-21}" "$@"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
