#!/usr/bin/env python3
"""A simulated Nestrel network on 127.0.0.1: the central login service and one
server's REST interface, each an HTTPS peer of https_peer.py (standard
library only). Runs under tests/support/with-testca, whose CA (KP_TEST_CA_DIR)
signs both certificates.

  with-testca python3 tests/support/nestrel_sim.py --central-port 4443 \\
      --server-port 4444 --accounts admin:secret:admin bob:pw

prints one JSON line, {"central_port", "server_port", "domain", "server_url",
"control"}, and serves until killed. The wizard's settings.ini then names the
domain: "[Domain]" "Domain=example.localhost:4443". The wizard must trust the
same CA, so run both under one with-testca:

  tests/support/with-testca sh -c 'python3 tests/support/nestrel_sim.py \
      --central-port 4443 --server-port 4444 --accounts admin:secret:admin & \
      sleep 2; exec build/wizard/nestrel-setup'

Central login service, https://www.DOMAIN:P
  POST /rest/1.0/sessions/nestrel  <session nestrel= username= password=/>
    -> <response code="0"><session nestrel= username= auth= url=/></response>
       (auth: a one-time code; url: the server's base URL); sets the cookie
       "csid". Errors are root errors: <response code= description=/>.
Server, https://SERVER:Q
  POST /api/2.0/rest/sessions  <session code=/>
    -> <session userURI="/api/2.0/rest/users/NAME" .../>, sets "NESTRELSESSION"
  GET  /api/2.0/rest/users/NAME -> <user name= isAdmin="true|false"/>
  GET  /api/2.0/rest/stashwell  -> <stashwell enabled="true|false"/>
  PUT  /api/2.0/rest/stashwell  <stashwell enabled= password=/>  (administrators)
    -> <stashwell enabled=/>, the state now held (kept for the process)
  Every request but the login without a valid NESTRELSESSION cookie: 401.
  Errors are child errors: <response><error code= msg=/></response>.

Error codes (native codes of the wizard's ResponseExceptionError):
  1001 invalid user name or password        (central)
  1003 malformed login request              (central)
  2001 invalid or used authorisation code   (server login)
  2002 malformed request                    (server)
  2003 administrator rights required        (backup setting)
  2004 a backup password is required        (backup setting, enabling)
  2005 no such user (or another user's)   (user record)
  9000 the default of an "error" fault (any code may be given)

Control folder (--control DIR, made when not given):
  ready          {"central_port": P, "server_port": Q}, once both listen
  faults.json    read again whenever it changes (write it to a temporary
                 name and rename it into place): {STEP: FAULT, ...} with STEP
                 one of "central", "login", "user", "state", "setting", and
                 "central_tls" / "server_tls": "wrong-host" (the next
                 handshakes present a certificate for other.localhost), and
                 "server_url": a base URL the central service names instead.
  requests/NNNN.head, .body  every request of both peers in the one order
                 they arrived (https_peer.py's records; "Host" tells them apart)
FAULT: {"kind": K, ...}:
  error        root error: "code" (default 9000), "text"
  child-error  child "error" element: "code", "text"
  status       HTTP status "status" (default 500) with a short body
  empty        200 with no body
  malformed    the real answer cut short: not well-formed XML
  no-session   (central) a success answer without a "session" element
  deep-session (central) the "session" element one level too deep
  pieces       the real answer, sent in pieces cut inside its secret values
               (and every "size" bytes, default 3), "pause" seconds apart
  stall        headers, "seconds" (default 2) of silence, then with "close"
               (default true) the connection drops: a partial transfer; without
               it the real answer follows
  stale        (setting) the state is not changed and the old one is answered
  body         200 with "body" (text) or "body_hex" (bytes) in place of the answer
  large        200 with an answer of "size" bytes, made as it goes out: "head"
               (default: the real answer), then "text" (default a blank)
               repeated; "framing" "close" sends it without a Content-Length
Every answer closes its connection, so each request has its own handshake.
"""

import argparse
import errno
import json
import os
import secrets
import socket
import sys
import tempfile
import threading
import urllib.parse
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import https_peer  # noqa: E402

CENTRAL_PATH = "/rest/1.0/sessions/nestrel"
SESSIONS_PATH = "/api/2.0/rest/sessions"
USERS_PATH = "/api/2.0/rest/users/"
STASHWELL_PATH = "/api/2.0/rest/stashwell"
SESSION_COOKIE = "NESTRELSESSION"
CENTRAL_COOKIE = "csid"

INVALID_CREDENTIALS = 1001
MALFORMED_LOGIN = 1003
INVALID_CODE = 2001
MALFORMED_REQUEST = 2002
ADMIN_REQUIRED = 2003
PASSWORD_REQUIRED = 2004
NO_SUCH_USER = 2005
DEFAULT_FAULT_CODE = 9000


def element(tag, **attributes):
    return "<%s%s/>" % (tag, "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in attributes.items()))


def root_error(code, text):
    return element("response", code=code, description=text)


def child_error(code, text):
    return "<response>%s</response>" % element("error", code=code, msg=text)


class Reply:
    """What a step answers before faults: status, body, cookies, secrets in it."""

    def __init__(self, body="", status=200, cookies=(), secrets_in_body=()):
        self.body = body
        self.status = status
        self.cookies = list(cookies)
        self.secrets = [s for s in secrets_in_body if s]


class Network:
    """The state of both peers: accounts, codes, sessions, the backup state."""

    def __init__(self, accounts, server_url, enabled):
        self.lock = threading.Lock()
        self.accounts = accounts  # name -> (password, admin)
        self.server_url = server_url
        self.codes = {}  # one-time authorisation code -> name
        self.sessions = {}  # session cookie value -> name
        self.enabled = enabled
        self.backup_password = ""

    def central_login(self, body, server_url):
        try:
            session = ElementTree.fromstring(body)
        except ElementTree.ParseError:
            return Reply(root_error(MALFORMED_LOGIN, "malformed login request"))
        if session.tag != "session":
            return Reply(root_error(MALFORMED_LOGIN, "malformed login request"))
        name, password = session.get("username", ""), session.get("password", "")
        with self.lock:
            account = self.accounts.get(name)
            if account is None or account[0] != password:
                return Reply(root_error(INVALID_CREDENTIALS, "invalid user name or password"))
            code = secrets.token_hex(16)
            self.codes[code] = name
        answer = '<response code="0">%s</response>' % element(
            "session", nestrel=session.get("nestrel", ""), username=name, auth=code, url=server_url)
        cookie = "%s=%s; Path=/; Secure; HttpOnly" % (CENTRAL_COOKIE, secrets.token_hex(12))
        return Reply(answer, cookies=[cookie], secrets_in_body=[code])

    def server_login(self, body):
        try:
            session = ElementTree.fromstring(body)
        except ElementTree.ParseError:
            return Reply(child_error(MALFORMED_REQUEST, "malformed request"))
        with self.lock:
            name = self.codes.pop(session.get("code", ""), None)
            if name is None:
                return Reply(child_error(INVALID_CODE, "invalid authorisation code"))
            token = secrets.token_hex(16)
            self.sessions[token] = name
        answer = element("session", userURI=USERS_PATH + urllib.parse.quote(name, safe=""),
                         supportURL="https://support.example.localhost/", serverConfigURI="/api/2.0/rest/config",
                         href=SESSIONS_PATH + "/current", locale="en")
        return Reply(answer, cookies=["%s=%s; Path=/; Secure; HttpOnly" % (SESSION_COOKIE, token)])

    def user_of(self, headers):
        cookies = {}
        for header in headers.get_all("Cookie") or []:
            for pair in header.split(";"):
                key, _, value = pair.strip().partition("=")
                cookies[key] = value
        with self.lock:
            return self.sessions.get(cookies.get(SESSION_COOKIE, ""))

    def user_record(self, user, path):
        name = urllib.parse.unquote(path[len(USERS_PATH):])
        with self.lock:
            account = self.accounts.get(name)
        if account is None or name != user:
            return Reply(child_error(NO_SUCH_USER, "no such user"))
        return Reply(element("user", name=name, isAdmin="true" if account[1] else "false"))

    def backup_state(self):
        with self.lock:
            return Reply(element("stashwell", enabled="true" if self.enabled else "false"))

    def backup_setting(self, user, body, stale):
        try:
            setting = ElementTree.fromstring(body)
        except ElementTree.ParseError:
            return Reply(child_error(MALFORMED_REQUEST, "malformed request"))
        with self.lock:
            if not self.accounts[user][1]:
                return Reply(child_error(ADMIN_REQUIRED, "administrator rights required"))
            enable = setting.get("enabled") == "true"
            if enable and not setting.get("password"):
                return Reply(child_error(PASSWORD_REQUIRED, "a backup password is required"))
            if not stale:
                self.enabled = enable
                self.backup_password = setting.get("password", "")
            return Reply(element("stashwell", enabled="true" if self.enabled else "false"))


class Faults:
    """faults.json of the control folder, read again when it changes."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.spec = {}

    def get(self, key):
        with self.lock:
            try:
                info = os.stat(self.path)
                stamp = (info.st_mtime_ns, info.st_size, info.st_ino)
                if stamp != self.stamp:
                    with open(self.path, encoding="utf-8") as f:
                        self.spec = json.load(f)
                    self.stamp = stamp
            except FileNotFoundError:
                self.spec, self.stamp = {}, None
            return self.spec.get(key)


def cut_points(body, secret_values, size):
    """Piece sizes that cut the body inside each secret and every size bytes."""
    cuts = set(range(size, len(body), size)) if size > 0 else set()
    for value in secret_values:
        start = body.find(value.encode("utf-8"))
        if start >= 0 and len(value) > 1:
            cuts.add(start + len(value) // 2)
    pieces, last = [], 0
    for cut in sorted(cuts):
        pieces.append(cut - last)
        last = cut
    return pieces


def answer(step, reply, fault):
    """The Answer of a step: its reply, changed by the step's fault."""
    spec = {"status": reply.status, "body": reply.body,
            "headers": [["Content-Type", "application/xml"], ["Connection", "close"]]
            + [["Set-Cookie", c] for c in reply.cookies]}
    kind = (fault or {}).get("kind")
    if kind == "error":
        spec["body"] = root_error(fault.get("code", DEFAULT_FAULT_CODE), fault.get("text", "simulated error"))
    elif kind == "child-error":
        spec["body"] = child_error(fault.get("code", DEFAULT_FAULT_CODE), fault.get("text", "simulated error"))
    elif kind == "status":
        spec["status"] = int(fault.get("status", 500))
        spec["body"] = "simulated status"
    elif kind == "empty":
        spec["body"] = ""
    elif kind == "malformed":
        # Cut short before any secret value is reached.
        spec["body"] = '<response code="0"><session nestrel='
    elif kind == "body":
        spec.pop("body")
        if "body_hex" in fault:
            spec["body_hex"] = fault["body_hex"]
        else:
            spec["body"] = fault.get("body", "")
    elif kind == "large":
        spec.pop("body")
        spec["body_repeat"] = {"head": fault.get("head", reply.body), "text": fault.get("text", " "),
                               "size": int(fault["size"])}
        spec["framing"] = fault.get("framing", "length")
    elif kind == "no-session":
        spec["body"] = '<response code="0"><other/></response>'
    elif kind == "deep-session":
        spec["body"] = '<response code="0"><wrap>%s</wrap></response>' % element(
            "session", auth="deep", url="https://deep.localhost")
    elif kind == "pieces":
        spec["pieces"] = cut_points(reply.body.encode("utf-8"), reply.secrets, int(fault.get("size", 3)))
        spec["pause"] = float(fault.get("pause", 0.02))
    elif kind == "stall":
        spec["stall"] = float(fault.get("seconds", 2))
        if fault.get("close", True):
            spec["framing"] = "truncate"
            spec["send"] = 0
    elif kind not in (None, "stale"):
        spec = {"status": 500, "body": "unknown fault %s for %s" % (kind, step)}
    return https_peer.Answer(spec)


class SimServer(https_peer.PeerServer):
    """One of the two peers; role "central" or "server"."""

    def __init__(self, role, network, faults, contexts, control, port, recorder):
        self.role = role
        self.network = network
        self.faults = faults
        self.contexts = contexts  # "trusted", "wrong-host"
        super().__init__(control, contexts["trusted"], port=port, recorder=recorder)

    def tls_context(self):
        return self.contexts[self.faults.get(self.role + "_tls") or "trusted"]

    def answer_for(self, request, body):
        path = request.path.split("?", 1)[0]
        method = request.command
        if self.role == "central":
            if (method, path) != ("POST", CENTRAL_PATH):
                return https_peer.Answer({"status": 404, "body": "not found"})
            url = self.faults.get("server_url") or self.network.server_url
            return answer("central", self.network.central_login(body, url), self.faults.get("central"))
        if (method, path) == ("POST", SESSIONS_PATH):
            return answer("login", self.network.server_login(body), self.faults.get("login"))
        user = self.network.user_of(request.headers)
        if user is None:
            return https_peer.Answer({"status": 401, "body": "no session",
                                      "headers": [["Connection", "close"]]})
        if method == "GET" and path.startswith(USERS_PATH):
            return answer("user", self.network.user_record(user, path), self.faults.get("user"))
        if method == "GET" and path == STASHWELL_PATH:
            return answer("state", self.network.backup_state(), self.faults.get("state"))
        if method == "PUT" and path == STASHWELL_PATH:
            fault = self.faults.get("setting")
            stale = (fault or {}).get("kind") == "stale"
            return answer("setting", self.network.backup_setting(user, body, stale), fault)
        return https_peer.Answer({"status": 404, "body": "not found", "headers": [["Connection", "close"]]})


def hold_ipv6_twin(port):
    """Binds [::1]:port without listening, or answers None when another
    process holds it. Clients try ::1 before 127.0.0.1 for a ".localhost"
    name; a peer of another test there would answer in our place, while a
    bound socket that does not listen refuses, and the client goes on to
    127.0.0.1. True when IPv6 is not there at all."""
    try:
        twin = socket.socket(socket.AF_INET6, socket.SOCK_STREAM)
    except OSError:
        return True
    try:
        twin.bind(("::1", port))
    except OSError as error:
        twin.close()
        return None if error.errno == errno.EADDRINUSE else True
    return twin


def serve_on_free_port(make, port):
    """make(port) -> server, on a port whose IPv6 twin is ours as well."""
    for _ in range(50):
        server = make(port)
        twin = hold_ipv6_twin(server.server_address[1])
        if twin is not None:
            server.ipv6_twin = twin
            return server
        server.server_close()
        if port:
            sys.exit("nestrel_sim: [::1]:%d is held by another program" % port)
    sys.exit("nestrel_sim: no free port")


def contexts_for(names):
    keys = tempfile.mkdtemp(prefix="nestrel-sim-keys.")
    contexts = {}
    try:
        for mode in ("trusted", "wrong-host"):
            folder = os.path.join(keys, mode)
            os.mkdir(folder)
            cert, key = https_peer.make_certificate(folder, mode, names)
            context = https_peer.ssl.SSLContext(https_peer.ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
            contexts[mode] = context
    finally:
        for folder, _, files in os.walk(keys, topdown=False):
            for name in files:
                os.unlink(os.path.join(folder, name))
            os.rmdir(folder)
    return contexts


def account(text):
    parts = text.split(":")
    if len(parts) not in (2, 3) or not parts[0] or (len(parts) == 3 and parts[2] not in ("admin", "user")):
        raise argparse.ArgumentTypeError("%s: want NAME:PASSWORD[:admin|:user]" % text)
    return parts[0], (parts[1], len(parts) == 3 and parts[2] == "admin")


def fault(text):
    step, _, rest = text.partition("=")
    kind, _, argument = rest.partition(":")
    if not step or not kind:
        raise argparse.ArgumentTypeError("%s: want STEP=KIND[:ARG]" % text)
    if step.endswith("_tls") or step == "server_url":
        return step, rest
    spec = {"kind": kind}
    if argument:
        spec[{"error": "code", "child-error": "code", "status": "status", "stall": "seconds",
              "pieces": "size"}.get(kind, "arg")] = float(argument) if kind == "stall" else int(argument)
    return step, spec


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("--central-port", type=int, default=0, help="0 takes a free port")
    parser.add_argument("--server-port", type=int, default=0, help="0 takes a free port")
    parser.add_argument("--domain", default="example.localhost",
                        help="the service domain without port; the central service is www.DOMAIN")
    parser.add_argument("--server-name", default="nas1.localhost")
    parser.add_argument("--accounts", nargs="+", type=account, action="extend", default=[],
                        metavar="NAME:PASSWORD[:admin]")
    parser.add_argument("--stashwell-enabled", action="store_true", help="the backup service starts on")
    parser.add_argument("--fault", type=fault, action="append", default=[], metavar="STEP=KIND[:ARG]",
                        help="written into faults.json at start")
    parser.add_argument("--control", help="control folder; a temporary one when not given")
    options = parser.parse_args(argv)

    control = options.control or tempfile.mkdtemp(prefix="nestrel-sim.")
    os.makedirs(control, exist_ok=True)
    faults_path = os.path.join(control, "faults.json")
    if options.fault:
        with open(faults_path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(dict(options.fault), f)
        os.rename(faults_path + ".tmp", faults_path)

    recorder = https_peer.Recorder(control)
    faults = Faults(faults_path)
    central_host = "www." + options.domain
    central_contexts = contexts_for([central_host])
    server_contexts = contexts_for([options.server_name])
    network = Network(dict(options.accounts), "", options.stashwell_enabled)
    central = serve_on_free_port(
        lambda port: SimServer("central", network, faults, central_contexts, control, port, recorder),
        options.central_port)
    server = serve_on_free_port(
        lambda port: SimServer("server", network, faults, server_contexts, control, port, recorder),
        options.server_port)
    central_port, server_port = central.server_address[1], server.server_address[1]
    network.server_url = "https://%s:%d" % (options.server_name, server_port)

    for peer in (central, server):
        threading.Thread(target=peer.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    ready = os.path.join(control, "ready")
    with open(ready + ".tmp", "w") as f:
        json.dump({"central_port": central_port, "server_port": server_port}, f)
    os.rename(ready + ".tmp", ready)
    print(json.dumps({"central_port": central_port, "server_port": server_port,
                      "domain": "%s:%d" % (options.domain, central_port), "server_url": network.server_url,
                      "control": control}), flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
