#!/usr/bin/env python3
"""What an IPC-2581 file holds, counted independently of the reader.

Prints one "key value" line per count: layers, pads (with a Location and a
primitive reference), polylines, lines, arcs, contours and polygons found in
the layer features of every step, and the features drawn with each line
description ("width:<id> <count>"), the primitive references flashed
from Features lists, the profile outlines (Polygon and Cutout of a
Profile of a Step with at least two points); then what the steps place: packages,
pins with a pad from the standard dictionary, pin sub-layers (distinct pin
numbers per package: a positive whole number kept, the others numbered on
from the package's largest), parts (components after their package), and
the parts on the bottom (their layer's side BOTTOM, or a layerRef "BOTTOM").
Items of UserSpecial groups inside a Features list count where they stand
("groups" counts the groups, "group_items" the drawn items inside them).
With --part-numbers it prints each placed component's refDes and part;
with --drawing what the layer features draw (see drawing()).
"""
import math
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def children(e, name):
    return [c for c in e if local(c.tag) == name]


def feature_items(features):
    """The items of a Features list, those of its UserSpecial groups (at any
    depth) in their place."""
    for item in features:
        if local(item.tag) == 'UserSpecial':
            yield from feature_items(item)
        else:
            yield item


def in_group(features, item):
    return item not in list(features)


def placement_counts(root):
    entries = {e.get('id') for e in root.iter() if local(e.tag) == 'EntryStandard'}
    bottom_layers = {e.get('name') for e in root.iter() if local(e.tag) == 'Layer' and e.get('side') == 'BOTTOM'}
    out = {'packages': 0, 'pins': 0, 'pin_layers': 0, 'parts': 0, 'parts_bottom': 0}
    known = set()
    for step in (e for e in root.iter() if local(e.tag) == 'Step'):
        for e in step:
            kind = local(e.tag)
            if kind == 'Package' and e.get('name'):
                out['packages'] += 1
                known.add(e.get('name'))
                pins = children(e, 'Pin')
                whole = [int(p.get('number')) for p in pins
                         if (p.get('number') or '').isdigit() and int(p.get('number')) > 0]
                following = max(whole, default=0)
                numbers = set()
                for p in pins:
                    text = p.get('number') or ''
                    if text.isdigit() and int(text) > 0:
                        numbers.add(int(text))
                    elif text or p.get('name'):
                        following += 1
                        numbers.add(following)
                    else:
                        continue
                    refs = children(p, 'StandardPrimitiveRef')
                    if refs and refs[-1].get('id') in entries:
                        out['pins'] += 1
                out['pin_layers'] += len(numbers)
            elif kind == 'Component' and e.get('refDes') and e.get('packageRef') in known:
                out['parts'] += 1
                if e.get('layerRef') in bottom_layers or e.get('layerRef') == 'BOTTOM':
                    out['parts_bottom'] += 1
    return out


def main(path):
    root = ET.parse(path).getroot()
    counts = {k: 0 for k in ('layers', 'pads', 'polylines', 'lines', 'arcs', 'contours', 'polygons', 'groups',
                             'group_items')}
    widths = {}
    layer_names = set()
    for e in root.iter():
        if local(e.tag) == 'Layer' and local(root.tag) == 'IPC-2581':
            counts['layers'] += 1
            layer_names.add(e.get('name', 'unknow'))
    for feature in (e for e in root.iter() if local(e.tag) == 'LayerFeature'):
        if feature.get('layerRef') not in layer_names:
            continue
        for s in children(feature, 'Set'):
            for pad in children(s, 'Pad'):
                refs = children(pad, 'StandardPrimitiveRef') + children(pad, 'UserPrimitiveRef')
                if children(pad, 'Location') and refs:
                    counts['pads'] += 1
            for f in children(s, 'Features'):
                for item in feature_items(f):
                    kind = local(item.tag)
                    key = {'Polyline': 'polylines', 'Line': 'lines', 'Arc': 'arcs', 'Contour': 'contours',
                           'Polygon': 'polygons'}.get(kind)
                    if key:
                        counts[key] += 1
                    if kind in ('Polyline', 'Line', 'Arc', 'Contour') and in_group(f, item):
                        counts['group_items'] += 1
                    for ref in children(item, 'LineDescRef'):
                        widths[ref.get('id')] = widths.get(ref.get('id'), 0) + 1
                counts['groups'] += sum(1 for item in f.iter() if local(item.tag) == 'UserSpecial')
    entries = {e.get('id') for e in root.iter() if local(e.tag) in ('EntryStandard', 'EntryUser')}
    counts['feature_flashes'] = sum(
        1 for f in root.iter() if local(f.tag) == 'Features' for r in feature_items(f)
        if local(r.tag) in ('UserPrimitiveRef', 'StandardPrimitiveRef') and r.get('id') in entries)
    counts['outlines'] = sum(
        1 for step in root.iter() if local(step.tag) == 'Step' for p in children(step, 'Profile') for o in p
        if local(o.tag) in ('Polygon', 'Cutout')
        and sum(1 for v in o if local(v.tag) in ('PolyBegin', 'PolyStepSegment', 'PolyStepCurve')) >= 2)
    counts.update(placement_counts(root))
    for k, v in counts.items():
        print(k, v)
    for k, v in sorted(widths.items()):
        print('width:' + k, v)


def part_numbers(path):
    """One line per component after its package: refDes, a tab, its part
    attribute (empty when it has none)."""
    root = ET.parse(path).getroot()
    known = set()
    for step in (e for e in root.iter() if local(e.tag) == 'Step'):
        for e in step:
            if local(e.tag) == 'Package' and e.get('name'):
                known.add(e.get('name'))
            elif local(e.tag) == 'Component' and e.get('refDes') and e.get('packageRef') in known:
                print(e.get('refDes') + '\t' + (e.get('part') or ''))


UNITS = {'MILLIMETER': 1 / 25.4, 'MICRON': 1 / 25400.0}


def curve_points(x0, y0, x1, y1, cx, cy, clockwise):
    """Points of an arc from (x0, y0) to (x1, y1) about (cx, cy), in quarter
    degree steps; the same start and end is a full turn."""
    a0 = math.degrees(math.atan2(y0 - cy, x0 - cx))
    a1 = math.degrees(math.atan2(y1 - cy, x1 - cx))
    r = math.hypot(x1 - cx, y1 - cy)
    if clockwise:
        while a1 >= a0:
            a1 -= 360
    else:
        while a1 <= a0:
            a1 += 360
    n = max(1, int(abs(a1 - a0) * 4))
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def poly_points(e):
    points = []
    for v in e:
        kind = local(v.tag)
        if kind in ('PolyBegin', 'PolyStepSegment'):
            points.append((float(v.get('x')), float(v.get('y'))))
        elif kind == 'PolyStepCurve' and points:
            x0, y0 = points[-1]
            points += curve_points(x0, y0, float(v.get('x')), float(v.get('y')), float(v.get('centerX')),
                                   float(v.get('centerY')), v.get('clockwise') == 'true')[1:]
    return points


def round_corner(cx, cy, r, a0):
    """A quarter circle about (cx, cy) from a0 degrees, in degree steps."""
    return [(cx + r * math.cos(math.radians(a0 + i)), cy + r * math.sin(math.radians(a0 + i)))
            for i in range(91)]


def shape_outline(shape, k):
    """The outline of a standard primitive about its centre, in inches;
    a primitive the script does not know stops it (exit status 1), so a
    test never compares against a drawing that left something out."""
    kind = local(shape.tag)
    for c in shape:
        if local(c.tag) == 'FillDescRef' and c.get('id') != 'SOLID_FILL':
            raise SystemExit('unfilled primitive ' + kind)
        if local(c.tag) == 'FillDesc' and c.get('fillProperty') != 'FILL':
            raise SystemExit('unfilled primitive ' + kind)
    if kind == 'Circle':
        r = float(shape.get('diameter')) * k / 2
        return [(r * math.cos(math.radians(i)), r * math.sin(math.radians(i))) for i in range(360)]
    w, h = float(shape.get('width')) * k / 2, float(shape.get('height')) * k / 2
    if kind == 'RectCenter':
        return [(-w, -h), (w, -h), (w, h), (-w, h)]
    if kind == 'Oval':
        r = min(w, h)
        return (round_corner(w - r, h - r, r, 0) + round_corner(r - w, h - r, r, 90) +
                round_corner(r - w, r - h, r, 180) + round_corner(w - r, r - h, r, 270))
    if kind == 'RectRound':
        r = min(float(shape.get('radius')) * k, w, h)
        out = []
        for flag, cx, cy, a0 in (('upperRight', w, h, 0), ('upperLeft', -w, h, 90), ('lowerLeft', -w, -h, 180),
                                 ('lowerRight', w, -h, 270)):
            if shape.get(flag) == 'true':
                out += round_corner(cx - math.copysign(r, cx), cy - math.copysign(r, cy), r, a0)
            else:
                out.append((cx, cy))
        return out
    raise SystemExit('unknown primitive ' + kind)


def drawing(path):
    """What the layer features draw, one item a line, lengths in inches:
    layer, then "stroke" with its width or "fill" / "cut" (a contour's
    polygon and cut-outs, a pad's outline), then the points,
    tab-separated. Lines, polylines, arcs and contours of Features lists
    and their UserSpecial groups, and the pads of every Set (a standard
    primitive at its Location, turned counter-clockwise by the Xform's
    rotation, then mirrored in x when the Xform says so, as a mirrored
    component is placed); primitives flashed from a Features list are left
    out."""
    root = ET.parse(path).getroot()
    k = next((UNITS.get(e.get('units'), 1.0) for e in root.iter() if local(e.tag) == 'CadHeader'), 1.0)
    primitives = {}
    for d in (e for e in root.iter() if local(e.tag) == 'DictionaryStandard'):
        for entry in d:
            for shape in entry:
                primitives[entry.get('id')] = (shape, UNITS.get(d.get('units'), 1.0))
    widths = {}
    for d in (e for e in root.iter() if local(e.tag) == 'DictionaryLineDesc'):
        for entry in d:
            for desc in children(entry, 'LineDesc'):
                widths[entry.get('id')] = float(desc.get('lineWidth')) * UNITS.get(d.get('units'), 1.0)

    def width_of(item):
        w = 0.0
        for c in item:
            if local(c.tag) == 'LineDesc':
                w = float(c.get('lineWidth')) * k
            elif local(c.tag) == 'LineDescRef':
                w = widths.get(c.get('id'), w)
        return w

    def out(layer, what, width, points):
        print('\t'.join([layer, what, repr(width)] + ['%r %r' % (x * k, y * k) for x, y in points]))

    for feature in (e for e in root.iter() if local(e.tag) == 'LayerFeature'):
        layer = feature.get('layerRef')
        for s in children(feature, 'Set'):
            for pad in children(s, 'Pad'):
                refs = children(pad, 'StandardPrimitiveRef')
                at = children(pad, 'Location')
                if not refs or not at or refs[-1].get('id') not in primitives:
                    continue
                outline = shape_outline(*primitives[refs[-1].get('id')])
                turn, mirror = 0.0, False
                for xform in children(pad, 'Xform'):
                    if set(xform.attrib) - {'rotation', 'mirror'}:
                        raise SystemExit('pad transform not read: ' + ' '.join(sorted(xform.attrib)))
                    turn = math.radians(float(xform.get('rotation', '0')))
                    mirror = xform.get('mirror') == 'true'
                x0, y0 = float(at[0].get('x')) * k, float(at[0].get('y')) * k
                c, n = math.cos(turn), math.sin(turn)
                placed = [(x0 + (-1 if mirror else 1) * (x * c - y * n), y0 + x * n + y * c) for x, y in outline]
                print('\t'.join([layer, 'fill', '0.0'] + ['%r %r' % p for p in placed]))
            for f in children(s, 'Features'):
                for item in feature_items(f):
                    kind = local(item.tag)
                    if kind == 'Line':
                        out(layer, 'stroke', width_of(item), [(float(item.get('startX')), float(item.get('startY'))),
                                                              (float(item.get('endX')), float(item.get('endY')))])
                    elif kind == 'Arc':
                        out(layer, 'stroke', width_of(item),
                            curve_points(*(float(item.get(a)) for a in ('startX', 'startY', 'endX', 'endY', 'centerX',
                                                                          'centerY')),
                                         item.get('clockwise') == 'true'))
                    elif kind == 'Polyline':
                        out(layer, 'stroke', width_of(item), poly_points(item))
                    elif kind == 'Contour':
                        for c in item:
                            if local(c.tag) in ('Polygon', 'Cutout'):
                                out(layer, 'fill' if local(c.tag) == 'Polygon' else 'cut', 0.0, poly_points(c))


if __name__ == '__main__':
    if sys.argv[1] == '--part-numbers':
        part_numbers(sys.argv[2])
    elif sys.argv[1] == '--drawing':
        drawing(sys.argv[2])
    else:
        main(sys.argv[1])
