"""Drives the real app on an X server with XTest input (xdotool) and reads
the screen back (screen.py)."""

import os
import re
import subprocess
import time

import screen


class StepFailed(Exception):
    pass


def poll(check, timeout, interval=0.2, what="condition"):
    """Calls `check` until it returns something true; returns that, or raises."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except StepFailed:
            raise
        except Exception as error:  # a check may fail while the app is busy
            last_error = error
        if time.monotonic() > deadline:
            raise StepFailed(f"timed out after {timeout} s waiting for {what}"
                             + (f" ({last_error})" if last_error else ""))
        time.sleep(interval)


def normalise(text):
    return re.sub(r"[^\w]+", "", text.lower())


class Display:
    """An X server of our own (Xvfb), with no window manager."""

    def __init__(self, width=1280, height=800):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def env(self):
        return {"DISPLAY": self.name}

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class Screen:
    """Input and output on one display."""

    def __init__(self, display):
        self.display = display

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30,
                       env={**os.environ, "DISPLAY": self.display.name},
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def shot(self):
        return screen.grab(self.display.name)

    # ---- input
    def click(self, x, y, button=1):
        self.xdotool("mousemove", int(x), int(y))
        time.sleep(0.05)
        self.xdotool("click", button)

    def move(self, x, y):
        self.xdotool("mousemove", int(x), int(y))

    def wheel(self, x, y, down=True, clicks=5):
        self.xdotool("mousemove", int(x), int(y))
        time.sleep(0.05)
        for _ in range(clicks):
            self.xdotool("click", 5 if down else 4)
            time.sleep(0.03)

    def key(self, *keys):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)

    def type(self, text):
        self.xdotool("type", "--delay", 15, "--", text)

    # ---- reading
    def words(self, region=None, lang="eng", inverted=False):
        shot = self.shot()
        if inverted:
            shot = shot.inverted()
        ox = oy = 0
        if region:
            ox, oy = region[0], region[1]
            shot = shot.crop(*region)
        found = screen.words(shot, lang)
        for w in found:
            w.left += ox
            w.top += oy
        return found

    def find(self, phrase, region=None, words=None, inverted=False):
        """Where `phrase` (one or more words) is shown: the centre of its
        words on one line, or None."""
        wanted = [normalise(p) for p in phrase.split()]
        wanted = [p for p in wanted if p]
        if words is not None:
            return self._find(wanted, words)
        found = self._find(wanted, self.words(region, inverted=inverted))
        if not found and region and region[2] * region[3] <= 400 * 400:
            # Light text on a dark sidebar or button reads better inverted
            # (cheap on a small region).
            found = self._find(wanted, self.words(region, inverted=not inverted))
        return found

    @staticmethod
    def _find(wanted, found):
        found = [w for w in found if normalise(w.text)]
        for i, w in enumerate(found):
            run = found[i:i + len(wanted)]
            if len(run) == len(wanted) and all(normalise(r.text) == p or (k == len(wanted) - 1 and normalise(r.text).startswith(p))
                                               for k, (r, p) in enumerate(zip(run, wanted))) \
                    and len({r.line for r in run}) == 1:
                left = min(r.left for r in run)
                right = max(r.left + r.width for r in run)
                top = min(r.top for r in run)
                bottom = max(r.top + r.height for r in run)
                return (left + right) // 2, (top + bottom) // 2
        return None

    def text(self, region=None):
        return " ".join(w.text for w in self.words(region))

    def wait_for(self, phrase, timeout=15, region=None):
        return poll(lambda: self.find(phrase, region), timeout, 0.3, f"'{phrase}' on screen")

    def wait_gone(self, phrase, timeout=15, region=None):
        return poll(lambda: self.find(phrase, region) is None, timeout, 0.3, f"'{phrase}' to go")

    def click_text(self, phrase, timeout=15, region=None):
        x, y = self.wait_for(phrase, timeout, region)
        self.click(x, y)
        return x, y

    def wait_still(self, timeout=10, region=None):
        """Until two screenshots a moment apart agree (animations settled)."""
        def still():
            a = self.shot()
            time.sleep(0.25)
            b = self.shot()
            if region:
                a, b = a.crop(*region), b.crop(*region)
            return not a.differs(b, 0.0005)
        try:
            poll(still, timeout, 0.05, "the window to settle")
        except StepFailed:
            pass  # a looping decoration never settles; go on
