#!/usr/bin/env python3
"""What an IPC-2581 file holds, counted independently of the reader.

Prints one "key value" line per count: layers, pads (with a Location and a
primitive reference), polylines, lines, arcs, contours and polygons found in
the layer features of every step, and the features drawn with each line
description ("width:<id> <count>").
"""
import sys
import xml.etree.ElementTree as ET


def local(tag):
    return tag.rsplit('}', 1)[-1]


def children(e, name):
    return [c for c in e if local(c.tag) == name]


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
    for k, v in counts.items():
        print(k, v)
    for k, v in sorted(widths.items()):
        print('width:' + k, v)


if __name__ == '__main__':
    main(sys.argv[1])
