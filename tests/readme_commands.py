#!/usr/bin/env python3
"""Checks that what the README tells a new user to run is there and works,
and what the developer's pages under docs/ name too.

    tests/readme_commands.py [--built]

Every scripts/... they name is an executable file (or, under scripts/lib/,
a file the scripts source), every picture and link they show exists,
`scripts/run --help` and `scripts/run --dry-run` work without a display, and
with --built (after the builds) every build/... path they name is one the
builds made, or one that scripts/run makes and names. On an
Xvfb of its own, started as the README starts one (`Xvfb :N & scripts/run`,
without waiting for it), the dry run has to tell a display without a window
manager, which gets a Wine virtual desktop of the screen's size, from one
with a window manager.
"""

import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The pages checked, by path; a link starts from its page's folder.
PAGES = {ROOT / name: (ROOT / name).read_text(encoding="utf-8")
         for name in ("README.md", "docs/developing.md", "docs/benchmarks.md")}

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def named(pattern, text):
    # A path at the end of a sentence carries its full stop.
    return sorted({match.rstrip(".,;:") for match in re.findall(pattern, text)})


def named_anywhere(pattern):
    return sorted({path for text in PAGES.values() for path in named(pattern, text)})


def run_script(*args, display=None):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return subprocess.run(["scripts/run", *args], cwd=ROOT, env=env, text=True,
                          capture_output=True, timeout=120)


def check_scripts_and_pictures():
    for path in named_anywhere(r"\bscripts/\w[\w./-]*"):
        file = ROOT / path
        if path.startswith("scripts/lib/"):
            check(file.is_file(), f"{path}, which the scripts source, is a file")
        else:
            check(file.is_file() and os.access(file, os.X_OK), f"{path} is an executable file")
    for page, text in PAGES.items():
        for target in named(r"\]\(([^)#:]+)[)#]", text) + named(r'src="([^"]+)"', text):
            where = page.parent / target
            check(where.exists(), f"{target}, shown or linked in {page.relative_to(ROOT)}, exists")


def check_help_and_dry_run():
    help_run = run_script("--help")
    check(help_run.returncode == 0 and "Usage: scripts/run" in help_run.stdout
          and "--dry-run" in help_run.stdout, "scripts/run --help says how to use it")

    dry = run_script("--dry-run")
    check(dry.returncode == 0, f"scripts/run --dry-run without a display exits 0 ({dry.stderr.strip()})")
    for step in ("installing", "configuring", "(building|bringing)", "starting"):
        check(re.search(rf"^scripts/run \(dry run\): would be {step}", dry.stdout, re.M) is not None,
              f"the dry run names its step '{step}'")
    return dry.stdout


# What only a run of the program makes; scripts/run has to name them.
MADE_BY_RUN = {"build/run-wineprefix", "build/run-build.log"}


def check_build_paths(dry_run_output):
    for path in named_anywhere(r"\bbuild/\w[\w./-]*"):
        if path in MADE_BY_RUN:
            check(path in dry_run_output, f"{path} is named by scripts/run, which makes it")
        else:
            check((ROOT / path).exists(), f"{path} is made by the build")


class CheckWindow:
    """A window manager's announcement on the root window: a window that
    names itself in _NET_SUPPORTING_WM_CHECK, named there by the root."""

    def __init__(self, display):
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
            + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = x11.XDefaultRootWindow(self.display)
        self.atom = x11.XInternAtom(self.display, b"_NET_SUPPORTING_WM_CHECK", 0)
        self.window = x11.XCreateSimpleWindow(self.display, self.root, 0, 0, 1, 1, 0, 0, 0)
        for owner in (self.window, self.root):
            self._name(owner, self.window)
        x11.XSync(self.display, 0)

    def _name(self, owner, window):
        xa_window, replace = 33, 0
        value = ctypes.c_ulong(window)
        self.x11.XChangeProperty(self.display, owner, self.atom, xa_window, 32, replace,
                                 ctypes.byref(value), 1)

    def destroy_window(self):
        """Leaves the root naming a window that is gone, as a window manager
        that has died does."""
        self.x11.XDestroyWindow(self.display, self.window)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XDeleteProperty(self.display, self.root, self.atom)
        self.x11.XSync(self.display, 0)
        self.x11.XCloseDisplay(self.display)


def starting_line(display):
    dry = run_script("--dry-run", display=display)
    lines = [line for line in dry.stdout.splitlines() if "would be starting" in line]
    return lines[0] if dry.returncode == 0 and lines else f"(no start line: {dry.stdout}{dry.stderr})"


SCREEN = "1000x700"


def start_xvfb_and_dry_run():
    """An Xvfb on a free display number, and at once the dry run on it."""
    for number in range(150, 200):
        if Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{SCREEN}x24",
                                 "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        line = starting_line(f":{number}")
        if xvfb.poll() is None:
            return xvfb, f":{number}", line
        # Another server took that number in the meantime.
    raise RuntimeError("no free X display number")


def check_window_manager_detection():
    xvfb, display, line = start_xvfb_and_dry_run()
    try:
        check_on_display(display, line)
    finally:
        xvfb.terminate()
        xvfb.wait()


def check_on_display(display, line):
    desktop = f"explorer /desktop=Lockvane,{SCREEN} "
    check(desktop in line, "an Xvfb started on the same line, no window manager: "
          f"a Wine virtual desktop of the screen's size ({line})")
    wm = CheckWindow(display)
    try:
        line = starting_line(display)
        check("framed by its window manager" in line and "explorer" not in line,
              f"a window manager: the program straight on the display ({line})")
        wm.destroy_window()
        line = starting_line(display)
        check(desktop in line, f"a window manager that has gone: the virtual desktop again ({line})")
    finally:
        wm.close()


def main():
    check_scripts_and_pictures()
    dry_run_output = check_help_and_dry_run()
    if "--built" in sys.argv[1:]:
        check_build_paths(dry_run_output)
    check_window_manager_detection()
    if failures:
        print(f"{len(failures)} of the pages' commands or paths failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
