#!/usr/bin/python3
"""Pictures of every window and panel in the light and the dark appearance.

Run by scripts/screenshots.sh inside a private desktop with a compositor. For each appearance:
a fresh store seeded with the demo threads, the installed program started with
POCKETWISP_APPEARANCE, and each window opened the way a person opens it (shortcut, clicks on the
creature, the tray menu), then grabbed from the screen with its frame.

    /usr/bin/python3 scripts/screenshots.py --program PREFIX/bin/pocketwisp --seed SEED_TOOL \
        --front-app PW_TEST_WINDOW --out docs/screenshots
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import desktop  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402

ELLIPSIS = "\u2026"
BACKPACK = "Pocketwisp\u2019s backpack"
MOODS_PREFIX = "Pocketwisp"


class Shooter:
    def __init__(self, options, appearance):
        self.options = options
        self.appearance = appearance
        self.root = tempfile.mkdtemp(prefix=f"pocketwisp-shots-{appearance}-")
        self.processes = []
        self.env = dict(os.environ)
        for name, folder in (("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                             ("XDG_STATE_HOME", "state"), ("XDG_CACHE_HOME", "cache")):
            path = os.path.join(self.root, folder)
            os.makedirs(path)
            self.env[name] = path
        self.env.update({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "POCKETWISP_APPEARANCE": appearance,
                         "LC_ALL": "C.UTF-8", "POCKETWISP_REDUCE_MOTION": "1"})

    def grab(self, name, window_id):
        """A window with the frame the window manager drew around it. The compositor keeps
        every window's picture whole, so a panel floating over it does not spoil it."""
        frame = frame_of(window_id)
        time.sleep(0.6)  # the last paint
        path = self.path(name)
        desktop.run("import", "-window", str(frame), "-strip", path)
        print(f"   {path}", flush=True)

    def grab_on_desktop(self, name, window_id, margin=0):
        """A window as the desktop shows it, with whatever floats over it (a sheet) and, for the
        translucent creature, the desktop behind it: a piece of the screen."""
        x, y, width, height, _ = desktop.geometry(frame_of(window_id))
        x, y = max(0, x - margin), max(0, y - margin)
        time.sleep(0.6)
        path = self.path(name)
        desktop.run("import", "-window", "root", "-crop", f"{width + 2 * margin}x{height + 2 * margin}+{x}+{y}",
                    "+repage", "-strip", path)
        print(f"   {path}", flush=True)

    def path(self, name):
        return os.path.join(self.options.out, f"{name}-{self.appearance}.png")

    def window_id(self, title):
        def probe():
            reply = desktop.run("xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid),
                                "--name", f"^{re.escape(title)}$", check=False)
            ids = [int(line) for line in reply.stdout.split()]
            return ids[-1] if ids else None
        return wait_until(f"the X window '{title}'", probe, timeout=20)

    def creature_id(self):
        def probe():
            for window in desktop.windows_of(self.pid):
                x, y, width, height, viewable = desktop.geometry(window)
                if viewable and 60 <= width <= 200 and 60 <= height <= 200:
                    return window
            return None
        return wait_until("the creature's X window", probe)

    def run(self):
        desktop.run(self.options.seed, "--demo", env=self.env)
        applications = os.path.join(self.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "org.example.FrontDesk.desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=LibreOffice Calc\n"
                        f"Exec={self.options.front_app}\nStartupWMClass=FrontDesk\n")
        front = subprocess.Popen([self.options.front_app, "--class", "frontdesk,FrontDesk", "--title",
                                  "invoices-march.ods", "--lifetime", "600"], stdout=subprocess.PIPE, text=True,
                                 env=self.env, start_new_session=True)
        self.processes.append(front)
        front_window = 0
        for line in front.stdout:
            if line.startswith("window "):
                front_window = int(line.split()[1])
            if line.strip() == "ready":
                break
        # Out of the way of the panels, as an editor would sit on the other monitor.
        desktop.run("xdotool", "windowmove", "--sync", str(front_window), "1600", "120", check=False)
        desktop.activate(front_window)

        desktop.settle_keyboard()
        program = subprocess.Popen([self.options.program], env=self.env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "program.err"), "w"))
        self.processes.append(program)
        self.pid = program.pid
        app = desktop.Application("Pocketwisp", program.pid, timeout=40)

        # First start: the welcome.
        welcome = app.window("Welcome to Pocketwisp", timeout=40)
        self.grab("onboarding", self.window_id("Welcome to Pocketwisp"))
        for label in ("Continue", "Continue", "Start Holding Threads"):
            desktop.click(app.element(welcome, role_name="push button", exact=label))
            time.sleep(0.4)
        app.wait_gone("Welcome to Pocketwisp")

        # The creature with its badge, on the desktop.
        creature_window = wait_until("the creature", lambda: next(
            (w for w in app.windows() if desktop.find(w, starts=MOODS_PREFIX, role_name="push button")), None))
        creature = desktop.find(creature_window, starts=MOODS_PREFIX, role_name="push button")
        desktop.run("xdotool", "mousemove", "1400", "500")
        self.grab_on_desktop("creature", self.creature_id(), margin=16)

        # The capture panel over the application in front.
        desktop.activate(front_window)
        desktop.chord("super+shift+space")
        panel = app.window("Hold this thread")
        desktop.click(app.element(panel, exact="Where were you? Required"))
        desktop.type_text("Row 40 of the March invoices does not match the bank export")
        desktop.click(app.element(panel, exact="What comes next?"))
        desktop.type_text("Compare the totals with the export")
        self.grab("capture", self.window_id("Hold this thread"))
        desktop.key("Escape")
        app.wait_gone("Hold this thread")

        # The backpack, and the screenshot one of its cards carries.
        desktop.click(creature)
        backpack = app.window(BACKPACK)
        self.grab("backpack", self.window_id(BACKPACK))
        thumbnail = desktop.find(backpack, exact="Open captured screenshot")
        if thumbnail:
            desktop.click(thumbnail)
            title = "invoices-march.ods \u2014 LibreOffice Calc"
            app.window(title)
            shot = self.window_id(title)
            self.grab("screenshot", shot)
            desktop.activate(shot)
            desktop.key("alt+F4")
            app.wait_gone(title)
        else:
            print("   no screenshot thumbnail in the backpack: no picture of the screenshot window")

        # The library, on the thread with the screenshot.
        backpack = app.window(BACKPACK)
        desktop.click(app.element(backpack, role_name="push button", exact="All Threads"))
        library = app.window("Threads")
        row = desktop.find(library, contains="March invoices")
        if row:
            desktop.click(row)
            app.element(library, contains="Re-run the bank export", what="the thread's detail")
        self.grab("library", self.window_id("Threads"))
        desktop.activate(self.window_id("Threads"))
        desktop.key("alt+F4")
        app.wait_gone("Threads")

        # Settings, through the tray's menu (or the creature's where no tray exists).
        if not desktop.choose_from_tray_menu(self.pid, 4):
            desktop.click(creature, button=3)
            item = wait_until("the menu item 'Settings…'", lambda: next(
                (desktop.find(w, exact="Settings" + ELLIPSIS) for w in app.windows()
                 if desktop.find(w, exact="Settings" + ELLIPSIS)), None), timeout=10)
            desktop.click(item)
        settings = app.window("Pocketwisp Settings")
        settings_id = self.window_id("Pocketwisp Settings")
        self.grab("settings-general", settings_id)
        desktop.click(app.element(settings, role_name="page tab", exact="Privacy"))
        export = app.element(settings, role_name="push button", exact="Export Encrypted Backup" + ELLIPSIS)
        self.grab("settings-privacy", settings_id)

        # The password sheet over the settings, after the save panel.
        desktop.click(export)
        dialog = app.window_with(role_name="text", exact="File name:", what="the save panel")
        desktop.click(desktop.find(dialog, role_name="text", exact="File name:"))
        desktop.key("ctrl+a")
        desktop.type_text(os.path.join(self.root, "demo.pocketwispbackup"))
        for _ in range(3):
            desktop.key("Return")
            try:
                app.wait_gone(desktop.name(dialog), timeout=5)
                break
            except Failure:
                continue
        sheet = app.window_with(exact="Protect your backup")
        desktop.click(app.element(sheet, exact="Backup password"))
        desktop.type_text("correct horse")
        self.grab_on_desktop("password-sheet", settings_id)
        desktop.click(app.element(sheet, role_name="push button", exact="Cancel"))

    def stop(self):
        for process in reversed(self.processes):
            desktop.stop_process_group(process)
        shutil.rmtree(self.root, ignore_errors=True)


def frame_of(window):
    """The window manager's frame around a client window: its ancestor just below the root."""
    while True:
        tree = desktop.run("xwininfo", "-id", str(window), "-tree", check=False).stdout
        root = re.search(r"Root window id: (0x[0-9a-f]+)", tree)
        parent = re.search(r"Parent window id: (0x[0-9a-f]+)", tree)
        if not root or not parent or parent.group(1) == root.group(1):
            return window
        window = int(parent.group(1), 16)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--seed", required=True)
    parser.add_argument("--front-app", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--appearance", action="append", choices=("light", "dark"))
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    bus = desktop.AccessibilityBus(os.path.join(tempfile.gettempdir(), f"pocketwisp-shots-a11y-{os.getpid()}.log"))
    try:
        for appearance in options.appearance or ("light", "dark"):
            print(f"-- {appearance}", flush=True)
            shooter = Shooter(options, appearance)
            try:
                shooter.run()
            finally:
                shooter.stop()
    finally:
        bus.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
