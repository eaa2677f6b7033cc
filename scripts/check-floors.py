#!/usr/bin/env python3
"""Fails when a folder of src/ includes a header or links a library of a higher floor.

Floors, from the ground: text, web, core, lookup and files, qt_text, player, gui and cli.
Each folder may use only the folders listed for it below (and itself)."""
import pathlib
import re
import sys

ALLOWED = {
    "text": set(),
    "web": {"text"},
    "core": {"text", "web"},
    "lookup": {"text", "web", "core"},
    "files": {"text", "web", "core"},
    "qt_text": {"text"},
    "player": {"text", "web", "core", "files", "qt_text"},
    "gui": {"text", "web", "core", "lookup", "files", "qt_text", "player"},
    "cli": {"text", "web", "core", "lookup", "files"},
}
# Libraries by the folder that builds them.
LIBRARY_FLOOR = {
    "zevo_text": "text",
    "zevo_web": "web",
    "zevo_core": "core",
    "zevo_lookup": "lookup",
    "zevo_files": "files",
    "zevo_qt_text": "qt_text",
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


def check(src: pathlib.Path) -> list[str]:
    faults = []
    folders = sorted(p.name for p in src.iterdir() if p.is_dir())
    for folder in folders:
        if folder not in ALLOWED:
            faults.append(f"src/{folder}: a folder with no floor; add it to {__file__}")
            continue
        allowed = ALLOWED[folder] | {folder}
        for path in sorted((src / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                for m in INCLUDE.finditer(path.read_text(encoding="utf-8")):
                    used = m.group(1)
                    if used in ALLOWED and used not in allowed:
                        faults.append(f"{path.relative_to(src.parent)}: includes {used}/, "
                                      f"a floor above {folder}/")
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
