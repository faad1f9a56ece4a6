# The menu advert's picture (assets/pictures/menu_ad.png), drawn here with plain shapes in the
# level art's colours: a reef under water, bubbles and a big fish. Its words are texts of the
# page laid over it, so the picture holds no lettering.
import math, struct, zlib

from lib import emit

W, H = 360, 640
SS = 2  # drawn at twice the size and averaged down: smooth edges when the game scales it


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def picture():
    px = big_picture()
    out = []
    for y in range(H):
        r0, r1 = px[y * SS], px[y * SS + 1]
        out.append([tuple((r0[x * SS][i] + r0[x * SS + 1][i] + r1[x * SS][i] + r1[x * SS + 1][i] + 2) // 4 for i in range(3))
                    for x in range(W)])
    return out


def big_picture():
    W, H = globals()["W"] * SS, globals()["H"] * SS
    top, bottom = hex_rgb("#125a6e"), hex_rgb("#a6ece6")
    px = [[mix(top, bottom, y / (H - 1)) for _ in range(W)] for y in range(H)]

    def disc(cx, cy, r, col, edge=None, ew=0):
        cx, cy, r, ew = cx * SS, cy * SS, r * SS, ew * SS
        for y in range(max(0, int(cy - r - ew)), min(H, int(cy + r + ew) + 1)):
            for x in range(max(0, int(cx - r - ew)), min(W, int(cx + r + ew) + 1)):
                d = math.hypot(x - cx, y - cy)
                if edge and r - ew <= d <= r:
                    px[y][x] = edge
                elif d < r - (ew if edge else 0):
                    px[y][x] = col

    def ellipse(cx, cy, rx, ry, col, edge, ew):
        cx, cy, rx, ry, ew = cx * SS, cy * SS, rx * SS, ry * SS, ew * SS
        for y in range(max(0, int(cy - ry)), min(H, int(cy + ry) + 1)):
            for x in range(max(0, int(cx - rx)), min(W, int(cx + rx) + 1)):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1:
                    px[y][x] = edge if d > (1 - ew / min(rx, ry)) ** 2 else col

    def triangle(p, col):
        (x1, y1), (x2, y2), (x3, y3) = [(x * SS, y * SS) for x, y in p]
        for y in range(max(0, int(min(y1, y2, y3))), min(H, int(max(y1, y2, y3)) + 1)):
            for x in range(max(0, int(min(x1, x2, x3))), min(W, int(max(x1, x2, x3)) + 1)):
                d1 = (x - x2) * (y1 - y2) - (x1 - x2) * (y - y2)
                d2 = (x - x3) * (y2 - y3) - (x2 - x3) * (y - y3)
                d3 = (x - x1) * (y3 - y1) - (x3 - x1) * (y - y1)
                if (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0):
                    px[y][x] = col

    sand, sand_edge = hex_rgb("#ecc98c"), hex_rgb("#5b3c1e")
    for y in range(540 * SS, H):
        for x in range(W):
            px[y][x] = sand_edge if y < 546 * SS else sand
    weed = hex_rgb("#2e7d32")
    for bx in (40, 70, 300, 325):
        ellipse(bx, 490, 14, 60, weed, hex_rgb("#1b5e20"), 3)
    for cx, cy, r in ((60, 120, 14), (300, 90, 10), (270, 200, 18), (90, 260, 9), (320, 300, 12), (40, 380, 16)):
        disc(cx, cy, r, hex_rgb("#d9f6f2"), hex_rgb("#ffffff"), 3)
    body, tail, edge = hex_rgb("#ab47bc"), hex_rgb("#ce93d8"), hex_rgb("#4a148c")
    triangle(((110, 400), (40, 340), (40, 460)), edge)
    triangle(((104, 400), (48, 352), (48, 448)), tail)
    ellipse(190, 400, 100, 64, body, edge, 6)
    disc(240, 385, 17, hex_rgb("#ffffff"), hex_rgb("#263238"), 4)
    disc(244, 385, 7, hex_rgb("#263238"))
    ellipse(262, 425, 14, 6, hex_rgb("#263238"), hex_rgb("#263238"), 1)
    return px


def png(px):
    raw = b"".join(b"\x00" + bytes(v for rgb in row for v in rgb) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def build(path="pictures/menu_ad.png"):
    emit("assets/" + path, png(picture()))
