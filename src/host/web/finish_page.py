#!/usr/bin/env python3
"""Finishes the browser build after the link.

    finish_page.py SOURCE-DIR BUILD-DIR

Writes BUILD-DIR/index.html (the page, told this build's version and the
sizes of the files it downloads), sw.js (the service worker, with the version
and the list of files it keeps) and manifest.webmanifest; then a gzip (.gz) and,
where the brotli program is installed, a brotli (.br) copy beside every file a
server sends compressed; and first-visit.txt: the bytes a first visit moves
over the wire in each encoding.
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

# What the page downloads itself, with a bar (the game's code and data).
DOWNLOADS = ["index.js", "index.wasm", "index.data"]
ICONS = ["icons/192.png", "icons/512.png", "icons/maskable-192.png", "icons/maskable-512.png"]
# Everything the service worker keeps, which is what the game needs to start
# offline; index.html stands for the page at any address. The icons are not
# among them: the browser fetches the one it shows when it installs the game.
KEPT = ["index.html", "manifest.webmanifest"] + DOWNLOADS
# PNG files are compressed already.
COMPRESSED = ["index.html", "manifest.webmanifest", "sw.js"] + DOWNLOADS


def smaller_png(data):
    """The same PNG with its pixels deflated at zlib's best level (a quarter
    smaller than the icon program's own encoder)."""
    at, chunks = 8, []
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        chunks.append((data[at + 4:at + 8], data[at + 8:at + 8 + length]))
        at += 12 + length
    pixels = zlib.compress(zlib.decompress(b"".join(c for t, c in chunks if t == b"IDAT")), 9)
    out, wrote = [data[:8]], False
    for kind, body in chunks:
        if kind == b"IDAT":
            if wrote:
                continue
            body, wrote = pixels, True
        out.append(struct.pack(">I", len(body)) + kind + body +
                   struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return b"".join(out)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def compress(path, brotli):
    with open(path, "rb") as f:
        data = f.read()
    # mtime 0: the same input gives the same file.
    write_if_changed(path + ".gz", gzip.compress(data, compresslevel=9, mtime=0))
    if brotli:
        if not os.path.exists(path + ".br") or os.path.getmtime(path + ".br") < os.path.getmtime(path):
            subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)
    elif os.path.exists(path + ".br"):
        os.remove(path + ".br")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: finish_page.py SOURCE-DIR BUILD-DIR\n")
        return 2
    src, out = argv[1], argv[2]
    read = lambda p: open(p, "rb").read()
    shell = read(os.path.join(src, "shell.html")).decode()
    worker = read(os.path.join(src, "sw.js")).decode()
    manifest = read(os.path.join(src, "manifest.webmanifest"))
    json.loads(manifest)  # a broken manifest stops the build here, not on a phone
    sizes = {name: os.path.getsize(os.path.join(out, name)) for name in DOWNLOADS}
    # The icons as drawn (icons-drawn/), served smaller (icons/).
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    for name in ICONS:
        drawn = read(os.path.join(out, "icons-drawn", os.path.basename(name)))
        write_if_changed(os.path.join(out, name), smaller_png(drawn))

    # The version: everything the page is made of.
    h = hashlib.sha256()
    for part in [shell.encode(), worker.encode(), manifest] + \
            [read(os.path.join(out, name)) for name in DOWNLOADS + ICONS]:
        h.update(hashlib.sha256(part).digest())
    version = h.hexdigest()[:16]

    build = json.dumps({"version": version, "files": sizes}, sort_keys=True)
    if "{{{ BUILD }}}" not in shell:
        sys.stderr.write("finish_page.py: shell.html has no {{{ BUILD }}} mark\n")
        return 1
    write_if_changed(os.path.join(out, "index.html"), shell.replace("{{{ BUILD }}}", build).encode())
    write_if_changed(os.path.join(out, "sw.js"), worker.replace("{{{ VERSION }}}", version)
                     .replace("{{{ FILES }}}", json.dumps(KEPT)).encode())
    write_if_changed(os.path.join(out, "manifest.webmanifest"), manifest)

    brotli = shutil.which("brotli")
    for name in COMPRESSED:
        compress(os.path.join(out, name), brotli)

    # A first visit: every kept file once, the service worker, the page a
    # second time (the worker keeps its own copy; the page downloads the rest
    # once and hands it to the worker's cache), and the icons: the page's own
    # (192 px) and what a phone's browser may fetch to install it (counted
    # whole, though it takes one or two).
    visit = KEPT + ["sw.js", "index.html"] + ICONS
    rows, totals = [], {"identity": 0, "gzip": 0, "br": 0}
    for name in visit:
        path = os.path.join(out, name)
        size = {"identity": os.path.getsize(path)}
        for enc, ext in (("gzip", ".gz"), ("br", ".br")):
            size[enc] = os.path.getsize(path + ext) if os.path.exists(path + ext) else size["identity"]
        for enc in totals:
            totals[enc] += size[enc]
        rows.append((name, size))
    lines = [f"{n:22} {s['identity']:9d} {s['gzip']:9d} {s['br']:9d}" for n, s in rows]
    lines.append(f"{'first visit':22} {totals['identity']:9d} {totals['gzip']:9d} {totals['br']:9d}")
    text = f"{'bytes':22} {'plain':>9} {'gzip':>9} {'brotli':>9}\n" + "\n".join(lines) + "\n"
    write_if_changed(os.path.join(out, "first-visit.txt"), text.encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
