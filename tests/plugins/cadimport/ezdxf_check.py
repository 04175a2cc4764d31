#!/usr/bin/python3
"""Independent view of DXF files through ezdxf, for the DXF reader's tests.

Run by Debian's own /usr/bin/python3 (python3-ezdxf); a python3 found first
on PATH may lack the package.

  ezdxf_check.py dump FILE OUT      OUT: records and counts, one per line (below)
  ezdxf_check.py binary IN OUT      OUT: IN saved as binary DXF
  ezdxf_check.py sample OUT         OUT: a small R2000 drawing with one entity
                                    of each kind the importer reads
  ezdxf_check.py readtime FILE      seconds one ezdxf.readfile of FILE takes
  ezdxf_check.py expect FILE OUT    OUT: per layer, what the importer should
                                    send the host, from ezdxf's own reading
                                    with inserts expanded by ezdxf (below)
  ezdxf_check.py inserts OUT PTS    OUT: a drawing of turned, scaled and
                                    arrayed inserts of a block whose base
                                    point is not the origin; PTS: the LINE
                                    ends ezdxf places, one "x y x y" a line
  ezdxf_check.py dashes OUT PIECES  OUT: dashed lines of each kind; PIECES:
                                    where the pattern cuts them (see dashes())
  ezdxf_check.py below OUT PTS      OUT: entities seen from below (extrusion
                                    (0, 0, -1)); PTS: where ezdxf places them
  ezdxf_check.py inherit OUT PIECES OUT: blocks whose entities of layer "0"
                                    and line type BYBLOCK take their INSERT's,
                                    nested too; PIECES: "layer x0 y0 x1 y1"
                                    per dash, in the order they are drawn
  ezdxf_check.py hatches OUT        OUT: solid hatches with nested loops of
                                    each kind, by each style, in a mirrored
                                    insert, and a pattern hatch (hatches())
  ezdxf_check.py picture FILE OUT  OUT: what each layer draws, from ezdxf's
                                    own geometry (see picture())
  ezdxf_check.py texts OUT CODEPAGE TEXT...
                                    OUT: an R2000 drawing in CODEPAGE with one
                                    TEXT per TEXT on a layer named by the first

expect prints tab-separated lines, lengths in inches (the importer's unit
rule: millimetres when $INSUNITS is 4, or when it is absent and
$MEASUREMENT is 1 or absent):
  LAYER  name  trace  arc  arc_trace  region  flash  text  minx miny maxx maxy
The bounds cover centre lines, region corners, round dots and text
insertion points.

dump prints tab-separated lines:
  COUNT  space  kind  layer  n      per kind and layer; space is "*" for model
                                    space or the block's name
  BLOCK  name  flags  x  y
  E  space  kind  layer  fields...   per entity, in file order, with the fields
                                    the importer reads, in its units: ARC angles
                                    and INSERT rotation in radians, TEXT and
                                    MTEXT angles in degrees.
"""

import collections
import math
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader
from ezdxf.lldxf.validator import is_binary_dxf_file

# Layout blocks hold no entities of their own in the file ("$" in R12
# files as ezdxf writes them).
LAYOUT_BLOCKS = ("*MODEL_SPACE", "*PAPER_SPACE", "$MODEL_SPACE", "$PAPER_SPACE")


def num(v):
    return repr(float(v))


def xy(p):
    return [num(p[0]), num(p[1])]


def entity_fields(e):
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return xy(d.start) + xy(d.end)
    if t == "CIRCLE":
        return xy(d.center) + [num(d.radius)] + xy(d.extrusion)
    if t == "ARC":
        return (xy(d.center) + [num(d.radius), num(math.radians(d.start_angle)),
                num(math.radians(d.end_angle))] + xy(d.extrusion))
    if t == "ELLIPSE":
        return (xy(d.center) + xy(d.major_axis) +
                [num(d.ratio), num(d.start_param), num(d.end_param)] + xy(d.extrusion))
    if t in ("SOLID", "TRACE", "3DFACE"):
        corners = [d.vtx0, d.vtx1, d.vtx2, d.get("vtx3", d.vtx2)]
        return sum((xy(c) for c in corners), []) + [num(d.extrusion[2])]
    if t == "LWPOLYLINE":
        out = [str(d.flags), num(d.const_width), str(len(e))]
        for x, y, s, w, b in e.get_points("xyseb"):
            out += [num(x), num(y), num(s), num(w), num(b)]
        return out
    if t == "POLYLINE":
        out = [str(d.flags), num(d.default_start_width), str(len(e.vertices))]
        for v in e.vertices:
            out += xy(v.dxf.location) + [num(v.dxf.start_width), num(v.dxf.end_width),
                                         num(v.dxf.bulge), str(v.dxf.flags), str(v.dxf.get("vtx0", 0))]
        return out
    if t == "SPLINE":
        out = [str(d.flags), str(d.degree), str(len(e.knots))] + [num(k) for k in e.knots]
        out.append(str(len(e.control_points)))
        for p in e.control_points:
            out += xy(p)
        return out
    if t == "TEXT":
        return xy(d.insert) + [num(d.height), num(d.rotation), d.text]
    if t == "MTEXT":
        return xy(d.insert) + [num(d.char_height), num(e.get_rotation()), e.text]
    if t == "INSERT":
        return ([d.name] + xy(d.insert) +
                [num(d.xscale), num(d.yscale), num(d.zscale), num(math.radians(d.rotation)),
                 str(d.column_count), str(d.row_count), num(d.column_spacing), num(d.row_spacing)])
    if t == "HATCH":
        out = [d.pattern_name, str(d.solid_fill), str(len(e.paths))]
        for path in e.paths:
            out.append(str(path.path_type_flags))
            if path.path_type_flags & 2:
                out += [str(int(path.is_closed)), str(len(path.vertices))]
                for x, y, b in path.vertices:
                    out += [num(x), num(y), num(b)]
            else:
                out.append(str(len(path.edges)))
                for edge in path.edges:
                    out += hatch_edge_fields(edge)
        return out
    return []


def hatch_edge_fields(edge):
    t = edge.type.name
    if t == "LINE":
        return ["1"] + xy(edge.start) + xy(edge.end)
    if t == "ARC":
        return (["2"] + xy(edge.center) +
                [num(edge.radius), num(edge.start_angle), num(edge.end_angle), str(int(edge.ccw))])
    if t == "ELLIPSE":
        return (["3"] + xy(edge.center) + xy(edge.major_axis) +
                [num(edge.ratio), num(edge.start_angle), num(edge.end_angle), str(int(edge.ccw))])
    out = ["4", str(edge.degree), str(len(edge.knot_values))] + [num(k) for k in edge.knot_values]
    out.append(str(len(edge.control_points)))
    for p in edge.control_points:
        out += xy(p)
    return out


def file_block_names(path, encoding):
    """The blocks the file itself defines: ezdxf adds standard blocks (arrow
    heads) to a drawing it loads, which are not the file's."""
    if is_binary_dxf_file(path):
        with open(path, "rb") as f:
            tags = list(binary_tags_loader(f.read()))
    else:
        with open(path, encoding=encoding, errors="surrogateescape") as f:
            tags = list(ascii_tags_loader(f))
    names = set()
    in_block = False
    for tag in tags:
        if tag.code == 0:
            in_block = tag.value == "BLOCK"
        elif in_block and tag.code == 2:
            names.add(tag.value)
            in_block = False
    return names


def dump(path, dst):
    doc = ezdxf.readfile(path)
    in_file = file_block_names(path, doc.encoding)
    lines = []
    counts = collections.Counter()

    def entities(space, layout):
        for e in layout:
            counts[(space, e.dxftype(), e.dxf.layer)] += 1
            lines.append("\t".join(["E", space, e.dxftype(), e.dxf.layer] + entity_fields(e)))

    entities("*", doc.modelspace())
    for block in doc.blocks:
        if block.name.upper() in LAYOUT_BLOCKS or block.name not in in_file:
            continue
        b = block.block.dxf
        lines.append("\t".join(["BLOCK", block.name, str(b.flags)] + xy(b.base_point)))
        entities(block.name, block)
    for (space, kind, layer), n in sorted(counts.items()):
        lines.append("\t".join(["COUNT", space, kind, layer, str(n)]))
    with open(dst, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def binary(src, dst):
    ezdxf.readfile(src).saveas(dst, fmt="bin")


def sample(dst):
    doc = ezdxf.new("R2000")
    doc.layers.add("OUTLINE", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (25.4, 12.7), dxfattribs={"layer": "OUTLINE"})
    msp.add_circle((1, 2), 0.5)
    msp.add_arc((3, 4), 1.5, 10, 300)
    msp.add_ellipse((5, 5), major_axis=(0, 2), ratio=0.5, start_param=0.25, end_param=4.0)
    msp.add_lwpolyline([(0, 0, 0.1, 0.2, 0.5), (1, 0, 0, 0, 0), (1, 1, 0, 0, -1)],
                       format="xyseb", close=True, dxfattribs={"const_width": 0.05})
    msp.add_polyline2d([(0, 0), (2, 0), (2, 2)], close=True).vertices[1].dxf.bulge = 0.25
    msp.add_spline_control_frame([(0, 0), (1, 2), (3, 1), (4, 4)], degree=3)
    msp.add_text("BOARD EDGE", dxfattribs={"height": 2.5, "rotation": 30, "insert": (7, 8)})
    msp.add_mtext("first line\\Psecond", dxfattribs={"char_height": 1.25, "insert": (9, 1), "rotation": 45})
    # Longer than one chunk: the text travels in group-3 chunks and a group 1.
    msp.add_mtext("".join("chunk %03d " % i for i in range(40)), dxfattribs={"char_height": 1})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_point((4, 4))
    block = doc.blocks.new("PAD")
    block.add_circle((0, 0), 0.25)
    block.add_line((-1, 0), (1, 0))
    msp.add_blockref("PAD", (10, 10), dxfattribs={"xscale": 2, "yscale": -1, "rotation": 90,
                                                  "column_count": 2, "row_count": 3,
                                                  "column_spacing": 5, "row_spacing": 2})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0, 0), (4, 0, 0.5), (4, 4, 0), (0, 4, 0)], is_closed=True)
    edges = hatch.paths.add_edge_path()
    edges.add_line((10, 10), (12, 10))
    edges.add_arc((12, 12), 2, 270, 90)
    edges.add_line((12, 14), (10, 10))
    doc.saveas(dst)


def texts(dst, codepage, values):
    doc = ezdxf.new("R2000")
    doc.header["$DWGCODEPAGE"] = codepage
    doc.layers.add(values[0])
    msp = doc.modelspace()
    for v in values:
        msp.add_text(v, dxfattribs={"layer": values[0], "height": 1})
    doc.saveas(dst)


KINDS = ("trace", "arc", "arc_trace", "region", "flash", "text")


def in_millimetres(doc):
    insunits = doc.header.get("$INSUNITS")
    if insunits is not None:
        return insunits == 4
    measurement = doc.header.get("$MEASUREMENT")
    return measurement is None or measurement == 1


def arc_points(cx, cy, r, start, end, step=0.5):
    """Points along a counter-clockwise arc, degrees, ends included."""
    while end < start:
        end += 360.0
    n = max(2, int((end - start) / step) + 2)
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / (n - 1))),
             cy + r * math.sin(math.radians(start + (end - start) * i / (n - 1)))) for i in range(n)]


def box_points(entity):
    from ezdxf import bbox
    b = bbox.extents([entity], fast=False)
    return [] if not b.has_data else [(b.extmin.x, b.extmin.y), (b.extmax.x, b.extmax.y)]


def hatch_paths(e):
    """(path, depth) of each boundary path of a HATCH that its style fills
    by, from ezdxf's own paths (OCS applied) and its own nesting of them:
    depth 0 for the outermost. Style 1 (outer) keeps depths 0 and 1, style
    2 (ignore) depth 0 only."""
    from ezdxf import path as dxfpath
    from ezdxf.path import nesting
    leveled = []

    def walk(polygons, depth):
        for polygon in polygons:
            leveled.append((polygon[0], depth))
            walk(polygon[1:], depth + 1)

    walk(nesting.fast_bbox_detection([p for p in dxfpath.from_hatch(e) if len(p)]), 0)
    deepest = {1: 1, 2: 0}.get(e.dxf.hatch_style, 1 << 30)
    return [(p, d) for p, d in leveled if d <= deepest]


def classify(e, k):
    """(kind, points) of one entity as the host would get it; kind None
    when nothing is drawn. k: drawing unit to inches."""
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return "trace", [d.start, d.end]
    if t == "CIRCLE":
        c, r = d.center, d.radius
        return "arc", [(c.x - r, c.y - r), (c.x + r, c.y + r)]
    if t == "ARC":
        start, end = d.start_angle, d.end_angle
        if end < start:
            end += 360.0
        c, r = d.center, d.radius
        if end - start > 359.99:
            return "flash", [(c.x - r, c.y - r), (c.x + r, c.y + r)]
        return "arc", arc_points(c.x, c.y, r, start, end)
    if t == "ELLIPSE":
        kind = "arc" if abs(d.ratio - 1.0) < 0.001 else "trace"
        return kind, box_points(e)
    if t == "LWPOLYLINE":
        pts = list(e.get_points("xyb"))
        if len(pts) <= 1:
            return None, []
        segments = pts if e.closed else pts[:-1]
        if any(abs(b) > 1e-8 for _, _, b in segments):
            return "arc_trace", box_points(e)
        if not e.closed and len(pts) == 2 and d.const_width > 1e-6:
            (x0, y0, _), (x1, y1, _) = pts
            h = abs(d.const_width * 0.5)
            length = math.hypot(x1 - x0, y1 - y0)
            if h * k < 1e-6 or length * k < 1e-5:
                return "region", [(x0, y0), (x1, y1)]
            nx, ny = -(y1 - y0) / length * h, (x1 - x0) / length * h
            return "region", [(x0 + nx, y0 + ny), (x0 - nx, y0 - ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny)]
        return "trace", [(x, y) for x, y, _ in pts]
    if t == "POLYLINE":
        if len(e.vertices) < 2:
            return None, []
        return "arc_trace", box_points(e)
    if t == "SOLID":
        return "region", [d.vtx0, d.vtx1, d.vtx2, d.get("vtx3", d.vtx2)]
    if t == "SPLINE":
        return "trace", box_points(e)
    if t == "HATCH":
        # A solid one: a region per area its outer loops enclose; a pattern
        # one: its boundary loops as lines.
        from ezdxf import path as dxfpath
        paths = hatch_paths(e) if d.solid_fill else [(p, 0) for p in dxfpath.from_hatch(e) if len(p)]
        points = [(v.x, v.y) for p, depth in paths if depth % 2 == 0 for v in p.flattening(distance=1e-3)]
        count = sum(1 for _, depth in paths if depth % 2 == 0)
        return ("region" if d.solid_fill else "trace", count), points
    if t == "TEXT":
        return ("text", [d.insert]) if d.text else (None, [])
    if t == "MTEXT":
        return "text", [d.insert]
    return None, []


def placed_entities(doc, entities=None, depth=0, inherited=None):
    """(entity, layer) for each entity of model space on a layer that is
    not hidden, with ezdxf's expansion of every INSERT following the INSERT
    itself (inside a block, layer "0" is the INSERT's layer); inserts
    seen from below (z scale -1), of unknown blocks or nested 256 deep are
    passed over."""
    hidden = {layer.dxf.name for layer in doc.layers if layer.dxf.flags == 1 and layer.dxf.color < 0}
    for e in doc.modelspace() if entities is None else entities:
        layer = e.dxf.layer
        if layer == "0" and inherited is not None:
            layer = inherited
        if layer in hidden:
            continue
        if e.dxftype() == "INSERT":
            if abs(-1.0 - e.dxf.zscale) < 1e-5 or e.dxf.name not in doc.blocks or depth >= 256:
                continue
            yield e, layer
            for placed in e.multi_insert():
                yield from placed_entities(doc, placed.virtual_entities(), depth + 1, layer)
            continue
        yield e, layer


def expect(path, dst):
    doc = ezdxf.readfile(path)
    k = 1.0 / 25.4 if in_millimetres(doc) else 1.0
    counts = collections.defaultdict(collections.Counter)
    bounds = {}
    for e, layer in placed_entities(doc):
        counts[layer]["trace"] += 0
        if e.dxftype() == "INSERT":
            continue
        kind, points = classify(e, k)
        if kind is None:
            continue
        kind, n = kind if isinstance(kind, tuple) else (kind, 1)
        counts[layer][kind] += n
        for p in points:
            x, y = p[0] * k, p[1] * k
            b = bounds.setdefault(layer, [x, y, x, y])
            b[0], b[1], b[2], b[3] = min(b[0], x), min(b[1], y), max(b[2], x), max(b[3], y)
    with open(dst, "w", encoding="utf-8", newline="\n") as out:
        for layer in sorted(counts):
            b = bounds.get(layer, [0.0, 0.0, 0.0, 0.0])
            out.write("\t".join(["LAYER", layer] + [str(counts[layer][n]) for n in KINDS] +
                                 [num(v) for v in b]) + "\n")


def wide_segments(points, widths, bulges, closed):
    """Filled outlines of a wide polyline as the DXF draws it: each
    segment a band from its start width to its end width with square ends
    (a straight segment a quadrilateral, a bulged one a ring sector), and at
    each joint the wedge between the two bands' outer corners out to where
    their edges (tangents at the joint) meet: a mitre. points: (x, y);
    widths: (start, end) and bulges: one per vertex."""
    out = []
    n = len(points)
    ends = []  # per band: (left, right, direction) at its start and at its end
    for i in range(n if closed else n - 1):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        chord = math.hypot(x1 - x0, y1 - y0)
        if chord == 0:
            continue
        h0, h1 = widths[i][0] / 2, widths[i][1] / 2
        b = bulges[i]
        if abs(b) <= 1e-8:
            ux, uy = (x1 - x0) / chord, (y1 - y0) / chord
            centres = [(x0, y0), (x1, y1)]
            dirs = [(ux, uy), (ux, uy)]
            halves = [h0, h1]
        else:
            sweep = 4 * math.atan(b)  # counter-clockwise when positive
            r = chord / (2 * math.sin(abs(sweep) / 2))
            mx, my = (x0 + x1) / 2, (y0 + y1) / 2
            ux, uy = (x1 - x0) / chord, (y1 - y0) / chord
            sag = r * math.cos(sweep / 2)  # from the chord's middle to the centre, to its left when sweep > 0
            cx = mx - uy * sag if sweep > 0 else mx + uy * sag
            cy = my + ux * sag if sweep > 0 else my - ux * sag
            a0 = math.atan2(y0 - cy, x0 - cx)
            steps = max(8, int(abs(math.degrees(sweep)) * 4))
            centres, dirs, halves = [], [], []
            for j in range(steps + 1):
                a = a0 + sweep * j / steps
                centres.append((cx + r * math.cos(a), cy + r * math.sin(a)))
                dirs.append((-math.sin(a), math.cos(a)) if sweep > 0 else (math.sin(a), -math.cos(a)))
                halves.append(h0 + (h1 - h0) * j / steps)
        left = [(x - dy * h, y + dx * h) for (x, y), (dx, dy), h in zip(centres, dirs, halves)]
        right = [(x + dy * h, y - dx * h) for (x, y), (dx, dy), h in zip(centres, dirs, halves)]
        out.append(left + right[::-1])
        ends.append(((left[0], right[0], dirs[0]), (left[-1], right[-1], dirs[-1]), centres[-1]))
    for i in range(len(ends) if closed else len(ends) - 1):
        (_, a_end, centre), (b_start, _, _) = ends[i], ends[(i + 1) % len(ends)]
        for side in (0, 1):
            p, d = a_end[side], a_end[2]
            q, e = b_start[side], b_start[2]
            cross = d[0] * e[1] - d[1] * e[0]
            if abs(cross) < 1e-9:
                continue  # the bands meet in line: nothing between them
            t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / cross
            meet = (p[0] + d[0] * t, p[1] + d[1] * t)
            if t < 0 or math.hypot(meet[0] - centre[0], meet[1] - centre[1]) > 10 * max(widths[i]):
                continue  # the inner side of the turn, or a hairpin
            out.append([centre, p, meet, q])
    return out


def picture(path, dst):
    """What each layer draws, from ezdxf's own reading and geometry, one
    item a line, lengths in inches: layer, "stroke" with width 0 (a
    hairline: the test draws every hairline as wide in both pictures) or
    "fill", then the points, tab-separated. Polylines narrower than
    0.001 inch are hairlines. Inserts are expanded by ezdxf
    (layer "0" inside a block is the INSERT's layer); curves, OCS and
    extrusions are ezdxf's paths, flattened within 1e-5 inch. Wide
    polylines and two-point lines are their filled outlines (wide_segments),
    SOLIDs their quadrilaterals. A solid HATCH is one "fill" of the
    boundary paths its style fills by (hatch_paths), "|" between them, the
    area what an odd number of them enclose; a pattern HATCH its boundary
    paths as strokes. TEXT and MTEXT are left out (the host
    draws them in its own font), and so are POINT and the other
    entities the importer does not draw; an entity of a drawing kind that
    this reading cannot draw stops the script (exit status 1)."""
    from ezdxf import path as dxfpath
    doc = ezdxf.readfile(path)
    k = 1.0 / 25.4 if in_millimetres(doc) else 1.0
    lines = []

    def out(layer, what, points):
        lines.append("\t".join([layer, what, "0.0"] + ["%r %r" % (x * k, y * k) for x, y in points]))

    def flat(p):
        return [(v.x, v.y) for v in p.flattening(distance=1e-5 / k)]

    def hatch(e, layer):
        if not e.dxf.solid_fill:
            for p in dxfpath.from_hatch(e):
                if len(p):
                    pts = flat(p)
                    out(layer, "stroke", pts + pts[:1])
            return
        outlines = [flat(p) for p, _ in hatch_paths(e)]
        if outlines:
            fields = [layer, "fill", "0.0"]
            for i, pts in enumerate(outlines):
                fields += (["|"] if i else []) + ["%r %r" % (x * k, y * k) for x, y in pts]
            lines.append("\t".join(fields))

    # Bands narrower than a thousandth of an inch are hairlines here: the
    # test draws hairlines wider than that.
    thin = 1e-3 / k

    def wide(e):
        if e.dxftype() == "LWPOLYLINE":
            pts = list(e.get_points("xyseb"))
            if not any(s > thin or w > thin for _, _, s, w, _ in pts) and e.dxf.const_width <= thin:
                return None
            c = e.dxf.const_width
            widths = [(s or c, w or c) for _, _, s, w, _ in pts]
            return [(x, y) for x, y, *_ in pts], widths, [b for *_, b in pts], e.closed
        if e.dxftype() == "POLYLINE" and e.is_2d_polyline:
            vs = list(e.vertices)
            if not any(v.dxf.get("start_width", 0) > thin or v.dxf.get("end_width", 0) > thin for v in vs) and \
                    e.dxf.get("default_start_width", 0) <= thin:
                return None
            widths = [(v.dxf.get("start_width", e.dxf.get("default_start_width", 0)),
                       v.dxf.get("end_width", e.dxf.get("default_end_width", 0))) for v in vs]
            return [(v.dxf.location.x, v.dxf.location.y) for v in vs], widths, \
                [v.dxf.get("bulge", 0) for v in vs], e.is_closed
        return None

    def draw(e, layer):
        t = e.dxftype()
        if t == "HATCH":
            hatch(e, layer)
            return
        if t in ("TEXT", "MTEXT", "POINT", "ATTDEF", "ATTRIB", "DIMENSION", "VIEWPORT"):
            return
        if t == "SOLID":
            d = e.dxf
            out(layer, "fill", [(v.x, v.y) for v in (d.vtx0, d.vtx1, d.get("vtx3", d.vtx2), d.vtx2)])
            return
        if t not in ("LINE", "ARC", "CIRCLE", "ELLIPSE", "SPLINE", "LWPOLYLINE", "POLYLINE"):
            raise SystemExit("entity not drawn here: " + t)
        w = wide(e)
        if w is not None:
            if tuple(e.dxf.get("extrusion", (0, 0, 1))) != (0, 0, 1):
                raise SystemExit("wide polyline out of the drawing plane not drawn here")
            for outline in wide_segments(*w):
                out(layer, "fill", outline)
            return
        for sub in dxfpath.make_path(e).sub_paths():
            pts = [(v.x, v.y) for v in sub.flattening(distance=1e-5 / k)]
            if len(pts) >= 2:
                out(layer, "stroke", pts)

    for e, layer in placed_entities(doc):
        if e.dxftype() != "INSERT":
            draw(e, layer)
    with open(dst, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def inserts(dst, points_dst):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1
    block = doc.blocks.new("PAD", base_point=(5, 5))
    block.add_line((5, 5), (6, 5), dxfattribs={"layer": "L"})
    block.add_line((4, 7), (5, 4.5), dxfattribs={"layer": "L"})
    msp = doc.modelspace()
    msp.add_blockref("PAD", (10, 20), dxfattribs={
        "rotation": 30, "xscale": 2, "yscale": 1.5, "column_count": 2, "row_count": 2,
        "column_spacing": 3, "row_spacing": 4, "layer": "L"})
    msp.add_blockref("PAD", (-3, 1), dxfattribs={"rotation": 270, "xscale": -1, "layer": "L"})
    doc.saveas(dst)
    with open(points_dst, "w", encoding="utf-8", newline="\n") as out:
        for ref in msp.query("INSERT"):
            for placed in ref.multi_insert():
                for e in placed.virtual_entities():
                    out.write(" ".join(num(v) for v in (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)) + "\n")


def below(dst, points_dst):
    """A drawing of ARC, CIRCLE, LWPOLYLINE, TEXT and INSERT entities seen
    from below (extrusion (0, 0, -1)), with two plain ones for contrast, and
    where ezdxf places each: per item the host should get, in order, either
    "path x y x y ..." (the entity's path in the drawing's own coordinates,
    flattened within 1e-6) or "text x y angle" (insertion point and the
    direction of the baseline in degrees)."""
    from ezdxf import path
    from ezdxf.math import Vec3
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1
    below_z = {"extrusion": (0, 0, -1)}
    block = doc.blocks.new("B")
    block.add_line((0, 0), (1, 0.5))
    block.add_arc((0.5, 0), 0.25, 0, 180)
    msp = doc.modelspace()
    msp.add_circle((2, 1), 0.5, dxfattribs=below_z)
    msp.add_arc((2, 1), 0.5, 10, 100, dxfattribs=below_z)
    msp.add_lwpolyline([(1, 1, 0, 0, 0.5), (3, 1, 0, 0, 0), (3, 2, 0, 0, 0)], format="xyseb", dxfattribs=below_z)
    msp.add_lwpolyline([(1, 3), (2, 3.5), (2.5, 5)], dxfattribs=below_z)
    msp.add_text("B", dxfattribs=dict(below_z, insert=(4, 2), rotation=30, height=0.2))
    msp.add_blockref("B", (5, 3), dxfattribs=dict(below_z, rotation=20))
    msp.add_circle((2, 1), 0.25)
    msp.add_arc((2, 1), 0.75, 10, 100)
    doc.saveas(dst)

    def path_line(e):
        points = list(path.make_path(e, segments=64).flattening(distance=1e-6))
        return "path " + " ".join(num(v) for p in points for v in (p.x, p.y))

    with open(points_dst, "w", encoding="utf-8", newline="\n") as out:
        for e in msp:
            if e.dxftype() == "TEXT":
                ocs = e.ocs()
                at = ocs.to_wcs(e.dxf.insert)
                direction = ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation))
                out.write(" ".join(["text", num(at.x), num(at.y), num(direction.angle_deg)]) + "\n")
            elif e.dxftype() == "INSERT":
                for v in e.virtual_entities():
                    out.write(path_line(v) + "\n")
            else:
                out.write(path_line(e) + "\n")


def dash(points, pattern):
    """The pieces a dash pattern cuts a polyline into, as (first, last)
    point pairs: a positive element draws, a negative one skips, 0 is a
    dot; the pattern starts at the first point and runs on across
    corners."""
    pieces = []
    k = 0
    left = abs(pattern[0])
    start = None

    def begin(at):
        nonlocal k, left, start
        n = 0
        while pattern[k] == 0 and n < len(pattern):
            pieces.append((at, at))
            k = (k + 1) % len(pattern)
            n += 1
        left = abs(pattern[k])
        start = at if pattern[k] > 0 else None

    begin(points[0])
    for a, b in zip(points, points[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        done = 0.0
        while seg - done > left:
            done += left
            at = (a[0] + (b[0] - a[0]) * done / seg, a[1] + (b[1] - a[1]) * done / seg)
            if pattern[k] > 0:
                pieces.append((start, at))
            k = (k + 1) % len(pattern)
            begin(at)
        left -= seg - done
    if pattern[k] > 0 and start is not None and start != points[-1]:
        pieces.append((start, points[-1]))
    return pieces


def dashes(dst, pieces_dst):
    """A drawing of dashed lines: line types DASHED and DASHDOT, $LTSCALE
    0.5, a LINE of its own line type, one by its layer's, one with an
    entity scale of 2, a dash-dotted CIRCLE and ARC, a dashed LWPOLYLINE
    with a bulge, a dash-dotted POLYLINE and a CONTINUOUS LINE. PIECES: per entity, in order, one
    line "x0 y0 x1 y1" per piece (its first and last point), as the
    pattern cuts the entity's path: ezdxf's (flattened within 1e-6), for
    circles and arcs their points every 0.01 degree counter-clockwise from
    the start angle."""
    from ezdxf import path
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1
    doc.header["$LTSCALE"] = 0.5
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="dashed")
    doc.linetypes.add("DASHDOT", pattern=[1.0, 0.5, -0.25, 0.0, -0.25], description="dash dot")
    doc.layers.add("DASHES", linetype="DASHED")
    msp = doc.modelspace()
    msp.add_line((0, 0), (3.3, 0), dxfattribs={"linetype": "DASHED"})
    msp.add_line((0, 1), (2, 2), dxfattribs={"layer": "DASHES"})
    msp.add_line((0, 3), (4, 3), dxfattribs={"linetype": "DASHED", "ltscale": 2.0})
    msp.add_circle((6, 1), 1.0, dxfattribs={"linetype": "DASHDOT"})
    msp.add_arc((6, 5), 1.5, 30, 200, dxfattribs={"linetype": "DASHDOT"})
    msp.add_lwpolyline([(0, 5, 0, 0, 0), (2, 5, 0, 0, 0.6), (3, 6, 0, 0, 0), (3, 8, 0, 0, 0)], format="xyseb",
                       dxfattribs={"linetype": "DASHED"})
    msp.add_polyline2d([(4, 9), (6, 9), (6, 10)], dxfattribs={"linetype": "DASHDOT"})
    msp.add_line((0, 9), (3, 9), dxfattribs={"linetype": "CONTINUOUS"})
    doc.saveas(dst)
    ltscale = doc.header["$LTSCALE"]
    layer_types = {layer.dxf.name: layer.dxf.linetype for layer in doc.layers}
    with open(pieces_dst, "w", encoding="utf-8", newline="\n") as out:
        for e in msp:
            name = e.dxf.get("linetype", "BYLAYER")
            if name.upper() == "BYLAYER":
                name = layer_types.get(e.dxf.layer, "CONTINUOUS")
            if e.dxftype() in ("CIRCLE", "ARC"):
                # Counter-clockwise from the start angle (0 for a circle), as
                # the pattern runs along them.
                arc = e.dxftype() == "ARC"
                start = e.dxf.start_angle if arc else 0.0
                end = e.dxf.end_angle if arc else 360.0
                if end <= start:
                    end += 360.0
                points = arc_points(e.dxf.center.x, e.dxf.center.y, e.dxf.radius, start, end, 0.01)
            else:
                points = [(p.x, p.y) for p in path.make_path(e, segments=64).flattening(distance=1e-6)]
            elements = [t.value for t in doc.linetypes.get(name).pattern_tags.tags if t.code == 49] \
                if name.upper() != "CONTINUOUS" else []
            if not elements:
                out.write(" ".join(num(v) for v in (*points[0], *points[-1])) + "\n")
                continue
            k = ltscale * e.dxf.get("ltscale", 1.0)
            for a, b in dash(points, [v * k for v in elements]):
                out.write(" ".join(num(v) for v in (*a, *b)) + "\n")
            out.write("END\n")


def inherit(dst, pieces_dst):
    """Block entities of layer "0" and of line type BYBLOCK or BYLAYER, and
    one of a layer of its own, inserted on a dashed layer with a line type
    of its own, through a nested insert of layer "0" and line type BYBLOCK,
    and on a solid layer with none. PIECES: per drawn dash (a whole line
    when solid) "layer x0 y0 x1 y1", resolved by the rules every DXF reader
    follows, not by ezdxf."""
    from ezdxf import path
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1
    doc.linetypes.add("DASHED", pattern=[0.75, 0.5, -0.25], description="dashed")
    doc.linetypes.add("DASHDOT", pattern=[1.0, 0.5, -0.25, 0.0, -0.25], description="dash dot")
    doc.layers.add("DASHES", linetype="DASHED")
    doc.layers.add("PADS")
    doc.layers.add("OWN")
    b = doc.blocks.new("B")
    b.add_line((0, 0), (3.3, 0), dxfattribs={"layer": "0", "linetype": "BYBLOCK"})
    b.add_line((0, 1), (3.3, 1), dxfattribs={"layer": "0"})
    b.add_line((0, 2), (3.3, 2), dxfattribs={"layer": "OWN"})
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("B", (0, 5), dxfattribs={"layer": "0", "linetype": "BYBLOCK"})
    msp = doc.modelspace()
    msp.add_blockref("B", (0, 0), dxfattribs={"layer": "DASHES", "linetype": "DASHDOT"})
    msp.add_blockref("OUTER", (10, 0), dxfattribs={"layer": "PADS", "linetype": "DASHED"})
    msp.add_blockref("B", (20, 0), dxfattribs={"layer": "PADS"})
    doc.saveas(dst)
    layer_types = {layer.dxf.name: layer.dxf.linetype.upper() for layer in doc.layers}

    def resolve(e, around):
        layer = e.dxf.layer
        if layer == "0" and around is not None:
            layer = around[0]
        line_type = e.dxf.get("linetype", "BYLAYER").upper()
        if line_type == "BYBLOCK":
            line_type = around[1] if around is not None else "CONTINUOUS"
        elif line_type == "BYLAYER":
            line_type = layer_types.get(layer, "CONTINUOUS")
        return layer, line_type

    with open(pieces_dst, "w", encoding="utf-8", newline="\n") as out:
        def walk(entities, around):
            for e in entities:
                layer, line_type = resolve(e, around)
                if e.dxftype() == "INSERT":
                    walk(e.virtual_entities(), (layer, line_type))
                    continue
                points = [(p.x, p.y) for p in path.make_path(e).flattening(distance=1e-6)]
                elements = [t.value for t in doc.linetypes.get(line_type).pattern_tags.tags if t.code == 49] \
                    if line_type != "CONTINUOUS" else []
                pieces = dash(points, elements) if elements else [(points[0], points[-1])]
                for a, b in pieces:
                    out.write(" ".join([layer] + [num(v) for v in (*a, *b)]) + "\n")

        walk(msp, None)


def hatches(dst):
    """A drawing of solid hatches whose loops nest: a square with a circular
    hole (arc edges), an island in it (a polyline loop with a bulge), a
    hole of a clockwise quarter arc and lines and one of a spline, filled by each
    style (layers NORMAL, OUTER, IGNORE); the same hatch in a block placed
    mirrored, turned and scaled (layer MIRRORED); one seen from below
    (extrusion (0, 0, -1), layer BELOW); a pattern hatch (layer PATTERN)."""
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 1

    def nested(layout, layer, style):
        h = layout.add_hatch(dxfattribs={"layer": layer, "hatch_style": style})
        h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True)
        circle = h.paths.add_edge_path()
        circle.add_arc((5, 5), 3, 0, 360)
        h.paths.add_polyline_path([(4, 4, 0), (6, 4, 0.5), (6, 6, 0), (4, 6, 0)], is_closed=True)
        cw = h.paths.add_edge_path()
        cw.add_line((2, 0.5), (2, 1.5))
        cw.add_arc((2, 0.5), 1, 0, 90, ccw=False)
        cw.add_line((3, 0.5), (2, 0.5))
        spline = h.paths.add_edge_path()
        spline.add_spline(control_points=[(7, 8), (8, 9.5), (9, 8)], knot_values=[0, 0, 0, 1, 1, 1], degree=2)
        spline.add_line((9, 8), (7, 8))
        ellipse = h.paths.add_edge_path()
        ellipse.add_ellipse((8.5, 1.5), major_axis=(0.8, 0.4), ratio=0.4)
        return h

    msp = doc.modelspace()
    nested(msp, "NORMAL", 0)
    nested(msp, "OUTER", 1)
    nested(msp, "IGNORE", 2)
    block = doc.blocks.new("H", base_point=(5, 5))
    nested(block, "MIRRORED", 0)
    msp.add_blockref("H", (30, 5), dxfattribs={"xscale": -1, "yscale": 1.5, "rotation": 30})
    below = msp.add_hatch(dxfattribs={"layer": "BELOW", "extrusion": (0, 0, -1)})
    below.paths.add_polyline_path([(50, 0, 0.4), (55, 0, 0), (50, 3, 0)], is_closed=True)
    pattern = msp.add_hatch(dxfattribs={"layer": "PATTERN"})
    pattern.set_pattern_fill("ANSI31", scale=0.5)
    pattern.paths.add_polyline_path([(40, 0), (45, 0), (45, 5), (40, 5)], is_closed=True)
    doc.saveas(dst)


def readtime(path):
    import time
    start = time.perf_counter()
    ezdxf.readfile(path)
    print(repr(time.perf_counter() - start))


def main(argv):
    if len(argv) == 4 and argv[1] == "dump":
        dump(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "binary":
        binary(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "hatches":
        hatches(argv[2])
    elif len(argv) == 4 and argv[1] == "picture":
        picture(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "expect":
        expect(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "inserts":
        inserts(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "dashes":
        dashes(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "inherit":
        inherit(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "below":
        below(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "readtime":
        readtime(argv[2])
    elif len(argv) == 3 and argv[1] == "sample":
        sample(argv[2])
    elif len(argv) >= 5 and argv[1] == "texts":
        texts(argv[2], argv[3], argv[4:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
