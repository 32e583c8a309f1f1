#!/usr/bin/env python3
"""Builds coatwise.ico, the Windows application icon, from the 32 px PNG.

The .ico holds one image: 32 x 32 pixels, 8 bits per pixel with a 256-colour
palette, and a 1-bit AND mask for transparency. Its layout, byte for byte:

    icon directory        6 bytes   reserved 0, type 1 (icon), 1 image
    directory entry      16 bytes   32, 32, 0 colours (= 256), 0, 1 plane,
                                    8 bpp, 2216 bytes of image at offset 22
    BITMAPINFOHEADER     40 bytes   height 64 (colour image + mask), 8 bpp,
                                    no compression, image size 1152
    palette            1024 bytes   256 entries blue, green, red, 0
    pixels             1024 bytes   palette indexes, bottom row first
    AND mask            128 bytes   1 bit a pixel (1 = transparent),
                                    bottom row first, 4 bytes a row

2216 bytes of image data, 2238 bytes in all. Palette entry 0 is black and is
the index of every transparent pixel (the AND mask keeps the screen there and
the black XOR leaves it unchanged); the picture's colours follow in the order
they first appear, top row first, and the rest of the palette is black.

Uses only the standard library (a small PNG reader is included).
Usage: python3 make_ico.py [input.png [output.ico]]
"""
import pathlib
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
DEFAULT_PNG = HERE / "icons" / "hicolor" / "32x32" / "apps" / "coatwise.png"
DEFAULT_ICO = HERE / "coatwise.ico"
SIZE = 32


def read_png(path):
    """Returns (width, height, rows of (r, g, b, a) tuples) of an 8-bit RGB or RGBA PNG."""
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit, non-interlaced RGB or RGBA PNGs are read" % path)
    channels = 4 if colour_type == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise ValueError("%s: unknown PNG filter %d" % (path, kind))
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def build_ico(width, height, rows):
    """The bytes of a one-image, 8 bpp .ico with a 1-bit mask."""
    if (width, height) != (SIZE, SIZE):
        raise ValueError("the icon must be %d x %d, not %d x %d" % (SIZE, SIZE, width, height))
    blended = sum(1 for row in rows for px in row if 0 < px[3] < 255)
    if blended:
        print("note: %d partly transparent pixels, cut at alpha 128" % blended, file=sys.stderr)
    palette = [(0, 0, 0)]
    index_of = {}
    indexes, mask = [], []
    for row in rows:
        for r, g, b, a in row:
            if a < 128:
                indexes.append(0)
                mask.append(1)
                continue
            if (r, g, b) not in index_of:
                index_of[(r, g, b)] = len(palette)
                palette.append((r, g, b))
            indexes.append(index_of[(r, g, b)])
            mask.append(0)
    if len(palette) > 256:
        raise ValueError("the picture has %d colours; 255 fit beside the transparent entry"
                         % (len(palette) - 1))
    palette += [(0, 0, 0)] * (256 - len(palette))

    pixel_bytes = bytearray()
    mask_bytes = bytearray()
    for y in reversed(range(SIZE)):  # bottom row first
        line = indexes[y * SIZE:(y + 1) * SIZE]
        pixel_bytes += bytes(line)  # 32 bytes: already a multiple of 4
        bits = mask[y * SIZE:(y + 1) * SIZE]
        for i in range(0, SIZE, 8):
            byte = 0
            for bit in bits[i:i + 8]:
                byte = (byte << 1) | bit
            mask_bytes.append(byte)
        # 4 bytes a row: already a multiple of 4
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 8, 0,
                         len(pixel_bytes) + len(mask_bytes), 0, 0, 0, 0)
    palette_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    image = header + palette_bytes + bytes(pixel_bytes) + bytes(mask_bytes)
    assert (len(header), len(palette_bytes), len(pixel_bytes), len(mask_bytes)) == (40, 1024, 1024, 128)
    assert len(image) == 2216
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return directory + entry + image


def main(argv):
    source = pathlib.Path(argv[1]) if len(argv) > 1 else DEFAULT_PNG
    target = pathlib.Path(argv[2]) if len(argv) > 2 else DEFAULT_ICO
    ico = build_ico(*read_png(source))
    target.write_bytes(ico)
    transparent = sum(1 for b in ico[-128:] for i in range(8) if b >> i & 1)
    print("%s: %d bytes, image 2216 bytes, %d of 1024 pixels transparent" % (target.name, len(ico), transparent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
