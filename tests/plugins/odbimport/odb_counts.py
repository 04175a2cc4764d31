#!/usr/bin/env python3
"""What the surfaces of an ODB++ job's layers hold, read independently of
the reader with the standard library (zip, tar or a folder).

  odb_counts.py counts JOB     one line per layer with features:
      LAYER<tab>surfaces_dark<tab>surfaces_clear<tab>islands<tab>holes
  odb_counts.py drawing JOB    one line per contour of a surface, lengths in
      inches: LAYER<tab>fill|cut<tab>0<tab>"x y"<tab>"x y"...; "fill" draws dark
      (an island of a dark surface, a hole of a clear one), "cut" clears.

Layers are named as their folder, upper case. Arcs of OC records are
flattened in quarter-degree steps (Y: clockwise; the same start and end is
a full turn).
"""
import io
import math
import sys
import tarfile
import zipfile
from pathlib import Path

MM = 1 / 25.4


def layer_files(job):
    """(layer name, features text) of every layers/*/features of the job."""
    def take(name, data):
        parts = name.replace('\\', '/').split('/')
        if len(parts) >= 3 and parts[-1] == 'features' and parts[-3].lower() == 'layers':
            yield parts[-2].upper(), data.decode('latin-1')

    path = Path(job)
    if path.is_dir():
        for f in sorted(path.rglob('features')):
            yield from take(str(f), f.read_bytes())
    elif zipfile.is_zipfile(job):
        with zipfile.ZipFile(job) as z:
            for name in sorted(z.namelist()):
                yield from take(name, z.read(name))
    else:
        with tarfile.open(job) as t:
            for m in sorted(t.getmembers(), key=lambda m: m.name):
                if m.isfile():
                    yield from take(m.name, t.extractfile(m).read())


def arc(x0, y0, x1, y1, cx, cy, clockwise):
    a0 = math.atan2(y0 - cy, x0 - cx)
    a1 = math.atan2(y1 - cy, x1 - cx)
    r = math.hypot(x1 - cx, y1 - cy)
    if clockwise:
        while a1 >= a0:
            a1 -= 2 * math.pi
    else:
        while a1 <= a0:
            a1 += 2 * math.pi
    n = max(1, int(abs(math.degrees(a1 - a0)) * 4))
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy + r * math.sin(a0 + (a1 - a0) * i / n))
            for i in range(1, n + 1)]


def surfaces(text):
    """Per surface: (dark, [(island, points in inches), ...])."""
    k = 1.0
    out = []
    current = None
    contour = None
    for line in text.splitlines():
        w = line.split()
        if not w:
            continue
        if w[0].upper().startswith('UNITS='):
            k = MM if w[0].upper().endswith('MM') else 1.0
        elif w[0] == 'U' and len(w) > 1:
            k = MM if w[1].upper() == 'MM' else 1.0
        elif w[0] == 'S':
            current = (w[1] != 'N', [])
            out.append(current)
        elif w[0] == 'SE':
            current = None
        elif current is None:
            continue
        elif w[0] == 'OB':
            contour = (w[3] != 'H', [(float(w[1]) * k, float(w[2]) * k)])
            current[1].append(contour)
        elif w[0] == 'OS' and contour:
            contour[1].append((float(w[1]) * k, float(w[2]) * k))
        elif w[0] == 'OC' and contour:
            x0, y0 = contour[1][-1]
            x1, y1, cx, cy = (float(v) * k for v in w[1:5])
            contour[1].extend(arc(x0, y0, x1, y1, cx, cy, w[5].upper().startswith('Y')))
        elif w[0] == 'OE':
            contour = None
    return out


def main(argv):
    mode, job = argv[1], argv[2]
    for layer, text in layer_files(job):
        found = surfaces(text)
        if mode == 'counts':
            dark = sum(1 for d, _ in found if d)
            islands = sum(1 for _, cs in found for island, _ in cs if island)
            holes = sum(1 for _, cs in found for island, _ in cs if not island)
            print('\t'.join(str(v) for v in (layer, dark, len(found) - dark, islands, holes)))
        else:
            for dark, contours in found:
                for island, points in contours:
                    print('\t'.join([layer, 'fill' if island == dark else 'cut', '0'] +
                                    ['%r %r' % p for p in points]))


if __name__ == '__main__':
    main(sys.argv)
