# The application icon: the goldfish of art.py, happy, in a round of water, as scalable SVG.
# The build rasterises it to the hicolor PNG sizes, so every size shows the same drawing.
# Written by generate.py with the assets (packaging/pinfish.svg).
import art
import lib
from lib import CIRCLE, ELLIPSE, RECT, RRECT, POLY, CAPSULE

VIEW = 512.0
UNITS = 2.6  # world units across the icon: the fish with its tail and a margin


def goldfish():
    for f in art.fish_prefabs():
        found = find(f, "Goldfish")
        if found:
            return found
    raise ValueError("icon.py: art.py makes no Goldfish")


def find(o, name):
    if isinstance(o, list):
        for x in o:
            r = find(x, name)
            if r:
                return r
        return None
    if o.get("name") == name:
        return o
    return find(o.get("children", []), name)


def happy(fish):
    """The fish as its animator shows it when won: Happy on, open eye and worried face off."""
    for c in fish.get("children", []):
        if c["name"] == "Eye":
            c["active"] = False
        if c["name"] == "Face":
            for mood in c["children"]:
                mood["active"] = mood["name"] == "Happy"


def colour(attr, c):
    rgb, a = c[:7], int(c[7:9], 16) / 255.0 if len(c) >= 9 else 1.0
    return '%s="%s"%s' % (attr, rgb, ' %s-opacity="%.3f"' % (attr, a) if a < 1 else "")


def f(v):
    return ("%.4f" % v).rstrip("0").rstrip(".")


def transform(o):
    parts = []
    if "position" in o:
        parts.append("translate(%s %s)" % (f(o["position"][0]), f(o["position"][1])))
    if o.get("rotation"):
        parts.append("rotate(%s)" % f(o["rotation"]))
    if "scale" in o:
        s = o["scale"]
        sx, sy = (s, s) if isinstance(s, (int, float)) else (s[0], s[1])
        parts.append("scale(%s %s)" % (f(sx), f(sy)))
    return " ".join(parts)


def shape(c):
    paint = colour("fill", c["color"])
    if c.get("outlineColor") and c.get("outlineWidth", 0) > 0:
        paint += ' %s stroke-width="%s" stroke-linejoin="round"' % (colour("stroke", c["outlineColor"]), f(c["outlineWidth"]))
    k = c["shape"]
    if k in (CIRCLE, ELLIPSE):
        w, h = c["size"]
        return '<ellipse rx="%s" ry="%s" %s/>' % (f(w / 2), f(h / 2), paint)
    if k in (RECT, RRECT, CAPSULE):
        w, h = c["size"]
        r = min(w, h) / 2 if k == CAPSULE else c.get("cornerRadius", 0) if k == RRECT else 0
        return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" %s/>' % (f(-w / 2), f(-h / 2), f(w), f(h), f(r), paint)
    if k == POLY:
        pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in c["points"])
        return '<polygon points="%s" %s/>' % (pts, paint)
    return None


def line(c):
    pts = " ".join("%s,%s" % (f(p[0]), f(p[1])) for p in c["positions"])
    return '<polyline points="%s" fill="none" %s stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"/>' % (
        pts, colour("stroke", c["color"]), f(c["width"]))


def collect(o, chain, out):
    """Every drawn component under `o` with the transforms above it, in tree order."""
    if o.get("active") is False:
        return
    chain = chain + [transform(o)]
    for c in o.get("components", []):
        el = shape(c) if c["type"] == "SpriteRenderer" else line(c) if c["type"] == "LineRenderer" else None
        if el:
            out.append((c.get("sortingOrder", 0), len(out), " ".join(t for t in chain if t), el))
    for child in o.get("children", []):
        collect(child, chain, out)


def build():
    fish = goldfish()
    fish.pop("position", None)
    happy(fish)
    drawn = []
    collect(fish, [], drawn)
    drawn.sort(key=lambda d: (d[0], d[1]))
    k = VIEW / UNITS
    # The fish's own centre is its body's; its tail reaches further left, so it sits right of centre.
    cx, cy = VIEW / 2 + 0.14 * k, VIEW / 2 + 0.1 * k
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- Written by tools/levels/icon.py from the goldfish of art.py. -->',
           '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">',
           '<defs><linearGradient id="water" gradientUnits="userSpaceOnUse" x1="0" y1="12" x2="0" y2="500">'
           '<stop offset="0" stop-color="#8fe3ff"/><stop offset="1" stop-color="#1f8fc4"/></linearGradient></defs>',
           '<circle cx="256" cy="256" r="244" fill="url(#water)" stroke="#155f86" stroke-width="16"/>',
           '<path d="M 92 176 A 180 180 0 0 1 206 84" fill="none" stroke="#ffffff" stroke-opacity="0.55" stroke-width="22" stroke-linecap="round"/>']
    for x, y, r in ((392, 138, 14), (420, 98, 10), (404, 66, 6)):
        out.append('<circle cx="%d" cy="%d" r="%d" fill="#ffffff" fill-opacity="0.35" stroke="#ffffff" stroke-width="3"/>' % (x, y, r))
    out.append('<g transform="translate(%s %s) scale(%s %s)">' % (f(cx), f(cy), f(k), f(-k)))
    for _, _, t, el in drawn:
        out.append('<g transform="%s">%s</g>' % (t, el) if t else el)
    out.append("</g>")
    out.append("</svg>")
    lib.emit("packaging/pinfish.svg", "\n".join(out) + "\n")
