#!/usr/bin/python3
"""The real application on a virtual display with a real accessibility bus,
read the way a screen reader reads it (AT-SPI): the start screen's controls
by role and name, Tab moving the focus, and Enter on the enter button whose
offline message is announced as inserted text.

Usage: atspi_check.py SALTLAB_BINARY. Exits 77 (skipped) with a message when
something it needs is missing or the accessibility bus cannot start."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


def display_answers(number):
    """Whether an X server accepts connections on display `number`."""
    import socket
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as c:
        try:
            c.connect("/tmp/.X11-unix/X%d" % number)
            return True
        except OSError:
            return False


def free_display(pick):
    """A display number that no server's lock or socket holds."""
    for _ in range(200):
        n = pick.randrange(100, 900)
        if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
            return n
    return None


def start_display(env, procs, attempts=8):
    """A private display: under a heavy load a server can fail to start, two
    starting at once can want the same display, and one can lose its display
    after saying it is ready, so each try takes a free display, the display is
    checked to answer, and a failed try is followed by another. Xvfb writes
    its number on the pipe once it is ready."""
    import random
    import select
    pick = random.Random(os.getpid() ^ int(time.time() * 1000))
    for attempt in range(attempts):
        number = free_display(pick)
        if number is None:
            return None
        r, w = os.pipe()
        server = subprocess.Popen(["Xvfb", ":%d" % number, "-displayfd", str(w), "-screen", "0", "640x400x24",
                                   "-nolisten", "tcp"], env=env, start_new_session=True, pass_fds=(w,),
                                  stderr=subprocess.DEVNULL)
        os.close(w)
        said, deadline = b"", time.time() + 30
        while b"\n" not in said and time.time() < deadline:
            ready, _, _ = select.select([r], [], [], 0.2)
            if not ready:
                continue
            chunk = os.read(r, 16)
            if not chunk:
                break  # it closed the pipe: it failed
            said += chunk
        os.close(r)
        if b"\n" in said and said.strip() == str(number).encode():
            for _ in range(40):
                if server.poll() is not None:
                    break
                if display_answers(number):
                    procs.append(server)
                    return number
                time.sleep(0.05)
        if server.poll() is None:
            server.kill()
        server.wait()
        time.sleep(0.1 * (attempt + 1))
    return None


def start_buses(env, start):
    """A private session bus in `env`, with the accessibility bus started on it."""
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL)
    address = bus.stdout.readline().decode().strip()
    if not address:
        skip("the session bus did not start")
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    enable = subprocess.run(
        ["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply", "/org/a11y/bus",
         "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
         "variant:boolean:true"], env=env, capture_output=True, timeout=20)
    if enable.returncode != 0:
        skip("the accessibility bus cannot start: " + enable.stderr.decode().strip())


def stop_all(procs, work):
    """Ends what the test started, newest first, and removes its folder."""
    for p in reversed(procs):
        try:
            os.killpg(p.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    for p in reversed(procs):
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
    shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) not in (2, 3, 4) or not os.access(sys.argv[1], os.X_OK):
        fail("usage: atspi_check.py SALTLAB_BINARY [CHECK_ADDRESS_OF_ITS_BUILD [sanitized|plain]]")
    binary = sys.argv[1]
    for tool in ("Xvfb", "dbus-daemon", "xdotool"):
        if not shutil.which(tool):
            skip("needs %s" % tool)
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("needs at-spi2-core (the accessibility bus)")
    try:
        import gi  # noqa: F401
        import pyatspi  # noqa: F401
    except ImportError as e:
        skip("needs python3-pyatspi (%s)" % e)

    work = tempfile.mkdtemp(prefix="saltlab-atspi-")
    os.chmod(work, 0o700)
    procs = []

    def start(argv, env, **kw):
        p = subprocess.Popen(argv, env=env, start_new_session=True, **kw)
        procs.append(p)
        return p

    try:
        env = dict(os.environ)
        env.update(HOME=work, XDG_RUNTIME_DIR=work, XDG_CACHE_HOME=os.path.join(work, "cache"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)

        number = start_display(env, procs)
        if number is None:
            fail("Xvfb did not start")
        env["DISPLAY"] = ":" + str(number)

        start_buses(env, start)
        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                          HOME=work, XDG_RUNTIME_DIR=work)

        # A stand-in for the desktop's opener, so no button can start a browser.
        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        with open(os.path.join(bindir, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\necho \"$@\" >> %s/opened\n" % work)
        os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
        appenv = dict(env, PATH=bindir + ":" + env.get("PATH", ""), QT_QPA_PLATFORM="xcb",
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
        applog = open(os.path.join(work, "app.log"), "wb")
        shown = start([binary], appenv, stdout=subprocess.DEVNULL, stderr=applog)

        import pyatspi
        from gi.repository import GLib

        def find_app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "saltlab":
                    return a
            return None

        app, deadline = None, time.time() + 30
        while app is None and time.time() < deadline:
            try:
                app = find_app()
            except Exception:
                app = None
            if app is None:
                time.sleep(0.2)
        if app is None:
            applog.flush()
            with open(os.path.join(work, "app.log"), "rb") as f:
                said = f.read()[-2000:].decode(errors="replace")
            state = "still running" if shown.poll() is None else "exited with %s" % shown.returncode
            fail("the application never showed on the accessibility bus (%s); it wrote:\n%s" % (state, said))

        def window():
            for i in range(app.childCount):
                c = app.getChildAtIndex(i)
                if c is not None and c.name == "saltlab":
                    return c
            return None

        def children():
            win = window()
            if win is None:
                return []
            out = []
            for i in range(win.childCount):
                c = win.getChildAtIndex(i)
                if c is not None:
                    out.append(c)
            return out

        def described():
            return ["%s: %s" % (c.getRoleName(), c.name) for c in children()]

        want = ["push button: Video meeting", "push button: online discussion of chemistry",
                "push button: Enter the lessons"]
        deadline = time.time() + 20
        while time.time() < deadline and not all(x in described() for x in want):
            time.sleep(0.2)
        got = described()
        for x in want:
            if x not in got:
                fail("no %r among the window's children %r" % (x, got))
        buttons = [c for c in children() if c.getRoleName() == "push button"]
        for b in buttons:
            if not b.getState().contains(pyatspi.STATE_FOCUSABLE):
                fail("%s is not focusable" % b.name)

        # Keys go to the window as a pupil's would.
        winid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^saltlab$"], env=env,
                               capture_output=True, timeout=20).stdout.decode().split()
        if not winid:
            fail("no saltlab window on the display")
        subprocess.run(["xdotool", "windowfocus", "--sync", winid[0]], env=env, timeout=20)

        heard = []

        def listen(event):
            heard.append((event.type, event.source.name if event.source else "", str(event.any_data)))

        pyatspi.Registry.registerEventListener(listen, "object:text-changed:insert", "object:state-changed:focused")

        def pump(seconds, until=lambda: False):
            loop = GLib.MainLoop()
            ctx = loop.get_context()
            end = time.time() + seconds
            while time.time() < end and not until():
                ctx.iteration(False)
                time.sleep(0.01)

        def focused_name():
            for c in children():
                if c.getState().contains(pyatspi.STATE_FOCUSED):
                    return c.name
            return None

        # Reading order: the meeting button at the top, then discussion, then enter.
        order = []
        for _ in range(3):
            subprocess.run(["xdotool", "key", "Tab"], env=env, timeout=20)
            pump(3, lambda: focused_name() is not None and (not order or focused_name() != order[-1]))
            order.append(focused_name())
        if order != ["Video meeting", "online discussion of chemistry", "Enter the lessons"]:
            fail("Tab visited %r" % order)
        if not any(t.startswith("object:state-changed:focused") and n == "Enter the lessons" for t, n, _ in heard):
            fail("no focus event for the enter button; heard %r" % heard)

        # Enter: the check finds no connection here and the offline message is
        # announced; a build with no check address opens the lessons at once,
        # with the web engine, which does not run under the sanitizer (its own
        # code trips it), so a sanitizer build without one stops here.
        gated = len(sys.argv) > 2 and sys.argv[2] != ""
        if not gated and len(sys.argv) > 3 and sys.argv[3] == "sanitized":
            print("ok: %d controls, Tab order %r; Enter not pressed (the web engine under the sanitizer)"
                  % (len(buttons), order))
            return
        subprocess.run(["xdotool", "key", "Return"], env=env, timeout=20)
        message = "you need internet connection" if gated else "INTRODUCTION"
        pump(20, lambda: any(t.startswith("object:text-changed:insert") and message in d for t, _, d in heard))
        if not any(t.startswith("object:text-changed:insert") and message in d for t, _, d in heard):
            fail("%r was not announced; heard %r, children %r" % (message, heard, described()))
        label = "label: you need internet connection " if gated else "label: INTRODUCTION"
        if label not in [x.split("\n")[0] for x in described()]:
            fail("%r is not a label among %r" % (label, described()))
        if os.path.exists(os.path.join(work, "opened")):
            fail("a browser was opened")
        print("ok: %d controls, Tab order %r, %r announced" % (len(buttons), order, message))
    finally:
        stop_all(procs, work)


if __name__ == "__main__":
    main()
