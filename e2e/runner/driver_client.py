"""The runner's side of lkvdrive's line protocol.

Every call has a time bound: a driver that does not answer in time fails the
scenario instead of hanging it.
"""

import os
import select
import time
from dataclasses import dataclass


class ScenarioFailure(Exception):
    """The program did not do what the scenario expects."""


class DriverError(ScenarioFailure):
    """The driver refused a command (no such window, a window that hangs...)."""


def escape(text):
    return (str(text).replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            i += 1
            c = {"t": "\t", "n": "\n", "r": "\r"}.get(text[i], text[i])
        out.append(c)
        i += 1
    return "".join(out)


@dataclass
class Window:
    hwnd: str
    pid: int
    cls: str
    text: str
    id: int
    style: int
    exstyle: int
    enabled: bool
    visible: bool
    left: int
    top: int
    right: int
    bottom: int
    owner: str
    parent: str

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @staticmethod
    def from_row(row):
        return Window(row[0], int(row[1]), row[2], row[3], int(row[4]), int(row[5], 16),
                      int(row[6], 16), row[7] == "1", row[8] == "1", int(row[9]), int(row[10]),
                      int(row[11]), int(row[12]), row[13], row[14])


class Driver:
    def __init__(self, process, log):
        self.process = process
        self.log = log
        self.buffer = b""

    def _readline(self, deadline):
        fd = self.process.stdout.fileno()
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ScenarioFailure("the driver did not answer in time")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise ScenarioFailure("the driver ended unexpectedly")
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace").rstrip("\r")

    def call(self, *words, timeout=20):
        line = "\t".join(escape(w) for w in words)
        self.log(f"> {line}")
        self.process.stdin.write((line + "\n").encode("utf-8"))
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        header = self._readline(deadline)
        if header.startswith("err\t"):
            self.log(f"< {header}")
            raise DriverError(f"{words[0]}: {unescape(header[4:])}")
        if not header.startswith("ok\t"):
            raise ScenarioFailure(f"the driver said: {header!r}")
        rows = [[unescape(f) for f in self._readline(deadline).split("\t")]
                for _ in range(int(header[3:]))]
        if words[0] not in ("windows", "children"):
            self.log(f"< {rows}")
        return rows

    def quit(self):
        try:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.flush()
        except OSError:
            pass

    # The commands, in the runner's terms.

    def windows(self):
        return [Window.from_row(r) for r in self.call("windows")]

    def children(self, hwnd):
        return [Window.from_row(r) for r in self.call("children", hwnd)]

    def info(self, hwnd):
        return Window.from_row(self.call("info", hwnd)[0])

    def item(self, dialog, control_id):
        return self.call("item", dialog, control_id)[0][0]

    def text(self, hwnd):
        return self.call("text", hwnd)[0][0]

    def checked(self, hwnd):
        return int(self.call("check", hwnd)[0][0])

    def list_box(self, hwnd):
        rows = self.call("list", hwnd)
        count, selection = int(rows[0][0]), int(rows[0][1])
        return [r[0] for r in rows[1:1 + count]], selection

    def focus(self, hwnd):
        return self.call("focus", hwnd)[0][0]

    def foreground(self, hwnd):
        return self.call("focus", hwnd)[0][2]

    def exists(self, hwnd):
        return self.call("exists", hwnd)[0][0] == "1"

    def alive(self, pid):
        return self.call("alive", pid)[0][0] == "1"

    def next_control(self, dialog, control):
        self.call("nextctl", dialog, control)

    def post(self, hwnd, message, wparam=0, lparam=0):
        self.call("post", hwnd, message, wparam, lparam)

    def send(self, hwnd, message, wparam=0, lparam=0):
        return int(self.call("send", hwnd, message, wparam, lparam)[0][0])

    def click(self, hwnd):
        self.call("click", hwnd)

    def click_at(self, x, y):
        self.call("clickat", x, y)

    def drag(self, x1, y1, x2, y2):
        self.call("drag", x1, y1, x2, y2)

    def keys(self, chords):
        self.call("keys", chords)

    def type(self, text):
        self.call("type", text)

    def move(self, hwnd, x, y):
        self.call("move", hwnd, x, y)

    def hit_point(self, hwnd, code):
        x, y = self.call("hitpoint", hwnd, code, timeout=60)[0]
        return int(x), int(y)

    def screen(self):
        w, h, left, top, right, bottom = (int(v) for v in self.call("screen")[0])
        return (w, h), (left, top, right, bottom)

    def snap(self, hwnd, windows_path):
        self.call("snap", hwnd, windows_path)

    def drop(self, hwnd, paths):
        """Drops the Windows paths on the window, as the shell hands them over."""
        self.call("drop", hwnd, "\n".join(paths))

    def registry(self, subkey):
        """{name: (type, length, bytes)} of HKCU\\subkey, or None without the key."""
        try:
            rows = self.call("reg", subkey)
        except DriverError as error:
            if "no such key" in str(error):
                return None
            raise
        return {r[0]: (int(r[1]), int(r[2]), bytes.fromhex(r[3])) for r in rows}
