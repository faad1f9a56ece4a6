# Levels 15 and on: the campaign after the first lessons. Each builder takes the
# level number it is given, so the list can move when levels are added before it.
import math
from lib import *

# World: x -5.625..5.625, y -10..10; the bowl's mouth spans x -1.9..1.9 at y -3.6.


def tank(prefix, x0, x1, ybot, ytop, style=SAND):
    """Left and right walls around the inner span x0..x1 (floor is a pin)."""
    return [wall(prefix + "L", x0 - 0.3, ybot, x0, ytop, style), wall(prefix + "R", x1, ybot, x1 + 0.3, ytop, style)]


def floor_pin(name, x0, x1, y, side="R", frozen=False, extra=None):
    """A pin across a tank floor x0..x1, buried in the far wall, its ring outside the near one."""
    length = (x1 - x0) + 0.9
    if side == "R":
        return pin(name, (x0 - 0.2 + x1 + 0.7) / 2, y, length, frozen=frozen, extra=extra)
    return pin(name, (x0 - 0.7 + x1 + 0.2) / 2, y, length, angle=180, frozen=frozen, extra=extra)


def water_in(x0, x1, yfloor, rows, name="Water", gas_level=False, drop="@LiquidPhysics/WaterDrop"):
    cols = int(round((x1 - x0 - 0.3) / 0.3))
    return water_block(x0 + 0.3, yfloor + 0.3 * rows + 0.01, cols, rows, name=name, gas_level=gas_level, drop=drop)


def lava_in(x0, x1, yfloor, rows, name="Lava"):
    cols = int(round((x1 - x0 - 0.3) / 0.3))
    o = lava_block(x0 + 0.3, yfloor + 0.3 * rows + 0.01, cols, rows)
    o["name"] = name
    return o


def group(name, *children):
    return obj(name, (0, 0), children=list(children))


def funnel_to_bowl(prefix="Funnel", style=SAND, top=-0.6):
    """Two slopes that gather a falling stream into the bowl's mouth."""
    return [ramp(prefix + "L", -4.2, top, -1.2, -2.9, style=style), ramp(prefix + "R", 4.2, top, 1.2, -2.9, style=style)]


def pit(name, x0, x1, ytop=-2.6, style=SLATE, lava_eater=True):
    """A pit beside the bowl; lava that falls in is swallowed."""
    ch = [wall(name + "L", x0 - 0.3, -6.0, x0, ytop, style), wall(name + "R", x1, -6.0, x1 + 0.3, ytop + 3.0, style)]
    if lava_eater:
        ch.append(obj(name + "Eater", ((x0 + x1) / 2, -4.6), [box_collider(x1 - x0, 3.0, trigger=True), {"type": "LavaDestroyer"}]))
    ch.append(shape_obj(name + "Glow", ((x0 + x1) / 2, -5.8), sprite(RRECT, (x1 - x0, 0.3), "#5b2a1aff", "#2a120aff", 0.04, 1, corner=0.1)))
    return ch


def slant_pin(name, x_low, y_low, length, ang, side="R"):
    """A pin laid as a slope from (x_low, y_low) rising at `ang` degrees; pulled up its own axis."""
    a = math.radians(ang)
    cx, cy = x_low + math.cos(a) * length / 2, y_low + math.sin(a) * length / 2
    if side == "R":
        return pin(name, cx, cy, length, angle=ang)
    return pin(name, cx, cy, length, angle=ang + 180)


def moving_enemy(prefab, name, rest, distance, seconds, pin_name, mode=3):
    return {"include": prefab, "name": name, "position": [r3(rest[0]), r3(rest[1])],
            "components": [{"type": "Enemy", "pinLinked": pin_name, "normal": "~/Normal", "sad": "~/Sad",
                            "burnClr": "#ff4040ff"},
                           {"type": "MoveTweenAnim", "_moveMode": mode, "moveTime": seconds, "defaultValue": distance,
                            "tweenType": 21}]}


def link_chain(name, a, b, order=5):
    """A faint chain between two linked pins' rings, so the link reads at a glance."""
    n = max(3, int(math.hypot(b[0] - a[0], b[1] - a[1]) / 0.35))
    pts = [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]
    kids = [shape_obj("L%d" % i, p, sprite(CIRCLE, (0.16, 0.16), "#00000000", "#f5d76eff", 0.04, order)) for i, p in enumerate(pts)]
    return obj(name, (0, 0), children=kids)


def gas_emitter(name, pos, freeze=True):
    return obj(name, pos, [particle("#b5f08ad0", "#7fd06a40", burst=0, speed=1.2, size=0.42, life=6, gravity=0.35,
                                    look="puff", loop=True, rate=9, max_particles=60, spread=180, order=9,
                                    size_max=0.6, speed_max=1.6,
                                    extra={"collisionEnabled": True, "collidesWith": 1 | 512 | 1024, "bounce": 0.5,
                                           "shapeRadius": 0.6}),
                           {"type": "GasPoison", "freezeFish": freeze}])


def lines(*steps):
    return "".join(s + "\n" for s in steps)


CAMPAIGN = []  # (builder, idea and solution in one line)


def campaign(idea):
    def deco(f):
        CAMPAIGN.append((f, idea))
        return f
    return deco


# ---- Diverter and a lava decoy --------------------------------------------------------------
@campaign("A slanted pin sends the water into a side pit; the lava tank is a trap. Pull the slope, then the water; never the lava.")
def diverter_and_decoy(n):
    w, wt = floor_pin("Pin2", -1.65, 1.65, 3.2, side="L")
    d, dt = slant_pin("Pin1", -3.7, -0.9, 6.2, 20.0)
    lv, lvt = floor_pin("Pin3", 2.7, 4.9, 4.0)
    ch = tank("Tank", -1.65, 1.65, 2.85, 7.4) + tank("LavaTank", 2.7, 4.9, 3.65, 6.3, SLATE) + [
        water_in(-1.65, 1.65, 3.2, 12),
        lava_in(2.7, 4.9, 4.0, 6),
        w, wt, d, dt, lv, lvt,
        ramp("LavaRamp", 5.5, 3.0, 2.3, 0.9, style=SLATE),
        wall("DrainWall", -2.75, -6.0, -2.45, -2.4),
        wall("EdgeL", -5.65, -6.0, -5.35, -1.2),
    ]
    return ch, lines("# the slope first, then the water", "1.5 tap Pin1", "3.0 tap Pin2"), \
        lines("# the lava tank empties into the bowl", "1.5 tap Pin3", "2.0 tap Pin1")
