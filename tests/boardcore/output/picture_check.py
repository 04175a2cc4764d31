#!/usr/bin/python3
"""Reads a board picture without any imaging library: an 8-bit BMP (header,
palette, pixels) or a PNG (chunks, CRCs, inflated and unfiltered rows).

  picture_check.py bmp FILE [MASK.pgm]   header, palette and ink of a BMP;
                                         the ink (pixels not of the
                                         background, palette entry 0) as a
                                         PGM, top row first, when asked
  picture_check.py png FILE              size and ink (pixels not black)

Prints one JSON object; exits 1 with a message on anything malformed.
"""
import json
import struct
import sys
import zlib


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read_bmp(path, mask_path=None):
    data = open(path, "rb").read()
    if len(data) < 54 or data[:2] != b"BM":
        fail("not a BMP")
    file_size, _, offset = struct.unpack_from("<IIi", data, 2)
    (header_size, width, height, planes, bits, compression, image_size, _, _, used,
     _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if file_size != len(data):
        fail("file size %d in the header, %d on disk" % (file_size, len(data)))
    if header_size != 40 or planes != 1 or bits != 8 or compression != 0:
        fail("not an uncompressed 8-bit BMP")
    if width < 1 or height == 0:
        fail("no pixels")
    colours = used or 256
    if colours > 256 or 54 + 4 * colours > offset:
        fail("palette runs into the pixels")
    palette = [struct.unpack_from("<BBBB", data, 54 + 4 * i)[:3] for i in range(colours)]
    stride = (width + 3) // 4 * 4
    rows = abs(height)
    if offset + stride * rows > len(data):
        fail("pixels cut short")
    if image_size not in (0, stride * rows):
        fail("image size %d, pixels %d" % (image_size, stride * rows))
    background = palette[0]
    ink = 0
    box = [width, rows, -1, -1]
    mask = bytearray(width * rows) if mask_path else None
    for r in range(rows):
        stored = data[offset + r * stride: offset + r * stride + width]
        top = rows - 1 - r if height > 0 else r  # positive heights store the bottom row first
        for c, index in enumerate(stored):
            if index >= colours:
                fail("pixel index %d beyond the palette" % index)
            if palette[index] != background:
                ink += 1
                box = [min(box[0], c), min(box[1], top), max(box[2], c), max(box[3], top)]
                if mask is not None:
                    mask[top * width + c] = 255
    if mask is not None:
        with open(mask_path, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (width, rows))
            f.write(bytes(mask))
    return {"width": width, "height": rows, "colours": colours,
            "background": "%02x%02x%02x" % tuple(reversed(background)),
            "ink": ink, "ink_box": box if ink else None}


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    pos, idat, header, palette = 8, b"", None, None
    while pos + 12 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8: pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            fail("chunk cut short")
        (crc,) = struct.unpack_from(">I", data, pos + 8 + length)
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail("bad CRC in %r" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    else:
        fail("no IEND")
    if header is None:
        fail("no IHDR")
    width, height, depth, colour_type, _, _, interlace = header
    if interlace != 0:
        fail("interlaced PNGs are not read")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    if colour_type in (2, 4, 6) and depth != 8:
        fail("depth %d of colour type %d is not read" % (depth, colour_type))
    raw = zlib.decompress(idat)
    bits_per_pixel = depth * channels
    row_bytes = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    if len(raw) != height * (row_bytes + 1):
        fail("inflated %d bytes, want %d" % (len(raw), height * (row_bytes + 1)))
    previous = bytearray(row_bytes)
    ink = 0
    for r in range(height):
        kind = raw[r * (row_bytes + 1)]
        if kind > 4:
            fail("filter %d" % kind)
        line = bytearray(raw[r * (row_bytes + 1) + 1: (r + 1) * (row_bytes + 1)])
        if kind:
            for i in range(row_bytes):
                a = line[i - step] if i >= step else 0
                b, c = previous[i], previous[i - step] if i >= step else 0
                line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        previous = line
        for x in range(width):
            if depth == 8:
                px = line[x * channels: x * channels + channels]
            else:
                bit = x * depth
                px = [(line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)]
            if colour_type == 3:
                if palette is None or px[0] >= len(palette):
                    fail("index beyond the palette")
                rgb = palette[px[0]]
            elif colour_type in (0, 4):
                rgb = (px[0],) * 3 if depth == 8 else ((px[0] * 255 // ((1 << depth) - 1)),) * 3
            else:
                rgb = tuple(px[:3])
            if rgb != (0, 0, 0):
                ink += 1
    return {"width": width, "height": height, "ink": ink}


if __name__ == "__main__":
    if len(sys.argv) < 3 or sys.argv[1] not in ("bmp", "png"):
        fail(__doc__)
    result = read_bmp(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None) if sys.argv[1] == "bmp" \
        else read_png(sys.argv[2])
    print(json.dumps(result))
