"""Drives the real wizard through the X server as a user does (xdotool's
keyboard and mouse), and runs its surroundings: a private copy of the
application directory, the simulated Nestrel network (nestrel_sim.py) and the
server's announcements (announcer.py). Standard library only; used by the
end-to-end test and by scripts/demo. Needs DISPLAY, xdotool, xclip and
ImageMagick's import.
"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

SUPPORT = os.path.dirname(os.path.abspath(__file__))
TITLE = "Nestrel Setup"
COMPANION = "Configure Time Machine.app"

# The wizard's buttons, from its window's bottom-right corner (Next and
# Finish share their place).
NEXT = (-148, -27)
BACK = (-243, -27)
CANCEL = (-53, -27)
# From its top-left corner: the server list's drop-down arrow and the
# configuration page's password field.
SERVER_ARROW = (470, 102)
BACKUP_PASSWORD = (401, 174)
BACKUP_CONFIRM = (449, 211)
SERVER_FIELD = (369, 102)
USER_FIELD = (367, 146)
PASSWORD_FIELD = (380, 187)


class Failure(Exception):
    pass


def run(*command, check=True, stdin=None):
    result = subprocess.run(command, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            timeout=30)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)}: {result.returncode} {result.stderr.strip()}")
    return result.stdout


def clear_clipboard():
    # xclip stays behind to own the selection: it must not hold our pipes.
    subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10)


def wait_for(what, condition, timeout=20.0, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


class AppDir:
    """A private copy of the application directory, with its own settings.ini
    and, when asked, a companion that records each start in a file."""

    def __init__(self, source, folder, domain, logging_level=1, record_companion=None):
        self.path = os.path.join(folder, "app")
        shutil.copytree(source, self.path, symlinks=True,
                        ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake", "Makefile", "*.a", "tests", "*.po"))
        with open(os.path.join(self.path, "settings.ini"), "w") as settings:
            settings.write(f"[Debug]\nLoggingLevel={logging_level}\n\n[Domain]\nDomain={domain}\n\n"
                           f"[Default]\nDomain={domain.split(':')[0]}\nProductName=Nestrel\n")
        if record_companion:
            companion = os.path.join(self.path, COMPANION)
            os.unlink(companion)
            with open(companion, "w") as script:
                script.write(f"#!/bin/sh\necho \"started $*\" >> '{record_companion}'\n")
            os.chmod(companion, 0o755)

    @property
    def executable(self):
        return os.path.join(self.path, "nestrel-setup")


class Simulator:
    """nestrel_sim.py in a process of its own; `wrapper` runs it under, e.g.,
    a with-testca of its own (a CA the wizard does not trust)."""

    def __init__(self, control, accounts, central_port=0, wrapper=(), extra=()):
        os.makedirs(control, exist_ok=True)
        self.control = control
        command = [*wrapper, sys.executable, os.path.join(SUPPORT, "nestrel_sim.py"), "--control", control,
                   "--central-port", str(central_port), "--accounts", *accounts, *extra]
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True, start_new_session=True)
        line = self.process.stdout.readline()
        if not line:
            raise Failure("the simulator did not start")
        self.info = json.loads(line)

    @property
    def domain(self):
        return self.info["domain"]

    def requests(self):
        """(method, host, path, body) of each request, in arrival order."""
        seen = []
        for head in sorted(glob.glob(os.path.join(self.control, "requests", "*.head"))):
            with open(head, "rb") as f:
                lines = f.read().decode("utf-8", "replace").split("\r\n")
            method, path, _ = lines[0].split(" ", 2)
            headers = [line.partition(":") for line in lines[1:] if line]
            host = next((v.strip() for k, _, v in headers if k.lower() == "host"), "")
            cookies = [v.strip() for k, _, v in headers if k.lower() == "cookie"]
            body_path = head[:-len(".head")] + ".body"
            body = open(body_path, "rb").read().decode("utf-8", "replace") if os.path.exists(body_path) else ""
            seen.append({"method": method, "host": host.split(":")[0], "path": path, "body": body,
                         "cookies": cookies})
        return seen

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)


class Announcer:
    def __init__(self, source, hostname):
        self.process = subprocess.Popen([sys.executable, os.path.join(SUPPORT, "announcer.py"),
                                         f"{source}={hostname}:16"], stdout=subprocess.DEVNULL)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Wizard:
    """The program, started in `workdir` (where its Log.txt goes)."""

    def __init__(self, executable, workdir, env=None, shots=None):
        self.shots = shots
        self.shot_count = 0
        os.makedirs(workdir, exist_ok=True)
        self.workdir = workdir
        self.process = subprocess.Popen([executable], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(workdir, "stderr.txt"), "w"))
        # The server search runs before the window shows: 5 to 6 seconds.
        self.window = wait_for("the wizard's window", self._find_window, timeout=40)
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell",
                                                        self.window).split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        time.sleep(0.5)

    def _find_window(self):
        if self.process.poll() is not None:
            raise Failure(f"the wizard ended with {self.process.returncode} before its window showed")
        # A stalled search (windows come and go as the program starts) is asked again.
        ids = (self._ask("search", "--onlyvisible", "--name", f"^{TITLE}$") or "").split()
        return ids[0] if ids else None

    @staticmethod
    def _ask(*command):
        """xdotool's answer, or None when it stalls, as it can while the
        program's windows are being destroyed."""
        try:
            return subprocess.run(["xdotool", *command], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, timeout=5).stdout
        except subprocess.TimeoutExpired:
            return None

    def _others(self):
        """The program's windows besides the wizard, or None when xdotool
        stalled: the callers ask again."""
        ids = self._ask("search", "--onlyvisible", "--pid", str(self.process.pid))
        if ids is not None and not ids.split():
            ids = self._ask("search", "--onlyvisible", "--class", "nestrel-setup")
        if ids is None:
            return None
        found = []
        for window in ids.split():
            if window == self.window:
                continue
            size = self._ask("getwindowgeometry", "--shell", window)
            if size is None:
                return None
            values = dict(line.split("=") for line in size.split() if "=" in line)
            if int(values.get("WIDTH", 0)) > 50 and int(values.get("HEIGHT", 0)) > 30:
                found.append(window)
        return found

    # --- input ---------------------------------------------------------
    def click(self, offset, from_corner="bottom-right"):
        dx, dy = offset
        if from_corner == "bottom-right":
            x, y = self.x + self.width + dx, self.y + self.height + dy
        else:
            x, y = self.x + dx, self.y + dy
        run("xdotool", "mousemove", "--sync", str(x), str(y))
        time.sleep(0.1)
        run("xdotool", "click", "1")
        time.sleep(0.3)

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "40", *keys)
        time.sleep(0.2)

    def type(self, text):
        run("xdotool", "type", "--delay", "40", text)
        time.sleep(0.2)

    def copy_focused_text(self):
        """The focused field's text, through select-all and copy."""
        clear_clipboard()
        self.keys("ctrl+a", "ctrl+c")
        return run("xclip", "-o", "-selection", "clipboard", check=False)

    def choose_first_server(self):
        self.click(SERVER_ARROW, "top-left")
        time.sleep(0.5)
        self.keys("Down", "Return")
        time.sleep(0.5)

    # --- messages ------------------------------------------------------
    def message(self, timeout=30):
        """Waits for a message box; answers its text (selected and copied,
        as a user would)."""
        dialog = wait_for("a message box", lambda: (self._others() or [None])[0], timeout=timeout)
        self.dialog = dialog
        time.sleep(0.5)
        run("xdotool", "windowfocus", dialog, check=False)
        time.sleep(0.2)
        # Back from the default button to the (selectable) text: one step
        # past OK, two past Yes and No.
        for _ in range(4):
            clear_clipboard()
            self.keys("shift+Tab")
            self.keys("ctrl+a", "ctrl+c")
            text = run("xclip", "-o", "-selection", "clipboard", check=False).strip()
            if text:
                return text
        return ""

    def answer_message(self):
        """Presses Return, which takes the message box's default button (OK,
        or Yes in a question), and waits until it has gone."""
        run("xdotool", "windowfocus", self.dialog, check=False)
        self.keys("Return")
        wait_for("the message box to close", lambda: self._others() == [], timeout=10)
        time.sleep(0.3)

    def no_message(self):
        def answered():
            others = self._others()
            return None if others is None else (others,)
        return not wait_for("a window search that answers", answered)[0]

    # --- the rest ------------------------------------------------------
    def screenshot(self, name):
        if not self.shots:
            return None
        os.makedirs(self.shots, exist_ok=True)
        self.shot_count += 1
        path = os.path.join(self.shots, f"{self.shot_count:02d}-{name}.png")
        run("import", "-window", "root", path)
        return path

    def wait_exit(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the wizard did not end")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
