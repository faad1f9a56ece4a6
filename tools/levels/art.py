# Art prefabs: the nine fish, enemies, bowl, ground, drops, effects.
import math
from lib import *

EYE_WHITE = "#ffffffff"
INK = "#1d2430ff"


def face(eye, mouth, order):
    """The three moods as children of Face; the open eye is separate so Happy can close it."""
    ex, ey = eye
    mx, my = mouth
    worried = obj("Worried", (0, 0), children=[
        obj("Brow", (0, 0), [line([(ex - 0.14, ey + 0.2), (ex + 0.12, ey + 0.25)], 0.045, INK, order + 3)]),
        obj("Mouth", (0, 0), [line(arc(mx, my - 0.06, 0.09, 0.05, 30, 150, 6), 0.04, INK, order + 3)]),
    ])
    happy = obj("Happy", (0, 0), active=False, children=[
        obj("EyeArc", (0, 0), [line(arc(ex, ey - 0.03, 0.11, 0.1, 20, 160, 8), 0.055, INK, order + 3)]),
        shape_obj("Mouth", (mx, my), sprite(ELLIPSE, (0.16, 0.13), "#8a1f2bff", INK, 0.03, order + 3)),
        shape_obj("Tongue", (mx, my - 0.03), sprite(ELLIPSE, (0.09, 0.05), "#ff7a8cff", order=order + 4)),
        shape_obj("Blush", (ex - 0.05, ey - 0.2), sprite(ELLIPSE, (0.17, 0.08), "#ff6f8f80", order=order + 2)),
    ])
    sad = obj("Sad", (0, 0), active=False, children=[
        obj("Brow", (0, 0), [line([(ex - 0.15, ey + 0.26), (ex + 0.12, ey + 0.17)], 0.05, INK, order + 3)]),
        obj("Mouth", (0, 0), [line(arc(mx, my - 0.12, 0.11, 0.08, 40, 140, 6), 0.045, INK, order + 3)]),
        shape_obj("Tear", (ex - 0.02, ey - 0.24), sprite(POLY, None, "#7fd0ffe0", "#2a7fc0ff", 0.02, order + 4,
                                                          points=[(0, 0.09), (0.05, -0.02), (0.03, -0.07), (-0.03, -0.07), (-0.05, -0.02)])),
    ])
    eye_obj = obj("Eye", (ex, ey), children=[
        shape_obj("White", (0, 0), sprite(CIRCLE, (0.26, 0.26), EYE_WHITE, INK, 0.03, order + 2)),
        shape_obj("Pupil", (0.03, 0.0), sprite(CIRCLE, (0.13, 0.13), INK, order=order + 3)),
        shape_obj("Glint", (0.06, 0.04), sprite(CIRCLE, (0.05, 0.05), "#ffffffff", order=order + 4)),
    ])
    return eye_obj, obj("Face", (0, 0), children=[worried, happy, sad])


ANIM = {"type": "Animator", "states": [
    {"parameter": "", "show": ["Eye", "Face/Worried"], "hide": ["Face/Happy", "Face/Sad"]},
    {"parameter": "Happy", "value": False, "show": ["Eye", "Face/Worried"], "hide": ["Face/Happy"]},
    {"parameter": "Happy", "value": True, "show": ["Face/Happy"], "hide": ["Eye", "Face/Worried", "Face/Sad"],
     "wiggleDegrees": 7, "wiggleRate": 2.2},
    {"parameter": "Sad", "value": True, "show": ["Eye", "Face/Sad"], "hide": ["Face/Worried", "Face/Happy"],
     "wiggleDegrees": 2, "wiggleRate": 0.6},
]}


def fish(name, parts, eye=(0.4, 0.12), mouth=(0.66, -0.12), order=20):
    eye_obj, face_obj = face(eye, mouth, order)
    comps = [
        {"type": "Rigidbody2D", "gravityScale": 0, "constraints": 7},
        {"type": "CircleCollider2D", "radius": 0.5},
        {"type": "Fish", "secondaryCollider": "~/Second", "burnClr": "#ff3b2fff"},
        ANIM,
    ]
    second = obj("Second", (0, 0), [box_collider(1.3, 0.8)], layer=10)
    return obj(name, (0, 0), comps, children=[second] + parts + [eye_obj, face_obj], layer=10)


def tail(pts, color, edge, order):
    return shape_obj("Tail", (0, 0), sprite(POLY, None, color, edge, 0.04, order, points=pts))


def fin(name, pts, color, edge, order):
    return shape_obj(name, (0, 0), sprite(POLY, None, color, edge, 0.035, order, points=pts))


def body(size, color, edge, order, pos=(0, 0)):
    return shape_obj("Body", pos, sprite(ELLIPSE, size, color, edge, 0.05, order))


def belly(pos, size, color, order):
    return shape_obj("Belly", pos, sprite(ELLIPSE, size, color, order=order))


def fish_prefabs():
    """The nine fish, in collection order (the pages take their colours from here)."""
    o = 20
    fishes = []
    # 1 round orange goldfish
    e = "#8a3c08ff"
    fishes.append(fish("Goldfish", [
        tail([(-0.5, 0), (-1.05, 0.5), (-0.92, 0.05), (-1.1, -0.45)], "#ffb04aff", e, o - 1),
        fin("Dorsal", [(-0.3, 0.4), (0.0, 0.72), (0.25, 0.45)], "#ffb04aff", e, o - 1),
        body((1.35, 1.1), "#ff8a24ff", e, o),
        belly((0.1, -0.25), (0.85, 0.45), "#ffc27aff", o + 1),
        fin("Pectoral", [(-0.05, -0.1), (-0.35, -0.35), (-0.05, -0.3)], "#ffd08aff", e, o + 1),
    ], eye=(0.32, 0.15), mouth=(0.56, -0.13)))
    # 2 striped clownfish
    e = "#1d1b1aff"
    fishes.append(fish("Clownfish", [
        tail([(-0.55, 0), (-1.0, 0.38), (-0.95, -0.38)], "#ff7a1aff", e, o - 1),
        fin("Dorsal", [(-0.4, 0.3), (-0.1, 0.56), (0.2, 0.52), (0.35, 0.3)], "#ff7a1aff", e, o - 1),
        body((1.5, 0.85), "#ff7a1aff", e, o),
        shape_obj("Stripe1", (-0.3, 0), sprite(RRECT, (0.2, 0.8), "#ffffffff", e, 0.04, o + 1, corner=0.09)),
        shape_obj("Stripe2", (0.22, 0), sprite(RRECT, (0.18, 0.74), "#ffffffff", e, 0.04, o + 1, corner=0.08)),
        fin("Pectoral", [(0.0, -0.15), (-0.28, -0.42), (0.05, -0.35)], "#ff9a4aff", e, o + 2),
    ], eye=(0.46, 0.1), mouth=(0.7, -0.1)))
    # 3 blue tang
    e = "#0d1f5cff"
    fishes.append(fish("BlueTang", [
        tail([(-0.6, 0), (-1.05, 0.42), (-0.9, 0.0), (-1.05, -0.42)], "#ffd21fff", "#7a5a00ff", o - 1),
        fin("Dorsal", [(-0.6, 0.25), (-0.2, 0.55), (0.4, 0.42), (0.5, 0.3)], "#2d5fe0ff", e, o - 1),
        body((1.55, 0.95), "#2d5fe0ff", e, o),
        shape_obj("Swoosh", (0, 0), sprite(POLY, None, "#101b3aff", order=o + 1,
                                           points=[(-0.62, 0.08), (-0.2, 0.32), (0.3, 0.22), (0.0, 0.1), (-0.35, 0.0), (-0.55, -0.15)])),
        fin("Pectoral", [(0.05, -0.12), (-0.25, -0.38), (0.1, -0.32)], "#ffd21fff", "#7a5a00ff", o + 2),
    ], eye=(0.46, 0.14), mouth=(0.72, -0.08)))
    # 4 pufferfish with spikes
    e = "#6b5510ff"
    spikes = []
    for i, a in enumerate(range(20, 360, 32)):
        ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
        spikes.append(shape_obj("Spike%d" % i, (0, 0), sprite(POLY, None, "#c99a22ff", e, 0.025, o - 1,
                                                              points=[(0.52 * ca - 0.08 * sa, 0.52 * sa + 0.08 * ca),
                                                                      (0.72 * ca, 0.72 * sa),
                                                                      (0.52 * ca + 0.08 * sa, 0.52 * sa - 0.08 * ca)])))
    fishes.append(fish("Pufferfish", spikes + [
        tail([(-0.5, 0), (-0.85, 0.3), (-0.85, -0.3)], "#e8c54eff", e, o - 2),
        body((1.15, 1.1), "#f3d35bff", e, o),
        belly((0.05, -0.28), (0.8, 0.45), "#fff3c4ff", o + 1),
        shape_obj("Spot1", (-0.25, 0.25), sprite(CIRCLE, (0.12, 0.12), "#b0861cff", order=o + 1)),
        shape_obj("Spot2", (0.0, 0.36), sprite(CIRCLE, (0.09, 0.09), "#b0861cff", order=o + 1)),
        shape_obj("Spot3", (-0.4, 0.0), sprite(CIRCLE, (0.1, 0.1), "#b0861cff", order=o + 1)),
    ], eye=(0.26, 0.14), mouth=(0.5, -0.12)))
    # 5 angelfish: tall, striped, long fins
    e = "#3b3b33ff"
    fishes.append(fish("Angelfish", [
        tail([(-0.45, 0), (-0.85, 0.35), (-0.8, -0.35)], "#e9e4c9ff", e, o - 1),
        fin("Dorsal", [(-0.35, 0.4), (-0.55, 1.15), (0.2, 0.45)], "#f1ecd2ff", e, o - 1),
        fin("Anal", [(-0.35, -0.4), (-0.55, -1.15), (0.2, -0.45)], "#f1ecd2ff", e, o - 1),
        body((1.15, 1.05), "#f4f1e1ff", e, o),
        shape_obj("Stripe1", (-0.22, 0), sprite(RRECT, (0.12, 0.92), "#2f2f2aff", order=o + 1, corner=0.05)),
        shape_obj("Stripe2", (0.12, 0), sprite(RRECT, (0.1, 0.96), "#2f2f2aff", order=o + 1, corner=0.05)),
        shape_obj("Yellow", (0.35, 0.2), sprite(ELLIPSE, (0.3, 0.2), "#ffe07080", order=o + 1)),
    ], eye=(0.3, 0.12), mouth=(0.56, -0.06)))
    # 6 green guppy with fan tail
    e = "#1d5a1dff"
    fishes.append(fish("Guppy", [
        tail([(-0.4, 0), (-0.8, 0.55), (-1.2, 0.45), (-1.25, -0.45), (-0.8, -0.55)], "#a5e34bff", e, o - 1),
        shape_obj("TailDots", (-0.95, 0.1), sprite(CIRCLE, (0.14, 0.14), "#ff9e3dff", order=o)),
        shape_obj("TailDots2", (-1.0, -0.2), sprite(CIRCLE, (0.11, 0.11), "#3db6ffff", order=o)),
        fin("Dorsal", [(-0.25, 0.3), (-0.45, 0.6), (0.1, 0.33)], "#a5e34bff", e, o - 1),
        body((1.2, 0.72), "#4cc45aff", e, o),
        belly((0.1, -0.15), (0.7, 0.3), "#c8f2b8ff", o + 1),
    ], eye=(0.34, 0.08), mouth=(0.58, -0.08)))
    # 7 purple betta with long flowing fins
    e = "#3a1563ff"
    fishes.append(fish("Betta", [
        tail([(-0.45, 0.05), (-0.9, 0.75), (-1.35, 0.55), (-1.45, -0.1), (-1.3, -0.7), (-0.85, -0.75)], "#b36ef0ff", e, o - 1),
        fin("Dorsal", [(-0.45, 0.25), (-0.75, 0.8), (-0.2, 0.75), (0.25, 0.32)], "#9b55e0ff", e, o - 1),
        fin("Anal", [(-0.4, -0.25), (-0.6, -0.95), (0.0, -0.8), (0.25, -0.3)], "#9b55e0ff", e, o - 1),
        body((1.25, 0.72), "#7a3cc8ff", e, o),
        shape_obj("Sheen", (0.0, 0.12), sprite(ELLIPSE, (0.7, 0.2), "#c9a0ff80", order=o + 1)),
    ], eye=(0.32, 0.08), mouth=(0.56, -0.06)))
    # 8 golden koi with patches and whiskers
    e = "#7a4c00ff"
    fishes.append(fish("Koi", [
        tail([(-0.65, 0), (-1.15, 0.35), (-1.05, 0.0), (-1.15, -0.35)], "#ffe08aff", e, o - 1),
        fin("Pectoral", [(0.05, -0.2), (-0.25, -0.5), (0.15, -0.38)], "#ffe9a8ff", e, o - 1),
        body((1.7, 0.8), "#ffc533ff", e, o),
        shape_obj("Patch1", (-0.3, 0.12), sprite(ELLIPSE, (0.42, 0.28), "#ffffffff", order=o + 1)),
        shape_obj("Patch2", (0.1, -0.1), sprite(ELLIPSE, (0.3, 0.22), "#ff6a1fff", order=o + 1)),
        shape_obj("Patch3", (0.45, 0.2), sprite(ELLIPSE, (0.22, 0.14), "#ff6a1fff", order=o + 1)),
        obj("Whiskers", (0, 0), [line([(0.8, -0.12), (0.95, -0.25), (1.0, -0.36)], 0.03, "#7a4c00ff", o + 1)]),
    ], eye=(0.5, 0.1), mouth=(0.78, -0.08)))
    # 9 rainbow fish with coloured scales
    e = "#1f3f6bff"
    scales = []
    cols = ["#ff7eb6ff", "#ffd84aff", "#7cf29aff", "#b69cffff", "#ffffffd0"]
    k = 0
    for sx in (-0.4, -0.15, 0.1):
        for sy in (-0.18, 0.05, 0.26):
            scales.append(shape_obj("Scale%d" % k, (sx + (0.1 if sy > 0 else 0), sy),
                                    sprite(CIRCLE, (0.16, 0.16), cols[k % len(cols)], order=o + 1)))
            k += 1
    fishes.append(fish("RainbowFish", [
        tail([(-0.55, 0), (-1.0, 0.42), (-0.92, 0.0), (-1.0, -0.42)], "#8fd4ffff", e, o - 1),
        fin("Dorsal", [(-0.4, 0.32), (-0.1, 0.62), (0.3, 0.35)], "#ff9ed1ff", e, o - 1),
        body((1.45, 0.9), "#69bff5ff", e, o),
    ] + scales, eye=(0.42, 0.12), mouth=(0.66, -0.1)))
    return fishes


def fish_names():
    return [f["name"] for f in fish_prefabs()]


def make_fish():
    for f in fish_prefabs():
        write("prefabs/Art/Fish/%s.json" % f["name"], f)


def tentacles(n, y, spread, width, color, edge, order, length=0.55):
    kids = []
    for i in range(n):
        x = -spread / 2 + spread * i / (n - 1)
        kids.append(obj("Tentacle%d" % i, (x, y), [
            sprite(CAPSULE, (width, length), color, edge, 0.04, order),
            {"type": "Animator", "states": [{"parameter": "Still", "value": False,
                                             "wiggleDegrees": 14, "wiggleRate": 0.8 + 0.15 * i}]}]))
    return kids


def enemy_face(prefix_y, order, eye_dx=0.22, scale=1.0):
    s = scale
    normal = obj("Normal", (0, 0), children=[
        shape_obj("EyeL", (-eye_dx * s, prefix_y), sprite(CIRCLE, (0.28 * s, 0.28 * s), "#ffffffff", INK, 0.03, order + 2)),
        shape_obj("EyeR", (eye_dx * s, prefix_y), sprite(CIRCLE, (0.28 * s, 0.28 * s), "#ffffffff", INK, 0.03, order + 2)),
        shape_obj("PupilL", (-eye_dx * s + 0.03, prefix_y - 0.02), sprite(CIRCLE, (0.13 * s, 0.13 * s), INK, order=order + 3)),
        shape_obj("PupilR", (eye_dx * s - 0.03, prefix_y - 0.02), sprite(CIRCLE, (0.13 * s, 0.13 * s), INK, order=order + 3)),
        obj("Brows", (0, 0), [line([(-0.38 * s, prefix_y + 0.24 * s), (-0.08 * s, prefix_y + 0.12 * s)], 0.06, INK, order + 3)]),
        obj("Brows2", (0, 0), [line([(0.38 * s, prefix_y + 0.24 * s), (0.08 * s, prefix_y + 0.12 * s)], 0.06, INK, order + 3)]),
        obj("Grin", (0, 0), [line(arc(0, prefix_y - 0.16 * s, 0.16 * s, 0.08 * s, 200, 340, 6), 0.05, INK, order + 3)]),
    ])
    sad = obj("Sad", (0, 0), active=False, children=[
        obj("XL", (0, 0), [line([(-eye_dx * s - 0.1, prefix_y + 0.1), (-eye_dx * s + 0.1, prefix_y - 0.1)], 0.06, INK, order + 3)]),
        obj("XL2", (0, 0), [line([(-eye_dx * s - 0.1, prefix_y - 0.1), (-eye_dx * s + 0.1, prefix_y + 0.1)], 0.06, INK, order + 3)]),
        obj("XR", (0, 0), [line([(eye_dx * s - 0.1, prefix_y + 0.1), (eye_dx * s + 0.1, prefix_y - 0.1)], 0.06, INK, order + 3)]),
        obj("XR2", (0, 0), [line([(eye_dx * s - 0.1, prefix_y - 0.1), (eye_dx * s + 0.1, prefix_y + 0.1)], 0.06, INK, order + 3)]),
        shape_obj("Mouth", (0, prefix_y - 0.2 * s), sprite(ELLIPSE, (0.16 * s, 0.1 * s), "#3a0f2bff", order=order + 3)),
        shape_obj("Pale", (0, prefix_y), sprite(ELLIPSE, (0.9 * s, 0.6 * s), "#ffffff30", order=order + 1)),
    ])
    return normal, sad


def make_enemies():
    o = 14
    normal, sad = enemy_face(0.1, o)
    octo = obj("Octo", (0, 0), [
        {"type": "Rigidbody2D", "gravityScale": 3, "constraints": 4},
        {"type": "CircleCollider2D", "radius": 0.55, "density": 2, "friction": 0.1},
    ], tag="Enemy", layer=10, children=tentacles(4, -0.42, 0.8, 0.2, "#8e3fb5ff", "#3d124fff", o - 1) + [
        shape_obj("Head", (0, 0.08), sprite(ELLIPSE, (1.15, 1.0), "#a04fcaff", "#3d124fff", 0.05, o)),
        shape_obj("Spot1", (-0.3, 0.35), sprite(CIRCLE, (0.14, 0.14), "#c98be6ff", order=o + 1)),
        shape_obj("Spot2", (0.33, 0.4), sprite(CIRCLE, (0.1, 0.1), "#c98be6ff", order=o + 1)),
        normal, sad])
    write("prefabs/Art/Octo.json", octo)

    normal, sad = enemy_face(0.15, o, eye_dx=0.3, scale=1.3)
    crown = shape_obj("Crown", (0, 0.95), sprite(POLY, None, "#ffcf33ff", "#7a5200ff", 0.05, o + 2,
                                                  points=[(-0.45, -0.15), (0.45, -0.15), (0.5, 0.3), (0.25, 0.08), (0.0, 0.38),
                                                          (-0.25, 0.08), (-0.5, 0.3)]))
    gem = shape_obj("Gem", (0, 0.88), sprite(CIRCLE, (0.13, 0.13), "#ff3b6bff", "#7a0020ff", 0.02, o + 3))
    boss = obj("Boss", (0, 0), [
        {"type": "Rigidbody2D", "gravityScale": 3, "constraints": 4},
        {"type": "CircleCollider2D", "radius": 0.78, "density": 2, "friction": 0.1},
    ], tag="Enemy", layer=10, children=tentacles(5, -0.6, 1.2, 0.26, "#2f6e3aff", "#0f2b14ff", o - 1, 0.7) + [
        shape_obj("Head", (0, 0.1), sprite(ELLIPSE, (1.65, 1.45), "#3f9a4eff", "#0f2b14ff", 0.06, o)),
        shape_obj("Spot1", (-0.45, 0.5), sprite(CIRCLE, (0.2, 0.2), "#7cc98aff", order=o + 1)),
        shape_obj("Spot2", (0.5, 0.45), sprite(CIRCLE, (0.14, 0.14), "#7cc98aff", order=o + 1)),
        crown, gem, normal, sad])
    write("prefabs/Art/Boss.json", boss)


def make_bowl():
    o = 26
    glass, edge = "#d2f6ffa0", "#3f9fb5ff"
    kids = [
        shape_obj("Back", (0, 0.05), sprite(RRECT, (3.8, 2.2), "#e8fbff38", order=-3, corner=0.3)),
        obj("WallL", (-2.05, -0.05), [box_collider(0.3, 2.4), sprite(RRECT, (0.3, 2.4), glass, edge, 0.05, o, corner=0.12)]),
        obj("WallR", (2.05, -0.05), [box_collider(0.3, 2.4), sprite(RRECT, (0.3, 2.4), glass, edge, 0.05, o, corner=0.12)]),
        obj("Floor", (0, -1.1), [box_collider(4.4, 0.3), sprite(RRECT, (4.4, 0.3), glass, edge, 0.05, o, corner=0.12)]),
        shape_obj("RimL", (-2.05, 1.17), sprite(CAPSULE, (0.5, 0.22), "#e9fbffff", edge, 0.04, o + 1)),
        shape_obj("RimR", (2.05, 1.17), sprite(CAPSULE, (0.5, 0.22), "#e9fbffff", edge, 0.04, o + 1)),
        shape_obj("Glint", (0, 0), sprite(POLY, None, "#ffffff60", order=o + 1,
                                          points=[(-1.75, -0.8), (-1.5, -0.8), (-1.05, 0.9), (-1.3, 0.9)])),
        shape_obj("GlintL", (-2.05, 0.1), sprite(CAPSULE, (0.07, 1.6), "#ffffffc0", order=o + 1)),
        shape_obj("Pebble1", (-1.3, -0.88), sprite(ELLIPSE, (0.4, 0.18), "#f0d9a8ff", "#9b7a45ff", 0.02, -2)),
        shape_obj("Pebble2", (1.25, -0.88), sprite(ELLIPSE, (0.5, 0.2), "#b8c7d6ff", "#6b7f94ff", 0.02, -2)),
        shape_obj("Pebble3", (0.95, -0.86), sprite(ELLIPSE, (0.26, 0.16), "#f6b8c4ff", "#a06a75ff", 0.02, -2)),
        obj("Weed", (-1.55, -0.95), children=[
            obj("Leaf1", (0, 0.35), [sprite(CAPSULE, (0.12, 0.75), "#4dbb6aff", "#1f6b35ff", 0.02, -2),
                                     {"type": "Animator", "states": [{"parameter": "Still", "value": False, "wiggleDegrees": 9, "wiggleRate": 0.5}]}]),
            obj("Leaf2", (0.15, 0.25), [sprite(CAPSULE, (0.1, 0.55), "#62cf7cff", "#1f6b35ff", 0.02, -2),
                                        {"type": "Animator", "states": [{"parameter": "Still", "value": False, "wiggleDegrees": 12, "wiggleRate": 0.7}]}]),
        ]),
        obj("Goal", (0, 0.05), [box_collider(3.7, 2.05, trigger=True), {"type": "WaterTrigger"}]),
    ]
    write("prefabs/Art/Bowl.json", obj("Bowl", (0, 0), children=kids))


def make_ground():
    kids = [
        # The sand is drawn far wider than the play area (its body stays the play area's width)
        # so a landscape window shows it reaching both edges.
        obj("Sand", (0, -8.25), [box_collider(12, 4.5), sprite(RECT, (120, 4.5), "#e5c68cff", order=-4)]),
        shape_obj("Top", (0, -6.05), sprite(CAPSULE, (120.4, 0.22), "#f3dcaaff", "#b08a4cff", 0.03, -3)),
        shape_obj("Shell", (-3.6, -6.6), sprite(POLY, None, "#ffb7a8ff", "#a35f4fff", 0.03, -3,
                                                 points=[(-0.25, -0.1), (0.25, -0.1), (0.2, 0.1), (0.0, 0.22), (-0.2, 0.1)])),
        shape_obj("Star", (3.9, -6.7), sprite(POLY, None, "#ff9d5cff", "#a0501eff", 0.03, -3,
                                               points=[(math.cos(math.radians(90 + a)) * (0.3 if i % 2 == 0 else 0.13),
                                                        math.sin(math.radians(90 + a)) * (0.3 if i % 2 == 0 else 0.13))
                                                       for i, a in enumerate(range(0, 360, 36))])),
        shape_obj("Rock1", (-4.8, -6.45), sprite(ELLIPSE, (0.9, 0.5), "#b9a37aff", "#7d6643ff", 0.03, -3)),
        shape_obj("Rock2", (4.9, -6.5), sprite(ELLIPSE, (0.7, 0.4), "#c8b48cff", "#7d6643ff", 0.03, -3)),
    ]
    write("prefabs/Art/Ground.json", obj("Ground", (0, 0), children=kids))


def make_drops():
    # Lava that cools with water: a plain lava drop with the contact rule.
    write("prefabs/Drops/LavaDrop.json", obj("LavaDrop", None, [
        {"type": "Rigidbody2D", "gravityScale": 4, "constraints": 4},
        {"type": "CircleCollider2D", "radius": 0.45, "friction": 0.2},
        {"type": "SpriteRenderer", "shape": LIQUID, "size": [1.35, 1.35], "color": "#ff5a1fff", "liquidGroup": 1, "sortingOrder": 3},
        {"type": "LavaParticle"}], layer="Lava"))
    # Water that turns to gas where it meets lava; long-lived so the pool does not shrink in play.
    write("prefabs/Drops/SteamDrop.json", obj("SteamDrop", None, [
        {"type": "Rigidbody2D", "gravityScale": 1, "constraints": 4},
        {"type": "CircleCollider2D", "radius": 0.45, "friction": 0.05},
        {"type": "DynamicParticle", "particleImages": ["~/Water", "~/Gas", "~/Lava"], "currentImage": "~/Water",
         "particleLifeTime": 200}],
        tag="DynamicParticle", layer="Water", children=[
            obj("Water", None, [sprite(LIQUID, (1.3, 1.3), "#3da9f5ff", order=3)]),
            obj("Gas", None, [{"type": "SpriteRenderer", "shape": LIQUID, "size": [1.9, 1.9], "color": "#e6fff0c0", "liquidGroup": 2, "sortingOrder": 3}],
                active=False),
            obj("Lava", None, [{"type": "SpriteRenderer", "shape": LIQUID, "size": [1.3, 1.3], "color": "#ff5a1fff", "liquidGroup": 1, "sortingOrder": 3}],
                active=False),
        ]))


def make_effects():
    write("prefabs/Effects/WaterSplash.json", obj("WaterSplash", None, [
        particle("#bfe9ffe0", "#5fb8ff00", burst=5, speed=1.8, size=0.1, life=0.35, gravity=1.2, spread=50,
                 extra={"direction": [0, 1], "destroyWhenDone": True})]))
    write("prefabs/Effects/LavaBurn.json", obj("LavaBurn", None, [
        particle("#ffd24aff", "#ff3b0000", burst=14, speed=3, size=0.14, life=0.6, gravity=0.5, look="spark",
                 extra={"destroyWhenDone": True})]))
    write("prefabs/Effects/Steam.json", obj("Steam", None, [
        particle("#f4f7f8d0", "#d8e4e800", burst=4, speed=1.2, size=0.5, life=1.1, gravity=-0.4, look="puff",
                 spread=40, size_max=0.8, extra={"direction": [0, 1], "destroyWhenDone": True})]))
    write("prefabs/Effects/Blast.json", obj("Blast", None, [
        particle("#fff0a0ff", "#ff420000", burst=36, speed=5, size=0.2, life=0.7, gravity=0.3, look="spark",
                 speed_max=8, extra={"destroyWhenDone": True})], children=[
        obj("Smoke", None, [particle("#5c5c5cc0", "#30303000", burst=10, speed=1.5, size=0.7, life=1.2, gravity=-0.2,
                                     look="puff", size_max=1.1, extra={"destroyWhenDone": True})])]))
    write("prefabs/Effects/StoneBroken.json", obj("StoneBroken", None, [
        particle("#9aa0a7ff", "#5a5e6300", burst=14, speed=3, size=0.16, life=0.7, gravity=1.5,
                 extra={"destroyWhenDone": True})]))
    write("prefabs/Effects/LavaGlow.json", obj("LavaGlow", None, [
        particle("#ffb347c0", "#ff3b0000", burst=0, speed=0.6, size=0.16, life=1.2, gravity=-0.3, look="spark",
                 loop=True, rate=4, spread=60, extra={"direction": [0, 1]})]))


def build():
    make_fish(); make_enemies(); make_bowl(); make_ground(); make_drops(); make_effects()
