#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Fails when a folder of src/ includes a header or links a library of a higher floor, or
installs a process-wide callback of a lower floor (a hook through which that floor would call
up into this one unseen: the callback belongs with the call instead).

Floors, from the ground: os, text, web, core, lookup and files, qt_text and qt_jobs, player,
gui and cli.
Each folder may use only the folders listed for it below (and itself)."""
import pathlib
import re
import sys

ALLOWED = {
    "os": set(),
    "text": {"os"},
    "web": {"os", "text"},
    "core": {"os", "text", "web"},
    "lookup": {"os", "text", "web", "core"},
    "files": {"os", "text", "web", "core"},
    "qt_text": {"os", "text"},
    "qt_jobs": {"os"},
    "player": {"os", "text", "web", "core", "files", "qt_text", "qt_jobs"},
    "gui": {"os", "text", "web", "core", "lookup", "files", "qt_text", "qt_jobs", "player"},
    "cli": {"os", "text", "web", "core", "lookup", "files"},
}
# Libraries by the folder that builds them.
LIBRARY_FLOOR = {
    "zevo_os": "os",
    "zevo_text": "text",
    "zevo_web": "web",
    "zevo_core": "core",
    "zevo_lookup": "lookup",
    "zevo_files": "files",
    "zevo_qt_text": "qt_text",
    "zevo_qt_jobs": "qt_jobs",
    "zevo_player_core": "player",
    "zevo_player": "player",
    "zevo_qt_media_player": "player",
    "zevo_media_player": "player",
    "zevo_gui": "gui",
    "zevo_cli": "cli",
}
# Qt modules a floor may link: only the widget floors see widgets.
QT_WIDGETS = {"player", "gui"}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/[^"]+"', re.M)
# A type that names a callback: std::function, or an alias of it.
CALLBACK_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*std::function\b")
# A free function (declared at namespace level, unindented) that sets, installs or registers
# something; it is a hook when one of its parameters is a callback.
SETTER = re.compile(r"^(?:inline\s+|extern\s+)?void\s+((?:Set|Install|Register)\w*)\s*\(([^)]*)\)",
                    re.M)


def find_hooks(src: pathlib.Path) -> dict[str, str]:
    """Process-wide callback setters by name, with the floor that declares them."""
    hooks = {}
    for folder in (p for p in src.iterdir() if p.is_dir()):
        headers = [path.read_text(encoding="utf-8") for path in folder.rglob("*.h")]
        aliases = {"std::function"}
        for text in headers:
            aliases.update(CALLBACK_ALIAS.findall(text))
        for text in headers:
            for name, params in SETTER.findall(text):
                if "(*" in params or any(re.search(rf"{re.escape(a)}\b", params) for a in aliases):
                    hooks[name] = folder.name
    return hooks


def check(src: pathlib.Path) -> list[str]:
    faults = []
    hooks = find_hooks(src)
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in ALLOWED:
            faults.append(f"src/{folder}: a folder with no floor; add it to {__file__}")
            continue
        allowed = ALLOWED[folder] | {folder}
        for path in sorted((src / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                text = path.read_text(encoding="utf-8")
                for m in INCLUDE.finditer(text):
                    used = m.group(1)
                    if used in ALLOWED and used not in allowed:
                        faults.append(f"{path.relative_to(src.parent)}: includes {used}/, "
                                      f"a floor above {folder}/")
                for name, floor in sorted(hooks.items()):
                    if floor != folder and re.search(rf"\b{name}\s*\(", text):
                        faults.append(f"{path.relative_to(src.parent)}: installs {name}, a "
                                      f"process-wide callback of {floor}/ that calls up into "
                                      f"{folder}/; pass the callback with the call")
            elif path.name == "CMakeLists.txt":
                text = path.read_text(encoding="utf-8")
                for lib, floor in LIBRARY_FLOOR.items():
                    if floor not in allowed and re.search(rf"\b{lib}\b", text):
                        faults.append(f"{path.relative_to(src.parent)}: links {lib}, "
                                      f"a floor above {folder}/")
                if folder not in QT_WIDGETS and re.search(r"Qt6::Widgets", text):
                    faults.append(f"{path.relative_to(src.parent)}: links Qt Widgets")
    return faults


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    print(f"floors: {len(faults)} fault(s) in {src}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
