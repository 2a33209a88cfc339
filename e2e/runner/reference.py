"""What the scenarios compare the program's work against, computed here and
not through any code of the program."""

import struct
import zlib


def lkv_transform(data: bytes, password: bytes) -> bytes:
    """Byte j XOR k[j mod n], where k[i] = p[i] XOR p[n-1-i]."""
    n = len(password)
    key = bytes(password[i] ^ password[n - 1 - i] for i in range(n))
    return bytes(b ^ key[j % n] for j, b in enumerate(data))


def sample_bytes(seed: int, length: int) -> bytes:
    """Reproducible file contents that hold every byte value."""
    state = seed & 0xFFFFFFFF or 1
    out = bytearray()
    for _ in range(length):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        out.append(state & 0xFF)
    return bytes(out)


def bmp_to_png(bmp: bytes) -> bytes:
    """A 24-bit bottom-up BMP, as the driver writes it, as an RGB PNG."""
    offset, = struct.unpack_from("<I", bmp, 10)
    width, height = struct.unpack_from("<ii", bmp, 18)
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        start = offset + y * stride
        bgr = bmp[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))
