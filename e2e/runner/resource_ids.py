"""The program's resource identifiers, read from the header that the resource
script and the code share, so that the scenarios never hold copies of them."""

import re
from pathlib import Path

RESOURCE_HEADER = Path(__file__).resolve().parents[2] / "ui" / "res" / "resource.h"
_DEFINE = re.compile(r"^\s*#define\s+(ID[A-Z]_\w+)\s+(0x[0-9A-Fa-f]+|\d+)\s*$")


def read_resource_ids(header: Path = RESOURCE_HEADER) -> dict:
    ids = {}
    for line in header.read_text().splitlines():
        match = _DEFINE.match(line)
        if match:
            ids[match.group(1)] = int(match.group(2), 0)
    return ids
