#!/usr/bin/env python3
"""Loopback object store for the object store client's tests (Python 3
standard library only).

Start:  ossstore.py --port-file FILE --root DIR [--parent-pid PID]
                    [--idle-limit SECONDS] [--region cn-qingdao]
It listens on 127.0.0.1 on a free port and writes the port file atomically as
JSON {"port": N}. Objects are files under --root. Path-style addressing:
"/<bucket>/<key>". It stops when the parent process is gone or after
--idle-limit seconds without a request (default 600).

Every request must be signed with OSS4-HMAC-SHA256 (Authorization header or
presigned query) by credentials the test registered; the signature is
recomputed here from the request as received. Refusals are XML error bodies
with the vendor's codes: InvalidAccessKeyId, SignatureDoesNotMatch,
SecurityTokenExpired, InvalidSecurityToken, RequestTimeTooSkewed,
AccessDenied (also an expired presigned URL), NoSuchKey, BadDigest,
PreconditionFailed, InvalidRange.

Operations: PUT (Content-Length or chunked body; Content-MD5 checked;
"x-oss-tagging" kept), GET (Range "bytes=N-" / "bytes=N-M" as 206,
If-Match), HEAD (404 without body for a missing object).

Control paths (same port, JSON bodies and answers):
  GET  /__control/ping
  POST /__control/credentials {"accessKeyId", "accessKeySecret", "securityToken"}
                              (adds; {"reset": true} forgets all)
  POST /__control/expire      {"securityToken": t} (or {} for every token)
  POST /__control/clock       {"offset_seconds": n}  the store's clock runs n s ahead
  POST /__control/unsigned    {"enabled": bool}  accept unsigned requests (benchmark)
  POST /__control/fault       {"method": "GET"|"PUT"|"HEAD", "key": substring (optional),
                               "times": n (default 1; 0 = until cleared),
                               "cut_after": N   close the connection after N body bytes
                                                (of the request body for PUT, the answer's for GET),
                               "stall_after": N  GET: send the object up to its byte N (a range
                                                 that starts past it sends nothing), then hold
                                                 the connection sending nothing until the client
                                                 closes it (at most "stall_secs", 300),
                               "rate": bytes per second (slow answer or slow read,
                                       in pieces of a tenth of a second),
                               "status": code, "code": "...", "message": "..."  an error answer,
                               "exists": true  HEAD answers 200 whether or not the object is there,
                               "skip": n  let the first n matching requests pass,
                               "hold": true  wait (before reading the body) for /__control/release}
  GET  /__control/held        -> {"held": requests that reached a hold so far}
  POST /__control/release     {"count": n}  lets n held requests go on
  POST /__control/faults/clear
  GET  /__control/object?bucket=B&key=K -> {"exists", "size", "etag", "tagging", "sha256"}
  GET  /__control/content?bucket=B&key=K -> the object's bytes (404 when missing)
  POST /__control/object      {"bucket", "key", "content_b64" | "from_file": path, "tagging"}
  GET  /__control/requests    -> [{"seq", "method", "bucket", "key", "auth", "range",
                                   "if_match", "tagging", "status", "code", "bytes", "query"}]
  POST /__control/requests/clear
"""

import argparse
import base64
import calendar
import hashlib
import hmac
import json
import os
import shutil
import socket
import socketserver
import sys
import threading
import time
import urllib.parse
import uuid
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ALGORITHM = "OSS4-HMAC-SHA256"
CHUNK = 256 * 1024


class Store:
    def __init__(self, root, region):
        self.root = root
        self.region = region
        self.lock = threading.Lock()
        self.credentials = {}  # key id -> {"secret", "token"}
        self.expired_tokens = set()
        self.expire_all = False
        self.clock_offset = 0.0
        self.unsigned = False
        self.faults = []
        self.held = 0
        self.gate = threading.Semaphore(0)
        self.requests = []
        self.seq = 0
        self.last_activity = time.monotonic()
        os.makedirs(os.path.join(root, "objects"), exist_ok=True)
        os.makedirs(os.path.join(root, "tmp"), exist_ok=True)

    def touch(self):
        with self.lock:
            self.last_activity = time.monotonic()

    def now(self):
        with self.lock:
            return time.time() + self.clock_offset

    def object_path(self, bucket, key):
        name = hashlib.sha256((bucket + "\0" + key).encode("utf-8")).hexdigest()
        return os.path.join(self.root, "objects", name)

    def meta(self, bucket, key):
        try:
            with open(self.object_path(bucket, key) + ".json", "r", encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def store(self, bucket, key, tmp, size, md5, sha256, tagging):
        path = self.object_path(bucket, key)
        meta = {"bucket": bucket, "key": key, "size": size, "etag": '"%s"' % md5.upper(),
                "sha256": sha256, "tagging": tagging, "stored_at": time.time()}
        with self.lock:
            os.replace(tmp, path)
            with open(path + ".json.tmp", "w", encoding="utf-8") as f:
                json.dump(meta, f)
            os.replace(path + ".json.tmp", path + ".json")
        return meta

    def take_fault(self, method, key):
        with self.lock:
            for fault in self.faults:
                if fault.get("method", method).upper() != method:
                    continue
                if fault.get("key") and fault["key"] not in key:
                    continue
                if int(fault.get("skip", 0)) > 0:
                    fault["skip"] = int(fault["skip"]) - 1
                    continue
                times = int(fault.get("times", 1))
                if times > 0:
                    if times == 1:
                        self.faults.remove(fault)
                    else:
                        fault["times"] = times - 1
                return dict(fault)
        return None

    def record(self, entry):
        with self.lock:
            self.seq += 1
            entry["seq"] = self.seq
            self.requests.append(entry)
        return entry


STORE = None


def uri_encode(text, keep_slash):
    return urllib.parse.quote(text, safe="-_.~/" if keep_slash else "-_.~")


def hmac_sha256(key, text):
    return hmac.new(key, text.encode("utf-8"), hashlib.sha256).digest()


def signing_key(secret, day, region):
    key = hmac_sha256(("aliyun_v4" + secret).encode("utf-8"), day)
    key = hmac_sha256(key, region)
    key = hmac_sha256(key, "oss")
    return hmac_sha256(key, "aliyun_v4_request")


def parse_oss_date(text):
    try:
        return calendar.timegm(time.strptime(text, "%Y%m%dT%H%M%SZ"))
    except (TypeError, ValueError):
        return None


class Refusal(Exception):
    def __init__(self, status, code, message):
        super().__init__(message)
        self.status = status
        self.code = code
        self.message = message


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "OrvinaTestStore/1.0"

    def log_message(self, fmt, *args):
        pass

    def handle(self):
        try:
            super().handle()
        except (ConnectionError, socket.timeout, OSError):
            pass

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    # -- plumbing ------------------------------------------------------------
    def header_items(self):
        return [(k.lower(), v) for k, v in self.headers.items()]

    def header(self, name):
        return self.headers.get(name)

    def send_plain(self, status, body=b"", headers=None, content_type=None):
        self.send_response(status)
        if content_type:
            self.send_header("Content-Type", content_type)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD" and body:
            self.wfile.write(body)
        self.wfile.flush()

    def send_error_xml(self, status, code, message, request_id, close=False):
        body = ('<?xml version="1.0" encoding="UTF-8"?>\n<Error>\n  <Code>%s</Code>\n  <Message>%s</Message>\n'
                '  <RequestId>%s</RequestId>\n  <HostId>127.0.0.1</HostId>\n</Error>\n'
                % (code, message, request_id)).encode("utf-8")
        headers = {"x-oss-request-id": request_id}
        if close:
            headers["Connection"] = "close"
            self.close_connection = True
        if self.command == "HEAD":
            self.send_response(status)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_plain(status, body, headers, "application/xml")

    def abort(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    # -- dispatch --------------------------------------------------------------
    def dispatch(self):
        STORE.touch()
        parts = urllib.parse.urlsplit(self.path)
        if parts.path.startswith("/__control/"):
            self.control(parts)
            return
        request_id = uuid.uuid4().hex[:24].upper()
        segments = parts.path.lstrip("/").split("/", 1)
        bucket = urllib.parse.unquote(segments[0])
        key = urllib.parse.unquote(segments[1]) if len(segments) > 1 else ""
        query = urllib.parse.parse_qsl(parts.query, keep_blank_values=True)
        entry = STORE.record({"method": self.command, "bucket": bucket, "key": key,
                              "auth": "none", "range": self.header("Range") or "",
                              "if_match": self.header("If-Match") or "",
                              "query": sorted(k for k, _ in query),
                              "tagging": self.header("x-oss-tagging") or "",
                              "status": 0, "code": "", "bytes": 0})
        try:
            entry["auth"] = self.authenticate(bucket, key, query)
        except Refusal as refusal:
            entry["status"], entry["code"] = refusal.status, refusal.code
            # A refused upload's body is read and dropped, so the client
            # reads the answer instead of a broken connection.
            if self.command == "PUT" and not self.read_body(lambda data: None, None):
                self.abort()
                return
            self.send_error_xml(refusal.status, refusal.code, refusal.message, request_id)
            return
        if not bucket or not key:
            entry["status"], entry["code"] = 400, "InvalidObjectName"
            self.send_error_xml(400, "InvalidObjectName", "The object name is missing.", request_id, True)
            return
        fault = STORE.take_fault(self.command, key)
        if fault and fault.get("hold"):
            with STORE.lock:
                STORE.held += 1
            STORE.gate.acquire(timeout=300)
        if fault and fault.get("exists") and self.command == "HEAD":
            entry["status"] = 200
            self.send_plain(200, b"", {"x-oss-request-id": request_id})
            return
        if fault and fault.get("status"):
            entry["status"], entry["code"] = int(fault["status"]), fault.get("code", "InternalError")
            if self.command == "PUT" and not self.read_body(lambda data: None, None):
                self.abort()
                return
            self.send_error_xml(int(fault["status"]), fault.get("code", "InternalError"),
                                fault.get("message", "scripted failure"), request_id)
            return
        if self.command == "PUT":
            self.put_object(bucket, key, request_id, entry, fault)
        elif self.command in ("GET", "HEAD"):
            self.get_object(bucket, key, request_id, entry, fault)
        else:
            entry["status"], entry["code"] = 405, "MethodNotAllowed"
            self.send_error_xml(405, "MethodNotAllowed", "The method is not allowed here.", request_id, True)

    # -- signing ---------------------------------------------------------------
    def authenticate(self, bucket, key, query):
        qdict = dict(query)
        auth = self.header("Authorization")
        if "x-oss-signature" in qdict or "x-oss-signature-version" in qdict:
            mode = "presign"
            if qdict.get("x-oss-signature-version") != ALGORITHM:
                raise Refusal(400, "InvalidArgument", "Unsupported signature version.")
            credential = qdict.get("x-oss-credential", "")
            date = qdict.get("x-oss-date", "")
            signature = qdict.get("x-oss-signature", "")
            token = qdict.get("x-oss-security-token", "")
            additional = qdict.get("x-oss-additional-headers", "")
            signed_at = parse_oss_date(date)
            try:
                expires = int(qdict.get("x-oss-expires", ""))
            except ValueError:
                raise Refusal(400, "InvalidArgument", "x-oss-expires is missing or invalid.")
            if signed_at is None:
                raise Refusal(400, "InvalidArgument", "x-oss-date is missing or invalid.")
            if expires <= 0 or expires > 7 * 24 * 3600:
                raise Refusal(400, "InvalidArgument", "x-oss-expires is out of range.")
            if STORE.now() > signed_at + expires:
                raise Refusal(403, "AccessDenied", "Request has expired.")
            canonical_query = [(k, v) for k, v in query if k != "x-oss-signature"]
        elif auth and auth.startswith(ALGORITHM + " "):
            mode = "header"
            fields = {}
            for item in auth[len(ALGORITHM) + 1:].split(","):
                name, _, value = item.strip().partition("=")
                fields[name] = value
            credential = fields.get("Credential", "")
            additional = fields.get("AdditionalHeaders", "")
            signature = fields.get("Signature", "")
            date = self.header("x-oss-date") or ""
            token = self.header("x-oss-security-token") or ""
            signed_at = parse_oss_date(date)
            if signed_at is None:
                raise Refusal(403, "AccessDenied", "x-oss-date is missing or invalid.")
            if abs(STORE.now() - signed_at) > 15 * 60:
                raise Refusal(403, "RequestTimeTooSkewed",
                              "The difference between the request time and the current time is too large.")
            if (self.header("x-oss-content-sha256") or "") != "UNSIGNED-PAYLOAD":
                raise Refusal(400, "InvalidArgument", "x-oss-content-sha256 must be UNSIGNED-PAYLOAD.")
            canonical_query = list(query)
        else:
            with STORE.lock:
                unsigned = STORE.unsigned
            if unsigned:
                return "unsigned"
            raise Refusal(403, "AccessDenied", "Anonymous access is forbidden for this operation.")

        scope = credential.split("/")
        if len(scope) != 5 or scope[3] != "oss" or scope[4] != "aliyun_v4_request":
            raise Refusal(400, "InvalidArgument", "The credential scope is malformed.")
        key_id, day, region = scope[0], scope[1], scope[2]
        with STORE.lock:
            known = STORE.credentials.get(key_id)
            expired = STORE.expire_all or (token and token in STORE.expired_tokens)
        if known is None:
            raise Refusal(403, "InvalidAccessKeyId",
                          "The OSS Access Key Id you provided does not exist in our records.")
        if known["token"] or token:
            if token != known["token"]:
                raise Refusal(403, "InvalidSecurityToken", "The security token you provided is invalid.")
            if expired:
                raise Refusal(403, "SecurityTokenExpired", "The security token you provided has expired.")
        if day != date[:8] or region != STORE.region:
            raise Refusal(403, "SignatureDoesNotMatch",
                          "The request signature we calculated does not match the signature you provided.")

        extra = set(h for h in additional.split(";") if h)
        headers = {}
        for name, value in self.header_items():
            if name.startswith("x-oss-") or name in ("content-type", "content-md5") or name in extra:
                headers[name] = value.strip()
        canonical_headers = "".join("%s:%s\n" % (k, headers[k]) for k in sorted(headers))
        encoded_query = sorted((uri_encode(k, False), uri_encode(v, False)) for k, v in canonical_query)
        query_text = "&".join(k if v == "" else k + "=" + v for k, v in encoded_query)
        canonical_uri = "/" + uri_encode(bucket, False) + "/" + uri_encode(key, True)
        canonical = "\n".join([self.command, canonical_uri, query_text, canonical_headers,
                               ";".join(sorted(extra)), "UNSIGNED-PAYLOAD"])
        string_to_sign = "\n".join([ALGORITHM, date, "/".join([day, region, "oss", "aliyun_v4_request"]),
                                    hashlib.sha256(canonical.encode("utf-8")).hexdigest()])
        expected = hmac.new(signing_key(known["secret"], day, region), string_to_sign.encode("utf-8"),
                            hashlib.sha256).hexdigest()
        if not hmac.compare_digest(expected, signature):
            raise Refusal(403, "SignatureDoesNotMatch",
                          "The request signature we calculated does not match the signature you provided.")
        return mode

    # -- objects ---------------------------------------------------------------
    def pace(self, started, moved, rate):
        if rate:
            ahead = moved / float(rate) - (time.monotonic() - started)
            if ahead > 0:
                time.sleep(min(ahead, 0.5))

    def read_body(self, sink, fault):
        """Reads the request body into sink; False when it ended early."""
        cut = int(fault["cut_after"]) if fault and fault.get("cut_after") is not None else None
        rate = int(fault["rate"]) if fault and fault.get("rate") else 0
        started = time.monotonic()
        moved = 0
        if (self.header("Transfer-Encoding") or "").lower() == "chunked":
            while True:
                line = self.rfile.readline()
                if not line:
                    return False
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return True
                left = size
                while left:
                    data = self.rfile.read(min(CHUNK, left))
                    if not data:
                        return False
                    sink(data)
                    left -= len(data)
                    moved += len(data)
                    if cut is not None and moved >= cut:
                        return False
                    self.pace(started, moved, rate)
                self.rfile.readline()
        length = int(self.header("Content-Length") or 0)
        left = length
        while left:
            want = min(CHUNK, left)
            if rate:
                want = min(want, max(rate // 10, 1))
            if cut is not None:
                want = min(want, max(cut - moved, 0))
                if want == 0:
                    return False
            data = self.rfile.read(want)
            if not data:
                return False
            sink(data)
            left -= len(data)
            moved += len(data)
            self.pace(started, moved, rate)
        return True

    def put_object(self, bucket, key, request_id, entry, fault):
        tmp = os.path.join(STORE.root, "tmp", uuid.uuid4().hex)
        md5 = hashlib.md5()
        sha = hashlib.sha256()
        size = [0]
        with open(tmp, "wb") as out:
            def sink(data):
                out.write(data)
                md5.update(data)
                sha.update(data)
                size[0] += len(data)
            complete = self.read_body(sink, fault)
        entry["bytes"] = size[0]
        if not complete:
            os.remove(tmp)
            entry["code"] = "Cut"
            self.abort()
            return
        wanted_md5 = self.header("Content-MD5")
        if wanted_md5 is not None and wanted_md5 != base64.b64encode(md5.digest()).decode("ascii"):
            os.remove(tmp)
            entry["status"], entry["code"] = 400, "BadDigest"
            self.send_error_xml(400, "BadDigest", "The Content-MD5 you specified did not match what we received.",
                                request_id)
            return
        meta = STORE.store(bucket, key, tmp, size[0], md5.hexdigest(), sha.hexdigest(),
                           self.header("x-oss-tagging") or "")
        entry["status"] = 200
        self.send_plain(200, b"", {"ETag": meta["etag"], "x-oss-request-id": request_id})

    def get_object(self, bucket, key, request_id, entry, fault):
        meta = STORE.meta(bucket, key)
        if meta is None:
            entry["status"], entry["code"] = 404, "NoSuchKey"
            self.send_error_xml(404, "NoSuchKey", "The specified key does not exist.", request_id)
            return
        if_match = self.header("If-Match")
        if if_match is not None and if_match.strip() != meta["etag"]:
            entry["status"], entry["code"] = 412, "PreconditionFailed"
            self.send_error_xml(412, "PreconditionFailed", "At least one of the pre-conditions you specified did not hold.",
                                request_id)
            return
        total = meta["size"]
        start, end = 0, total - 1
        status = 200
        spec = (self.header("Range") or "").strip()
        headers = {"ETag": meta["etag"], "Accept-Ranges": "bytes", "x-oss-request-id": request_id,
                   "Last-Modified": time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(meta["stored_at"]))}
        if spec.startswith("bytes="):
            first, _, last = spec[6:].partition("-")
            try:
                start = int(first)
                end = min(int(last), total - 1) if last else total - 1
            except ValueError:
                start, end = 0, total - 1
            else:
                if start >= total or start > end:
                    entry["status"], entry["code"] = 416, "InvalidRange"
                    headers["Content-Range"] = "bytes */%d" % total
                    self.send_error_xml(416, "InvalidRange", "The requested range cannot be satisfied.", request_id)
                    return
                status = 206
                headers["Content-Range"] = "bytes %d-%d/%d" % (start, end, total)
        length = max(end - start + 1, 0)
        entry["status"] = status
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        if self.command == "HEAD":
            return
        cut = int(fault["cut_after"]) if fault and fault.get("cut_after") is not None else None
        stall = int(fault["stall_after"]) if fault and fault.get("stall_after") is not None else None
        if stall is not None:
            # Counted from the object's start: a resumed range that begins
            # past the point stalls at once.
            stall = max(stall - start, 0)
            cut = stall if cut is None else min(cut, stall)
        rate = int(fault["rate"]) if fault and fault.get("rate") else 0
        started = time.monotonic()
        sent = 0
        with open(STORE.object_path(bucket, key), "rb") as f:
            f.seek(start)
            while sent < length:
                want = min(CHUNK, length - sent)
                if rate:
                    # A tenth of a second's worth at a time (at least a byte),
                    # so even a few bytes a second trickle as a slow link does.
                    want = min(want, max(rate // 10, 1))
                if cut is not None:
                    want = min(want, cut - sent)
                    if want <= 0:
                        break
                data = f.read(want)
                if not data:
                    break
                self.wfile.write(data)
                sent += len(data)
                entry["bytes"] = sent
                self.pace(started, sent, rate)
        self.wfile.flush()
        if sent < length and stall is not None:
            entry["code"] = "Stalled"
            self.hold_silent(float(fault.get("stall_secs", 300)))
            self.abort()
        elif sent < length:
            entry["code"] = "Cut"
            self.abort()

    def hold_silent(self, limit):
        """Keeps the connection open and quiet until the client closes it."""
        deadline = time.monotonic() + limit
        self.connection.settimeout(0.2)
        while time.monotonic() < deadline:
            try:
                if not self.connection.recv(4096):
                    return
            except socket.timeout:
                STORE.touch()
            except OSError:
                return

    # -- control -----------------------------------------------------------------
    def control(self, parts):
        length = int(self.header("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        try:
            data = json.loads(raw.decode("utf-8") or "{}")
        except ValueError:
            data = {}
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        path = parts.path
        answer = {"ok": True}
        with STORE.lock:
            if path == "/__control/ping":
                pass
            elif path == "/__control/credentials":
                if data.get("reset"):
                    STORE.credentials.clear()
                    STORE.expired_tokens.clear()
                    STORE.expire_all = False
                else:
                    STORE.credentials[data["accessKeyId"]] = {"secret": data["accessKeySecret"],
                                                              "token": data.get("securityToken", "")}
            elif path == "/__control/expire":
                if data.get("securityToken"):
                    STORE.expired_tokens.add(data["securityToken"])
                else:
                    STORE.expire_all = True
            elif path == "/__control/clock":
                STORE.clock_offset = float(data.get("offset_seconds", 0))
            elif path == "/__control/unsigned":
                STORE.unsigned = bool(data.get("enabled", False))
            elif path == "/__control/fault":
                STORE.faults.append(data)
            elif path == "/__control/faults/clear":
                STORE.faults.clear()
            elif path == "/__control/held":
                answer = {"ok": True, "held": STORE.held}
            elif path == "/__control/release":
                for _ in range(int(data.get("count", 1))):
                    STORE.gate.release()
            elif path == "/__control/requests" and self.command == "GET":
                answer = [dict(r) for r in STORE.requests]
            elif path == "/__control/requests/clear":
                STORE.requests.clear()
            elif path == "/__control/object" and self.command == "GET":
                answer = None
            elif path in ("/__control/object", "/__control/content"):
                answer = None
            else:
                answer = {"error": "unknown control path"}
        if path == "/__control/content":
            bucket, key = query.get("bucket", ""), query.get("key", "")
            if STORE.meta(bucket, key) is None:
                self.send_plain(404, b"", None, "application/octet-stream")
                return
            with open(STORE.object_path(bucket, key), "rb") as f:
                self.send_plain(200, f.read(), None, "application/octet-stream")
            return
        if path == "/__control/object" and self.command == "GET":
            meta = STORE.meta(query.get("bucket", ""), query.get("key", ""))
            answer = {"exists": False} if meta is None else dict(meta, exists=True)
        elif path == "/__control/object":
            tmp = os.path.join(STORE.root, "tmp", uuid.uuid4().hex)
            if data.get("from_file"):
                shutil.copyfile(data["from_file"], tmp)
            else:
                with open(tmp, "wb") as out:
                    out.write(base64.b64decode(data.get("content_b64", "")))
            md5, sha, size = hashlib.md5(), hashlib.sha256(), 0
            with open(tmp, "rb") as f:
                for block in iter(lambda: f.read(1 << 20), b""):
                    md5.update(block)
                    sha.update(block)
                    size += len(block)
            meta = STORE.store(data["bucket"], data["key"], tmp, size, md5.hexdigest(), sha.hexdigest(),
                               data.get("tagging", ""))
            answer = dict(meta, ok=True)
        body = json.dumps(answer).encode("utf-8")
        status = 404 if isinstance(answer, dict) and answer.get("error") else 200
        self.send_plain(status, body, None, "application/json")


def watchdog(parent_pid, idle_limit):
    while True:
        time.sleep(0.5)
        if parent_pid and os.getppid() != parent_pid:
            os._exit(0)
        with STORE.lock:
            idle = time.monotonic() - STORE.last_activity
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
    global STORE
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--parent-pid", type=int, default=0)
    parser.add_argument("--idle-limit", type=float, default=600)
    parser.add_argument("--region", default="cn-qingdao")
    args = parser.parse_args()

    STORE = Store(args.root, args.region)
    server = LoopbackServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    threading.Thread(target=watchdog, args=(args.parent_pid, args.idle_limit), daemon=True).start()
    tmp = args.port_file + ".tmp"
    with open(tmp, "w", encoding="utf-8") as out:
        json.dump({"port": server.server_address[1]}, out)
    os.replace(tmp, args.port_file)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
