# Reads a DXF file with ezdxf and prints what the DXF output tests compare,
# one record a line, fields split by tabs.
import sys
import ezdxf

# Layer names as ezdxf decodes them, whatever the locale.
sys.stdout.reconfigure(encoding="utf-8")

doc = ezdxf.readfile(sys.argv[1])
print("version\t%s" % doc.dxfversion)
auditor = doc.audit()
print("audit\t%d\t%d" % (len(auditor.errors), len(auditor.fixes)))
print("extmax\t%.6f\t%.6f" % tuple(doc.header.get("$EXTMAX", (0, 0, 0))[:2]))
for layer in doc.layers:
    print("layer\t%s\t%d" % (layer.dxf.name, layer.dxf.color))
for block in doc.blocks:
    for e in block:
        if e.dxftype() == "CIRCLE":
            print("block\t%s\t%.6f" % (block.name, e.dxf.radius))
solid_area = {}
for e in doc.modelspace():
    kind = e.dxftype()
    layer = e.dxf.layer
    if kind == "INSERT":
        print("insert\t%s\t%s\t%.6f\t%.6f" % (layer, e.dxf.name, e.dxf.insert.x, e.dxf.insert.y))
    elif kind == "POLYLINE":
        print("polyline\t%s\t%d\t%.6f\t%s" % (layer, len(e.vertices), e.dxf.get("default_start_width", 0.0),
                                                 "closed" if e.is_closed else "open"))
    elif kind == "SOLID":
        p = [e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx3, e.dxf.vtx2]
        a = sum(p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y for i in range(4)) / 2
        solid_area[layer] = solid_area.get(layer, 0.0) + abs(a)
    else:
        print("other\t%s\t%s" % (kind, layer))
for layer, area in solid_area.items():
    print("solidarea\t%s\t%.9f" % (layer, area))
