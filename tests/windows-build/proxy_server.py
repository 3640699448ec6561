#!/usr/bin/env python3
"""A small HTTP server for the Windows proxy test, on every address of this machine.

Every request's target and its Proxy-Authorization header (if any) are appended to LOG, one
line each: "<target> <authorization>". A request in absolute form (sent to a proxy) is
answered as a proxy would: {"via":"proxy"}; one in origin form (sent to the server directly)
gets {"via":"direct"}. A request whose target contains "/signin/" is refused with 407 and
Proxy-Authenticate: Negotiate and NTLM until it carries a Proxy-Authorization header; the
handshake is not completed (the test reads what the client offered). "/proxy.pac" is an
auto-configuration script that sends every host through this server but those under
".direct.test".

Usage: proxy_server.py PORT-FILE LOG
"""
import http.server
import socketserver
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, extra=()):
        data = body.encode()
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        authorization = self.headers.get("Proxy-Authorization", "-")
        with open(sys.argv[2], "a", encoding="utf-8") as log:
            log.write(f"{self.path} {authorization}\n")
        proxied = self.path.startswith("http://")
        if self.path == "/proxy.pac":
            port = self.server.server_address[1]
            script = ('function FindProxyForURL(url, host) {\n'
                      '  if (shExpMatch(host, "*.direct.test")) return "DIRECT";\n'
                      f'  return "PROXY 127.0.0.1:{port}";\n'
                      '}\n')
            data = script.encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/x-ns-proxy-autoconfig")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif "/signin/" in self.path and authorization == "-":
            self.answer(407, "{}", [("Proxy-Authenticate", "Negotiate"),
                                    ("Proxy-Authenticate", "NTLM")])
        elif "/signin/" in self.path:
            # The first leg of the handshake arrived; the test has what it reads.
            self.answer(407, "{}", [("Connection", "close")])
            self.close_connection = True
        else:
            self.answer(200, '{"via":"proxy"}' if proxied else '{"via":"direct"}')


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("0.0.0.0", 0), Handler)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(server.server_address[1]))
server.serve_forever()
