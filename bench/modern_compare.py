#!/usr/bin/env python3
"""Compares what vorn found with what a peer tool found, for bench/modern.sh.

  modern_compare.py defs SUMMARY CTAGS
      SUMMARY: a vorn report holding the function summary; CTAGS: the lines of
      `ctags -x --_xformat='%N<TAB>%n<TAB>%F' --kinds-c=f`. Prints the counts
      of the functions ctags lists, those vorn has at the same module and
      line, those only ctags has and those only vorn has.
  modern_compare.py agree SUMMARY_A SUMMARY_B
      The definitions (name, module, line) of two vorn summaries: in both,
      only in A, only in B.
  modern_compare.py users REPORT NAME CSCOPE
      REPORT: a vorn verbose report (-x); CSCOPE: the lines of
      `cscope -L -3 NAME`. The call lines cscope lists and how many of them
      vorn has among NAME's users.
  modern_compare.py grep-calls NAME FILE...
      The lines of the files that call NAME inside braces (comments,
      literals and directive lines left out), in cscope's -L -3 form: for a
      file whose functions cscope does not find.
  modern_compare.py per-file VORN LIST DIR [OPTION...]
      Runs vorn from DIR on each file of LIST alone (-s -n and the options)
      and prints its definitions as file<TAB>name<TAB>line.
  modern_compare.py agree-files DEFAULT MODERN CTAGS
      The definitions of two per-file listings: in both, only in one, and
      how many of those ctags lists too.
  -v after the command lists the differences too (at most 40 of each).

The function summary keeps one line per name (the last definition met), so
a name that ctags finds defined more than once is counted once, and as found
when vorn's line is one of ctags' lines for it.
"""
import os
import re
import sys

SUMMARY_LINE = re.compile(r"^\{(.*)\}   :   (?:\[NONE\]| (\d+) *)   :   (.*)\(\)  \[.*\]$")
HEAD_LINE = re.compile(r"^(\S.*)\(\)  \[.*\] : \{(.*)\} : (-?\d+)$")
USERS_LINE = re.compile(r"^        \{(.{12,})\}  (.*)$")
USERS_MORE = re.compile(r"^ {24}(\d.*)$")


def read_summary(path):
    """(name, module, line) of every defined function of a vorn summary."""
    defs = set()
    in_summary = False
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            if "F U N C T I O N  S U M M A R Y" in line:
                in_summary = True
                continue
            if in_summary and line.startswith("\f"):
                break
            if not in_summary:
                continue
            m = SUMMARY_LINE.match(line)
            if m and m.group(2):
                defs.add((m.group(3), m.group(1).rstrip(), int(m.group(2))))
    return defs


def read_ctags(path):
    """name -> set of (module, line)."""
    names = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3:
                continue
            names.setdefault(parts[0], set()).add((os.path.basename(parts[2]), int(parts[1])))
    return names


def split_numbers(text):
    """Line numbers of a users line; a number of six digits fills its field
    with no blank after it, so long runs of digits are cut every six."""
    out = []
    for tok in text.split():
        while len(tok) > 6:
            out.append(int(tok[:6]))
            tok = tok[6:]
        if tok:
            out.append(int(tok))
    return out


def read_users(path, wanted):
    """(module, line) of the users of function wanted in a verbose report."""
    users = set()
    current = None
    in_users = False
    module = None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            m = HEAD_LINE.match(line)
            if m:
                current = m.group(1)
                in_users = False
                continue
            if current != wanted:
                continue
            if line.startswith("   USERS:"):
                in_users = True
                continue
            if in_users:
                m = USERS_LINE.match(line)
                if m:
                    module = m.group(1).rstrip()
                    numbers = m.group(2)
                else:
                    m = USERS_MORE.match(line)
                    if not m:
                        if line.startswith("-"):
                            break
                        continue
                    numbers = m.group(1)
                for n in split_numbers(numbers):
                    users.add((module, n))
    return users


def show(title, items, verbose):
    if not verbose:
        return
    for item in sorted(items)[:40]:
        print(f"    {title}: {item}")


def cmd_defs(args, verbose):
    vorn = read_summary(args[0])
    ctags = read_ctags(args[1])
    found = 0
    only_ctags = []
    ctags_places = set()
    for name, places in ctags.items():
        for module, line in places:
            ctags_places.add((name, module, line))
        if any((name, module, line) in vorn for module, line in places):
            found += 1
        else:
            only_ctags.append((name,) + min(places))
    only_vorn = [d for d in vorn if d not in ctags_places]
    total = len(ctags)
    pct = 100.0 * found / total if total else 100.0
    entries = sum(len(p) for p in ctags.values())
    print(f"ctags {total} ({entries} entries)  same line {found} ({pct:.1f} %)  "
          f"only ctags {len(only_ctags)}  only vorn {len(only_vorn)}")
    show("only ctags", only_ctags, verbose)
    show("only vorn", only_vorn, verbose)


def cmd_agree(args, verbose):
    a = read_summary(args[0])
    b = read_summary(args[1])
    both = len(a & b)
    union = len(a | b)
    pct = 100.0 * both / union if union else 100.0
    print(f"definitions {union}  in both {both} ({pct:.2f} %)  only first {len(a - b)}  only second {len(b - a)}")
    show("only first", a - b, verbose)
    show("only second", b - a, verbose)


def cmd_users(args, verbose):
    vorn = read_users(args[0], args[1])
    calls = set()
    with open(args[2], encoding="latin-1") as f:
        for line in f:
            parts = line.split(None, 3)
            if len(parts) >= 3 and parts[2].isdigit():
                calls.add((os.path.basename(parts[0]), int(parts[2])))
    found = len(calls & vorn)
    pct = 100.0 * found / len(calls) if calls else 100.0
    print(f"{args[1]}: call lines {len(calls)}  listed {found} ({pct:.1f} %)  other users {len(vorn - calls)}")
    show("not listed", calls - vorn, verbose)


def code_lines(text):
    """Each line of a C text as code only: comments and literals blanked,
    with its brace depth at the start and whether it is a directive."""
    out = []
    depth = 0
    i = 0
    n = len(text)
    line = []
    directive = False
    at_start = True
    start_depth = 0
    in_comment = False
    extern_depths = []
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(("".join(line), start_depth, directive))
            continued = len(line) > 0 and line[-1] == "\\"
            line = []
            directive = directive and continued
            at_start = True
            start_depth = depth
            i += 1
            continue
        if in_comment:
            if text.startswith("*/", i):
                in_comment = False
                i += 2
            else:
                i += 1
            line.append(" ")
            continue
        if text.startswith("/*", i):
            in_comment = True
            i += 2
            line.append(" ")
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" and j + 1 < n and text[j + 1] != "\n" else 1
            line.append(c + " " * max(0, min(j, n) - i - 1) + c)
            i = j + 1 if j < n and text[j] == c else j
            continue
        if at_start and c not in " \t":
            at_start = False
            if c == "#":
                directive = True
        if not directive:
            # extern "C" { ... } is no block.
            if c == "{" and re.search(r'extern\s*" *"\s*$', "".join(line)):
                extern_depths.append(depth)
            elif c == "}" and extern_depths and extern_depths[-1] == depth:
                extern_depths.pop()
            elif c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
        line.append(c)
        i += 1
    if line:
        out.append(("".join(line), start_depth, directive))
    return out


def cmd_grep_calls(args, verbose):
    """Prints, as cscope -L -3 would, the lines that call NAME inside a
    brace: for a file cscope's parser loses its way in."""
    name = args[0]
    pattern = re.compile(r"(?<![A-Za-z0-9_.>])" + re.escape(name) + r"\s*\(")
    for path in args[1:]:
        with open(path, encoding="latin-1") as f:
            text = f.read()
        for number, (code, depth, directive) in enumerate(code_lines(text), 1):
            if depth > 0 and not directive and pattern.search(code):
                print(f"{path} <unknown> {number} {code.strip()}")


def cmd_per_file(args, verbose):
    """Runs vorn (args[0]) in directory args[2] on each file of list args[1]
    alone, with -s -n and the options after, and prints each definition as
    file<TAB>name<TAB>line: one name defined in several files keeps each."""
    import concurrent.futures
    import subprocess
    vorn, listing, directory = args[0], args[1], args[2]
    extra = args[3:]
    with open(listing) as f:
        files = [line.rstrip("\n") for line in f if line.strip()]

    def one(path):
        out = subprocess.run([vorn] + extra + ["-s", "-n", path], cwd=directory, capture_output=True).stdout
        found = []
        in_summary = False
        for line in out.decode("latin-1").split("\n"):
            if "F U N C T I O N  S U M M A R Y" in line:
                in_summary = True
            elif in_summary:
                m = SUMMARY_LINE.match(line)
                if m and m.group(2):
                    found.append(f"{path}\t{m.group(3)}\t{m.group(2)}")
        return found

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(one, files):
            for line in found:
                print(line)


def read_defs(path):
    """(file, name, line) of a per-file or ctags listing."""
    defs = set()
    with open(path, encoding="latin-1") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3:
                if parts[1].isdigit():  # ctags: name, line, file
                    defs.add((os.path.normpath(parts[2]), parts[0], int(parts[1])))
                else:
                    defs.add((os.path.normpath(parts[0]), parts[1], int(parts[2])))
    return defs


def cmd_agree_files(args, verbose):
    """Definitions of two per-file listings (default, modern) by file and
    name, and where they differ, which of the two ctags' listing sides with.
    The summary keeps one line per name: where a file defines a name twice
    (in two branches of an #if) and each mode shows a line that ctags lists
    for it, the two agree on a real definition."""
    a = {(f, n): l for f, n, l in read_defs(args[0])}
    b = {(f, n): l for f, n, l in read_defs(args[1])}
    ctags = read_defs(args[2])
    same = other = 0
    only_a, only_b, apart = [], [], []
    for key in a.keys() | b.keys():
        la, lb = a.get(key), b.get(key)
        if la == lb:
            same += 1
        elif la is not None and lb is not None:
            if key + (la,) in ctags and key + (lb,) in ctags:
                other += 1
            else:
                apart.append(key + (la, lb))
        elif la is not None:
            only_a.append(key + (la,))
        else:
            only_b.append(key + (lb,))
    union = same + other + len(apart) + len(only_a) + len(only_b)
    pct = 100.0 * (same + other) / union if union else 100.0
    sure_a = sum(1 for d in only_a if d in ctags)
    sure_b = sum(1 for d in only_b if d in ctags)
    apart_b = sum(1 for f, n, la, lb in apart if (f, n, lb) in ctags and (f, n, la) not in ctags)
    # What the default gets right (ctags lists it), and how much of that
    # --modern keeps.
    right = [key for key, la in a.items() if key + (la,) in ctags]
    kept = sum(1 for key in right if key in b and key + (b[key],) in ctags)
    kept_pct = 100.0 * kept / len(right) if right else 100.0
    print(f"default's definitions that ctags lists {len(right)}, --modern keeps {kept} ({kept_pct:.2f} %)")
    print(f"names defined {union}  agree {same + other} ({pct:.2f} %; {other} at another of ctags' lines)  "
          f"only default {len(only_a)} (ctags has {sure_a})  only modern {len(only_b)} (ctags has {sure_b})  "
          f"lines apart {len(apart)} (ctags has modern's {apart_b})")
    show("only default, ctags too", [d for d in only_a if d in ctags], verbose)
    show("only default, not ctags", [d for d in only_a if d not in ctags], verbose)
    show("only modern, not ctags", [d for d in only_b if d not in ctags], verbose)
    show("lines apart", apart, verbose)


def main():
    argv = sys.argv[1:]
    verbose = len(argv) > 1 and argv[1] == "-v"
    if verbose:
        del argv[1]
    commands = {"defs": (cmd_defs, 2), "agree": (cmd_agree, 2), "users": (cmd_users, 3),
                "grep-calls": (cmd_grep_calls, -2), "per-file": (cmd_per_file, -3),
                "agree-files": (cmd_agree_files, 3)}
    if not argv or argv[0] not in commands:
        sys.stderr.write(__doc__)
        return 2
    wanted = commands[argv[0]][1]
    if (wanted >= 0 and len(argv) != wanted + 1) or (wanted < 0 and len(argv) < 1 - wanted):
        sys.stderr.write(__doc__)
        return 2
    commands[argv[0]][0](argv[1:], verbose)
    return 0


if __name__ == "__main__":
    sys.exit(main())
