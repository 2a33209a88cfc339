#!/usr/bin/env python3
"""The shipped programs as the Windows loader reads them: the flags of their
PE headers, the DLLs and calls they import, their debugging sections, time
stamps and the folders they were built in, and the manifest embedded as
resource 1 of type RT_MANIFEST. Both are built alike; the window's manifest
asks for more than the console's.

    program_image_test.py --window lockvane.exe --console lkv.exe \
        --version VERSION --build-folder SOURCE --build-folder BINARY

VERSION is project(VERSION), which the window's manifest has to carry too.
"""
import argparse
import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

IMAGE_FILE_MACHINE_I386 = 0x014C
PE32_MAGIC = 0x010B

DLL_HIGH_ENTROPY_VA = 0x0020
DLL_DYNAMIC_BASE = 0x0040
DLL_NX_COMPAT = 0x0100
DLL_NO_SEH = 0x0400
DLL_TERMINAL_SERVER_AWARE = 0x8000
# What every shipped program carries, and nothing else.
SHIPPED_DLL_CHARACTERISTICS = DLL_DYNAMIC_BASE | DLL_NX_COMPAT | DLL_NO_SEH | DLL_TERMINAL_SERVER_AWARE
assert SHIPPED_DLL_CHARACTERISTICS == 0x8540

SUBSYSTEM_WINDOWS_GUI = 2
SUBSYSTEM_WINDOWS_CUI = 3

DIRECTORY_IMPORT = 1
DIRECTORY_RESOURCE = 2
DIRECTORY_DEBUG = 6
DIRECTORY_DELAY_IMPORT = 13

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST_RESOURCE_ID = 1

# Calls that load a DLL found by a name from the registry, by the search the
# process has when the call is made: a crypto provider's, for one. Made
# before the first statement (as libssp's stack canary does), they would
# search beside the program.
PROVIDER_LOADING_CALLS = {"CryptAcquireContextA", "CryptAcquireContextW"}

# DLLs that every Windows since XP keeps in its own system folder.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "comdlg32.dll", "comctl32.dll", "msvcrt.dll",
}

# The ones the program may import directly. The loader resolves these, and
# whatever they import in turn, when the process starts, before the program's
# first statement keeps the DLL search in the system folder; shell32, comdlg32
# and comctl32 import DLLs (shcore, winspool, ...) that a copy planted beside
# the program would stand in for, so the program loads those itself.
STARTUP_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "msvcrt.dll"}

SUPPORTED_OS = {
    "Windows Vista": "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
    "Windows 7": "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "Windows 8": "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "Windows 8.1": "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "Windows 10 and 11": "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY_V1 = "{urn:schemas-microsoft-com:compatibility.v1}"
WINDOWS_SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
WINDOWS_SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"


class PortableExecutable:
    """Just enough of a 32-bit PE image to read its headers, imports and resources."""

    def __init__(self, data: bytes):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no DOS header")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        coff = pe_offset + 4
        (self.machine, section_count, self.time_stamp, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        (self.magic,) = struct.unpack_from("<H", data, optional)
        (self.checksum,) = struct.unpack_from("<I", data, optional + 64)
        (self.subsystem, self.dll_characteristics) = struct.unpack_from("<HH", data, optional + 68)
        (directory_count,) = struct.unpack_from("<I", data, optional + 92)
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                            for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            entry = table + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((name, rva, max(virtual_size, raw_size), raw_offset, raw_size))

    def offset(self, rva: int) -> int:
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_offset + rva - start
        raise ValueError(f"RVA {rva:#x} lies in no section's file data")

    def c_string(self, rva: int) -> str:
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def directory(self, index: int):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        return [name for name, _ in self.import_entries(DIRECTORY_IMPORT, "<5I", 3, 0)]

    def delay_imported_dlls(self):
        return [name for name, _ in self.import_entries(DIRECTORY_DELAY_IMPORT, "<8I", 1, 4)]

    def imported_calls(self):
        """The names of the calls imported, at start or delayed, by DLL."""
        calls = {}
        for name, lookup in (self.import_entries(DIRECTORY_IMPORT, "<5I", 3, 0)
                             + self.import_entries(DIRECTORY_DELAY_IMPORT, "<8I", 1, 4)):
            calls.setdefault(name.lower(), set()).update(self.call_names(lookup))
        return calls

    def import_entries(self, directory, entry_format, name_field, lookup_field):
        """The (DLL name, lookup table RVA) of an import directory: entries
        of `entry_format` up to the one of zeros, each naming its DLL in field
        `name_field` and its calls in the table of field `lookup_field`."""
        entries = []
        rva, size = self.directory(directory)
        if size:
            at = self.offset(rva)
            while True:
                fields = struct.unpack_from(entry_format, self.data, at)
                if not any(fields):
                    break
                entries.append((self.c_string(fields[name_field]), fields[lookup_field]))
                at += struct.calcsize(entry_format)
        return entries

    def call_names(self, lookup):
        """The names in a lookup table; calls imported by number have none."""
        names = []
        if lookup:
            at = self.offset(lookup)
            while True:
                (entry,) = struct.unpack_from("<I", self.data, at)
                if not entry:
                    break
                if not entry & 0x80000000:
                    names.append(self.c_string(entry + 2))
                at += 4
        return names

    def resource(self, type_id: int, name_id: int) -> bytes:
        """The first language's data of a resource named by numbers."""
        root_rva, size = self.directory(DIRECTORY_RESOURCE)
        if not size:
            raise KeyError("no resources")
        root = self.offset(root_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

        def child(directory, wanted):
            for ident, target in entries(directory):
                if wanted is None or (not ident & 0x80000000 and ident == wanted):
                    return target
            raise KeyError(wanted)

        by_type = child(root, type_id)
        by_name = child(root + (by_type & 0x7FFFFFFF), name_id)
        by_language = child(root + (by_name & 0x7FFFFFFF), None)
        if by_language & 0x80000000:
            raise ValueError("a language level without data")
        data_rva, data_size, _, _ = struct.unpack_from("<IIII", self.data, root + by_language)
        start = self.offset(data_rva)
        return self.data[start:start + data_size]


class ShippedProgramChecks:
    """What every shipped program is; a test case per program sets
    `program_path` and `subsystem`."""

    program_path = None
    subsystem = None
    build_folders = []
    version = None

    @classmethod
    def setUpClass(cls):
        with open(cls.program_path, "rb") as program:
            cls.image = PortableExecutable(program.read())
        try:
            manifest = cls.image.resource(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID)
            cls.manifest = ElementTree.fromstring(manifest)
        except KeyError:
            cls.manifest = None

    def manifest_elements(self, tag):
        self.assertIsNotNone(self.manifest, "no manifest")
        return list(self.manifest.iter(tag))

    def test_is_a_32_bit_image(self):
        self.assertEqual(self.image.machine, IMAGE_FILE_MACHINE_I386)
        self.assertEqual(self.image.magic, PE32_MAGIC)

    def test_runs_in_its_subsystem(self):
        self.assertEqual(self.image.subsystem, self.subsystem)

    def test_carries_the_loader_flags(self):
        flags = self.image.dll_characteristics
        for name, bit in [("DYNAMIC_BASE", DLL_DYNAMIC_BASE), ("NX_COMPAT", DLL_NX_COMPAT),
                          ("NO_SEH", DLL_NO_SEH), ("TERMINAL_SERVER_AWARE", DLL_TERMINAL_SERVER_AWARE)]:
            with self.subTest(flag=name):
                self.assertTrue(flags & bit, f"{name} missing from {flags:#06x}")
        # A 32-bit process has no 64-bit address space to spread over.
        self.assertFalse(flags & DLL_HIGH_ENTROPY_VA)
        self.assertEqual(flags, SHIPPED_DLL_CHARACTERISTICS, f"{flags:#06x}")

    def test_imports_only_system_dlls(self):
        imported = [name.lower() for name in self.image.imported_dlls() + self.image.delay_imported_dlls()]
        self.assertIn("kernel32.dll", imported)
        self.assertEqual(sorted(set(imported) - SYSTEM_DLLS), [], f"imports {imported}")

    def test_imports_at_start_only_dlls_that_load_nothing_planted(self):
        imported = {name.lower() for name in self.image.imported_dlls()}
        self.assertEqual(sorted(imported - STARTUP_DLLS), [], f"imports {sorted(imported)}")

    def test_imports_no_call_that_loads_a_provider(self):
        imported = set().union(*self.image.imported_calls().values())
        self.assertEqual(sorted(imported & PROVIDER_LOADING_CALLS), [])

    def test_has_no_debugging_sections_and_no_link_time(self):
        names = [section[0] for section in self.image.sections]
        self.assertEqual([name for name in names if name.startswith((".debug", "/"))], [], names)
        self.assertEqual(self.image.directory(DIRECTORY_DEBUG), (0, 0))
        self.assertEqual(self.image.time_stamp, 0, "the link time would make every build differ")

    def test_names_no_folder_it_was_built_in(self):
        for folder in self.build_folders:
            for encoding in ["utf-8", "utf-16-le"]:
                with self.subTest(folder=folder, encoding=encoding):
                    self.assertNotIn(folder.encode(encoding), self.image.data)

    def test_manifest_runs_as_the_invoker(self):
        levels = [element.get("level") for element in self.manifest_elements(ASM_V3 + "requestedExecutionLevel")]
        self.assertEqual(levels, ["asInvoker"])

    def test_manifest_names_every_supported_system(self):
        ids = {element.get("Id").lower() for element in self.manifest_elements(COMPATIBILITY_V1 + "supportedOS")}
        for system, guid in SUPPORTED_OS.items():
            with self.subTest(system=system):
                self.assertIn(guid, ids)

    def test_manifest_declares_long_path_awareness(self):
        aware = [element.text for element in self.manifest_elements(WINDOWS_SETTINGS_2016 + "longPathAware")]
        self.assertEqual(aware, ["true"])

    def test_manifest_keeps_the_systems_ansi_code_page(self):
        # UTF-8 as the ANSI code page would change the bytes of a typed
        # password, and so its key.
        pages = [element.text for element in self.manifest_elements(WINDOWS_SETTINGS_2019 + "activeCodePage")]
        self.assertEqual(pages, [])


class WindowProgramTest(ShippedProgramChecks, unittest.TestCase):
    subsystem = SUBSYSTEM_WINDOWS_GUI

    def test_manifest_names_the_program_by_its_version(self):
        # Windows takes four numbers where the project gives two.
        parts = self.version.split(".")
        four = ".".join(parts + ["0"] * (4 - len(parts)))
        identities = [(element.get("name"), element.get("version"))
                      for element in self.manifest_elements(ASM_V1 + "assemblyIdentity")]
        self.assertIn(("Lockvane", four), identities)

    def test_manifest_asks_for_common_controls_six(self):
        identities = [(element.get("name"), element.get("version"))
                      for element in self.manifest_elements(ASM_V1 + "assemblyIdentity")]
        self.assertIn(("Microsoft.Windows.Common-Controls", "6.0.0.0"), identities)

    def test_manifest_declares_dpi_awareness(self):
        aware = [element.text for element in self.manifest_elements(WINDOWS_SETTINGS_2005 + "dpiAware")]
        awareness = [element.text for element in self.manifest_elements(WINDOWS_SETTINGS_2016 + "dpiAwareness")]
        self.assertEqual(aware, ["true"])
        self.assertEqual(awareness, ["PerMonitorV2"])


class ConsoleProgramTest(ShippedProgramChecks, unittest.TestCase):
    subsystem = SUBSYSTEM_WINDOWS_CUI


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--window", required=True)
    parser.add_argument("--console", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--build-folder", action="append", default=[])
    options, rest = parser.parse_known_args()
    ShippedProgramChecks.version = options.version
    WindowProgramTest.program_path = options.window
    ConsoleProgramTest.program_path = options.console
    ShippedProgramChecks.build_folders = options.build_folder
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
