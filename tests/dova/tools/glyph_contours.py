#!/usr/bin/env python3
"""Prints, for each character, the glyph's filled contours and holes as the
font file itself holds them: TrueType draws filled contours clockwise and
holes counter-clockwise (y up), so the sign of each contour's area says
which it is. Usage: glyph_contours.py FONT CHARS; one line per character:
"<code point> <filled> <holes>"."""
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont


def signed_area(points):
    return sum(x1 * y2 - x2 * y1 for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1])) / 2


def contours(glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    out, current = [], []
    for op, args in pen.value:
        if op == "moveTo":
            current = [args[0]]
        elif op in ("lineTo", "curveTo", "qCurveTo"):
            current.extend(args)  # control points keep the turning sense
        elif op in ("closePath", "endPath"):
            if current:
                out.append(current)
            current = []
    return out


def main():
    font = TTFont(sys.argv[1])
    cmap = font.getBestCmap()
    glyph_set = font.getGlyphSet()
    for ch in sys.argv[2]:
        areas = [signed_area(c) for c in contours(glyph_set, cmap[ord(ch)])]
        print(ord(ch), sum(1 for a in areas if a < 0), sum(1 for a in areas if a > 0))


if __name__ == "__main__":
    main()
