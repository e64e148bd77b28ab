#!/usr/bin/env python3
"""Fails when the product's own files include upward across its layers.

Usage: check_layers.py [SOURCE_DIR]

Each folder of the program has a level; a file may include files of its own
folder and of folders of a lower level, never of its own level's other
folders or of a higher one. Only the #include "..." lines are read.
"""

import os
import re
import sys

# Lowest first. Folders on one level are peers and include nothing of each
# other: the reports and the site are two writers over the same store.
LEVELS = [
    ["platform"],
    ["words", "symbols"],
    ["scanner"],
    ["reports", "site"],
    ["driver"],
]
LEVEL = {folder: n for n, folders in enumerate(LEVELS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def edges(root):
    for folder in sorted(LEVEL):
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for dirpath, _, names in os.walk(path):
            for name in sorted(names):
                if not name.endswith((".h", ".cc")):
                    continue
                source = os.path.join(dirpath, name)
                with open(source, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield folder, os.path.relpath(source, root), number, m.group(1)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    bad = []
    for folder, source, number, target in edges(root):
        target_folder = target.split("/", 1)[0] if "/" in target else folder
        if target_folder == folder:
            continue
        if target_folder not in LEVEL:
            bad.append(f"{source}:{number}: includes {target}, which is no part of the program")
        elif LEVEL[target_folder] >= LEVEL[folder]:
            bad.append(f"{source}:{number}: includes {target} ({target_folder} is not below {folder})")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
