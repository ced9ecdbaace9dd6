#!/usr/bin/env python3
"""The real wizard, driven through the X server as a user drives it, against
the simulated Nestrel network on loopback.

Runs under with-netns, with-testca and with-keyring-xvfb (see CMakeLists.txt):
its own network, trust store, keyring session, preference folders and X
server. Three runs of the program:
  1. the road: the announced server from the list, the remembered user and
     the stored password, login, a backup password without a digit refused
     and a good one accepted, Finish starts the companion once, status 0;
     then the keychain, Log.txt and the simulator's requests are checked;
  2. a user who is no administrator (message, the page stays), then a wrong
     password (the peer's error by its text), then Cancel;
  3. the central service unreachable, then answering with a certificate of
     a CA that is not trusted, each message checked.
Screenshots of every page go to --out.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wizard_driver as wd  # noqa: E402

SERVER_HOST = "nas1.localhost"
SERVER = "nas1"
ADMIN, ADMIN_PASSWORD = "admin", "Secret-1"
BOB, BOB_PASSWORD = "bob", "Bob-pw-2"
BACKUP_PASSWORD = "backup42x"
CENTRAL_HOST = "www.example.localhost"


def catalog(key):
    """The English text of a key from the program's own catalog source."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "po", "en.po")
    text = open(path, encoding="utf-8").read()
    match = re.search(r'^msgid "%s"\nmsgstr ((?:".*"\n?)+)' % re.escape(key), text, re.M)
    if not match:
        raise wd.Failure(f"no catalog text for {key}")
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(1))
    return "".join(parts).replace("\\n", "\n").replace('\\"', '"').replace("%v", "Nestrel").replace("%p", "Nestrel")


def expect(condition, what):
    if not condition:
        raise wd.Failure(what)
    print(f"ok: {what}", flush=True)


def expect_message(wizard, key, shot, *arguments):
    text = wizard.message()
    wizard.screenshot(shot)
    wanted = catalog(key)
    if arguments:
        wanted = wanted.replace("%s", arguments[0])
    expect(" ".join(text.split()) == " ".join(wanted.split()), f"message {key} shown (got {text!r})")
    wizard.answer_message()


class Session:
    def __init__(self, options):
        self.options = options
        self.tmp = tempfile.mkdtemp(prefix="kpe2e.")
        self.env = dict(os.environ, XDG_CONFIG_DIRS=os.path.join(self.tmp, "machine"), NO_AT_BRIDGE="1",
                        LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.makedirs(self.env["XDG_CONFIG_DIRS"])
        os.makedirs(self.env.get("XDG_CONFIG_HOME", os.path.join(self.tmp, "config")), exist_ok=True)
        self.cleanup = []

    def seed(self, action, user, password=None):
        subprocess.run([self.options.seed, action, SERVER, user], input=password, text=True, env=self.env,
                       check=True, stdout=subprocess.PIPE)

    def fetch(self, user):
        result = subprocess.run([self.options.seed, "fetch", SERVER, user], text=True, env=self.env,
                                stdout=subprocess.PIPE)
        return result.stdout.strip()

    def app(self, name, domain, record=None):
        return wd.AppDir(self.options.app_dir, os.path.join(self.tmp, name), domain, record_companion=record)

    def close(self):
        for stop in reversed(self.cleanup):
            try:
                stop()
            except Exception as error:  # keep stopping the others
                print(f"cleanup: {error}", file=sys.stderr)
        shutil.rmtree(self.tmp, ignore_errors=True)


def road(session, sim, out):
    """Run 1: an administrator all the way to Finish."""
    session.seed("remember", ADMIN)
    session.seed("store", ADMIN, ADMIN_PASSWORD)
    record = os.path.join(session.tmp, "companion.log")
    app = session.app("road", sim.domain, record)
    workdir = os.path.join(session.tmp, "road-cwd")
    wizard = wd.Wizard(app.executable, workdir, session.env, os.path.join(out, "road"))
    session.cleanup.append(wizard.kill)
    wizard.screenshot("welcome")

    wizard.click(wd.NEXT)
    server = wizard.copy_focused_text()
    expect(server == "", f"the login page shows no server until one is chosen ({server!r})")
    wizard.click(wd.USER_FIELD, "top-left")
    user = wizard.copy_focused_text()
    expect(user == ADMIN, f"the remembered user is filled in ({user!r})")
    wizard.choose_first_server()
    wizard.click(wd.SERVER_FIELD, "top-left")
    server = wizard.copy_focused_text()
    expect(server == SERVER, f"the announced server is in the list ({server!r})")
    wizard.screenshot("login")
    expect(sim.requests() == [], "nothing sent before Next")

    # The password field holds the stored password: Next logs in without typing.
    wizard.click(wd.NEXT)
    wd.wait_for("the login's four requests", lambda: len(sim.requests()) >= 4, timeout=20)
    time.sleep(1.5)
    expect(wizard.no_message(), "the login succeeds")
    wizard.screenshot("configuration")

    wizard.click(wd.BACKUP_PASSWORD, "top-left")
    wizard.type("backupxyz")
    wizard.click(wd.BACKUP_CONFIRM, "top-left")
    wizard.type("backupxyz")
    wizard.click(wd.NEXT)
    expect_message(wizard, "IDS_PASSWORD_MUST_HAVE_1_DIGIT", "configuration-no-digit")
    expect(len(sim.requests()) == 4, "a refused password sends nothing")

    wizard.click(wd.BACKUP_PASSWORD, "top-left")
    wizard.keys("ctrl+a")
    wizard.type(BACKUP_PASSWORD)
    wizard.click(wd.BACKUP_CONFIRM, "top-left")
    wizard.keys("ctrl+a")
    wizard.type(BACKUP_PASSWORD)
    wizard.click(wd.NEXT)
    wd.wait_for("the backup setting", lambda: len(sim.requests()) >= 5, timeout=20)
    time.sleep(1.5)
    expect(wizard.no_message(), "the backup setting is accepted")
    wizard.screenshot("finish")

    wizard.click(wd.NEXT)
    status = wizard.wait_exit()
    expect(status == 0, f"the wizard ends with status 0 (got {status})")
    wd.wait_for("the companion's start", lambda: os.path.exists(record), timeout=10)
    time.sleep(0.5)
    expect(len(open(record).read().splitlines()) == 1, "Finish starts the companion once")

    expect(session.fetch(ADMIN) == ADMIN_PASSWORD, "the keychain holds the password for nas1 and admin")

    requests = sim.requests()
    road_requests = [(r["method"], r["host"], r["path"]) for r in requests]
    expect(road_requests == [
        ("POST", CENTRAL_HOST, "/rest/1.0/sessions/nestrel"),
        ("POST", SERVER_HOST, "/api/2.0/rest/sessions"),
        ("GET", SERVER_HOST, "/api/2.0/rest/users/admin"),
        ("GET", SERVER_HOST, "/api/2.0/rest/stashwell"),
        ("PUT", SERVER_HOST, "/api/2.0/rest/stashwell"),
    ], f"the simulator saw exactly the road's requests ({road_requests})")
    expect('enabled="true"' in requests[4]["body"] and BACKUP_PASSWORD in requests[4]["body"],
           "the backup setting switches the service on with the chosen password")

    log_path = os.path.join(workdir, "Log.txt")
    expect(os.path.exists(log_path), "Log.txt is written at LoggingLevel 1")
    log = open(log_path, encoding="utf-8", errors="replace").read()
    secrets = [ADMIN_PASSWORD, BACKUP_PASSWORD, "backupxyz"]
    secrets += re.findall(r'code="([^"]+)"', requests[1]["body"])
    for request in requests:
        for header in request["cookies"]:
            secrets += [pair.partition("=")[2].strip() for pair in header.split(";")]
    secrets = [s for s in secrets if len(s) >= 6]
    expect(len(secrets) >= 5, "the road's secrets are known: passwords, code, cookie values")
    leaked = [s for s in secrets if s in log]
    expect(not leaked, f"Log.txt holds no secret (leaked: {leaked})")


def refusals(session, sim, out):
    """Run 2: a user who administers nothing, then a wrong password."""
    session.seed("store", ADMIN, ADMIN_PASSWORD)
    session.seed("remember", BOB)
    session.seed("store", BOB, BOB_PASSWORD)
    before = len(sim.requests())
    app = session.app("refusals", sim.domain)
    wizard = wd.Wizard(app.executable, os.path.join(session.tmp, "refusals-cwd"), session.env,
                       os.path.join(out, "refusals"))
    session.cleanup.append(wizard.kill)
    wizard.screenshot("welcome")
    wizard.click(wd.NEXT)
    wizard.choose_first_server()
    wizard.screenshot("login")
    wizard.click(wd.NEXT)
    expect_message(wizard, "IDS_ADMIN_USER_REQUIRED", "login-not-admin")
    paths = [r["path"] for r in sim.requests()[before:]]
    expect(paths == ["/rest/1.0/sessions/nestrel", "/api/2.0/rest/sessions", "/api/2.0/rest/users/bob"],
           f"no backup state is read for a user who is no administrator ({paths})")

    # Still the login page: its fields take another user and a wrong password.
    wizard.click(wd.USER_FIELD, "top-left")
    wizard.keys("ctrl+a")
    wizard.type(ADMIN)
    wizard.click(wd.PASSWORD_FIELD, "top-left")
    wizard.keys("ctrl+a")
    wizard.type("not-the-password")
    wizard.click(wd.NEXT)
    expect_message(wizard, "1501", "login-wrong-password")
    expect(len(sim.requests()) == before + 4, "a wrong password stops at the central service")
    stored = session.fetch(ADMIN)
    expect(stored == ADMIN_PASSWORD, f"a refused login leaves admin's stored password as it was ({stored!r})")
    close_by_cancel(wizard)


def close_by_cancel(wizard):
    wizard.click(wd.CANCEL)
    text = wizard.message()
    expect(" ".join(text.split()) == " ".join(catalog("IDS_REALLY_CANCEL").split()), f"Cancel asks first ({text!r})")
    wizard.answer_message()
    status = wizard.wait_exit()
    expect(status == 0, f"Cancel answered Yes ends the wizard (status {status})")


def bad_peers(session, out, accounts):
    """Run 3: nothing listens for the central service, then a peer whose
    certificate comes from a CA this machine does not trust."""
    import socket
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    domain = f"example.localhost:{port}"
    session.seed("remember", ADMIN)
    app = session.app("bad-peers", domain)
    wizard = wd.Wizard(app.executable, os.path.join(session.tmp, "bad-peers-cwd"), session.env,
                       os.path.join(out, "bad-peers"))
    session.cleanup.append(wizard.kill)
    wizard.click(wd.NEXT)
    wizard.choose_first_server()
    wizard.click(wd.PASSWORD_FIELD, "top-left")
    wizard.keys("ctrl+a")
    wizard.type(ADMIN_PASSWORD)
    wizard.screenshot("login")
    wizard.click(wd.NEXT)
    expect_message(wizard, "IDS_ERR_CS_NOT_REACHED", "central-unreachable", domain)

    untrusted = wd.Simulator(os.path.join(session.tmp, "untrusted-sim"), accounts, central_port=port,
                             wrapper=[os.path.join(wd.SUPPORT, "with-testca")])
    session.cleanup.append(untrusted.stop)
    wizard.click(wd.NEXT)
    expect_message(wizard, "560", "central-untrusted")
    expect(not os.path.exists(os.path.join(untrusted.control, "requests")) or untrusted.requests() == [],
           "no request crosses an untrusted connection")
    close_by_cancel(wizard)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-dir", required=True)
    parser.add_argument("--seed", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", choices=["road", "refusals", "bad-peers"])
    options = parser.parse_args()
    if "KP_TEST_CA_DIR" not in os.environ or "DISPLAY" not in os.environ:
        sys.exit("run me under with-netns, with-testca and with-keyring-xvfb")

    shutil.rmtree(options.out, ignore_errors=True)
    os.makedirs(options.out)
    session = Session(options)
    accounts = [f"{ADMIN}:{ADMIN_PASSWORD}:admin", f"{BOB}:{BOB_PASSWORD}:user"]
    try:
        announcer = wd.Announcer("127.0.0.5", SERVER_HOST)
        session.cleanup.append(announcer.stop)
        if options.only in (None, "road", "refusals"):
            sim = wd.Simulator(os.path.join(session.tmp, "sim"), accounts)
            session.cleanup.append(sim.stop)
            if options.only in (None, "road"):
                road(session, sim, options.out)
            if options.only in (None, "refusals"):
                refusals(session, sim, options.out)
        if options.only in (None, "bad-peers"):
            bad_peers(session, options.out, accounts)
    except wd.Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        print(f"screenshots: {options.out}", file=sys.stderr)
        return 1
    finally:
        session.close()
    print(f"screenshots: {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
