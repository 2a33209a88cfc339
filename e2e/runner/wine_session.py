"""One scenario's private world: a copy of a booted Wine prefix, its own Xvfb,
a Wine desktop for the program, the driver inside that desktop, and a folder
of test files mapped to drive letters. Everything it starts it also ends, on
every way out.
"""

import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import time
from pathlib import Path

from driver_client import Driver, ScenarioFailure

DESKTOP = "lkv"


def read_wine_settings(path: Path) -> dict:
    """The NAME=value lines of the shell file that sets the Wine environment
    for every script of the project."""
    lines = (re.fullmatch(r"([A-Z_]+)=(\S*)", line) for line in path.read_text().splitlines())
    return {match[1]: match[2] for match in lines if match}


WINE_SETTINGS = read_wine_settings(Path(__file__).resolve().parents[2] / "scripts" / "lib" / "wine-env.sh")
WINE_ENV = {name: value for name, value in WINE_SETTINGS.items() if name.startswith("WINE")}
XVFB_SCREEN = WINE_SETTINGS["LOCKVANE_VIRTUAL_SCREEN"]
SCREEN = tuple(int(number) for number in XVFB_SCREEN.split("x")[:2])
BOOT_TIMEOUT = 180
STOP_TIMEOUT = 10


def windows_path(path: Path) -> str:
    """The path as a Windows program sees it, through drive Z: (the host's /)."""
    return "Z:" + str(path).replace("/", "\\")


def wait_until(predicate, timeout, what, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise ScenarioFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


# The one script that sets up a Wine prefix of this project (boot, no crash
# dialog, Wine's own fonts); the template is prepared through it too.
WINE_RUN = Path(__file__).resolve().parents[2] / "cmake" / "wine-run"


def boot_template(work: Path, log) -> Path:
    """Boots one prefix for all scenarios, once, under a lock: a boot costs
    many seconds, a copy about one."""
    template = work / "prefix-template"
    work.mkdir(parents=True, exist_ok=True)
    # Not the prefix's own lock file, which wine-run takes while it prepares.
    with open(work / "prefix-template.copy-lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if (template / ".booted").exists():
            return template
        shutil.rmtree(template, ignore_errors=True)
        env = dict(os.environ, **WINE_ENV)
        env.pop("DISPLAY", None)
        env.pop("WINEPREFIX", None)
        log("booting the template prefix")
        try:
            prepared = subprocess.run([str(WINE_RUN), str(template), "--prepare"], env=env,
                                      timeout=BOOT_TIMEOUT, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True)
        finally:
            subprocess.run(["wineserver", "-k"], env=dict(env, WINEPREFIX=str(template)),
                           timeout=STOP_TIMEOUT, stderr=subprocess.DEVNULL)
        if prepared.returncode != 0:
            raise ScenarioFailure("booting the Wine prefix failed: " + prepared.stderr.strip())
        (template / ".booted").touch()
        return template


class Scanner:
    """lkvscan.exe at work: it holds the first file that matches its pattern
    until it is let go."""

    def __init__(self, process, log):
        self.process = process
        self.log = log
        self.held = None
        self.buffer = b""

    def _line(self, timeout):
        fd = self.process.stdout.fileno()
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    return None
                self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace").rstrip("\r")

    def wait_started(self, timeout=60):
        line = self._line(timeout)
        if line != "watching":
            raise ScenarioFailure(f"the scanner did not start: {line!r}")

    def wait_held(self, timeout=60):
        line = self._line(timeout)
        self.log(f"scanner: {line}")
        if line is None or not line.startswith("held "):
            raise ScenarioFailure(f"the scanner held nothing: {line!r}")
        self.held = line[len("held "):]
        return self.held

    def release(self, timeout=20):
        self.process.stdin.close()
        line = self._line(timeout)
        self.log(f"scanner: {line}")
        if line != "released":
            raise ScenarioFailure(f"the scanner did not let go: {line!r}")
        self.process.wait(timeout)


class WineSession:
    def __init__(self, work: Path, name: str, driver_exe: Path, log, budget: int):
        self.work = work
        # The whole session, waits for the template's lock and boot included,
        # ends within this many seconds; kept below ctest's timeout, so that a
        # session that overruns still ends itself, stops what it started and
        # leaves its log, rather than being killed from outside.
        self.budget = budget
        self.root = work / name
        self.files = self.root / "files"
        self.prefix = self.root / "prefix"
        self.screenshots = self.root / "screenshots"
        self.driver_exe = driver_exe
        self.log = log
        self.started = []  # every host process this session started
        self.xvfb = None
        self.display = None
        self.driver = None
        self.program_version = None  # the version text the build gave the program
        self.scanner_exe = None  # lkvscan.exe, when the runner was given it

    # Setting up.

    def __enter__(self):
        signal.signal(signal.SIGALRM, self._overran)
        signal.alarm(self.budget)
        try:
            self._set_up()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _overran(self, *_):
        raise ScenarioFailure(f"the scenario did not end within {self.budget} s")

    def _set_up(self):
        template = boot_template(self.work, self.log)
        shutil.rmtree(self.root, ignore_errors=True)
        self.files.mkdir(parents=True)
        self.screenshots.mkdir()
        subprocess.run(["cp", "-a", str(template), str(self.prefix)], check=True, timeout=120)
        self._start_display()

    def _start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", XVFB_SCREEN,
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        self.started.append(self.xvfb)
        number = b""
        deadline = time.monotonic() + 15
        with os.fdopen(read_end, "rb") as pipe:
            os.set_blocking(pipe.fileno(), False)
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self.xvfb.poll() is not None:
                    raise ScenarioFailure("Xvfb did not start")
                try:
                    number += pipe.read() or b""
                except BlockingIOError:
                    pass
                time.sleep(0.05)
        self.display = ":" + number.decode().strip()
        self.log(f"Xvfb on display {self.display}")

    def env(self):
        return dict(os.environ, WINEPREFIX=str(self.prefix), DISPLAY=self.display, **WINE_ENV)

    def map_drive(self, letter: str, folder: Path):
        """Makes folder the root of drive letter: for Wine a drive is a link
        in the prefix's dosdevices."""
        folder.mkdir(parents=True, exist_ok=True)
        link = self.prefix / "dosdevices" / f"{letter.lower()}:"
        if link.is_symlink():
            link.unlink()
        link.symlink_to(folder)

    # Programs.

    def launch(self, program: Path, name: str):
        """Starts program on the session's Wine desktop, which gives its
        windows a frame, focus and activation without a window manager."""
        log_file = open(self.root / f"{name}.log", "ab")
        process = subprocess.Popen(
            ["wine", "explorer", f"/desktop={DESKTOP},{SCREEN[0]}x{SCREEN[1]}", windows_path(program)],
            env=self.env(), cwd=self.files, stdin=subprocess.DEVNULL, stdout=log_file,
            stderr=subprocess.STDOUT, start_new_session=True)
        log_file.close()
        self.started.append(process)
        return process

    def start_driver(self) -> Driver:
        log_file = open(self.root / "driver.log", "ab")
        process = subprocess.Popen(
            ["wine", str(self.driver_exe)], env=self.env(), cwd=self.files,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=log_file, start_new_session=True)
        log_file.close()
        self.started.append(process)
        self.driver = Driver(process, self.log)

        def joined():
            try:
                self.driver.call("desktop", DESKTOP)
                return True
            except ScenarioFailure as error:
                if "no such desktop" not in str(error):
                    raise
                return False

        wait_until(joined, 60, f"the Wine desktop {DESKTOP!r}", interval=0.3)
        return self.driver

    def start_scanner(self, pattern: str):
        """lkvscan.exe in the session's prefix, waiting for a file that
        matches the Windows pattern to hold it as a scanner does."""
        if self.scanner_exe is None:
            raise ScenarioFailure("the scenario needs --scanner")
        log_file = open(self.root / "scanner.log", "ab")
        process = subprocess.Popen(
            ["wine", str(self.scanner_exe), pattern], env=self.env(), cwd=self.files,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log_file,
            start_new_session=True)
        log_file.close()
        self.started.append(process)
        return Scanner(process, self.log)

    def snap(self, hwnd, name):
        from reference import bmp_to_png
        bmp = self.screenshots / f"{name}.bmp"
        self.driver.snap(hwnd, windows_path(bmp))
        png = self.screenshots / f"{name}.png"
        png.write_bytes(bmp_to_png(bmp.read_bytes()))
        bmp.unlink()
        self.log(f"screenshot {png}")
        return png

    # Ending: the driver, the Wine server of this prefix, every process that
    # still carries this prefix, then the display; a scenario leaves nothing.

    def close(self):
        signal.alarm(0)  # the ending itself is bounded step by step
        if self.driver:
            self.driver.quit()
        if self.prefix.exists():
            try:
                subprocess.run(["wineserver", "-k"], env=self.env() if self.display else
                               dict(os.environ, WINEPREFIX=str(self.prefix), **WINE_ENV),
                               timeout=STOP_TIMEOUT, stderr=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                self.log("wineserver -k did not finish in time")
        for process in reversed(self.started):
            self._stop(process)
        for pid in self._prefix_processes():
            self.log(f"killing left-over Wine process {pid}")
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.prefix, ignore_errors=True)
        left = self._prefix_processes()
        if left:
            self.log(f"processes of this prefix still running: {left}")

    def _stop(self, process):
        """Asks the process group to end, then makes it."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if process.poll() is not None:
                return
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                return
            try:
                process.wait(STOP_TIMEOUT)
                return
            except subprocess.TimeoutExpired:
                pass
        # Going on matters more: the other processes, the Wine server and the
        # display are still to be stopped.
        self.log(f"process {process.pid} outlived SIGKILL")

    def _prefix_processes(self):
        """Host processes started for this session's prefix, found by the
        WINEPREFIX in their environment."""
        mark = f"WINEPREFIX={self.prefix}".encode()
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                environ = (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if mark in environ:
                found.append(int(entry.name))
        return found
