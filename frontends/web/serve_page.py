#!/usr/bin/env python3
"""Serves the built page on this machine, gzip-compressed for browsers that
take it (as a web server in front of it would), for ./web.sh PORT:

    serve_page.py DIRECTORY PORT
"""
import gzip
import http.server
import functools
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Compressed once per file and kept: the page does not change while served.
    compressed = {}

    def send_head(self):
        path = self.translate_path(self.path)
        if path.endswith("/"):
            path += "index.html"
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts_gzip:
            return super().send_head()
        try:
            with open(path, "rb") as f:
                body = self.compressed.get(path) or gzip.compress(f.read(), 9)
        except OSError:
            return super().send_head()  # its own answer: a listing, 404
        self.compressed[path] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return _Body(body)


class _Body:
    """What send_head returns: a file-like object the handler copies out."""

    def __init__(self, data):
        self.data = data

    def read(self, size=-1):
        data, self.data = (self.data, b"") if size < 0 else (self.data[:size], self.data[size:])
        return data

    def close(self):
        pass


def main():
    directory, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(PageHandler, directory=directory)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Serving the catalogue on http://127.0.0.1:{port}/ (Ctrl+C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
