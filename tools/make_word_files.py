#!/usr/bin/env python3
"""Writes the bundled word files examples/res_word.txt and examples/win_res.txt.

The words live in tools/words/*.list, grouped by header with '#' comments,
one word per line. A word ending in '*' is a prefix (a wildcard) that
reserves every name beginning with it.

Vorn stores the words of a word file in an unbalanced binary search tree,
inserting them in file order, and a lookup follows a single path from the
root. So the order of the file matters twice over:

  * a prefix word only reserves the names whose search path passes through
    its node, so no word of its family may sit above it in the tree;
  * the tree is only as shallow as the file order makes it.

Both are met by treating every prefix family as one key (the prefix itself),
dropping the explicit words a prefix already covers, sorting the keys and
writing them in the breadth-first order of a balanced tree over the sorted
keys: median first, then the medians of each half, and so on.

Usage:
  tools/make_word_files.py           rewrite the files in examples/
  tools/make_word_files.py --check   exit 1 when a file in examples/ is stale
"""

import argparse
import collections
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# A word is a C identifier, optionally ending in the '*' of a prefix.
WORD_RE = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\*?")

FORMAT_NOTES = """\
*
* Format: one word per line. A line whose first character is '*' is a
* comment. A '*' after the first character of a word makes the word a
* prefix: FLT_* reserves FLT_MAX, FLT_DIG and every other name that begins
* with FLT_ (characters after the '*' are ignored). Blanks and tabs are part
* of a word, so a line holds the word and nothing else: no trailing blanks,
* and no empty lines (an empty line is an empty word).
*
* Vorn stores the words in a search tree in the order of this file, and a
* prefix only covers the names whose search passes through it. This file
* is ordered for a balanced tree, with each prefix above all of its
* family. It is written by tools/make_word_files.py from
* {source}: change the list and rerun the script rather
* than editing this file.
* A word added by hand goes at the end; a prefix added at the end may miss
* names that sort next to other words of the file.
"""

OUTPUTS = [
    (
        "tools/words/res_word.list",
        "examples/res_word.txt",
        """\
* res_word.txt: names Vorn never cross-references. The keywords of C from
* C89 to C23, the preprocessor's words and predefined macros, and the
* functions, macros and types of the C standard library headers.
""",
    ),
    (
        "tools/words/win_res.list",
        "examples/win_res.txt",
        """\
* win_res.txt: names of the Windows API that Vorn leaves out of its
* cross-reference when run with -m (window, message, GDI, dialog, resource
* and kernel functions, handle and message types, and constant families).
""",
    ),
]


class ListError(Exception):
    pass


def read_list(path):
    """Returns the words of a list file in order, without duplicates."""
    words = []
    seen = set()
    errors = []
    with open(path, encoding="ascii", newline="") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n")
            if line.strip() == "" or line.lstrip().startswith("#"):
                continue
            word = line.strip()
            where = f"{path.relative_to(ROOT)}:{number}"
            if any(c in word for c in " \t\r\n\v\f"):
                errors.append(f"{where}: blank inside word {word!r}")
            elif not WORD_RE.fullmatch(word):
                errors.append(f"{where}: not an identifier or a prefix: {word!r}")
            elif word not in seen:
                seen.add(word)
                words.append(word)
    if errors:
        raise ListError("\n".join(errors))
    return words


def tree_keys(words):
    """Keys of the tree: the prefixes, and the explicit words none covers.

    A prefix covered by a shorter prefix is dropped as well. Keys are
    returned sorted; a prefix key is spelt without its '*'.
    """
    prefixes = []
    for prefix in sorted(w[:-1] for w in words if w.endswith("*")):
        # Sorted order puts a covering prefix before the prefixes it covers.
        if not any(prefix.startswith(p) for p in prefixes):
            prefixes.append(prefix)
    explicit = [w for w in words if not w.endswith("*")]
    kept = [w for w in explicit if not any(w.startswith(p) for p in prefixes)]
    keys = [(p, True) for p in prefixes] + [(w, False) for w in kept]
    keys.sort(key=lambda k: k[0].encode("ascii"))
    return keys


def balanced_order(keys):
    """Breadth-first order of the balanced search tree over sorted keys."""
    order = []
    ranges = collections.deque([(0, len(keys))])
    while ranges:
        lo, hi = ranges.popleft()
        if lo >= hi:
            continue
        mid = (lo + hi) // 2
        order.append(keys[mid])
        ranges.append((lo, mid))
        ranges.append((mid + 1, hi))
    return order


def render(source, header, words):
    lines = [text + "*" if is_prefix else text
             for text, is_prefix in balanced_order(tree_keys(words))]
    return header + FORMAT_NOTES.format(source=source) + "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="report stale files instead of writing them")
    args = parser.parse_args()

    stale = []
    for source, target, header in OUTPUTS:
        try:
            words = read_list(ROOT / source)
        except ListError as e:
            print(e, file=sys.stderr)
            return 2
        text = render(source, header, words)
        path = ROOT / target
        if args.check:
            if not path.exists() or path.read_bytes() != text.encode("ascii"):
                stale.append(target)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(text.encode("ascii"))
    if stale:
        print("stale, rerun tools/make_word_files.py: " + ", ".join(stale),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
