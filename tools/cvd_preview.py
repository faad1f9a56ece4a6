#!/usr/bin/env python3
"""Shows a screenshot as a player with deuteranopia or protanopia sees it.

    python3 tools/cvd_preview.py IN.png OUT.png [--vision deuteranopia|protanopia|both]
                                 [--crop X,Y,W,H]

The simulation is Machado et al. 2009 at severity 1, applied in linear RGB: the same matrices
as the hazard test (tests/platform/HazardLooksTest.cpp). "both" puts the original, the
deuteranopia and the protanopia pictures side by side. Reads 8-bit RGB or RGBA PNGs without
interlacing (what the game writes); standard library only.
"""
import argparse
import struct
import sys
import zlib

MATRICES = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
}


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": only 8-bit RGB/RGBA without interlacing")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


TO_LINEAR = [((v / 255) / 12.92) if v / 255 <= 0.04045 else ((v / 255 + 0.055) / 1.055) ** 2.4 for v in range(256)]
STEPS = 4096
TO_SRGB = [round(255 * ((12.92 * t) if t <= 0.0031308 else (1.055 * t ** (1 / 2.4) - 0.055)))
           for t in (i / (STEPS - 1) for i in range(STEPS))]


def simulate(rows, m):
    cache = {}
    out = []
    for row in rows:
        line = []
        for px in row:
            got = cache.get(px)
            if got is None:
                lin = [TO_LINEAR[v] for v in px]
                got = tuple(TO_SRGB[int(min(1.0, max(0.0, r[0] * lin[0] + r[1] * lin[1] + r[2] * lin[2])) * (STEPS - 1) + 0.5)]
                            for r in m)
                cache[px] = got
            line.append(got)
        out.append(line)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("input")
    ap.add_argument("output")
    ap.add_argument("--vision", default="both", choices=["deuteranopia", "protanopia", "both"])
    ap.add_argument("--crop", help="X,Y,W,H in pixels")
    a = ap.parse_args()
    try:
        rows = read_png(a.input)
    except (OSError, ValueError, zlib.error) as e:
        print("cvd_preview: %s" % e, file=sys.stderr)
        return 1
    if a.crop:
        x, y, w, h = (int(v) for v in a.crop.split(","))
        rows = [r[x:x + w] for r in rows[y:y + h]]
        if not rows or not rows[0]:
            print("cvd_preview: the crop is outside the picture", file=sys.stderr)
            return 1
    if a.vision == "both":
        d, p = simulate(rows, MATRICES["deuteranopia"]), simulate(rows, MATRICES["protanopia"])
        gap = [(255, 255, 255)] * 8
        rows = [r + gap + dr + gap + pr for r, dr, pr in zip(rows, d, p)]
    else:
        rows = simulate(rows, MATRICES[a.vision])
    write_png(a.output, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
