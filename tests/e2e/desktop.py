"""Driving the program from outside, as a person would, inside the private test desktop.

Reading the screen goes through accessibility (AT-SPI: the program's windows, buttons and
labels with their accessible names); keys, typing and clicks go through xdotool; the window
manager's view (the active window) through xdotool and xprop. Nothing here reaches into the
program: it only sees what a person or a screen reader sees.

Needs /usr/bin/python3 with Debian's python3-pyatspi (gir1.2-atspi-2.0), at-spi2-core, xdotool,
x11-utils and python3-dbus.
"""

import os
import re
import signal
import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


class Failure(Exception):
    """A step that did not do what a person would see it do."""


def wait_until(what, probe, timeout=20.0, interval=0.1):
    """Polls probe() until it returns something true and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (GLib.Error, Failure) as error:
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def run(*command, check=True, timeout=30, **kwargs):
    return subprocess.run(command, check=check, timeout=timeout, capture_output=True, text=True, **kwargs)


# --- Accessibility ---------------------------------------------------------------------------

class AccessibilityBus:
    """The session's accessibility bus, started for the test: the private session bus activates
    nothing by itself. Programs started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 afterwards
    publish their widgets on it."""

    def __init__(self, log_path):
        self._log = open(log_path, "w")
        # Its own process group, so the bus daemon and the registry it starts end with it.
        self._process = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        wait_until("the accessibility bus", self._bus_ready, timeout=20)

    @staticmethod
    def _bus_ready():
        reply = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                    "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus",
                    check=False)
        if "true" not in reply.stdout:
            return False
        address = run("gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                      "--method", "org.a11y.Bus.GetAddress", check=False)
        return address.returncode == 0 and "unix:" in address.stdout

    def stop(self):
        stop_process_group(self._process)
        self._log.close()


def stop_process_group(process, grace=5.0):
    """Ends a process started in a session of its own, with everything it started."""
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=grace)


def role(node):
    return node.get_role_name()


def name(node):
    return node.get_name() or ""


def states(node):
    return {state.value_nick for state in node.get_state_set().get_states()}


def is_showing(node):
    return "showing" in states(node)


def children(node):
    result = []
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            result.append(child)
    return result


def walk(node, showing_only=True, depth=0, limit=40):
    """Every descendant, depth first; hidden branches are left out unless asked."""
    if depth > limit:
        return
    for child in children(node):
        try:
            if showing_only and not is_showing(child):
                continue
        except GLib.Error:
            continue
        yield child
        yield from walk(child, showing_only, depth + 1, limit)


def matches(node, role_name=None, exact=None, contains=None, starts=None):
    if role_name is not None and role(node) != role_name:
        return False
    text = name(node)
    if exact is not None and text != exact:
        return False
    if contains is not None and contains not in text:
        return False
    if starts is not None and not text.startswith(starts):
        return False
    return True


def find(root, **criteria):
    for node in walk(root):
        try:
            if matches(node, **criteria):
                return node
        except GLib.Error:
            continue
    return None


def find_all(root, **criteria):
    found = []
    for node in walk(root):
        try:
            if matches(node, **criteria):
                found.append(node)
        except GLib.Error:
            continue
    return found


def text_of(node):
    """The text a text field or label holds (its Text interface), else its name."""
    try:
        if "Text" in node.get_interfaces():
            return Atspi.Text.get_text(node, 0, -1) or ""
    except GLib.Error:
        pass
    return name(node)


def centre(node):
    box = node.get_extents(Atspi.CoordType.SCREEN)
    if box.width <= 0 or box.height <= 0:
        raise Failure(f"{role(node)} '{name(node)}' has no size on screen")
    return box.x + box.width // 2, box.y + box.height // 2


def describe(root, depth=0, limit=12):
    """The visible tree as text, for failure reports."""
    lines = []
    for child in children(root):
        try:
            if not is_showing(child):
                continue
            lines.append("  " * depth + f"{role(child)} '{name(child)}'")
            if depth < limit:
                lines.extend(describe(child, depth + 1, limit))
        except GLib.Error:
            continue
    return lines


class Application:
    """The program as accessibility shows it: its top-level windows and what is in them."""

    def __init__(self, app_name, pid, timeout=30):
        self.app_name = app_name
        self.pid = pid
        self.node = wait_until(f"{app_name} on the accessibility bus", self._lookup, timeout=timeout)

    def _lookup(self):
        desktop = Atspi.get_desktop(0)
        for candidate in children(desktop):
            try:
                if candidate.get_process_id() == self.pid:
                    # Read afresh every time: nothing the test sees may be a cached copy.
                    candidate.set_cache_mask(Atspi.Cache.NONE)
                    return candidate
            except GLib.Error:
                continue
        return None

    def windows(self):
        found = []
        for window in children(self.node):
            try:
                if is_showing(window):
                    found.append(window)
            except GLib.Error:
                continue
        return found

    def window(self, title, timeout=20):
        """A showing top-level window with this title."""
        return wait_until(f"the window '{title}'", lambda: next(
            (w for w in self.windows() if name(w) == title), None), timeout=timeout)

    def window_with(self, timeout=20, what=None, **criteria):
        """A showing top-level window that holds an element matching the criteria."""
        def probe():
            for window in self.windows():
                if find(window, **criteria):
                    return window
            return None
        return wait_until(what or f"a window holding {criteria}", probe, timeout=timeout)

    def wait_gone(self, title, timeout=20):
        wait_until(f"the window '{title}' to close",
                   lambda: all(name(w) != title for w in self.windows()), timeout=timeout)

    def element(self, root, timeout=20, what=None, **criteria):
        return wait_until(what or f"{criteria} in '{name(root)}'", lambda: find(root, **criteria), timeout=timeout)

    def dump(self):
        lines = []
        for window in self.windows():
            lines.append(f"window '{name(window)}' ({role(window)})")
            lines.extend("  " + line for line in describe(window))
        return "\n".join(lines)


# --- Input and the window manager ------------------------------------------------------------

def key(*keys):
    """Keys pressed as on the keyboard (passive grabs see them; xdotool --window would not)."""
    run("xdotool", "key", "--clearmodifiers", *keys)


def settle_keyboard():
    """The first key from xdotool switches the server's core keyboard to the XTEST device,
    which tells every client that the keyboard mapping changed. Done before the program starts,
    as a person's keyboard has been in use long before, so the program does not take that
    notice in the middle of the first shortcut press."""
    run("xdotool", "key", "shift")


def chord(keys):
    """A chord exactly as given, modifiers included (for the global shortcut)."""
    run("xdotool", "key", keys)


def type_text(text):
    run("xdotool", "type", "--delay", "15", text, timeout=120)


def click(node, button=1):
    x, y = centre(node)
    click_at(x, y, button)


def click_at(x, y, button=1):
    # Not --sync: that waits for a motion event, which never comes when the pointer is already
    # there. A short pause lets the pointer's enter and hover settle before the press instead.
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.2)
    run("xdotool", "click", str(button))


def active_window():
    """The window the window manager says is active (_NET_ACTIVE_WINDOW), or 0."""
    reply = run("xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW", check=False)
    text = reply.stdout.strip()
    if "#" not in text:
        return 0
    try:
        return int(text.split("#", 1)[1].split(",")[0].strip(), 16)
    except ValueError:
        return 0


def activate(window_id):
    run("xdotool", "windowactivate", "--sync", str(window_id), check=False)
    wait_until(f"window {window_id:#x} to be active", lambda: active_window() == window_id, timeout=10)


def window_pid(window_id):
    reply = run("xprop", "-id", str(window_id), "-notype", "_NET_WM_PID", check=False)
    try:
        return int(reply.stdout.split("=", 1)[1].strip())
    except (IndexError, ValueError):
        return 0


def geometry(window_id):
    """(x, y, width, height, viewable) of an X window, in root coordinates."""
    info = run("xwininfo", "-id", str(window_id), check=False).stdout
    fields = dict(re.findall(r"^\s*([A-Za-z -]+):\s*(.+)$", info, re.M))
    try:
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]), fields.get("Map State") == "IsViewable")
    except (KeyError, ValueError):
        return 0, 0, 0, 0, False


def tray_icon(pid):
    """The centre of the process's icon in the tray, if a tray shows it: its one small window."""
    for window in windows_of(pid):
        x, y, width, height, viewable = geometry(window)
        if viewable and 0 < width <= 48 and 0 < height <= 48:
            return x + width // 2, y + height // 2
    return None


def choose_from_tray_menu(pid, position):
    """Opens the tray icon's menu with a click and picks its entry at `position` (1 = first,
    separators not counted) with the keyboard: the menu is a popup that accessibility does not
    list, and it comes up with the keyboard in it. Returns False when there is no tray icon."""
    icon = tray_icon(pid)
    if not icon:
        return False
    click_at(*icon)
    # The menu needs a moment to map and take the keyboard.
    time.sleep(0.5)
    key(*(["Down"] * position), "Return")
    return True


def windows_of(pid):
    """Top-level X windows of a process, mapped or not."""
    reply = run("xdotool", "search", "--pid", str(pid), check=False)
    return [int(line) for line in reply.stdout.split()]


# --- The notification server (dbusmock's notification daemon) --------------------------------

class NotificationServer:
    """The session's mock notification server: what the program asked to show, and the answer
    a person gives by clicking a notification."""

    def __init__(self):
        import dbus
        self._dbus = dbus
        bus = dbus.SessionBus()
        self._mock = dbus.Interface(bus.get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications"),
                                    "org.freedesktop.DBus.Mock")

    def shown(self):
        """Every Notify call so far with the identifier the server gave it, oldest first. The mock
        numbers new notifications 1, 2, 3... and gives a replacement its old number."""
        result = []
        next_id = 1
        for _, args in self._mock.GetMethodCalls("Notify"):
            app, replaces, _icon, summary, body = str(args[0]), int(args[1]), str(args[2]), str(args[3]), str(args[4])
            actions = [str(a) for a in args[5]]
            if replaces:
                identifier = replaces
            else:
                identifier = next_id
                next_id += 1
            result.append({"id": identifier, "app": app, "summary": summary, "body": body, "actions": actions})
        return result

    def click(self, identifier, action="default"):
        dbus = self._dbus
        self._mock.EmitSignal("org.freedesktop.Notifications", "ActionInvoked", "us",
                              [dbus.UInt32(identifier), dbus.String(action)])
