#!/usr/bin/python3
"""Prints, for each row of shape pairs, the gap between the two shapes as
Shapely computes it: one number a line, 0 for shapes that touch.

A row is "A | B"; each side is "circle r x y", "track r x1 y1 x2 y2" or
"polygon 0 x1 y1 x2 y2 ...". Circles and round-ended tracks are a point or a
segment grown by r, so their gap is the cores' distance less the radii:
exact, where a buffered outline would be a polygon approximation."""
import sys

from shapely.geometry import LineString, Point, Polygon


def shape(text):
    words = text.split()
    kind, radius, values = words[0], float(words[1]), [float(v) for v in words[2:]]
    points = list(zip(values[0::2], values[1::2]))
    if kind == "circle":
        return Point(points[0]), radius
    if kind == "track":
        return LineString(points), radius
    if kind == "polygon":
        return Polygon(points), radius
    raise ValueError("unknown shape " + kind)


def main():
    with open(sys.argv[1]) as rows:
        for row in rows:
            if not row.strip():
                continue
            left, right = row.split("|")
            (a, ra), (b, rb) = shape(left), shape(right)
            print(repr(max(0.0, a.distance(b) - ra - rb)))


if __name__ == "__main__":
    main()
