#!/usr/bin/env python3
"""Serves the web build (build/web-release/site) as static files on the loopback address only.

    python3 scripts/serve.py [--port 8080] [--dir build/web-release/site] [--quiet]

--port 0 picks a free port. The first line printed is the address, e.g.
"Serving build/web-release/site on http://127.0.0.1:8080/".

Text and wasm go out compressed as a static host sends them: the build's precompressed NAME.br
(brotli) or NAME.gz beside each file, whichever the request accepts (brotli first); without a
precompressed body, gzip made here (Python has no brotli of its own). Compressed replies carry
Content-Encoding, Vary: Accept-Encoding and an ETag of their own encoding.
"""
import argparse
import email.utils
import gzip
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

COMPRESSIBLE = {".html", ".js", ".mjs", ".css", ".wasm", ".webmanifest", ".json", ".svg", ".txt"}


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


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
        self._vary = False
        if not os.path.isfile(path) or os.path.splitext(path)[1] not in COMPRESSIBLE:
            if os.path.isfile(path):
                st = os.stat(path)
                self._etag = '"%x-%x"' % (st.st_mtime_ns, st.st_size)
                if self._not_modified(self._etag):
                    return None
            return super().send_head()

        self._vary = True
        st = os.stat(path)
        codings = accepted(self.headers.get("Accept-Encoding", ""))
        coding, body = None, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name not in codings:
                continue
            candidate = path + suffix
            # A precompressed body older than its file is stale: it is not sent.
            if os.path.isfile(candidate) and os.stat(candidate).st_mtime_ns >= st.st_mtime_ns:
                coding = name
                with open(candidate, "rb") as f:
                    body = f.read()
                break
        if coding is None and "gzip" in codings:
            with open(path, "rb") as f:
                coding, body = "gzip", gzip.compress(f.read(), 6)
        if coding is None:
            with open(path, "rb") as f:
                body = f.read()
        base = '"%x-%x' % (st.st_mtime_ns, st.st_size)
        # Any encoding of the unchanged file is still good: the client keeps the one it has (a
        # service worker may ask with other codings than the page that downloaded it).
        for tag in ('%s"' % base, '%s-br"' % base, '%s-gzip"' % base):
            if self._not_modified(tag):
                return None
        if "If-None-Match" not in self.headers and self._unmodified_since(st):
            self._etag = '%s%s"' % (base, "-" + coding if coding else "")
            self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
            self.end_headers()
            return None
        self._etag = '%s%s"' % (base, "-" + coding if coding else "")
        self.send_response(http.server.HTTPStatus.OK)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        return None

    def _unmodified_since(self, st):
        """If-Modified-Since at or after the file's time (in whole seconds, as the header has)."""
        since = self.headers.get("If-Modified-Since")
        if not since:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        if when is None or when.tzinfo is None:
            return False
        return int(st.st_mtime) <= when.timestamp()

    def _not_modified(self, tag):
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self._etag = tag
            self.send_response(http.server.HTTPStatus.NOT_MODIFIED)
            self.end_headers()
            return True
        return False

    def end_headers(self):
        if getattr(self, "_etag", None):
            self.send_header("ETag", self._etag)
        if getattr(self, "_vary", False):
            self.send_header("Vary", "Accept-Encoding")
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
