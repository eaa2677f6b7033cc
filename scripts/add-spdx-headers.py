#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the licence lines at the top of every tracked source file that has none yet.

    scripts/add-spdx-headers.py [--check]

Files that cannot carry a comment (pictures, sounds, the fuzzers' corpus, test data) are
described in .reuse/dep5 instead; `reuse lint` (run by the package check) checks the whole.
"""
import subprocess
import sys
from pathlib import Path

# Split, so that the licence tools do not read these as this file's own lines.
COPYRIGHT = "SPDX-FileCopyright" "Text: 2026 zevo developers"
LICENCE = "SPDX-License-" "Identifier: GPL-3.0-or-later"
# The AppStream metadata is under the permissive licence software centres ask of it.
OTHER_LICENCES = {"assets/zevo.metainfo.xml": "SPDX-License-" "Identifier: FSFAP"}

HASH_NAMES = {"CMakeLists.txt", "run", "test", ".gitignore", ".clang-format", "_zevo-cli",
              "lintian-overrides"}
HASH_SUFFIXES = {".cmake", ".sh", ".py", ".bash", ".fish", ".supp", ".desktop"}


def style(path: Path):
    if path.suffix in {".cpp", ".h", ".c"}:
        return "//"
    if path.name in HASH_NAMES or path.suffix in HASH_SUFFIXES:
        return "#"
    if path.suffix == ".1":
        return '.\\"'
    if path.suffix in {".xml", ".svg"}:
        return "<!--"
    return None


def header(mark, licence):
    if mark == "<!--":
        return [f"<!-- {COPYRIGHT} -->", f"<!-- {licence} -->"]
    return [f"{mark} {COPYRIGHT}", f"{mark} {licence}"]


def kept_first_lines(lines):
    """Lines that must stay first: a #! line, zsh's #compdef, an XML declaration."""
    count = 0
    while count < len(lines) and (lines[count].startswith(("#!", "#compdef", "<?xml"))):
        count += 1
    return count


def main():
    check = "--check" in sys.argv[1:]
    root = Path(__file__).resolve().parent.parent
    names = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True,
                           capture_output=True).stdout.decode().split("\0")
    missing = []
    for name in filter(None, names):
        path = root / name
        mark = style(path)
        if mark is None or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8")
        licence = OTHER_LICENCES.get(name, LICENCE)
        if licence in text[:600]:
            continue
        missing.append(name)
        if check:
            continue
        lines = text.split("\n")
        first = kept_first_lines(lines)
        block = header(mark, licence)
        # A blank line parts the licence from the file's own opening comment or code.
        new = lines[:first] + block + ([""] if mark != '.\\"' else []) + lines[first:]
        path.write_text("\n".join(new), encoding="utf-8")
    if check and missing:
        print("no licence lines:", *missing, sep="\n  ")
        return 1
    print("every source file has its licence lines" if check
          else f"licence lines added to {len(missing)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
