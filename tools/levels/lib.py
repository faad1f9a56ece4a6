# Shape and object helpers for the Pinfish level/prefab generator.
import json, math

# Everything the generators make, by path from the repository root, in the order made.
# Builders only add to it; generate.py writes it out (or compares it with the committed files).
OUTPUT = {}
CIRCLE, ELLIPSE, RECT, RRECT, POLY, CAPSULE, IMAGE, LIQUID = range(8)

SAND = ("#ecc98cff", "#5b3c1eff")
SLATE = ("#7f93a8ff", "#24303cff")
DARK = ("#4e5b69ff", "#1c242dff")


def r3(v):
    return round(v, 3)


def sprite(shape, size=None, color="#ffffffff", outline=None, ow=0.0, order=0, corner=None, points=None):
    c = {"type": "SpriteRenderer", "shape": shape, "color": color, "sortingOrder": order}
    if size is not None:
        c["size"] = [r3(size[0]), r3(size[1])]
    if outline:
        c["outlineColor"] = outline
        c["outlineWidth"] = ow
    if corner is not None:
        c["cornerRadius"] = corner
    if points is not None:
        c["points"] = [[r3(x), r3(y)] for x, y in points]
    return c


def line(points, width, color, order=0):
    return {"type": "LineRenderer", "positions": [[r3(x), r3(y), 0] for x, y in points], "width": width,
            "color": color, "useWorldSpace": False, "sortingOrder": order}


def obj(name, pos=None, comps=None, children=None, rot=None, scale=None, tag=None, layer=None, active=None):
    o = {"name": name}
    if tag: o["tag"] = tag
    if layer is not None: o["layer"] = layer
    if active is not None: o["active"] = active
    if pos is not None: o["position"] = [r3(pos[0]), r3(pos[1])]
    if rot: o["rotation"] = r3(rot)
    if scale is not None: o["scale"] = scale
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o


def shape_obj(name, pos, *sprites_, rot=None, scale=None, children=None):
    return obj(name, pos, list(sprites_), children=children, rot=rot, scale=scale)


def emit(repo_path, content):
    """Records one generated file; a second builder claiming the same path is a mistake."""
    if repo_path in OUTPUT:
        raise ValueError("%s is generated twice" % repo_path)
    OUTPUT[repo_path] = content.encode() if isinstance(content, str) else bytes(content)


def write(path, data):
    """An asset as JSON, `path` from assets/. Keys keep the order the code wrote them in."""
    emit("assets/" + path, json.dumps(data, indent=1) + "\n")


def write_text(path, text):
    emit("assets/" + path, text)


def arc(cx, cy, rx, ry, a0, a1, n=8):
    pts = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def ellipse_pts(cx, cy, rx, ry, n=12, a0=0):
    return [(cx + rx * math.cos(math.radians(a0 + 360 * i / n)), cy + ry * math.sin(math.radians(a0 + 360 * i / n)))
            for i in range(n)]


def box_collider(w, h, offset=None, trigger=False, friction=None):
    c = {"type": "BoxCollider2D", "size": [r3(w), r3(h)]}
    if offset: c["offset"] = [r3(offset[0]), r3(offset[1])]
    if trigger: c["isTrigger"] = True
    if friction is not None: c["friction"] = friction
    return c


# ---- Level building blocks ---------------------------------------------------------------

def wall(name, x0, y0, x1, y1, style=SAND, order=2, rot=None, collide=True):
    """An axis box from corners (or rotated about its centre), solid, rounded, outlined."""
    cx, cy, w, h = (x0 + x1) / 2, (y0 + y1) / 2, abs(x1 - x0), abs(y1 - y0)
    comps = []
    if collide: comps.append(box_collider(w, h))
    comps.append(sprite(RRECT, (w, h), style[0], style[1], 0.06, order, corner=min(0.14, min(w, h) * 0.45)))
    return obj(name, (cx, cy), comps, rot=rot)


def ramp(name, x0, y0, x1, y1, thick=0.3, style=SAND, order=2):
    """A wall between two points (a slope)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    length = math.hypot(x1 - x0, y1 - y0)
    ang = math.degrees(math.atan2(y1 - y0, x1 - x0))
    return obj(name, (cx, cy), [box_collider(length, thick),
                                sprite(RRECT, (length, thick), style[0], style[1], 0.06, order, corner=thick * 0.45)],
               rot=ang)


PIN_BODY = "#e3e8edff"
PIN_EDGE = "#56616cff"


def pin_visual(length, frozen=False, order=6):
    L = length
    kids = [
        shape_obj("Shaft", (0, 0), sprite(CAPSULE, (L, 0.3), PIN_BODY, PIN_EDGE, 0.05, order)),
        shape_obj("Shine", (-0.1, 0.06), sprite(CAPSULE, (L - 0.5, 0.07), "#ffffffb0", order=order + 1)),
        shape_obj("Neck", (L / 2 + 0.05, 0), sprite(RRECT, (0.26, 0.2), "#c3ccd4ff", PIN_EDGE, 0.04, order, corner=0.05)),
        shape_obj("Ring", (L / 2 + 0.44, 0), sprite(CIRCLE, (0.62, 0.62), "#00000000", "#c9d2dbff", 0.15, order)),
        shape_obj("RingEdge", (L / 2 + 0.44, 0), sprite(CIRCLE, (0.78, 0.78), "#00000000", PIN_EDGE, 0.035, order + 1)),
        shape_obj("RingHole", (L / 2 + 0.44, 0), sprite(CIRCLE, (0.44, 0.44), "#00000000", PIN_EDGE, 0.035, order + 1)),
    ]
    if frozen:
        kids.append(padlock((L / 2 - 0.45, 0.0), order + 2))
    return kids


def padlock(pos, order):
    return obj("Padlock", pos, children=[
        shape_obj("Shackle", (0, 0.2), sprite(CIRCLE, (0.34, 0.34), "#00000000", "#8d99a6ff", 0.08, order)),
        shape_obj("Body", (0, 0.02), sprite(RRECT, (0.46, 0.36), "#f2b632ff", "#6b4a0cff", 0.04, order + 1, corner=0.07)),
        shape_obj("Hole", (0, 0.03), sprite(CIRCLE, (0.09, 0.09), "#3b2a06ff", order=order + 2)),
    ])


VIEW_X, VIEW_Y = 5.625, 10.0


def travel_off_screen(x, y, length, a):
    """How far a pin slides along its axis until all of it, ring included, has left the view."""
    dx, dy = math.cos(a), math.sin(a)
    t = 0.0
    while t < 40:
        tail = (x - dx * length / 2 + dx * t, y - dy * length / 2 + dy * t)
        if abs(tail[0]) > VIEW_X + 0.45 or abs(tail[1]) > VIEW_Y + 0.45:
            return round(t, 2)
        t += 0.05
    return t


def pin(name, x, y, length, angle=0.0, travel=None, frozen=False, extra=None, order=6):
    """A tap pin: the shaft is centred on (x, y) along `angle`; the handle sits at the +axis end
    and the pin slides that way by `travel`. Returns (pin object, target object)."""
    a = math.radians(angle)
    if travel is None: travel = travel_off_screen(x, y, length, a)
    tx, ty = x + math.cos(a) * travel, y + math.sin(a) * travel
    comp = {"type": "PinPuller", "_pinType": 0, "targetPoint": name + "Target"}
    if frozen: comp["isPinFreezed"] = True
    if extra: comp.update(extra)
    p = obj(name, (x, y), [
        {"type": "Rigidbody2D", "bodyType": 1},
        box_collider(length, 0.4, friction=0.2),
        {"type": "CircleCollider2D", "radius": 0.34, "offset": [r3(length / 2 + 0.44), 0]},
        comp], children=pin_visual(length, frozen, order), rot=angle, tag="Pin")
    t = obj(name + "Target", (tx, ty), rot=angle)
    return p, t


def groove(name, x0, x1, y, order=1):
    return obj(name, ((x0 + x1) / 2, y), [sprite(CAPSULE, (x1 - x0 + 0.5, 0.44), "#00000030", "#ffffff40", 0.03, order)])


def hinge(pos, order=8):
    return obj("Hinge", pos, children=[
        shape_obj("Plate", (0, 0), sprite(CIRCLE, (0.5, 0.5), "#b8c2ccff", PIN_EDGE, 0.05, order)),
        shape_obj("Bolt", (0, 0), sprite(CIRCLE, (0.16, 0.16), "#56616cff", order=order + 1)),
    ])


def water_block(x_left, y_top, cols, rows, drop="@LiquidPhysics/WaterDrop", spacing=0.3, gas_level=False, name="Water"):
    comp = {"type": "WaterCreator", "waterParticle": drop, "_liquidType": 1, "rows": rows, "columns": cols,
            "GScale": 1, "isPipe": False}
    if gas_level: comp["isGasLevel"] = True
    return obj(name, (x_left, y_top), [comp], scale=[spacing, spacing, 1])


def lava_block(x_left, y_top, cols, rows, spacing=0.3):
    return obj("Lava", (x_left, y_top), [{"type": "WaterCreator", "waterParticle": "@Drops/LavaDrop", "_liquidType": 0,
                                           "rows": rows, "columns": cols, "isPipe": False,
                                           "lavaParticleRef": "@Effects/LavaGlow"}],
               scale=[spacing, spacing, 1])


def stone(name, pos, radius=0.5):
    cracks = [
        line([(-0.25, 0.3), (-0.05, 0.08), (-0.15, -0.12)], 0.045, "#4a4f55ff", 12),
        line([(0.12, -0.35), (0.2, -0.1), (0.38, -0.02)], 0.045, "#4a4f55ff", 12),
    ]
    kids = [
        shape_obj("Rock", (0, 0), sprite(POLY, None, "#979ca3ff", "#43474cff", 0.05, 11,
                                         points=[(radius * math.cos(math.radians(a)) * (0.92 + 0.08 * ((i * 37) % 3)),
                                                  radius * math.sin(math.radians(a)) * (0.92 + 0.08 * ((i * 53) % 3)))
                                                 for i, a in enumerate(range(0, 360, 45))])),
        shape_obj("Light", (-0.14, 0.16), sprite(ELLIPSE, (0.34, 0.2), "#c4c8cdb0", order=12)),
        obj("Cracks", (0, 0), cracks),
        obj("Break", (0, 0), [particle("#8a8f96ff", "#5a5e6300", burst=14, speed=3, size=0.16, life=0.7,
                                       gravity=1.5, play=False, look="dot")]),
    ]
    return obj(name, pos, [
        {"type": "Rigidbody2D", "gravityScale": 1.5},
        {"type": "CircleCollider2D", "radius": radius, "density": 4, "friction": 0.3},
        {"type": "Stone", "velocityOnHit": 2}], children=kids, rot=-90, tag="Stone")


def particle(start, end, burst=10, speed=2.0, size=0.2, life=0.6, gravity=0.0, play=True, look="dot", spread=180,
             loop=False, rate=0.0, max_particles=100, order=14, size_max=None, speed_max=None, extra=None):
    p = {"type": "ParticleSystem", "duration": 1.0, "loop": loop, "playOnAwake": play, "startLifetime": life,
         "startSpeed": speed, "startSize": size, "startColor": start, "endColor": end, "gravityModifier": gravity,
         "maxParticles": max_particles, "rateOverTime": rate, "spreadAngle": spread, "sortingOrder": order,
         "look": look}
    if burst: p["bursts"] = [{"time": 0, "count": burst}]
    if size_max: p["startSizeMax"] = size_max
    if speed_max: p["startSpeedMax"] = speed_max
    if extra: p.update(extra)
    return p


def thorns(name, x0, x1, y, order=4):
    n = max(2, int(round((x1 - x0) / 0.45)))
    w = (x1 - x0) / n
    kids = []
    for i in range(n):
        cx = x0 + w * (i + 0.5) - (x0 + x1) / 2
        kids.append(shape_obj("T%d" % i, (cx, 0), sprite(POLY, None, "#b7bec7ff", "#3a3f47ff", 0.04, order,
                                                          points=[(-w / 2, -0.2), (w / 2, -0.2), (0, 0.42)])))
        kids.append(shape_obj("S%d" % i, (cx - w * 0.12, 0.02), sprite(POLY, None, "#ffffff80", order=order + 1,
                                                                       points=[(-w * 0.2, -0.15), (0, -0.15), (0.02, 0.3)])))
    base = shape_obj("Base", (0, -0.3), sprite(RRECT, (x1 - x0, 0.25), "#5d6470ff", "#262a31ff", 0.04, order, corner=0.08))
    return obj(name, ((x0 + x1) / 2, y), [box_collider(x1 - x0, 0.55, offset=(0, -0.05))], children=[base] + kids,
               tag="Thorn")


def glass_pane(name, cx, cy, w, h, order=8):
    kids = [
        shape_obj("Glint", (0, 0), sprite(POLY, None, "#ffffffb0", order=order + 1,
                                          points=[(-w * 0.3, -h * 0.45), (-w * 0.22, -h * 0.45), (-w * 0.08, h * 0.45),
                                                  (-w * 0.16, h * 0.45)])),
        shape_obj("Glint2", (0, 0), sprite(POLY, None, "#ffffff70", order=order + 1,
                                           points=[(-w * 0.05, -h * 0.45), (0.0, -h * 0.45), (w * 0.1, h * 0.45),
                                                   (w * 0.05, h * 0.45)])),
        # The shards land on what is below (the sand, the bowl) instead of falling through it.
        obj("Shards", (0, 0), [particle("#d8fbffff", "#9ee8f500", burst=18, speed=3.5, size=0.14, life=0.8,
                                        gravity=1.5, play=False, look="spark",
                                        extra={"collisionEnabled": True, "collidesWith": 1, "bounce": 0.3})]),
    ]
    return obj(name, (cx, cy), [box_collider(w, h), sprite(RRECT, (w, h), "#c4f3ffa0", "#3f9fb5ff", 0.05, order, corner=0.06)],
               children=kids, tag="Glass")


def wood_plank(name, cx, cy, w, h, rot=None, order=7, extra_rb=None):
    vertical = h > w
    grain = []
    for i, f in enumerate((-0.25, 0.05, 0.3)):
        if vertical:
            grain.append(line([(f * w, -h * 0.42), (f * w + 0.02, -h * 0.1), (f * w - 0.01, h * 0.2), (f * w, h * 0.42)],
                              0.03, "#6e3f17ff", order + 1))
        else:
            grain.append(line([(-w * 0.42, f * h), (-w * 0.1, f * h + 0.02), (w * 0.2, f * h - 0.01), (w * 0.42, f * h)],
                              0.03, "#6e3f17ff", order + 1))
    rb = {"type": "Rigidbody2D", "bodyType": 1, "constraints": 5 if vertical else 4, "gravityScale": 2}
    if extra_rb: rb.update(extra_rb)
    knots = [shape_obj("Knot", (0.0, h * 0.2) if vertical else (w * 0.2, 0.0), sprite(ELLIPSE, (0.1, 0.18) if vertical else (0.18, 0.1), "#6e3f17ff", order=order + 1))]
    return obj(name, (cx, cy), [rb, box_collider(w, h, friction=0.0 if vertical else 0.3), sprite(RRECT, (w, h), "#b9773bff", "#4e2b10ff", 0.05, order, corner=0.05),
                                {"type": "Wood"}], children=[obj("Grain", (0, 0), grain)] + knots, rot=rot)


def bomb(name, pos, order=11, gravity=1.5):
    kids = [
        shape_obj("Ball", (0, 0), sprite(CIRCLE, (0.9, 0.9), "#23262bff", "#0b0c0eff", 0.05, order)),
        shape_obj("Shine", (-0.17, 0.17), sprite(ELLIPSE, (0.24, 0.16), "#7b838eb0", order=order + 1), rot=35),
        shape_obj("Cap", (0.2, 0.36), sprite(RRECT, (0.24, 0.16), "#6b7079ff", "#0b0c0eff", 0.03, order + 1, corner=0.04), rot=-30),
        obj("Fuse", (0, 0), [line([(0.26, 0.43), (0.36, 0.58), (0.5, 0.62), (0.58, 0.74)], 0.05, "#a07a45ff", order + 1)]),
        shape_obj("Spark", (0.6, 0.77), sprite(POLY, None, "#ffd54fff", "#ff7b00ff", 0.02, order + 2,
                                               points=[(math.cos(math.radians(a)) * (0.16 if i % 2 == 0 else 0.07),
                                                        math.sin(math.radians(a)) * (0.16 if i % 2 == 0 else 0.07))
                                                       for i, a in enumerate(range(0, 360, 36))])),
    ]
    return obj(name, pos, [{"type": "Rigidbody2D", "gravityScale": gravity, "constraints": 0},
                           {"type": "CircleCollider2D", "radius": 0.45, "density": 3, "friction": 0.3},
                           {"type": "Bomb", "selfBlastEnable": True}], children=kids, tag="Bomb")


def px_top(x, y):
    """World point -> script pixel (720x1280, origin top-left)."""
    return int(round((x + 5.625) * 64)), int(round((10 - y) * 64))


def boss_zone(name, cx, cy, w, h):
    """The region a boss must not reach, drawn as the dark mouth of a sea cave behind the bowl."""
    top = h / 2
    rocks = []
    for i, (fx, fy, r) in enumerate(((-0.5, 0.62, 0.55), (-0.33, 0.86, 0.48), (-0.12, 0.97, 0.42), (0.1, 0.98, 0.46),
                                     (0.3, 0.9, 0.5), (0.48, 0.68, 0.58), (-0.52, 0.3, 0.5), (0.52, 0.3, 0.52))):
        pts = [(r * math.cos(math.radians(a)) * (0.85 + 0.15 * ((i + k) % 3) / 2),
                r * 0.8 * math.sin(math.radians(a)) * (0.85 + 0.15 * ((i * 2 + k) % 3) / 2))
               for k, a in enumerate(range(0, 360, 40))]
        rocks.append(shape_obj("Rock%d" % i, (fx * w, -top + fy * h * 0.9), sprite(POLY, None, "#5f6b73ff", "#2c3338ff", 0.05, -2, points=pts)))
    kids = [
        shape_obj("Mouth", (0, -top + h * 0.42), sprite(ELLIPSE, (w * 0.98, h * 0.95), "#0a2a36f0", "#06161dff", 0.06, -3)),
        shape_obj("Depth", (0, -top + h * 0.36), sprite(ELLIPSE, (w * 0.7, h * 0.7), "#051820d0", order=-3)),
    ] + rocks + [
        shape_obj("Kelp%d" % i, (x * w, -top + 0.5), sprite(CAPSULE, (0.16, 1.1 + 0.3 * i), "#2e7d4fff", "#123d24ff", 0.03, -2), rot=80 + 10 * i)
        for i, x in enumerate((-0.44, 0.42))
    ]
    return obj(name, (cx, cy), [box_collider(w, h, trigger=True), {"type": "EnemyTrigger"}], children=kids)
