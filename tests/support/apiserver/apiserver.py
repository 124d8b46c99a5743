#!/usr/bin/env python3
"""Loopback API server for the network tests (Python 3 standard library only).

Start:  apiserver.py --port-file FILE [--tls --cert-dir DIR] [--parent-pid PID]
                     [--idle-limit SECONDS] [--routes a,b]
It listens on 127.0.0.1 on two free ports: the API port (plain HTTP, or HTTPS
with --tls) and a control port (always plain HTTP). When both listen it writes
the port file atomically as JSON:
  {"port": API port, "control_port": ..., "scheme": "http"|"https", "cert": PEM path or ""}
It stops by itself when the parent process is gone or after --idle-limit
seconds without a request (default 600).

Route modules
-------------
Every file routes_<name>.py beside this script is loaded at start (--routes
a,b loads only routes_a.py and routes_b.py). A module defines

    def register(server):
        server.route("POST", "/api/user/login", handler)
        server.route("GET", "/api/course/list", {"status": 200, "json": server.envelope([])})

or, instead of register(), a dict ROUTES = {"POST /api/user/login": answer}.
The second argument of route() is an answer (a dict, see "Answers") or a
function handler(request) returning an answer. `request` has: method, path,
query (the raw query text, order kept), query_items() (list of (key, value)
pairs in order, decoded), query_dict() (key -> list), headers (list of
(name, value)), header(name), body (bytes), form() (the urlencoded body as
key -> list of values), json() (the parsed body, or None). server.envelope(
data=None, status=1, msg="") builds the {"status","data","msg"} object.
A path matched by no script, file or route gets 404 with an envelope of
status 404.

Answers
-------
A dict with any of:
  status      HTTP status (default 200)
  headers     {name: value}
  json        any JSON value, sent as application/json
  body        text body (UTF-8); body_b64: bytes in Base64
  malformed   true: a body that is not valid JSON ('{"status":1,"data":')
  huge        N: a body of N bytes of "x" (streamed); with no_length: true it
              has no Content-Length and ends when the connection closes
  delay_ms    wait before the status line (time-outs)
  trickle_ms  N: send the body one byte every N ms (a slow server that
              never stops answering); bounded by the client leaving
  cut_after   N: announce the whole length, send N body bytes, then close
  close       true: close the connection without any answer
  redirect    a Location (path or URL) sent with redirect_status (default 302)
  redirect_loop  true: redirect to the same path and query, forever

Scripting from a test (control port, JSON bodies)
-------------------------------------------------
  POST /__control/script  {"path": "/api/x", "method": "GET" (optional),
                           "times": n (optional; default: until reset), ...answer}
        Scripts win over files and routes; the newest matching script answers.
  POST /__control/file    {"path": "/files/a.bin", "content_b64": "...",
                           "mode": "normal" | "ignore_range" (always the
                                   whole file) | "ignore_if_range" (ranges
                                   served whatever If-Range says),
                           "no_etag": true   no ETag header,
                           "content_type": "text/html"  (default
                                   application/octet-stream),
                           "cuts": [n1, n2, ...]   each GET sends only the next
                                                   n body bytes, then closes,
                           "stalls": [n1, n2, ...]  each GET sends only the next
                                                   n body bytes (64 KiB every
                                                   50 ms), then holds the
                                                   connection open without a
                                                   byte more until the client
                                                   leaves (at most 120 s),
                           "change_to_b64": "...", "change_after": k
                                                   after k GETs the content (and
                                                   its ETag) changes}
        Static files answer GET and HEAD with ETag, Accept-Ranges, Range
        ("bytes=N-" and "bytes=N-M") as 206 + Content-Range, and If-Range (a
        stale tag gets the whole file with 200).
  GET  /__control/requests[?path=/api/x]  -> JSON list of recorded requests:
        {"seq", "method", "path", "query", "headers": [[name, value]...],
         "body_b64"}
  POST /__control/clear   forget the recorded requests
  POST /__control/unscript  forget the scripts (files and requests stay)
  POST /__control/reset   forget requests, scripts and files
  GET  /__control/ping    -> {"ok": true}
Route modules may add control paths of their own (server.control_route);
routes_sts.py documents its "/__control/sts".
"""

import argparse
import base64
import glob
import hashlib
import importlib.util
import json
import os
import socket
import select
import ssl
import socketserver
import subprocess
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Request:
    def __init__(self, method, raw_path, headers, body):
        self.method = method
        parts = urllib.parse.urlsplit(raw_path)
        self.path = parts.path
        self.query = parts.query
        self.headers = headers
        self.body = body

    def query_items(self):
        return urllib.parse.parse_qsl(self.query, keep_blank_values=True)

    def query_dict(self):
        return urllib.parse.parse_qs(self.query, keep_blank_values=True)

    def header(self, name):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return None

    def form(self):
        return urllib.parse.parse_qs(self.body.decode("utf-8"), keep_blank_values=True)

    def json(self):
        try:
            return json.loads(self.body.decode("utf-8"))
        except ValueError:
            return None


class ApiServer:
    def __init__(self):
        self.lock = threading.Lock()
        self.routes = {}
        self.scripts = []
        self.files = {}
        self.requests = []
        self.seq = 0
        self.last_activity = time.monotonic()
        self.control_routes = {}

    # Route modules use these.
    def route(self, method, path, answer):
        self.routes[(method.upper(), path)] = answer

    # A control path of a route module: handler(json body) -> JSON value,
    # called with the server's lock held.
    def control_route(self, method, path, handler):
        self.control_routes[(method.upper(), path)] = handler

    @staticmethod
    def envelope(data=None, status=1, msg=""):
        return {"status": status, "data": data, "msg": msg}

    def touch(self):
        with self.lock:
            self.last_activity = time.monotonic()

    def record(self, req):
        with self.lock:
            self.seq += 1
            self.requests.append({
                "seq": self.seq,
                "method": req.method,
                "path": req.path,
                "query": req.query,
                "headers": [[k, v] for k, v in req.headers],
                "body_b64": base64.b64encode(req.body).decode("ascii"),
            })

    def take_script(self, req):
        with self.lock:
            for script in reversed(self.scripts):
                if script["path"] != req.path:
                    continue
                if script.get("method") and script["method"].upper() != req.method:
                    continue
                times = script.get("times")
                if times is not None:
                    script["times"] = times - 1
                    if script["times"] <= 0:
                        self.scripts.remove(script)
                return dict(script)
        return None

    def file_for(self, path):
        with self.lock:
            entry = self.files.get(path)
            if entry is None:
                return None
            entry["gets"] += 1
            gets = entry["gets"]
            content = entry["content"]
            if entry.get("change_to") is not None and gets > entry.get("change_after", 0):
                content = entry["change_to"]
            cut = None
            if entry["cuts"]:
                cut = entry["cuts"].pop(0)
            stall = None
            if entry["stalls"]:
                stall = entry["stalls"].pop(0)
            return {"content": content, "mode": entry["mode"], "cut": cut, "stall": stall,
                    "no_etag": entry["no_etag"], "content_type": entry["content_type"]}


SERVER = ApiServer()


def etag_of(content):
    return '"' + hashlib.sha256(content).hexdigest()[:20] + '"'


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OrvinaTestApi/1.0"

    def log_message(self, fmt, *args):  # quiet
        pass

    def handle(self):
        try:
            super().handle()
        except (ConnectionError, ssl.SSLError, socket.timeout, OSError):
            pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def request_obj(self):
        body = self.read_body()
        return Request(self.command, self.path, list(self.headers.items()), body)

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_PATCH(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    # -- answers -------------------------------------------------------------
    def send_trickled(self, status, body, headers, content_type, pause_ms):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        try:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(pause_ms / 1000.0)
        except OSError:
            pass

    def send_bytes(self, status, body, headers=None, content_type=None, cut=None, length=True):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for key, value in (headers or {}).items():
            self.send_header(key, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        if cut is not None or not length:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD":
            return
        data = body if cut is None else body[:cut]
        self.wfile.write(data)
        self.wfile.flush()
        if cut is not None:
            self.close_connection = True

    def answer(self, req, ans):
        if ans.get("delay_ms"):
            time.sleep(ans["delay_ms"] / 1000.0)
        if ans.get("close"):
            self.close_connection = True
            return
        headers = dict(ans.get("headers") or {})
        status = int(ans.get("status", 200))
        if ans.get("redirect_loop"):
            target = req.path + ("?" + req.query if req.query else "")
            headers["Location"] = target
            self.send_bytes(int(ans.get("redirect_status", 302)), b"", headers)
            return
        if ans.get("redirect"):
            headers["Location"] = ans["redirect"]
            self.send_bytes(int(ans.get("redirect_status", 302)), b"", headers)
            return
        if ans.get("huge"):
            self.send_huge(status, int(ans["huge"]), headers, not ans.get("no_length"))
            return
        content_type = None
        if "json" in ans:
            body = json.dumps(ans["json"], ensure_ascii=False).encode("utf-8")
            content_type = "application/json;charset=utf-8"
        elif ans.get("malformed"):
            body = b'{"status":1,"data":'
            content_type = "application/json;charset=utf-8"
        elif "body_b64" in ans:
            body = base64.b64decode(ans["body_b64"])
        else:
            body = str(ans.get("body", "")).encode("utf-8")
        if ans.get("trickle_ms"):
            self.send_trickled(status, body, headers, content_type, int(ans["trickle_ms"]))
            return
        self.send_bytes(status, body, headers, content_type, ans.get("cut_after"))

    def send_huge(self, status, size, headers, with_length):
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        if with_length:
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        chunk = b"x" * 65536
        sent = 0
        try:
            while sent < size:
                part = chunk[: min(len(chunk), size - sent)]
                self.wfile.write(part)
                sent += len(part)
        except OSError:
            pass

    def serve_file(self, req, entry):
        content = entry["content"]
        tag = etag_of(content)
        total = len(content)
        headers = {"Accept-Ranges": "bytes"}
        if not entry["no_etag"]:
            headers["ETag"] = tag
        rng = req.header("Range")
        if_range = req.header("If-Range")
        if entry["mode"] == "ignore_if_range":
            if_range = None
        start, end = 0, total - 1
        partial = False
        if rng and entry["mode"] != "ignore_range" and (if_range is None or if_range == tag):
            spec = rng.strip()
            if spec.startswith("bytes="):
                first, _, last = spec[6:].partition("-")
                try:
                    start = int(first)
                    end = int(last) if last else total - 1
                    partial = True
                except ValueError:
                    partial = False
            if partial and start >= total:
                self.send_bytes(416, b"", {"Content-Range": "bytes */%d" % total})
                return
        body = content[start:end + 1] if partial else content
        if partial:
            headers["Content-Range"] = "bytes %d-%d/%d" % (start, end, total)
        if entry["stall"] is not None:
            self.send_stalled(206 if partial else 200, body, headers, entry["stall"])
            return
        self.send_bytes(206 if partial else 200, body, headers, entry["content_type"], entry["cut"])

    def send_stalled(self, status, body, headers, sent):
        """Announces the whole body, sends its first bytes and then nothing
        until the client gives up the connection."""
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        try:
            # As a slow link does: in pieces, so the client sees progress.
            for start in range(0, sent, 65536):
                self.wfile.write(body[start:min(sent, start + 65536)])
                self.wfile.flush()
                time.sleep(0.05)
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(4096):
                    break
        except OSError:
            pass

    def dispatch(self):
        SERVER.touch()
        req = self.request_obj()
        SERVER.record(req)
        script = SERVER.take_script(req)
        if script is not None:
            self.answer(req, script)
            return
        if req.method in ("GET", "HEAD"):
            entry = SERVER.file_for(req.path)
            if entry is not None:
                self.serve_file(req, entry)
                return
        handler = SERVER.routes.get((req.method, req.path))
        if handler is None:
            self.answer(req, {"status": 404, "json": ApiServer.envelope(None, 404, "no route")})
            return
        try:
            ans = handler(req) if callable(handler) else handler
        except Exception as error:  # noqa: BLE001 - a route's fault is the test's to see
            ans = {"status": 500, "json": ApiServer.envelope(None, 500, "route failed: %r" % error)}
        self.answer(req, ans)


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def reply(self, value, status=200):
        body = json.dumps(value).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body_json(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b"{}"
        return json.loads(raw.decode("utf-8") or "{}")

    def do_GET(self):
        SERVER.touch()
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/__control/ping":
            self.reply({"ok": True})
        elif parts.path == "/__control/requests":
            wanted = urllib.parse.parse_qs(parts.query).get("path", [None])[0]
            with SERVER.lock:
                items = [r for r in SERVER.requests if wanted is None or r["path"] == wanted]
            self.reply(items)
        elif ("GET", parts.path) in SERVER.control_routes:
            with SERVER.lock:
                self.reply(SERVER.control_routes[("GET", parts.path)]({}))
        else:
            self.reply({"error": "unknown"}, 404)

    def do_POST(self):
        SERVER.touch()
        parts = urllib.parse.urlsplit(self.path)
        data = self.body_json()
        with SERVER.lock:
            if parts.path == "/__control/script":
                SERVER.scripts.append(data)
            elif parts.path == "/__control/file":
                content = base64.b64decode(data.get("content_b64", ""))
                change = data.get("change_to_b64")
                SERVER.files[data["path"]] = {
                    "content": content,
                    "mode": data.get("mode", "normal"),
                    "cuts": list(data.get("cuts") or []),
                    "stalls": list(data.get("stalls") or []),
                    "change_to": base64.b64decode(change) if change is not None else None,
                    "change_after": int(data.get("change_after", 0)),
                    "no_etag": bool(data.get("no_etag", False)),
                    "content_type": data.get("content_type") or "application/octet-stream",
                    "gets": 0,
                }
            elif parts.path == "/__control/clear":
                SERVER.requests.clear()
            elif parts.path == "/__control/unscript":
                SERVER.scripts.clear()
            elif parts.path == "/__control/reset":
                SERVER.requests.clear()
                SERVER.scripts.clear()
                SERVER.files.clear()
            elif ("POST", parts.path) in SERVER.control_routes:
                self.reply(SERVER.control_routes[("POST", parts.path)](data))
                return
            else:
                self.reply({"error": "unknown"}, 404)
                return
        self.reply({"ok": True})


def load_routes(names):
    here = os.path.dirname(os.path.abspath(__file__))
    if names:
        paths = [os.path.join(here, "routes_%s.py" % n) for n in names]
    else:
        paths = sorted(glob.glob(os.path.join(here, "routes_*.py")))
    for path in paths:
        name = os.path.splitext(os.path.basename(path))[0]
        # One broken module must not take the others' routes down.
        try:
            spec = importlib.util.spec_from_file_location(name, path)
            module = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(module)
            if hasattr(module, "register"):
                module.register(SERVER)
            for key, answer in getattr(module, "ROUTES", {}).items():
                method, _, path_ = key.partition(" ")
                SERVER.route(method, path_, answer)
        except Exception as error:  # noqa: BLE001
            print("apiserver: route module %s failed: %r" % (name, error), file=sys.stderr)


def make_certificate(folder):
    os.makedirs(folder, exist_ok=True)
    key = os.path.join(folder, "key.pem")
    cert = os.path.join(folder, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return key, cert


def watchdog(parent_pid, idle_limit):
    while True:
        time.sleep(0.5)
        if parent_pid and (os.getppid() != parent_pid):
            os._exit(0)
        with SERVER.lock:
            idle = time.monotonic() - SERVER.last_activity
        if idle > idle_limit:
            os._exit(0)


class LoopbackServer(ThreadingHTTPServer):
    """Binds without the standard server's reverse lookup of its address
    (socket.getfqdn): a name service that is slow to answer, as on a loaded
    machine, or a resolver that never does, would hold the start."""

    daemon_threads = True

    def server_bind(self):
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--cert-dir", default="")
    parser.add_argument("--parent-pid", type=int, default=0)
    parser.add_argument("--idle-limit", type=float, default=600)
    parser.add_argument("--routes", default="")
    args = parser.parse_args()

    load_routes([n for n in args.routes.split(",") if n])
    api = LoopbackServer(("127.0.0.1", 0), Handler)
    cert = ""
    if args.tls:
        key, cert = make_certificate(args.cert_dir or os.path.dirname(os.path.abspath(args.port_file)))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        api.socket = context.wrap_socket(api.socket, server_side=True)
    control = LoopbackServer(("127.0.0.1", 0), ControlHandler)

    threading.Thread(target=api.serve_forever, daemon=True).start()
    threading.Thread(target=control.serve_forever, daemon=True).start()
    threading.Thread(target=watchdog, args=(args.parent_pid, args.idle_limit), daemon=True).start()

    info = {"port": api.server_address[1], "control_port": control.server_address[1],
            "scheme": "https" if args.tls else "http", "cert": cert}
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as out:
        json.dump(info, out)
    os.replace(tmp, args.port_file)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
