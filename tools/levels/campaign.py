# Levels 15 and on: the campaign after the first lessons. Each builder takes the
# level number it is given, so the list can move when levels are added before it.
import math
from lib import *

# World: x -5.625..5.625, y -10..10; the bowl's mouth spans x -1.9..1.9 at y -3.6.


def safe_top(x0, x1):
    """Highest a tank may reach: the top bar's corner buttons come lower than its centre."""
    return 6.3 if x0 < -3.4 or x1 > 3.4 else 7.0


def tank(prefix, x0, x1, ybot, ytop, style=SAND):
    """Left and right walls around the inner span x0..x1 (floor is a pin)."""
    ytop = min(ytop, safe_top(x0, x1))
    return [wall(prefix + "L", x0 - 0.3, ybot, x0, ytop, style), wall(prefix + "R", x1, ybot, x1 + 0.3, ytop, style)]


def floor_pin(name, x0, x1, y, side="R", frozen=False, extra=None):
    """A pin across a tank floor x0..x1, buried in the far wall, its ring outside the near one."""
    length = (x1 - x0) + 0.9
    if side == "R":
        return pin(name, (x0 - 0.2 + x1 + 0.7) / 2, y, length, frozen=frozen, extra=extra)
    return pin(name, (x0 - 0.7 + x1 + 0.2) / 2, y, length, angle=180, frozen=frozen, extra=extra)


def water_in(x0, x1, yfloor, rows, name="Water", gas_level=False, drop="@LiquidPhysics/WaterDrop"):
    rows = min(rows, int((safe_top(x0, x1) - 0.2 - yfloor) / 0.3))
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
                                    look="poison", loop=True, rate=9, max_particles=60, spread=180, order=9,
                                    size_max=0.6, speed_max=1.6,
                                    extra={"collisionEnabled": True, "collidesWith": 1 | 512 | 1024, "bounce": 0.5,
                                           "shapeRadius": 0.6}),
                           {"type": "GasPoison", "freezeFish": freeze}])


def lines(*steps):
    return "".join(s + "\n" for s in steps)


CAMPAIGN = []  # (builder, idea and solution in one line)


def campaign(idea, at=None):
    """Registers a level builder; `at` pins it to a level number (the bonus after 15, the sixth hint at 21)."""
    def deco(f):
        CAMPAIGN.append((f, idea, at))
        return f
    return deco


def ordered(first):
    """The builders numbered from `first`, those with a fixed number in their place."""
    fixed = {at: (f, idea) for f, idea, at in CAMPAIGN if at}
    free = [(f, idea) for f, idea, at in CAMPAIGN if not at]
    out, n = [], first
    while free or fixed:
        if n in fixed:
            out.append(fixed.pop(n))
        elif free:
            out.append(free.pop(0))
        else:  # too few levels to reach a fixed number: close the gap
            out.append(fixed.pop(min(fixed)))
        n += 1
    return out


# ---- Diverter and a lava decoy --------------------------------------------------------------
NECK = -0.4  # inner ends of the neck under the water tank (at x = NECK and -NECK)


@campaign("A slanted pin sends the water into a side pit; the lava tank is a trap. Pull the slope, then the water; never the lava.")
def diverter_and_decoy(n):
    w, wt = floor_pin("Pin2", -1.65, 1.65, 3.2, side="L")
    d, dt = slant_pin("Pin1", -3.7, -0.9, 6.2, 20.0)
    lv, lvt = floor_pin("Pin3", 2.3, 3.9, 4.0)
    ch = tank("Tank", -1.65, 1.65, 2.85, 7.4) + tank("LavaTank", 2.3, 3.9, 3.65, 6.3, SLATE) + [
        water_in(-1.65, 1.65, 3.2, 12),
        lava_in(2.3, 3.9, 4.0, 8),
        w, wt, d, dt, lv, lvt,
        ramp("LavaRamp", 5.5, 3.0, 2.3, 0.9, style=SLATE),
        wall("DrainWall", -2.75, -6.0, -2.45, -2.4),
        wall("EdgeL", -5.65, -6.0, -5.35, -1.2),
        # A neck under the tank: the water takes long enough that lava let out beside it
        # reaches the fish first, so pulling everything at once loses.
        ramp("NeckL", -1.7, 2.85, NECK, 2.4), ramp("NeckR", 1.7, 2.85, -NECK, 2.4),
    ]
    return ch, lines("# the slope first, then the water", "1.5 tap Pin1", "3.0 tap Pin2"), \
        lines("# the lava tank empties into the bowl", "1.5 tap Pin3", "2.0 tap Pin1")


# ---- Bonus: three tanks against the clock ---------------------------------------------------
def creeping_boss(name, start_x, rest_x, y, seconds):
    """A boss that walks to the cave from the first pull on: the level's own clock. Its link is
    a hidden pin that takes no taps; each tank pin sets it going (`clock_link`)."""
    clock = obj(name + "Clock", (start_x, y), [{"type": "PinPuller", "_pinType": 0, "targetPoint": name + "ClockTarget",
                                                "isPinFreezed": True}])
    boss = moving_enemy("prefabs/Art/Boss.json", name, (rest_x, y), start_x - rest_x, seconds, name + "Clock")
    return [clock, obj(name + "ClockTarget", (start_x, y)), boss]


@campaign("Bonus round: three tanks over a funnel, any order wins, but the first pin sets the boss creeping towards "
          "the cave: tap the tanks one after another before it gets there.", at=16)
def three_tanks(n):
    ch = []
    waters = []
    for i, (x0, x1, side) in enumerate(((-4.0, -2.2, "L"), (-0.9, 0.9, "L"), (2.2, 4.0, "R"))):
        # Any tank pin starts the boss (sets its hidden pin out, never back).
        p, t = floor_pin("Pin%d" % (i + 1), x0, x1, 3.0 + 0.9 * (i % 2), side=side,
                         extra={"pinToFreez": "BossClock", "freezPinToOrigin": False})
        ch += tank("Tank%d" % (i + 1), x0, x1, 2.65 + 0.9 * (i % 2), 6.2 + 0.9 * (i % 2)) + [p, t]
        waters.append(water_in(x0, x1, 3.0 + 0.9 * (i % 2), 8, name="Water%d" % (i + 1)))
    ch += [group("Water", *waters)] + funnel_to_bowl(top=1.2)
    ch += [wall("Shelf", 2.5, -3.35, 5.6, -3.05, SLATE)] + creeping_boss("Boss", 4.75, 0.4, -2.25, 6.5) + \
        [boss_zone("BossZone", 0, -3.5, 4.8, 5.0)]
    return ch, lines("# any order, as fast as you can", "1.5 tap Pin1", "2.0 tap Pin2", "2.5 tap Pin3"), \
        lines("# too slow: the boss reaches the cave first", "1.5 tap Pin1", "6.0 tap Pin2")


# ---- Stone breaks the glass roof ------------------------------------------------------------
def stone_glass_roof(n):
    w, wt = floor_pin("Pin2", -1.65, 1.65, 3.0, side="L")
    s, st = pin("Pin1", 3.6, 2.1, 1.7)
    roof = glass_pane("GlassRoof", 0.3, -2.6, 5.6, 0.3)
    roof["rotation"] = -12
    ch = tank("Tank", -1.65, 1.65, 2.65, 7.0) + tank("Chute", 2.95, 4.25, 1.75, 4.2, SLATE) + [
        water_in(-1.65, 1.65, 3.0, 11),
        stone("Stone", (3.6, 2.8), radius=0.45),
        w, wt, s, st,
        ramp("StoneRamp", 4.6, 1.2, 1.6, -0.8, style=SLATE),
        roof,
    ] + pit("Pit", 3.3, 5.3, ytop=-3.4, lava_eater=False)
    return ch, lines("# the stone breaks the roof, then the water", "1.5 tap Pin1", "4.0 tap Pin2"), None


@campaign("A slanted glass roof shields the bowl and sheds water into a pit. A slanted pin under the stone "
          "would roll it into the pit: pull that first, then drop the stone to break the roof, then the water.")
def stone_glass_roof_deflected(n):
    w, wt = floor_pin("Pin2", -1.65, 1.65, 3.0, side="L")
    s, st = pin("Pin1", 3.6, 2.1, 1.7)
    # The deflector lies under the chute, falling to the right: a stone let go onto it rolls off
    # into the pit. Its ring is at its upper end, clear of the chute.
    a = math.radians(-30.0)
    length = 2.8
    hx, hy = 2.6, 1.7
    d, dt = pin("Pin3", hx + math.cos(a) * length / 2, hy + math.sin(a) * length / 2, length, angle=150.0)
    roof = glass_pane("GlassRoof", 0.3, -2.6, 5.6, 0.3)
    roof["rotation"] = -12
    ch = tank("Tank", -1.65, 1.65, 2.65, 7.0) + tank("Chute", 2.95, 4.25, 2.5, 4.2, SLATE) + [
        water_in(-1.65, 1.65, 3.0, 11),
        stone("Stone", (3.6, 2.8), radius=0.45),
        w, wt, s, st, d, dt,
        ramp("StoneRamp", 4.1, 0.2, 1.6, -1.1, style=SLATE),
        roof,
    ] + pit("Pit", 3.3, 5.3, ytop=-3.4, lava_eater=False)
    return ch, lines("# the slanted pin first, then the stone breaks the roof, then the water",
                     "1.5 tap Pin3", "2.5 tap Pin1", "5.0 tap Pin2"), None


# ---- An octopus linked to the water pin, lava to stop it ------------------------------------
@campaign("The octopus walks to the fish once the water pin is out. Burn it with the lava first, then free the water; "
          "of the two lava tanks only the one over its shelf reaches it, the other pours into the bowl.")
def octo_lava(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    lv, lvt = floor_pin("Pin2", 2.4, 4.0, 2.0)
    octo = moving_enemy("prefabs/Art/Octo.json", "Octo", (0.6, -2.45), 2.6, 0.7, "Pin1")
    # A second lava tank beside the first hangs over the bowl: only the one over the shelf burns
    # the octopus.
    dl, dlt = floor_pin("Pin3", -0.1, 1.3, 2.0, side="L")
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 2.4, 4.0, 1.65, 4.2, SLATE) + \
        tank("LavaTank2", -0.1, 1.3, 1.65, 4.2, SLATE) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(2.4, 4.0, 2.0, 5),
        lava_in(-0.1, 1.3, 2.0, 5, name="Lava2"),
        w, wt, lv, lvt, dl, dlt,
        ramp("RampL", -5.3, 2.6, -1.3, -1.8),
        wall("Shelf", 2.3, -3.35, 5.6, -3.05, SLATE),
        wall("Lip", 2.3, -3.1, 2.5, -2.85, SLATE),
        octo,
    ]
    return ch, lines("# lava on the octopus first, then the water", "1.5 tap Pin2", "5.0 tap Pin1"), \
        lines("# the other lava tank pours into the bowl", "1.5 tap Pin3")


# ---- Linked pins (opens with the sixth hint) ------------------------------------------------
@campaign(at=21, idea="Linked pins: the water pin is chained to the lava gate over the bowl. Pour the small tank on the lava first (it turns to steam), then pull the water.")
def linked_lava(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L", extra={"linkPin": "Pin2"})
    # The gate is padlocked: only the chain moves it. A gate of its own to tap would let a tap
    # right after the water pin push it back in, and everything at once would win.
    g, gt = pin("Pin2", 1.15, -2.5, 2.5, frozen=True)
    q, qt = floor_pin("Pin3", 0.1, 1.7, 2.2)
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 0.1, 1.7, -2.85, 0.4, SLATE) + \
        tank("SmallTank", 0.1, 1.7, 1.85, 5.6) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(0.1, 1.7, -2.5, 5),
        water_block(0.4, 5.4, 5, 10, name="Quench"),
        w, wt, g, gt, q, qt,
        ramp("RampL", -5.3, 2.6, -1.35, -1.85),
    ]
    # Each half of the chain hangs from its pin: pulled apart, the halves leave with the pins
    # instead of staying drawn between two empty places.
    a, b = (-4.75, 3.6), (2.85, -2.5)
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    for holder, name, ends in ((w, "ChainA", (a, mid)), (g, "ChainB", (mid, b))):
        # In the pin's own frame: the water pin is turned half round (its ring on the left).
        at, turn = holder["position"], math.radians(holder.get("rotation", 0))
        c, s = math.cos(turn), math.sin(turn)
        local = [((x - at[0]) * c + (y - at[1]) * s, (y - at[1]) * c - (x - at[0]) * s) for x, y in ends]
        holder["children"].append(link_chain(name, *local))
    return ch, lines("# quench the lava, then the linked water pin", "1.5 tap Pin3", "6.0 tap Pin1"), \
        lines("# the water pin also opens the lava gate", "1.5 tap Pin1")


def over_bowl(hazard, x0=0.1, x1=1.7, top=0.2, name="Pin2", side="R"):
    """A closed hazard chamber hanging right over the bowl; its floor pin drops it on the fish."""
    g, gt = floor_pin(name, x0, x1, -2.5, side=side)
    ch = tank("Hazard", x0, x1, -2.85, top, SLATE) + [g, gt, wall("HazardTop", x0 - 0.3, top - 0.3, x1 + 0.3, top, SLATE)]
    if hazard == "lava":
        ch.append(lava_in(x0, x1, -2.5, 5))
    else:
        ch.append(gas_emitter("Gas", ((x0 + x1) / 2, -1.4 + (top - 0.2) / 2)))
    return ch


def gas_emitter(name, pos, freeze=True):
    return obj(name, pos, [particle("#b5f08ad0", "#7fd06a40", burst=0, speed=1.2, size=0.42, life=6, gravity=1.0,
                                    look="poison", loop=True, rate=24, max_particles=90, spread=180, order=9,
                                    size_max=0.6, speed_max=1.6,
                                    extra={"collisionEnabled": True, "collidesWith": 1 | 512 | 1024, "bounce": 0.5,
                                           "shapeRadius": 0.6}),
                           {"type": "GasPoison", "freezeFish": freeze}])


# ---- Diverter under the water, gas over the bowl -------------------------------------------
@campaign("Gas hangs over the bowl and a slope sends the water into a pit. Pull the slope, then the water; never the gas.")
def divert_gas(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 4.2, side="L")
    d, dt = slant_pin("Pin3", -3.7, 0.2, 5.0, 24.0)
    ch = tank("Tank", -1.65, 1.65, 3.85, 7.6) + [
        water_in(-1.65, 1.65, 4.2, 11, gas_level=True),
        w, wt, d, dt,
        ramp("Guide", -2.2, -0.6, -0.6, -2.2),
        wall("DrainWall", -2.75, -6.0, -2.45, -1.3),
        wall("EdgeL", -5.65, -6.0, -5.35, 0.0),
    ] + over_bowl("gas", x0=0.3, x1=1.8)
    return ch, lines("# the slope first, then the water", "1.5 tap Pin3", "3.0 tap Pin1"), \
        lines("# the gas chamber opens on the fish", "1.5 tap Pin2")


# ---- Octopus and thorns behind a diverter -------------------------------------------------
def octo_thorns_divert(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 3.6, side="L")
    d, dt = slant_pin("Pin2", -3.7, -0.9, 6.2, 20.0)
    s, st = pin("Pin3", 3.35, -3.15, 2.7)
    octo = moving_enemy("prefabs/Art/Octo.json", "Octo", (0.2, -2.45), 2.7, 0.6, "Pin1")
    ch = tank("Tank", -1.65, 1.65, 3.25, 7.6) + [
        water_in(-1.65, 1.65, 3.6, 12),
        w, wt, d, dt, s, st,
        wall("DrainWall", -2.75, -6.0, -2.45, -2.4),
        wall("EdgeL", -5.65, -6.0, -5.35, -1.2),
        wall("PitWall", 2.3, -6.0, 2.6, -3.75, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, -3.75, SLATE),
        thorns("Thorns", 2.7, 5.3, -5.55),
        octo,
    ]
    return ch, lines("# octopus on the thorns, the slope, then the water", "1.5 tap Pin3", "3.0 tap Pin2", "4.5 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin2", "2.0 tap Pin1")


@campaign("Three in order: the slope that wastes the water into the thorn pit is also the boss's way there. "
          "Drop the boss onto it, let it slide onto the thorns, then pull the slope, then the water.")
def boss_slide_thorns(n):
    w, wt = floor_pin("Pin1", -4.4, -2.2, 3.6, side="R")
    f, ft = pin("Pin3", 3.35, 0.9, 2.2)
    d, dt = slant_pin("Pin2", -2.9, -2.0, 7.3, 14.0)
    boss = moving_enemy("prefabs/Art/Boss.json", "Boss", (0.3, 1.9), 2.8, 0.8, "Pin1")
    ch = tank("Tank", -4.4, -2.2, 3.25, 7.0) + [
        water_in(-4.4, -2.2, 3.6, 10),
        w, wt, f, ft, d, dt,
        ramp("RampL", -5.3, 2.9, -1.6, 0.9),
        wall("PitWall", -2.75, -6.0, -2.45, -2.4, SLATE),
        wall("PitEdge", -5.65, -6.0, -5.35, -1.2, SLATE),
        thorns("Thorns", -5.3, -2.8, -5.55),
        boss,
        boss_zone("BossZone", 0, -3.95, 4.6, 4.1),
    ]
    return ch, lines("# the boss slides down the slope onto the thorns, then the slope, then the water",
                     "1.5 tap Pin3", "5.0 tap Pin2", "6.0 tap Pin1"), \
        lines("# the slope pulled first: the boss drops beside the cave and walks in", "1.5 tap Pin2", "2.5 tap Pin3", "4.0 tap Pin1")


# ---- Lava over the bowl, a diverter, water from the right ---------------------------------
@campaign("Mirror of the gas level with lava: pull the slope that throws the water into the pit, then the water; the lava gate over the bowl is the trap.")
def divert_lava(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 4.2, side="R")
    d, dt = slant_pin("Pin2", 3.7, 0.2, 5.0, 156.0, side="R")
    ch = tank("Tank", -1.65, 1.65, 3.85, 7.6) + [
        water_in(-1.65, 1.65, 4.2, 11),
        w, wt, d, dt,
        ramp("Guide", 2.2, -0.6, 0.6, -2.2),
        wall("DrainWall", 2.45, -6.0, 2.75, -1.3),
        wall("EdgeR", 5.35, -6.0, 5.65, 0.0),
    ] + over_bowl("lava", x0=-1.8, x1=-0.3, name="Pin3", side="L")
    return ch, lines("# the slope first, then the water", "1.5 tap Pin2", "3.0 tap Pin1"), \
        lines("# the lava gate opens on the fish", "1.5 tap Pin3")


# ---- A boss from the left, lava down a long zigzag -----------------------------------------
@campaign("The boss walks into the cave when the water pin is out. The lava crawls down a long zigzag to burn it: wait until it gets there, then the water. The bomb hangs over the bowl, not over the boss.")
def boss_lava(n):
    w, wt = floor_pin("Pin1", 1.9, 4.3, 3.6)
    lv, lvt = floor_pin("Pin2", -1.2, 0.2, 5.0, side="L")
    # A bomb looks like the way to beat a boss, but this one hangs over the bowl.
    b, bt = pin("Pin3", 0.9, 1.0, 1.6)
    boss = moving_enemy("prefabs/Art/Boss.json", "Boss", (-0.4, -0.95), 3.0, 1.0, "Pin1", mode=2)
    ch = tank("WaterTank", 1.9, 4.3, 3.25, 7.4) + tank("LavaTank", -1.2, 0.2, 4.65, 7.0, SLATE) + [
        water_in(1.9, 4.3, 3.6, 11),
        lava_in(-1.2, 0.2, 5.0, 5),
        w, wt, lv, lvt, b, bt,
        wall("BayL", 0.0, 1.0, 0.3, 2.6, SLATE), wall("BayR", 1.5, 1.35, 1.8, 2.6, SLATE),
        bomb("Bomb", (0.9, 1.7), gravity=5),
        ramp("RampR", 5.3, 2.6, 1.3, -1.8),
        # A neck under the water tank: the bowl fills slowly, so the bomb pulled after the
        # water still lands first.
        ramp("NeckL", 1.6, 3.25, 2.6, 2.8), ramp("NeckR", 4.6, 3.25, 3.6, 2.8),
        ramp("ZigA", 1.2, 4.4, -2.0, 3.3, style=SLATE),
        ramp("ZigB", -1.7, 2.8, -4.5, 1.4, style=SLATE),
        wall("EdgeL", -5.65, 0.0, -5.35, 2.8, SLATE),
        ramp("ZigC", -5.3, 0.8, -3.7, -0.1, style=SLATE),
        wall("Shelf", -5.6, -2.05, -2.6, -1.75, SLATE),
        wall("Lip", -2.8, -1.8, -2.6, -1.5, SLATE),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ]
    return ch, lines("# lava on the boss, wait for it, then the water", "1.5 tap Pin2", "7.0 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin1")


def plank_gate_tank(stone_pin="Pin1", guide=((3.2, 0.0), (1.75, -3.0))):
    """A tank whose right side is a plank gate; a stone dropped on the plank knocks it into its slot."""
    p1, t1 = pin(stone_pin, 0.55, 5.85, 1.6)
    return [
        wall("TankL", -2.9, 0.6, -2.6, 5.0),
        wall("TankFloor", -2.9, 0.6, 0.3, 0.9),
        wall("SlotL", 0.0, -2.9, 0.3, 0.9),
        wall("SlotR", 0.8, -2.9, 1.1, 0.55),
        wall("SlotBottom", 0.0, -3.2, 1.1, -2.9),
        wood_plank("Plank", 0.55, 2.75, 0.3, 3.7),
        wall("ChuteL", -0.25, 5.5, 0.05, 7.2, SLATE), wall("ChuteR", 1.05, 5.5, 1.35, 7.2, SLATE),
        stone("Stone", (0.55, 6.5), radius=0.42),
        p1, t1,
        ramp("Guide", guide[0][0], guide[0][1], guide[1][0], guide[1][1]),
    ]


def plank_gate_left(stone_pin="Pin1"):
    """The plank gate mirrored: the tank on the right, its plank on the left side, the guide
    on the left running down into the bowl."""
    p1, t1 = pin(stone_pin, -0.55, 5.85, 1.6, angle=180)
    return [
        wall("TankR", 2.6, 0.6, 2.9, 5.0),
        wall("TankFloor", -0.3, 0.6, 2.9, 0.9),
        wall("SlotR", -0.3, -2.9, 0.0, 0.9),
        wall("SlotL", -1.1, -2.9, -0.8, 0.55),
        wall("SlotBottom", -1.1, -3.2, 0.0, -2.9),
        wood_plank("Plank", -0.55, 2.75, 0.3, 3.7),
        wall("ChuteL", -1.35, 5.5, -1.05, 7.0, SLATE), wall("ChuteR", -0.05, 5.5, 0.25, 7.0, SLATE),
        stone("Stone", (-0.55, 6.5), radius=0.42),
        p1, t1,
    ]


# ---- Plank gate and a lava trap --------------------------------------------------------------
@campaign("Knock the plank gate down with the stone; the lava hangs right over the bowl under the tank, so leave its pin alone.")
def plank_lava(n):
    ch = plank_gate_left() + [water_block(0.05, 4.36, 9, 12),
                              ramp("Guide", -3.4, 0.3, -1.75, -3.0)] + over_bowl("lava", x0=0.4, x1=1.7, top=0.2)
    return ch, lines("# the stone knocks the plank down", "1.5 tap Pin1"), \
        lines("# the lava drops on the fish", "1.5 tap Pin2")


def plank_gate_high(stone_pin="Pin1", dx=1.0, dy=0.6):
    """The plank gate of `plank_gate_tank` moved by (dx, dy), its chute cut short below the top bar."""
    p1, t1 = pin(stone_pin, 0.55 + dx, 5.85 + dy, 1.6)
    return [
        wall("TankL", -2.9 + dx, 0.6 + dy, -2.6 + dx, 5.0 + dy),
        wall("TankFloor", -2.9 + dx, 0.6 + dy, 0.3 + dx, 0.9 + dy),
        wall("SlotL", 0.0 + dx, -2.9 + dy, 0.3 + dx, 0.9 + dy),
        wall("SlotR", 0.8 + dx, -2.9 + dy, 1.1 + dx, 0.55 + dy),
        wall("SlotBottom", 0.0 + dx, -3.2 + dy, 1.1 + dx, -2.9 + dy),
        wood_plank("Plank", 0.55 + dx, 2.75 + dy, 0.3, 3.7),
        wall("ChuteL", -0.25 + dx, 5.5 + dy, 0.05 + dx, 7.0, SLATE), wall("ChuteR", 1.05 + dx, 5.5 + dy, 1.35 + dx, 7.0, SLATE),
        stone("Stone", (0.55 + dx, 6.5 + dy), radius=0.42),
        p1, t1,
    ]


# ---- Plank gate with a stone that must wait --------------------------------------------------
@campaign("The water from the plank gate lands on a pin that throws it into the pit: pull that pin before the stone opens the gate. The pin in the tank's floor only drains the water away.")
def plank_divert(n):
    dx = -1.4
    d, dt = pin("Pin2", 1.35, -0.3, 3.7, angle=-20)
    drain, drt = floor_pin("Pin3", -2.6 + dx, -1.4 + dx, 1.35, side="L")
    gate = [o for o in plank_gate_high(dx=dx) if o["name"] != "TankFloor"]
    ch = gate + [
        wall("TankFloor", -1.4 + dx, 1.2, 0.3 + dx, 1.5),
        water_block(-2.35 + dx, 4.96, 9, 12), d, dt, drain, drt,
        wall("PitWall", 2.3, -6.0, 2.6, -1.5, SLATE), wall("EdgeR", 5.35, -6.0, 5.65, 0.5, SLATE),
        wall("DrainL", -3.0 + dx, -6.0, -2.7 + dx, 1.2, SLATE), wall("DrainR", -1.3 + dx, -6.0, -1.0 + dx, 1.0, SLATE),
    ]
    return ch, lines("# clear the throw-away pin, then drop the stone", "1.5 tap Pin2", "3.0 tap Pin1"), None


def button_gate_tank(stone_pin="Pin1"):
    """A tank whose left side is a metal gate; a stone on the red button lets the gate drop."""
    p1, t1 = pin(stone_pin, -3.8, 3.3, 1.6, angle=180)
    gate = obj("Gate", (-0.55, 2.75), [
        {"type": "Rigidbody2D", "bodyType": 1, "constraints": 5, "gravityScale": 2},
        box_collider(0.3, 3.7, friction=0),
        sprite(RRECT, (0.3, 3.7), "#9aa7b4ff", "#2b3540ff", 0.05, 7, corner=0.06)],
        children=[shape_obj("Bolt%d" % i, (0, y), sprite(CIRCLE, (0.1, 0.1), "#4b5866ff", order=8)) for i, y in
                  enumerate((-1.4, 0, 1.4))])
    button = obj("Button", (-3.8, 0.95), [
        box_collider(1.0, 0.3),
        sprite(RRECT, (1.0, 0.34), "#e53935ff", "#6a0f0dff", 0.05, 6, corner=0.15),
        {"type": "TriggerButton", "buttonPressed": "~/Pressed", "bodyToActive": "Gate"}],
        children=[obj("Pressed", (0, 0), [sprite(RRECT, (1.0, 0.14), "#7cb342ff", "#2e4d12ff", 0.05, 6, corner=0.06)],
                      active=False),
                  shape_obj("Base", (0, -0.22), sprite(RRECT, (1.3, 0.16), "#5d6470ff", "#262a31ff", 0.04, 6, corner=0.06))])
    return [
        wall("TankR", 2.6, 0.6, 2.9, 5.0),
        wall("TankFloor", -0.3, 0.6, 2.9, 0.9),
        wall("SlotR", -0.3, -2.9, 0.0, 0.9),
        wall("SlotL", -1.1, -2.9, -0.8, 0.55),
        wall("SlotBottom", -1.1, -3.2, 0.0, -2.9),
        gate,
        wall("Shelf", -4.9, 0.5, -2.7, 0.8, SLATE),
        wall("ChuteL", -4.75, 3.0, -4.45, 5.0, SLATE), wall("ChuteR", -3.15, 3.0, -2.85, 5.0, SLATE),
        stone("Stone", (-3.8, 3.95), radius=0.42),
        button, p1, t1,
        ramp("Guide", -3.2, 0.0, -1.75, -3.0),
    ]


def button_gate_right(stone_pin="Pin1"):
    """`button_gate_tank` mirrored: the button and the stone on the right, the gate on the
    tank's right side, the guide on the right running down into the bowl."""
    p1, t1 = pin(stone_pin, 3.8, 3.3, 1.6)
    gate = obj("Gate", (0.55, 2.75), [
        {"type": "Rigidbody2D", "bodyType": 1, "constraints": 5, "gravityScale": 2},
        box_collider(0.3, 3.7, friction=0),
        sprite(RRECT, (0.3, 3.7), "#9aa7b4ff", "#2b3540ff", 0.05, 7, corner=0.06)],
        children=[shape_obj("Bolt%d" % i, (0, y), sprite(CIRCLE, (0.1, 0.1), "#4b5866ff", order=8)) for i, y in
                  enumerate((-1.4, 0, 1.4))])
    button = obj("Button", (3.8, 0.95), [
        box_collider(1.0, 0.3),
        sprite(RRECT, (1.0, 0.34), "#e53935ff", "#6a0f0dff", 0.05, 6, corner=0.15),
        {"type": "TriggerButton", "buttonPressed": "~/Pressed", "bodyToActive": "Gate"}],
        children=[obj("Pressed", (0, 0), [sprite(RRECT, (1.0, 0.14), "#7cb342ff", "#2e4d12ff", 0.05, 6, corner=0.06)],
                      active=False),
                  shape_obj("Base", (0, -0.22), sprite(RRECT, (1.3, 0.16), "#5d6470ff", "#262a31ff", 0.04, 6, corner=0.06))])
    return [
        wall("TankL", -2.9, 0.6, -2.6, 5.0),
        wall("TankFloor", -2.9, 0.6, 0.3, 0.9),
        wall("SlotL", 0.0, -2.9, 0.3, 0.9),
        wall("SlotR", 0.8, -2.9, 1.1, 0.55),
        wall("SlotBottom", 0.0, -3.2, 1.1, -2.9),
        gate,
        wall("Shelf", 2.7, 0.5, 4.9, 0.8, SLATE),
        wall("ChuteL", 2.85, 3.0, 3.15, 5.0, SLATE), wall("ChuteR", 4.45, 3.0, 4.75, 5.0, SLATE),
        stone("Stone", (3.8, 3.95), radius=0.42),
        button, p1, t1,
        ramp("Guide", 3.2, 0.0, 1.75, -3.0),
    ]


# ---- Button gate and gas over the bowl -------------------------------------------------------
@campaign("The stone on the button opens the tank; gas waits over the bowl under the tank. Drop the stone; leave the gas shut.")
def button_gas(n):
    ch = button_gate_right() + [water_block(-2.15, 4.36, 9, 12, gas_level=True)] + \
        over_bowl("gas", x0=-1.85, x1=-0.35, top=0.3, side="L")
    return ch, lines("# the stone presses the button", "1.5 tap Pin1"), \
        lines("# the gas chamber opens on the fish", "1.5 tap Pin2")


def bomb_neck(tank_pin="Pin1", neck_pin="Pin2", bomb_pin="Pin4"):
    """Bomb A waits in a dry chimney beside the water; bomb B plugs the neck below. A dropped
    on B sets both off; water that reaches B first cushions A and the pair never meets."""
    p1, t1 = pin(tank_pin, -0.85, 4.4, 2.7, angle=180)
    pa, ta = pin(bomb_pin, 1.35, 4.0, 1.6)
    p2, t2 = pin(neck_pin, 0.4, -0.2, 2.0)
    return [
        wall("TankL", -1.95, 4.05, -1.65, 7.6), wall("Divider", 0.15, 3.65, 0.45, 7.6), wall("TankR", 1.65, 3.65, 1.95, 6.0),
        water_block(-1.35, 7.35, 5, 10),
        bomb("BombA", (0.95, 4.6), gravity=10),
        ramp("FunnelL", -1.95, 3.5, -0.8, 1.0), ramp("FunnelR", 1.95, 3.5, 0.8, 1.0),
        wall("NeckL", -0.95, -0.4, -0.65, 1.3), wall("NeckR", 0.65, -0.4, 0.95, 1.3),
        bomb("BombB", (0, 0.4)),
        p1, t1, pa, ta, p2, t2,
    ]


def box_walls(prefix, x0, x1, ybot, ytop, style=SAND):
    return tank(prefix, x0, x1, ybot, ytop, style)


# ---- Bombs and lava ------------------------------------------------------------------------
@campaign("Drop bomb A on bomb B to clear the neck, open it, then the water (water first cushions the bombs). The lava on the right must stay put.")
def bombs_lava(n):
    lv, lvt = floor_pin("Pin3", 2.6, 4.0, 1.4)
    ch = bomb_neck() + tank("LavaTank", 2.6, 4.0, 1.05, 3.4, SLATE) + [
        lava_in(2.6, 4.0, 1.4, 5), lv, lvt,
        ramp("LavaRamp", 4.6, 0.6, 1.3, -2.0, style=SLATE),
    ]
    return ch, lines("# bomb A on bomb B, then the neck, then the water", "1.5 tap Pin4", "3.5 tap Pin2", "4.5 tap Pin1"), \
        lines("# the neck opened first drops the bomb on the fish", "1.5 tap Pin2")


def swing_floor(name, hinge_x, y, length, target_rot=270):
    """A hinged pin lying left of its hinge; a tap swings it down out of the way."""
    sw = obj(name, (hinge_x, y), [
        {"type": "Rigidbody2D", "bodyType": 1},
        box_collider(length, 0.3, offset=(length / 2, 0)),
        {"type": "PinPullerType2", "targetPoint": name + "Target"}],
        children=[obj("Bar", (length / 2, 0), children=pin_visual(length - 0.1)[:2]), hinge((0, 0))],
        rot=180, tag="Pin")
    return [sw, obj(name + "Target", (hinge_x, y), rot=target_rot)]


def swing_hopper():
    """The hopper over the lava basin. Its left wall reaches down to the basin's: the floor
    swings open from the left, and water that overflows the basin there would splash past
    the bowl; over the right wall it falls into the bowl."""
    left, right = tank("Hopper", -1.55, 1.6, -0.9, 3.6)
    return [wall("HopperL", -1.85, -1.35, -1.55, 3.6), right]


def swing_basin(dx, yh=0.6, half=0.6, lava_rows=6, basin_side="R", floor_y=-2.3):
    """A swing hopper (floor hinged on the right, Pin1) over a narrow, deep lava basin (floor
    pin Pin2), `dx` from the middle: the water reaches the lava only at its top, so the basin
    takes a while to turn to steam. A funnel between them brings the water to the basin."""
    b, bt = floor_pin("Pin2", -half + dx, half + dx, floor_y, side=basin_side)
    return [wall("HopperL", -1.85 + dx, yh - 0.75, -1.55 + dx, yh + 4.2),
            wall("HopperR", 1.6 + dx, yh + 0.3, 1.9 + dx, yh + 4.2),
            ramp("FunnelL", -1.7 + dx, yh - 0.7, -half - 0.15 + dx, yh - 1.6),
            ramp("FunnelR", 1.5 + dx, yh - 0.9, half + 0.15 + dx, yh - 1.6)] + \
        tank("Basin", -half + dx, half + dx, floor_y - 0.35, yh - 1.5, SLATE) + [
        water_block(-1.3 + dx, yh + 3.9, 10, 12),
        lava_in(-half + dx, half + dx, floor_y, lava_rows),
        b, bt,
    ] + swing_floor("Pin1", 1.75 + dx, yh, 3.3)


# ---- Swing floor and a lava basin ----------------------------------------------------------
@campaign("Swing the hopper open so the water quenches the lava in the basin; the deep lava takes a while to turn to steam. Only then open the basin: the guide takes it into the bowl.")
def swing_quench(n):
    # The basin pin's ring sits left of the basin, clear of the swung-down bar.
    ch = swing_basin(-2.6, yh=2.0, basin_side="L", floor_y=-1.3) + [
        ramp("Guide", -4.6, -2.0, -1.4, -3.3),
        wall("EdgeL", -5.65, -6.0, -5.35, -2.0),
    ]
    return ch, lines("# swing the hopper open, wait for the steam, then the basin", "1.5 tap Pin1", "7.0 tap Pin2"), \
        lines("# the basin pin lets the lava out", "1.5 tap Pin2")


def drag_floor(name, cx, y, length, reach):
    """A tank floor the finger drags sideways (`reach` units to the right) along its groove."""
    drag, _ = pin(name, cx, y, length)
    drag["components"][3].update({"_pinType": 1, "targetPoint": name + "End", "dragOrig": name + "Start", "dragEnd": name + "End"})
    return [groove(name + "Groove", cx - length / 2 - 0.2, cx + length / 2 + reach, y), drag,
            obj(name + "Start", (cx, y)), obj(name + "End", (cx + reach, y))]


def drag_script(x, y, px):
    hx, hy = px_top(x, y)
    return ["3.5 down %d %d" % (hx, hy), "3.6 drag %d %d" % (hx + px // 3, hy), "3.7 drag %d %d" % (hx + 2 * px // 3, hy),
            "3.8 drag %d %d" % (hx + px, hy), "3.9 up"]


# ---- Drag the floor, after the diverter ----------------------------------------------------
@campaign("Drag the tank floor open with the finger; the slope right under it throws the water into the pit, so pull the slope first. The lava in the bowl's corner is a trap.")
def drag_divert(n):
    d, dt = slant_pin("Pin2", 3.6, 1.4, 4.6, 166.0)
    ch = tank("WaterTank", -0.5, 1.9, 2.9, 6.8) + [
        water_in(-0.5, 1.9, 3.25, 11),
        d, dt,
        wall("PitWall", 2.45, -6.0, 2.75, 0.8, SLATE),
        wall("EdgeR", 5.35, -6.0, 5.65, 1.6, SLATE),
    ] + drag_floor("Pin1", 0.7, 3.25, 3.0, 2.9) + over_bowl("lava", x0=-1.8, x1=-0.6, top=-0.8, name="Pin3", side="L")
    sol = ["# the slope first, then drag the floor open", "1.5 tap Pin2"] + drag_script(0.7 + 1.5 + 0.44, 3.25, 170)
    return ch, lines(*sol), lines("# the lava drops on the fish", "1.5 tap Pin3")


# ---- A padlocked water pin ----------------------------------------------------------------
@campaign("The water pin is padlocked; the lava gate over the bowl holds the key. Quench the lava with the small tank, then open the gate: it unlocks the water.")
def padlock_quench(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L", frozen=True)
    g, gt = pin("Pin2", 1.15, -2.5, 2.5, extra={"pinToFreez": "Pin1"})
    q, qt = floor_pin("Pin3", 0.1, 1.7, 2.2)
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 0.1, 1.7, -2.85, 0.4, SLATE) + \
        tank("SmallTank", 0.1, 1.7, 1.85, 5.6) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(0.1, 1.7, -2.5, 5),
        water_block(0.4, 5.4, 5, 10, name="Quench"),
        w, wt, g, gt, q, qt,
        ramp("RampL", -5.3, 2.6, -1.35, -1.85),
    ]
    # The chain hangs from the gate: pulled, the gate takes it along and the padlock is free.
    g["children"].append(link_chain("KeyChain", (2.85, -2.5), (-2.3, 3.6)) | {"position": [-1.15, 2.5]})
    return ch, lines("# quench the lava, then the gate unlocks the water", "1.5 tap Pin3", "6.0 tap Pin2"), \
        lines("# the gate drops the lava on the fish", "1.5 tap Pin2")


# ---- Boss, bomb and a diverter --------------------------------------------------------------
@campaign("Three in order: the bomb rolls down the long slope onto the boss, so the slope must stay until the bomb is past; then pull the slope, which would throw the water onto the boss's ledge, then the water.")
def boss_bomb_divert(n):
    w, wt = floor_pin("Pin1", -1.2, 1.2, 3.9)
    # The slope carries the bomb to the boss and would carry the water there too.
    d, dt = slant_pin("Pin2", 2.6, 0.0, 7.15, 153.43)
    b, bt = floor_pin("Pin3", -3.8, -2.7, 4.45, side="L")
    boss = moving_enemy("prefabs/Art/Boss.json", "Boss", (0.4, -0.95), 3.0, 1.0, "Pin1")
    ch = tank("Tank", -1.2, 1.2, 3.55, 7.0) + tank("BombBay", -3.8, -2.7, 4.1, 5.9, SLATE) + [
        water_in(-1.2, 1.2, 3.9, 10),
        w, wt, d, dt, b, bt,
        bomb("Bomb", (-3.25, 5.0)),
        wall("Shelf", 2.6, -2.05, 5.6, -1.75, SLATE),
        wall("Lip", 2.6, -1.8, 2.8, -1.3, SLATE),
        wall("EdgeR", 5.35, -1.8, 5.65, 1.5, SLATE),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ]
    return ch, lines("# the bomb down the slope onto the boss, the slope, then the water", "1.5 tap Pin3", "5.5 tap Pin2", "7.0 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin1")


def lava_trap(x0, x1, yfloor, ramp_from, ramp_to, name="PinL", rows=6):
    """A lava tank whose pin pours it down a slope into the bowl: a trap to leave alone."""
    p, t = floor_pin(name, x0, x1, yfloor)
    return tank("TrapTank", x0, x1, yfloor - 0.35, yfloor + 2.4, SLATE) + [
        lava_in(x0, x1, yfloor, rows), p, t,
        ramp("TrapRamp", ramp_from[0], ramp_from[1], ramp_to[0], ramp_to[1], style=SLATE)]


# ---- Plank, slope and a lava trap ----------------------------------------------------------
@campaign("Four pins: clear the throw-away pin, then drop the stone on the plank; the lava tank is a trap.")
def plank_divert_lava(n):
    d, dt = pin("Pin2", 2.45, -1.0, 3.2, angle=-25)
    lv, lvt = floor_pin("Pin3", 2.4, 4.0, 3.4)
    ch = plank_gate_tank() + [water_block(-2.35, 4.36, 9, 12), d, dt,
                              wall("DrainWall", 3.3, -6.0, 3.6, -3.0), wall("EdgeR", 5.35, -6.0, 5.65, -2.0)] + \
        tank("LavaTank", 2.4, 4.0, 3.05, 5.6, SLATE) + [lava_in(2.4, 4.0, 3.4, 6), lv, lvt]
    return ch, lines("# clear the throw-away pin, then drop the stone", "1.5 tap Pin2", "5.5 tap Pin1"), \
        lines("# the lava runs down the guide", "1.5 tap Pin2", "2.0 tap Pin3")


# ---- Button gate and a lava trap -----------------------------------------------------------
@campaign("The stone on the button opens the tank; the lava tank on the right pours straight into the bowl.")
def button_lava(n):
    ch = button_gate_tank() + [water_block(-0.25, 4.36, 9, 12)] + \
        lava_trap(3.4, 4.6, 0.2, (5.2, -0.3), (1.4, -2.2))
    return ch, lines("# the stone presses the button", "1.5 tap Pin1"), \
        lines("# the lava runs into the bowl", "1.5 tap PinL")


# ---- Bombs, with gas waiting -----------------------------------------------------------------
@campaign("Bomb A rolls down the funnel onto bomb B in the neck and the pair clears it; then open the neck, then the water (water first cushions the bombs). The gas chamber beside the bowl poisons the fish if opened.")
def bombs_gas(n):
    a, at = floor_pin("Pin4", -3.6, -2.6, 5.2, side="L")
    nk, nkt = pin("Pin2", -0.45, -0.2, 2.1, angle=180)
    w, wt = floor_pin("Pin1", -0.1, 2.1, 4.5)
    g, gt = floor_pin("Pin3", 1.3, 2.7, -1.0)
    ch = tank("BombBay", -3.6, -2.6, 4.85, 6.3, SLATE) + tank("Tank", -0.1, 2.1, 4.15, 7.0) + [
        water_in(-0.1, 2.1, 4.5, 12),
        bomb("BombA", (-3.1, 5.7), gravity=3),
        ramp("FunnelL", -3.7, 4.2, -0.8, 1.3), ramp("FunnelR", 2.6, 3.8, 0.8, 1.3),
        wall("NeckL", -0.95, -0.4, -0.65, 1.3), wall("NeckR", 0.65, -0.4, 0.95, 1.3),
        bomb("BombB", (0.0, 0.4)),
        a, at, nk, nkt, w, wt, g, gt,
    ] + tank("GasTank", 1.3, 2.7, -1.35, 1.0, SLATE) + [
        wall("GasTop", 1.0, 0.7, 3.0, 1.0, SLATE),
        gas_emitter("Gas", (2.0, 0.0)),
        ramp("GasRamp", 3.1, -1.5, 1.4, -2.7, style=SLATE),
    ]
    return ch, lines("# bomb A on bomb B, then the neck, then the water", "1.5 tap Pin4", "4.0 tap Pin2", "5.0 tap Pin1"), \
        lines("# the neck opened first drops the bomb on the fish", "1.5 tap Pin2")


# ---- Swing hopper, basin and a lava trap -----------------------------------------------------
@campaign("The swing hopper and its deep lava basin on the right: swing it open, wait for the steam, then open the basin. The lava tank on the left runs straight into the bowl.")
def swing_quench_trap(n):
    ch = swing_basin(2.4, yh=0.9, basin_side="L") + [
        ramp("Guide", 4.6, -3.0, 1.5, -3.4),
        wall("EdgeR", 5.35, -6.0, 5.65, -2.0),
    ] + lava_trap(-4.4, -3.0, 3.2, (-4.9, 2.6), (-1.3, -1.4), name="Pin3", rows=5)
    return ch, lines("# swing the hopper open, wait for the steam, then the basin", "1.5 tap Pin1", "7.0 tap Pin2"), \
        lines("# the lava tank runs into the bowl", "1.5 tap Pin3")


# ---- Drag floor high on the left, a slope right under it, a lava trap ----------------------
@campaign("The slope right under the tank throws the water into the narrow pit on the left: pull it, then drag the floor open. The lava tank on the right is a trap.")
def drag_divert_lava(n):
    d, dt = slant_pin("Pin2", -4.7, 1.8, 3.4, 24.0, side="L")
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 6.3) + [
        water_in(-4.0, -1.6, 3.6, 11),
        d, dt,
        wall("PitWall", -4.3, -6.0, -4.0, 1.2, SLATE),
        wall("EdgeL", -5.65, -6.0, -5.35, 1.2, SLATE),
        ramp("Guide", -3.9, 1.2, -1.3, -0.9),
    ] + drag_floor("Pin1", -2.8, 3.6, 3.0, 2.9) + lava_trap(1.0, 2.2, -0.5, (2.7, -1.0), (0.9, -2.5), name="Pin3", rows=4)
    sol = ["# the slope first, then drag the floor open", "1.5 tap Pin2"] + drag_script(-2.8 + 1.5 + 0.44, 3.6, 170)
    return ch, lines(*sol), lines("# the lava runs into the bowl", "1.5 tap Pin3")


# ---- Octopus and a bomb down two slopes -----------------------------------------------------
@campaign("The octopus walks into the bowl as soon as the water pin is out. The bomb takes the long way down two slopes to reach it: wait until it has blown the octopus up, then free the water.")
def octo_bomb(n):
    w, wt = floor_pin("Pin1", -0.4, 1.8, 3.6)
    # The bomb bay stays below the top bar's left corner (the gift button).
    b, bt = floor_pin("Pin2", -3.4, -2.4, 5.15)
    octo = moving_enemy("prefabs/Art/Octo.json", "Octo", (-0.6, -2.45), 2.6, 0.6, "Pin1", mode=2)
    ch = tank("WaterTank", -0.4, 1.8, 3.25, 7.0) + tank("BombBay", -3.4, -2.4, 4.8, 6.35, SLATE) + [
        water_in(-0.4, 1.8, 3.6, 11),
        # A light bomb: it rolls slowly, so the wait for the blast is long enough to see.
        bomb("Bomb", (-2.9, 5.75), gravity=0.4),
        w, wt, b, bt,
        # A neck under the tank: the water comes slowly, and the octopus is quicker.
        ramp("NeckL", -0.45, 3.25, 0.25, 2.8), ramp("NeckR", 1.85, 3.25, 1.15, 2.8),
        ramp("Zig1", -1.9, 3.8, -4.2, 3.1, style=SLATE),
        ramp("Zig2", -5.4, 2.3, -4.3, 0.0, style=SLATE),
        wall("EdgeL", -5.65, -3.35, -5.35, 3.2, SLATE),
        wall("Shelf", -5.6, -3.35, -2.3, -3.05, SLATE),
        # Keeps the bomb from bouncing off the octopus into the bowl; the octopus walks under it.
        wall("Guard", -2.3, -1.75, -2.0, 0.3, SLATE),
        octo,
    ]
    return ch, lines("# bomb the octopus, wait for the blast, then the water", "1.5 tap Pin2", "8.0 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- Glass roof, stone and a lava trap -----------------------------------------------------
@campaign("The glass roof sheds water and lava alike. Break it with the stone, then free the water; after that the lava tank is deadly.")
def stone_glass_lava(n):
    n_ch, sol, _ = stone_glass_roof(n)
    n_ch += lava_trap(-4.0, -2.8, 3.0, (-4.6, 2.4), (-1.4, -1.9), name="Pin3", rows=5)
    return n_ch, sol, lines("# the stone breaks the roof, then the lava", "1.5 tap Pin1", "4.0 tap Pin3")


# ---- Boss, lava and a diverter -------------------------------------------------------------
@campaign("Four pins: pour the lava on the boss, pull the slope that throws the water into the pit, then the water, once the boss is gone. The lava in the bowl's corner is a trap.")
def boss_lava_divert(n):
    w, wt = floor_pin("Pin1", -1.9, 0.3, 4.0, side="L")
    d, dt = slant_pin("Pin3", -4.0, 1.6, 4.9, 15.0)
    lv, lvt = floor_pin("Pin2", 2.2, 3.4, 4.4, side="L")
    boss = moving_enemy("prefabs/Art/Boss.json", "Boss", (0.4, -0.95), 3.0, 1.0, "Pin1")
    ch = tank("Tank", -1.9, 0.3, 3.65, 7.0) + tank("LavaTank", 2.2, 3.4, 4.05, 6.3, SLATE) + [
        water_in(-1.9, 0.3, 4.0, 10),
        lava_in(2.2, 3.4, 4.4, 4),
        # The lava takes the long way: down the ramp, back off the slope at the edge, along the ledge.
        ramp("LavaRamp", 2.0, 3.5, 4.4, 2.3, style=SLATE),
        ramp("LavaBack", 5.5, 3.0, 4.4, 0.3, style=SLATE),
        w, wt, d, dt, lv, lvt,
        wall("PitWall", -2.75, -6.0, -2.45, 1.0, SLATE),
        wall("EdgeL", -5.65, -6.0, -5.35, 2.0, SLATE),
        wall("Shelf", 2.6, -2.05, 5.6, -1.75, SLATE),
        wall("Lip", 2.6, -1.8, 2.8, -1.4, SLATE),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ] + over_bowl("lava", x0=0.75, x1=1.8, top=0.6, name="Pin4")
    return ch, lines("# lava on the boss, the slope, then the water", "1.5 tap Pin2", "4.0 tap Pin3", "5.5 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin3", "2.0 tap Pin1")


# ---- Finale: octopus, thorns, slope and a lava trap ----------------------------------------
@campaign("Finale, four pins and one trap: octopus on the thorns, the slope, then the water; the lava tank above the slope must stay shut.")
def finale(n):
    ch, sol, fail = octo_thorns_divert(n)
    ch += lava_trap(3.0, 4.0, 2.2, (4.8, 1.6), (1.5, -2.1), name="Pin4", rows=5)
    return ch, sol, fail
