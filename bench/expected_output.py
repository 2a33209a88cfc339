"""What a run must have written, checked chunk by chunk, so that a file of a
gigabyte is checked in seconds and in little memory: byte j of the output is
byte j of the input XOR k[j mod n], where k[i] = p[i] XOR p[n-1-i]."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e" / "runner"))

from reference import lkv_transform  # noqa: E402

# A whole number of key periods near 1 MiB, so that every chunk starts at
# the key's first byte.
_CHUNK_PERIODS = 1 << 20


def _key(password: bytes) -> bytes:
    n = len(password)
    return bytes(password[i] ^ password[n - 1 - i] for i in range(n))


def first_difference(source: Path, output: Path, password: bytes):
    """None when output holds exactly the transformed source, otherwise the
    offset of the first wrong byte (or of the end of the shorter file)."""
    key = _key(password)
    chunk = len(key) * max(1, _CHUNK_PERIODS // len(key))
    key_chunk = int.from_bytes(key * (chunk // len(key)), "little")
    offset = 0
    with open(source, "rb") as plain, open(output, "rb") as written:
        while True:
            data = plain.read(chunk)
            got = written.read(chunk)
            if not data:
                return None if not got else offset
            if len(got) != len(data):
                return offset + min(len(got), len(data))
            mask = key_chunk & ((1 << (8 * len(data))) - 1)
            expected = (int.from_bytes(data, "little") ^ mask).to_bytes(len(data), "little")
            if expected != got:
                return offset + next(i for i in range(len(data)) if expected[i] != got[i])
            offset += len(data)


def self_check():
    """The chunked form agrees with the end-to-end tests' own reference."""
    import tempfile
    password = b"k9#Tz!x"
    data = bytes(range(256)) * 41 + b"tail"
    with tempfile.TemporaryDirectory() as folder:
        source, output = Path(folder) / "in", Path(folder) / "out"
        source.write_bytes(data)
        output.write_bytes(lkv_transform(data, password))
        assert first_difference(source, output, password) is None
        wrong = bytearray(lkv_transform(data, password))
        wrong[-1] ^= 1
        output.write_bytes(bytes(wrong))
        assert first_difference(source, output, password) == len(data) - 1
