#!/usr/bin/python3
"""The real application heard through the real screen reader: the binary on a
virtual display with a private session bus and accessibility bus, Orca with
its debug log, and keys sent as a pupil would. What Orca speaks is what its
log shows as "SPEECH OUTPUT" lines.

The path: Tab to "Enter the lessons", Enter (the availability check is
answered by this test, inside a private network, user and mount namespace
where the check's host is this machine and this test's certificate authority
is the only one trusted), continue, Tab to "Qualitative", Enter: the lesson's
first words are spoken. Then to the heating page, where a tube carried onto
the flame by the keyboard is spoken as put down on the flame and its
observation is spoken.

Usage: orca_check.py SALTLAB_BINARY CHECK_URL. Exits 77 (skipped) with a
message where Orca, speech-dispatcher, the buses or the namespaces are
missing."""

import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_check import start_buses, start_display, stop_all  # noqa: E402

SKIP = 77
INSIDE = "SALTLAB_ORCA_CHECK_INSIDE"


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, timeout=60, **kw)


class Check(BaseHTTPRequestHandler):
    """The availability check's address: any page answers."""

    def do_HEAD(self):
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.do_HEAD()

    def log_message(self, *args):
        pass


def serve_check(url, work):
    """Answers `url` on this machine: its host is pointed here and, for
    https, a certificate from an authority made now is the only one trusted."""
    parts = urllib.parse.urlsplit(url)
    host, secure = parts.hostname, parts.scheme == "https"
    port = parts.port or (443 if secure else 80)
    if host not in ("127.0.0.1", "localhost"):
        with open(os.path.join(work, "hosts"), "w") as f:
            f.write("127.0.0.1 localhost %s\n" % host)
        if run(["mount", "--bind", os.path.join(work, "hosts"), "/etc/hosts"]).returncode != 0:
            skip("cannot put the check's host in /etc/hosts inside the namespace")
    server = ThreadingHTTPServer(("127.0.0.1", port), Check)
    if secure:
        ca, certs = os.path.join(work, "ca"), os.path.join(work, "certs")
        os.mkdir(ca)
        os.mkdir(certs)
        k = lambda name: os.path.join(ca, name)  # noqa: E731
        steps = [
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=saltlab test",
             "-keyout", k("ca.key"), "-out", k("ca.pem")],
            ["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + host, "-keyout", k("host.key"),
             "-out", k("host.csr")],
        ]
        for s in steps:
            if run(s).returncode != 0:
                fail("openssl failed: %r" % s)
        with open(k("ext"), "w") as f:
            f.write("subjectAltName=DNS:%s\n" % host)
        if run(["openssl", "x509", "-req", "-in", k("host.csr"), "-CA", k("ca.pem"), "-CAkey", k("ca.key"),
                "-CAcreateserial", "-days", "2", "-extfile", k("ext"), "-out", k("host.pem")]).returncode != 0:
            fail("openssl could not sign the host's certificate")
        digest = run(["openssl", "x509", "-hash", "-noout", "-in", k("ca.pem")]).stdout.decode().strip()
        shutil.copy(k("ca.pem"), os.path.join(certs, digest + ".0"))
        shutil.copy(k("ca.pem"), os.path.join(certs, "saltlab-test.pem"))
        if run(["mount", "--bind", certs, "/etc/ssl/certs"]).returncode != 0:
            skip("cannot replace the trusted certificates inside the namespace")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(k("host.pem"), k("host.key"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def speech_config(work):
    """No sound card here: ALSA's null device, and speech-dispatcher told to
    use ALSA (else Orca waits for audio for ever)."""
    with open(os.path.join(work, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
    conf = os.path.join(work, ".config", "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", conf)
    with open(os.path.join(conf, "speechd.conf"), "a") as f:
        f.write('\nAudioOutputMethod "alsa"\n')


class Orca:
    """Orca's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path

    def spoken(self):
        """Each spoken text, its lines joined by spaces."""
        try:
            with open(self.path, errors="replace") as f:
                log = f.read()
        except OSError:
            return []
        # The text, then the voice's settings; a text may take several lines.
        said = re.findall(r"SPEECH OUTPUT: '(.*?)'\s*\{'", log, re.S)
        return [" ".join(s.split()) for s in said]

    def wait_for(self, words, seconds=30, since=0, nudge=lambda: None):
        """Orca writes its log in blocks: `nudge` makes it log more."""
        end = time.time() + seconds
        while time.time() < end:
            if any(words in line for line in self.spoken()[since:]):
                return True
            nudge()
            time.sleep(0.3)
        return False


def inside(binary, check_url):
    # Loopback only; the serverless classroom's multicast goes over it too.
    if run(["ip", "link", "set", "lo", "up", "multicast", "on"]).returncode != 0:
        skip("cannot bring up loopback in the private network")
    run(["ip", "route", "add", "224.0.0.0/4", "dev", "lo"])
    work = tempfile.mkdtemp(prefix="saltlab-orca-")
    os.chmod(work, 0o700)
    procs = []

    def start(argv, env, **kw):
        p = subprocess.Popen(argv, env=env, start_new_session=True, **kw)
        procs.append(p)
        return p

    try:
        if check_url:  # without one, the lessons open without a check
            serve_check(check_url, work)
        speech_config(work)
        env = dict(os.environ)
        env.update(HOME=work, XDG_RUNTIME_DIR=work, XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_CONFIG_HOME=os.path.join(work, ".config"), XDG_DATA_HOME=os.path.join(work, "data"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop(INSIDE, None)
        number = start_display(env, procs)
        if number is None:
            fail("Xvfb did not start")
        env["DISPLAY"] = ":" + str(number)
        start_buses(env, start)

        log = os.path.join(work, "orca.log")
        start(["orca", "-d", "braille", "-d", "braille-monitor", "--debug-file=" + log], env,
              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        orca = Orca(log)

        bindir = os.path.join(work, "bin")
        os.mkdir(bindir)
        with open(os.path.join(bindir, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
        appenv = dict(env, PATH=bindir + ":" + env.get("PATH", ""), QT_QPA_PLATFORM="xcb",
                      QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
        applog = open(os.path.join(work, "app.log"), "w")
        start([binary], appenv, stdout=applog, stderr=applog)
        winid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^saltlab$"], env=env,
                               capture_output=True, timeout=30).stdout.decode().split()
        if not winid:
            fail("no saltlab window on the display")
        subprocess.run(["xdotool", "windowfocus", "--sync", winid[0]], env=env, timeout=20)

        def keys(*names, pause=0.4):
            for n in names:
                subprocess.run(["xdotool", "key", n], env=env, timeout=20)
                time.sleep(pause)

        def expect(words, what, seconds=30, since=0):
            if not orca.wait_for(words, seconds, since, nudge=lambda: keys("shift", pause=0)):
                fail("%s: Orca never spoke %r; it spoke %r" % (what, words, orca.spoken()[-30:]))

        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                          HOME=work, XDG_RUNTIME_DIR=work)
        import pyatspi

        def window():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "saltlab" and a.childCount:
                    return a.getChildAtIndex(0)
            return None

        def children():
            try:
                w = window()
                return [c for c in (w.getChildAtIndex(k) for k in range(w.childCount)) if c is not None]
            except Exception:
                return []

        def focused_name():
            """The focused child of the application's window, through the bus."""
            for c in children():
                try:
                    if c.getState().contains(pyatspi.STATE_FOCUSED):
                        return c.name
                except Exception:
                    pass
            return None

        def middle(name):
            for c in children():
                if c.name == name:
                    x, y, w, h = c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    return x + w / 2, y + h / 2
            fail("nothing called %r among %r" % (name, [c.name for c in children()]))

        def carry(name, onto, dy=0):
            """Carries the focused `name` by keyboard until its middle is
            `dy` stage units under the middle of `onto` (the window shows the
            640 by 400 stage at the display's scale), and puts it down."""
            scale = window().queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] / 640
            (x0, y0), (x1, y1) = middle(name), middle(onto)
            keys("space")
            for axis, d in (("Right", (x1 - x0) / scale), ("Down", (y1 - y0) / scale + dy)):
                back = {"Right": "Left", "Down": "Up"}[axis]
                step = axis if d > 0 else back
                n = int(round(abs(d) / 5))
                keys(*["shift+" + step] * (n // 5), pause=0.15)
                keys(*[step] * (n % 5), pause=0.15)
            keys("space")

        def tab_to(words, limit=60):
            """Tab until the focused control is called `words`, once it is
            there (a slow machine opens a page late)."""
            end = time.time() + 90
            while time.time() < end and not any(words in (c.name or "") for c in children()):
                time.sleep(0.3)
            for _ in range(limit):
                if words in (focused_name() or ""):
                    return
                keys("Tab", pause=0.3)
            fail("Tab never reached %r (focus on %r)" % (words, focused_name()))

        # Orca is ready once it says so.
        if not orca.wait_for("Screen reader on", 60):
            fail("Orca never started; it spoke %r" % orca.spoken())
        time.sleep(2)
        steps = os.environ.get("SALTLAB_ORCA_STEPS")
        # A developer's own keys, for trying things: "to:NAME" Tabs to a
        # control, "carry:NAME>ONTO@DY" carries one, "KEY*N" presses a key.
        if steps:
            for s in steps.split(";"):
                if s.startswith("to:"):
                    tab_to(s[3:])
                elif s.startswith("carry:"):
                    what, onto = s[6:].split(">")
                    onto, _, dy = onto.partition("@")
                    carry(what, onto, float(dy or 0))
                else:
                    name, _, times = s.partition("*")
                    keys(*[name] * int(times or 1), pause=0.6)
            for _ in range(10):
                keys("shift", pause=0.3)
            print("\n".join(orca.spoken()))
            print(open(os.path.join(work, "app.log")).read()[-3000:])
            return
        # The lesson of the first topic, as it opens.
        tab_to("Enter the lessons")
        keys("Return")
        tab_to("continue")
        keys("Return")
        expect("notification INTRODUCTION", "the introduction's title")
        tab_to("Qualitative")
        heard = len(orca.spoken())
        keys("Return")
        expect("Qualitative analysis is used to identify the ions", "the lesson", since=heard)
        # A tube of the heating page carried onto the flame: where it went,
        # then what it shows.
        keys("Return")
        tab_to("next page")
        keys("Return")
        expect("sample heating of same salts", "the heating page's title")
        tab_to("carbonate salt samples")
        keys("Return")
        tab_to("zinc carbonate tube")
        heard = len(orca.spoken())
        carry("zinc carbonate tube", "Bunsen burner")
        expect("picked up zinc carbonate tube", "the pick-up", since=heard)
        expect("put down zinc carbonate tube on Bunsen burner", "the put-down", since=heard)
        expect("the white solid decomposes when strongly heated", "the observation", since=heard)
        print("ok: Orca spoke the lesson, the carry and the observation")
    finally:
        stop_all(procs, work)


def main():
    if len(sys.argv) != 3 or not os.access(sys.argv[1], os.X_OK) or (
            sys.argv[2] and not urllib.parse.urlsplit(sys.argv[2]).hostname):
        fail("usage: orca_check.py SALTLAB_BINARY CHECK_URL")
    binary, check_url = sys.argv[1], sys.argv[2]
    if os.environ.get("SALTLAB_SANITIZED") == "1":
        # The lessons open the web panel, whose engine's own code fails the
        # sanitizer's new/delete size check.
        skip("the web engine library trips AddressSanitizer inside its own code")
    if os.environ.get(INSIDE):
        inside(binary, check_url)
        return
    for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool", "orca", "speech-dispatcher", "unshare", "ip",
                 "mount", "openssl"):
        if not shutil.which(tool):
            skip("needs %s" % tool)
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        skip("needs at-spi2-core (the accessibility bus)")
    try:
        import pyatspi  # noqa: F401
    except ImportError as e:
        skip("needs python3-pyatspi (%s)" % e)
    # A private network (nothing leaves this machine, the check's port is
    # free), and a mount namespace for the hosts file and trusted authorities.
    probe = run(["unshare", "--user", "--map-root-user", "--net", "--mount", "true"])
    if probe.returncode != 0:
        skip("no private namespaces may be made here: " + probe.stderr.decode().strip())
    child = subprocess.run(["unshare", "--user", "--map-root-user", "--net", "--mount", sys.executable,
                            os.path.abspath(__file__), binary, check_url], env=dict(os.environ, **{INSIDE: "1"}))
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
