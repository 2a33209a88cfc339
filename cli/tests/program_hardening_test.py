#!/usr/bin/env python3
"""The native lkv as the dynamic loader and a reader of its file see it:
loaded at a random address, its relocated data read-only from its first
statement on (every symbol bound at start), a canary on its stacks, and the
checked forms of the C library's copying and formatting calls.

    program_hardening_test.py --program path/to/lkv --optimised yes|no

An unoptimised build (the sanitizer build) has no checked calls to find:
they need the optimiser to know a buffer's size.
"""
import argparse
import re
import subprocess
import sys
import unittest


def readelf(*arguments):
    return subprocess.run(["readelf", "--wide", *arguments], check=True, capture_output=True,
                          text=True).stdout


class ProgramHardeningTest(unittest.TestCase):
    program_path = None
    unoptimised = False

    @classmethod
    def setUpClass(cls):
        cls.header = readelf("--file-header", cls.program_path)
        cls.segments = readelf("--segments", cls.program_path)
        cls.dynamic = readelf("--dynamic", cls.program_path)
        symbols = readelf("--dyn-syms", cls.program_path)
        # "  12: 0000000000000000  0 FUNC GLOBAL DEFAULT UND name@VERSION (3)"
        cls.imported = {fields[7].split("@")[0] for fields in (line.split() for line in symbols.splitlines())
                        if len(fields) >= 8 and fields[6] == "UND"}

    def dynamic_flags(self, tag):
        """The flag names of a dynamic entry such as FLAGS or FLAGS_1."""
        found = re.search(rf"\({tag}\)\s+(?:Flags:)?\s*(.*)", self.dynamic)
        return found.group(1).split() if found else []

    def test_is_position_independent(self):
        self.assertIn("DYN", re.search(r"Type:\s+(\w+)", self.header).group(1))
        self.assertIn("PIE", self.dynamic_flags("FLAGS_1"))

    def test_has_full_relro(self):
        self.assertRegex(self.segments, r"\bGNU_RELRO\b", "no read-only segment after relocation")
        # Without binding at start, the lazily bound part stays writable.
        self.assertTrue("BIND_NOW" in self.dynamic_flags("FLAGS") or "NOW" in self.dynamic_flags("FLAGS_1"),
                        self.dynamic)

    def test_has_no_executable_stack(self):
        stack = re.search(r"GNU_STACK(.*)", self.segments)
        self.assertIsNotNone(stack)
        self.assertNotIn("E", stack.group(1).split()[-2], stack.group(0))

    def test_checks_a_stack_canary(self):
        self.assertIn("__stack_chk_fail", self.imported)

    def test_calls_the_checked_forms(self):
        if self.unoptimised:
            self.skipTest("an unoptimised build knows no buffer sizes to check against")
        checked = sorted(name for name in self.imported if re.fullmatch(r"__\w+_chk", name)
                         and name != "__stack_chk_fail")
        self.assertNotEqual(checked, [], f"imports {sorted(self.imported)}")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--optimised", choices=["yes", "no"], required=True)
    options, rest = parser.parse_known_args()
    ProgramHardeningTest.program_path = options.program
    ProgramHardeningTest.unoptimised = options.optimised == "no"
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
