#!/usr/bin/python3
"""Writes the named import fixture into a folder: make_fixtures.py FOLDER NAME.

Regular workbooks come from openpyxl and odfpy; hostile packages are assembled by hand."""
import sys
import zipfile
import zlib

FIXTURES = {}


def fixture(name):
    def register(function):
        FIXTURES[name] = function
        return function
    return register


def deflated_zeros(size):
    """A raw deflate stream of `size` zero bytes, built without holding them."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    out = []
    for _ in range(size >> 20):
        out.append(packer.compress(block))
    out.append(packer.flush())
    return b"".join(out)


def write_raw_entries(path, entries):
    """A ZIP whose entries are (name, raw deflate data, inflated size, crc) as given."""
    import struct
    local = bytearray()
    central = bytearray()
    for name, data, size, crc in entries:
        encoded = name.encode()
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(data),
                             size, len(encoded), 0) + encoded + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc,
                               len(data), size, len(encoded), 0, 0, 0, 0, 0, offset) + encoded
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                      len(local), 0)
    with open(path, "wb") as out:
        out.write(bytes(local) + bytes(central) + end)


def zero_crc(size):
    crc = 0
    block = bytes(1 << 20)
    for _ in range(size >> 20):
        crc = zlib.crc32(block, crc)
    return crc


@fixture("bomb_entry.zip")
def bomb_entry(path):
    size = 300 << 20
    write_raw_entries(path, [("big.xml", deflated_zeros(size), size, zero_crc(size))])


@fixture("bomb_lying_header.zip")
def bomb_lying_header(path):
    # The header claims 1 KiB; the stream inflates to 300 MiB.
    size = 300 << 20
    write_raw_entries(path, [("big.xml", deflated_zeros(size), 1024, zero_crc(size))])


@fixture("bomb_total.zip")
def bomb_total(path):
    size = 200 << 20
    data = deflated_zeros(size)
    crc = zero_crc(size)
    write_raw_entries(path, [(f"part{i}.xml", data, size, crc) for i in range(3)])


@fixture("many_entries.zip")
def many_entries(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for i in range(10_001):
            archive.writestr(f"e{i}", b"")


@fixture("small.zip")
def small(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("Dir/Part.xml", b"<a>" + b"x" * 200_000 + b"</a>")


@fixture("truncated.zip")
def truncated(path):
    small(path)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


if __name__ == "__main__":
    folder, name = sys.argv[1], sys.argv[2]
    FIXTURES[name](f"{folder}/{name}")
