#!/usr/bin/env python3
"""Serves the web build (build/web/) over HTTP: `make serve-web` on every interface, for a phone on the same
network; the browser tests on 127.0.0.1 only.

    serve-web.py --root DIR [--host ADDRESS] [--port N]    (port 0: any free port, printed on the first line)

Only the files under DIR are served, read-only (GET and HEAD), without folder listings.
"""
import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".ttc": "font/collection", ".html": "text/html; charset=utf-8"}

    def list_directory(self, path):
        self.send_error(404, "No folder listings")
        return None

    def end_headers(self):
        # A rebuilt game is picked up by a reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def lan_addresses():
    """The machine's addresses a phone on the same network may reach (best effort)."""
    found = []
    try:
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        probe.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing interface
        found.append(probe.getsockname()[0])
        probe.close()
    except OSError:
        pass
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True, help="the folder to serve (build/web)")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="port (0: any free one)")
    parser.add_argument("--quiet", action="store_true", help="do not log requests")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit(f"serve-web: {root} has no index.html; build it first (make web)")
    if not 0 <= args.port <= 65535:
        sys.exit(f"serve-web: --port must be from 0 to 65535, got {args.port}")
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), functools.partial(Handler, directory=root))
    except OSError as e:
        sys.exit(f"serve-web: cannot listen on {args.host}:{args.port}: {e.strerror}")
    server.quiet = args.quiet
    port = server.server_address[1]
    print(f"serving {root} on http://{args.host}:{port}/", flush=True)
    if args.host in ("0.0.0.0", ""):
        for address in lan_addresses():
            print(f"  open http://{address}:{port}/ on a phone on the same network", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
