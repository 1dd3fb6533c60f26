#!/usr/bin/env python3
"""The web page in headless Chromium against the headless backend.

Builds the page, serves it on 127.0.0.1 and checks, each beside a run of
the desktop program with --headless:
  - the title frame in a screenshot of the page (scale 1) equals the
    headless `shot` of it, pixel for pixel;
  - a scripted game (script= and trace=1) gives the same trace, frame for
    frame, every field but "ms";
  - the Hall of Fame entry of that game is on the title after a reload;
and, played live through the browser's own input events:
  - a click on PREFERENCES opens the dialog; a change made in it with
    clicks is there again after a reload;
  - the mouse steers and fires, and the sound starts with the first key.

usage: web_page_test.py ZENTROVA RESCOMP SOURCE_DIR WORK_DIR
Exits 77 (skipped) when emscripten or Chromium is missing.
"""
import base64
import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--hide-scrollbars", "--window-size=640,480",
]
# Seconds a page may take to show its first frame (a loaded machine compiles
# the module slowly) and a scripted game to end.
FIRST_FRAME_S = 120
GAME_S = 600


def read_png(path):
    """RGB rows of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, (path, depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[x * channels + k] for x in range(width) for k in range(3)))
        prev = line
    return width, height, rows


def compare_frames(expected_png, actual_png):
    """None when equal, otherwise what differs."""
    ew, eh, erows = read_png(expected_png)
    aw, ah, arows = read_png(actual_png)
    if (aw, ah) != (ew, eh):
        return "size %dx%d, expected %dx%d" % (aw, ah, ew, eh)
    bad = [(x, y) for y in range(eh) for x in range(ew)
           if erows[y][x * 3:x * 3 + 3] != arows[y][x * 3:x * 3 + 3]]
    if not bad:
        return None
    x, y = bad[0]
    return "%d pixels differ, the first at (%d, %d): %s, expected %s" % (
        len(bad), x, y, tuple(arows[y][x * 3:x * 3 + 3]), tuple(erows[y][x * 3:x * 3 + 3]))


def game_script():
    """A short game: no hyperspace, fire under the formation, abort, enter ACE."""
    lines = ["500 key down SHIFT", "600 key down SPACE", "700 key up SPACE", "800 key up SHIFT"]
    xs = [320, 200, 440, 260, 380, 150, 490]
    for i, t in enumerate(range(1000, 20000, 400)):
        lines += ["%d mouse move %d 400" % (t, xs[i % len(xs)]),
                  "%d mouse down" % (t + 50), "%d mouse up" % (t + 100)]
    lines += ["21000 key down ESC", "21050 key up ESC", "21500 key down ESC", "21550 key up ESC",
              "23000 key down A", "23030 key up A", "23100 key down C", "23130 key up C",
              "23200 key down E", "23230 key up E", "23400 key down RETURN", "23430 key up RETURN",
              "25000 shot hall.png"]
    return "\n".join(lines) + "\n"


class Server:
    """http.server on 127.0.0.1, any free port, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, query=""):
        return "http://127.0.0.1:%d/index.html%s" % (self.port, query)

    def close(self):
        self.httpd.shutdown()


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Browser:
    """Headless Chromium driven over its DevTools pipe (fds 3 and 4)."""

    def __init__(self, exe, profile):
        self.to_chrome_r, self.to_chrome_w = os.pipe()
        self.from_chrome_r, self.from_chrome_w = os.pipe()
        args = [exe] + CHROMIUM_FLAGS + ["--user-data-dir=" + profile, "--remote-debugging-pipe",
                                         "about:blank"]

        def fds():
            # Out of the way first, in case either end already is fd 3 or 4.
            r, w = os.dup(self.to_chrome_r) + 100, os.dup(self.from_chrome_w) + 100
            os.dup2(self.to_chrome_r, r)
            os.dup2(self.from_chrome_w, w)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.proc = subprocess.Popen(args, pass_fds=(), preexec_fn=fds, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     close_fds=False)
        os.close(self.to_chrome_r)
        os.close(self.from_chrome_w)
        self.events = queue.Queue()
        self.replies = {}
        self.lock = threading.Condition()
        self.next_id = 0
        self.console = []
        self.context = None
        threading.Thread(target=self._read, daemon=True).start()
        target = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True})["sessionId"]
        self.call("Runtime.enable", session=True)
        self.call("Page.enable", session=True)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": 640, "height": 480, "deviceScaleFactor": 1, "mobile": False},
                  session=True)

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self.from_chrome_r, 65536)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self.lock:
                    if "id" in msg:
                        self.replies[msg["id"]] = msg
                    elif msg.get("method") == "Runtime.executionContextCreated":
                        context = msg["params"]["context"]
                        if context.get("auxData", {}).get("isDefault"):
                            self.context = context["id"]
                    elif msg.get("method") == "Runtime.consoleAPICalled":
                        args = msg["params"].get("args", [])
                        self.console.append((msg["params"].get("executionContextId"),
                                             " ".join(str(a.get("value", "")) for a in args)))
                    self.lock.notify_all()
        with self.lock:
            self.lock.notify_all()

    def call(self, method, params=None, session=False, timeout=120):
        with self.lock:
            self.next_id += 1
            mid = self.next_id
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = self.session
        os.write(self.to_chrome_w, json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        with self.lock:
            while mid not in self.replies:
                left = deadline - time.time()
                if left <= 0 or self.proc.poll() is not None:
                    raise AssertionError("Chromium did not answer %s" % method)
                self.lock.wait(left)
            reply = self.replies.pop(mid)
        if "error" in reply:
            raise AssertionError("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def open(self, url):
        with self.lock:
            self.console = []
        self.call("Page.navigate", {"url": url}, session=True)

    def wait_console(self, predicate, timeout):
        """Waits until a console line satisfies predicate; False on timeout."""
        deadline = time.time() + timeout
        with self.lock:
            while not any(predicate(l) for l in self._current()):
                left = deadline - time.time()
                if left <= 0:
                    return False
                self.lock.wait(left)
        return True

    def lines(self):
        with self.lock:
            return self._current()

    def _current(self):
        # A page still running while the next one loads (a live game, say)
        # goes on writing lines: only the page asked for counts.
        return [text for context, text in self.console if context == self.context]

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"}, session=True)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def evaluate(self, expression):
        reply = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                          session=True)
        return reply.get("result", {}).get("value")

    def wait_true(self, expression, timeout):
        """Polls a page expression until it is true; False on timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.evaluate(expression):
                return True
            time.sleep(0.2)
        return False

    # Input goes through the browser's input pipeline, as a player's does:
    # the page cannot tell it from a real mouse or keyboard.
    def mouse(self, kind, x, y, button="none"):
        self.call("Input.dispatchMouseEvent",
                  {"type": kind, "x": x, "y": y, "button": button, "clickCount": 1,
                   "buttons": 1 if kind == "mousePressed" else 0}, session=True)

    def click(self, x, y, hold=0.1):
        self.mouse("mouseMoved", x, y)
        time.sleep(0.05)
        self.mouse("mousePressed", x, y, "left")
        time.sleep(hold)
        self.mouse("mouseReleased", x, y, "left")

    def key(self, kind, code, key, vk, modifiers=0):
        """modifiers: the held Alt (1), Ctrl (2), Meta (4) and Shift (8), as a player's are."""
        self.call("Input.dispatchKeyEvent",
                  {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk,
                   "modifiers": modifiers}, session=True)

    def control(self, text):
        """The centre of the open dialog's button or labelled control with this text."""
        return self.evaluate(
            "(function () { var el = [].slice.call(document.querySelectorAll("
            "'#dialogs button, #dialogs label')).filter(function (e) {"
            " return e.textContent.trim() === %s; })[0];"
            " if (!el) return null; var r = el.getBoundingClientRect();"
            " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(text))

    def click_control(self, text):
        at = self.control(text)
        if not at:
            raise AssertionError("no control %r in the page's dialog" % text)
        self.click(at[0], at[1])

    def close(self):
        try:
            self.call("Browser.close", timeout=30)
        except AssertionError:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.to_chrome_w)


def headless(zentrova, config, folder, script, trace=None):
    with open(os.path.join(folder, "run.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, XDG_CONFIG_HOME=config, HOME=folder)
    args = [zentrova, "--headless", "--script", "run.txt"]
    if trace:
        args += ["--trace", trace]
    run = subprocess.run(args, cwd=folder, env=env, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        raise AssertionError("headless run failed: %s" % run.stderr)


def build_page(rescomp, source, work):
    em = shutil.which("emcmake")
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
    page = os.path.join(work, "page")
    configure = [em, "cmake", "-S", source, "-B", page, "-DCMAKE_BUILD_TYPE=Release",
                 "-DZT_RESCOMP=" + rescomp]
    if shutil.which("ccache"):
        configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
    for cmd in (configure, ["cmake", "--build", page, "-j2", "--target", "zentrova"]):
        run = subprocess.run(cmd, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("page build failed: %s\n%s" % (" ".join(cmd), run.stdout[-4000:] + run.stderr[-4000:]))
    return page


def trace_lines(lines):
    """Trace objects without their clock, which only the headless run fixes."""
    out = []
    for line in lines:
        obj = json.loads(line)
        obj.pop("ms", None)
        out.append(obj)
    return out


DIALOG_OPEN = "!!document.querySelector('#dialogs [role=dialog]')"
CHECKED = ("JSON.stringify([].slice.call(document.querySelectorAll('#dialogs input'))"
           ".filter(function (i) { return i.checked; })"
           ".map(function (i) { return i.parentNode.textContent.trim(); }))")
PREFERENCES = (235, 470)  # the menu bar's button, in frame pixels at scale 1
DIALOG_TEXT = "document.getElementById('dialogs').innerText"
CAPTURING = "%s.indexOf('Changing Key Settings') >= 0" % DIALOG_TEXT
KEYS = [("ArrowLeft", "ArrowLeft", 37), ("ArrowRight", "ArrowRight", 39), ("Space", " ", 32)]
KEY_NAMES = ["<Left Arrow>", "<Right Arrow>", "<Space>"]


def live_play(browser, server, failures, zentrova, tmp):
    """The title page as a player meets it: menu, dialog, game, sound."""
    # A click on PREFERENCES opens the dialog as HTML over the canvas.
    browser.click(*PREFERENCES)
    if not browser.wait_true(DIALOG_OPEN, 15):
        failures.append("a click on PREFERENCES opened no dialog")
        return
    print("live click on PREFERENCES: the dialog opened")
    # A question over the dialog: Escape answers No and leaves Preferences open.
    browser.click_control("Clear Hall of Fame...")
    if not browser.wait_true("%s.indexOf('Hall of Fame?') >= 0" % DIALOG_TEXT, 15):
        failures.append("Clear Hall of Fame... asked nothing")
        return
    browser.key("rawKeyDown", "Escape", "Escape", 27)
    browser.key("keyUp", "Escape", "Escape", 27)
    if not browser.wait_true("%s.indexOf('Hall of Fame?') < 0" % DIALOG_TEXT, 15):
        failures.append("Escape did not answer the question")
        return
    if not browser.evaluate(DIALOG_OPEN):
        failures.append("answering the question closed Preferences")
        return

    # Another ship and no sound effects, by clicks.
    for text in ("Firebird", "Sound Effects", "Auto-detect while playing"):
        browser.click_control(text)
        time.sleep(0.3)
    # New keys: the capture shows over the dialog and takes three presses.
    browser.click_control("Change Key Settings...")
    if not browser.wait_true(CAPTURING, 15):
        failures.append("Change Key Settings... showed no key capture")
        return
    for code, key, vk in KEYS:
        browser.key("rawKeyDown", code, key, vk)
        time.sleep(0.2)
        browser.key("keyUp", code, key, vk)
        time.sleep(0.2)
    if not browser.wait_true("!(%s)" % CAPTURING, 15):
        failures.append("the key capture did not end after three keys: %r"
                        % browser.evaluate(DIALOG_TEXT))
        return
    # Enter on a control that is not a button presses the default one, OK.
    browser.click_control("Firebird")
    browser.key("rawKeyDown", "Enter", "Enter", 13)
    browser.key("keyUp", "Enter", "Enter", 13)
    if not browser.wait_true("!document.querySelector('#dialogs [role=dialog]')", 15):
        failures.append("Enter on a radio button did not press OK in Preferences")
        return

    # The choice reaches the game's store: after a reload the dialog shows it.
    browser.open(server.url("?trace=1"))
    if not browser.wait_console(lambda l: l.startswith("first frame"), FIRST_FRAME_S):
        failures.append("the page showed no frame after the Preferences change")
        return
    time.sleep(0.5)
    browser.click(*PREFERENCES)
    if not browser.wait_true(DIALOG_OPEN, 15):
        failures.append("a click on PREFERENCES after a reload opened no dialog")
        return
    checked = json.loads(browser.evaluate(CHECKED))
    if "Firebird" not in checked or "Sound Effects" in checked or "Music" not in checked:
        failures.append("Preferences after a reload: checked %s, expected Firebird and Music "
                        "without Sound Effects" % checked)
    text = browser.evaluate(DIALOG_TEXT)
    if not all(name in text for name in KEY_NAMES):
        failures.append("the keys after a reload are not %s: %r" % (KEY_NAMES, text))
    print("preferences after a reload: %s, keys %s" % (
        checked, [n for n in KEY_NAMES if n in text]))
    browser.click_control("OK")
    if not browser.wait_true("!document.querySelector('#dialogs [role=dialog]')", 15):
        failures.append("OK did not close the Preferences dialog after the reload")
        return

    # Alt+Enter puts the game in a window elsewhere on its desktop; the menu
    # bar still answers where the canvas shows it: NEXT SCREEN.
    ref = os.path.join(tmp, "next")
    os.makedirs(ref)
    headless(zentrova, os.path.join(ref, "config"), ref,
             "500 key down MENU\n520 key down RETURN\n560 key up RETURN\n580 key up MENU\n"
             "1000 mouse move 400 470\n1030 mouse down\n1090 mouse up\n2000 shot next.png\n")
    browser.key("rawKeyDown", "AltLeft", "Alt", 18)
    browser.key("rawKeyDown", "Enter", "Enter", 13, modifiers=1)
    time.sleep(0.2)
    browser.key("keyUp", "Enter", "Enter", 13, modifiers=1)
    browser.key("keyUp", "AltLeft", "Alt", 18)
    time.sleep(0.5)
    browser.click(400, 470)
    time.sleep(1)
    browser.screenshot(os.path.join(tmp, "next.png"))
    diff = compare_frames(os.path.join(ref, "next.png"), os.path.join(tmp, "next.png"))
    if diff:
        failures.append("NEXT SCREEN after Alt+Enter: " + diff)
    print("NEXT SCREEN after Alt+Enter: %s" % (diff or "equal"))

    fullscreen = browser.evaluate("!!document.fullscreenElement")
    if not fullscreen:
        failures.append("Alt+Enter did not take the page to the browser's full screen")
    print("Alt+Enter: the page is %sin full screen" % ("" if fullscreen else "NOT "))
    # The rest plays at the page's own size, where a pixel of mouse motion is
    # a pixel of the frame.
    browser.evaluate("document.exitFullscreen().then(function () {}, function () {}); true")
    if not browser.wait_true("!document.fullscreenElement", 10):
        failures.append("the page did not leave full screen")

    # A gamepad, centred and idle, is there when the game starts (the game
    # looks for its joystick then); it must not take the ship from the mouse.
    browser.evaluate(INSTALL_PAD)

    # SHIFT + SPACE starts a game without the introduction; the keys are the
    # page's first gesture of its own, so the sound starts now.
    # The game reads the keyboard once a frame: a press lasts a few.
    browser.key("rawKeyDown", "ShiftLeft", "Shift", 16)
    browser.key("rawKeyDown", "Space", " ", 32)
    time.sleep(0.2)
    browser.key("keyUp", "Space", " ", 32)
    browser.key("keyUp", "ShiftLeft", "Shift", 16)

    def last_frame():
        lines = [l for l in browser.lines() if l.startswith("trace ")]
        return json.loads(lines[-1][len("trace "):]) if lines else None

    if not browser.wait_console(lambda l: l.startswith("trace "), 30):
        failures.append("no game frame after SHIFT + SPACE")
        return
    time.sleep(1)
    start = last_frame()["shipX"]
    # The game holds the pointer: motion moves the ship by as much.
    for x in range(300, 140, -20):
        browser.mouse("mouseMoved", x, 300)
        time.sleep(0.03)
    time.sleep(1.5)
    steered = last_frame()["shipX"]
    if not steered < start - 100:
        failures.append("the mouse did not steer: ship at %d, then %d after 160 pixels left"
                        % (start, steered))
    fired_before = len([l for l in browser.lines() if l.startswith("trace ")])
    browser.mouse("mousePressed", 140, 300, "left")
    time.sleep(0.5)
    browser.mouse("mouseReleased", 140, 300, "left")
    frames = [json.loads(l[len("trace "):]) for l in browser.lines()[fired_before:]
              if l.startswith("trace ")]
    if not any(f["lasers"] > 0 for f in frames):
        failures.append("a held mouse button fired no laser")
    print("live game: ship at %d, %d after the mouse went left; lasers %s"
          % (start, steered, max((f["lasers"] for f in frames), default=None)))

    time.sleep(0.5)
    audio = browser.evaluate("(function () { var a = Module.ztAudio;"
                             " return a ? [a.ctx.state, a.queued, a.audible] : null; })()")
    if not audio or audio[0] != "running" or audio[1] == 0 or audio[2] == 0:
        failures.append("sound: [state, buffers, audible samples] = %s, expected running "
                        "with audible buffers queued" % audio)
    print("sound: %s" % audio)
    gamepad_and_visibility(browser, failures, last_frame)


def trace_count(browser):
    return len([l for l in browser.lines() if l.startswith("trace ")])


def pad(browser, axis=None, button=None, pressed=True, connected=True):
    """Changes the page's test gamepad as a player's hands would."""
    js = ["var p = window.ztTestPad; p.timestamp += 1; p.connected = %s;" % json.dumps(connected)]
    if axis is not None:
        js.append("p.axes[0] = %r;" % axis)
    if button is not None:
        js.append("p.buttons[%d] = {pressed: %s, touched: %s, value: %d};"
                  % (button, json.dumps(pressed), json.dumps(pressed), 1 if pressed else 0))
    browser.evaluate("(function () { %s return true; })()" % " ".join(js))


def gamepad_and_visibility(browser, failures, last_frame):
    """The Gamepad API as joystick 0, and a hidden page holding the game.

    Waits count the game's frames, not seconds: a busy machine slows the
    page, never the game's own time."""
    def frames_since(start):
        return [json.loads(l[len("trace "):]) for l in browser.lines()[start:]
                if l.startswith("trace ")]

    def wait_frames(n, timeout=60):
        goal = trace_count(browser) + n
        deadline = time.time() + timeout
        while trace_count(browser) < goal and time.time() < deadline:
            time.sleep(0.05)
        return last_frame()["shipX"]

    def wait_still(timeout=20):
        """Waits until no frame of play comes for half a second."""
        deadline = time.time() + timeout
        seen = trace_count(browser)
        while time.time() < deadline:
            time.sleep(0.5)
            now = trace_count(browser)
            if now == seen:
                return True
            seen = now
        return False

    def steps(start):
        """The ship's moves from frame to frame; a jump back to the start
        place after the ship was lost is no steering."""
        xs = [f["shipX"] for f in frames_since(start)]
        return [b - a for a, b in zip(xs, xs[1:]) if abs(b - a) <= 5]

    def steps(start):
        """The ship's moves from frame to frame; a jump to the place of the
        next ship after one was lost is no steering."""
        xs = [f["shipX"] for f in frames_since(start)]
        return [b - a for a, b in zip(xs, xs[1:]) if abs(b - a) <= 5]

    # Enemies fire all the while, and a lost ship neither moves nor shoots
    # until the next one comes: a check that failed while a ship was lost is
    # made again with the next one.
    known = {"lives": last_frame()["lives"]}

    def in_play():
        frame = last_frame()
        if frame["lives"] < known["lives"]:
            lost_at = frame["shipX"]
            deadline = time.time() + 60
            while last_frame()["shipX"] == lost_at and time.time() < deadline:
                wait_frames(10)
            wait_frames(10)
        known["lives"] = last_frame()["lives"]

    def attempt(check):
        for _ in range(3):
            in_play()
            lives = last_frame()["lives"]
            result = check()
            if result[0] or last_frame()["lives"] == lives:
                break
        return result

    def steer(press, release):
        """Presses toward the middle and gives the moves of 60 frames."""
        towards = 1 if last_frame()["shipX"] < 312 else -1
        start = trace_count(browser)
        press(towards)
        wait_frames(60)
        moves = steps(start)
        release()
        wait_frames(5)
        return (towards * 4 in moves or towards * 5 in moves), (towards, sorted(set(moves)))

    stick = attempt(lambda: steer(lambda d: pad(browser, axis=float(d)),
                                  lambda: pad(browser, axis=0.0)))
    pad(browser, axis=0.05)  # inside the dead zone: a drifting stick
    wait_frames(10)
    start = trace_count(browser)
    wait_frames(30)
    drift = steps(start)
    pad(browser, axis=0.0)
    # The D-pad (buttons 14 and 15, left and right) is full deflection.
    def dpad_up():
        pad(browser, button=14, pressed=False)
        pad(browser, button=15, pressed=False)

    dpad = attempt(lambda: steer(lambda d: pad(browser, button=14 if d < 0 else 15), dpad_up))
    print("gamepad: the stick toward %+d moves the ship %s; in the dead zone %s; the D-pad "
          "toward %+d %s" % (stick[1][0], stick[1][1], sorted(set(drift)), dpad[1][0],
                             dpad[1][1]))
    if not stick[0]:
        failures.append("the gamepad's stick did not steer: toward %+d, moves %s" % stick[1])
    if any(drift):
        failures.append("a stick inside the dead zone moved the ship: moves %s" % sorted(set(drift)))
    if not dpad[0]:
        failures.append("the D-pad did not steer: toward %+d, moves %s" % dpad[1])

    def fire():
        before = trace_count(browser)
        pad(browser, button=0)
        wait_frames(10)
        pad(browser, button=0, pressed=False)
        wait_frames(5)
        frames = frames_since(before)
        return any(b["lasers"] > a["lasers"] for a, b in zip(frames, frames[1:])), None

    if not attempt(fire)[0]:
        failures.append("the gamepad's button fired no laser")

    # Start is ESC: the pause holds the game until a fire button.
    pad(browser, button=9)
    paused = wait_still()
    pad(browser, button=9, pressed=False)
    paused_at = trace_count(browser)
    time.sleep(1)
    paused_to = trace_count(browser)
    pad(browser, button=1)
    wait_frames(20, timeout=20)
    pad(browser, button=1, pressed=False)
    resumed = trace_count(browser)
    print("gamepad Start: frames %d -> %d in the pause, %d after a fire button"
          % (paused_at, paused_to, resumed))
    if not paused or paused_to != paused_at:
        failures.append("Start did not pause the game: %d frames went on" % (paused_to - paused_at))
    if not resumed >= paused_to + 20:
        failures.append("a fire button did not resume the paused game")

    # Unplugged mid-game: centred, button up.
    pad(browser, axis=1.0, button=0, connected=False)
    wait_frames(5)
    before = trace_count(browser)
    wait_frames(30)
    frames = frames_since(before)
    gone = steps(before)
    if not frames or any(gone) or any(b["lasers"] > a["lasers"] for a, b in zip(frames, frames[1:])):
        failures.append("an unplugged gamepad still steered or fired: moves %s" % sorted(set(gone)))

    # A hidden page deactivates the game: nothing moves until it shows again.
    browser.evaluate(SET_VISIBILITY % "true")
    hidden = wait_still()
    hidden_at = trace_count(browser)
    time.sleep(1)
    hidden_to = trace_count(browser)
    browser.evaluate(SET_VISIBILITY % "false")
    wait_frames(20, timeout=20)
    shown = trace_count(browser)
    print("page hidden: frames %d -> %d while hidden, %d when shown again"
          % (hidden_at, hidden_to, shown))
    if not hidden or hidden_to != hidden_at:
        failures.append("the game went on while the page was hidden (%d frames)"
                        % (hidden_to - hidden_at))
    if not shown >= hidden_to + 20:
        failures.append("the game did not go on when the page showed again")


# The page's gamepad list holds one test pad the test moves by hand.
INSTALL_PAD = """(function () {
  var p = {id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
           axes: [0, 0, 0, 0], buttons: []};
  for (var i = 0; i < 17; ++i) p.buttons.push({pressed: false, touched: false, value: 0});
  window.ztTestPad = p;
  Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: function () {
    return [window.ztTestPad.connected ? window.ztTestPad : null];
  }});
  return true;
})()"""
# The page's visibility as a switched tab or a minimised window sets it.
SET_VISIBILITY = """(function (hidden) {
  Object.defineProperty(document, 'hidden', {configurable: true, get: function () { return hidden; }});
  Object.defineProperty(document, 'visibilityState', {configurable: true,
    get: function () { return hidden ? 'hidden' : 'visible'; }});
  document.dispatchEvent(new Event('visibilitychange'));
  return true;
})(%s)"""


def main():
    zentrova, rescomp, source, work = sys.argv[1:5]
    chrome = shutil.which("chromium") or shutil.which("chromium-browser")
    if not shutil.which("emcmake") or not chrome:
        print("skipped: the web page test needs emscripten and chromium (make test installs both)")
        return SKIP
    os.makedirs(work, exist_ok=True)
    page = build_page(rescomp, source, work)
    scripts = os.path.join(page, "test-scripts")
    os.makedirs(scripts, exist_ok=True)
    with open(os.path.join(scripts, "game.txt"), "w") as f:
        f.write(game_script())

    failures = []
    server = Server(page)
    tmp = tempfile.mkdtemp(prefix="zt-web-", dir=work)
    browser = Browser(chrome, os.path.join(tmp, "profile"))
    first_frame = lambda l: l.startswith("first frame")
    try:
        # The title frame of a first start, beside the headless one. The
        # title stands still once shown, so any moment after its first
        # frame is the moment of the headless shot.
        ref = os.path.join(tmp, "ref")
        os.makedirs(ref)
        headless(zentrova, os.path.join(ref, "config"), ref, "1000 shot title.png\n")
        browser.open(server.url())
        shot = os.path.join(tmp, "title.png")
        if not browser.wait_console(first_frame, FIRST_FRAME_S):
            failures.append("the page showed no frame: %s" % browser.lines()[-5:])
        else:
            time.sleep(1)
            browser.screenshot(shot)
            diff = compare_frames(os.path.join(ref, "title.png"), shot)
            if diff:
                failures.append("title frame: " + diff)
            print("title frame: %s" % (diff or "equal"))
            live_play(browser, server, failures, zentrova, tmp)

        # A scripted game: the same trace as the headless backend.
        game = os.path.join(tmp, "game")
        os.makedirs(game)
        config = os.path.join(game, "config")
        headless(zentrova, config, game, game_script(), os.path.join(game, "trace.jsonl"))
        with open(os.path.join(game, "trace.jsonl")) as f:
            expected = trace_lines(f.read().splitlines())
        # A fresh store for the game, as the headless run had.
        browser.call("Runtime.evaluate", {"expression": "localStorage.clear()"}, session=True)
        browser.open(server.url("?script=test-scripts/game.txt&trace=1"))
        ended = browser.wait_console(lambda l: l.startswith("zentrova exited"), GAME_S)
        console = browser.lines()
        got = trace_lines([l[len("trace "):] for l in console if l.startswith("trace ")])
        if not ended or "zentrova exited 0" not in console:
            failures.append("the scripted page did not end with status 0: %s" % console[-5:])
        if got != expected:
            first = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]),
                         min(len(got), len(expected)))
            failures.append("trace: %d lines, expected %d; first difference at line %d: %s, expected %s"
                            % (len(got), len(expected), first + 1,
                               got[first] if first < len(got) else None,
                               expected[first] if first < len(expected) else None))
        print("scripted trace: %d lines, %s" % (len(got), "equal" if got == expected else "differs"))

        # The Hall of Fame entry survives a reload: the title the page shows
        # next equals the headless title after the same game.
        headless(zentrova, config, game, "1000 shot title-after.png\n")
        browser.open(server.url())
        shot = os.path.join(tmp, "title-after.png")
        if not browser.wait_console(first_frame, FIRST_FRAME_S):
            failures.append("the reloaded page showed no frame")
        else:
            time.sleep(1)
            browser.screenshot(shot)
            diff = compare_frames(os.path.join(game, "title-after.png"), shot)
            if diff:
                failures.append("title after the reload: " + diff)
            print("hall of fame after a reload: %s" % (diff or "equal"))
    finally:
        browser.close()
        server.close()
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        shutil.rmtree(tmp, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
