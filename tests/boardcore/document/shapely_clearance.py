#!/usr/bin/python3
"""Reads shapes, one a line ("circle r x y", "track r x1 y1 x2 y2" or
"polygon 0 x1 y1 ..."; each is a core grown by r, so distances are exact),
and a gap on the first line ("gap g"). Shapes that touch or overlap join one
group. Prints the group of each shape ("group i k", k the smallest shape
index of its group), then every pair of groups whose distance is at most
the gap ("pair k1 k2 d"); pairs within 1e-6 of the gap, which either
answer may hold, as "skip k1 k2 d"."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapely_gap import shape  # noqa: E402  the same shape rows, read the same way

SKIP_BAND = 1e-6


def main():
    with open(sys.argv[1]) as lines:
        rows = [line for line in lines if line.strip()]
    gap = float(rows[0].split()[1])
    shapes = [shape(r) for r in rows[1:]]
    n = len(shapes)
    parent = list(range(n))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    def distance(i, j):
        (a, ra), (b, rb) = shapes[i], shapes[j]
        return a.distance(b) - ra - rb

    close = []
    for i in range(n):
        for j in range(i + 1, n):
            d = distance(i, j)
            if d <= 0:
                a, b = find(i), find(j)
                if a != b:
                    parent[max(a, b)] = min(a, b)
            elif d <= gap + 2 * SKIP_BAND:
                close.append((i, j, d))
    group = [find(i) for i in range(n)]
    for i in range(n):
        print("group", i, group[i])
    best = {}
    for i, j, d in close:
        a, b = sorted((group[i], group[j]))
        if a != b and d < best.get((a, b), float("inf")):
            best[(a, b)] = d
    for (a, b), d in sorted(best.items()):
        if abs(d - gap) <= SKIP_BAND:
            print("skip", a, b, repr(d))
        elif d <= gap:
            print("pair", a, b, repr(d))


if __name__ == "__main__":
    main()
