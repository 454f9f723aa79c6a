#!/usr/bin/python3
"""Starting and ending the program, seen from outside.

The installed program's first start shows the welcome after the creature. A second start while
it runs ends at once and brings the running one forward (its backpack opens), with still one
creature. Ctrl+Q in the backpack ends it with status 0 and gives Super+Shift+Space back: another
program can take it. A later start on the same data and settings shows no welcome, and the tray
menu's "Quit Pocketwisp" ends it the same way. The program run straight from the build folder
shows the creature and the tray too, and its backpack says in an alert that it is not installed.

Runs inside the private desktop that scripts/test.sh starts (display, session bus, keyring,
tray); the program's data, settings and state folders are temporary.

    /usr/bin/python3 start_and_quit.py --build-dir BUILD --build-program BUILD/src/app/pocketwisp
        --key-grabber PATH/key_grabber [--cmake CMAKE] [--keep]
"""

import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402
import pocketwisp  # noqa: E402
from desktop import Atspi, Failure, GLib, wait_until  # noqa: E402

BACKPACK = "Pocketwisp\u2019s backpack"
# The one thing a build-folder program says that an installed one does not.
BUILD_FOLDER_NOTE = (
    "Pocketwisp is running from its build folder, where the desktop does not know it: reminders and "
    "notifications stay off. Install it (cmake --install build --prefix ~/.local) and start the installed "
    "pocketwisp.")
SPACE_KEYSYM = "0x20"
# How long a program may take to end once asked, on a loaded machine.
EXIT_TIMEOUT = 20


class StartAndQuit:
    def __init__(self, options):
        self.options = options
        self.root = tempfile.mkdtemp(prefix="pocketwisp-start-")
        for folder in ("data", "config", "state", "cache", "logs"):
            os.makedirs(os.path.join(self.root, folder), mode=0o700)
        self.processes = []
        self.a11y = None
        self.installed = None
        self.application_id = None
        self.app = None
        self.process = None
        self.welcome_delay = 0.0

    # --- running ---------------------------------------------------------------------------

    def step(self, title, action):
        started = time.monotonic()
        print(f"-- {title}", flush=True)
        action()
        print(f"   done in {time.monotonic() - started:.1f} s", flush=True)

    def log(self, name):
        return open(os.path.join(self.root, "logs", name), "w")

    def launch(self, program, label):
        """Starts the program with this test's folders; its output goes to logs/<label>.*."""
        process = subprocess.Popen([program], stdout=self.log(f"{label}.out"), stderr=self.log(f"{label}.err"),
                                   env=pocketwisp.environment(self.root), start_new_session=True)
        self.processes.append(process)
        return process

    def start(self, program, label):
        """Starts the program and waits for its creature."""
        if self.bus_name_taken():
            raise Failure("a Pocketwisp already runs in this session")
        self.process = self.launch(program, label)
        self.app = desktop.Application("Pocketwisp", self.process.pid, timeout=40)
        window = pocketwisp.creature_window(self.app, timeout=40)
        print(f"   the creature is on screen: '{desktop.name(pocketwisp.creature_button(window))}'")

    def wait_exit(self, what, process=None, timeout=EXIT_TIMEOUT):
        process = process or self.process
        started = time.monotonic()
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{what}: the program still runs {timeout} s later") from None
        if status != 0:
            raise Failure(f"{what}: the program ended with status {status}")
        print(f"   ended with status 0 after {time.monotonic() - started:.1f} s")

    def bus_name_taken(self):
        reply = desktop.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                            self.application_id, check=False)
        if reply.returncode != 0:
            raise Failure(f"the session bus did not answer: {reply.stderr.strip()}")
        return "true" in reply.stdout

    def wait_bus_name_released(self):
        # The bus learns of the ended process on its own time; a start before that would
        # find the name still taken and hand over to a program that is gone.
        wait_until("the ended program's name to leave the session bus", lambda: not self.bus_name_taken())

    # --- the global shortcut as another program sees it ------------------------------------

    def ask_for_shortcut(self):
        """What another program gets when it asks the X server for Super+Shift+Space (with every
        Caps/Num Lock variant): "grabbed" or "refused <X error code>"."""
        grabber = subprocess.Popen([self.options.key_grabber, SPACE_KEYSYM, "all"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        try:
            ready, _, _ = select.select([grabber.stdout], [], [], 20)
            answer = grabber.stdout.readline().strip() if ready else ""
            if not answer:
                raise Failure("key_grabber gave no answer")
            return answer
        finally:
            desktop.stop_process_group(grabber)
            grabber.stdout.close()

    def shortcut_held(self):
        answers = []
        wait_until("the program to hold Super+Shift+Space",
                   lambda: answers.append(self.ask_for_shortcut()) or answers[-1].startswith("refused"))
        print(f"   another program asking for it: '{answers[-1]}'")

    def shortcut_given_back(self):
        answers = []
        wait_until("another program to get Super+Shift+Space",
                   lambda: answers.append(self.ask_for_shortcut()) or answers[-1] == "grabbed")
        print(f"   another program asking for it: '{answers[-1]}'")

    # --- what is on screen -----------------------------------------------------------------

    def creature_windows(self):
        """Every showing creature on the desktop, whichever process shows it."""
        found = []
        for application in desktop.children(Atspi.get_desktop(0)):
            try:
                found.extend(w for w in desktop.children(application)
                             if desktop.is_showing(w) and pocketwisp.creature_button(w))
            except GLib.Error:
                continue  # an application that just ended
        return found

    def x_window(self, title):
        for window in desktop.windows_of(self.process.pid):
            if desktop.run("xdotool", "getwindowname", str(window), check=False).stdout.strip() == title:
                return window
        raise Failure(f"no X window titled '{title}'")

    def open_backpack(self):
        desktop.click(pocketwisp.creature_button(pocketwisp.creature_window(self.app)))
        return self.app.window(BACKPACK)

    def tray_icon(self):
        return wait_until("the tray icon", lambda: desktop.tray_icon(self.process.pid))

    def open_tray_menu(self):
        """Clicks the tray icon and waits for its menu to map; returns the menu's X geometry.
        The menu is a popup that accessibility does not list: it is the process's new window."""
        icon = self.tray_icon()
        before = set(desktop.windows_of(self.process.pid))

        def menu():
            for window in set(desktop.windows_of(self.process.pid)) - before:
                x, y, width, height, viewable = desktop.geometry(window)
                if viewable and width > 48 and height > 48:
                    return x, y, width, height
            return None

        # A click lost on a busy machine is tried again; a menu that never opens still fails.
        for attempt in range(3):
            desktop.click_at(*icon)
            try:
                return wait_until("the tray icon's menu", menu, timeout=10)
            except Failure:
                if attempt == 2:
                    raise
        return None

    # --- steps -----------------------------------------------------------------------------

    def install(self):
        self.installed, entries = pocketwisp.install(self.options.cmake, self.options.build_dir,
                                                     os.path.join(self.root, "prefix"))
        if len(entries) != 1:
            raise Failure(f"the install holds {len(entries)} desktop entries, not one")
        # The entry is named by the application ID, which is also the program's session bus name.
        self.application_id = os.path.basename(entries[0])[:-len(".desktop")]
        print(f"   installed {self.installed} as {self.application_id}")
        desktop.settle_keyboard()
        self.a11y = desktop.AccessibilityBus(os.path.join(self.root, "logs", "a11y.log"))

    def first_start(self):
        self.start(self.installed, "first")
        self.welcome_delay = pocketwisp.finish_welcome(self.app)
        self.shortcut_held()

    def second_start_brings_first_forward(self):
        if any(desktop.name(w) == BACKPACK for w in self.app.windows()):
            raise Failure("the backpack is open before the second start")
        started = time.monotonic()
        second = self.launch(self.installed, "second")
        self.wait_exit("a second start", process=second)
        self.app.window(BACKPACK)
        print(f"   the first program's backpack opened {time.monotonic() - started:.1f} s after the second start")
        creatures = wait_until("one creature on the desktop", lambda: self.creature_windows() or None)
        if len(creatures) != 1:
            raise Failure(f"{len(creatures)} creatures on the desktop after a second start")
        if self.process.poll() is not None:
            raise Failure(f"the first program ended (status {self.process.returncode})")

    def ctrl_q_quits(self):
        desktop.activate(self.x_window(BACKPACK))
        desktop.key("ctrl+q")
        self.wait_exit("Ctrl+Q in the backpack")
        self.wait_bus_name_released()
        self.shortcut_given_back()

    def later_start_without_welcome(self):
        self.start(self.installed, "later")
        self.tray_icon()
        # The welcome came within welcome_delay of the creature on the first start; it gets
        # several times that (and at least a few seconds) to show up wrongly now.
        watch = max(3.0, 3 * self.welcome_delay)
        deadline = time.monotonic() + watch
        while time.monotonic() < deadline:
            if any(desktop.name(w) == pocketwisp.WELCOME for w in self.app.windows()):
                raise Failure("the welcome came back on a later start")
            time.sleep(0.2)
        print(f"   no welcome within {watch:.1f} s")
        self.shortcut_held()

    def tray_quit_quits(self):
        x, y, width, height = self.open_tray_menu()
        # "Quit Pocketwisp" is the menu's last entry: its lowest band, clear of the frame.
        desktop.click_at(x + width // 2, y + height - max(6, height // 12))
        self.wait_exit("the tray menu's Quit Pocketwisp")
        self.wait_bus_name_released()
        self.shortcut_given_back()

    def build_folder_program(self):
        self.start(self.options.build_program, "build")
        print(f"   tray icon at {self.tray_icon()}")
        self.open_backpack()
        alert = self.app.window("Pocketwisp")
        note = self.app.element(alert, role_name="label", exact=BUILD_FOLDER_NOTE,
                                what="the build-folder note in the alert")
        print(f"   the alert says: '{desktop.text_of(note)}'")

    def run(self):
        self.step("install the program into a temporary prefix", self.install)
        self.step("first start: the creature, then the welcome, finished", self.first_start)
        self.step("a second start ends and brings the first forward", self.second_start_brings_first_forward)
        self.step("Ctrl+Q in the backpack ends the program and gives the shortcut back", self.ctrl_q_quits)
        self.step("a later start on the same data shows no welcome", self.later_start_without_welcome)
        self.step("the tray's Quit Pocketwisp ends the program and gives the shortcut back", self.tray_quit_quits)
        self.step("the program run from the build folder says so", self.build_folder_program)

    def stop(self):
        for process in reversed(self.processes):
            desktop.stop_process_group(process)
        if self.a11y:
            self.a11y.stop()

    def report_logs(self):
        logs = os.path.join(self.root, "logs")
        for name in sorted(os.listdir(logs)):
            path = os.path.join(logs, name)
            if name != "a11y.log" and os.path.getsize(path):
                with open(path, errors="replace") as log:
                    print(f"--- {name} (last lines)\n" + "".join(log.readlines()[-40:]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--build-program", required=True, help="the program in the build folder")
    parser.add_argument("--key-grabber", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    options = parser.parse_args()
    if not pocketwisp.session_is_private():
        return 1

    test = StartAndQuit(options)
    status = pocketwisp.run_checked(test, options.keep)
    print("PASSED" if status == 0 else "FAILED")
    return status


if __name__ == "__main__":
    sys.exit(main())
