#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 as a web server would.

    serve.py DIR PORT

Sends a file's brotli (.br) or gzip (.gz) copy with Content-Encoding when the
browser's Accept-Encoding names that encoding, the right types for the
manifest and the wasm, and asks the browser to check each file again (the
service worker keeps the game for playing offline).
"""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{
        ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
        ".js": "text/javascript", ".data": "application/octet-stream",
    })

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = [p.split(";")[0].strip() for p in self.headers.get("Accept-Encoding", "").split(",")]
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + ext) and os.path.isfile(path):
                try:
                    f = open(path + ext, "rb")
                except OSError:
                    continue
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", enc)
                self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return super().send_head()

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("CONFECTORY_SERVE_LOG"):
            super().log_message(fmt, *args)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: serve.py DIR PORT\n")
        return 2
    os.chdir(argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(argv[2])), Handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
