#!/usr/bin/env python3
# Independent reader of the control-point file: prints each list's count
# and its points as "x y" with six decimals.
import struct
import sys

data = open(sys.argv[1], "rb").read()
at = 0
for name in ("perimeter", "left", "right", "bottom", "top"):
    (count,) = struct.unpack_from("<i", data, at)
    at += 4
    print(name, count)
    for _ in range(max(count, 0)):
        x, y = struct.unpack_from("<dd", data, at)
        at += 16
        print("%.6f %.6f" % (x, y))
print("end", at == len(data))
