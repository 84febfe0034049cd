#!/usr/bin/env python3
"""Cuts the game's fonts down to the characters it can draw, for the browser build.

    subset_fonts.py OUTDIR FONT... --text-from FILE...

Every font is written to OUTDIR under its own name with only the glyphs of
printable ASCII, Latin-1, the common typographic marks, and every other
character found in the given source and data files (the game's texts live in
its sources and its JSON assets). Hinting instructions go too: the browser's
FreeType hints the outlines by itself, and the instructions are a third of
each file. The desktop keeps the whole fonts.
"""
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Always kept, whether or not a source names them: what numbers, money and
# ordinary sentences need.
BASE = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2032,
    0x2033, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x25B2,
    0x25B6, 0x25BC, 0x2713, 0x2715, 0xFFFD,
}


def characters_in(paths):
    """Characters written as themselves, as \\uXXXX or \\UXXXXXXXX escapes, or
    as escaped UTF-8 bytes (\\xE2\\x80\\xAF)."""
    found = set()
    for p in paths:
        with open(p, encoding="utf-8", errors="replace") as f:
            text = f.read()
        found.update(ord(ch) for ch in text if ord(ch) >= 0x80)
        for m in re.finditer(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})", text):
            found.add(int(m.group(1) or m.group(2), 16))
        for m in re.finditer(r"(?:\\x[0-9a-fA-F]{2})+", text):
            raw = bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-fA-F]{2})", m.group(0)))
            found.update(ord(ch) for ch in raw.decode("utf-8", errors="ignore") if ord(ch) >= 0x80)
    return found


def main(argv):
    if "--text-from" not in argv or argv.index("--text-from") < 3:
        sys.stderr.write("usage: subset_fonts.py OUTDIR FONT... --text-from FILE...\n")
        return 2
    cut = argv.index("--text-from")
    out, fonts, sources = argv[1], argv[2:cut], argv[cut + 1:]
    wanted = BASE | characters_in(sources)
    os.makedirs(out, exist_ok=True)
    options = subset.Options()
    options.hinting = False
    options.layout_features = ["kern", "liga"]
    options.name_IDs = ["*"]  # the copyright and licence names stay
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    for path in fonts:
        font = TTFont(path)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=sorted(wanted))
        sub.subset(font)
        target = os.path.join(out, os.path.basename(path))
        font.save(target + ".tmp")
        os.replace(target + ".tmp", target)
        print(f"{os.path.basename(path)}: {os.path.getsize(path) // 1024} KiB -> "
              f"{os.path.getsize(target) // 1024} KiB ({len(wanted)} characters)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
