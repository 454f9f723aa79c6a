"""The program under test as the end-to-end tests meet it: installed into a prefix of their own,
started with data, settings and state folders of their own, and its creature found on screen
through accessibility."""

import glob
import os
import shutil
import subprocess
import time
import traceback

import desktop
from desktop import Failure, wait_until

# The creature's accessible name is its mood.
MOODS = (
    "Pocketwisp is ready", "Pocketwisp is listening", "Pocketwisp saved a thread",
    "Pocketwisp is carrying unfinished threads", "Pocketwisp\u2019s backpack is full",
    "Pocketwisp is returning a thread", "Pocketwisp is in quiet mode", "Pocketwisp is sleeping",
    "Pocketwisp is celebrating a completed thread", "Pocketwisp needs attention",
)


def install(cmake, build_dir, prefix):
    """Installs the build into prefix; returns the installed program and its desktop entries."""
    result = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix],
                            capture_output=True, text=True, timeout=180)
    if result.returncode != 0:
        raise Failure(f"cmake --install failed:\n{result.stdout}\n{result.stderr}")
    program = os.path.join(prefix, "bin", "pocketwisp")
    if not os.access(program, os.X_OK):
        raise Failure(f"the install put no program at {program}")
    return program, glob.glob(os.path.join(prefix, "share", "applications", "*.desktop"))


def environment(root):
    """The session's environment with the program's data, settings, state and cache in the
    folders data, config, state and cache under root, and its widgets on the accessibility bus."""
    env = dict(os.environ)
    env.update({
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_STATE_HOME": os.path.join(root, "state"),
        "XDG_CACHE_HOME": os.path.join(root, "cache"),
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        # A fixed date format for the reminder's date field (day month year h:m:s).
        "LC_ALL": "C.UTF-8",
    })
    env.pop("POCKETWISP_APPEARANCE", None)
    return env


def creature_button(window):
    return next((node for node in desktop.walk(window) if desktop.name(node) in MOODS), None)


def creature_window(app, timeout=20):
    """The program's showing window that holds the creature."""
    return wait_until("the creature", lambda: next(
        (w for w in app.windows() if creature_button(w)), None), timeout=timeout)


WELCOME = "Welcome to Pocketwisp"


def finish_welcome(app, timeout=40):
    """Waits for the welcome and goes through its pages to "Start Holding Threads"; returns the
    seconds the welcome took to appear."""
    started = time.monotonic()
    window = app.window(WELCOME, timeout=timeout)
    appeared = time.monotonic() - started
    print(f"   the welcome appeared after {appeared:.1f} s")
    for label in ("Continue", "Continue", "Start Holding Threads"):
        started = time.monotonic()
        button = app.element(window, role_name="push button", exact=label)
        found = time.monotonic()
        page = _welcome_page(window)
        desktop.click(button)
        print(f"   '{label}': found in {found - started:.1f} s, clicked in {time.monotonic() - found:.1f} s")
        if label == "Continue":
            # The next page's button is a new label on the same place: wait for the page.
            if page:
                wait_until("the welcome's next page", lambda: _welcome_page(window) != page, timeout=20)
            else:
                time.sleep(0.3)
    app.wait_gone(WELCOME)
    return appeared


def _welcome_page(window):
    """The welcome's page indicator ("Page 1 of 3"), if it shows one."""
    indicator = desktop.find(window, starts="Page ")
    return desktop.name(indicator) if indicator else None


def session_is_private():
    """Whether the private desktop of scripts/test.sh is there; says what is missing if not."""
    for needed in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        if not os.environ.get(needed):
            print(f"{needed} is not set: run inside the private session (scripts/test.sh)")
            return False
    return True


def run_checked(test, keep=False):
    """Runs test.run() and always test.stop(); on a failure prints what the program shows and
    the test's logs. Removes test.root unless kept. Returns the exit status."""
    status = 0
    try:
        test.run()
    except Failure as failure:
        status = 1
        print(f"FAILED: {failure}")
        if test.app:
            try:
                print("What the program shows:\n" + test.app.dump())
            except Exception:  # noqa: BLE001 - the dump is a courtesy
                pass
        test.report_logs()
    except Exception:  # noqa: BLE001
        status = 1
        traceback.print_exc()
        test.report_logs()
    finally:
        test.stop()
        if keep:
            print(f"kept {test.root}")
        else:
            shutil.rmtree(test.root, ignore_errors=True)
    return status
