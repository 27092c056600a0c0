#!/usr/bin/env python3
"""Serves the web build (build/web-release/site) as static files on the loopback address only.

    python3 scripts/serve.py [--port 8080] [--dir build/web-release/site] [--quiet]

--port 0 picks a free port. The first line printed is the address, e.g.
"Serving build/web-release/site on http://127.0.0.1:8080/".
"""
import argparse
import http.server
import os
import socketserver
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
    quiet = False

    def send_head(self):
        # A validator that changes with every write (the modification time in nanoseconds and
        # the size), so that the service worker's revalidation at install gets "304 Not Modified"
        # for the files the page has just downloaded instead of downloading them again, and a
        # file rewritten within the same second still counts as changed.
        path = self.translate_path(self.path)
        self._etag = None
        if os.path.isfile(path):
            st = os.stat(path)
            self._etag = '"%x-%x"' % (st.st_mtime_ns, st.st_size)
            if self._etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
                self.end_headers()
                return None
        return super().send_head()

    def end_headers(self):
        if getattr(self, "_etag", None):
            self.send_header("ETag", self._etag)
        # Revalidate on every load while developing; the service worker keeps its own copies.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Serve the Lorvane web build on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=int(os.environ.get("PORT", "8080")))
    parser.add_argument("--dir", default=os.path.join(ROOT, "build", "web-release", "site"))
    parser.add_argument("--quiet", action="store_true", help="do not log requests")
    args = parser.parse_args()

    site = os.path.abspath(args.dir)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.stderr.write(
            "%s holds no web build: run cmake --preset web-release && cmake --build --preset web-release\n" % site)
        return 1

    Handler.quiet = args.quiet

    def handler(*a, **kw):
        return Handler(*a, directory=site, **kw)

    with Server(("127.0.0.1", args.port), handler) as server:
        port = server.server_address[1]
        shown = os.path.relpath(site, os.getcwd()) if site.startswith(os.getcwd()) else site
        print("Serving %s on http://127.0.0.1:%d/" % (shown, port), flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
