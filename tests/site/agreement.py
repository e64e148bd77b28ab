#!/usr/bin/env python3
"""The site's facts agree with the text report's.

Usage: agreement.py VORN CASE_DIR [ARG...]

Runs the program twice on the files of CASE_DIR (a folder of sources with a
res_word.txt, or a golden case folder with args, files/ and maybe a
fixture): once for the whole text report, once with --html. Then reads the
site's data files and the report's sections and compares the globals with
their reference lines, the function summary, every verbose block (users,
calls, parameters, locals, globals), the callers, the call tree's lines, and
the links of the source pages at the report's reference lines. ARG...
replace the case's arguments.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

# Options that choose report sections; the comparison needs all of them.
SECTION_OPTIONS = {"-x", "-t", "-s", "-X"}


def read_chunk(path):
    text = open(path, encoding="utf-8").read()
    m = re.fullmatch(r'vorn\.put\("(\w+)",(\d+),(.*)\);\n', text, re.S)
    if not m:
        raise AssertionError(f"{path}: not a data chunk")
    return json.loads(m.group(3))


class Site:
    def __init__(self, root):
        self.root = root
        modules = read_chunk(os.path.join(root, "data/modules.js"))
        self.module_names = modules["names"]
        self.types = modules["types"]
        self.listing = modules["listing"]
        self.names = read_chunk(os.path.join(root, "data/names.js"))
        self.functions = self._rows("fd")
        self.function_list = self._rows("fl")
        self.globals = self._rows("gd")
        self.global_list = self._rows("gl")
        self.tree = read_chunk(os.path.join(root, "data/tree.js"))

    def _rows(self, kind):
        rows = []
        folder = os.path.join(self.root, "data", kind)
        for k in range(len(os.listdir(folder))):
            rows.extend(read_chunk(os.path.join(folder, f"{k}.js")))
        return rows

    def type(self, t):
        return self.types[t] if 0 <= t < len(self.types) else "unknown"

    def module(self, m):
        return self.module_names[m]

    def groups(self, refs):
        return [(self.module(refs[i]), refs[i + 1]) for i in range(0, len(refs), 2)]

    def source_lines(self, module):
        text = open(os.path.join(self.root, "s", f"{module}.html"), encoding="utf-8", errors="replace").read()
        return {int(n): body for n, body in re.findall(r"<span id=L(\d+)>(.*?)</span>\n", text, re.S)}


class Report:
    """The sections of a whole text report."""

    def __init__(self, text):
        parts = text.split("\f\n")
        self.sections = {}
        for part in parts:
            for key, title in (("globals", "G L O B A L"), ("summary", "F U N C T I O N  S U M M A R Y"),
                               ("verbose", "F U N C T I O N S\n"), ("tree", "Function tree"),
                               ("files", "S O U R C E  F I L E")):
                if title in part and key not in self.sections:
                    self.sections[key] = part.split("\n")
                    break

    @staticmethod
    def is_rule(line):
        return len(line) > 20 and (set(line) == {"="} or set(line) == {"-"})

    @staticmethod
    def body(lines):
        """The lines after the first rule of '='."""
        for i, line in enumerate(lines):
            if line and set(line) == {"="}:
                return lines[i + 1:]
        return []

    @staticmethod
    def read_groups(lines, i):
        """Module groups from lines[i] on; returns them and the next index."""
        groups = []
        while i < len(lines):
            line = lines[i]
            m = re.match(r"^        \{(.*?) *\}  (.*)$", line)
            if m:
                groups.append((m.group(1), [int(x) for x in m.group(2).split()]))
            elif line.startswith(" " * 24) and groups and line.strip():
                groups[-1][1].extend(int(x) for x in line.split())
            else:
                break
            i += 1
        return groups, i

    def globals(self):
        out = {}
        lines = self.body(self.sections["globals"])
        i = 0
        while i < len(lines):
            m = re.match(r"^     (\S+) \[(.*)\]     $", lines[i])
            if not m:
                i += 1
                continue
            groups, i = self.read_groups(lines, i + 1)
            out[m.group(1)] = (m.group(2), groups)
        return out

    def summary(self):
        out = []
        for line in self.body(self.sections["summary"]):
            m = re.match(r"^\{(.*?) *\}   :   (?: (\d+) *|\[NONE\])   :   (\S+)\(\)  \[(.*)\]$", line)
            if m:
                out.append((m.group(3), m.group(1), int(m.group(2)) if m.group(2) else None, m.group(4)))
        return out

    def verbose(self):
        blocks = {}
        lines = self.body(self.sections["verbose"])
        i = 0
        while i < len(lines):
            m = re.match(r"^(\S+)\(\)  \[(.*)\] : \{(.*)\} : (-?\d+)$", lines[i])
            if not m:
                i += 1
                continue
            name, module = m.group(1), m.group(3)
            b = {"type": m.group(2), "module": module, "origin": int(m.group(4)), "record": False,
                 "users": [], "calls": [], "params": [], "locals": [], "globals": []}
            blocks[name] = b
            i += 2
            assert lines[i].startswith("   USERS:"), lines[i]
            if lines[i] != "   USERS:  [NONE]":
                b["users"], i = self.read_groups(lines, i + 1)
            else:
                i += 1
            part = None
            while i < len(lines) and not (lines[i] and set(lines[i]) == {"="}):
                line = lines[i]
                i += 1
                if self.is_rule(line):
                    continue
                if line.startswith("   CALLS:"):
                    b["record"] = True
                    part = "calls"
                    continue
                if line == "   INPUT PARAMETERS:":
                    part = "params"
                    continue
                if line in ("   LOCAL VARIABLES:", "   GLOBAL VARIABLES:"):
                    part = "locals" if line.startswith("   L") else "globals"
                    continue
                if part == "calls":
                    prefix = "   {" + module.ljust(12) + "}"
                    b["calls"].extend(p[:-2].strip() for p in line.split(prefix)[1:])
                elif part == "params" and line != "     [NONE]":
                    pm = re.match(r"^     (\S+) \[(.*)\]$", line)
                    b["params"].append((pm.group(1), pm.group(2)))
                elif part in ("locals", "globals") and line != "     [NONE]":
                    vm = re.match(r"^     (\S+) \[(.*)\]$", line)
                    if vm:
                        b[part].append((vm.group(1), vm.group(2), []))
                    else:
                        b[part][-1][2].extend(int(x) for x in line.split())
        return blocks

    def tree_lines(self):
        """The function lines of the tree, without its closing lines."""
        out = []
        for line in self.body(self.body(self.sections["tree"])):
            # Closing lines and messages begin with a blank, the windows
            # message with "* * "; a module name may be longer than its column.
            if line and not line.startswith((" ", "* * ")) and not self.is_rule(line):
                out.append(line)
        return out


def shown_call(name):
    return name if len(name) <= 20 else name[:17] + "..."


def site_tree_lines(site):
    """The tree's function lines as the report draws them, expanded from the
    site's data by the report's rules (path of at most 40, 100 levels)."""
    by_name = {f[0]: f for f in site.functions}
    lines = []
    bars = [False] * 101

    def node(name, module, mark, descend, depth, path, can_open=True):
        # Below a root, only what its caller's entry says opens is opened.
        f = by_name.get(name) if can_open else None
        col = site.module(module).ljust(12) + ":"
        if depth == 0:
            lines.append(col + name)
        else:
            lines.append(col + "".join("| " if bars[k] else "  " for k in range(1, depth)) + "|_" + name + mark)
        if f is None or len(f) <= 6 or mark != " " or not descend or len(path) >= 40 or depth + 1 >= 100:
            return
        calls = f[6]
        for i in range(0, len(calls), 3):
            callee, callee_module, flag = calls[i], calls[i + 1], calls[i + 2]
            bars[depth + 1] = i + 3 < len(calls)
            if flag != 0:
                node(callee, callee_module, "*" if callee == name else " ",
                     callee not in path + [name], depth + 1, path + [name], flag == 2)
            bars[depth + 1] = False

    roots = list(site.tree["roots"])
    for r in roots:
        f = by_name[r]
        node(r, f[2] if f[3] >= 1 else 0, " ", True, 0, [])
    if site.tree["all"]:
        for row in site.function_list:
            if row[2] != -1:
                node(row[0], row[1] if row[2] >= 1 else 0, " ", True, 0, [])
    return lines


def case_inputs(case_dir, override):
    """The folders to copy, in order, and the arguments."""
    files = os.path.join(case_dir, "files")
    fixture = os.path.join(case_dir, "fixture")
    if os.path.isdir(files) or os.path.isfile(fixture):
        args = open(os.path.join(case_dir, "args")).read().split("\n")
        args = [a for a in args if a]
        golden = os.path.dirname(case_dir)
        folders = []
        if os.path.isfile(fixture):
            folders.append(os.path.join(golden, "fixtures", open(fixture).read().strip()))
        if os.path.isdir(files):
            folders.append(files)
        return folders, args, os.path.join(golden, "common", "res_word.txt")
    common = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden", "common", "res_word.txt")
    return [case_dir], ["*.c"], common


def main():
    vorn = os.path.abspath(sys.argv[1])
    case_dir = os.path.abspath(sys.argv[2])
    folders, args, common = case_inputs(case_dir, sys.argv[3:])
    if len(sys.argv) > 3:
        args = sys.argv[3:]
    args = [a for a in args if a not in SECTION_OPTIONS]
    failures = []

    def check(what, want, got):
        if want != got:
            failures.append(f"{what}:\n  report: {want!r}\n  site:   {got!r}")

    with tempfile.TemporaryDirectory() as work:
        run = os.path.join(work, "run")
        os.mkdir(run)
        for folder in folders:
            shutil.copytree(folder, run, dirs_exist_ok=True)
        if common and not os.path.exists(os.path.join(run, "res_word.txt")):
            shutil.copy(common, run)
        setup = os.path.join(case_dir, "setup")
        if os.path.isfile(setup):
            subprocess.run(["bash", setup], cwd=run, check=True)
        report = subprocess.run([vorn] + args, cwd=run, capture_output=True, stdin=subprocess.DEVNULL)
        site_run = subprocess.run([vorn, "--html", os.path.join(work, "site")] + args, cwd=run,
                                  capture_output=True, stdin=subprocess.DEVNULL)
        check("exit status", report.returncode, site_run.returncode)
        check("messages", report.stderr, site_run.stderr)
        text = report.stdout.decode("latin-1")
        r = Report(text)
        # Standard output keeps the lines of the files read, and nothing else.
        files_lines = [l for l in Report.body(r.sections["files"]) if l]
        check("standard output", "\n".join(files_lines) + "\n" if files_lines else "",
              site_run.stdout.decode("latin-1"))
        site = Site(os.path.join(work, "site"))

        report_globals = r.globals()
        check("global names", sorted(report_globals), [g[0] for g in site.globals])
        for g in site.globals:
            check(f"global {g[0]}", report_globals.get(g[0]), (site.type(g[1]), site.groups(g[2])))

        check("function summary", r.summary(),
              [(f[0], site.module(f[1]), f[2] if f[2] >= 1 else None, site.type(f[3])) for f in site.function_list])

        blocks = r.verbose()
        site_fns = {f[0]: f for f in site.functions}
        callers = {}
        for name, b in blocks.items():
            f = site_fns.get(name)
            if f is None:
                failures.append(f"function {name}: not in the site")
                continue
            check(f"{name}: head", (b["type"], b["module"], b["origin"]), (site.type(f[1]), site.module(f[2]), f[3]))
            check(f"{name}: users", b["users"], site.groups(f[4]))
            check(f"{name}: has a record", b["record"], len(f) > 6)
            if len(f) <= 6:
                continue
            for callee in b["calls"]:
                callers.setdefault(callee, set()).add(name)
            check(f"{name}: calls", b["calls"], [shown_call(f[6][i]) for i in range(0, len(f[6]), 3)])
            check(f"{name}: parameters", b["params"], [(f[7][i], site.type(f[7][i + 1])) for i in range(0, len(f[7]), 2)])
            for part, k in (("locals", 8), ("globals", 9)):
                got = [(f[k][i], site.type(f[k][i + 1]), f[k][i + 2]) for i in range(0, len(f[k]), 3)]
                check(f"{name}: {part}", b[part], got)
        users = {}
        for name, b in blocks.items():
            for g in b["globals"]:
                users.setdefault(g[0], set()).add(name)
        for g in site.globals:
            check(f"{g[0]}: used by", sorted(users.get(g[0], ())), g[3])
        # The report cuts long callee names: only a name whose cut form is
        # its own can be told among the calls.
        cut = {}
        for f in site.functions:
            cut.setdefault(shown_call(f[0]), []).append(f[0])
        for f in site.functions:
            if len(cut[shown_call(f[0])]) == 1 and all(c in blocks for c in f[5]):
                check(f"{f[0]}: callers", sorted(callers.get(shown_call(f[0]), ())), sorted(f[5]))

        check("call tree", r.tree_lines(), site_tree_lines(site))

        # Every reference line of a plain name holds a link to its page.
        pages = {}

        def linked(module, line, name):
            if module not in pages:
                pages[module] = site.source_lines(module)
            body = pages[module].get(line, "")
            target = urllib.parse.quote(name, safe="-._~")
            return f"href=../g.html#{target}>" in body or f"href=../f.html#{target}>" in body

        for g in site.globals:
            if not re.fullmatch(r"\w+", g[0]):
                continue
            for i in range(0, len(g[2]), 2):
                for line in g[2][i + 1]:
                    if not linked(g[2][i], line, g[0]):
                        failures.append(f"global {g[0]}: no link at line {line} of module {g[2][i]}")
        for f in site.functions:
            for i in range(0, len(f[4]), 2):
                for line in f[4][i + 1]:
                    if not linked(f[4][i], line, f[0]):
                        failures.append(f"function {f[0]}: no link at line {line} of module {f[4][i]}")

    for f in failures[:40]:
        print(f)
    if failures:
        print(f"{len(failures)} disagreements")
        return 1
    print(f"site agrees with the report: {len(blocks)} functions, {len(site.globals)} globals")
    return 0


if __name__ == "__main__":
    sys.exit(main())
