#!/usr/bin/env python3
"""lkv worked from outside: the real program (natively, or lkv.exe under
Wine) on real files in a fresh folder, its exit status, its standard error,
and what it leaves on disk. Terminal sessions go through a pseudo-terminal;
under Wine a console is no pseudo-terminal, so there only the paths without
a terminal are worked."""

import argparse
import fcntl
import gzip
import os
import re
import pty
import resource
import select
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

BLOCK = 1024 * 1024  # what the run writes at a time
WAIT = 120  # seconds before a hung run counts as failed


def parse_command_line():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lkv", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--wine-run")
    parser.add_argument("--wine-prefix")
    parser.add_argument("--build-dir")
    parser.add_argument("--scanner", help="lkvscan.exe, which holds a file as a scanner does")
    return parser.parse_known_args()


# Read first: which tests apply depends on it.
OPTIONS, UNITTEST_ARGS = parse_command_line()
# Each run starts in its own folder.
for _name in ["lkv", "wine_run", "wine_prefix", "build_dir", "scanner"]:
    if getattr(OPTIONS, _name) is not None:
        setattr(OPTIONS, _name, os.path.abspath(getattr(OPTIONS, _name)))


def open_fifo_for_writing(path, running):
    """Opens a named pipe once the program has opened it for reading; fails
    rather than waits for ever when the program has ended first."""
    end = time.monotonic() + WAIT
    while True:
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError:
            if not running() or time.monotonic() > end:
                raise AssertionError(f"{path} was never opened for reading")
            time.sleep(0.05)
    os.set_blocking(fd, True)
    return os.fdopen(fd, "wb")


def pattern(size, seed=1):
    """Bytes that show any byte XORed with the wrong key byte."""
    out = bytearray(size)
    x = seed
    for i in range(size):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out[i] = (x >> 16) & 0xFF
    return bytes(out)


def transformed(data, password):
    """The window's output for `data` under the password's bytes: byte j
    XORed with key[j mod n], key[i] = password[i] XOR password[n-1-i]."""
    n = len(password)
    key = bytes(password[i] ^ password[n - 1 - i] for i in range(n))
    period = (key * (len(data) // n + 1))[: len(data)]
    # One XOR of two big numbers: the same as byte by byte, but fast enough
    # for ten megabytes.
    mixed = int.from_bytes(data, "big") ^ int.from_bytes(period, "big")
    return mixed.to_bytes(len(data), "big")


def native():
    return OPTIONS.wine_run is None


def host_environment():
    """Wine turns the host's arguments into UTF-16 by the host's locale: a
    UTF-8 one, as a user's terminal has, whatever the test was started in."""
    return dict(os.environ, LC_ALL="C.UTF-8") if not native() else None


def command(args):
    if native():
        return [OPTIONS.lkv] + args
    return [OPTIONS.wine_run, OPTIONS.wine_prefix, OPTIONS.lkv] + args


class Folder:
    """A fresh folder, removed at the end of the test."""

    def __init__(self, test):
        self.root = tempfile.mkdtemp(prefix="lkv-test-")
        test.addCleanup(self.remove)

    def path(self, name):
        return os.path.join(self.root, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return name

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(self.path(name))

    def listing(self):
        return sorted(os.listdir(self.root.encode()))

    def remove(self):
        for top, dirs, files in os.walk(self.root, topdown=False):
            for name in files:
                os.unlink(os.path.join(top, name))
            for name in dirs:
                path = os.path.join(top, name)
                if os.path.islink(path):
                    os.unlink(path)
                else:
                    os.rmdir(path)
        os.rmdir(self.root)


class Run:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout.decode("utf-8", "replace")
        self.err = completed.stderr.decode("utf-8", "replace")
        self.lines = self.err.splitlines()


class LkvTest(unittest.TestCase):
    # Of even length, and no two characters at mirrored places alike: no
    # byte of its key is zero.
    PASSWORD = "secret12"

    def setUp(self):
        self.folder = Folder(self)
        self.folder.write("pw", self.PASSWORD.encode() + b"\n")

    def lkv(self, *args, stdin=b""):
        """lkv in the folder with no terminal: standard input is `stdin`."""
        completed = subprocess.run(
            command(list(args)), cwd=self.folder.root, input=stdin,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT,
            start_new_session=True, env=host_environment())
        return Run(completed)

    def assertLine(self, run, line):
        self.assertIn(line, run.lines, run.err)

    def assertNamed(self, lines, shown_name, rest, then=""):
        """A line that names the file and goes on with `rest`, then with what
        the pattern `then` matches. lkv.exe names a file by its full path,
        which ends in the name given."""
        name = re.escape(shown_name.strip('"'))
        pattern = re.compile(f'^lkv: "(.*[\\\\/])?{name}"{re.escape(rest)}{then}$')
        self.assertTrue([line for line in lines if pattern.match(line)], "\n".join(lines))

    def assertFailure(self, run, shown_name, words):
        """A line that names the file, what failed and the system's reason."""
        self.assertNamed(run.lines, shown_name, f": {words}: ", ".+")

    def assertSummary(self, run, done, failed, skipped=0):
        self.assertEqual(run.lines[-1], f"{done} done, {skipped} skipped, {failed} failed", run.err)

    def assertUsageError(self, run):
        """One line that says it is lkv's and where to look."""
        self.assertEqual(run.status, 2, run.err)
        self.assertEqual(len(run.lines), 1, run.err)
        self.assertTrue(run.lines[0].startswith("lkv: "), run.err)
        self.assertTrue(run.lines[0].endswith("Try 'lkv --help'."), run.err)


class RoundTrips(LkvTest):
    def test_every_size_around_the_block_comes_back(self):
        sizes = [0, 1, 7, BLOCK - 1, BLOCK, BLOCK + 1]
        names = [f"f{size}.bin" for size in sizes]
        for name, size in zip(names, sizes):
            self.folder.write(name, pattern(size, size + 1))
        run = self.lkv("--password-file", "pw", *names)
        self.assertEqual(run.status, 0, run.err)
        self.assertSummary(run, len(names), 0)
        for name, size in zip(names, sizes):
            self.assertEqual(self.folder.read(name + ".lkv"),
                             transformed(pattern(size, size + 1), self.PASSWORD.encode()), name)
            os.unlink(self.folder.path(name))
        run = self.lkv("--password-file", "pw", *[n + ".lkv" for n in names])
        self.assertEqual(run.status, 0, run.err)
        for name, size in zip(names, sizes):
            self.assertEqual(self.folder.read(name), pattern(size, size + 1), name)

    def test_a_name_outside_the_code_page_is_the_file_processed(self):
        # Under Wine the arguments reach lkv.exe in UTF-16 from the host's
        # UTF-8; a look-alike twin beside the file must not be touched.
        chosen, twin = "\u0108afe.txt", "Cafe.txt"
        self.folder.write(chosen, b"the chosen file")
        self.folder.write(twin, b"its plain twin")
        run = self.lkv("--password-file", "pw", "--delete", chosen)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read(chosen + ".lkv"),
                         transformed(b"the chosen file", self.PASSWORD.encode()))
        self.assertFalse(self.folder.exists(chosen))
        self.assertEqual(self.folder.read(twin), b"its plain twin")
        self.assertFalse(self.folder.exists(twin + ".lkv"))

    def test_files_are_taken_in_the_order_given(self):
        # The second decrypts what the first has just written.
        self.folder.write("a", b"plain text")
        run = self.lkv("--password-file", "pw", "a", "a.lkv", "--overwrite")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read("a"), b"plain text")


class WindowKey(LkvTest):
    # "pässwörd" as the window takes it from its field under code page 1252.
    WINDOW_BYTES = bytes([0x70, 0xE4, 0x73, 0x73, 0x77, 0xF6, 0x72, 0x64])
    TYPED = "p\u00e4ssw\u00f6rd"

    def check(self, *args, stdin=b""):
        data = pattern(3 * 8 + 5, 7)
        self.folder.write("doc.txt", data)
        run = self.lkv(*args, "doc.txt", stdin=stdin)
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read("doc.txt.lkv"), transformed(data, self.WINDOW_BYTES))

    def test_typed_utf8_gives_the_windows_bytes(self):
        self.folder.write("pw8", self.TYPED.encode("utf-8") + b"\n")
        self.check("--password-file", "pw8", "--code-page", "1252")

    def test_from_standard_input_too(self):
        self.check("--password-stdin", "--code-page", "1252",
                   stdin=self.TYPED.encode("utf-8") + b"\r\nsecond line\n")

    def test_a_byte_order_mark_is_not_part_of_the_password(self):
        self.folder.write("pw8", b"\xef\xbb\xbf" + self.TYPED.encode("utf-8"))
        self.check("--password-file", "pw8", "--code-page", "1252")

    @unittest.skipUnless(native(), "the default is the system's code page on Windows")
    def test_1252_is_the_default_on_linux(self):
        self.folder.write("pw8", self.TYPED.encode("utf-8") + b"\n")
        self.check("--password-file", "pw8")


class CodePages(LkvTest):
    # The same bytes natively and from lkv.exe, and the window's: each page
    # by its table, the bytes 1252 leaves free as the C1 controls.
    CASES = [
        ("874", "\u0e01\u0e02\u0e03abc", b"\xa1\xa2\xa3abc"),
        ("1250", "\u0141\u00f3d\u017a!?", b"\xa3\xf3d\x9f!?"),
        ("1251", "\u043f\u0430\u0440\u043e\u043b\u044c", b"\xef\xe0\xf0\xee\xeb\xfc"),
        ("1252", "\u20acuro12", b"\x80uro12"),
        ("1252", "ab\u0081\u009dcd", b"ab\x81\x9dcd"),
        ("1253", "\u03a9\u03bc\u03b5\u03b3\u03b1!", b"\xd9\xec\xe5\xe3\xe1!"),
        ("1254", "\u011f\u0130\u015f123", b"\xf0\xdd\xfe123"),
        ("1255", "\u05d0\u05d1\u05ba123", b"\xe0\xe1\xca123"),
        ("1256", "\u0628\u062a\u062b123", b"\xc8\xca\xcb123"),
        ("1257", "\u0105\u010d\u0119123", b"\xe0\xe8\xe6123"),
        ("1258", "a\u0301\u01b0\u0111123", b"a\xec\xfd\xf0123"),
    ]

    def test_each_code_page_gives_its_bytes(self):
        data = pattern(100, 3)
        for page, typed, window in self.CASES:
            with self.subTest(page=page, typed=typed):
                self.folder.write("pw8", typed.encode("utf-8"))
                self.folder.write("d", data)
                run = self.lkv("--password-file", "pw8", "--code-page", page, "--overwrite", "d")
                self.assertEqual(run.status, 0, run.err)
                self.assertEqual(self.folder.read("d.lkv"), transformed(data, window))

    def test_a_character_the_code_page_lacks_is_refused_by_name(self):
        # No look-alike ("Capo" would be another key), no dropped tag
        # character, no accent folded into its letter.
        for page, typed, named in [("1252", "\u0108apo12", "U+0108"),
                                   ("1252", "\u043f\u0430\u0440\u043e", "U+043F"),
                                   ("1250", "\u00e6sc123", "U+00E6"),
                                   ("1252", "pass\U000e0041word", "U+E0041"),
                                   ("1252", "12\u221234", "U+2212"),
                                   ("1252", "\U0001f600secret", "U+1F600"),
                                   ("1258", "\u1ebf12345", "U+1EBF")]:
            with self.subTest(page=page, typed=typed):
                self.folder.write("pw8", typed.encode("utf-8"))
                self.folder.write("d", b"data")
                run = self.lkv("--password-file", "pw8", "--code-page", page, "d")
                self.assertEqual(run.status, 1, run.err)
                self.assertLine(run, f"lkv: The password's character {named} has no form in code "
                                     f"page {page}; choose another password or another --code-page.")
                self.assertFalse(self.folder.exists("d.lkv"))

    def test_a_double_byte_code_page_is_the_systems(self):
        # Windows converts to 932 itself, held to the same rule, so "\u00a5"
        # is no 0x5C there; natively no such code page is known.
        self.folder.write("d", b"data")
        for typed, status in [("\u30bd\u30bd\u30bd", 0), ("\u00a5100000", 1)]:
            with self.subTest(typed=typed):
                self.folder.write("pw8", typed.encode("utf-8"))
                run = self.lkv("--password-file", "pw8", "--code-page", "932", "--overwrite", "d")
                if native():
                    self.assertEqual(run.status, 2, run.err)
                    self.assertLine(run, "lkv: Code page 932 is not known on this system. "
                                         "Try 'lkv --help'.")
                elif status == 0:
                    self.assertEqual(run.status, 0, run.err)
                    self.assertEqual(self.folder.read("d.lkv"),
                                     transformed(b"data", b"\x83\x5c" * 3))
                else:
                    self.assertEqual(run.status, 1, run.err)
                    self.assertLine(run, "lkv: The password's character U+00A5 has no form in "
                                         "code page 932; choose another password or another "
                                         "--code-page.")

    def test_an_unknown_code_page_is_a_usage_error(self):
        self.folder.write("d", b"data")
        run = self.lkv("--password-file", "pw", "--code-page", "9", "d")
        self.assertEqual(run.status, 2, run.err)
        self.assertLine(run, "lkv: Code page 9 is not known on this system. Try 'lkv --help'.")
        self.assertFalse(self.folder.exists("d.lkv"))


class Overwriting(LkvTest):
    def setUp(self):
        super().setUp()
        self.folder.write("a.txt", b"new contents")
        self.folder.write("a.txt.lkv", b"old")

    def test_overwrite_replaces(self):
        run = self.lkv("--password-file", "pw", "--overwrite", "a.txt")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read("a.txt.lkv"),
                         transformed(b"new contents", self.PASSWORD.encode()))

    def test_no_overwrite_keeps_and_says_so(self):
        # Nothing to do is no failure: a scheduled run can tell it apart.
        run = self.lkv("--password-file", "pw", "--no-overwrite", "a.txt")
        self.assertEqual(run.status, 0, run.err)
        self.assertNamed(run.lines, "a.txt.lkv", " exists; not overwritten.")
        self.assertSummary(run, 0, 0, skipped=1)
        self.assertEqual(self.folder.read("a.txt.lkv"), b"old")
        run = self.lkv("--password-file", "pw", "--no-overwrite", "-q", "a.txt")
        self.assertEqual((run.status, run.err), (0, ""))

    def test_without_a_terminal_the_file_is_skipped_without_waiting(self):
        # Standard input stays open: a program that waited for an answer
        # would never end.
        process = subprocess.Popen(
            command(["--password-file", "pw", "a.txt"]), cwd=self.folder.root,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            start_new_session=True)
        try:
            status = process.wait(timeout=WAIT)
        finally:
            if process.poll() is None:
                process.kill()
            process.stdin.close()
        run = Run(subprocess.CompletedProcess([], status, b"", process.stderr.read()))
        process.stdout.close()
        process.stderr.close()
        self.assertEqual(status, 1, run.err)
        self.assertNamed(run.lines, "a.txt.lkv", " exists; not overwritten, as there is no terminal "
                                                 "to ask (see --overwrite).")
        self.assertEqual(run.lines[-1], "0 done, 0 skipped, 1 failed")
        self.assertEqual(self.folder.read("a.txt.lkv"), b"old")
        self.assertEqual(self.folder.read("a.txt"), b"new contents")


class Options(LkvTest):
    def test_delete_removes_sources_after_their_output(self):
        self.folder.write("a", b"one")
        self.folder.write("b", b"two")
        run = self.lkv("--password-file", "pw", "--delete", "a", "missing", "b")
        self.assertEqual(run.status, 1, run.err)
        self.assertEqual(self.folder.listing(), [b"a.lkv", b"b.lkv", b"pw"])

    def test_without_delete_sources_stay(self):
        self.folder.write("a", b"one")
        run = self.lkv("--password-file", "pw", "a")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.listing(), [b"a", b"a.lkv", b"pw"])

    def test_quiet_prints_nothing_but_problems(self):
        self.folder.write("a", b"one")
        run = self.lkv("--password-file", "pw", "--quiet", "a")
        self.assertEqual((run.status, run.err), (0, ""))
        run = self.lkv("-q", "--password-file", "pw", "missing")
        self.assertEqual(run.status, 1)
        self.assertEqual(len(run.lines), 1, run.err)
        self.assertFailure(run, '"missing"', "cannot open for reading")

    def test_version_and_help(self):
        run = self.lkv("--version")
        self.assertEqual((run.status, run.out.strip()), (0, "lkv " + OPTIONS.version))
        run = self.lkv("--help")
        self.assertEqual(run.status, 0)
        for option in ["--encrypt", "--decrypt", "--stdout", "--delete", "--overwrite",
                       "--no-overwrite", "--password-file", "--password-stdin", "--code-page",
                       "--quiet", "--recursive", "--version"]:
            self.assertIn(option, run.out)
        # It ends with three examples, then what each exit status means.
        examples = run.out.split("Examples:\n")[1].split("\n\nExit status:\n")
        self.assertEqual(len([l for l in examples[0].splitlines() if l.startswith("  lkv ")
                              or l.startswith("  tar ")]), 3, run.out)
        statuses = [l.split()[0] for l in examples[1].splitlines() if l.strip()]
        self.assertEqual(statuses, ["0", "1", "2", "130"], run.out)
        # The man page tells of every option the help lists.
        with open(os.path.join(os.path.dirname(__file__), "..", "lkv.1")) as page:
            text = page.read().replace("\\-", "-")
        for option in set(re.findall(r"--[a-z][a-z-]+", run.out)):
            self.assertIn(option, text)

    def test_recursive_takes_every_file_below_a_folder(self):
        os.makedirs(self.folder.path("tree/sub"))
        self.folder.write("tree/b", b"2")
        self.folder.write("tree/a", b"1")
        self.folder.write("tree/sub/c", b"3")
        run = self.lkv("--password-file", "pw", "-e", "-r", "tree")
        self.assertEqual(run.status, 0, run.err)
        self.assertSummary(run, 3, 0)
        for name in ["tree/a.lkv", "tree/b.lkv", "tree/sub/c.lkv"]:
            self.assertTrue(self.folder.exists(name), name)

    # A password typed where an option's value goes is never shown back.
    SECRET = "hunter22"
    BAD_COMMAND_LINES = [
        [],
        ["--password-file", "pw"],
        ["--bogus", "a"],
        ["--overwrite", "--no-overwrite", "--password-file", "pw", "a"],
        ["--password-file", "pw", "--password-stdin", "a"],
        ["--code-page", "abc", "--password-file", "pw", "a"],
        ["--code-page", "0", "--password-file", "pw", "a"],
        ["--password-file", "pw", "-odd.txt"],
        ["-e", "-d", "--password-file", "pw", "a"],
        ["-r", "--password-file", "pw", "."],
        ["-e", "--password-file", "pw", "-", "a"],
        ["-c", "--delete", "--password-file", "pw", "a"],
        ["-c", "-e", "-r", "--password-file", "pw", "."],
        ["-e", "--password-stdin", "-"],
        ["--password=" + SECRET, "a"],
        ["--password", SECRET, "a"],
        ["--pass=" + SECRET, "a"],
        ["-p" + SECRET, "a"],
        ["-p", SECRET, "a"],
        ["--passphrase", SECRET, "a"],
        ["--password-stdin=" + SECRET, "a"],
        ["--quiet=" + SECRET, "a"],
        ["--password-file=pw", "--password-stdin=" + SECRET, "a"],
    ]

    def test_usage_errors(self):
        self.folder.write("a", b"one")
        for args in self.BAD_COMMAND_LINES:
            with self.subTest(args=args):
                run = self.lkv(*args)
                self.assertUsageError(run)
                self.assertNotIn(self.SECRET, run.err + run.out)
                self.assertEqual(run.out, "")
        self.assertEqual(self.folder.listing(), [b"a", b"pw"])

    def test_the_order_given_is_kept_beside_a_folder(self):
        os.mkdir(self.folder.path("tree"))
        self.folder.write("tree/f", b"1")
        run = self.lkv("--password-file", "pw", "-e", "-r", "m2", "m1", "tree")
        self.assertEqual(run.status, 1, run.err)
        named = [line.split('"')[1] for line in run.lines if line.startswith('lkv: "')]
        self.assertEqual([re.split(r"[\\/]", name)[-1] for name in named], ["m2", "m1"], run.err)
        self.assertTrue(self.folder.exists("tree/f.lkv"))

    def test_recursive_needs_a_direction(self):
        os.mkdir(self.folder.path("tree"))
        run = self.lkv("--password-file", "pw", "-r", "tree")
        self.assertLine(run, "lkv: -r needs -e or -d, to say whether the files below a folder "
                             "are to be encrypted or decrypted. Try 'lkv --help'.")

    def test_no_terminal_and_no_password_option_is_a_usage_error(self):
        self.folder.write("a", b"one")
        run = self.lkv("a")
        self.assertEqual(run.status, 2, run.err)
        self.assertLine(run, "lkv: No terminal to ask for the password; use --password-file "
                             "or --password-stdin. Try 'lkv --help'.")
        self.assertFalse(self.folder.exists("a.lkv"))


class BadInput(LkvTest):
    def test_unreadable_password_file(self):
        self.folder.write("a", b"one")
        os.mkdir(self.folder.path("folder"))
        for name in ["nowhere", "folder"]:
            with self.subTest(name=name):
                run = self.lkv("--password-file", name, "a")
                self.assertEqual(run.status, 1, run.err)
                self.assertFailure(run, f'"{name}"', "cannot read the password")
                self.assertFalse(self.folder.exists("a.lkv"))

    def test_refused_passwords_touch_no_file(self):
        self.folder.write("a", b"one")
        cases = [
            (b"", "lkv: Invalid password: it is empty."),
            (b"\n", "lkv: Invalid password: it is empty."),
            (b"abccba\n", "lkv: The password reads the same backwards, so it would leave the "
                          "files unchanged. Please choose another password."),
            (b"x", "lkv: Invalid password: it has 1 character; at least 6 are needed, as in "
                   "the window."),
            (b"abcde\n", "lkv: Invalid password: it has 5 characters; at least 6 are needed, as "
                         "in the window."),
            ("\u00e4bcde".encode(), "lkv: Invalid password: it has 5 characters; at least 6 are "
                                    "needed, as in the window."),
            (b"ab\xffcd\n", "lkv: The password is not UTF-8 text."),
        ]
        for content, line in cases:
            with self.subTest(content=content):
                self.folder.write("bad", content)
                run = self.lkv("--delete", "--password-file", "bad", "a")
                self.assertEqual(run.status, 1, run.err)
                self.assertLine(run, line)
                self.assertEqual(self.folder.read("a"), b"one")
                self.assertFalse(self.folder.exists("a.lkv"))

    def test_a_folder_is_named_and_the_rest_goes_on(self):
        os.mkdir(self.folder.path("dir"))
        self.folder.write("a", b"one")
        run = self.lkv("--password-file", "pw", "dir", "a")
        self.assertEqual(run.status, 1, run.err)
        self.assertNamed(run.lines, "dir", " is a folder; lkv takes files (see -r).")
        self.assertSummary(run, 1, 1)
        self.assertTrue(self.folder.exists("a.lkv"))
        self.assertFalse(self.folder.exists("dir.lkv"))

    def test_a_missing_file_is_named_and_the_rest_goes_on(self):
        self.folder.write("a", b"one")
        run = self.lkv("--password-file", "pw", "missing.txt", "a")
        self.assertEqual(run.status, 1, run.err)
        self.assertFailure(run, '"missing.txt"', "cannot open for reading")
        self.assertSummary(run, 1, 1)
        self.assertTrue(self.folder.exists("a.lkv"))

    def test_a_leading_dash_after_the_end_of_options(self):
        self.folder.write("-odd.txt", b"dash")
        run = self.lkv("--password-file", "pw", "--", "-odd.txt")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read("-odd.txt.lkv"),
                         transformed(b"dash", self.PASSWORD.encode()))

    @unittest.skipUnless(native(), "Windows names hold no line end")
    def test_a_name_with_a_line_end(self):
        self.folder.write("two\nlines", b"text")
        run = self.lkv("--password-file", "pw", "two\nlines", "gone\nfile")
        self.assertEqual(run.status, 1, run.err)
        self.assertTrue(self.folder.exists("two\nlines.lkv"))
        # Still one line, the name shown escaped.
        self.assertEqual(len(run.lines), 2, run.err)
        self.assertFailure(run, '"gone\\nfile"', "cannot open for reading")
        self.assertEqual(run.lines[1], "1 done, 0 skipped, 1 failed")

    @unittest.skipUnless(native(), "Linux names are bytes")
    def test_a_name_that_is_not_utf8_is_taken_as_its_bytes(self):
        name = b"caf\xe9.txt"
        with open(os.path.join(self.folder.root.encode(), name), "wb") as f:
            f.write(b"latin-1 name")
        completed = subprocess.run([OPTIONS.lkv.encode(), b"--password-file", b"pw", name],
                                   cwd=self.folder.root, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertIn(name + b".lkv", self.folder.listing())
        with open(os.path.join(self.folder.root.encode(), name + b".lkv"), "rb") as f:
            self.assertEqual(f.read(), transformed(b"latin-1 name", self.PASSWORD.encode()))


class Progress(LkvTest):
    def test_nothing_when_standard_error_is_no_terminal(self):
        self.folder.write("big", pattern(1000, 5) * (40 * 1024))
        run = self.lkv("--password-file", "pw", "big")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(run.err, "1 done, 0 skipped, 0 failed\n")


class Directions(LkvTest):
    """-e, -d or neither, over a plain file, an encrypted one and a folder
    of both, each run twice: the second run must find nothing to undo."""

    A, B = b"first file", b"second file"
    E = "encrypted"
    # args; what the folder holds after the first run and its summary (done,
    # skipped, failed); the same after the second run.
    CASES = [
        (["-e", "--delete", "-r", "tree"],
         {"a.lkv": "eA", "b.lkv": "eB"}, (1, 1, 0), {"a.lkv": "eA", "b.lkv": "eB"}, (0, 2, 0)),
        (["-d", "--delete", "-r", "tree"],
         {"a": "A", "b": "B"}, (1, 1, 0), {"a": "A", "b": "B"}, (0, 2, 0)),
        (["-e", "--no-overwrite", "tree/a", "tree/b.lkv"],
         {"a": "A", "a.lkv": "eA", "b.lkv": "eB"}, (1, 1, 0),
         {"a": "A", "a.lkv": "eA", "b.lkv": "eB"}, (0, 2, 0)),
        (["-d", "--no-overwrite", "tree/a", "tree/b.lkv"],
         {"a": "A", "b": "B", "b.lkv": "eB"}, (1, 1, 0),
         {"a": "A", "b": "B", "b.lkv": "eB"}, (0, 2, 0)),
        (["--no-overwrite", "tree/a", "tree/b.lkv"],
         {"a": "A", "a.lkv": "eA", "b": "B", "b.lkv": "eB"}, (2, 0, 0),
         {"a": "A", "a.lkv": "eA", "b": "B", "b.lkv": "eB"}, (0, 2, 0)),
        (["--delete", "tree/a", "tree/b.lkv"],
         {"a.lkv": "eA", "b": "B"}, (2, 0, 0), {"a.lkv": "eA", "b": "B"}, (0, 0, 2)),
    ]

    def content(self, code):
        plain = {"A": self.A, "B": self.B}[code[-1]]
        return transformed(plain, self.PASSWORD.encode()) if code[0] == "e" else plain

    def tree(self):
        top = self.folder.path("tree")
        return {name: self.folder.read("tree/" + name) for name in sorted(os.listdir(top))}

    def test_each_direction_run_twice(self):
        for args, first, first_summary, second, second_summary in self.CASES:
            with self.subTest(args=args):
                if self.folder.exists("tree"):
                    for name in os.listdir(self.folder.path("tree")):
                        os.unlink(self.folder.path("tree/" + name))
                    os.rmdir(self.folder.path("tree"))
                os.mkdir(self.folder.path("tree"))
                self.folder.write("tree/a", self.A)
                self.folder.write("tree/b.lkv", self.content("eB"))
                for expected, summary in [(first, first_summary), (second, second_summary)]:
                    run = self.lkv("--password-file", "pw", *args)
                    self.assertEqual(run.status, 1 if summary[2] else 0, run.err)
                    self.assertSummary(run, summary[0], summary[2], skipped=summary[1])
                    self.assertEqual(self.tree(), {name: self.content(code)
                                                   for name, code in expected.items()})

    def test_a_skip_says_why(self):
        self.folder.write("a", b"plain")
        self.folder.write("b.lkv", b"encrypted")
        run = self.lkv("--password-file", "pw", "-e", "b.lkv")
        self.assertNamed(run.lines, "b.lkv", ": skipped: its name ends in .lkv (-e)")
        run = self.lkv("--password-file", "pw", "-d", "a")
        self.assertNamed(run.lines, "a", ": skipped: its name does not end in .lkv (-d)")
        run = self.lkv("--password-file", "pw", "-d", "-q", "a")
        self.assertEqual((run.status, run.err), (0, ""))


class Filter(LkvTest):
    """Standard input to standard output, as gzip and age do."""

    def filter(self, *args, data):
        completed = subprocess.run(
            command(["--password-file", "pw", *args]), cwd=self.folder.root, input=data,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT,
            start_new_session=True, env=host_environment())
        return completed.returncode, completed.stdout, completed.stderr.decode("utf-8", "replace")

    def test_round_trips_of_every_size(self):
        key = self.PASSWORD.encode()
        for size in [0, 1, 10 * 1024 * 1024]:
            with self.subTest(size=size):
                data = (pattern(4099, size) * (size // 4099 + 1))[:size]
                # No file and standard input not a terminal: the filter.
                status, out, err = self.filter("-e", data=data)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out, transformed(data, key))
                status, back, err = self.filter("-d", "-", data=out)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(back, data)
        self.assertEqual(self.folder.listing(), [b"pw"])

    def test_stdout_leaves_the_source_as_it_was(self):
        self.folder.write("a.txt", b"stays as it is")
        before = os.stat(self.folder.path("a.txt"))
        status, out, err = self.filter("-c", "a.txt", data=b"")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, transformed(b"stays as it is", self.PASSWORD.encode()))
        self.assertEqual(err.splitlines()[-1], "1 done, 0 skipped, 0 failed")
        self.assertEqual(self.folder.listing(), [b"a.txt", b"pw"])
        self.assertEqual(self.folder.read("a.txt"), b"stays as it is")
        self.assertEqual(os.stat(self.folder.path("a.txt")).st_mtime_ns, before.st_mtime_ns)

    def test_stdout_names_what_it_could_not_read(self):
        status, out, err = self.filter("-c", "missing.txt", data=b"")
        self.assertEqual((status, out), (1, b""))
        self.assertTrue(re.search(r'^lkv: "(.*[\\/])?missing\.txt": cannot open for reading: .+$',
                                  err, re.M), err)


class PasswordWarnings(LkvTest):
    """Said whatever --quiet says: they change what the files hold."""

    def test_a_key_with_zero_bytes_is_warned_about(self):
        cases = [
            ("secret1", "1 of every 7 bytes of the output is the plain byte"),
            ("abcdxa", "2 of every 6 bytes of the output are the plain bytes"),
        ]
        for password, words in cases:
            with self.subTest(password=password):
                self.folder.write("pw0", password.encode())
                self.folder.write("d", b"data")
                run = self.lkv("--password-file", "pw0", "-q", "--overwrite", "d")
                self.assertEqual(run.status, 0, run.err)
                self.assertEqual(len(run.lines), 1, run.err)
                self.assertTrue(run.lines[0].startswith("lkv: warning: with this password, " +
                                                        words + ", unchanged"), run.err)
                self.assertEqual(self.folder.read("d.lkv"),
                                 transformed(b"data", password.encode()))

    def test_a_trailing_space_from_a_pipe_is_kept_and_warned_about(self):
        # cmd's "echo secret123 | lkv": the line end goes, the space stays.
        self.folder.write("d", b"data")
        run = self.lkv("--password-stdin", "d", stdin=b"secret123 \r\n")
        self.assertEqual(run.status, 0, run.err)
        self.assertLine(run, "lkv: warning: the password ends in a space, which is part of it "
                             "(in cmd, write 'echo secret| lkv' without a space before the bar)")
        self.assertEqual(self.folder.read("d.lkv"), transformed(b"data", b"secret123 "))


# Other programs at work on the files of a run, each from a process of its
# own: a Python thread here appends, renames or creates as a log writer, an
# editor, a download or a sync tool does, and under Wine lkvscan.exe holds
# the finished file as a scanner does. The checks hold whatever the timing:
# what the other program wrote is in the source or in the output, nothing
# under the output's name is replaced without an answer, and no temporary
# file is left once the other program lets go.

PASSWORD_BYTES = LkvTest.PASSWORD.encode()
# Parts whose length the password's divides: the transform of a file is the
# transforms of its parts.
PART = pattern(len(PASSWORD_BYTES) * 149797, 21)  # about 1 MiB
# A whole number of key lengths, so that what was appended transforms alike
# wherever it lands.
LINE = (b"12:00:00 service: still running; 42 requests" + b" " * 64)[:len(PASSWORD_BYTES) * 6 - 1] + b"\n"


_TRANSFORMS = {}


def transformed_parts(parts):
    """The output of a file made of these parts, each part's transform
    computed once."""
    for part in set(parts) - set(_TRANSFORMS):
        _TRANSFORMS[part] = transformed(part, PASSWORD_BYTES)
    return [_TRANSFORMS[part] for part in parts]


def holds(path, pieces, whole=True):
    """The file holds the pieces' bytes one after the other (or, not whole,
    a beginning of them)."""
    if not os.path.exists(path):
        return False
    wanted = b"".join(pieces) if sum(map(len, pieces)) < 8 * BLOCK else None
    size = os.path.getsize(path)
    total = sum(map(len, pieces))
    if size > total or (whole and size != total):
        return False
    if wanted is not None:
        with open(path, "rb") as data:
            return data.read() == wanted[:size]
    with open(path, "rb") as data:
        for piece in pieces:
            got = data.read(len(piece))
            if got != piece[:len(got)]:
                return False
            if len(got) < len(piece):
                return True
    return True


def append(path, data):
    try:
        fd = os.open(path, os.O_WRONLY | os.O_APPEND)
    except FileNotFoundError:
        return False
    try:
        os.write(fd, data)
    finally:
        os.close(fd)
    return True


class OtherProgram(threading.Thread):
    """Acts as soon as lkv writes the output aside; `act(path)` returns the
    pieces it added to the source."""

    def __init__(self, folder, source, act):
        super().__init__(daemon=True)
        self.folder, self.source, self.act = folder, source, act
        self.added = []
        self.during_run = None
        self.error = None
        self.over = threading.Event()  # lkv has ended

    def run(self):
        try:
            while not [n for n in os.listdir(self.folder.root)
                       if n.startswith(self.source + ".lkv.~") and n.endswith(".partial")]:
                if self.over.wait(0.001):
                    return
            self.during_run = not self.folder.exists(self.source + ".lkv")
            self.added = self.act(self.folder.path(self.source)) or []
        except BaseException as error:
            self.error = error

    def finish(self, test):
        self.over.set()
        self.join(WAIT)
        if self.error:
            raise self.error
        test.assertTrue(self.during_run, "the other program came after the run")


def appender(part, count, pause):
    """Another program that appends `part` `count` times, `pause` seconds
    apart, to a file as long as it is there (a log writer's lines, a
    download's parts); it returns what it wrote."""
    def act(path):
        added = []
        for _ in range(count):
            if not append(path, part):
                break
            added.append(part)
            time.sleep(pause)
        return added
    return act


log_writer = appender(LINE, 6, 0.1)
download = appender(PART, 30, 0.03)


EDITED = [PART[::-1]] * 3


def editor(path):
    aside = path + ".save~"
    with open(aside, "wb") as f:
        f.write(b"".join(EDITED))
    os.replace(aside, path)


class OtherPrograms(LkvTest):
    def lkv_beside(self, act, *args, parts=256):
        """lkv on a source of `parts` parts while `act` works on it."""
        for name in os.listdir(self.folder.root):
            if name.startswith("log.txt"):
                os.unlink(self.folder.path(name))
        original = [PART] * parts
        with open(self.folder.path("log.txt"), "wb") as f:
            for part in original:
                f.write(part)
        other = OtherProgram(self.folder, "log.txt", act)
        other.start()
        run = self.lkv("--password-file", "pw", *args, "log.txt")
        other.finish(self)
        self.assertFalse([n for n in os.listdir(self.folder.root) if n.endswith(".partial")])
        return run, original, other.added

    def test_a_changed_source_loses_nothing(self):
        cases = [("log writer", log_writer), ("download", download), ("editor", editor)]
        for (name, act), delete in [(c, d) for c in cases for d in (True, False)]:
            with self.subTest(other=name, delete=delete):
                run, original, added = self.lkv_beside(act, *(["--delete"] if delete else []))
                source, output = self.folder.path("log.txt"), self.folder.path("log.txt.lkv")
                if act is editor:
                    self.assertTrue(holds(source, EDITED), "the editor's version is lost")
                    self.assertTrue(holds(output, transformed_parts(original)))
                else:
                    everything = original + added
                    kept = holds(source, everything)
                    self.assertTrue(kept or holds(output, transformed_parts(everything)),
                                    "what the other program wrote is lost")
                    self.assertGreaterEqual(os.path.getsize(output), len(PART) * len(original))
                    self.assertTrue(holds(output, transformed_parts(everything), whole=False),
                                    "the output is not what was read")
                if delete and os.path.exists(source):
                    self.assertNamed(run.lines, "log.txt", ": changed during the run; kept, and its "
                                                     "output holds what was read")
                    self.assertEqual(run.status, 1, run.err)
                else:
                    self.assertEqual(run.status, 0, run.err)
                self.assertTrue(delete or os.path.exists(source))
                for name_left in ("log.txt", "log.txt.lkv"):
                    if self.folder.exists(name_left):
                        os.unlink(self.folder.path(name_left))

    def test_a_file_arriving_under_the_output_name_is_replaced_only_when_asked_to(self):
        arrival = b"the sync tool's copy"
        cases = [
            # A skip asked for is no failure; a question with no terminal to
            # ask it on is.
            (["--no-overwrite", "--delete"], False, " exists; not overwritten.", 0),
            (["--delete"], False, " exists; not overwritten, as there is no terminal to ask "
                                  "(see --overwrite).", 1),
            (["--overwrite", "--delete"], True, None, 0),
        ]
        for args, replaced, line, status in cases:
            with self.subTest(args=args):
                def sync_tool(path):
                    with open(path + ".lkv", "xb") as f:
                        f.write(arrival)
                run, original, _ = self.lkv_beside(sync_tool, *args)
                output = self.folder.path("log.txt.lkv")
                if replaced:
                    self.assertEqual(run.status, 0, run.err)
                    self.assertTrue(holds(output, transformed_parts(original)))
                    self.assertFalse(self.folder.exists("log.txt"))
                else:
                    self.assertEqual(run.status, status, run.err)
                    self.assertNamed(run.lines, "log.txt.lkv", line)
                    self.assertEqual(self.folder.read("log.txt.lkv"), arrival)
                    self.assertTrue(holds(self.folder.path("log.txt"), original))
                for name_left in ("log.txt", "log.txt.lkv"):
                    if self.folder.exists(name_left):
                        os.unlink(self.folder.path(name_left))

    @unittest.skipIf(native() or OPTIONS.scanner is None, "a scanner's hold is a Windows sharing rule")
    def test_a_finished_file_held_by_a_scanner(self):
        for hold, delete in [(2, True), (13, False)]:
            with self.subTest(hold=hold, delete=delete):
                data = pattern(3 * BLOCK + 5, 9)
                self.folder.write("scan.bin", data)
                scanner = subprocess.Popen(
                    [OPTIONS.wine_run, OPTIONS.wine_prefix, OPTIONS.scanner,
                     "scan.bin.lkv.~*.partial"], cwd=self.folder.root, stdin=subprocess.PIPE,
                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
                self.addCleanup(lambda: scanner.poll() is None and scanner.kill())
                self.assertEqual(scanner.stdout.readline().strip(), b"watching")
                process = subprocess.Popen(
                    command(["--password-file", "pw"] + (["--delete"] if delete else []) +
                            ["scan.bin"]), cwd=self.folder.root, stdin=subprocess.DEVNULL,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
                self.assertTrue(scanner.stdout.readline().startswith(b"held "))
                held = time.monotonic()
                if hold < 10:
                    time.sleep(hold)
                    scanner.stdin.close()
                status = process.wait(WAIT)
                err = process.stderr.read().decode()
                process.stdout.close()
                process.stderr.close()
                if hold < 10:
                    self.assertEqual(status, 0, err)
                    self.assertEqual(self.folder.read("scan.bin.lkv"), transformed(data, PASSWORD_BYTES))
                    self.assertFalse(self.folder.exists("scan.bin"))
                    self.assertFalse([n for n in os.listdir(self.folder.root)
                                      if n.endswith(".partial")])
                else:
                    self.assertGreater(time.monotonic() - held, 9)
                    self.assertEqual(status, 1, err)
                    self.assertFailure(Run(subprocess.CompletedProcess([], status, b"", err.encode())),
                                       "scan.bin.lkv", "cannot put the finished file in place")
                    self.assertFalse(self.folder.exists("scan.bin.lkv"))
                    self.assertEqual(self.folder.read("scan.bin"), data)
                    scanner.stdin.close()
                self.assertEqual(scanner.stdout.readline().strip(), b"released")
                scanner.wait(WAIT)
                scanner.stdout.close()
                # Held past lkv's end, the temporary file outlives lkv; the
                # next run in the folder removes it once no program has it.
                self.folder.write("next.txt", b"next")
                rerun = self.lkv("--password-file", "pw", "next.txt")
                self.assertEqual(rerun.status, 0, rerun.err)
                self.assertFalse([n for n in os.listdir(self.folder.root)
                                  if n.endswith(".partial")])
                os.unlink(self.folder.path("next.txt.lkv"))
                for name_left in ("scan.bin", "scan.bin.lkv"):
                    if self.folder.exists(name_left):
                        os.unlink(self.folder.path(name_left))


class Spellings(LkvTest):
    """A name as a shell or a user may give it: the output's name, the read
    and the delete are of one file."""

    NAMES = (["a.", ".\\a", "sub/a", "sub\\.\\a"] if not native() else ["./a", "sub/a", "sub//./a"])

    def test_each_spelling_reads_writes_and_deletes_one_file(self):
        os.mkdir(self.folder.path("sub"))
        for spelling in self.NAMES:
            with self.subTest(spelling=spelling):
                where = "sub/" if "sub" in spelling else ""
                self.folder.write(where + "a", b"the file a")
                run = self.lkv("--password-file", "pw", "--delete", spelling)
                self.assertEqual(run.status, 0, run.err)
                self.assertEqual(self.folder.read(where + "a.lkv"),
                                 transformed(b"the file a", PASSWORD_BYTES))
                self.assertFalse(self.folder.exists(where + "a"))
                self.assertEqual(sorted(os.listdir(self.folder.path("sub"))),
                                 ["a.lkv"] if where else [])
                os.unlink(self.folder.path(where + "a.lkv"))
        self.assertEqual(self.folder.listing(), [b"pw", b"sub"])

    def test_one_file_given_twice_is_processed_once(self):
        second = ".\\a" if not native() else "./a"
        for args in [[], ["--overwrite"], ["--delete"]]:
            with self.subTest(args=args):
                for name_left in ("a", "a.lkv"):
                    if self.folder.exists(name_left):
                        os.unlink(self.folder.path(name_left))
                self.folder.write("a", b"given twice")
                run = self.lkv("--password-file", "pw", *args, "a", second)
                self.assertEqual(run.status, 1, run.err)
                self.assertSummary(run, 1, 1)
                self.assertEqual(self.folder.read("a.lkv"), transformed(b"given twice", PASSWORD_BYTES))
                if "--delete" in args:
                    self.assertFalse(self.folder.exists("a"))
                    self.assertFailure(run, "a", "cannot open for reading")
                else:
                    self.assertEqual(self.folder.read("a"), b"given twice")
                    self.assertNamed(run.lines, "a.lkv",
                                     ": was written by this run from another file; not replaced")


class Session:
    """lkv on a pseudo-terminal: standard input, output and error."""

    def __init__(self, test, args, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(cwd)
                os.execv(OPTIONS.lkv, [OPTIONS.lkv] + args)
            finally:
                os._exit(127)
        self.seen = b""
        test.addCleanup(self.close)

    def expect(self, text):
        """Reads until `text` has been shown; fails after WAIT seconds."""
        end = time.monotonic() + WAIT
        while text.encode() not in self.seen:
            left = end - time.monotonic()
            if left <= 0 or not self.read(left):
                raise AssertionError(f"{text!r} not shown; got {self.seen!r}")

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.seen += data
        return bool(data)

    def running(self):
        return os.waitpid(self.pid, os.WNOHANG) == (0, 0)

    def type(self, text):
        os.write(self.fd, text.encode())

    def echo_on(self):
        return bool(termios.tcgetattr(self.fd)[3] & termios.ECHO)

    def finish(self):
        while self.read(WAIT):
            pass
        _, status = os.waitpid(self.pid, 0)
        self.pid = None
        return os.waitstatus_to_exitcode(status)

    def close(self):
        if self.pid is not None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


@unittest.skipUnless(native(), "a Wine console is no pseudo-terminal")
class Terminal(LkvTest):
    def session(self, *args):
        return Session(self, list(args), self.folder.root)

    def test_password_asked_twice_without_echo(self):
        self.folder.write("a", b"terminal")
        s = self.session("a")
        s.expect("Password: ")
        self.assertFalse(s.echo_on())
        s.type("hunter22\n")
        s.expect("Password again: ")
        s.type("hunter22\n")
        self.assertEqual(s.finish(), 0, s.seen)
        self.assertNotIn(b"hunter22", s.seen)
        self.assertTrue(s.echo_on())
        self.assertEqual(self.folder.read("a.lkv"), transformed(b"terminal", b"hunter22"))

    def test_passwords_that_differ_touch_nothing(self):
        self.folder.write("a", b"terminal")
        s = self.session("--delete", "a")
        s.expect("Password: ")
        s.type("hunter22\n")
        s.expect("Password again: ")
        s.type("hunter23\n")
        self.assertEqual(s.finish(), 1, s.seen)
        self.assertIn(b"lkv: The two passwords differ.", s.seen)
        self.assertEqual(self.folder.listing(), [b"a", b"pw"])

    def test_ctrl_d_at_the_prompt_ends_the_run(self):
        self.folder.write("a", b"terminal")
        for typed in [["\x04"], ["hunter22\n", "\x04"]]:
            with self.subTest(typed=typed):
                s = self.session("--delete", "a")
                for prompt, keys in zip(["Password: ", "Password again: "], typed):
                    s.expect(prompt)
                    s.type(keys)
                self.assertEqual(s.finish(), 1, s.seen)
                self.assertIn(b"lkv: No password: the terminal's input ended.", s.seen)
                self.assertTrue(s.echo_on())
                self.assertEqual(self.folder.listing(), [b"a", b"pw"])

    def test_ctrl_c_at_the_prompt_restores_the_echo(self):
        self.folder.write("a", b"terminal")
        s = self.session("a")
        s.expect("Password: ")
        s.type("\x03")
        self.assertEqual(s.finish(), 130, s.seen)
        self.assertTrue(s.echo_on())
        self.assertEqual(self.folder.listing(), [b"a", b"pw"])

    def overwrite_answered(self, answer):
        self.folder.write("a", b"new")
        self.folder.write("a.lkv", b"old")
        s = self.session("--password-file", "pw", "a")
        s.expect('Overwrite file "a.lkv"? [y/N] ')
        s.type(answer + "\n")
        return s.finish()

    def test_overwrite_question_yes(self):
        self.assertEqual(self.overwrite_answered("y"), 0)
        self.assertEqual(self.folder.read("a.lkv"), transformed(b"new", self.PASSWORD.encode()))

    def test_overwrite_question_defaults_to_no(self):
        # No is the user's choice: a skip, not a failure.
        for answer in ["", "n", "whatever", "\x04"]:
            with self.subTest(answer=answer):
                self.assertEqual(self.overwrite_answered(answer), 0)
                self.assertEqual(self.folder.read("a.lkv"), b"old")


class PipedSession(Session):
    """lkv with its standard input and output on pipes and only standard
    error on a terminal, which is its controlling one: as in
    `tar c dir | lkv -e > dir.tar.lkv` typed in a shell."""

    def __init__(self, test, args, cwd, data):
        self.fd, terminal = os.openpty()

        def take_the_terminal():
            os.setsid()
            fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [OPTIONS.lkv] + args, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=terminal, preexec_fn=take_the_terminal, pass_fds=(terminal,))
        os.close(terminal)
        self.pid = self.process.pid
        self.seen = b""
        test.addCleanup(self.close)
        # Offered from the start, before any password is typed: none of it
        # may be taken for one. A thread, since it may outgrow the pipe.
        def feed():
            with self.process.stdin:
                self.process.stdin.write(data)

        self.feeder = threading.Thread(target=feed, daemon=True)
        self.feeder.start()

    def running(self):
        return self.process.poll() is None

    def finish(self):
        self.out = self.process.stdout.read()
        self.feeder.join(WAIT)
        while self.read(WAIT):
            pass
        status = self.process.wait(timeout=WAIT)
        self.pid = None
        return status

    def close(self):
        if self.pid is not None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        os.close(self.fd)


@unittest.skipUnless(native(), "a Wine console is no pseudo-terminal")
class TerminalBesidePipes(LkvTest):
    def test_the_password_comes_from_the_terminal_while_data_comes_through_a_pipe(self):
        data = pattern(100000, 9)
        s = PipedSession(self, ["-e"], self.folder.root, data)
        s.expect("Password: ")
        s.type("hunter22\n")
        s.expect("Password again: ")
        s.type("hunter22\n")
        self.assertEqual(s.finish(), 0, s.seen)
        self.assertEqual(s.out, transformed(data, b"hunter22"))
        self.assertNotIn(b"hunter22", s.seen)

    def test_the_overwrite_question_is_asked_on_the_terminal(self):
        self.folder.write("a", b"new")
        self.folder.write("a.lkv", b"old")
        s = PipedSession(self, ["--password-stdin", "a"], self.folder.root,
                         self.PASSWORD.encode() + b"\n")
        s.expect('Overwrite file "a.lkv"? [y/N] ')
        s.type("y\n")
        self.assertEqual(s.finish(), 0, s.seen)
        self.assertEqual(self.folder.read("a.lkv"), transformed(b"new", self.PASSWORD.encode()))

    def test_without_a_terminal_the_filter_needs_a_password_file(self):
        run = self.lkv("-e", stdin=b"data")
        self.assertEqual(run.status, 2, run.err)
        self.assertLine(run, "lkv: No terminal to ask for the password; use --password-file. "
                             "Try 'lkv --help'.")


@unittest.skipUnless(native(), "Ctrl+C is sent as SIGINT")
class Interrupt(LkvTest):
    """A source that is a named pipe: the test decides when its blocks
    arrive, so the Ctrl+C lands inside the file, between two blocks."""

    def start(self, *args):
        os.mkfifo(self.folder.path("big.bin"))
        self.folder.write("later.txt", b"never started")
        if "--overwrite" in args:
            # An older output, which must survive the stop as it was.
            self.folder.write("big.bin.lkv", b"older output")
        before = self.folder.listing()
        process = subprocess.Popen(
            command(["--password-file", "pw", *args, "big.bin", "later.txt"]),
            cwd=self.folder.root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, before

    def output_written(self):
        return max((os.path.getsize(self.folder.path(name)) for name in os.listdir(self.folder.root)
                    if name.startswith("big.bin.lkv")), default=0)

    def interrupt_mid_file(self, process):
        with open_fifo_for_writing(self.folder.path("big.bin"),
                                   lambda: process.poll() is None) as source:
            source.write(pattern(BLOCK))
            source.flush()
            # The first block is written once the output, which is written
            # aside under an unfinished name beside its own, holds it.
            end = time.monotonic() + WAIT
            while self.output_written() < BLOCK:
                self.assertLess(time.monotonic(), end, "the first block was never written")
                if process.poll() is not None:
                    self.fail(process.stderr.read())
                time.sleep(0.05)
            process.send_signal(signal.SIGINT)
            source.write(pattern(BLOCK, 2))
        status = process.wait(timeout=WAIT)
        err = process.stderr.read().decode()
        process.stdout.close()
        process.stderr.close()
        return status, err

    def test_ctrl_c_mid_file_leaves_everything_as_before(self):
        for args in [[], ["--delete"], ["--overwrite"]]:
            with self.subTest(args=args):
                process, before = self.start(*args)
                status, err = self.interrupt_mid_file(process)
                self.assertEqual(status, 130, err)
                self.assertEqual(self.folder.listing(), before)
                self.assertTrue(stat.S_ISFIFO(os.stat(self.folder.path("big.bin")).st_mode))
                self.assertEqual(err.splitlines()[-1], "lkv: Stopped; 0 files done, 2 not processed.")
                os.unlink(self.folder.path("big.bin"))
                if "--overwrite" in args:
                    self.assertEqual(self.folder.read("big.bin.lkv"), b"older output")
                    os.unlink(self.folder.path("big.bin.lkv"))


@unittest.skipUnless(native(), "a terminal progress line needs a pseudo-terminal")
class ProgressOnTerminal(LkvTest):
    def test_a_file_longer_than_a_second_shows_its_progress(self):
        os.mkfifo(self.folder.path("slow"))
        s = Session(self, ["--password-file", "pw", "slow"], self.folder.root)
        with open_fifo_for_writing(self.folder.path("slow"), s.running) as source:
            source.write(pattern(BLOCK))
            source.flush()
            # Past the second after which a file shows its line.
            time.sleep(1.5)
            source.write(pattern(BLOCK))
            source.flush()
            s.expect(" MB/s")
        self.assertEqual(s.finish(), 0, s.seen)
        self.assertIn(b'"slow"  2.1 MB', s.seen)


def tree_of_links(folder):
    """A tree in a folder that every user can write (as /tmp is), beside a
    victim's private files: a link in the tree to a file outside, and one
    to a folder outside."""
    os.chmod(folder.root, 0o1777)
    os.makedirs(folder.path("outside/dir"))
    folder.write("outside/key", b"private key")
    os.chmod(folder.path("outside/key"), 0o600)
    folder.write("outside/dir/inner", b"private too")
    os.makedirs(folder.path("tree/sub"))
    folder.write("tree/a", b"in the tree")
    folder.write("tree/sub/b", b"deeper in the tree")
    os.symlink("../outside/dir", folder.path("tree/dirlink"))
    if native():
        # Wine shows a link to a file as the file itself, not as a link.
        os.symlink("../outside/key", folder.path("tree/keylink"))
    return ["dirlink", "keylink"] if native() else ["dirlink"]


def snapshot(top):
    """Every name below `top` with its kind, permissions and contents, so
    that any read-and-replace, write or deletion there shows."""
    seen = {}
    for where, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(where, name)
            status = os.lstat(path)
            data = None
            if stat.S_ISREG(status.st_mode):
                with open(path, "rb") as f:
                    data = f.read()
            seen[os.path.relpath(path, top)] = (stat.filemode(status.st_mode), status.st_ino, data)
    return seen


class SharedTree(LkvTest):
    """lkv -r in a folder another user can write: what it reads, writes and
    deletes stays inside the tree it was given."""

    def test_links_in_the_tree_lead_nowhere(self):
        # "tree/" is "tree", in what is done and in the names shown.
        for args, given in [(["--delete"], "tree"), ([], "tree/")]:
            with self.subTest(args=args, given=given):
                # A fresh tree each time: -e leaves what the last run made.
                self.folder = Folder(self)
                self.folder.write("pw", self.PASSWORD.encode() + b"\n")
                links = tree_of_links(self.folder)
                outside = snapshot(self.folder.path("outside"))
                run = self.lkv("--password-file", "pw", "-e", "-r", "--overwrite", *args, given)
                self.assertEqual(run.status, 0, run.err)
                self.assertSummary(run, 2, 0)
                for link in links:
                    self.assertTrue(os.path.islink(self.folder.path("tree/" + link)))
                    self.assertNamed(run.lines, link, ": is a symbolic link; skipped")
                self.assertEqual(snapshot(self.folder.path("outside")), outside)
                self.assertFalse(self.folder.exists("tree/keylink.lkv"))
                self.assertEqual(self.folder.read("tree/sub/b.lkv"),
                                 transformed(b"deeper in the tree", self.PASSWORD.encode()))
                self.assertEqual(self.folder.exists("tree/a"), "--delete" not in args)

    @unittest.skipUnless(native(), "the question waits on a pseudo-terminal")
    def test_names_swapped_for_links_while_the_question_waits(self):
        # The question comes first, for the link that stands under a's
        # output's name; a subfolder and a file later in the walk are then
        # swapped for links to outside.
        for args in [["--delete"], []]:
            with self.subTest(args=args):
                self.folder = Folder(self)
                self.folder.write("pw", self.PASSWORD.encode() + b"\n")
                tree_of_links(self.folder)
                os.remove(self.folder.path("tree/keylink"))
                os.remove(self.folder.path("tree/dirlink"))
                os.symlink("nowhere", self.folder.path("tree/a.lkv"))
                self.folder.write("tree/c", b"swapped away")
                self.folder.write("outside/dir/b", b"a victim's b")
                outside = snapshot(self.folder.path("outside"))
                s = Session(self, ["--password-file", "pw", "-e", "-r", *args, "tree"], self.folder.root)
                s.expect('Overwrite file "tree/a.lkv"? [y/N] ')
                os.rename(self.folder.path("tree/sub"), self.folder.path("tree/moved"))
                os.symlink("../outside/dir", self.folder.path("tree/sub"))
                os.remove(self.folder.path("tree/c"))
                os.symlink("../outside/key", self.folder.path("tree/c"))
                s.type("y\n")
                self.assertEqual(s.finish(), 1, s.seen)
                refusal = [line for line in s.seen.splitlines() if line.startswith(b'lkv: "tree/c": ')]
                self.assertEqual(len(refusal), 1, s.seen)
                self.assertIn(b"symbolic link", refusal[0])
                self.assertEqual(snapshot(self.folder.path("outside")), outside)
                # What the walk found is what it acted on, under its new name.
                self.assertEqual(self.folder.read("tree/moved/b.lkv"),
                                 transformed(b"deeper in the tree", self.PASSWORD.encode()))
                self.assertEqual(self.folder.exists("tree/moved/b"), "--delete" not in args)
                self.assertFalse(os.path.islink(self.folder.path("tree/a.lkv")))
                self.assertFalse(self.folder.exists("tree/c.lkv"))

    @unittest.skipUnless(native(), "with --delete, the link is refused before it is opened")
    def test_a_folder_link_given_by_name_is_followed_only_without_delete(self):
        tree_of_links(self.folder)
        outside = snapshot(self.folder.path("outside"))
        run = self.lkv("--password-file", "pw", "-e", "-r", "--delete", "tree/dirlink")
        self.assertEqual(run.status, 1, run.err)
        self.assertLine(run, 'lkv: "tree/dirlink": is a symbolic link; with --delete a folder is '
                             'walked only when given by its own name')
        self.assertEqual(snapshot(self.folder.path("outside")), outside)
        run = self.lkv("--password-file", "pw", "-e", "-r", "tree/dirlink")
        self.assertEqual(run.status, 0, run.err)
        self.assertEqual(self.folder.read("outside/dir/inner"), b"private too")
        self.assertTrue(self.folder.exists("outside/dir/inner.lkv"))

    @unittest.skipUnless(native(), "permission bits are POSIX's")
    def test_an_unreadable_subfolder_is_a_failure(self):
        os.chmod(self.folder.root, 0o1777)
        os.makedirs(self.folder.path("tree/locked"))
        self.folder.write("tree/a", b"readable")
        self.folder.write("tree/locked/b", b"out of reach")
        os.chmod(self.folder.path("tree"), 0o777)
        os.chmod(self.folder.path("tree/locked"), 0)
        self.addCleanup(os.chmod, self.folder.path("tree/locked"), 0o700)
        run = self.lkv_as_another_user("--password-file", "pw", "-e", "-r", "tree")
        self.assertEqual(run.status, 1, run.err)
        self.assertFailure(run, "tree/locked", "cannot open the folder")
        self.assertSummary(run, 1, 1)
        self.assertTrue(self.folder.exists("tree/a.lkv"))

    def lkv_as_another_user(self, *args):
        """lkv as a user without root's power to read any folder."""
        prefix = []
        if os.geteuid() == 0:
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        completed = subprocess.run(
            prefix + command(list(args)), cwd=self.folder.root, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT, start_new_session=True)
        return Run(completed)

    def test_the_password_file_is_never_processed(self):
        os.makedirs(self.folder.path("tree"))
        self.folder.write("tree/pw", self.PASSWORD.encode() + b"\n")
        self.folder.write("tree/a", b"one")
        names = ["tree/pw", os.path.join("tree", ".", "pw")]
        if native():
            os.symlink("tree/pw", self.folder.path("pwlink"))
            names.append("pwlink")
        for name in names:
            with self.subTest(password_file=name):
                run = self.lkv("--password-file", name, "-e", "-r", "--delete", "--overwrite", "tree")
                self.assertEqual(run.status, 0, run.err)
                self.assertNamed(run.lines, "pw", ": is the password file; skipped")
                self.assertEqual(self.folder.read("tree/pw"), self.PASSWORD.encode() + b"\n")
                self.assertFalse(self.folder.exists("tree/pw.lkv"))
                self.assertSummary(run, 1, 0)
                os.rename(self.folder.path("tree/a.lkv"), self.folder.path("tree/a"))


@unittest.skipUnless(native(), "permission bits are POSIX's")
class Permissions(LkvTest):
    """An output is never more open than its source, nor readable by others
    while it is written, whatever the umask."""

    def lkv_with_open_umask(self, *args):
        completed = subprocess.run(
            command(list(args)), cwd=self.folder.root, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=WAIT, start_new_session=True,
            preexec_fn=lambda: os.umask(0))
        return Run(completed)

    def test_the_output_takes_the_source_bits(self):
        os.makedirs(self.folder.path("tree"))
        for mode in [0o600, 0o640, 0o604, 0o444]:
            for name in [f"{mode:o}", f"tree/{mode:o}"]:
                self.folder.write(name, b"bits")
                os.chmod(self.folder.path(name), mode)
        run = self.lkv_with_open_umask("--password-file", "pw", "600", "640", "604", "444",
                                       "-e", "-r", "tree")
        self.assertEqual(run.status, 0, run.err)
        for mode in [0o600, 0o640, 0o604, 0o444]:
            for name in [f"{mode:o}.lkv", f"tree/{mode:o}.lkv"]:
                with self.subTest(output=name):
                    self.assertEqual(stat.S_IMODE(os.stat(self.folder.path(name)).st_mode), mode)

    def test_a_private_source_is_never_readable_half_written(self):
        os.mkfifo(self.folder.path("slow"), 0o600)
        os.chmod(self.folder.path("slow"), 0o600)
        process = subprocess.Popen(
            command(["--password-file", "pw", "slow"]), cwd=self.folder.root,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True, preexec_fn=lambda: os.umask(0))
        self.addCleanup(lambda: process.poll() is None and process.kill())
        with open_fifo_for_writing(self.folder.path("slow"), lambda: process.poll() is None) as source:
            source.write(pattern(BLOCK))
            source.flush()
            end = time.monotonic() + WAIT
            partial = []
            while not partial:
                self.assertLess(time.monotonic(), end, "no file was being written")
                partial = [n for n in os.listdir(self.folder.root) if n.startswith("slow.lkv")]
                time.sleep(0.02)
            mode = stat.S_IMODE(os.stat(self.folder.path(partial[0])).st_mode)
            self.assertEqual(mode & 0o077, 0, f"{partial[0]} is {mode:o} while it is written")
        self.assertEqual(process.wait(timeout=WAIT), 0, process.stderr.read())
        process.stderr.close()
        self.assertEqual(stat.S_IMODE(os.stat(self.folder.path("slow.lkv")).st_mode), 0o600)


class JobSession(Session):
    """lkv as a job of a small shell on a pseudo-terminal: in a process
    group of its own in the foreground, so that Ctrl+Z stops it as it would
    from a real shell (a stop sent to a group with no parent in its session
    is discarded). When lkv stops, the shell takes the terminal back and
    says "[stopped]"; a line "fg" gives it back to lkv and continues it."""

    def __init__(self, test, args, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                self.shell(args, cwd)
            finally:
                os._exit(127)
        self.seen = b""
        test.addCleanup(self.close)

    @staticmethod
    def shell(args, cwd):
        # Handing the terminal to a group is done from the background.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        job = os.fork()
        if job == 0:
            os.setpgid(0, 0)
            os.tcsetpgrp(0, os.getpgrp())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.chdir(cwd)
            os.execv(OPTIONS.lkv, [OPTIONS.lkv] + args)
        os.setpgid(job, job)
        os.tcsetpgrp(0, job)
        while True:
            _, status = os.waitpid(job, os.WUNTRACED)
            if os.WIFSTOPPED(status):
                os.tcsetpgrp(0, os.getpgrp())
                os.write(1, b"[stopped]\n")
                line = b""
                while not line.endswith(b"\n"):
                    line += os.read(0, 1)
                os.tcsetpgrp(0, job)
                os.killpg(job, signal.SIGCONT)
                continue
            os._exit(os.waitstatus_to_exitcode(status) & 0xFF)


@unittest.skipUnless(native(), "a Wine console is no pseudo-terminal")
class TerminalSignals(LkvTest):
    """The prompt turns echo off; whatever stops or ends lkv there leaves
    the terminal as it was."""

    def echo_becomes(self, s, on):
        end = time.monotonic() + WAIT
        while s.echo_on() != on:
            self.assertLess(time.monotonic(), end, f"echo never turned {'on' if on else 'off'}")
            time.sleep(0.02)

    def test_ctrl_z_then_fg_at_the_prompt(self):
        self.folder.write("a", b"terminal")
        s = JobSession(self, ["a"], self.folder.root)
        s.expect("Password: ")
        self.assertFalse(s.echo_on())
        s.type("\x1a")
        s.expect("[stopped]")
        self.assertTrue(s.echo_on())
        s.type("fg\n")
        # Back in the foreground, the answer is still awaited without echo.
        self.echo_becomes(s, False)
        s.type("hunter22\n")
        s.expect("Password again: ")
        s.type("hunter22\n")
        self.assertEqual(s.finish(), 0, s.seen)
        self.assertTrue(s.echo_on())
        self.assertNotIn(b"hunter22", s.seen)
        self.assertEqual(self.folder.read("a.lkv"), transformed(b"terminal", b"hunter22"))

    def test_a_signal_that_ends_lkv_at_the_prompt_restores_the_echo(self):
        self.folder.write("a", b"terminal")
        # SIGQUIT would leave a core file beside the test's files.
        soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
        resource.setrlimit(resource.RLIMIT_CORE, (0, hard))
        self.addCleanup(resource.setrlimit, resource.RLIMIT_CORE, (soft, hard))
        for number in [signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT]:
            with self.subTest(signal=number.name):
                s = Session(self, ["a"], self.folder.root)
                s.expect("Password: ")
                self.assertFalse(s.echo_on())
                os.kill(s.pid, number)
                # Ended by the same signal, as without a prompt.
                self.assertEqual(s.finish(), -number, s.seen)
                self.assertTrue(s.echo_on())
                self.assertEqual(self.folder.listing(), [b"a", b"pw"])


@unittest.skipIf(native(), "a POSIX shell expands wildcards itself")
class WindowsConventions(LkvTest):
    def test_a_wildcard_is_expanded(self):
        for name in ["a.txt", "b.txt", "c.dat"]:
            self.folder.write(name, name.encode())
        run = self.lkv("--password-file", "pw", "*.txt")
        self.assertEqual(run.status, 0, run.err)
        self.assertSummary(run, 2, 0)
        self.assertEqual(self.folder.listing(),
                         [b"a.txt", b"a.txt.lkv", b"b.txt", b"b.txt.lkv", b"c.dat", b"pw"])
        self.assertEqual(self.folder.read("b.txt.lkv"),
                         transformed(b"b.txt", self.PASSWORD.encode()))

    def test_a_pattern_that_matches_nothing_is_named(self):
        self.folder.write("a.txt", b"a")
        run = self.lkv("--password-file", "pw", "*.xyz", "a.txt")
        self.assertEqual(run.status, 1, run.err)
        self.assertLine(run, 'lkv: "*.xyz": no file matches this pattern')
        self.assertSummary(run, 1, 1)

    def test_slash_question_mark_is_help(self):
        run = self.lkv("/?")
        self.assertEqual(run.status, 0, run.err)
        self.assertIn("--password-file", run.out)
        self.assertIn("Exit status:", run.out)


class Installed(unittest.TestCase):
    """What `cmake --install` and `cpack -G DEB` make of the build."""

    def setUp(self):
        if OPTIONS.build_dir is None:
            self.skipTest("installing is tested in the plain native build")
        self.folder = Folder(self)

    def assertStripped(self, program):
        sections = subprocess.run(["readelf", "--sections", "--wide", program],
                                  stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout
        self.assertNotIn(b".symtab", sections)

    def assertManPage(self, path):
        with gzip.open(path, "rt") as page:
            self.assertIn(f'"Lockvane {OPTIONS.version}"', page.readline())

    def test_install_puts_the_program_and_its_page_in_place(self):
        # The README's line, into a folder of the test's own.
        prefix = self.folder.path("prefix")
        subprocess.run(["cmake", "--install", OPTIONS.build_dir, "--prefix", prefix, "--strip"],
                       check=True, stdout=subprocess.DEVNULL, timeout=WAIT)
        program = os.path.join(prefix, "bin", "lkv")
        run = subprocess.run([program, "--version"],
                             stdout=subprocess.PIPE, check=True, timeout=WAIT)
        self.assertEqual(run.stdout.decode().strip(), "lkv " + OPTIONS.version)
        self.assertStripped(program)
        self.assertManPage(os.path.join(prefix, "share", "man", "man1", "lkv.1.gz"))

    def test_cpack_makes_a_debian_package(self):
        subprocess.run(["cpack", "-G", "DEB", "--config",
                        os.path.join(OPTIONS.build_dir, "CPackConfig.cmake"),
                        "-B", self.folder.root], check=True, stdout=subprocess.DEVNULL,
                       timeout=WAIT)
        packages = [n for n in os.listdir(self.folder.root) if n.endswith(".deb")]
        self.assertEqual(len(packages), 1, packages)
        package = os.path.join(self.folder.root, packages[0])
        contents = subprocess.run(["dpkg-deb", "--contents", package], stdout=subprocess.PIPE,
                                  check=True, timeout=WAIT).stdout.decode()
        self.assertIn("./usr/bin/lkv", contents)
        self.assertIn("./usr/share/man/man1/lkv.1.gz", contents)
        field = subprocess.run(["dpkg-deb", "--field", package, "Package", "Version"],
                               stdout=subprocess.PIPE, check=True, timeout=WAIT).stdout.decode()
        self.assertEqual(field.split(), ["Package:", "lkv", "Version:", OPTIONS.version])
        maintainer = subprocess.run(["dpkg-deb", "--field", package, "Maintainer"],
                                    stdout=subprocess.PIPE, check=True,
                                    timeout=WAIT).stdout.decode().strip()
        self.assertRegex(maintainer, r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>$")
        unpacked = self.folder.path("unpacked")
        subprocess.run(["dpkg-deb", "--extract", package, unpacked], check=True, timeout=WAIT)
        self.assertStripped(os.path.join(unpacked, "usr", "bin", "lkv"))
        self.assertManPage(os.path.join(unpacked, "usr", "share", "man", "man1", "lkv.1.gz"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + UNITTEST_ARGS, verbosity=2)
