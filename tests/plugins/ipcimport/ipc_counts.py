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
"""
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def children(e, name):
    return [c for c in e if local(c.tag) == name]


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
    counts = {k: 0 for k in ('layers', 'pads', 'polylines', 'lines', 'arcs', 'contours', 'polygons')}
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
                for item in f:
                    kind = local(item.tag)
                    key = {'Polyline': 'polylines', 'Line': 'lines', 'Arc': 'arcs', 'Contour': 'contours',
                           'Polygon': 'polygons'}.get(kind)
                    if key:
                        counts[key] += 1
                    for ref in children(item, 'LineDescRef'):
                        widths[ref.get('id')] = widths.get(ref.get('id'), 0) + 1
    entries = {e.get('id') for e in root.iter() if local(e.tag) in ('EntryStandard', 'EntryUser')}
    counts['feature_flashes'] = sum(
        1 for f in root.iter() if local(f.tag) == 'Features' for r in f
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


if __name__ == '__main__':
    main(sys.argv[1])
