#!/usr/bin/env python3
"""A scripted HTTPS peer on 127.0.0.1 for the tests (standard library only).

It signs its own server certificate at start with the test CA that
tests/support/with-testca made (KP_TEST_CA_DIR holds ca.pem and ca.key), or,
on request, with a CA that nobody trusts or for a host that is not asked for.

Control folder (--control DIR), shared with the test:
  ready            written once it listens: {"port": N}
  script.json      the answers, read again whenever it changes (write it to
                   a temporary name and rename it into place)
  requests/NNNN.head, NNNN.body
                   each request as received: the request line and header
                   lines (CRLF, in order, duplicates kept), and the body
                   (chunked coding undone). The head appears last, so a head
                   on disk means a complete record; it is written before the
                   answer goes out.
  connections.log  one line per TLS connection: "ok" or "failed <reason>"

script.json:
  {"answers": [Answer, ...],            answered in turn; the last repeats
   "routes": {"GET /path": [Answer...], by method and path (query left off),
              "/path": [Answer...]},    or by path alone, before "answers"
   "reading": {"stall": s,              how request bodies framed by their
               "piece_size": n,         length are read: nothing for s
               "pause": p}}             seconds, then n bytes at a time with p
                                        seconds between (default: at once)
Answer (every field optional):
  status 200, reason, headers [[name, value], ...],
  body (text) | body_hex | body_repeat {"head": h, "text": t, "size": n}
  (n bytes: h, default empty, then t repeated; made as it goes out, so n may
  exceed the memory at hand),
  pieces [n, ...] (sizes of the first pieces; the rest goes in one, or in
  pieces of at most 1 MiB for body_repeat) or
  piece_size n, pause (seconds between pieces), stall (seconds before the
  body), framing "length" (default) | "close" (no Content-Length, the
  connection closes) | "truncate" (a Content-Length for the whole body, then
  only "send" bytes of it and a close).

nestrel_sim.py grows it into the central login service and a server by
subclassing PeerServer (answer_for, tls_context); add no special cases here.
"""

import argparse
import binascii
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time


class RepeatedBody:
    """A head, then a text repeated to a size, made piece by piece as it is
    sliced, so that a body of any size costs no memory of its own."""

    PIECE = 1 << 20  # the most that goes out in one piece

    def __init__(self, text, size, head=b""):
        self.text = text
        self.size = size
        self.head = head
        self.block = None  # the text repeated past one piece, made at the first slice

    def __len__(self):
        return self.size

    def __getitem__(self, part):
        start, stop, _ = part.indices(self.size)
        if stop <= start:
            return b""
        if start < len(self.head):
            middle = min(stop, len(self.head))
            return self.head[start:middle] + self[middle:stop]
        offset = (start - len(self.head)) % len(self.text)
        count = stop - start
        if self.block is None:
            self.block = self.text * (self.PIECE // len(self.text) + 2)
        if offset + count <= len(self.block):
            return self.block[offset:offset + count]
        return (self.text * ((offset + count) // len(self.text) + 1))[offset:offset + count]


class Answer:
    def __init__(self, spec):
        self.status = int(spec.get("status", 200))
        self.reason = spec.get("reason")
        self.headers = [tuple(pair) for pair in spec.get("headers", [])]
        self.body = self._body(spec)
        self.pieces = list(spec.get("pieces", []))
        self.piece_size = int(spec.get("piece_size", 0))
        self.pause = float(spec.get("pause", 0))
        self.stall = float(spec.get("stall", 0))
        self.framing = spec.get("framing", "length")
        self.send = int(spec.get("send", 0))

    @staticmethod
    def _body(spec):
        if "body_hex" in spec:
            return binascii.unhexlify(spec["body_hex"])
        if "body_repeat" in spec:
            repeat = spec["body_repeat"]
            return RepeatedBody(repeat["text"].encode("utf-8"), int(repeat["size"]),
                                repeat.get("head", "").encode("utf-8"))
        return spec.get("body", "").encode("utf-8")

    def chunks(self, body):
        """The body cut into the pieces that go out one by one."""
        position = 0
        for size in self.pieces:
            if position >= len(body):
                return
            yield body[position:position + size]
            position += size
        step = self.piece_size or max(len(body) - position, 1)
        if isinstance(body, RepeatedBody):
            step = min(step, RepeatedBody.PIECE)
        while position < len(body):
            yield body[position:position + step]
            position += step


class Script:
    """The answers of the current script.json."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.answers = []
        self.routes = {}
        self.reading_pace = {}
        self.used = {}

    def _reload(self):
        try:
            info = os.stat(self.path)
        except FileNotFoundError:
            return
        stamp = (info.st_mtime_ns, info.st_size, info.st_ino)
        if stamp == self.stamp:
            return
        with open(self.path, encoding="utf-8") as f:
            spec = json.load(f)
        self.stamp = stamp
        self.answers = [Answer(a) for a in spec.get("answers", [])]
        self.routes = {k: [Answer(a) for a in v] for k, v in spec.get("routes", {}).items()}
        self.reading_pace = spec.get("reading", {})
        self.used = {}

    def _take(self, key, queue):
        turn = self.used.get(key, 0)
        self.used[key] = turn + 1
        return queue[min(turn, len(queue) - 1)]

    def reading(self):
        with self.lock:
            self._reload()
            return dict(self.reading_pace)

    def answer_for(self, request):
        with self.lock:
            self._reload()
            path = request.path.split("?", 1)[0]
            for key in (request.command + " " + path, path):
                if self.routes.get(key):
                    return self._take(key, self.routes[key])
            if self.answers:
                return self._take("", self.answers)
            return Answer({"status": 404, "body": "no answer scripted"})


class Recorder:
    def __init__(self, folder):
        self.folder = os.path.join(folder, "requests")
        os.makedirs(self.folder, exist_ok=True)
        self.lock = threading.Lock()
        self.count = 0

    def record(self, head, body):
        with self.lock:
            self.count += 1
            name = os.path.join(self.folder, "%04d" % self.count)
        with open(name + ".body", "wb") as f:
            f.write(body)
        with open(name + ".head.tmp", "wb") as f:
            f.write(head)
        os.rename(name + ".head.tmp", name + ".head")


class PeerHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # the test reads the records instead
        pass

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        pace = self.server.script.reading()
        time.sleep(float(pace.get("stall", 0)))
        piece = int(pace.get("piece_size", 0)) or max(length, 1)
        body = bytearray()
        while len(body) < length:
            if body:
                time.sleep(float(pace.get("pause", 0)))
            part = self.rfile.read(min(piece, length - len(body)))
            if not part:
                break
            body += part
        return bytes(body)

    def _serve(self):
        body = self._read_body()
        head = self.raw_requestline.rstrip(b"\r\n") + b"\r\n"
        for name, value in self.headers.items():
            head += ("%s: %s\r\n" % (name, value)).encode("latin-1", "replace")
        self.server.recorder.record(head, body)
        self.answer(self.server.answer_for(self, body))

    def answer(self, answer):
        body = answer.body
        self.send_response_only(answer.status, answer.reason)
        for name, value in answer.headers:
            self.send_header(name, value)
        if answer.framing == "close":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
            if answer.framing == "truncate":
                body = body[:answer.send]
                self.close_connection = True
        self.end_headers()
        self.wfile.flush()
        if answer.stall:
            time.sleep(answer.stall)
        first = True
        for piece in answer.chunks(body):
            if not first and answer.pause:
                time.sleep(answer.pause)
            first = False
            self.wfile.write(piece)
            self.wfile.flush()

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = _serve


class PeerServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, control, context, port=0, recorder=None, handler=PeerHandler):
        self.context = context
        self.control = control
        self.script = Script(os.path.join(control, "script.json"))
        self.recorder = recorder or Recorder(control)
        self.connections = threading.Lock()
        super().__init__(("127.0.0.1", port), handler)

    def answer_for(self, request, body):
        """The Answer to a request whose body has been read (subclasses decide)."""
        return self.script.answer_for(request)

    def tls_context(self):
        """The context of the next handshake (subclasses may switch it)."""
        return self.context

    def note_connection(self, line):
        with self.connections:
            with open(os.path.join(self.control, "connections.log"), "a") as f:
                f.write(line + "\n")

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so that a client
        # that stalls in it holds up no other.
        try:
            request.settimeout(30)
            tls = self.tls_context().wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.note_connection("failed %s" % error)
            return
        self.note_connection("ok")
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        pass  # a client that goes away mid-answer is part of the tests


OPENSSL_CONFIG = """
[req]
distinguished_name = dn
prompt = no
[dn]
CN = %(cn)s
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = %(names)s
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
"""


def openssl(folder, cn, names, *args):
    config = os.path.join(folder, "openssl-%s.cnf" % cn.replace(" ", "_"))
    with open(config, "w") as f:
        f.write(OPENSSL_CONFIG % {"cn": cn, "names": ",".join("DNS:" + n for n in names) or "DNS:none"})
    subprocess.run(["openssl", "req", "-config", config, "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-days", "2"] + list(args),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificate(folder, mode, names):
    """Server key and certificate for mode: trusted, unknown-ca or wrong-host."""
    if mode == "unknown-ca":
        ca_key, ca_cert = os.path.join(folder, "other-ca.key"), os.path.join(folder, "other-ca.pem")
        openssl(folder, "Unknown test CA", [], "-x509", "-extensions", "ca", "-keyout", ca_key, "-out", ca_cert)
    else:
        ca_dir = os.environ.get("KP_TEST_CA_DIR")
        if not ca_dir:
            sys.exit("https_peer: KP_TEST_CA_DIR is not set; run under tests/support/with-testca")
        ca_key, ca_cert = os.path.join(ca_dir, "ca.key"), os.path.join(ca_dir, "ca.pem")
    if mode == "wrong-host":
        names = ["other.localhost"]
    key, cert = os.path.join(folder, "server.key"), os.path.join(folder, "server.pem")
    openssl(folder, names[0], names, "-x509", "-extensions", "leaf", "-CA", ca_cert, "-CAkey", ca_key,
            "-keyout", key, "-out", cert)
    return cert, key


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--control", required=True)
    parser.add_argument("--certificate", default="trusted", choices=["trusted", "unknown-ca", "wrong-host"])
    parser.add_argument("--name", action="append", default=[])
    options = parser.parse_args(argv)

    names = options.name or ["www.example.localhost", "localhost"]
    keys = tempfile.mkdtemp(prefix="https-peer-keys.")
    cert, key = make_certificate(keys, options.certificate, names)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    for name in os.listdir(keys):
        os.unlink(os.path.join(keys, name))
    os.rmdir(keys)

    server = PeerServer(options.control, context)
    ready = os.path.join(options.control, "ready")
    with open(ready + ".tmp", "w") as f:
        json.dump({"port": server.server_address[1]}, f)
    os.rename(ready + ".tmp", ready)
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
