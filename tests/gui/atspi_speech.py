#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader is told on the keyboard road, heard on the desktop's accessibility
bus (AT-SPI) as Orca hears it: the probe's windows under Xvfb (see atspi_dump.py), driven
step by step through the probe's commands, with the events of each step checked: the focus
on a row when the list gets it, new statuses of the current row and the end of a download
elsewhere announced, no cell focused once Tab has left the list, the quality group's name,
the menu on its first entry and the focus back on the row after it, the search box named
before it empties, the preview's title announced, its button's state and Escape closing it.

  atspi_speech.py PROBE      run inside a private session bus (dbus-run-session)

Exits 77 (skipped) when the session bus, Xvfb, at-spi2-core or pyatspi is missing."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_dump as harness  # noqa: E402

STEP_S = 5
EVENTS = ["object:state-changed:focused", "object:state-changed:showing", "object:announcement",
          "object:property-change:accessible-name", "object:text-changed:delete",
          "object:property-change:accessible-description"]


class Heard:
    """The events of the probe, as (type, role, name, detail1), in order."""

    def __init__(self, probe):
        from gi.repository import Atspi
        self.probe = probe
        self.events = []
        self.listener = Atspi.EventListener.new(self.record)
        for kind in EVENTS:
            self.listener.register(kind)

    def record(self, event):
        source = event.source
        try:
            if source is None or source.get_process_id() != self.probe.pid:
                return
            name = source.name
            if event.type == "object:announcement":
                name = event.any_data if isinstance(event.any_data, str) else name
            self.events.append((event.type, source.getRoleName(), name, event.detail1, source))
        except Exception:  # an object gone before it was read
            pass

    def pump(self, seconds):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def step(self, command, done):
        """Sends the command and listens until done(events) holds (or STEP_S passed)."""
        self.pump(0.3)
        self.events = []
        self.probe.stdin.write(command + "\n")
        self.probe.stdin.flush()
        end = time.monotonic() + STEP_S
        while time.monotonic() < end:
            self.pump(0.05)
            if done(self.events):
                self.pump(0.3)  # what follows at once belongs to the step too
                return True
        return False

    def close(self):
        for kind in EVENTS:
            self.listener.deregister(kind)


def announced(events):
    """What was announced: notifications that appeared, announcements."""
    return [name for kind, role, name, detail, _ in events
            if (kind == "object:state-changed:showing" and role == "notification" and detail)
            or kind == "object:announcement"]


def focused(events):
    return [(role, name, source) for kind, role, name, detail, source in events
            if kind == "object:state-changed:focused" and detail == 1]


def row_of(cell):
    table = cell.parent
    return table.queryTable().getRowAtIndex(cell.getIndexInParent())


def focus_on_row(row):
    def check(events):
        cells = [source for role, _, source in focused(events) if role == "table cell"]
        last = focused(events)[-1] if focused(events) else None
        return bool(cells) and last[0] == "table cell" and row_of(last[2]) == row
    return check


def says(text):
    return lambda events: text in announced(events)


def check(probe):
    import pyatspi
    app = harness.probe_app(probe)
    table = harness.find(app, "table", "歌曲列表")
    heard = Heard(probe)
    failures = []

    def focused_cells():
        shape = table.queryTable()
        return [(row, column) for row in range(shape.nRows) for column in range(shape.nColumns)
                if shape.getAccessibleAt(row, column).getState().contains(pyatspi.STATE_FOCUSED)]

    # (what the user does, probe command, what must be heard)
    steps = [
        ("Tab into the list: the first row", "focus list", focus_on_row(0)),
        ("Down: the second row", "key down", focus_on_row(1)),
        ("a resolution starts in the row", "status 1 歌曲获取中...", says("歌曲获取中...")),
        ("its address arrives", "status 1 http://media.test/2.mp3", says("歌曲地址已获取")),
        ("a download ends in another row", "status 0 下载成功", says("晴天 下载成功")),
        ("Tab out of the list: 标准", "key tab",
         lambda events: bool(focused(events)) and focused(events)[-1][:2] == ("radio button", "标准")),
        ("Shift+Tab back: the row left", "key backtab", focus_on_row(1)),
        ("the Menu key: the menu says its name and is on its first entry", "key menu",
         lambda events: "菜单" in announced(events) and any(
             role == "menu item" and name == "试听歌曲" and source.parent.name == "菜单"
             for role, name, source in focused(events))),
        ("Escape leaves the menu: the row again", "key escape", focus_on_row(1)),
    ]
    for what, command, done in steps:
        if not heard.step(command, done):
            failures.append("%s: heard %r" % (what, [event[:4] for event in heard.events]))
        if what.startswith("Tab out") and focused_cells():
            failures.append("after Tab out of the list the cells %r claim the focus" % focused_cells())

    # The row's cell itself is renamed for readers that follow it.
    if not heard.step("status 1 歌曲下载中...", lambda events: any(
            kind == "object:property-change:accessible-name" and role == "table cell"
            and name == "歌曲下载中..." for kind, role, name, _, _ in events)):
        failures.append("the status cell of the current row was not renamed: %r"
                        % [event[:4] for event in heard.events])

    # The quality marks are the group 音质选择.
    for mark in ("标准", "高品"):
        radio = harness.find(app, "radio button", mark)
        labels = [relation.getTarget(0).name for relation in radio.getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        if labels != ["音质选择"]:
            failures.append("the mark %s is labelled by %r" % (mark, labels))

    # The search box: named as focused, with no word of its text going before that, and
    # empty when the reader reads it.
    def box_heard(events):
        return [kind for kind, role, name, detail, _ in events
                if name == "输入歌曲/歌手" and (kind == "object:text-changed:delete"
                                               or (kind.endswith("focused") and detail == 1))]
    if not heard.step("focus search", lambda events: bool(box_heard(events))) \
            or box_heard(heard.events)[0] != "object:state-changed:focused":
        failures.append("the search box told %r" % box_heard(heard.events))
    box = harness.find(app, "text", "输入歌曲/歌手")
    if box is None or box.queryText().characterCount != 0:
        failures.append("the search box was not empty when focused")

    # The preview: its title announced, the button's state, Escape closing it.
    if not heard.step("preview", says("周杰伦 - 晴天")):
        failures.append("the preview's title was not announced: %r" % announced(heard.events))
    # The role's name is "push button" in older AT-SPI, "button" in newer.
    button = harness.find(app, pyatspi.Atspi.role_get_name(pyatspi.ROLE_PUSH_BUTTON), "暂停/播放")
    if button is None or button.description != "正在播放":
        failures.append("the playing preview's button says %r"
                        % (button.description if button else None))
    frame = harness.find(app, "frame", "周杰伦 - 晴天")
    heard.step("key escape", lambda events: not frame.getState().contains(pyatspi.STATE_SHOWING))
    if frame.getState().contains(pyatspi.STATE_SHOWING):
        failures.append("Escape left the preview open")
    heard.close()
    return failures


def main():
    return harness.run_probe(check, "each step of the keyboard road is told on the accessibility bus")


if __name__ == "__main__":
    sys.exit(main())
