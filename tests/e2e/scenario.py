#!/usr/bin/python3
"""One working session with the installed program, driven from outside as a person would.

An application ("Front Desk") is in front; Super+Shift+Space opens the capture panel beside the
creature; a note and a reminder are held with Ctrl+Return and land as a sealed record; the
creature's badge counts it; the reminder's notification, answered, opens the library on it;
the library finds it by search; the backpack shows its card and Resume brings Front Desk back
to the front; the settings export a password-protected backup, erase everything, and import the
backup again.

Runs inside the private desktop that scripts/test.sh starts (display, session bus, keyring,
notification server, tray). The program is installed into a temporary prefix first, so it runs
as an installed program does; its data, settings and state folders are temporary too.

    /usr/bin/python3 scenario.py --build-dir BUILD --front-app PATH/pw_test_window [--keep]
"""

import argparse
import datetime
import glob
import json
import os
import re
import secrets
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import pocketwisp  # noqa: E402
from desktop import Failure, wait_until  # noqa: E402

BADGE = re.compile(r"^(\d+) active threads$")
FRONT_NAME = "Front Desk"
FRONT_ID = "org.example.FrontDesk"
PASSWORD = "correct horse battery"
ELLIPSIS = "\u2026"


class Skipped(Exception):
    """A step that cannot run because something it needs is missing; the reason is reported."""


class Scenario:
    def __init__(self, options):
        self.options = options
        self.root = tempfile.mkdtemp(prefix="pocketwisp-e2e-")
        self.prefix = os.path.join(self.root, "prefix")
        self.data_home = os.path.join(self.root, "data")
        self.backups = os.path.join(self.root, "backups")
        for folder in ("data", "config", "state", "cache", "backups", "logs"):
            os.makedirs(os.path.join(self.root, folder), mode=0o700)
        self.processes = []
        self.a11y = None
        self.app = None
        self.program = None
        self.front = None
        self.front_window = 0
        self.skipped = []
        # A word no other thread holds, so every search and check finds this thread only.
        self.token = "quokka" + secrets.token_hex(3)
        self.note = f"Checking row 40 of the {self.token} budget before the call"

    # --- running ---------------------------------------------------------------------------

    def step(self, title, action, needs=()):
        missing = [need for need in needs if need in self.skipped_names()]
        if missing:
            self.skip(title, f"it needs '{missing[0]}', which was skipped")
            return
        started = time.monotonic()
        print(f"-- {title}", flush=True)
        try:
            action()
        except Skipped as reason:
            self.skip(title, str(reason))
            return
        print(f"   done in {time.monotonic() - started:.1f} s", flush=True)

    def skip(self, title, reason):
        self.skipped.append((title, reason))
        print(f"   SKIPPED: {title}: {reason}", flush=True)

    def skipped_names(self):
        return {title for title, _ in self.skipped}

    def log(self, name):
        return open(os.path.join(self.root, "logs", name), "w")

    def env(self):
        return pocketwisp.environment(self.root)

    def records(self):
        return sorted(glob.glob(os.path.join(self.data_home, "*", "Threads", "*.thread")))

    # --- set-up ----------------------------------------------------------------------------

    def install(self):
        self.program, entries = pocketwisp.install(self.options.cmake, self.options.build_dir, self.prefix)
        print(f"   installed {self.program}; desktop entries: {[os.path.basename(e) for e in entries]}")
        self.installed_entry = bool(entries)

    def start_front_application(self):
        # Installed for this user only, with a name and an ID the capture can report.
        applications = os.path.join(self.data_home, "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, FRONT_ID + ".desktop"), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\n"
                        f"Name={FRONT_NAME}\nExec={self.options.front_app} --class frontdesk,FrontDesk\n"
                        "StartupWMClass=FrontDesk\nTerminal=false\n")
        self.front = subprocess.Popen(
            [self.options.front_app, "--class", "frontdesk,FrontDesk", "--title", "Budget 2025 \u2014 Front Desk",
             "--lifetime", "900"],
            stdout=subprocess.PIPE, stderr=self.log("front.log"), text=True, env=self.env(), start_new_session=True)
        self.processes.append(self.front)
        while True:
            line = self.front.stdout.readline()
            if not line:
                raise Failure("the front application ended before it showed a window")
            if line.startswith("window "):
                self.front_window = int(line.split()[1])
            if line.strip() == "ready":
                break
        desktop.activate(self.front_window)

    def start_program(self):
        desktop.settle_keyboard()
        self.a11y = desktop.AccessibilityBus(os.path.join(self.root, "logs", "a11y.log"))
        process = subprocess.Popen([self.program], stdout=self.log("program.out"), stderr=self.log("program.err"),
                                   env=self.env(), start_new_session=True)
        self.processes.append(process)
        self.pocketwisp = process
        self.app = desktop.Application("Pocketwisp", process.pid, timeout=40)

    # --- the creature ----------------------------------------------------------------------

    def creature_window(self, timeout=20):
        return pocketwisp.creature_window(self.app, timeout)

    @staticmethod
    def creature_button(window):
        return pocketwisp.creature_button(window)

    def badge_count(self):
        for window in self.app.windows():
            if not self.creature_button(window):
                continue
            for node in desktop.walk(window):
                match = BADGE.match(desktop.name(node))
                if match:
                    return int(match.group(1))
            return 0
        return None

    def wait_badge(self, count, timeout=20):
        wait_until(f"the creature's badge to read {count}" if count else "the creature's badge to go",
                   lambda: self.badge_count() == count, timeout=timeout)

    # --- steps -----------------------------------------------------------------------------

    def creature_appears(self):
        self.start_program()
        window = self.creature_window(timeout=40)
        mood = desktop.name(self.creature_button(window))
        print(f"   the creature is on screen: '{mood}'")
        if self.badge_count() not in (0, None):
            raise Failure("a new store shows an active-thread badge")

    def onboarding(self):
        pocketwisp.finish_welcome(self.app)

    def capture(self):
        # The person is working in Front Desk when the interruption comes.
        desktop.activate(self.front_window)
        desktop.chord("super+shift+space")
        try:
            panel = self.app.window("Hold this thread")
        except Failure:
            raise Failure("no capture panel after Super+Shift+Space; the program's X windows: "
                          + self.x_windows()) from None
        self.check_beside_creature(panel)
        self.app.element(panel, exact=FRONT_NAME, what=f"the captured application '{FRONT_NAME}' in the panel")
        note = self.app.element(panel, exact="Where were you? Required")
        desktop.click(note)
        desktop.type_text(self.note)
        wait_until("the note to be typed", lambda: self.note in desktop.text_of(note), timeout=10)
        self.choose_soon_reminder(panel)
        desktop.click(note)
        before = set(self.records())
        desktop.key("ctrl+Return")
        self.app.wait_gone("Hold this thread")
        created = wait_until("a new record file", lambda: set(self.records()) - before, timeout=20)
        if len(created) != 1:
            raise Failure(f"one capture wrote {len(created)} record files")
        self.record = created.pop()
        with open(self.record, "rb") as record:
            content = record.read()
        if self.token.encode() in content or b"budget" in content:
            raise Failure("the record file holds the note in plain text")
        try:
            json.loads(content)
            raise Failure("the record file is plain JSON")
        except (ValueError, UnicodeDecodeError):
            pass
        mode = os.stat(self.record).st_mode & 0o777
        print(f"   sealed record {os.path.basename(self.record)}: {len(content)} bytes, mode {mode:o}")
        if mode & 0o077:
            raise Failure(f"the record file is readable by others (mode {mode:o})")

    def check_beside_creature(self, panel):
        """The panel opens to the creature's right, its bottom level with the creature's, unless
        the screen's edge pushes it back."""
        creature = self.creature_window().get_extents(desktop.Atspi.CoordType.SCREEN)
        box = panel.get_extents(desktop.Atspi.CoordType.SCREEN)
        print(f"   creature at {creature.x},{creature.y} {creature.width}x{creature.height}; "
              f"panel at {box.x},{box.y} {box.width}x{box.height}")
        right_of_creature = creature.x + creature.width <= box.x <= creature.x + creature.width + 40
        level = abs((box.y + box.height) - (creature.y + creature.height)) <= 40
        if not (right_of_creature and level):
            raise Failure("the capture panel is not beside the creature")

    def choose_soon_reminder(self, panel):
        """"Custom…" a few seconds from now, typed into the date field section by section: minutes
        and seconds first, while the hour is still an hour ahead, so every step stays in the
        future the field allows."""
        self.reminder_set = False
        # The picker's own label is hidden; it is the panel's one combo box, beside "Bring it back".
        picker = self.app.element(panel, role_name="combo box", what="the reminder picker")
        desktop.click(picker)
        time.sleep(0.3)
        desktop.key("End", "Return")
        field = self.app.element(panel, exact="Custom reminder", what="the custom reminder's date field")
        now = datetime.datetime.now()
        if now.hour == 23 and now.minute == 59:
            raise Skipped("too close to midnight to set a reminder for today")
        target = now + datetime.timedelta(seconds=8)
        box = field.get_extents(desktop.Atspi.CoordType.SCREEN)
        desktop.click_at(box.x + 12, box.y + box.height // 2)
        desktop.key("Home", "Tab", "Tab", "Tab", "Tab")
        desktop.type_text(target.strftime("%M%S"))
        desktop.key("shift+Tab", "shift+Tab")
        desktop.type_text(target.strftime("%H"))
        shown = desktop.text_of(field)
        if target.strftime("%H:%M:%S") not in shown:
            raise Failure(f"the reminder field reads '{shown}', not {target:%H:%M:%S}")
        self.reminder_set = True
        print(f"   reminder at {target:%H:%M:%S}")

    def badge_counts(self):
        self.wait_badge(1)

    def reminder_opens_library(self):
        if not self.installed_entry:
            raise Skipped("the install has no desktop entry, so the program does not run as installed "
                          "and does not send notifications")
        if not getattr(self, "reminder_set", False):
            raise Skipped("no reminder was set")
        server = desktop.NotificationServer()
        shown = wait_until("the reminder's notification", lambda: next(
            (n for n in server.shown() if self.token in n["summary"] + " " + n["body"]), None), timeout=40)
        print(f"   notification {shown['id']}: '{shown['summary']}' / '{shown['body']}' actions {shown['actions']}")
        server.click(shown["id"], "default")
        library = self.app.window("Threads")
        self.app.element(library, contains=self.token, what="the reminder's thread in the library")
        self.library_open = True

    def library_search(self):
        library = self.app.window("Threads") if getattr(self, "library_open", False) else self.open_library()
        field = self.app.element(library, exact="Search notes, projects, and apps")
        desktop.click(field)
        desktop.key("ctrl+a")
        desktop.type_text(self.token)
        thread_list = self.app.element(library, exact="Threads", role_name="list") \
            if desktop.find(library, exact="Threads", role_name="list") else library
        self.app.element(thread_list, contains=self.token, what="the thread in the search results")
        desktop.key("ctrl+a")
        desktop.type_text("zebra-crossing-" + self.token[::-1])
        self.app.element(library, exact="No matches")
        desktop.key("ctrl+a", "BackSpace")
        # Done with the library: close it as a person would (openbox: Alt+F4).
        desktop.activate(self.library_window_id())
        desktop.key("alt+F4")
        self.app.wait_gone("Threads")

    def open_library(self):
        # Through the backpack's "All Threads".
        self.open_backpack()
        backpack = self.app.window("Pocketwisp\u2019s backpack")
        desktop.click(self.app.element(backpack, role_name="push button", exact="All Threads"))
        return self.app.window("Threads")

    def x_windows(self):
        """The program's X windows as the X server has them, for failure reports."""
        described = []
        for window in desktop.windows_of(self.pocketwisp.pid):
            title = desktop.run("xdotool", "getwindowname", str(window), check=False).stdout.strip()
            x, y, width, height, viewable = desktop.geometry(window)
            described.append(f"{window:#x} '{title}' {width}x{height}+{x}+{y}{' mapped' if viewable else ''}")
        return "; ".join(described) + f"; active window {desktop.active_window():#x}"

    def library_window_id(self):
        for window in desktop.windows_of(self.pocketwisp.pid):
            reply = desktop.run("xdotool", "getwindowname", str(window), check=False)
            if reply.stdout.strip() == "Threads":
                return window
        raise Failure("no X window titled 'Threads'")

    def open_backpack(self):
        creature = self.creature_window()
        desktop.click(self.creature_button(creature))
        return self.app.window("Pocketwisp\u2019s backpack")

    def backpack_resume(self):
        backpack = self.open_backpack()
        self.app.element(backpack, contains=self.token, what="the thread's card in the backpack")
        resume = self.app.element(backpack, role_name="push button", exact=f"Resume in {FRONT_NAME}")
        if desktop.active_window() == self.front_window:
            raise Failure("Front Desk is still in front while the backpack is open")
        desktop.click(resume)
        wait_until("Front Desk to be the active window",
                   lambda: desktop.active_window() == self.front_window, timeout=15)
        self.app.wait_gone("Pocketwisp\u2019s backpack")

    def open_settings(self):
        """Through the tray icon's menu ("Settings…" is its fourth entry), or the creature's own
        menu where no tray exists."""
        if not desktop.choose_from_tray_menu(self.pocketwisp.pid, 4):
            desktop.click(self.creature_button(self.creature_window()), button=3)
            menu_item = wait_until("the menu item 'Settings…'", lambda: next(
                (desktop.find(w, exact="Settings" + ELLIPSIS) for w in self.app.windows()
                 if desktop.find(w, exact="Settings" + ELLIPSIS)), None), timeout=10)
            desktop.click(menu_item)
        settings = self.app.window("Pocketwisp Settings")
        desktop.click(self.app.element(settings, role_name="page tab", exact="Privacy"))
        self.app.element(settings, role_name="push button", exact="Export Encrypted Backup" + ELLIPSIS)
        return settings

    def file_dialog(self, path):
        """Types the path into the file dialog that just opened and accepts it."""
        dialog = self.app.window_with(role_name="text", exact="File name:", what="the file dialog")
        title = desktop.name(dialog)
        print(f"   file dialog '{title}'")
        desktop.click(desktop.find(dialog, role_name="text", exact="File name:"))
        desktop.key("ctrl+a")
        desktop.type_text(path)
        for _ in range(3):
            desktop.key("Return")
            try:
                self.app.wait_gone(title, timeout=5)
                return
            except Failure:
                continue  # the completer took the first Return
        raise Failure(f"the file dialog did not accept {path}")

    def password_sheet(self, title, confirm):
        sheet = self.app.window_with(exact=title, what=f"the password sheet '{title}'")
        field = self.app.element(sheet, exact="Backup password")
        desktop.click(field)
        desktop.type_text(PASSWORD)
        desktop.click(self.app.element(sheet, role_name="push button", exact=confirm))

    def backup_alert(self, message):
        alert = self.app.window_with(contains=message, what=f"the alert '{message}'", timeout=60)
        desktop.click(self.app.element(alert, role_name="push button", exact="OK"))
        wait_until("the alert to close", lambda: not any(desktop.find(w, contains=message) for w in self.app.windows()))

    def export_backup(self):
        settings = self.open_settings()
        self.backup_path = os.path.join(self.backups, "Pocketwisp Backup.pocketwispbackup")
        desktop.click(self.app.element(settings, role_name="push button", exact="Export Encrypted Backup" + ELLIPSIS))
        self.file_dialog(self.backup_path)
        self.password_sheet("Protect your backup", "Export")
        self.backup_alert("Encrypted backup exported.")
        if not os.path.isfile(self.backup_path):
            raise Failure(f"no backup file at {self.backup_path}")
        with open(self.backup_path, "rb") as backup:
            content = backup.read()
        if self.token.encode() in content:
            raise Failure("the backup holds the note in plain text")
        print(f"   backup of {len(content)} bytes")

    def erase_all(self):
        settings = self.app.window("Pocketwisp Settings")
        desktop.click(self.app.element(settings, role_name="push button", exact="Erase All Pocketwisp Data" + ELLIPSIS))
        confirmation = self.app.window_with(role_name="push button", exact="Erase Notes, Screenshots, and Reminders")
        desktop.click(desktop.find(confirmation, role_name="push button", exact="Erase Notes, Screenshots, and Reminders"))
        wait_until("every record file to go", lambda: not self.records(), timeout=20)
        self.wait_badge(0)

    def import_backup(self):
        settings = self.app.window("Pocketwisp Settings")
        desktop.click(self.app.element(settings, role_name="push button", exact="Import Backup" + ELLIPSIS))
        self.file_dialog(self.backup_path)
        self.password_sheet("Unlock this backup", "Import")
        self.backup_alert("Backup validated and imported.")
        wait_until("the thread's record back on disk", lambda: len(self.records()) == 1, timeout=20)
        self.wait_badge(1)

    # --- the whole session ----------------------------------------------------------------

    def run(self):
        self.step("install the program into a temporary prefix", self.install)
        self.step("put Front Desk in front", self.start_front_application)
        self.step("start the program: the creature appears", self.creature_appears)
        self.step("finish the welcome", self.onboarding)
        self.step("Super+Shift+Space, a note and a reminder, Ctrl+Return: a sealed record", self.capture)
        self.step("the creature's badge counts the thread", self.badge_counts,
                  needs=("Super+Shift+Space, a note and a reminder, Ctrl+Return: a sealed record",))
        self.step("answering the reminder opens the library on the thread", self.reminder_opens_library)
        self.step("the library finds the thread by search", self.library_search)
        self.step("the backpack's Resume brings Front Desk to the front", self.backpack_resume)
        self.step("settings: export a password-protected backup", self.export_backup)
        self.step("settings: erase everything", self.erase_all,
                  needs=("settings: export a password-protected backup",))
        self.step("settings: import the backup again", self.import_backup,
                  needs=("settings: erase everything",))

    def stop(self):
        for process in reversed(self.processes):
            desktop.stop_process_group(process)
        if self.a11y:
            self.a11y.stop()

    def report_logs(self):
        for name in ("program.err", "program.out"):
            path = os.path.join(self.root, "logs", name)
            if os.path.exists(path) and os.path.getsize(path):
                with open(path, errors="replace") as log:
                    print(f"--- {name} (last lines)\n" + "".join(log.readlines()[-40:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--front-app", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    options = parser.parse_args()
    if not pocketwisp.session_is_private():
        return 1

    scenario = Scenario(options)
    status = pocketwisp.run_checked(scenario, options.keep)
    if scenario.skipped:
        print("Skipped steps:")
        for title, reason in scenario.skipped:
            print(f"  - {title}: {reason}")
    print("PASSED" if status == 0 else "FAILED")
    return status


if __name__ == "__main__":
    sys.exit(main())
