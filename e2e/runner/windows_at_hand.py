"""The windows the scenarios work: the main window with its controls, the
file-open dialog and the message boxes, as a person finds them on screen."""

from driver_client import ScenarioFailure
from wine_session import wait_until

BM_CLICK = 0x00F5
SS_TYPEMASK, SS_ICON = 0x1F, 0x03
IDOK, IDYES, IDNO = 1, 6, 7
HTCAPTION, HTCLOSE = 2, 20
LOOK_IN_COMBO = 1137  # the file-open dialog's folder box


def wait_window(driver, caption, timeout=20, owner=None, pid=None, cls=None):
    """The visible top-level window with exactly this caption."""
    def found():
        for w in driver.windows():
            if (w.visible and w.text == caption and (owner is None or w.owner == owner)
                    and (pid is None or w.pid == pid) and (cls is None or w.cls == cls)):
                return w
        return None
    return wait_until(found, timeout, f"a window captioned {caption!r}")


def wait_gone(driver, hwnd, timeout=20):
    wait_until(lambda: not driver.exists(hwnd), timeout, f"window {hwnd} to close")


class MessageBox:
    def __init__(self, driver, window):
        self.driver = driver
        self.window = window
        self.caption = window.text
        statics = [c for c in driver.children(window.hwnd)
                   if c.cls == "Static" and c.style & SS_TYPEMASK != SS_ICON and c.text]
        self.text = "\n".join(s.text for s in statics)
        self.buttons = {c.id: c for c in driver.children(window.hwnd) if c.cls == "Button"}

    def press(self, button_id, how="post"):
        """how: "post" (BM_CLICK), "click" (the mouse) or a key chord."""
        if button_id not in self.buttons:
            raise ScenarioFailure(f"the box {self.caption!r} has no button {button_id}")
        button = self.buttons[button_id].hwnd
        if how == "post":
            self.driver.post(button, BM_CLICK)
        elif how == "click":
            self.driver.click(button)
        else:
            self.driver.keys(how)
        wait_gone(self.driver, self.window.hwnd)


def wait_box(driver, owner, timeout=20):
    """The next message box owned by owner, whatever its caption."""
    def found():
        for w in driver.windows():
            if w.visible and w.cls == "#32770" and w.owner == owner:
                return w
        return None
    return MessageBox(driver, wait_until(found, timeout, "a message box"))


def boxes_of(driver, owner):
    return [w for w in driver.windows() if w.visible and w.cls == "#32770" and w.owner == owner]


class FileOpenDialog:
    """The file-open dialog, worked by typing into its file-name box."""

    def __init__(self, driver, owner):
        self.driver = driver
        self.window = wait_window(driver, "Open", owner=owner)
        self.hwnd = self.window.hwnd
        self.look_in = driver.item(self.hwnd, LOOK_IN_COMBO)
        self.name_box = wait_until(self._focused_edit, 10, "the focus in the file name box")

    def _focused_edit(self):
        focus = self.driver.focus(self.hwnd)
        return focus if self.driver.info(focus).cls == "Edit" else None

    def type_name(self, text):
        self.driver.keys("ctrl+a")
        self.driver.type(text)
        self.driver.keys("enter")

    def go_to(self, folder_typed, shown_name):
        """Types a folder with a pattern, as a person does to change folder."""
        self.type_name(folder_typed)
        wait_until(lambda: self.driver.text(self.look_in) == shown_name, 10,
                   f"the dialog to show the folder {shown_name!r}")

    def choose(self, text):
        self.type_name(text)
        wait_gone(self.driver, self.hwnd)
