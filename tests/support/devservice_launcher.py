#!/usr/bin/env python3
"""Starts development services for programs that cannot start them themselves.

A Windows test or benchmark under Wine cannot start the Linux development service; it asks this
launcher instead (testsupport::DevServiceProcess does when VANDREL_DEVSERVICE_LAUNCHER names
it). The launcher listens on a free loopback port, prints the port on its first line, and
answers:

  GET /start?arg=A&arg=B   starts SERVICE --port 0 --db :memory: --seed demo A B; the body is
                           the new service's port (503 and the reason when it does not start)
  GET /stop?port=N         stops that service and waits for it; the body is "stopped"

Every service still running goes when the launcher ends (SIGTERM or SIGINT).

Usage: devservice_launcher.py SERVICE
"""
import http.server
import signal
import subprocess
import sys
import threading
import urllib.parse

service_path = sys.argv[1]
services = {}  # port -> Popen
lock = threading.Lock()


def start(arguments):
    process = subprocess.Popen(
        [service_path, "--port", "0", "--db", ":memory:", "--seed", "demo", *arguments],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = process.stdout.readline().strip()
    if not first.isdigit():
        process.kill()
        process.wait()
        raise RuntimeError(f"the development service did not print its port: {first!r}")
    # The service goes on writing its console: keep reading it so that it never blocks.
    threading.Thread(target=lambda: process.stdout.read(), daemon=True).start()
    with lock:
        services[int(first)] = process
    return int(first)


def stop(port):
    with lock:
        process = services.pop(port, None)
    if process is not None:
        process.terminate()
        process.wait()


def stop_all(*_):
    for port in list(services):
        stop(port)
    sys.exit(0)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        try:
            if url.path == "/start":
                self.answer(200, str(start(query.get("arg", []))))
            elif url.path == "/stop":
                stop(int(query["port"][0]))
                self.answer(200, "stopped")
            else:
                self.answer(404, "no such call")
        except (RuntimeError, KeyError, ValueError, OSError) as failure:
            self.answer(503, str(failure))

    def answer(self, status, text):
        body = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
signal.signal(signal.SIGTERM, stop_all)
signal.signal(signal.SIGINT, stop_all)
print(server.server_address[1], flush=True)
server.serve_forever()
