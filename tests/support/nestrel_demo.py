#!/usr/bin/env python3
"""The wizard against a simulated Nestrel network on this machine: the
central login service and one server (nestrel_sim.py) and that server's
announcements on port 1234 (announcer.py). scripts/demo runs this inside
private network, mount (trust store) and keyring namespaces, so nothing
leaves the machine and the user's own keyring is never touched.

With --auto the wizard is walked by itself (xdotool) and a screenshot of
every page is left in --shots; otherwise the user walks it.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wizard_driver as wd  # noqa: E402

ADMIN, ADMIN_PASSWORD = "admin", "nestrel-demo1"
GUEST, GUEST_PASSWORD = "guest", "guest-demo2"
BACKUP_PASSWORD = "backup-demo3"


def walk(wizard, sim):
    wizard.screenshot("welcome")
    wizard.click(wd.NEXT)
    wizard.choose_first_server()
    wizard.click(wd.USER_FIELD, "top-left")
    wizard.keys("ctrl+a")
    wizard.type(ADMIN)
    wizard.click(wd.PASSWORD_FIELD, "top-left")
    wizard.type(ADMIN_PASSWORD)
    wizard.screenshot("login")
    wizard.click(wd.NEXT)
    wd.wait_for("the login", lambda: len(sim.requests()) >= 4, timeout=30)
    time.sleep(1.5)
    wizard.screenshot("configuration")
    wizard.click(wd.BACKUP_PASSWORD, "top-left")
    wizard.type(BACKUP_PASSWORD)
    wizard.click(wd.BACKUP_CONFIRM, "top-left")
    wizard.type(BACKUP_PASSWORD)
    wizard.click(wd.NEXT)
    wd.wait_for("the backup setting", lambda: len(sim.requests()) >= 5, timeout=30)
    time.sleep(1.5)
    wizard.screenshot("finish")
    wizard.click(wd.NEXT)
    return wizard.wait_exit()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app-dir", required=True, help="the build's application directory")
    parser.add_argument("--shots", help="where --auto leaves its screenshots")
    parser.add_argument("--auto", action="store_true")
    options = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="nestrel-demo.")
    stops = []
    try:
        sim = wd.Simulator(os.path.join(tmp, "sim"),
                           [f"{ADMIN}:{ADMIN_PASSWORD}:admin", f"{GUEST}:{GUEST_PASSWORD}:user"])
        stops.append(sim.stop)
        announcer = wd.Announcer("127.0.0.5", "nas1.localhost")
        stops.append(announcer.stop)
        # Log on, so that the demo shows what the program did; the stand-in
        # companion would open a window of its own, so --auto records it.
        record = os.path.join(tmp, "companion.log") if options.auto else None
        app = wd.AppDir(options.app_dir, tmp, sim.domain, logging_level=1, record_companion=record)
        workdir = os.path.join(tmp, "work")
        print(f"demo: login service at https://www.{sim.domain}, server nas1 at {sim.info['server_url']}")
        print(f"demo: log in to nas1 as \"{ADMIN}\" with password \"{ADMIN_PASSWORD}\" (an administrator);")
        print(f"demo: \"{GUEST}\" / \"{GUEST_PASSWORD}\" is a user who administers nothing.")
        print("demo: the server search takes about 6 seconds before the wizard shows.", flush=True)
        if options.auto:
            if options.shots:
                shutil.rmtree(options.shots, ignore_errors=True)
            wizard = wd.Wizard(app.executable, workdir, shots=options.shots)
            stops.append(wizard.kill)
            status = walk(wizard, sim)
            started = os.path.exists(record)
            print(f"demo: the wizard ended with status {status}; companion started: {'yes' if started else 'no'}")
            print(f"demo: screenshots of every page in {options.shots}")
            return 0 if status == 0 and started else 1
        os.makedirs(workdir)
        process = wd.subprocess.Popen([app.executable], cwd=workdir)
        stops.append(process.kill)
        status = process.wait()
        print(f"demo: the wizard ended with status {status}")
        return status
    except wd.Failure as failure:
        print(f"demo: {failure}", file=sys.stderr)
        return 1
    finally:
        for stop in reversed(stops):
            try:
                stop()
            except Exception:
                pass
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
