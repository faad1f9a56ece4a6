# The twelve hand-built levels, their solution and fail scripts.
import math
from lib import *

LEVELS = {}
SCRIPTS = {}


def common():
    return [{"include": "prefabs/Art/Ground.json"}, dict({"include": "prefabs/Art/Bowl.json"}, position=[0, -4.75])]


def box(prefix, x0, x1, ybot, ytop, style=SAND, t=0.3):
    """Left and right walls around the inner span x0..x1."""
    return [wall(prefix + "L", x0 - t, ybot, x0, ytop, style), wall(prefix + "R", x1, ybot, x1 + t, ytop, style)]


def level(n, children, solution, fail=None, note=""):
    LEVELS[n] = {"name": "Level%d" % n, "comment": note, "children": common() + children}
    SCRIPTS[n] = (solution, fail)


def lines(*steps):
    return "".join(s + "\n" for s in steps)


# ---- Level 1: one tap ---------------------------------------------------------------------
def l1():
    p, t = pin("Pin1", 0.25, 0.8, 4.2)
    ch = box("Tank", -1.65, 1.65, 0.45, 5.0) + [
        water_block(-1.35, 4.41, 10, 12),
        p, t,
    ]
    level(1, ch, lines("# one tap frees the water", "1.5 tap Pin1"), note="Water only: one pin holds the water above the bowl.")


# ---- Level 2: two pins in the right order --------------------------------------------------
def l2():
    # The stone first: it rolls down two short slopes and breaks the glass lid over the bowl.
    # Water let out before the lid breaks pools on it and runs off its ends, past the bowl, so
    # pulling both at once loses; the stone's way is short and in plain view.
    p1, t1 = pin("Pin1", 3.0, 3.75, 1.7)
    p2, t2 = pin("Pin2", -0.25, 0.8, 4.2, angle=180)
    ch = box("Tank", -1.65, 1.65, 0.45, 5.0) + box("Chute", 2.3, 3.7, 3.4, 5.2, SLATE) + [
        water_block(-1.35, 4.41, 10, 12),
        stone("Stone", (3.0, 4.45)),
        p1, t1, p2, t2,
        ramp("Run1", 1.95, 2.2, 4.1, 0.85, style=SLATE),
        wall("RunEdge", 5.35, -1.3, 5.65, 2.4, SLATE),
        ramp("Run2", 5.35, -0.6, 2.1, -2.95, style=SLATE),
        glass_pane("GlassLid", 0, -3.3, 4.6, 0.3),
    ]
    level(2, ch, lines("# the stone breaks the lid, then the water", "1.5 tap Pin1", "4.0 tap Pin2"),
          note="Order of two pins: the stone must break the glass lid over the bowl before the water comes; "
               "water let out first runs off the lid.")


# ---- Level 3: keep lava away ---------------------------------------------------------------
def l3():
    p1, t1 = pin("Pin1", -3.0, 3.3, 3.5, angle=180)
    # The lava hangs right over the bowl: its pin drops it straight onto the fish.
    p2, t2 = pin("Pin2", 1.15, -2.5, 2.5)
    ch = box("WaterTank", -4.5, -1.9, 2.95, 6.3) + box("LavaTank", 0.1, 1.7, -2.85, -0.3, SLATE) + [
        water_block(-4.3, 6.11, 8, 10),
        lava_block(0.3, -0.69, 5, 6),
        p1, t1, p2, t2,
        # A neck under the tank lets the water out a little at a time: the bowl fills slowly
        # enough that the lava pulled after the water still reaches the fish first.
        ramp("NeckL", -4.55, 2.75, -3.6, 2.3), ramp("NeckR", -1.85, 2.75, -2.8, 2.3),
        ramp("RampL", -5.3, 2.25, -1.35, -1.85),
    ]
    level(3, ch, lines("# free the water, leave the lava", "1.5 tap Pin1"), lines("# the lava pin drops lava on the fish", "1.5 tap Pin2"),
          note="Water and lava: the lava hangs over the bowl, so only the water pin is safe.")


# ---- Level 4: water turns to gas on lava ---------------------------------------------------
def l4():
    p1, t1 = pin("Pin1", 0.25, 4.45, 4.2)
    # Tray floor slopes down to the right; its handle sticks out through the upper left wall.
    ang = -24.0
    L = 4.4
    fl = (-2.15, 2.55)  # upper left end of the floor
    fr = (fl[0] + math.cos(math.radians(ang)) * L, fl[1] + math.sin(math.radians(ang)) * L)
    cx, cy = (fl[0] + fr[0]) / 2, (fl[1] + fr[1]) / 2
    p3, t3 = pin("Pin3", cx, cy, L, angle=ang + 180)
    # The gate at the low end lets the lava out towards the pit.
    gx = fr[0] - 0.05
    p2, t2 = pin("Pin2", gx, fr[1] + 1.05, 2.0, angle=90)
    ch = box("Tank", -1.65, 1.65, 4.1, 7.8) + [
        water_block(-1.35, 7.16, 10, 9, drop="@Drops/SteamDrop"),
        obj("Lava", (-1.45, 3.35), [{"type": "ParticleGenerator", "particlesState": 2, "rows": 3, "columns": 8}]),
        wall("TrayL", -2.45, 1.9, -2.15, 3.9, SLATE),
        p1, t1, p3, t3, p2, t2,
        ramp("Chute", gx + 0.1, fr[1] - 0.45, 4.2, -1.2, style=SLATE),
        wall("PitWall", 2.3, -6.0, 2.6, -2.6, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, 0.5, SLATE),
        obj("Pit", (4.0, -4.5), [box_collider(2.7, 3.0, trigger=True), {"type": "LavaDestroyer"}]),
        shape_obj("PitGlow", (3.98, -5.8), sprite(RRECT, (2.6, 0.3), "#5b2a1aff", "#2a120aff", 0.04, 1, corner=0.1)),
    ]
    level(4, ch, lines("# drain the lava, open the tray, then the water", "1.5 tap Pin2", "6.0 tap Pin3", "6.6 tap Pin1"),
          lines("# opening the tray first drops the lava on the fish", "1.5 tap Pin3"),
          note="Water turns to gas where it meets lava: empty the lava tray into the pit before the water comes.")


# ---- Level 5: poison gas ---------------------------------------------------------------------
def gas_emitter(name, pos, rate=9, gravity=0.35, max_particles=60):
    return obj(name, pos, [particle("#b5f08ad0", "#7fd06a40", burst=0, speed=1.2, size=0.42, life=6, gravity=gravity,
                                    look="poison", loop=True, rate=rate, max_particles=max_particles, spread=180, order=9,
                                    size_max=0.6, speed_max=1.6,
                                    extra={"collisionEnabled": True, "collidesWith": 1 | 512 | 1024, "bounce": 0.5,
                                           "shapeRadius": 0.6}),
                           {"type": "GasPoison", "freezeFish": True}])


def l5():
    p1, t1 = pin("Pin1", -3.0, 3.3, 3.5, angle=180)
    # The gas chamber sits right over the bowl: opening it poisons the fish at once.
    p2, t2 = pin("Pin2", 1.15, -2.5, 2.5)
    ch = box("WaterTank", -4.5, -1.9, 2.95, 6.3) + box("GasTank", 0.1, 1.7, -2.85, 0.2, SLATE) + [
        wall("GasTop", -0.2, -0.1, 2.0, 0.2, SLATE),
        water_block(-4.3, 6.11, 8, 10, gas_level=True),
        gas_emitter("Gas", (0.9, -1.4), rate=24, gravity=1.0, max_particles=90),
        p1, t1, p2, t2,
        # Level 3's neck, a little narrower: gas is slower than lava to reach the fish.
        ramp("NeckL", -4.55, 2.75, -3.58, 2.3), ramp("NeckR", -1.85, 2.75, -2.82, 2.3),
        ramp("RampL", -5.3, 2.25, -1.35, -1.85),
    ]
    level(5, ch, lines("# only the water pin", "1.5 tap Pin1"), lines("# letting the gas out poisons the fish", "1.5 tap Pin2"),
          note="Poison gas in a chamber over the bowl; the fish is held in place. Only the water pin is safe.")


# ---- Level 6: stone smashes glass ----------------------------------------------------------
def l6():
    p2, t2 = pin("Pin2", 0.25, 1.95, 4.2)
    # The stone takes the long way down, a run of three slopes: water let out before it lands
    # pools on the lid and runs off its ends, past the bowl.
    p1, t1 = pin("Pin1", -4.3, 4.85, 1.7)
    ch = box("Tank", -1.65, 1.65, 1.6, 6.1) + box("Chute", -5.0, -3.6, 4.5, 6.3, SLATE) + [
        water_block(-1.35, 5.42, 10, 12),
        stone("Stone", (-4.3, 5.55)),
        p1, t1, p2, t2,
        ramp("Run1", -5.4, 4.0, -3.1, 2.55, style=SLATE),
        ramp("Run2", -1.95, 1.2, -4.1, -0.15, style=SLATE),
        wall("RunEdge", -5.65, -1.3, -5.35, 1.4, SLATE),
        ramp("Run3", -5.35, -1.3, -2.1, -2.95, style=SLATE),
        glass_pane("GlassLid", 0, -3.3, 4.6, 0.3),
    ]
    level(6, ch, lines("# the stone takes the long way to the lid; once it breaks, the water", "1.5 tap Pin1", "6.5 tap Pin2"),
          note="A stone smashes the glass lid over the bowl, but it takes the long way down: wait for it to land before the water.")


# ---- Level 7: stone drops a plank ----------------------------------------------------------
def drain(prefix, x0, x1, ytop):
    """A walled drain on the sand beside the bowl: water that falls in is lost. Its wall on the
    bowl's side is the lower one."""
    left_h, right_h = (ytop + 1.2, ytop) if x1 < 0 else (ytop, ytop + 1.2)
    return [wall(prefix + "Wall", x1, -6.0, x1 + 0.3, right_h), wall(prefix + "Edge", x0 - 0.3, -6.0, x0, left_h),
            shape_obj(prefix, ((x0 + x1) / 2, -5.85), sprite(RRECT, (x1 - x0, 0.3), "#3b2f25ff", "#1d1712ff", 0.04, 1, corner=0.1))] + \
        [shape_obj(prefix + "Grate%d" % i, (x0 + (x1 - x0) * (i + 0.5) / 4, -5.85), sprite(RECT, (0.08, 0.3), "#8a7b6bff", order=1))
         for i in range(4)]


def l7():
    p1, t1 = pin("Pin1", 0.55, 5.85, 1.6)
    # The tank's floor is a pin too, and the obvious one to pull; but under it a slope runs to the
    # drain: only the plank lets the water out towards the bowl.
    p2, t2 = pin("Pin2", -1.55, 0.75, 3.5, angle=180)
    ch = [
        wall("TankL", -2.9, 0.9, -2.6, 5.0),
        wall("SlotL", 0.0, -2.9, 0.3, 0.9),
        wall("SlotR", 0.8, -2.9, 1.1, 0.55),
        wall("SlotBottom", 0.0, -3.2, 1.1, -2.9),
        wood_plank("Plank", 0.55, 2.75, 0.3, 3.7),
        water_block(-2.35, 4.36, 9, 12),
        wall("ChuteL", -0.25, 5.5, 0.05, 7.2, SLATE), wall("ChuteR", 1.05, 5.5, 1.35, 7.2, SLATE),
        stone("Stone", (0.55, 6.5), radius=0.42),
        p1, t1, p2, t2,
        ramp("DrainSlope", -0.1, 0.2, -3.4, -1.9, style=SLATE),
        ramp("Guide", 3.2, 0.0, 1.75, -3.0),
    ] + drain("Drain", -5.35, -2.75, -2.4)
    level(7, ch, lines("# drop the stone on the plank, leave the floor", "1.5 tap Pin1"),
          note="A stone knocks the plank gate down into its slot; the tank's floor pin only pours the water into the drain.")


# ---- Level 8: stone presses a button --------------------------------------------------------
def l8():
    p1, t1 = pin("Pin1", -3.8, 3.3, 1.6, angle=180)
    # The tank's right wall is a pin, the obvious one to pull; it only lets the water run off to
    # the drain.
    p2, t2 = pin("Pin2", 2.75, 2.85, 3.9, angle=90)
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
    ch = [
        wall("TankFloor", -0.3, 0.6, 2.9, 0.9),
        wall("SlotR", -0.3, -2.9, 0.0, 0.9),
        wall("SlotL", -1.1, -2.9, -0.8, 0.55),
        wall("SlotBottom", -1.1, -3.2, 0.0, -2.9),
        gate,
        water_block(-0.25, 4.36, 9, 12),
        wall("Shelf", -4.9, 0.5, -2.7, 0.8, SLATE),
        wall("ChuteL", -4.75, 3.0, -4.45, 5.0, SLATE), wall("ChuteR", -3.15, 3.0, -2.85, 5.0, SLATE),
        stone("Stone", (-3.8, 3.95), radius=0.42),
        button, p1, t1, p2, t2,
        ramp("Guide", -3.2, 0.0, -1.75, -3.0),
        ramp("DrainSlope", 2.75, 0.35, 4.3, -1.0, style=SLATE),
    ] + drain("Drain", 3.2, 5.35, -1.6)
    level(8, ch, lines("# the stone presses the button, the gate drops; leave the wall", "1.5 tap Pin1"),
          note="A stone presses a button that releases the gate of the water tank; its wall pin only lets the water run off to the drain.")


# ---- Level 9: bombs ------------------------------------------------------------------------
def l9():
    import campaign
    # The lesson of the paired bombs (with a hint): bomb B plugs the neck under the water's
    # slope; bomb A rolls down into the neck onto it and both go off. Water let in first pools
    # over B and cushions A, so the pair never meets. A lone bomb C under the slope falls on the fish.
    w, wt = campaign.floor_pin("Pin1", -3.9, -1.7, 3.2, side="L")
    a, at = pin("Pin2", 1.8, 3.35, 1.6)
    c, ct = pin("Pin3", -1.75, -0.45, 1.6, angle=180)
    ch = campaign.tank("WaterTank", -3.9, -1.7, 2.85, 6.3) + [
        water_in_tank(-3.9, -1.7, 3.2, 9),
        w, wt,
        ramp("WaterRamp", -4.3, 2.5, -0.85, 1.3),
        wall("NeckL", -0.95, -0.4, -0.65, 1.15), wall("NeckR", 0.65, -0.4, 0.95, 1.6),
        wall("ThroatL", -0.65, -0.4, -0.3, -0.1), wall("ThroatR", 0.3, -0.4, 0.65, -0.1),
        bomb("BombB", (0, 0.25)),
        wall("ChimneyL", 0.9, 3.15, 1.2, 4.9, SLATE), wall("ChimneyR", 2.4, 3.15, 2.7, 4.9, SLATE),
        bomb("BombA", (1.8, 4.0), gravity=10),
        a, at,
        ramp("ARamp", 2.7, 2.9, 0.95, 1.7, style=SLATE),
        wall("BayL", -2.55, -0.8, -2.25, 0.7, SLATE),
        bomb("BombC", (-1.55, 0.1)),
        c, ct,
        ramp("CRamp", -2.2, -2.0, -1.05, -2.7, style=SLATE),
    ]
    level(9, ch, lines("# drop bomb A on bomb B, then the water", "1.5 tap Pin2", "3.5 tap Pin1"),
          lines("# the lone bomb falls on the fish", "1.5 tap Pin3"),
          note="Paired bombs clear each other: drop bomb A on bomb B in the neck before the water comes (water first cushions them); the lone bomb C falls on the fish.")


def water_in_tank(x0, x1, yfloor, rows):
    import campaign
    return campaign.water_in(x0, x1, yfloor, rows)


# ---- Level 10: an enemy ----------------------------------------------------------------------
def moving_enemy(prefab, name, rest, distance, seconds, pin_name):
    return {"include": prefab, "name": name, "position": [r3(rest[0]), r3(rest[1])],
            "components": [{"type": "Enemy", "pinLinked": pin_name, "normal": "~/Normal", "sad": "~/Sad",
                            "burnClr": "#ff4040ff"},
                           {"type": "MoveTweenAnim", "_moveMode": 3, "moveTime": seconds, "defaultValue": distance,
                            "tweenType": 21}]}


def l10():
    p1, t1 = pin("Pin1", -3.35, 2.9, 3.3)
    p2, t2 = pin("Pin2", 3.35, -3.15, 2.7)
    # Lava hangs over the bowl, as on level 3: its pin is the trap.
    p3, t3 = pin("Pin3", 0.95, 1.3, 2.4)
    octo = moving_enemy("prefabs/Art/Octo.json", "Octo", (0.2, -2.45), 2.7, 0.6, "Pin1")
    ch = box("WaterTank", -4.9, -2.1, 2.55, 6.3) + box("LavaTank", -0.2, 1.6, 0.95, 3.3, SLATE) + [
        water_block(-4.7, 6.11, 9, 11),
        lava_block(0.0, 2.6, 5, 4),
        p1, t1, p2, t2, p3, t3,
        ramp("RampL", -5.5, 1.85, -1.15, -1.8),
        wall("PitWall", 2.3, -6.0, 2.6, -3.75, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, -3.75, SLATE),
        thorns("Thorns", 2.7, 5.3, -5.55),
        octo,
    ]
    level(10, ch, lines("# drop the octopus on the thorns, then the water; leave the lava", "1.5 tap Pin2", "3.5 tap Pin1"),
          lines("# the water pin also lets the octopus go", "1.5 tap Pin1"),
          note="The octopus walks to the fish while the water pin is out: drop it on the thorns first. The lava over the bowl stays shut.")
    return octo


# ---- Level 11: a boss --------------------------------------------------------------------
def l11():
    p1, t1 = pin("Pin1", -3.05, 2.9, 3.3, angle=180)
    # The bomb takes two slopes to reach the boss: the water let out before it lands wakes the
    # boss too early.
    p2, t2 = pin("Pin2", 4.2, 5.2, 1.6, angle=180)
    # Poison gas over the cave, as on level 5: its pin is the trap.
    p3, t3 = pin("Pin3", 0.15, 0.25, 2.5)
    boss = moving_enemy("prefabs/Art/Boss.json", "Boss", (0.4, -0.95), 3.6, 1.4, "Pin1")
    ch = box("WaterTank", -4.5, -1.8, 2.55, 6.3) + box("BombBay", 3.6, 4.8, 4.85, 6.3, SLATE) + \
        box("GasTank", -0.9, 0.7, -0.1, 2.2, SLATE) + [
        wall("GasTop", -1.2, 1.9, 1.0, 2.2, SLATE),
        gas_emitter("Gas", (-0.1, 1.0), rate=24, gravity=2.5, max_particles=70),
        water_block(-4.25, 6.11, 9, 11),
        p1, t1, p2, t2, p3, t3,
        ramp("RampL", -5.5, 1.85, -1.15, -1.8),
        wall("Shelf", 2.6, -2.05, 5.6, -1.75, SLATE),
        bomb("Bomb", (4.2, 5.85)),
        ramp("BombRun1", 4.9, 4.0, 2.65, 2.95, style=SLATE),
        wall("BombStop", 1.1, 1.8, 1.4, 3.6, SLATE),
        ramp("BombRun2", 1.4, 2.0, 3.25, 1.15, style=SLATE),
        wall("BombStop2", 4.65, 0.5, 4.95, 2.3, SLATE),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ]
    level(11, ch, lines("# the bomb takes two slopes to the boss; once it blows, the water; leave the gas", "1.5 tap Pin2", "5.5 tap Pin1"),
          lines("# the water pin wakes the boss", "1.5 tap Pin1"),
          note="A boss walks into the fish's region when the water pin is out: bomb it first, and wait: the bomb takes two slopes to reach it. The gas over the cave stays shut.")
    return boss


# ---- Level 12: drag, swing and path --------------------------------------------------------
def l12():
    # Drag pin: the floor of the tank, dragged right through the wall.
    drag, _ = pin("Pin1", -3.45, 2.55, 3.3)
    comp = drag["components"][3]
    comp.update({"_pinType": 1, "targetPoint": "Pin1End", "dragOrig": "Pin1Start", "dragEnd": "Pin1End"})
    # Swing pin: most of the hopper's floor, hinged at its right end, swings down; a fixed stub
    # closes the rest, so the pin hanging down stays clear of the bowl below.
    swing_len = 2.35
    swing = obj("Pin2", (1.75, -1.0), [
        {"type": "Rigidbody2D", "bodyType": 1},
        box_collider(swing_len, 0.3, offset=(swing_len / 2, 0)),
        {"type": "PinPullerType2", "targetPoint": "Pin2Target"}],
        children=[obj("Bar", (swing_len / 2, 0), children=pin_visual(swing_len - 0.1)[:2]), hinge((0, 0))],
        rot=180, tag="Pin")
    mover = obj("Pin3", (4.3, 3.6), [
        box_collider(1.1, 0.9),
        {"type": "PinPathMover", "pathPoints": ["LidPath/P0", "LidPath/P1", "LidPath/P2"], "pathMoveObj": "Lid",
         "pathOrientation": False}],
        children=[shape_obj("Base", (0, -0.2), sprite(RRECT, (1.2, 0.5), "#5d6470ff", "#262a31ff", 0.04, 6, corner=0.12)),
                  shape_obj("Knob", (0, 0.15), sprite(CIRCLE, (0.7, 0.7), "#ffb300ff", "#7a4a00ff", 0.05, 7)),
                  shape_obj("Arrow", (0, 0.15), sprite(POLY, None, "#ffffffff", order=8,
                                                       points=[(-0.12, -0.18), (0.18, 0.0), (-0.12, 0.18)]))],
        tag="Pin")
    # The lid leans to the left: water on it runs off past the bowl instead of pooling there.
    lid = obj("Lid", (0, -3.0), [
        {"type": "Rigidbody2D", "bodyType": 1},
        box_collider(5.0, 0.3),
        sprite(RRECT, (5.0, 0.3), "#9aa7b4ff", "#2b3540ff", 0.05, 8, corner=0.1)],
        children=[shape_obj("Bolt%d" % i, (x, 0), sprite(CIRCLE, (0.1, 0.1), "#4b5866ff", order=9)) for i, x in
                  enumerate((-2.2, 2.2))], rot=8)
    # The lid is parked over the hopper's mouth: moved before the water is in the hopper, it
    # blocks the ramp and throws the water past the bowl; left on the bowl when the hopper opens,
    # it sheds the water. Its knob sits up high, so a quick sweep of every pin sends it first.
    path = obj("LidPath", (0, 0), children=[obj("P0", (4.0, -3.0)), obj("P1", (4.0, 0.6)), obj("P2", (0.05, 0.6))])
    ch = box("WaterTank", -4.9, -2.1, 2.2, 6.4) + box("Hopper", -1.55, 1.6, -1.35, 0.2, SLATE) + [
        wall("HopperStub", -1.55, -1.15, 1.75 - swing_len + 0.05, -0.85, SLATE),
        water_block(-4.7, 4.66, 9, 7),
        # Under the drag pin a shelf leaves only a slot at the right: the tank empties a little
        # at a time, so water is still on the ramp for seconds after the floor is open.
        ramp("Shelf", -4.95, 2.2, -2.58, 1.85, style=SLATE),
        groove("Pin1Groove", -5.1, -1.8 + 3.3, 2.55),
        drag, obj("Pin1Start", (-3.45, 2.55)), obj("Pin1End", (-0.15, 2.55)),
        ramp("RampL", -5.5, 1.55, -1.3, 0.5),
        swing, obj("Pin2Target", (1.75, -1.0), rot=270),
        lid, path, mover,
    ]
    hx, hy = px_top(-3.45 + 3.3 / 2 + 0.44, 2.55)
    level(12, ch, lines("# drag the tank floor open, wait for the water in the hopper, send the lid, then swing the gate",
                        "1.5 down %d %d" % (hx, hy), "1.6 drag %d %d" % (hx + 60, hy), "1.7 drag %d %d" % (hx + 120, hy),
                        "1.8 drag %d %d" % (hx + 170, hy), "1.9 up",
                        "4.5 tap Pin3", "6.5 tap Pin2"),
          note="A drag pin opens the tank, a path mover takes the lid off the bowl and parks it over the hopper, "
               "a swing pin opens the hopper: the tank empties slowly, so the lid waits until the water is in "
               "the hopper, and the gate opens once the lid is off the bowl.")


def build_campaign():
    """The campaign levels follow the hand-built ones, numbered in list order."""
    import campaign
    import pipes  # registers the pipe levels at their fixed numbers
    rows = []
    for builder, idea in campaign.ordered(max(LEVELS) + 1):
        n = max(LEVELS) + 1
        ch, sol, fail = builder(n)
        level(n, ch, sol, fail, note=idea)
        rows.append((n, idea))
    return rows


def write_level_list():
    """tools/levels/LEVELS.md: one line per level, its idea and its solution."""
    out = ["# The levels", "", "Written by levels.py; the contact sheet is docs/levels.png; what the solver finds in",
           "each level (plans won, first try, all at once, the most forgiving plan) is in SOLVER.md.", "",
           "| Level | Idea | Solution |", "|---|---|---|"]
    for n in sorted(LEVELS):
        sol = SCRIPTS[n][0]
        steps = [l.split(None, 1)[1] for l in sol.splitlines() if l and not l.startswith("#")]
        taps = [s[4:] for s in steps if s.startswith("tap ")]
        how = ", ".join(taps) + (" (drag the floor open)" if any(s.startswith("down") for s in steps) else "")
        why = next((l[2:] for l in sol.splitlines() if l.startswith("# ")), "")
        out.append("| %d | %s | %s: %s |" % (n, LEVELS[n]["comment"].replace("|", "/"), why, how))
    emit("tools/levels/LEVELS.md", "\n".join(out) + "\n")


def all_levels():
    """Every level by number; built once, so the scene and the level files agree."""
    if not LEVELS:
        for f in (l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12):
            f()
        build_campaign()
    return LEVELS


def build():
    all_levels()
    write_level_list()
    for n, data in LEVELS.items():
        write("levels/level_%03d.json" % n, data)
        sol, fail = SCRIPTS[n]
        write_text("levels/level_%03d.solution" % n, sol)
        if fail:
            write_text("levels/level_%03d.fail" % n, fail)
