# One small picture per level, tiled into docs/levels.png: each level is played
# headless for a moment (its opening view) by the built game.
#   python3 tools/levels/contact_sheet.py build/pinfish
import os, struct, subprocess, sys, tempfile, zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
W, H, COLS = 180, 320, 8


def read_png(path):
    data = open(path, "rb").read()
    pos, idat, w, h, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "8-bit RGB(A) only"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 4 if ctype == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if bpp == 3 else bytes(v for j, v in enumerate(line) if j % 4 != 3))
        prev = line
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "pinfish")
    levels = sorted(int(f[6:9]) for f in os.listdir(os.path.join(REPO, "assets", "levels")) if f.endswith(".json"))
    gap = 6
    rows_n = (len(levels) + COLS - 1) // COLS
    sw, sh = COLS * (W + gap) + gap, rows_n * (H + gap) + gap
    sheet = [bytearray(b"\x20\x2a\x33" * sw) for _ in range(sh)]
    with tempfile.TemporaryDirectory() as tmp:
        for i, n in enumerate(levels):
            shot = os.path.join(tmp, "l%d.png" % n)
            subprocess.run([binary, "--headless", "--level", str(n), "--seconds", "1.2", "--size", "%dx%d" % (W, H),
                            "--data-dir", os.path.join(tmp, "d%d" % n), "--screenshot", shot],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            w, h, rows = read_png(shot)
            x0, y0 = gap + (i % COLS) * (W + gap), gap + (i // COLS) * (H + gap)
            for y in range(min(h, H)):
                sheet[y0 + y][x0 * 3:(x0 + min(w, W)) * 3] = rows[y][:min(w, W) * 3]
    out = os.path.join(REPO, "docs", "levels.png")
    write_png(out, sw, sh, [bytes(r) for r in sheet])
    print("contact sheet:", out)


if __name__ == "__main__":
    main()
