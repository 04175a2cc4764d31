#!/usr/bin/env python3
"""Writes BOM match rule files into the folder named by the first argument,
field by field from the record layout, apart from the reader under test:
seven texts (int32 byte count, code page 936 bytes), eight int32 flags
(use_key1, result, key2 exact/contains/prefix on, key3 exact/contains/prefix
on) and ten int32 values, little-endian, records one after the other."""
import os
import struct
import sys


def text(s, count=None):
    data = s.encode("gbk") if isinstance(s, str) else s
    return struct.pack("<i", len(data) if count is None else count) + data


def rule(key1="", k2=("", "", ""), k3=("", "", ""), use_key1=0, result=0, on2=(0, 0, 0), on3=(0, 0, 0),
         values=range(10)):
    out = text(key1)
    out += b"".join(text(t) for t in k2)  # exact, contains, prefix
    out += b"".join(text(t) for t in k3)
    out += struct.pack("<8i", use_key1, result, *on2, *on3)
    out += struct.pack("<10i", *values)
    return out


def main(folder):
    files = {
        "empty.db": b"",
        "two_open.db": rule(result=10) + rule(result=20),
        # An earlier rule accepts the keys, but the later one has key 1 on
        # (with an empty text, which passes any key 1).
        "key1_first_pass.db": rule(result=1) + rule(use_key1=1, result=2),
        "key1_exact.db": rule(key1="贴片电阻", use_key1=1, result=3) + rule(key1="C", use_key1=1, result=4),
        "key2_exact.db": rule(k2=("R0603", "zzz", "Q"), on2=(1, 1, 1), result=5),
        "key2_contains_prefix.db": rule(k2=("", "06", "R"), on2=(0, 1, 1), result=6)
        + rule(k3=("", "", "10K"), on3=(0, 0, 1), result=7),
        "key3_exact.db": rule(k3=("10K", "1", "2"), on3=(1, 0, 0), result=8),
        # Cut after field 3: key1, key2 exact, key2 contains.
        "cut_after_3.db": rule(key1="K1", k2=("E2", "C2", "P2"), use_key1=1, result=9)[: 4 + 2 + 4 + 2 + 4 + 2],
        # A 5000-byte text: its first 2047 bytes are kept, the next record reads whole.
        "count_5000.db": rule(key1="A" * 5000, result=11) + rule(key1="next", use_key1=1, result=12),
        # A negative count is an empty text with no bytes after it.
        "count_negative.db": text(b"", -3) + rule(result=13)[4:],
        # A count far past the end ends the list; the record keeps key 1.
        "count_huge.db": rule(result=14) + text("X") + struct.pack("<i", 0x7FFFFFFF) + b"tail",
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
