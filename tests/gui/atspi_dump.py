#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Both windows as the desktop's accessibility bus (AT-SPI, at-spi2-core) shows them to a
screen reader, read with pyatspi: starts an X server (Xvfb), the accessibility bus and the
probe program (both windows, two songs in the list, the preview paused at 1:5 of 3:5), dumps
what the bus says and checks it: each window a "frame" under its title, the list "歌曲列表" a
table of its five shown columns with no rid or address in any cell, the cell the Down key
reaches announced as focused, the rows of a new search, the slider "播放位置" with the place in the song as its text,
also after a screen reader moved it.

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


SHOWN_COLUMNS = ["id", "歌曲名称", "歌手", "专辑", "音质选择    标准   高品"]


def check_list(app):
    """The list as a table of the shown columns, its cells without the hidden ones."""
    failures = []
    table = find(app, "table", "歌曲列表")
    if table is None:
        return ["no table 歌曲列表"]
    shape = table.queryTable()
    if (shape.nRows, shape.nColumns) != (2, 5):
        failures.append("the list has %d rows of %d columns, not 2 of 5" % (shape.nRows, shape.nColumns))
    headers = [shape.getColumnDescription(column) for column in range(shape.nColumns)]
    if headers != SHOWN_COLUMNS:
        failures.append("the list's columns are %r" % headers)
    rows = [[(cell.getRoleName(), cell.name) if cell is not None else None
             for cell in (shape.getAccessibleAt(row, column) for column in range(shape.nColumns))]
            for row in range(shape.nRows)]
    expected = [[("table cell", name) for name in ("", song, "周杰伦", "", "")]
                for song in ("晴天", "稻香")]
    if rows != expected:
        failures.append("the list's rows are %r" % rows)
    # Whatever way a reader walks the list, no child holds the rid or an address.
    for child in table:
        if child is not None and ("MUSIC_" in child.name or "://" in child.name):
            failures.append("a %s names a hidden column: %r" % (child.getRoleName(), child.name))
    return failures


def check_keyboard_focus(probe):
    """The Down key on the list's first row: the reader hears of the second row's cell."""
    from gi.repository import Atspi, GLib
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append((event.source.getRoleName(), event.source.name))

    listener = Atspi.EventListener.new(on_focus)
    listener.register("object:state-changed:focused")
    probe.stdin.write("down\n")
    probe.stdin.flush()
    context = GLib.MainContext.default()

    def reached():
        while context.iteration(False):
            pass
        return focused and focused[-1] == ("table cell", "稻香")

    try:
        wait_for(reached, "the focus on the second row", 5)
    except RuntimeError:
        return ["the Down key announced %r, not the cell 稻香" % focused]
    finally:
        listener.deregister("object:state-changed:focused")
    hidden = [name for _, name in focused if "MUSIC_" in name or "://" in name]
    return ["the focus went to hidden cells %r" % hidden] if hidden else []


def check_new_search(app, probe):
    """A search fills the list anew: the reader finds the new rows."""
    probe.stdin.write("search\n")
    probe.stdin.flush()
    table = find(app, "table", "歌曲列表")

    def refilled():
        shape = table.queryTable()
        cell = shape.getAccessibleAt(0, 1) if shape.nRows == 1 else None
        return cell is not None and cell.name == "七里香"

    try:
        wait_for(refilled, "the rows of the new search", 5)
    except RuntimeError:
        shape = table.queryTable()
        return ["after a new search the list has %d rows" % shape.nRows]
    return []


def check(probe):
    app = probe_app(probe)
    print("\n".join(dump(app)))
    failures = []
    windows = [(child.getRoleName(), child.name) for child in app]
    for title in ("芷檀音乐V2.2", "周杰伦 - 晴天"):
        if ("frame", title) not in windows:
            failures.append("no frame %r among the windows %r" % (title, windows))
    failures += check_list(app)
    failures += check_keyboard_focus(probe)
    failures += check_new_search(app, probe)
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


def run_probe(check, passed):
    """Starts Xvfb, the accessibility bus and the probe, runs check(probe) and reports what
    it found; the exit status for the test."""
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
        probe = subprocess.Popen([sys.argv[1]], env=probe_env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, start_new_session=True, text=True)
        children.append(probe)
        started, _, _ = select.select([probe.stdout], [], [], DEADLINE_S)
        if not started or probe.stdout.readline().strip() != "ready":
            raise RuntimeError("the probe did not start")
        failures = check(probe)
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
        print(passed)
    return 1 if failures else 0


def probe_app(probe):
    """The probe's application on the bus, once both its windows are there."""
    import pyatspi

    def found():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == probe.pid and app.childCount >= 2:
                return app
        return None

    return wait_for(found, "the probe on the accessibility bus")


def main():
    return run_probe(check, "the windows are frames, the list shows its five columns to the "
                            "keyboard and the slider reads the place in the song")


if __name__ == "__main__":
    sys.exit(main())
