"""The scenarios: each works the real program as a person does and checks
what it did against what the test computes on its own."""

import hashlib
import os
import signal
import threading
import time
from pathlib import Path

from driver_client import DriverError, ScenarioFailure
from reference import lkv_transform, sample_bytes
from resource_ids import read_resource_ids
from wine_session import wait_until, windows_path
from windows_at_hand import (BM_CLICK, HTCAPTION, HTCLOSE, IDNO, IDOK, IDYES, FileOpenDialog, MessageBox,
                             boxes_of, wait_box, wait_gone, wait_window)


class ScenarioSkipped(Exception):
    """The scenario cannot work under Wine; the text says why."""


def expect(condition, what):
    if not condition:
        raise ScenarioFailure(what)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise ScenarioFailure(f"{what}: expected {expected!r}, got {actual!r}")


def write_files(folder: Path, sizes: dict, seed=1):
    folder.mkdir(parents=True, exist_ok=True)
    contents = {}
    for i, (name, size) in enumerate(sizes.items()):
        contents[name] = sample_bytes(seed * 1000 + i + 1, size)
        (folder / name).write_bytes(contents[name])
    return contents


def folder_state(folder: Path):
    """Every file with its bytes and modification time."""
    return {p.relative_to(folder).as_posix(): (p.read_bytes(), p.stat().st_mtime_ns)
            for p in sorted(folder.rglob("*")) if p.is_file()}


# The probe: proves the driver and the runner on a dialog of our own.

PROBE = dict(add=10, edit=11, list=12, ask=13, option=14, exit=15)


def probe_driver(session, program):
    """The driver proven on a dialog of our own: Tab, typing, mnemonics, a
    message box read and answered by key, mouse and posted click, the
    file-open dialog with one name, quoted names and a drive root, a registry
    value."""
    files = session.files
    write_files(files / "three", {"one.txt": 10, "two.txt": 20, "three.txt": 30})
    write_files(files / "rootdrive", {"top.txt": 5, "second.txt": 6})
    session.map_drive("T", files)
    session.map_drive("R", files / "rootdrive")
    app = session.launch(program, "probe")
    d = session.start_driver()
    main = wait_window(d, "Lockvane Probe", timeout=60)
    ctl = {name: d.item(main.hwnd, i) for name, i in PROBE.items()}

    wait_until(lambda: d.focus(main.hwnd) == ctl["add"], 10, "the focus on the first control")
    d.keys("tab")
    expect_equal(d.focus(main.hwnd), ctl["edit"], "focus after Tab")
    d.type("Se cret!")
    wait_window(d, "Lockvane Probe Se cret!", timeout=5)

    d.keys("alt+s")
    box = wait_box(d, main.hwnd)
    expect_equal((box.caption, box.text), ("Warning", 'Overwrite file "T:\\probe.txt"?'), "the box")
    expect(not d.info(main.hwnd).enabled, "the probe is disabled under its box")
    box.press(IDNO, how="n")
    d.next_control(main.hwnd, ctl["ask"])
    d.post(ctl["ask"], BM_CLICK)
    wait_box(d, main.hwnd).press(IDYES, how="click")

    d.post(ctl["add"], BM_CLICK)
    dialog = FileOpenDialog(d, main.hwnd)
    dialog.go_to("T:\\three\\*.*", "three")
    dialog.choose('"two.txt" "one.txt" "three.txt"')
    d.post(ctl["add"], BM_CLICK)
    FileOpenDialog(d, main.hwnd).choose("T:\\three\\two.txt")
    d.post(ctl["add"], BM_CLICK)
    FileOpenDialog(d, main.hwnd).choose("R:\\top.txt")
    d.post(ctl["add"], BM_CLICK)
    dialog = FileOpenDialog(d, main.hwnd)
    dialog.go_to("R:\\*.*", " (R:)")
    dialog.choose('"second.txt" "top.txt"')
    rows, _ = d.list_box(ctl["list"])
    session.log(f"probe rows: {rows}")
    expect_equal(rows[:2], ["no", "yes"], "the answers")
    expect_equal([r for r in rows[2:] if not r.startswith("offset")],
                 ["T:\\three\\two.txt", "T:\\three\\one.txt", "T:\\three\\three.txt",
                  "T:\\three\\two.txt", "R:\\top.txt", "R:\\second.txt", "R:\\top.txt"],
                 "the chosen files")

    d.keys("alt+o")
    expect_equal(d.checked(ctl["option"]), 1, "the option after its mnemonic")
    session.snap(main.hwnd, "probe")
    d.click(ctl["exit"])
    wait_gone(d, main.hwnd)
    wait_until(lambda: app.poll() is not None or not d.alive(main.pid), 20, "the probe to end")
    expect_equal(d.registry("Software\\LockvaneProbe"), {"Option": (0, 4, b"\x01\0\0\0")},
                 "the probe's registry values")


# Lockvane itself.

_IDS = read_resource_ids()
CONTROLS = dict(list=_IDS["IDC_FILE_LIST"], add=_IDS["IDC_ADD_FILES"], remove=_IDS["IDC_REMOVE_FILE"],
                ask=_IDS["IDC_ASK_OVERWRITE"], password=_IDS["IDC_PASSWORD"],
                verify=_IDS["IDC_VERIFY"], run=_IDS["IDC_RUN"], exit=_IDS["IDC_EXIT"],
                delete=_IDS["IDC_DELETE_SOURCES"], web=_IDS["IDC_WEB"])
SETTINGS_KEY = "Software\\Lockvane"
PASSWORD = "k9#Tz!"  # six bytes, not the same backwards
PALINDROME_REFUSAL = ("The password reads the same backwards, so it would leave the files unchanged.\n"
                      "Please choose another password.")


class Lockvane:
    """One run of the program: its main window and controls, worked through
    the driver."""

    def __init__(self, session, program, name="lockvane"):
        self.session = session
        self.process = session.launch(program, name)
        self.d = session.driver or session.start_driver()
        self.main = wait_window(self.d, "Lockvane", timeout=60, cls="#32770")
        self.hwnd = self.main.hwnd
        self.ctl = {name: self.d.item(self.hwnd, i) for name, i in CONTROLS.items()}
        # Keys go to the foreground window: wait until the new window is it.
        wait_until(lambda: self.d.foreground(self.hwnd) == self.hwnd, 10, "the window to be active")

    def enabled(self, name):
        return self.d.info(self.ctl[name]).enabled

    def wait_enabled(self, name, state, timeout=10):
        wait_until(lambda: self.enabled(name) == state, timeout,
                   f"{name} to be {'enabled' if state else 'disabled'}")

    def rows(self):
        return self.d.list_box(self.ctl["list"])[0]

    def focus_is(self, name):
        return self.d.focus(self.hwnd) == self.ctl[name]

    def wait_focus(self, name, timeout=10):
        wait_until(lambda: self.focus_is(name), timeout, f"the focus on {name}")

    def rect(self):
        w = self.d.info(self.hwnd)
        return w.left, w.top, w.right, w.bottom

    def add_files(self, folder_typed, folder_shown, names_typed, open_with="alt+a"):
        """Opens the file-open dialog (a mnemonic, or "click"), goes to the
        folder and chooses the names by typing them."""
        if open_with == "click":
            self.d.click(self.ctl["add"])
        else:
            self.d.keys(open_with)
        dialog = FileOpenDialog(self.d, self.hwnd)
        if folder_typed:
            dialog.go_to(folder_typed, folder_shown)
        dialog.choose(names_typed)

    def type_passwords(self, password, verification=None):
        """Reaches the two fields by the Tab order from "&Add files..."."""
        self.d.next_control(self.hwnd, self.ctl["add"])
        self.wait_focus("add")
        # Remove file takes part in the Tab order only while it is enabled.
        self.d.keys(" ".join(["tab"] * (3 if self.enabled("remove") else 2)))
        self.wait_focus("password")
        self.d.type(password)
        self.d.keys("tab")
        self.wait_focus("verify")
        self.d.type(password if verification is None else verification)

    def no_box(self):
        boxes = boxes_of(self.d, self.hwnd)
        expect(not boxes, f"unexpected box: {[(b.text, box_text(self.d, b)) for b in boxes]}")

    def wait_ended(self, timeout=20):
        wait_gone(self.d, self.hwnd, timeout)
        wait_until(lambda: not self.d.alive(self.main.pid), timeout, "lockvane.exe to end")

    def settings(self):
        return self.d.registry(SETTINGS_KEY)


def box_text(driver, window):
    return MessageBox(driver, window).text


def expect_settings(app, corner, ask, delete):
    values = app.settings()
    expect(values is not None, "the settings key was not written")
    position = (0, 8, corner[0].to_bytes(4, "little", signed=True)
                + corner[1].to_bytes(4, "little", signed=True))
    expect_equal(values, {"Position": position, "OverwriteFiles": (0, 4, ask.to_bytes(4, "little")),
                          "DeleteSources": (0, 4, delete.to_bytes(4, "little"))},
                 "the stored settings (type, length, bytes)")


def expect_transformed(folder, originals, password, suffix=".lkv"):
    for name, data in originals.items():
        out = folder / (name + suffix)
        expect(out.exists(), f"{out.name} was not written")
        expect(out.read_bytes() == lkv_transform(data, password.encode()),
               f"{out.name} does not hold the transform of {name}")


def first_start(session, program):
    """No settings yet: centred in the work area, the focus on Add files, Run
    and Remove file disabled after the first paint; closing (Exit, by the
    mouse) writes the three values as REG_NONE."""
    app = Lockvane(session, program)
    d = app.d
    expect(app.settings() in (None, {}), "no values before the first close")
    _, (wl, wt, wr, wb) = d.screen()
    left, top, right, bottom = app.rect()
    expect(abs((left - wl) - (wr - right)) <= 1 and abs((top - wt) - (wb - bottom)) <= 1,
           f"window {app.rect()} is not centred in the work area {(wl, wt, wr, wb)}")
    app.wait_focus("add")
    app.wait_enabled("run", False)
    app.wait_enabled("remove", False)
    # The controls are found by their ids; these are the buttons a person sees.
    expect_equal([d.text(app.ctl[name]) for name in ("add", "run", "remove")],
                 ["&Add files...", "R&un", "&Remove file"], "the captions of the buttons")
    expect_equal(app.rows(), [], "the list at start")
    expect_equal((d.checked(app.ctl["ask"]), d.checked(app.ctl["delete"])), (1, 0), "the options")
    # Tab order is the controls' order; the disabled buttons and the texts
    # are passed over.
    for name in ["ask", "password", "verify", "exit", "list", "delete", "web", "add"]:
        d.keys("tab")
        app.wait_focus(name, timeout=5)
    session.snap(app.hwnd, "e2e-main-window")
    d.click(app.ctl["exit"])
    app.wait_ended()
    expect_settings(app, (left, top), ask=1, delete=0)


def window_with_files_added(session, program, folder_name, sizes):
    """The window with files of `sizes` written into a folder of drive T:
    and added through the file-open dialog, in that order."""
    folder = session.files / folder_name
    originals = write_files(folder, sizes)
    session.map_drive("T", session.files)
    app = Lockvane(session, program)
    names = " ".join(f'"{name}"' for name in sizes)
    app.add_files(f"T:\\{folder_name}\\*.*", folder_name, names)
    return app, folder, originals


def encrypt_three_files(session, program):
    """Three files of one folder through the file-open dialog, the password
    typed twice: Run enables, writes three transformed .lkv files and empties
    the list."""
    app, folder, originals = window_with_files_added(
        session, program, "three", {"alpha.txt": 1, "beta.bin": 4099, "gamma.dat": 70001})
    d = app.d
    expect_equal(app.rows(), ["alpha.txt", "beta.bin", "gamma.dat"], "the rows")
    app.type_passwords(PASSWORD[:5], PASSWORD[:5])
    wait_until(lambda: d.text(app.ctl["verify"]) == PASSWORD[:5], 5, "the five bytes to arrive")
    app.wait_enabled("run", False)
    d.keys("backspace " * 5)
    d.type(PASSWORD)
    app.wait_enabled("run", False)  # five bytes in the password field, six here
    d.keys("shift+tab")
    app.wait_focus("password")
    d.keys("end")  # the dialog manager selects a field's text when Tab enters it
    d.type(PASSWORD[5])
    app.wait_enabled("run", True)
    d.click(app.ctl["run"])
    wait_until(lambda: app.rows() == [], 30, "the three entries to leave the list")
    app.no_box()
    expect_transformed(folder, originals, PASSWORD)
    expect(all((folder / n).read_bytes() == b for n, b in originals.items()), "a source changed")
    app.wait_enabled("run", False)
    d.keys("alt+x")
    app.wait_ended()


def decrypt_with_overwrite_questions(session, program):
    """The three .lkv files run again with the ask option on: one question
    each; No leaves the first file and its entry, Yes restores the others."""
    folder = session.files / "back"
    originals = {n: sample_bytes(i + 7, 3000 + i) for i, n in enumerate(["one.txt", "two.txt", "six.txt"])}
    folder.mkdir(parents=True)
    for name, data in originals.items():
        (folder / (name + ".lkv")).write_bytes(lkv_transform(data, PASSWORD.encode()))
        (folder / name).write_bytes(b"an older file of the same name")
    session.map_drive("T", session.files)
    app = Lockvane(session, program)
    d = app.d
    app.add_files("T:\\back\\*.*", "back", '"one.txt.lkv" "two.txt.lkv" "six.txt.lkv"', open_with="click")
    expect_equal(app.rows(), ["one.txt.lkv", "two.txt.lkv", "six.txt.lkv"], "the rows")
    expect_equal(d.checked(app.ctl["ask"]), 1, "the ask option")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    d.keys("alt+u")
    for name, answer, how in [("one.txt", IDNO, "n"), ("two.txt", IDYES, "click"), ("six.txt", IDYES, "post")]:
        box = wait_box(d, app.hwnd)
        expect_equal((box.caption, box.text), ("Warning", f'Overwrite file "T:\\back\\{name}"?'), "the question")
        expect(not d.info(app.hwnd).enabled, "the main window takes input under the question")
        box.press(answer, how=how)
    wait_until(lambda: app.rows() == ["one.txt.lkv"], 30, "two entries to leave the list")
    app.no_box()
    expect_equal((folder / "one.txt").read_bytes(), b"an older file of the same name", "the declined file")
    for name in ("two.txt", "six.txt"):
        expect((folder / name).read_bytes() == originals[name], f"{name} was not restored")
    d.keys("esc")
    app.wait_ended()


def delete_sources_and_missing_file(session, program):
    """Delete sources on: processed sources are gone; a missing file in the
    middle gives the input error, stays in the list, and the file after it is
    processed after the box."""
    app, folder, originals = window_with_files_added(
        session, program, "del", {"first.txt": 600, "missing.txt": 10, "last.txt": 900})
    d = app.d
    (folder / "missing.txt").unlink()
    d.click(app.ctl["delete"])
    wait_until(lambda: d.checked(app.ctl["delete"]) == 1, 5, "the delete option to be checked")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    d.click(app.ctl["run"])
    box = wait_box(d, app.hwnd)
    expect_equal((box.caption, box.text), ("Error", 'Could not open "T:\\del\\missing.txt" for input.'),
                 "the input error")
    expect(not (folder / "first.txt").exists(), "the first source is still there when the box shows")
    expect(not (folder / "last.txt.lkv").exists(), "the file after the missing one ran before its box")
    box.press(IDOK, how="enter")
    wait_until(lambda: app.rows() == ["missing.txt"], 30, "the processed entries to leave the list")
    app.no_box()
    expect_equal(sorted(p.name for p in folder.iterdir()), ["first.txt.lkv", "last.txt.lkv"], "the folder")
    del originals["missing.txt"]
    expect_transformed(folder, originals, PASSWORD)
    d.keys("esc")
    app.wait_ended()
    values = app.settings()
    expect_equal(values.get("DeleteSources"), (0, 4, b"\x01\0\0\0"), "DeleteSources")


def enter_closes_and_restart_restores(session, program):
    """Enter in a password field closes the window and writes the settings;
    the next start comes back where the window was moved to, with both
    options as they were left."""
    app = Lockvane(session, program)
    d = app.d
    left, top, right, bottom = app.rect()
    x, y = d.hit_point(app.hwnd, HTCAPTION)
    target = (40, 30)
    d.drag(x, y, x + target[0] - left, y + target[1] - top)
    try:
        wait_until(lambda: app.rect()[:2] == target, 5, "the window to follow the mouse")
    except ScenarioFailure:
        session.log("dragging the title bar did not move the window; moving it directly")
        d.move(app.hwnd, *target)
        wait_until(lambda: app.rect()[:2] == target, 5, "the window to move")
    d.keys("alt+o")
    wait_until(lambda: d.checked(app.ctl["ask"]) == 0, 5, "the ask option to be cleared")
    d.click(app.ctl["delete"])
    wait_until(lambda: d.checked(app.ctl["delete"]) == 1, 5, "the delete option to be checked")
    d.next_control(app.hwnd, app.ctl["password"])
    app.wait_focus("password")
    d.type("abc")
    d.keys("enter")
    app.wait_ended()
    expect_settings(app, target, ask=0, delete=1)

    again = Lockvane(session, program, "lockvane-again")
    wait_until(lambda: again.rect()[:2] == target, 10, f"the window at its saved corner {target}")
    expect_equal((d.checked(again.ctl["ask"]), d.checked(again.ctl["delete"])), (0, 1), "the options")
    expect_equal(again.rows(), [], "the list after a restart")
    again.d.click(again.ctl["exit"])
    again.wait_ended()


def about_box_help_and_closing(session, program):
    """The system menu's last item opens the About box; F1 without a help
    file says that help cannot be launched; Escape ends the program, and so
    does the close box."""
    app = Lockvane(session, program)
    d = app.d
    app.wait_enabled("run", False)
    d.keys("alt+space")  # the system menu, then its last item
    d.keys("up enter")
    about = wait_window(d, "About Lockvane", owner=app.hwnd)
    texts = [c.text for c in d.children(about.hwnd)]
    expect("Lockvane" in texts and f"Version {session.program_version}" in texts,
           f"the About box shows {texts}")
    expect(not d.info(app.hwnd).enabled, "the main window takes input under the About box")
    session.snap(about.hwnd, "about-box")
    d.keys("enter")
    wait_gone(d, about.hwnd)
    wait_until(lambda: d.info(app.hwnd).enabled, 5, "the main window to take input again")

    before = {w.hwnd for w in d.windows()}

    def new_windows():
        return [w for w in d.windows() if w.visible and w.hwnd not in before]

    d.keys("f1")
    # No help file is shipped, so F1 starts no help engine: the program's own
    # box says so, and no window of another process comes up.
    shown = wait_until(lambda: [w for w in new_windows() if w.pid != app.main.pid
                                or w.owner == app.hwnd], 20, "F1 to answer")
    session.log(f"F1 showed {[(w.cls, w.text, w.pid, box_text(d, w)) for w in shown]}")
    for w in shown:
        if w.pid != app.main.pid:
            raise ScenarioFailure(f"F1 started another program: {w.text!r}")
    box = MessageBox(d, shown[0])
    expect_equal((box.caption, box.text, sorted(box.buttons)), ("lockvane", "Failed to launch help.", [IDOK]),
                 "the box F1 shows")
    box.press(IDOK, how="enter")
    expect(not [w for w in new_windows() if w.pid != app.main.pid], "F1 left another program's window")

    d.next_control(app.hwnd, app.ctl["list"])
    d.keys("esc")
    app.wait_ended()
    expect(app.settings() is not None, "Escape wrote no settings")

    again = Lockvane(session, program, "lockvane-again")
    x, y = d.hit_point(again.hwnd, HTCLOSE)
    d.click_at(x, y)
    again.wait_ended()


def single_names_and_drive_root(session, program):
    """One name typed as a full path, one in the root of a drive, and two
    quoted names in that root: each entry is the file the dialog named, as
    the outputs written beside each of them show."""
    solo = write_files(session.files / "solo", {"only.txt": 321})
    root = write_files(session.files / "rootdrive", {"top.txt": 77, "left.txt": 88, "right.txt": 99}, seed=2)
    session.map_drive("T", session.files)
    session.map_drive("R", session.files / "rootdrive")
    app = Lockvane(session, program)
    d = app.d
    app.add_files(None, None, "T:\\solo\\only.txt")
    app.add_files(None, None, "R:\\top.txt", open_with="click")
    app.add_files("R:\\*.*", " (R:)", '"left.txt" "right.txt"')
    expect_equal(app.rows(), ["only.txt", "top.txt", "left.txt", "right.txt"], "the rows")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    d.keys("alt+u")
    wait_until(lambda: app.rows() == [], 30, "the four entries to leave the list")
    app.no_box()
    expect_transformed(session.files / "solo", solo, PASSWORD)
    expect_transformed(session.files / "rootdrive", root, PASSWORD)
    d.keys("alt+x")
    app.wait_ended()


def palindrome_password_refused(session, program):
    """A password that reads the same backwards gives a key of zeros: the run
    refuses it with an error box and no file changes."""
    folder = session.files / "same"
    write_files(folder, {"plain.txt": 300, "other.bin": 5})
    session.map_drive("T", session.files)
    before = folder_state(folder)
    app = Lockvane(session, program)
    d = app.d
    app.add_files("T:\\same\\*.*", "same", '"plain.txt" "other.bin"')
    app.type_passwords("abccba")
    app.wait_enabled("run", True)
    d.click(app.ctl["run"])
    box = wait_box(d, app.hwnd)
    expect_equal((box.caption, box.text), ("Error", PALINDROME_REFUSAL), "the refusal")
    box.press(IDOK, how="click")
    app.no_box()
    expect_equal(app.rows(), ["plain.txt", "other.bin"], "the list after the refusal")
    expect_equal(folder_state(folder), before, "the files after the refusal")
    d.next_control(app.hwnd, app.ctl["list"])
    d.keys("home")
    app.wait_enabled("remove", True)
    d.keys("alt+r")
    wait_until(lambda: app.rows() == ["other.bin"], 5, "the first row to be removed")
    expect_equal(d.list_box(app.ctl["list"])[1], 0, "the selection after Remove file")
    d.keys("esc")
    app.wait_ended()


# "Ĉafe.txt": a Western code page's look-alike of it is "Cafe.txt", another file.
LOOK_ALIKE = "\u0108afe.txt"
PLAIN_TWIN = "Cafe.txt"


def look_alike_folder(session, name):
    """A folder holding the look-alike and its plain twin, with their bytes."""
    folder = session.files / name
    contents = write_files(folder, {LOOK_ALIKE: 5000, PLAIN_TWIN: 4000}, seed=3)
    session.map_drive("T", session.files)
    return folder, contents


def expect_only_the_look_alike_processed(app, folder, contents):
    """Delete on: the chosen file became its .lkv and is gone; its twin and
    everything else is as it was."""
    d = app.d
    d.click(app.ctl["delete"])
    wait_until(lambda: d.checked(app.ctl["delete"]) == 1, 5, "the delete option to be checked")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    d.click(app.ctl["run"])
    wait_until(lambda: app.rows() == [] or boxes_of(d, app.hwnd), 30, "the run to end")
    app.no_box()
    expect_equal(sorted(p.name for p in folder.iterdir()), sorted([LOOK_ALIKE + ".lkv", PLAIN_TWIN]),
                 "the folder after the run")
    expect_transformed(folder, {LOOK_ALIKE: contents[LOOK_ALIKE]}, PASSWORD)
    expect((folder / PLAIN_TWIN).read_bytes() == contents[PLAIN_TWIN], "the plain twin changed")
    d.keys("esc")
    app.wait_ended()


def non_ascii_name_through_open_dialog(session, program):
    """A name outside the code page, typed in the real file-open dialog, is
    the file that is encrypted and deleted; its plain twin is untouched."""
    folder, contents = look_alike_folder(session, "uni")
    app = Lockvane(session, program)
    app.add_files("T:\\uni\\*.*", "uni", f'"{LOOK_ALIKE}"')
    expect_equal(app.rows(), [LOOK_ALIKE], "the rows")
    expect_only_the_look_alike_processed(app, folder, contents)


def look_alike_dropped_beside_twin(session, program):
    """The look-alike dropped on the window, as the shell drops it: shown and
    processed as itself, its plain twin untouched byte for byte."""
    folder, contents = look_alike_folder(session, "drop")
    app = Lockvane(session, program)
    app.d.drop(app.hwnd, [f"T:\\drop\\{LOOK_ALIKE}"])
    wait_until(lambda: app.rows() == [LOOK_ALIKE], 10, "the dropped file's row")
    expect_only_the_look_alike_processed(app, folder, contents)


def forty_files_in_one_go(session, program):
    """Forty files chosen at once in the file-open dialog, more than its old
    260-character buffer held: all forty are listed in order and encrypted."""
    folder = session.files / "forty"
    names = [f"report-{i:02d}-of-the-year.txt" for i in range(40)]
    originals = write_files(folder, {name: 100 + i for i, name in enumerate(names)})
    session.map_drive("T", session.files)
    app = Lockvane(session, program)
    d = app.d
    app.add_files("T:\\forty\\*.*", "forty", " ".join(f'"{n}"' for n in names))
    expect_equal(app.rows(), names, "the rows")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    d.keys("alt+u")
    wait_until(lambda: app.rows() == [], 60, "the forty entries to leave the list")
    app.no_box()
    expect_transformed(folder, originals, PASSWORD)
    d.keys("alt+x")
    app.wait_ended()


def host_pids_of(session, exe_name):
    """The Linux processes of the session's prefix whose program is exe_name
    (not the desktop's explorer, which names it among its arguments)."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            command = (entry / "cmdline").read_bytes()
            environment = (entry / "environ").read_bytes()
        except OSError:
            continue
        program = command.split(b"\0")[0].replace(b"\\", b"/").rsplit(b"/", 1)[-1]
        if program.lower() == exe_name.encode().lower() and \
                f"WINEPREFIX={session.prefix}".encode() in environment.split(b"\0"):
            pids.append(int(entry.name))
    return pids


def file_hash(path: Path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for chunk in iter(lambda: data.read(1 << 24), b""):
            digest.update(chunk)
    return digest.hexdigest()


def unfinished_outputs(folder: Path, output_name: str):
    return [p for p in folder.iterdir() if p.name.startswith(output_name + ".~")
            and p.name.endswith(".partial")]


def killed_run_leaves_no_partial_output(session, program):
    """A run on a 1 GiB file killed from outside part-way: the source is
    intact, nothing stands under the output's name, at most one unfinished
    file is left; a normal run afterwards gives the right output."""
    folder = session.files / "big"
    folder.mkdir(parents=True)
    try:
        killed_run_in(session, program, folder)
    finally:
        # Three files of up to 1 GiB each are no log worth keeping.
        for path in folder.glob("big.bin*"):
            path.unlink()


def killed_run_in(session, program, folder):
    # A block whose length is a multiple of the password's, repeated: every
    # block of the output is then the same transformed block, so that 1 GiB
    # is checked block by block.
    block = sample_bytes(7, len(PASSWORD) * 174763)
    blocks = (1 << 30) // len(block) + 1
    source = folder / "big.bin"
    with open(source, "wb") as out:
        for _ in range(blocks):
            out.write(block)
    source_hash = file_hash(source)
    output = folder / "big.bin.lkv"
    session.map_drive("T", session.files)

    app = Lockvane(session, program)
    app.d.drop(app.hwnd, ["T:\\big\\big.bin"])
    wait_until(lambda: app.rows() == ["big.bin"], 10, "the dropped file's row")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    app.d.keys("alt+u")

    def writing():
        return any(p.stat().st_size > 0 for p in unfinished_outputs(folder, output.name))
    wait_until(writing, 30, "the run to start writing", interval=0.005)
    pids = host_pids_of(session, "lockvane.exe")
    expect(pids, "no process of lockvane.exe found to end")
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    wait_until(lambda: not host_pids_of(session, "lockvane.exe"), 20, "lockvane.exe to be gone")

    expect(not output.exists(), "a file stands under the output's name after the kill")
    left = unfinished_outputs(folder, output.name)
    expect(len(left) <= 1, f"more than one unfinished file: {[p.name for p in left]}")
    expect(left and left[0].stat().st_size < source.stat().st_size,
           "the run was not cut short: its output was complete")
    expect_equal(file_hash(source), source_hash, "the source's bytes")

    # The next run is not put off by what the killed one left.
    time.sleep(0.5)
    app = Lockvane(session, program, name="lockvane-again")
    app.d.drop(app.hwnd, ["T:\\big\\big.bin"])
    wait_until(lambda: app.rows() == ["big.bin"], 10, "the dropped file's row")
    app.type_passwords(PASSWORD)
    app.wait_enabled("run", True)
    app.d.keys("alt+u")
    wait_until(lambda: app.rows() == [], 120, "the run to end")
    app.no_box()
    expected_block = lkv_transform(block, PASSWORD.encode())
    expect_equal(output.stat().st_size, source.stat().st_size, "the output's length")
    with open(output, "rb") as written:
        for number in range(blocks):
            if written.read(len(block)) != expected_block:
                raise ScenarioFailure(f"block {number} of the output is not the transformed block")
    app.d.keys("alt+x")
    app.wait_ended()


# Other programs at work on the files of a run. Each acts from its own
# process: the Linux side's writes reach the files under the prefix as
# another program's would (Wine's sharing rules bind Windows programs only),
# and lkvscan.exe holds a file inside Wine as a scanner does. What each
# asserts holds whatever the timing: all the data the other program wrote is
# somewhere afterwards (in the source or in the output), nothing under the
# output's name is replaced without the user's answer, and no temporary file
# is left once the other program lets go.

# The password's length divides every part of these files, so that the
# transform of a whole file is the transforms of its parts.
PART = sample_bytes(11, len(PASSWORD) * 174763)  # about 1 MiB
LINE = b"2026-12-22 12:00:00 service: still going\n"[:len(PASSWORD) * 6]


_TRANSFORMS = {}


class Content:
    """A file's bytes as repeated parts, written, compared and transformed
    part by part, so that hundreds of MiB cost no more memory than a part."""

    def __init__(self, parts=()):
        self.parts = list(parts)  # (bytes, times)

    def __add__(self, other):
        return Content(self.parts + other.parts)

    def size(self):
        return sum(len(part) * times for part, times in self.parts)

    def chunks(self):
        for part, times in self.parts:
            for _ in range(times):
                yield part

    def write(self, path: Path):
        with open(path, "wb") as out:
            for chunk in self.chunks():
                out.write(chunk)

    def transformed(self):
        for part, _ in self.parts:
            if part not in _TRANSFORMS:
                _TRANSFORMS[part] = lkv_transform(part, PASSWORD.encode())
        return Content([(_TRANSFORMS[part], times) for part, times in self.parts])

    def is_in(self, path: Path, whole=True):
        """The file holds these bytes (or, not whole, a beginning of them)."""
        if not path.exists():
            return False
        size = path.stat().st_size
        if size > self.size() or (whole and size != self.size()):
            return False
        with open(path, "rb") as data:
            for chunk in self.chunks():
                got = data.read(len(chunk))
                if got != chunk[:len(got)]:
                    return False
                if len(got) < len(chunk):
                    return True
        return True


def appender(part, count, pause):
    """Another program that appends `part` `count` times, `pause` seconds
    apart, to a file as long as it is there (a log writer's lines, a
    download's parts); it returns what it wrote."""
    def act(path: Path, stop):
        written = Content()
        for _ in range(count):
            if stop():
                break
            try:
                fd = os.open(path, os.O_WRONLY | os.O_APPEND)
            except FileNotFoundError:
                break
            try:
                os.write(fd, part)
            finally:
                os.close(fd)
            written += Content([(part, 1)])
            time.sleep(pause)
        return written
    return act


class OtherProgram(threading.Thread):
    """One act of another program, begun as soon as the run is writing its
    output; `act` returns the data it wrote into the source."""

    def __init__(self, folder: Path, output_name: str, act):
        super().__init__(daemon=True)
        self.folder, self.output_name, self.act = folder, output_name, act
        self.wrote = Content()
        self.during_run = None
        self.failure = None
        self.finished = False

    def run(self):
        try:
            wait_until(lambda: unfinished_outputs(self.folder, self.output_name), 60,
                       "the run to start writing", interval=0.002)
            self.during_run = not (self.folder / self.output_name).exists()
            self.wrote = self.act(lambda: self.finished) or Content()
        except BaseException as error:  # reported by the scenario's thread
            self.failure = error

    def join_act(self):
        self.finished = True
        self.join(60)
        if self.failure:
            raise self.failure


def set_option(app, name, on):
    if app.d.checked(app.ctl[name]) != int(on):
        app.d.click(app.ctl[name])
        wait_until(lambda: app.d.checked(app.ctl[name]) == int(on), 5, f"{name} to be {on}")


def clear_list(app):
    while app.rows():
        count = len(app.rows())
        app.d.next_control(app.hwnd, app.ctl["list"])
        app.d.keys("home")
        app.wait_enabled("remove", True)
        app.d.keys("alt+r")
        wait_until(lambda: len(app.rows()) < count, 5, "a row to be removed")


def rows_if_answering(app):
    """The list's rows; None while the window cannot answer, as while a run
    flushes a large output to the disk before it replaces a file or its
    source goes, which is one system call."""
    try:
        return app.rows()
    except DriverError as error:
        expect("did not answer" in str(error), str(error))
        return None


def run_one_entry(app, answers=(), timeout=120):
    """Clicks Run and works the run of the list's one entry to its end:
    every box is read, a question answered with the next of `answers`, an
    error with OK. The run is over when the entry has left the list, or
    after an error that keeps it there or a No. Returns the boxes' texts."""
    d = app.d
    answers = list(answers)
    texts = []
    d.click(app.ctl["run"])
    while True:
        boxes = wait_until(lambda: boxes_of(d, app.hwnd) or (["over"] if rows_if_answering(app) == [] else None),
                           timeout, "the run to end or to show a box")
        if boxes == ["over"]:
            return texts
        box = MessageBox(d, boxes[0])
        texts.append(box.text)
        if box.caption == "Warning":
            expect(answers, f"a question that was not to come: {box.text!r}")
            answer = answers.pop(0)
            box.press(answer, how="click")
            if answer == IDNO:
                break
        else:
            expect_equal(box.caption, "Error", f"the caption of {box.text!r}")
            box.press(IDOK, how="enter")
            if not box.text.startswith("Could not delete "):
                break
    wait_until(lambda: not boxes_of(d, app.hwnd), 10, "the last box to go")
    expect(not answers, f"questions expected that did not come: {answers}")
    return texts


def lockvane_on_folder(session, program, folder_name):
    folder = session.files / folder_name
    folder.mkdir(parents=True, exist_ok=True)
    session.map_drive("T", session.files)
    app = Lockvane(session, program)
    app.type_passwords(PASSWORD)
    return app, folder, f"T:\\{folder_name}"


def add_dropped(app, windows_paths, rows):
    app.d.drop(app.hwnd, windows_paths)
    wait_until(lambda: app.rows() == rows, 10, f"the rows {rows}")
    app.wait_enabled("run", True)


def expect_no_temporary_file(folder: Path, output_name, timeout=20):
    wait_until(lambda: not unfinished_outputs(folder, output_name), timeout,
               f"no temporary file of {output_name} to be left")


def remove_files(folder: Path):
    for path in folder.iterdir():
        path.unlink()


log_writer = appender(LINE, 6, 0.15)
# A download still arriving: its parts keep coming for a while.
download = appender(PART, 40, 0.05)


EDITED = Content([(PART[::-1], 3)])


def editor_saves(path, stop):
    """An editor's save: the new version written aside, renamed over."""
    aside = path.with_name(path.name + ".save~")
    EDITED.write(aside)
    os.replace(aside, path)
    return None


# name, what the other program does, delete on, the source's size in parts
SOURCE_CHANGES = [
    ("a log appended to while the run reads it, delete on", log_writer, True, 512),
    ("a log appended to while the run reads it, delete off", log_writer, False, 512),
    ("a download still arriving, delete on", download, True, 256),
    ("a download still arriving, delete off", download, False, 256),
    ("an editor saving over it, delete on", editor_saves, True, 512),
    ("an editor saving over it, delete off", editor_saves, False, 512),
]


def source_changed_during_the_run(session, program):
    """A log writer appending, a download still arriving and an editor
    saving over the source while the window's run is on it, each with delete
    on and off: whatever the other program wrote is in the source or the
    output afterwards, a changed source is kept with the window's message
    for a source it could not delete, and no temporary file is left."""
    app, folder, drive = lockvane_on_folder(session, program, "changed")
    source = folder / "log.txt"
    output_name = "log.txt.lkv"
    output = folder / output_name
    for name, act, delete, parts in SOURCE_CHANGES:
        session.log(f"case: {name}")
        original = Content([(PART, parts)])
        original.write(source)
        set_option(app, "delete", delete)
        add_dropped(app, [f"{drive}\\log.txt"], ["log.txt"])
        other = OtherProgram(folder, output_name, lambda stop: act(source, stop))
        other.start()
        boxes = run_one_entry(app)
        other.join_act()
        expect(other.during_run, f"{name}: the other program came after the run")
        expect_no_temporary_file(folder, output_name)
        if act is editor_saves:
            expect(EDITED.is_in(source), f"{name}: the editor's version is not the source")
            expect(original.transformed().is_in(output), f"{name}: the output is not of the version read")
        else:
            everything = original + other.wrote
            kept = everything.is_in(source)
            expect(kept or everything.transformed().is_in(output),
                   f"{name}: what the other program wrote is neither in the source nor in the output")
            expect(original.transformed().size() <= output.stat().st_size and
                   everything.transformed().is_in(output, whole=False),
                   f"{name}: the output is not the transform of what was read")
            expect(kept or delete, f"{name}: the source went with delete off")
        sent_delete = f'Could not delete "{drive}\\log.txt".'
        if delete and source.exists():
            expect_equal(boxes, [sent_delete], f"{name}: the boxes")
        else:
            expect_equal(boxes, [], f"{name}: the boxes")
        session.log(f"{name}: {len(other.wrote.parts)} writes of the other program, "
                    f"source {'kept' if source.exists() else 'deleted'}, boxes {boxes}")
        expect_equal(app.rows(), [], f"{name}: the list after the run")
        remove_files(folder)
    d = app.d
    d.keys("alt+x")
    app.wait_ended()


ARRIVAL = Content([(b"the sync tool's copy ", 1)])

# name, ask on, delete on, the answer to the question (None: no question)
ARRIVALS = [
    ("asked, No keeps the arrival and the source", True, True, IDNO),
    ("asked, Yes replaces the arrival", True, True, IDYES),
    ("asked, No with delete off", True, False, IDNO),
    ("not asked, replaced as any existing output", False, False, None),
]


def file_arrives_under_the_output_name(session, program):
    """A sync tool puts a file under the output's name while the run writes:
    with "ask" on the overwrite question comes then, and No keeps the
    arrival byte for byte, the source and the entry; Yes, or "ask" off,
    replaces it; no temporary file is left."""
    app, folder, drive = lockvane_on_folder(session, program, "arrive")
    source = folder / "photo.raw"
    output_name = "photo.raw.lkv"
    output = folder / output_name
    original = Content([(PART, 512)])
    for name, ask, delete, answer in ARRIVALS:
        session.log(f"case: {name}")
        original.write(source)
        set_option(app, "ask", ask)
        set_option(app, "delete", delete)
        add_dropped(app, [f"{drive}\\photo.raw"], ["photo.raw"])

        def arrive(stop):
            with open(output, "xb") as out:  # a sync tool's own no-replace
                out.write(ARRIVAL.parts[0][0])
        other = OtherProgram(folder, output_name, arrive)
        other.start()
        boxes = run_one_entry(app, [answer] if answer else [])
        other.join_act()
        expect(other.during_run, f"{name}: the file arrived after the run")
        expected_boxes = [f'Overwrite file "{drive}\\{output_name}"?'] if answer else []
        expect_equal(boxes, expected_boxes, f"{name}: the boxes")
        expect_no_temporary_file(folder, output_name)
        if answer == IDNO:
            expect(ARRIVAL.is_in(output), f"{name}: the arrival was replaced")
            expect(original.is_in(source), f"{name}: the source changed")
            expect_equal(app.rows(), ["photo.raw"], f"{name}: the list")
            clear_list(app)
        else:
            expect(original.transformed().is_in(output), f"{name}: the output")
            expect_equal(source.exists(), not delete, f"{name}: the source is there")
            expect_equal(app.rows(), [], f"{name}: the list")
        remove_files(folder)
    app.d.keys("alt+x")
    app.wait_ended()


def expect_window_answers(app, what):
    """The window answers what another program sends it within a second."""
    for _ in range(3):
        started = time.monotonic()
        app.d.text(app.hwnd)
        took = time.monotonic() - started
        expect(took < 1.0, f"the window took {took:.1f} s to answer {what}")
        time.sleep(0.3)


def scanner_holds_the_finished_file(session, program):
    """A scanner opens the output being written without letting it be
    renamed and holds it. For 3 s: the window keeps answering while the run
    waits, then the output takes its name. For longer than the run waits:
    the output's write-failure message, the source kept, and the temporary
    file removed once the scanner lets go, while the window is open or as
    it ends."""
    app, folder, drive = lockvane_on_folder(session, program, "scan")
    source = folder / "scan.bin"
    output_name = "scan.bin.lkv"
    output = folder / output_name
    original = Content([(PART, 256)])
    pattern = f"{drive}\\{output_name}.~*.partial"
    # delete on, seconds held (None: until the run has given up), the window
    # closed as soon as the scanner lets go
    for delete, hold, close_at_once in [(False, 3, False), (True, 3, False), (False, None, False),
                                        (True, None, True)]:
        name = (f"held {hold} s" if hold else "held until the run gives up") + \
            f", delete {'on' if delete else 'off'}"
        session.log(f"case: {name}")
        original.write(source)
        set_option(app, "delete", delete)
        add_dropped(app, [f"{drive}\\scan.bin"], ["scan.bin"])
        scanner = session.start_scanner(pattern)
        scanner.wait_started()
        app.d.click(app.ctl["run"])
        held_at = time.monotonic()
        scanner.wait_held()
        wait_until(lambda: any(p.stat().st_size == original.size()
                               for p in unfinished_outputs(folder, output_name)),
                   60, "the output to be written whole")
        if not delete:  # with delete on the output is flushed first, which takes its time
            expect_window_answers(app, "while the run waits for the scanner")
        if hold:
            time.sleep(max(0.0, hold - (time.monotonic() - held_at)))
            scanner.release()
            wait_until(lambda: boxes_of(app.d, app.hwnd) or rows_if_answering(app) == [], 60,
                       "the run to end")
            app.no_box()
            expect(original.transformed().is_in(output), f"{name}: the output")
            expect_equal(source.exists(), not delete, f"{name}: the source is there")
            expect_no_temporary_file(folder, output_name, timeout=5)
        else:
            box = wait_box(app.d, app.hwnd, timeout=60)
            expect_equal(box.text, f'Could not write "{drive}\\{output_name}" completely.', f"{name}: the box")
            expect(unfinished_outputs(folder, output_name), f"{name}: the held file went while held")
            box.press(IDOK, how="enter")
            expect(original.is_in(source), f"{name}: the source changed")
            expect(not output.exists(), f"{name}: something stands under the output's name")
            expect_equal(app.rows(), ["scan.bin"], f"{name}: the list")
            scanner.release()
            if close_at_once:
                app.d.keys("alt+x")
                app.wait_ended()
                expect_no_temporary_file(folder, output_name, timeout=5)
                return
            expect_no_temporary_file(folder, output_name, timeout=10)
            expect(app.d.alive(app.main.pid), "the window ended")
            clear_list(app)
        remove_files(folder)


def names_that_fold_to_one_output(session, program):
    """Data.txt and data.txt, made from the Linux side so that both exist,
    in one run with delete on: the first becomes Data.txt.lkv and goes; the
    second's output name leads to that file, so it is an output failure,
    without a question, and its source is kept."""
    app, folder, drive = lockvane_on_folder(session, program, "fold")
    upper, lower = Content([(PART, 3)]), Content([(PART[::-1], 2)])
    upper.write(folder / "Data.txt")
    lower.write(folder / "data.txt")
    set_option(app, "delete", True)
    set_option(app, "ask", True)
    add_dropped(app, [f"{drive}\\Data.txt", f"{drive}\\data.txt"], ["Data.txt", "data.txt"])
    app.d.click(app.ctl["run"])
    box = wait_box(app.d, app.hwnd, timeout=60)
    expect_equal((box.caption, box.text), ("Error", f'Could not open "{drive}\\data.txt.lkv" for output.'),
                 "the second entry's box")
    box.press(IDOK, how="enter")
    wait_until(lambda: app.rows() == ["data.txt"], 30, "the first entry to leave the list")
    app.no_box()
    expect_equal(sorted(p.name for p in folder.iterdir()), ["Data.txt.lkv", "data.txt"], "the folder")
    expect(upper.transformed().is_in(folder / "Data.txt.lkv"), "the first output")
    expect(lower.is_in(folder / "data.txt"), "the second source")
    app.d.keys("alt+x")
    app.wait_ended()


SCENARIOS = {
    "probe_driver": probe_driver,
    "first_start": first_start,
    "encrypt_three_files": encrypt_three_files,
    "decrypt_with_overwrite_questions": decrypt_with_overwrite_questions,
    "delete_sources_and_missing_file": delete_sources_and_missing_file,
    "enter_closes_and_restart_restores": enter_closes_and_restart_restores,
    "about_box_help_and_closing": about_box_help_and_closing,
    "palindrome_password_refused": palindrome_password_refused,
    "single_names_and_drive_root": single_names_and_drive_root,
    "non_ascii_name_through_open_dialog": non_ascii_name_through_open_dialog,
    "look_alike_dropped_beside_twin": look_alike_dropped_beside_twin,
    "forty_files_in_one_go": forty_files_in_one_go,
    "killed_run_leaves_no_partial_output": killed_run_leaves_no_partial_output,
    "source_changed_during_the_run": source_changed_during_the_run,
    "file_arrives_under_the_output_name": file_arrives_under_the_output_name,
    "scanner_holds_the_finished_file": scanner_holds_the_finished_file,
    "names_that_fold_to_one_output": names_that_fold_to_one_output,
}
