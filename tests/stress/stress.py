#!/usr/bin/env python3
"""Large-input runs of the real program.

Usage: stress.py VORN CASE

Each case generates its input in a fresh temporary directory, runs the
program once, checks that the report's counts come out right, and checks the
wall-clock time and the peak memory of the run against generous limits.
"""

import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

TIME_LIMIT_S = 60.0
MEMORY_LIMIT_KB = 2 * 1024 * 1024

KEYWORDS = ["char", "else", "for", "if", "int", "long", "return", "static",
            "struct", "void", "while"]

PAGE_HEADER = "\n       Vorn C cross ref utility v3.1\n"
SUMMARY_LINE = re.compile(r"\{(.{12,}?)\}   :(    (\d+) *|   \[NONE\])   :   (\S+)\(\)  \[(.*)\]$")
VERBOSE_HEAD = re.compile(r"^(\S+)\(\)  \[[^\]]*\] : \{([^}]*)\} : (-?\d+)$", re.M)


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def write(path, text):
    with open(path, "w", encoding="latin-1", newline="") as f:
        f.write(text)


def write_words(work, words):
    write(os.path.join(work, "res_word.txt"), "".join(w + "\n" for w in words))


def run(vorn, work, args):
    """Runs the program in work; returns (status, stdout text, stderr text)."""
    out_path = os.path.join(work, "..", "stdout")
    err_path = os.path.join(work, "..", "stderr")
    start = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.run([vorn] + args, cwd=work, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=err, timeout=10 * TIME_LIMIT_S)
    wall = time.monotonic() - start
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    with open(out_path, encoding="latin-1", newline="") as f:
        text = f.read()
    with open(err_path, encoding="latin-1", newline="") as f:
        err_text = f.read()
    print(f"  wall {wall:.2f} s, peak RSS {peak_kb / 1024:.1f} MiB, report {len(text) / 1e6:.1f} MB")
    check(wall < TIME_LIMIT_S, f"run took {wall:.1f} s (limit {TIME_LIMIT_S} s)")
    check(peak_kb < MEMORY_LIMIT_KB, f"peak RSS {peak_kb} KiB (limit {MEMORY_LIMIT_KB} KiB)")
    return proc.returncode, text, err_text


def sections(text):
    """The report split at its form feed lines; each section keeps its frame."""
    parts = text.split("\f\n")
    check(parts[-1] == "", "report does not end with a form feed line")
    parts = parts[:-1]
    for p in parts:
        check(p.startswith(PAGE_HEADER), "section without page header")
    return parts


def expect_clean(status, err):
    check(status == 0, f"exit status {status}")
    check(err == "", f"standard error: {err[:200]!r}")


def summary_entries(section):
    """(module, origin or None, name, type) per function line of the summary."""
    entries = []
    body = section.split("\n")
    # Header (4 lines), title, rule, column heading, rule; the closing rule
    # and the empty text behind its line end last.
    check(body[6].startswith("    Module       :   Origin   :  Function"), "no summary heading")
    check(body[-2] == "-" * 78, "summary does not end with a rule")
    for line in body[8:-2]:
        m = SUMMARY_LINE.match(line)
        check(m is not None, f"malformed summary line {line!r}")
        origin = int(m.group(3)) if m.group(3) else None
        module, name, type_name = m.group(1).rstrip(), m.group(4), m.group(5)
        field = f"    {origin:<5d}" if origin is not None else "   [NONE]"
        check(line == f"{{{module:<12s}}}   :{field}   :   {name}()  [{type_name}]", f"misaligned summary line {line!r}")
        entries.append((module, origin, name, type_name))
    return entries


def number_width(n):
    """Six columns up to five digits, else the digits and one blank."""
    return max(6, len(str(n)) + 1)


def reference_numbers(lines, indent, line_width=79):
    """The line numbers of reference lines that begin with indent characters
    of label or blanks. Each line is filled: it stays shorter than the line
    width, and the first number of the next line would not have fitted."""
    rows = []
    for line in lines:
        check(len(line) < line_width, f"overlong number line {line!r}")
        fields = line[indent:]
        row = []
        while fields:
            digits = fields.split(" ", 1)[0]
            check(digits.isdigit(), f"ragged number line {line!r}")
            width = number_width(int(digits))
            check(fields[:width] == digits.ljust(width), f"ragged number line {line!r}")
            row.append(int(digits))
            fields = fields[width:]
        rows.append(row)
    for k in range(len(lines) - 1):
        check(len(lines[k]) + 1 + number_width(rows[k + 1][0]) > line_width, f"short number line {lines[k]!r}")
    return [n for row in rows for n in row]


# ---------------------------------------------------------------- cases

def many_functions(vorn, work, reverse):
    n = 200_000
    order = range(n - 1, -1, -1) if reverse else range(n)
    write_words(work, KEYWORDS)
    write(os.path.join(work, "many.c"),
          "".join(f"int f{k:06d}(int a)\n{{\n  return a;\n}}\n" for k in order))
    status, text, err = run(vorn, work, ["many.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 5, f"{len(parts)} sections")
    entries = summary_entries(parts[2])
    check(len(entries) == n, f"{len(entries)} function lines, expected {n}")
    for k, (module, origin, name, type_name) in enumerate(entries):
        position = (n - 1 - k) if reverse else k
        want = ("many.c", 4 * position + 1, f"f{k:06d}", "int")
        if (module, origin, name, type_name) != want:
            raise Failure(f"line {k}: {(module, origin, name, type_name)} instead of {want}")
    heads = VERBOSE_HEAD.findall(parts[3])
    check(len(heads) == n, f"{len(heads)} verbose blocks")
    check(parts[3].count("     a [int]\n") == 2 * n, "parameter a not listed twice per block")
    tree = parts[4]
    check(" * * * * * No 'main' function found in any of the modules vorn'ed. * * * * *\n" in tree, "no main message")
    roots = re.findall(r"^many\.c      :(f\d{6})$", tree, re.M)
    check(roots == [f"f{k:06d}" for k in range(n)], f"{len(roots)} tree roots, or out of order")


def case_functions_sorted(vorn, work):
    many_functions(vorn, work, reverse=False)


def case_functions_reverse(vorn, work):
    many_functions(vorn, work, reverse=True)


def case_million_lines(vorn, work):
    lines = 1_000_000
    body = lines - 7  # lines 4 .. lines-4
    write_words(work, KEYWORDS)
    write(os.path.join(work, "big.c"),
          "int g;\nint main()\n{\n" + "  g = g + 1;\n" * body + "}\nint tail(void)\n{\n}\n")
    status, text, err = run(vorn, work, ["-x", "big.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 4, f"{len(parts)} sections")
    entry = parts[1].split("     g [int]     ", 1)
    check(len(entry) == 2, "g missing from the global variables")
    refs = entry[1].split("\n" + "-" * 78 + "\n")[0].split("\n")
    check(refs[0] == "" and refs[1].startswith("        {big.c       }  "), "no module label")
    check(all(line.startswith(" " * 24) for line in refs[2:]), "g's references split into several groups")
    numbers = reference_numbers(refs[1:], 24)
    check(numbers == [1] + list(range(4, 4 + body)), f"g has {len(numbers)} references, expected {body + 1}")
    entries = summary_entries(parts[2])
    check(entries == [("big.c", 2, "main", "int"), ("big.c", lines - 2, "tail", "int")], f"summary {entries}")
    main_globals = parts[3].split("   GLOBAL VARIABLES:\n     g [int]\n", 1)
    check(len(main_globals) == 2, "g missing from main's globals")
    uses = main_globals[1].split("\n" + "=" * 78 + "\n")[0].split("\n")
    check(all(line.startswith(" " * 10) for line in uses), "malformed reference lines")
    numbers = reference_numbers(uses, 10)
    check(numbers == list(range(4, 4 + body)), f"main uses g on {len(numbers)} lines, expected {body}")


def case_long_line(vorn, work):
    callees = [f"c{k:04d}" for k in range(1000)]
    chunk = "".join(f"{c}(); " for c in callees)
    repeat = 50_000_000 // len(chunk) + 1
    write_words(work, KEYWORDS)
    write(os.path.join(work, "long.c"),
          "int main()\n{\n" + chunk * repeat + "\n}\nint after(void)\n{\n}\n")
    status, text, err = run(vorn, work, ["long.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 5, f"{len(parts)} sections")
    entries = summary_entries(parts[2])
    want = [("long.c", 5, "after", "int")] + [("long.c", None, c, "int") for c in callees] + [("long.c", 1, "main", "int")]
    check(entries == want, "function summary differs")
    main_block = parts[3].split("main()  [int] : {long.c} : 1\n", 1)[1]
    calls = re.findall(r"\{long\.c      \} +(c\d{4})\(\)", main_block.split("INPUT PARAMETERS")[0])
    check(calls == callees, f"main lists {len(calls)} calls")
    # Without -o only the defined functions get a block.
    heads = VERBOSE_HEAD.findall(parts[3])
    check(heads == [("after", "long.c", "5"), ("main", "long.c", "1")], f"verbose blocks {heads[:5]}")
    unknown = re.findall(r"^\[unknown\]   :[| ]*\|_(c\d{4}) $", parts[4], re.M)
    check(unknown == callees, f"tree lists {len(unknown)} callees")


def case_five_thousand_files(vorn, work):
    n = 5000
    write_words(work, KEYWORDS)
    for k in range(n):
        write(os.path.join(work, f"m{k:04d}.c"), f"int fn{k:04d}(void)\n{{\n  return 0;\n}}\n")
    status, text, err = run(vorn, work, ["-s", "*.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 2, f"{len(parts)} sections")
    modules = re.findall(r"^Module (\d+): (\S+)$", parts[0], re.M)
    check(modules == [(str(k + 1), f"m{k:04d}.c") for k in range(n)], f"{len(modules)} Module lines")
    entries = summary_entries(parts[1])
    check(entries == [(f"m{k:04d}.c", 1, f"fn{k:04d}", "int") for k in range(n)], f"{len(entries)} summary lines")


def case_hundred_thousand_words(vorn, work):
    n = 100_000
    words = sorted(KEYWORDS + [f"w{k:06d}" for k in range(n)])
    write_words(work, words)
    users = [f"u{k:03d}" for k in range(100)]
    src = []
    for i, u in enumerate(users):
        src.append(f"int {u}(void)\n{{\n  w{i * 1000:06d}();\n  w{n - 1 - i:06d}();\n  w{i}();\n}}\n")
    write(os.path.join(work, "w.c"), "".join(src))
    status, text, err = run(vorn, work, ["-s", "w.c"])
    expect_clean(status, err)
    parts = sections(text)
    names = [e[2] for e in summary_entries(parts[1])]
    # w0 .. w99 are not in the word file; the six-digit names all are.
    want = sorted(users + [f"w{i}" for i in range(100)])
    check(names == want, f"summary names differ: {len(names)} lines")


def case_deep_nesting(vorn, work):
    depth = 100_000
    write_words(work, KEYWORDS)
    text = ("int main()\n{\n" + "{" * depth + "\n" + "}" * depth + "\n"
            "  x = " + "(" * depth + "y" + ")" * depth + ";\n}\n"
            "int q = " + "(" * depth + "1" + ")" * depth + ";\n"
            "int after(void)\n{\n  after2();\n}\n")
    write(os.path.join(work, "deep.c"), text)
    status, out, err = run(vorn, work, ["deep.c"])
    expect_clean(status, err)
    parts = sections(out)
    check(len(parts) == 5, f"{len(parts)} sections")
    entries = summary_entries(parts[2])
    check(entries == [("deep.c", 8, "after", "int"), ("deep.c", None, "after2", "int"), ("deep.c", 1, "main", "int")],
          f"summary {entries}")
    globals_found = re.findall(r"^     (\w+) \[(\w+)\]     ", parts[1], re.M)
    check(globals_found == [("q", "int"), ("x", "unknown"), ("y", "unknown")], f"globals {globals_found}")


def case_call_chain(vorn, work):
    n = 10_000
    write_words(work, KEYWORDS)
    src = ["int main()\n{\n  f00000();\n}\n"]
    for k in range(n):
        call = f"  f{k + 1:05d}();\n" if k + 1 < n else ""
        src.append(f"int f{k:05d}(void)\n{{\n{call}}}\n")
    write(os.path.join(work, "chain.c"), "".join(src))
    status, text, err = run(vorn, work, ["chain.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 5, f"{len(parts)} sections")
    check(len(summary_entries(parts[2])) == n + 1, "summary line count")
    check(len(VERBOSE_HEAD.findall(parts[3])) == n + 1, "verbose block count")
    # The path holds 40 names: main and f00000 .. f00038 are listed with their
    # callees, f00039 is printed without them.
    tree = parts[4].split("\n")
    lines = [line for line in tree if line.startswith("chain.c     :")]
    want = ["chain.c     :main"] + [f"chain.c     :{'  ' * k}|_f{k:05d} " for k in range(40)]
    check(lines == want, f"tree has {len(lines)} function lines")
    check(tree[tree.index(want[-1]) + 1] == "            :" + "  " * 40, "closing line after the deepest callee")


def case_call_cycle(vorn, work):
    n = 1000
    write_words(work, KEYWORDS)
    write(os.path.join(work, "cycle.c"),
          "".join(f"int f{k:04d}(void)\n{{\n  f{(k + 1) % n:04d}();\n}}\n" for k in range(n)))
    status, text, err = run(vorn, work, ["-t", "cycle.c"])
    expect_clean(status, err)
    parts = sections(text)
    check(len(parts) == 2, f"{len(parts)} sections")
    lines = [line for line in parts[1].split("\n") if line.startswith("cycle.c     :")]
    # Every function is a root; below it the cycle is followed 40 levels deep
    # (where the path is full), or back to the root, whichever comes first.
    check(len(lines) == n * 41, f"{len(lines)} tree lines, expected {n * 41}")
    for r in range(n):
        block = lines[41 * r: 41 * r + 41]
        check(block[0] == f"cycle.c     :f{r:04d}", f"root {r} is {block[0]!r}")
        for level in range(1, 41):
            want = f"cycle.c     :{'  ' * (level - 1)}|_f{(r + level) % n:04d} "
            if block[level] != want:
                raise Failure(f"root {r} level {level}: {block[level]!r}")


def case_header_chain(vorn, work):
    n = 2000
    write_words(work, KEYWORDS + ["include"])
    write(os.path.join(work, "a.c"), '#include "h0001.h"\nint main()\n{\n  fn0001();\n}\n')
    for k in range(1, n + 1):
        nxt = f'#include "h{k + 1:04d}.h"\n' if k < n else "\n"
        write(os.path.join(work, f"h{k:04d}.h"), f"{nxt}int fn{k:04d}(void)\n{{\n  return {k};\n}}\n")
    status, text, err = run(vorn, work, ["-s", "a.c"])
    expect_clean(status, err)
    parts = sections(text)
    headers = re.findall(r"^( *)Header: (\S+)$", parts[0], re.M)
    check(headers == [("  " * k, f"h{k:04d}.h") for k in range(1, n + 1)], f"{len(headers)} Header lines")
    entries = summary_entries(parts[1])
    want = [(f"h{k:04d}.h", 2, f"fn{k:04d}", "int") for k in range(1, n + 1)] + [("a.c", 2, "main", "int")]
    check(entries == want, f"{len(entries)} summary lines")


def case_header_chain_past_bound(vorn, work):
    # One header more than the nesting bound, under a tight address space and
    # a small stack: the deepest is refused with its message and status 1. The
    # report (10 GB of indentation) goes to /dev/null.
    n = 100_001
    write_words(work, KEYWORDS + ["include"])
    write(os.path.join(work, "m.c"), '#include "h0.h"\nint main()\n{\n}\n')
    for k in range(n):
        nxt = f'#include "h{k + 1}.h"\n' if k + 1 < n else ""
        write(os.path.join(work, f"h{k}.h"), f"{nxt}int f{k}(int a);\n")

    def limits():
        resource.setrlimit(resource.RLIMIT_AS, (600_000 * 1024, 600_000 * 1024))
        resource.setrlimit(resource.RLIMIT_STACK, (1024 * 1024, 1024 * 1024))

    start = time.monotonic()
    proc = subprocess.run([vorn, "-s", "m.c"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, preexec_fn=limits, timeout=10 * TIME_LIMIT_S)
    wall = time.monotonic() - start
    print(f"  wall {wall:.2f} s")
    check(wall < TIME_LIMIT_S, f"run took {wall:.1f} s (limit {TIME_LIMIT_S} s)")
    check(proc.returncode == 1, f"status {proc.returncode}")
    err = proc.stderr.decode("latin-1")
    check(err == "\n\aERROR: Headers nested too deep; not followed: h100000.h\n", f"stderr {err!r}")


def case_big_tables_threads(vorn, work):
    # Generated tables of definitions, each large enough to be scanned in
    # parts by several threads, with long stretches where a cut falls in the
    # middle of something: a comment, a function body, an #if 0 group. Every
    # thread count gives the one report, and nothing of a stretch leaks out.
    n = 20_000

    def table(prefix, count=n, note=True):
        return "".join(f"#define {prefix}_{k:06d} 0x{k:08x}" + (f" /* field {k} of the {prefix} block */" if note else "")
                       + "\n" for k in range(count))

    write_words(work, KEYWORDS + ["define", "typedef", "include"])
    write(os.path.join(work, "types.h"), "".join(f"typedef int t{k:03d};\n" for k in range(190)))
    files = {
        "plain.h": table("PLAIN", 3 * n),
        "comment.h": table("CA") + "/*\n" + table("INCOMMENT", note=False) + "*/\n" + table("CB"),
        "body.c": table("BA") + "int f(int a)\n{\n" + table("INBODY") + "  g(a, glob);\n}\n" + table("BB"),
        "skip.h": table("SA") + "#if 0\n{\n" + table("INSKIP") + "#endif\n" + table("SB"),
    }
    for name, text in files.items():
        write(os.path.join(work, name), text)
    args = ["types.h"] + list(files)
    for mode in (["-x"], ["--modern", "-x"]):
        reports = {}
        for threads in ("1", "2", "8"):
            os.environ["VORN_THREADS"] = threads
            status, text, err = run(vorn, work, mode + args)
            expect_clean(status, err)
            reports[threads] = re.sub(r"Printed on: .*", "", text)
        del os.environ["VORN_THREADS"]
        check(reports["2"] == reports["1"] and reports["8"] == reports["1"], f"{mode}: reports differ by threads")
        text = reports["1"]
        last = rf"     PLAIN_{3 * n - 1:06d} \[define\]     \n        \{{plain\.h +\}}  {3 * n} "
        check(re.search(last, text) is not None, f"{mode}: the last definition of plain.h is not on its line")
        check("INCOMMENT_" not in text, f"{mode}: names of a comment reported")
        check(("INSKIP_" in text) == (mode == ["-x"]), f"{mode}: the #if 0 group read as it should not be")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(f"usage: {sys.argv[0]} VORN {{{'|'.join(CASES)}}}", file=sys.stderr)
        return 2
    vorn = os.path.abspath(sys.argv[1])
    top = tempfile.mkdtemp(prefix="vorn-stress-")
    try:
        work = os.path.join(top, "run")
        os.mkdir(work)
        print(f"{sys.argv[2]}:")
        CASES[sys.argv[2]](vorn, work)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("  ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
