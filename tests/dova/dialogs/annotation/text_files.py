#!/usr/bin/env python3
"""An independent reader and writer of the text template file and the
add-text slot files, from their byte layouts alone.

  text_files.py write-addbn PATH    writes the sample template set
  text_files.py read-addbn PATH     prints the set read, a field a line
  text_files.py read-slot PATH      prints the slot file's fields
Texts are printed as UTF-8 with CR and LF written as \\r and \\n."""
import struct
import sys

OWN = ["简易型", "蚀刻抛光", "电印", "电解抛光", "加急", "已加", "双面半刻",
       "正面半刻", "背面半刻", "检验报告", "特殊型材", "电印+标签", "耐超声波胶", "标签贴短边"]
TEMPLATES = [("Stencil", "Job $$Job\r\n$$Date $$Time\r\nT=$$Thickness"),
             ("模板二", "$$P/N $$Ref\r\n面积 $$Area")]
LINES = ["10", "5.5", "0.2"]
FLAGS = (1, 0)


def put(s):
    units = s.encode("utf-16-le")
    return struct.pack("<i", len(units) // 2 + 2) + units + b"\0\0\0\0"


def write_addbn(path):
    out = struct.pack("<i", len(OWN)) + b"".join(put(s) for s in OWN)
    out += struct.pack("<i", len(TEMPLATES))
    for name, text in TEMPLATES:
        out += put(name) + put(text)
    out += b"".join(put(s) for s in LINES) + struct.pack("<ii", *FLAGS)
    with open(path, "wb") as f:
        f.write(out)


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def int32(self):
        (v,) = struct.unpack_from("<i", self.data, self.at)
        self.at += 4
        return v

    def string(self):
        n = self.int32()
        raw = self.data[self.at:self.at + 2 * n]
        assert len(raw) == 2 * n and n >= 2 and raw[-4:] == b"\0\0\0\0"
        self.at += 2 * n
        return raw.decode("utf-16-le").split("\0")[0]


def show(name, s):
    print(name + "=" + s.replace("\r", "\\r").replace("\n", "\\n"))


def read_addbn(path):
    r = Reader(open(path, "rb").read())
    for _ in range(r.int32()):
        show("own", r.string())
    for _ in range(r.int32()):
        show("name", r.string())
        show("text", r.string())
    for key in ("centre", "angle", "distance"):
        show(key, r.string())
    print("flags=%d,%d" % (r.int32(), r.int32()))
    assert r.at == len(r.data), "bytes after the flags"


def field(data, start, size):
    return data[start:start + size].decode("utf-16-le").split("\0")[0]


def read_slot(path):
    data = open(path, "rb").read()
    assert data[112:256] == bytes(144), "header tail not zero"
    text = data[256:].decode("utf-16-le")
    n = len(text.rstrip("\0"))
    assert len(data) == 256 + 2 * (2 * n + 2), "size is not 256 + 2(2n + 2)"
    assert text[n:] == "\0" * (n + 2)
    for name, start, size in (("height", 0, 24), ("width", 24, 24), ("face", 48, 64)):
        show(name, field(data, start, size))
    show("text", text[:n])


if __name__ == "__main__":
    {"write-addbn": write_addbn, "read-addbn": read_addbn, "read-slot": read_slot}[sys.argv[1]](sys.argv[2])
