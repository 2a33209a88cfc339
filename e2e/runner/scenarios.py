"""The scenarios: each works the real program as a person does and checks
what it did against what the test computes on its own."""

from pathlib import Path

from driver_client import ScenarioFailure
from reference import lkv_transform, sample_bytes
from wine_session import wait_until
from windows_at_hand import (BM_CLICK, HTCAPTION, HTCLOSE, IDNO, IDOK, IDYES, FileOpenDialog,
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


SCENARIOS = {
    "probe_driver": probe_driver,
}
