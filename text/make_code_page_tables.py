#!/usr/bin/env python3
"""Writes code_page_tables.inc: the character of each byte of the Windows
single-byte ANSI code pages, as Windows itself converts them.

Python's codecs give most bytes. Where they leave a byte undefined, Windows
still gives it a character: a byte of the 0x80-0x9F row stands for the C1
control of the same number, and a few others for the characters listed in
WINDOWS_OWN below. The Windows test of the code pages holds the tables
against the system's own conversion, code unit by code unit.

    make_code_page_tables.py            writes the file beside this script
    make_code_page_tables.py --check    fails when that file differs
"""
import pathlib
import sys

PAGES = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]

# Bytes outside the C1 row that Python's codecs leave undefined and Windows
# does not: private-use characters, and one Hebrew point newer than Python's
# table of 1255.
WINDOWS_OWN = {
    874: {0xDB: 0xF8C1, 0xDC: 0xF8C2, 0xDD: 0xF8C3, 0xDE: 0xF8C4,
          0xFC: 0xF8C5, 0xFD: 0xF8C6, 0xFE: 0xF8C7, 0xFF: 0xF8C8},
    1253: {0xAA: 0xF8F9, 0xD2: 0xF8FA, 0xFF: 0xF8FB},
    1255: {0xCA: 0x05BA, 0xD9: 0xF88D, 0xDA: 0xF88E, 0xDB: 0xF88F, 0xDC: 0xF890,
           0xDD: 0xF891, 0xDE: 0xF892, 0xDF: 0xF893, 0xFB: 0xF894, 0xFC: 0xF895,
           0xFF: 0xF896},
    1257: {0xA1: 0xF8FC, 0xA5: 0xF8FD},
}

OUTPUT = pathlib.Path(__file__).with_name("code_page_tables.inc")


def table(page):
    characters = []
    for byte in range(256):
        try:
            character = ord(bytes([byte]).decode(f"cp{page}"))
            if byte in WINDOWS_OWN.get(page, {}):
                sys.exit(f"cp{page} byte {byte:02X} is defined by Python now; drop it from WINDOWS_OWN")
        except UnicodeDecodeError:
            if byte in WINDOWS_OWN.get(page, {}):
                character = WINDOWS_OWN[page][byte]
            elif 0x80 <= byte <= 0x9F:
                character = byte
            else:
                sys.exit(f"cp{page} byte {byte:02X}: no character known")
        characters.append(character)
    # Each character stands for one byte only, so that a byte string turns
    # back into exactly the text it came from.
    if len(set(characters)) != 256:
        sys.exit(f"cp{page}: two bytes give one character")
    return characters


def text():
    lines = [
        "// Made by make_code_page_tables.py; change that, not this.",
        "// The character of each byte, 0x00 to 0xFF, of each code page.",
        "constexpr SingleBytePage kSingleBytePages[] = {",
    ]
    for page in PAGES:
        lines.append(f"    {{{page},")
        lines.append("     {")
        characters = table(page)
        for row in range(0, 256, 8):
            cells = ", ".join(f"0x{c:04X}" for c in characters[row:row + 8])
            lines.append(f"         {cells},")
        lines.append("     }},")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    wanted = text()
    if sys.argv[1:] == ["--check"]:
        if OUTPUT.read_text() != wanted:
            sys.exit(f"{OUTPUT.name} is not what {pathlib.Path(__file__).name} makes")
        return
    OUTPUT.write_text(wanted)


if __name__ == "__main__":
    main()
