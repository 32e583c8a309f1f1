#!/usr/bin/env python3
"""Gives Windows programs and DLLs one time stamp.

    pe_time_stamp.py SECONDS FILE...

binutils' strip writes the time it runs into the PE header's TimeDateStamp,
so two builds of the same files would differ there alone. Each FILE gets
SECONDS (since 1970, UTC) instead, and a header checksum that was set is
computed again over the changed file, as the linker computes it. Run it
before the files are signed: the signature covers the header.
"""

import struct
import sys


def pe_header(data):
    if data[:2] != b"MZ":
        raise ValueError("not a Windows program or DLL")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE header")
    return pe


def checksum(data):
    """The PE image checksum of a file whose checksum field is zero: the
    16-bit sum of its words with the carries folded in, plus its length."""
    padded = bytes(data) + b"\0" * (len(data) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    stamp = int(argv[1]) & 0xFFFFFFFF
    for path in argv[2:]:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        try:
            pe = pe_header(data)
        except ValueError as error:
            sys.exit("pe_time_stamp.py: %s: %s" % (path, error))
        struct.pack_into("<I", data, pe + 8, stamp)
        checksum_at = pe + 24 + 64  # the optional header's CheckSum
        if struct.unpack_from("<I", data, checksum_at)[0] != 0:
            struct.pack_into("<I", data, checksum_at, 0)
            struct.pack_into("<I", data, checksum_at, checksum(data))
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
