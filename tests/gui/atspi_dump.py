#!/usr/bin/python3
"""Both windows as the desktop's accessibility bus (AT-SPI, at-spi2-core) shows them to a
screen reader, read with pyatspi: starts an X server (Xvfb), the accessibility bus and the
probe program (both windows, the preview paused at 1:5 of 3:5), dumps what the bus says and
checks it: each window a "frame" under its title, the slider "播放位置" with the place in the
song as its text, also after a screen reader moved it.

  atspi_dump.py PROBE        run inside a private session bus (dbus-run-session)

Exits 77 (skipped) when the session bus, Xvfb, at-spi2-core or pyatspi is missing."""

import os
import select
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
DEADLINE_S = 20


def skip(why):
    print("skipped:", why)
    sys.exit(SKIP)


def wait_for(check, what, seconds=DEADLINE_S):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def start_x_server(children):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    children.append(server)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    if not display:
        raise RuntimeError("Xvfb gave no display")
    return ":" + display


def session_bus_has(name):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                          Gio.DBusCallFlags.NONE, 2000, None)
    return reply.unpack()[0]


def dump(accessible, depth=0, lines=None):
    lines = [] if lines is None else lines
    line = "%s%s %r" % ("  " * depth, accessible.getRoleName(), accessible.name)
    if accessible.description:
        line += " description=%r" % accessible.description
    try:
        value = accessible.queryValue()
        line += " value=%g (%g to %g)" % (value.currentValue, value.minimumValue, value.maximumValue)
    except NotImplementedError:
        pass
    lines.append(line)
    for child in accessible:
        if child is not None:
            dump(child, depth + 1, lines)
    return lines


def find(accessible, role, name):
    if accessible.getRoleName() == role and accessible.name == name:
        return accessible
    for child in accessible:
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def check(probe_pid):
    import pyatspi

    def probe_app():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == probe_pid and app.childCount >= 2:
                return app
        return None

    app = wait_for(probe_app, "the probe on the accessibility bus")
    print("\n".join(dump(app)))
    failures = []
    windows = [(child.getRoleName(), child.name) for child in app]
    for title in ("芷檀音乐V2.2", "周杰伦 - 晴天"):
        if ("frame", title) not in windows:
            failures.append("no frame %r among the windows %r" % (title, windows))
    slider = find(app, "slider", "播放位置")
    if slider is None:
        failures.append("no slider 播放位置")
        return failures
    if slider.description != "1:5":
        failures.append("the slider reads %r, not the place 1:5" % slider.description)
    # A screen reader moves the slider: the window seeks, and the place reads anew.
    slider.queryValue().currentValue = 100
    try:
        wait_for(lambda: slider.description == "1:40", "the slider's place after a move", 5)
    except RuntimeError:
        failures.append("after a move to 100 the slider reads %r, not 1:40" % slider.description)
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus")
    if not shutil.which("Xvfb"):
        skip("no Xvfb")
    if not os.access(LAUNCHER, os.X_OK):
        skip("no at-spi2-core")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401  (checked here, used once the bus runs)
    except (ImportError, ValueError) as error:
        skip("no pyatspi: %s" % error)

    children = []
    try:
        env = dict(os.environ, DISPLAY=start_x_server(children))
        children.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True))
        wait_for(lambda: session_bus_has("org.a11y.Bus"), "the accessibility bus")
        probe_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        probe = subprocess.Popen([sys.argv[1]], env=probe_env, stdout=subprocess.PIPE,
                                 start_new_session=True, text=True)
        children.append(probe)
        started, _, _ = select.select([probe.stdout], [], [], DEADLINE_S)
        if not started or probe.stdout.readline().strip() != "ready":
            raise RuntimeError("the probe did not start")
        failures = check(probe.pid)
    finally:
        for child in reversed(children):
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the windows are frames and the slider reads the place in the song")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
