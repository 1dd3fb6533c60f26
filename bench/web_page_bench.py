#!/usr/bin/env python3
"""The browser version's sizes and speed, each beside a baseline of the same run.

  size         zentrova.wasm + zentrova.js (goal: 1.5 MB together)
  first frame  navigation to the first frame drawn, beside a bare page that
               only loads (the same server, browser and profile)
  frame step   wall time per frame of a scripted game in the page, beside
               the same script under the native headless backend

usage: make web && python3 bench/web_page_bench.py [BUILD [WEB_BUILD [RUNS]]]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import web_page_test as page_test  # noqa: E402

GOAL_BYTES = 1.5 * 1024 * 1024


def console_number(lines, prefix):
    for line in lines:
        if line.startswith(prefix):
            return float(line[len(prefix):].split()[0])
    return None


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    web = sys.argv[2] if len(sys.argv) > 2 else "build-web"
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    chrome = page_test.shutil.which("chromium")
    wasm = os.path.getsize(os.path.join(web, "zentrova.wasm"))
    js = os.path.getsize(os.path.join(web, "zentrova.js"))
    print("size: wasm %d + js %d = %d bytes (%.2f MB; ratio to the 1.50 MB goal %.2f: %s)" % (
        wasm, js, wasm + js, (wasm + js) / 1048576, (wasm + js) / GOAL_BYTES,
        "met" if wasm + js <= GOAL_BYTES else "missed"))

    # The page's four files and the bench's own beside them, in a folder of
    # the bench's: the build folder stays what a player would put online.
    tmp = tempfile.mkdtemp(prefix="zt-web-bench-")
    site = os.path.join(tmp, "site")
    os.makedirs(os.path.join(site, "test-scripts"))
    for name in ("index.html", "page.js", "zentrova.js", "zentrova.wasm"):
        shutil.copy(os.path.join(web, name), site)
    script = page_test.game_script()
    with open(os.path.join(site, "test-scripts", "game.txt"), "w") as f:
        f.write(script)
    with open(os.path.join(site, "bare.html"), "w") as f:
        f.write("<!doctype html><title>bare</title><canvas width=640 height=480></canvas><script>"
                "addEventListener('load',()=>console.log('first frame '+Math.round(performance.now())+' ms'))"
                "</script>")

    server = page_test.Server(site)
    browser = page_test.Browser(chrome, os.path.join(tmp, "profile"))
    loads, bares, steps, natives = [], [], [], []
    failed = None
    try:
        for run in range(runs):
            browser.open("http://127.0.0.1:%d/bare.html" % server.port)
            if not browser.wait_console(lambda l: l.startswith("first frame"), 60):
                failed = "the bare page did not load"
                break
            bares.append(console_number(browser.lines(), "first frame "))
            browser.open(server.url())
            if not browser.wait_console(lambda l: l.startswith("first frame"), 120):
                failed = "the page showed no frame: %s" % browser.lines()[-3:]
                break
            loads.append(console_number(browser.lines(), "first frame "))

            browser.call("Runtime.evaluate", {"expression": "localStorage.clear()"}, session=True)
            browser.open(server.url("?script=test-scripts/game.txt"))
            if not browser.wait_console(lambda l: l.startswith("zentrova exited"), 600):
                failed = "the scripted page did not end: %s" % browser.lines()[-3:]
                break
            lines = browser.lines()
            frames = console_number(lines, "frames ")
            busy = console_number(lines, "run ")
            if not frames or not busy:
                failed = "the scripted page told no frame count or run time"
                break
            steps.append(busy / frames)

            # A fresh store each time, as the page's.
            folder = os.path.join(tmp, "native-%d" % run)
            os.makedirs(folder)
            with open(os.path.join(folder, "run.txt"), "w") as f:
                f.write(script)
            env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"), HOME=folder)
            start = time.perf_counter()
            subprocess.run([os.path.join(build, "zentrova"), "--headless", "--script", "run.txt"],
                           cwd=folder, env=env, check=True, capture_output=True)
            natives.append((time.perf_counter() - start) * 1000 / frames if frames else 0)
    finally:
        browser.close()
        server.close()
    if failed:
        print("FAIL: " + failed)
        return 1

    def report(name, values, base, unit):
        m, b = statistics.median(values), statistics.median(base)
        print("%-12s %8.2f %s  baseline %8.2f %s  ratio %.2f" % (name, m, unit, b, unit, m / b if b else 0))

    report("first frame", loads, bares, "ms")
    report("frame step", steps, natives, "ms")
    shutil.rmtree(tmp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
