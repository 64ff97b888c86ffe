"""A window session on a private X server with the desktop's accessibility
bus, for the tests of what a screen reader gets: Xvfb, at-spi-bus-launcher
on the session bus of dbus-run-session (which runs these scripts), the
program's window, xdotool to type into it, and pyatspi to read it."""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

WAIT_S = 20


def missing_tools():
    for tool in ("Xvfb", "xdotool", "dbus-run-session"):
        if not shutil.which(tool):
            return tool
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi-bus-launcher (at-spi2-core)"
    return None


def wait_for(what, read, want, seconds=WAIT_S):
    """Reads until `want(value)` holds; fails with the last value seen."""
    deadline = time.monotonic() + seconds
    value = None
    while time.monotonic() < deadline:
        try:
            value = read()
            if want(value):
                return value
        except Exception as error:  # an object that went away meanwhile
            value = error
        time.sleep(0.05)
    raise AssertionError("%s: never came; last seen %r" % (what, value))


def start_accessibility_bus():
    """One for the whole run: pyatspi keeps its connection to the first.
    Returns the launcher, to be ended with end_accessibility_bus()."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Asked without starting it: the session bus would start another.
    wait_for("the accessibility bus", lambda: "true" in subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"], capture_output=True,
        text=True).stdout, bool)
    return launcher


def end_accessibility_bus(launcher):
    """SIGTERM, on which the launcher ends the bus it started too."""
    launcher.terminate()
    try:
        launcher.wait(10)
    except subprocess.TimeoutExpired:
        launcher.kill()
        launcher.wait()


class Session:
    """Ends what it started, at end(), also when it fails to start."""

    def __init__(self, catalogue, args=(), environment=None):
        """With no `catalogue`, only the X server: open_window() later."""
        self.processes = []
        self.out = None
        try:
            self.start(catalogue, args, environment)
        except BaseException:
            self.end()
            raise

    def start(self, catalogue, args, environment):
        self.dir = tempfile.mkdtemp(prefix="catalogue-a11y-")
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp"], pass_fds=[write_end],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        os.environ["DISPLAY"] = self.display
        if catalogue:
            self.open_window(catalogue, args, environment)

    def open_window(self, catalogue, args=(), environment=None):
        env = dict(os.environ)
        env["XDG_STATE_HOME"] = os.path.join(self.dir, "state")
        env.update(environment or {})
        self.out = open(os.path.join(self.dir, "err"), "w")
        self.program = subprocess.Popen([catalogue, "--no-journal", *args], cwd=self.dir, env=env,
                                        stdout=self.out, stderr=self.out)
        self.processes.append(self.program)
        self.window = wait_for("the window", self.find_window, bool)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=True)
        self.app = None

    def wait_for_application(self):
        self.app = wait_for("the application 'catalogue' on the accessibility bus",
                            self.find_application, lambda app: app is not None)

    def set_accessibility(self, on):
        """What a screen reader does when it starts."""
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
                        "string:IsEnabled", "variant:boolean:" + ("true" if on else "false")],
                       check=True, stdout=subprocess.DEVNULL)

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--name", "^catalogue"], capture_output=True,
                               text=True)
        return found.stdout.split()[0] if found.stdout.split() else ""

    def loaded(self, library):
        """Whether the program has `library` mapped."""
        with open("/proc/%d/maps" % self.program.pid) as maps:
            return library in maps.read()

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "catalogue":
                return app
        return None

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", "--window", self.window, text], check=True)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--window", self.window, *keys], check=True)

    def close_window(self):
        """WM_DELETE_WINDOW, as a window manager sends it."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.display.encode())
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = int(self.window)
        event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(self.window), 0, 0, ctypes.byref(event))
        x11.XSync(display, 0)
        x11.XCloseDisplay(display)

    # What the tree holds now (read afresh: no cached names).
    def frame(self):
        self.app.clearCache()
        return self.app[0]

    def child(self, role):
        for child in self.frame():
            if child.getRole() == role:
                return child
        raise AssertionError("no %s in the frame" % pyatspi.Role(role))

    def focused(self):
        for child in self.frame():
            if child.getState().contains(pyatspi.STATE_FOCUSED):
                return child
        return None

    def focused_name(self):
        focused = self.focused()
        return focused.name if focused else None

    def typed_text(self):
        text = self.child(pyatspi.ROLE_ENTRY).queryText()
        return text.getText(0, -1)

    def table_rows(self):
        table = self.child(pyatspi.ROLE_TABLE).queryTable()
        return [tuple(table.getAccessibleAt(r, c).name for c in range(table.nColumns))
                for r in range(table.nRows)]

    def shown_alert(self):
        alert = self.child(pyatspi.ROLE_ALERT)
        return alert.name if alert.getState().contains(pyatspi.STATE_SHOWING) else None

    def end(self):
        """Ends the program as SIGTERM does (status 0, the sanitizers' say
        included), then what else was started; fails when the program did
        not end well."""
        problem = None
        program = getattr(self, "program", None)
        if program and program.poll() is None:
            program.terminate()
            try:
                program.wait(20)
            except subprocess.TimeoutExpired:
                problem = "the program did not end on SIGTERM"
        for process in reversed(self.processes):
            if process.poll() is None:
                process.kill()
            process.wait()
        if self.out:
            self.out.close()
        if program and not problem and program.returncode != 0:
            with open(os.path.join(self.dir, "err"), errors="replace") as err:
                problem = "the program ended with status %d:\n%s" % (program.returncode, err.read())
        shutil.rmtree(self.dir, ignore_errors=True)
        if problem:
            raise AssertionError(problem)
