#!/usr/bin/env python3
"""How --html puts its site in place, and what it makes of hostile text.

Usage: site_run.py VORN EXAMPLES_DIR
"""

import html as htmllib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

VORN = os.path.abspath(sys.argv[1])
EXAMPLES = os.path.abspath(sys.argv[2])


def run(cwd, *args, env=None, shell_prefix=None):
    cmd = [VORN, *args]
    if shell_prefix:
        cmd = ["bash", "-c", shell_prefix + ' && exec "$0" "$@"', *cmd]
    return subprocess.run(cmd, cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **(env or {})))


def snapshot(path):
    """Every file below path with its bytes."""
    out = {}
    for base, dirs, files in os.walk(path):
        for name in files:
            p = os.path.join(base, name)
            out[os.path.relpath(p, path)] = open(p, "rb").read()
        for name in dirs:
            out[os.path.relpath(os.path.join(base, name), path) + "/"] = b""
    return out


def leftovers(parent, name):
    return [n for n in os.listdir(parent) if n.startswith("." + name + ".vorn-")]


def examples_copy(work):
    run_dir = os.path.join(work, "run")
    shutil.copytree(EXAMPLES, run_dir)
    return run_dir


def test_refuses_what_is_not_a_site(work):
    src = examples_copy(work)
    foreign = os.path.join(work, "mine")
    os.mkdir(foreign)
    open(os.path.join(foreign, "notes.txt"), "w").write("mine\n")
    a_file = os.path.join(work, "plain")
    open(a_file, "w").write("plain\n")
    under_missing = os.path.join(work, "missing", "site")
    for target, said in ((foreign, "is not empty and holds no site written by vorn"), (a_file, "is not a directory"),
                         (under_missing, "missing is not a directory")):
        before = snapshot(work)
        r = run(src, "--html", target, "*.c")
        assert r.returncode == 1, r
        assert said in r.stderr.decode(), r.stderr
        assert r.stdout == b"", r.stdout
        assert snapshot(work) == before, "something was touched"


def test_writes_new_empty_and_previous_sites(work):
    src = examples_copy(work)
    target = os.path.join(work, "site")
    r = run(src, "--html", target, "*.c")
    assert r.returncode == 0, r
    assert os.path.isfile(os.path.join(target, ".vorn-site"))
    first = snapshot(target)
    # A previous site is replaced whole: what the new one does not write goes.
    open(os.path.join(target, "data", "fd", "99.js"), "w").write("stale\n")
    r = run(src, "--html=" + target + "/", "*.c")
    assert r.returncode == 0, r
    assert snapshot(target) == first
    empty = os.path.join(work, "empty")
    os.mkdir(empty)
    r = run(src, "--html", empty, "*.c")
    assert r.returncode == 0, r
    assert snapshot(empty) == first
    assert leftovers(work, "site") == [] and leftovers(work, "empty") == []


def test_same_site_at_any_thread_count(work):
    src = examples_copy(work)
    sites = []
    for threads in ("1", "2", "8"):
        target = os.path.join(work, "site" + threads)
        r = run(src, "--html", target, "*.c", env={"VORN_THREADS": threads})
        assert r.returncode == 0, r
        sites.append(snapshot(target))
    assert sites[0] == sites[1] == sites[2]


def test_interrupted_run_leaves_the_old_site(work):
    src = os.path.join(work, "big")
    os.mkdir(src)
    shutil.copy(os.path.join(EXAMPLES, "res_word.txt"), src)
    open(os.path.join(src, "small.c"), "w").write("int main() { return 0; }\n")
    target = os.path.join(work, "site")
    assert run(src, "--html", target, "small.c").returncode == 0
    before = snapshot(target)
    # A source whose page is larger than the file size limit: the program
    # is killed while it writes the site.
    with open(os.path.join(src, "big.c"), "w") as f:
        for i in range(40000):
            f.write(f"int v{i}; /* <&> */\n")
    r = run(src, "--html", target, "big.c", shell_prefix="ulimit -f 1024")
    assert r.returncode != 0, r
    assert snapshot(target) == before, "the old site was changed"


def test_stopped_run_leaves_a_whole_site_and_nothing_else(work):
    src = os.path.join(work, "big")
    os.mkdir(src)
    shutil.copy(os.path.join(EXAMPLES, "res_word.txt"), src)
    for i in range(300):
        with open(os.path.join(src, f"f{i}.c"), "w") as f:
            f.write("".join(f"int v{i}_{k};\n" for k in range(2000)))
    target = os.path.join(work, "site")
    assert run(src, "--html", target, "*.c").returncode == 0
    complete = snapshot(target)
    assert run(src, "--html", target, "f1.c").returncode == 0
    old = snapshot(target)
    # Stopped at several moments, while it scans or while it writes: the
    # old site or the new one, whole, and nothing beside it.
    for delay in (0.05, 0.15, 0.3):
        p = subprocess.Popen([VORN, "--html", target, "*.c"], cwd=src, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        time.sleep(delay)
        p.send_signal(signal.SIGINT)
        status = p.wait()
        assert status in (0, -signal.SIGINT), status
        now = snapshot(target)
        assert now == old or now == complete, "a site in part"
        assert leftovers(work, "site") == [], leftovers(work, "site")
        assert run(src, "--html", target, "f1.c").returncode == 0


def test_hostile_names_and_text(work):
    src = os.path.join(work, "odd")
    os.mkdir(src)
    shutil.copy(os.path.join(EXAMPLES, "res_word.txt"), src)
    names = ["odd name #1?%\u00e9.c", "<img src=y onerror=alert(2)>.c"]
    for n in names:
        with open(os.path.join(src, n), "w", encoding="utf-8") as f:
            f.write("int shown;\n</script><img src=x onerror=alert(1)>\nint main()\n{\n    shown = 1;\n}\n")
    target = os.path.join(work, "site")
    r = run(src, "--html", target, "*.c")
    assert r.returncode == 0, r
    for page in os.listdir(os.path.join(target, "s")):
        html = open(os.path.join(target, "s", page), encoding="utf-8").read()
        line = re.search(r"<span id=L2><a href=#L2>2</a>(.*?)</span>\n", html).group(1)
        assert htmllib.unescape(re.sub(r"<[^>]*>", "", line)) == "</script><img src=x onerror=alert(1)>", line
        assert "<img" not in html and "<script>" not in html
    data = open(os.path.join(target, "data", "modules.js"), encoding="utf-8").read()
    assert "<" not in data and ">" not in data
    assert "odd name #1?%\u00e9.c" in data


def main():
    tests = [(name, fn) for name, fn in globals().items() if name.startswith("test_")]
    passed = failed = 0
    for name, fn in tests:
        with tempfile.TemporaryDirectory() as work:
            try:
                fn(work)
                passed += 1
                print(f"ok   {name}")
            except AssertionError as e:
                failed += 1
                print(f"FAIL {name}: {e}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
