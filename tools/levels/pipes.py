# The pipe levels: drag the hose's end to the funnel above the bowl. Registered at fixed numbers
# in the campaign so they keep their places when levels are added around them.
from lib import *
import campaign

HOSE, HOSE_EDGE = "#7cb342ff", "#33691eff"
METAL, METAL_EDGE = "#b0bec5ff", "#37474fff"


def px(x, y):
    """Screen pixel (top-left origin, 720 x 1280) of a world point."""
    return int(round(360 + 64 * x)), int(round(640 - 64 * y))


def drag_script(points, t0=1.5, step=0.1, note=""):
    """A press at the first point, moves through the rest, then a release."""
    steps = ["# " + note] if note else []
    x, y = px(*points[0])
    steps.append("%.2f down %d %d" % (t0, x, y))
    t = t0
    for p in points[1:]:
        t += step
        x, y = px(*p)
        steps.append("%.2f drag %d %d" % (t, x, y))
    steps.append("%.2f up" % (t + step))
    return "".join(s + "\n" for s in steps)


def path(a, b, n):
    return [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]


def tap_on_wall(x, y):
    """The hose's fixed end: a brass tap on a sand post."""
    return [wall("TapPost", x - 0.35, y - 0.6, x + 0.35, y + 1.2),
            shape_obj("Tap", (x + 0.45, y), sprite(RRECT, (0.9, 0.45), "#ffca28ff", "#8a5a00ff", 0.05, order=9, corner=0.12),
                      children=[shape_obj("Wheel", (0.0, 0.35), sprite(CIRCLE, (0.4, 0.4), "#e53935ff", "#7f0000ff", 0.05, order=10))])]


def funnel(name, x, y):
    """The connection: a metal funnel whose spout pours straight down."""
    return shape_obj(name, (x, y), sprite(POLY, None, METAL, METAL_EDGE, 0.06, order=9,
                                          points=[(-0.55, 0.35), (0.55, 0.35), (0.18, -0.3), (-0.18, -0.3)]),
                     children=[shape_obj("Spout", (0, -0.55), sprite(RECT, (0.3, 0.5), METAL, METAL_EDGE, 0.05, order=9))])


def pipe_parts(origin, end, target, outlet):
    seal = shape_obj("Seal", target, sprite(CIRCLE, (0.75, 0.75), "#00000000", "#ffd54fff", 0.12, order=13),
                     children=[shape_obj("Glow", (0, 0), sprite(CIRCLE, (0.45, 0.45), "#fff59d88", order=13))])
    seal["active"] = False
    return [
        obj("PipeOrigin", origin), obj("PipeEnd", end), obj("PipeTarget", target), obj("PipeOutlet", outlet),
        # Stream drops are made at 2.5 times their template's scale: the container brings them back
        # to the size of the other levels' drops.
        obj("PipeWater", None, scale=[0.12, 0.12, 1]),
        obj("Stream", end, [{"type": "WaterCreator", "waterParticle": "@LiquidPhysics/WaterDrop", "waterContainer": "PipeWater",
                             "_liquidType": 1, "isPipe": True}]),
        seal,
        obj("Hose", None, [{"type": "LineRenderer", "positions": [], "width": 0.38, "color": HOSE, "useWorldSpace": True,
                            "sortingOrder": 12}]),
        obj("Pipe", None, [{"type": "PipeConnector", "originPoint": "PipeOrigin", "defaultEndPoint": "PipeEnd",
                            "pointToConnect": "PipeTarget", "waterGenerator": "Stream", "waterEndPoint": "PipeOutlet",
                            "_line": "Hose", "pipeSealRef": "Seal"}]),
    ]


def boulder(name, at, radius, crack_rot):
    """A rock the hose cannot be dragged through."""
    r = shape_obj(name, at, sprite(CIRCLE, (2 * radius, 2 * radius), "#8d6e63ff", "#3e2723ff", 0.08, order=11),
                  children=[shape_obj("Crack", (0.25 * radius, 0.2 * radius),
                                      sprite(RECT, (0.08, 0.6 * radius), "#5d4037ff", order=12), rot=crack_rot)])
    r["tag"] = "IgnorePipe"
    r["components"].append({"type": "CircleCollider2D", "radius": radius, "isTrigger": True})
    return r


@campaign.campaign("Pipe: drag the hose's end onto the funnel above the bowl. A boulder hangs over the funnel "
                   "and a rock guards its left, so the hose goes under them and comes up into the funnel from below.", at=13)
def pipe_simple(n):
    origin, end, target = (-4.2, 5.2), (-3.0, 1.6), (0.0, -1.2)
    ch = tap_on_wall(-4.65, 5.2) + [
        ramp("Slope", -5.6, 0.3, -2.4, -1.6),
        boulder("Boulder", (0.0, 0.5), 1.25, 20), boulder("RockL", (-1.9, -1.0), 0.7, -25),
        funnel("Funnel", target[0], target[1] + 0.05),
    ] + pipe_parts(origin, end, target, (0.0, -2.2))
    # Down past the rock's left side, under the funnel, and up into it.
    sol = drag_script(path(end, (-3.0, -2.4), 5)[:-1] + path((-3.0, -2.4), (0.0, -2.6), 4)[:-1] +
                      path((0.0, -2.6), target, 2), note="under the rocks and up into the funnel")
    fail = drag_script(path(end, target, 8), note="straight at the funnel: the hose stops at the rock")
    return ch, sol, fail


@campaign.campaign("Pipe around the rocks: the funnel sits under a boulder, a second rock guards its left; "
                   "the hose cannot pass through either, so it goes round the right and in from there.", at=14)
def pipe_around_rock(n):
    origin, end, target = (-4.2, 5.2), (-3.0, 1.6), (1.9, -1.7)

    def rock(name, at, radius, crack_rot):
        r = shape_obj(name, at, sprite(CIRCLE, (2 * radius, 2 * radius), "#8d6e63ff", "#3e2723ff", 0.08, order=11),
                      children=[shape_obj("Crack", (0.25 * radius, 0.2 * radius),
                                          sprite(RECT, (0.08, 0.6 * radius), "#5d4037ff", order=12, ), rot=crack_rot)])
        r["tag"] = "IgnorePipe"
        r["components"].append({"type": "CircleCollider2D", "radius": radius, "isTrigger": True})
        return r

    ledge = wall("Ledge", 3.0, -2.4, 5.6, -1.9)
    ch = tap_on_wall(-4.65, 5.2) + [
        ramp("Slope", -5.6, 0.3, -2.4, -1.6),
        rock("Boulder", (1.9, -0.45), 0.95, 25), rock("RockL", (0.45, -1.6), 0.8, -30), ledge,
        funnel("Funnel", target[0], target[1] + 0.05),
    ] + pipe_parts(origin, end, target, (1.2, -2.6))
    # Over the boulder, down its right side and in from the right under it.
    sol = drag_script(path(end, (2.0, 1.4), 5)[:-1] + path((2.0, 1.4), (3.6, -0.6), 4)[:-1] +
                      path((3.6, -0.6), (3.0, -1.6), 2)[:-1] + path((3.0, -1.6), target, 3),
                      note="over the boulder, round its right side, in from the right")
    # Straight down onto the boulder: the finger stops over it, just short of the funnel.
    fail = drag_script(path(end, (1.9, 2.0), 5)[:-1] + path((1.9, 2.0), (1.9, -1.3), 5),
                       note="through the boulder: the hose stops over it and never reaches the funnel")
    return ch, sol, fail
