# Levels 41 and on: the late campaign, mechanisms the first forty teach put together in new
# mixes. Registered after campaign.py's own builders, so they are numbered after them; each
# builder takes the number it is given.
from lib import *
from campaign import (campaign, over_bowl, button_gate_tank, drag_script, bomb_neck, plank_gate_tank, tank, floor_pin, water_in, lava_in, pit, slant_pin, moving_enemy, link_chain,
                      gas_emitter, lines, swing_floor, drag_floor, lava_trap)

# World: x -5.625..5.625, y -10..10; the bowl's mouth spans x -1.9..1.9 at y -3.6.

OCTO, BOSS = "prefabs/Art/Octo.json", "prefabs/Art/Boss.json"


def gas_chamber(name, x0, x1, yfloor, top, side="R"):
    """A closed chamber of poison gas whose floor is a pin. It holds few puffs and is full
    within the level's first second, so the gas let out is the same whenever the pin is
    pulled: a level that uses it must not turn on how long the player looked first."""
    p, t = floor_pin(name, x0, x1, yfloor, side=side)
    gas = gas_emitter("Gas", ((x0 + x1) / 2, (yfloor + top) / 2))
    gas["components"][0].update({"maxParticles": 30, "rateOverTime": 40})
    return tank("GasTank", x0, x1, yfloor - 0.35, top, SLATE) + [
        wall("GasTop", x0 - 0.3, top - 0.3, x1 + 0.3, top, SLATE), gas, p, t]


def bomb_trap(name, x0, x1, yfloor, ramp_from=None, ramp_to=None, side="R", gravity=1.5):
    """A bomb on a pin floor (over a slope) that drops it into the bowl: a trap to leave alone."""
    p, t = floor_pin(name, x0, x1, yfloor, side=side)
    ch = tank("TrapBay", x0, x1, yfloor - 0.35, yfloor + 1.5, SLATE) + \
        [bomb("TrapBomb", ((x0 + x1) / 2, yfloor + 0.65), gravity=gravity), p, t]
    if ramp_from:
        ch.append(ramp("TrapRamp", ramp_from[0], ramp_from[1], ramp_to[0], ramp_to[1], style=SLATE))
    return ch


# ---- Button, boss and lava -------------------------------------------------------------------------------
@campaign("The stone pin wakes the boss: pour the lava on it first, then drop the stone on the button to open the tank; the bomb over the bowl is a trap.")
def button_boss(n):
    lv, lvt = floor_pin("Pin2", 3.2, 4.2, 1.5)
    boss = moving_enemy(BOSS, "Boss", (0.4, -0.95), 3.0, 0.8, "Pin1")
    ch = button_gate_tank() + [water_block(-0.25, 4.36, 9, 12),
                               *tank("LavaTank", 3.2, 4.2, 1.15, 3.4, SLATE),
                               lava_in(3.2, 4.2, 1.5, 5), lv, lvt,
                               wall("Shelf", 2.6, -2.05, 5.6, -1.75, SLATE),
                               wall("Lip", 2.6, -1.8, 2.8, -1.5, SLATE),
                               boss, boss_zone("BossZone", 0, -3.5, 4.8, 5.0)] + \
        bomb_trap("Pin3", 0.4, 1.4, -1.2, gravity=6)
    return ch, lines("# lava on the boss, then the stone", "1.5 tap Pin2", "5.0 tap Pin1"), \
        lines("# the stone pin wakes the boss", "1.5 tap Pin1")


# ---- Thorns on a path ----------------------------------------------------------------------------------
@campaign("Send the thorns up their path into the octopus's way, then free the water: the octopus walks into them. The lava in the middle is a trap.")
def path_thorns(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    lv, lvt = floor_pin("Pin3", -0.8, 0.8, 4.4)
    octo = moving_enemy(OCTO, "Octo", (0.6, -2.45), 3.2, 0.9, "Pin1")
    spikes = thorns("Spikes", 2.35, 3.05, -5.2)
    spikes["components"].insert(0, {"type": "Rigidbody2D", "bodyType": 1})
    path = obj("SpikePath", (0, 0), children=[obj("P0", (2.7, -5.2)), obj("P1", (2.7, -2.62))])
    mover = obj("Pin2", (4.4, -5.0), [
        box_collider(1.1, 0.9),
        {"type": "PinPathMover", "pathPoints": ["SpikePath/P0", "SpikePath/P1"], "pathMoveObj": "Spikes",
         "pathOrientation": False}],
        children=[shape_obj("Base", (0, -0.2), sprite(RRECT, (1.2, 0.5), "#5d6470ff", "#262a31ff", 0.04, 6, corner=0.12)),
                  shape_obj("Knob", (0, 0.15), sprite(CIRCLE, (0.7, 0.7), "#ffb300ff", "#7a4a00ff", 0.05, 7)),
                  shape_obj("Arrow", (0, 0.15), sprite(POLY, None, "#ffffffff", order=8,
                                                       points=[(-0.18, -0.12), (0.0, 0.18), (0.18, -0.12)]))],
        tag="Pin")
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", -0.8, 0.8, 4.05, 6.6, SLATE) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(-0.8, 0.8, 4.4, 6),
        w, wt, lv, lvt,
        ramp("RampL", -5.3, 2.6, -1.3, -1.8),
        ramp("NeckL", -4.05, 3.25, -3.2, 2.8), ramp("NeckR", -1.55, 3.25, -2.4, 2.8),
        wall("Shelf", 2.3, -3.35, 5.6, -3.05, SLATE),
        wall("Lip", 2.3, -3.1, 2.5, -2.85, SLATE),
        spikes, path, mover,
        octo,
    ]
    return ch, lines("# the thorns up into the way, then the water", "1.5 tap Pin2", "3.0 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- Button, octopus and thorns ---------------------------------------------------------------
@campaign("The stone pin lets the octopus go too: drop it on the thorns first, then the stone on the button opens the tank. The bomb on the right is a trap.")
def button_octo(n):
    s, st = pin("Pin2", 3.35, -3.15, 2.7)
    octo = moving_enemy(OCTO, "Octo", (0.2, -2.45), 2.7, 0.6, "Pin1")
    ch = button_gate_tank() + [water_block(-0.25, 4.36, 9, 12), s, st,
                               wall("PitWall", 2.3, -6.0, 2.6, -3.75, SLATE),
                               wall("PitEdge", 5.35, -6.0, 5.65, -3.75, SLATE),
                               thorns("Thorns", 2.7, 5.3, -5.55), octo] + \
        bomb_trap("Pin3", 3.4, 4.4, 2.2, (4.9, 0.2), (1.9, -1.8))
    return ch, lines("# the octopus on the thorns, then the stone", "1.5 tap Pin2", "3.5 tap Pin1"), \
        lines("# the stone pin lets the octopus go", "1.5 tap Pin1")


# ---- A swing shelf under the octopus ----------------------------------------------------------------
@campaign("The octopus waits on a hinged shelf: swing it down to drop the octopus on the thorns, then the water, which wakes it; the lava in the middle is a trap.")
def swing_octo(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    lv, lvt = floor_pin("Pin3", -0.8, 0.8, 4.4)
    octo = moving_enemy(OCTO, "Octo", (0.6, -2.45), 2.6, 0.6, "Pin1")
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", -0.8, 0.8, 4.05, 6.6, SLATE) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(-0.8, 0.8, 4.4, 6),
        w, wt, lv, lvt,
        ramp("RampL", -5.3, 2.6, -1.3, -1.8),
        ramp("NeckL", -4.05, 3.25, -3.2, 2.8), ramp("NeckR", -1.55, 3.25, -2.4, 2.8),
        wall("PitWall", 2.0, -6.0, 2.3, -3.4, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, -2.6, SLATE),
        thorns("Thorns", 2.4, 5.3, -5.55),
        octo,
    ] + swing_floor("Pin2", 5.2, -3.2, 2.9)
    return ch, lines("# swing the octopus down onto the thorns, then the water", "1.5 tap Pin2", "3.0 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- Octopus on the thorns, gas over the bowl ------------------------------------------------------
@campaign("Drop the octopus on the thorns before the water pin wakes it; the gas chamber beside the stream poisons the fish if opened.")
def octo_thorns_gas(n):
    w, wt = floor_pin("Pin1", -0.1, 1.8, 3.6, side="R")
    s, st = pin("Pin2", 3.35, -3.15, 2.7)
    octo = moving_enemy(OCTO, "Octo", (0.2, -2.45), 2.7, 0.6, "Pin1")
    ch = tank("Tank", -0.1, 1.8, 3.25, 7.6) + [
        water_in(-0.1, 1.8, 3.6, 14),
        w, wt, s, st,
        # A neck under the tank: the water comes slowly enough for the gas to reach the fish first.
        ramp("NeckL", -0.15, 3.25, 0.4, 2.8), ramp("NeckR", 1.85, 3.25, 1.3, 2.8),
        wall("PitWall", 2.3, -6.0, 2.6, -3.75, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, -3.75, SLATE),
        thorns("Thorns", 2.7, 5.3, -5.55),
        octo,
    ] + over_bowl("gas", x0=-1.8, x1=-0.5, name="Pin3", side="L")
    return ch, lines("# the octopus on the thorns, then the water", "1.5 tap Pin2", "3.5 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- Drag the lava onto the octopus ---------------------------------------------------------
@campaign("Drag the floor of the lava tank open with the finger to burn the octopus, pull the slope under the water tank that throws the water away, then the water; the bomb over the bowl is a trap.")
def drag_lava_octo(n):
    w, wt = floor_pin("Pin1", -4.1, -1.8, 2.55, side="L")
    d, dt = slant_pin("Pin2", -4.4, 1.4, 2.9, 15.0, side="L")
    octo = moving_enemy(OCTO, "Octo", (0.6, -2.45), 2.6, 0.7, "Pin1")
    ch = tank("WaterTank", -4.1, -1.8, 2.2, 6.4) + tank("LavaTank", 2.4, 3.8, 0.25, 2.0, SLATE) + [
        water_in(-4.1, -1.8, 2.55, 11),
        lava_in(2.4, 3.8, 0.6, 4),
        w, wt, d, dt,
        ramp("RampL", -4.1, 0.85, -1.3, 0.1),
        wall("DrainWall", -4.4, -6.0, -4.1, 0.8),
        wall("EdgeL", -5.65, -6.0, -5.35, 0.6),
        wall("Shelf", 2.3, -3.35, 5.6, -3.05, SLATE),
        wall("Lip", 2.3, -3.1, 2.5, -2.85, SLATE),
        octo,
    ] + drag_floor("Pin3", 3.1, 0.6, 2.0, 2.2) + bomb_trap("Pin4", 0.4, 1.4, -1.2, gravity=6)
    sol = ["# drag the lava onto the octopus, the slope, then the water"] + \
        [l.replace("3.", "1.", 1) for l in drag_script(3.1, 0.6, 150)] + ["4.5 tap Pin2", "6.0 tap Pin1"]
    return ch, lines(*sol), lines("# the water pin lets the octopus go", "1.5 tap Pin2", "2.0 tap Pin1")


# ---- A swing shelf drops the bomb on the boss ---------------------------------------------------------
@campaign("The bomb rests on a hinged shelf over the boss: swing it down so the bomb falls on the boss, then the water, which wakes it; the lava on the right is a trap.")
def swing_bomb_boss(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 3.6, side="R")
    boss = moving_enemy(BOSS, "Boss", (-0.4, -0.95), 3.0, 0.8, "Pin1", mode=2)
    ch = tank("WaterTank", -1.65, 1.65, 3.25, 7.4) + [
        water_in(-1.65, 1.65, 3.6, 11),
        w, wt,
        wall("Shelf", -5.6, -2.05, -2.6, -1.75, SLATE),
        wall("Lip", -2.8, -1.8, -2.6, -1.5, SLATE),
        wall("BayL", -5.2, 2.4, -4.9, 3.6, SLATE),
        bomb("Bomb", (-3.4, 2.85)),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ] + swing_floor("Pin2", -2.3, 2.25, 2.6) + lava_trap(3.0, 4.2, 2.2, (4.8, 1.6), (1.5, -1.9), name="Pin3", rows=5)
    return ch, lines("# swing the bomb down onto the boss, then the water", "1.5 tap Pin2", "4.0 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin1")


# ---- Plank gate and the octopus ---------------------------------------------------------------------
@campaign("The stone pin wakes the octopus on the left: drop it on the thorns, then the stone knocks the plank gate down; the lava over the guide is a trap.")
def plank_octo(n):
    sh, sht = floor_pin("Pin2", -4.1, -2.7, -3.15, side="L")
    octo = moving_enemy(OCTO, "Octo", (-0.7, -2.6), 2.4, 0.6, "Pin1", mode=2)
    lv, lvt = floor_pin("Pin3", 2.4, 4.0, 3.4)
    ch = plank_gate_tank() + [water_block(-2.35, 4.36, 9, 12), sh, sht, octo,
                              wall("PitWall", -2.75, -6.0, -2.45, -3.5, SLATE),
                              wall("PitEdge", -5.65, -6.0, -5.35, -3.0, SLATE),
                              thorns("Thorns", -5.3, -2.85, -5.55)] + \
        tank("LavaTank", 2.4, 4.0, 3.05, 5.6, SLATE) + [lava_in(2.4, 4.0, 3.4, 6), lv, lvt]
    return ch, lines("# the octopus on the thorns, then the stone", "1.5 tap Pin2", "3.5 tap Pin1"), \
        lines("# the stone pin lets the octopus go", "1.5 tap Pin1")


# ---- Paired bombs and the octopus ---------------------------------------------------------------
@campaign("Bomb A on bomb B clears the neck, open the neck, drop the octopus on the thorns, then the water, which wakes the octopus.")
def bombs_octo(n):
    s, st = pin("Pin3", 3.35, -3.15, 2.7)
    octo = moving_enemy(OCTO, "Octo", (0.2, -2.45), 2.7, 0.6, "Pin1")
    ch = bomb_neck() + [s, st,
                        wall("PitWall", 2.3, -6.0, 2.6, -3.75, SLATE),
                        wall("PitEdge", 5.35, -6.0, 5.65, -3.75, SLATE),
                        thorns("Thorns", 2.7, 5.3, -5.55), octo] + \
        lava_trap(-4.4, -3.0, 2.2, (-5.0, 1.6), (-1.5, -1.9), name="Pin5", rows=5)
    return ch, lines("# bomb A on bomb B, the neck, the octopus on the thorns, then the water", "1.5 tap Pin4",
                     "3.5 tap Pin2", "4.5 tap Pin3", "5.5 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- A swing floor over a slope, lava over the bowl -------------------------------------------
@campaign("Swing the hopper's floor down; the slope below it throws the water into the pit, so pull it first. The lava over the bowl stays shut.")
def swing_slope_lava(n):
    d, dt = slant_pin("Pin2", -3.9, -0.5, 3.6, 28.0, side="L")
    ch = tank("Hopper", -4.3, -1.6, 2.0, 6.2) + [
        water_in(-4.3, -1.6, 2.35, 11),
        d, dt,
        ramp("RampL", -4.3, -1.6, -1.5, -2.5),
        wall("DrainWall", -4.6, -6.0, -4.3, -1.9),
        wall("EdgeL", -5.65, -6.0, -5.35, -0.4),
    ] + swing_floor("Pin1", -1.45, 2.35, 3.1) + over_bowl("lava", x0=0.3, x1=1.8, name="Pin3")
    return ch, lines("# the slope first, then swing the floor down", "1.5 tap Pin2", "3.0 tap Pin1"), \
        lines("# the lava gate opens on the fish", "1.5 tap Pin3")


# ---- The boss on the thorns ----------------------------------------------------------------
@campaign("The boss stands on a pin over a bed of thorns: drop it there before the water wakes it. The lava in the middle must stay shut.")
def boss_thorns(n):
    w, wt = floor_pin("Pin1", 1.6, 4.0, 3.6, side="R")
    shelf, shelft = floor_pin("Pin2", -4.1, -2.6, -1.9, side="L")
    lv, lvt = floor_pin("Pin3", -0.8, 0.8, 4.4)
    boss = moving_enemy(BOSS, "Boss", (-0.4, -0.95), 3.0, 1.0, "Pin1", mode=2)
    ch = tank("WaterTank", 1.6, 4.0, 3.25, 7.4) + tank("LavaTank", -0.8, 0.8, 4.05, 6.6, SLATE) + [
        water_in(1.6, 4.0, 3.6, 11),
        lava_in(-0.8, 0.8, 4.4, 6),
        w, wt, shelf, shelft, lv, lvt,
        ramp("RampR", 5.3, 2.6, 1.3, -1.8),
        wall("ShelfLip", -2.6, -2.25, -2.3, -1.55, SLATE),
        wall("PitWall", -2.6, -6.0, -2.3, -2.25, SLATE),
        wall("PitEdge", -5.65, -6.0, -5.35, -2.3, SLATE),
        thorns("Thorns", -5.3, -2.7, -5.55),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ]
    return ch, lines("# the boss on the thorns, then the water", "1.5 tap Pin2", "4.0 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin1")


# ---- Two enemies -----------------------------------------------------------------------------
@campaign("Two enemies, two pins that wake them: the lava pin lets the octopus go and the water pin the boss. Octopus on the thorns, lava on the boss, then the water; the bomb over the bowl is a trap.")
def octo_and_boss(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    lv, lvt = floor_pin("Pin2", 2.6, 4.0, 2.6)
    s, st = floor_pin("Pin3", -4.1, -2.7, -3.2, side="L")
    boss = moving_enemy(BOSS, "Boss", (0.4, -0.95), 3.0, 0.6, "Pin1")
    octo = moving_enemy(OCTO, "Octo", (-0.2, -2.55), 3.2, 0.8, "Pin2", mode=2)
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 2.6, 4.0, 2.25, 4.9, SLATE) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(2.6, 4.0, 2.6, 5),
        w, wt, lv, lvt, s, st,
        ramp("RampL", -5.3, 2.6, -1.3, -1.8),
        # A neck under the tank: the water comes slowly enough for the bomb to beat it.
        ramp("NeckL", -4.05, 3.25, -3.2, 2.8), ramp("NeckR", -1.55, 3.25, -2.4, 2.8),
        wall("Shelf", 2.6, -2.05, 5.6, -1.75, SLATE),
        wall("Lip", 2.6, -1.8, 2.8, -1.5, SLATE),
        wall("PitWall", -2.7, -6.0, -2.4, -3.55, SLATE),
        wall("PitEdge", -5.65, -6.0, -5.35, -3.0, SLATE),
        thorns("Thorns", -5.3, -2.8, -5.55),
        boss, octo,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ] + bomb_trap("Pin4", 0.4, 1.4, -1.4)
    return ch, lines("# the octopus on the thorns, lava on the boss, then the water", "1.5 tap Pin3", "2.5 tap Pin2",
                     "6.5 tap Pin1"), \
        lines("# the lava pin lets the octopus go", "1.5 tap Pin2")


# ---- A padlocked water pin, its key under the boss ----------------------------------------------
@campaign("The water pin is padlocked; the key is the pin under the boss, so dropping the boss on the thorns frees the water too. Pull the slope that throws the water away first; the lava over the bowl stays shut.")
def padlock_boss(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 4.2, side="R", frozen=True)
    d, dt = slant_pin("Pin2", 3.7, 0.2, 5.0, 156.0, side="R")
    shelf, shelft = floor_pin("Pin3", -4.1, -2.6, -1.9, side="L", extra={"pinToFreez": "Pin1"})
    boss = moving_enemy(BOSS, "Boss", (-0.4, -0.95), 3.6, 2.0, "Pin1", mode=2)
    # It wakes as the key turns: a moment's delay lets it drop before it walks.
    boss["components"][1]["moveDelay"] = 0.8
    ch = tank("Tank", -1.65, 1.65, 3.85, 7.6) + [
        water_in(-1.65, 1.65, 4.2, 11),
        w, wt, d, dt, shelf, shelft,
        ramp("Guide", 2.2, -0.6, 0.6, -2.2),
        wall("DrainWall", 2.45, -6.0, 2.75, -1.3),
        wall("EdgeR", 5.35, -6.0, 5.65, 0.0),
        wall("ShelfLip", -2.6, -2.25, -2.3, -1.55, SLATE),
        wall("PitWall", -2.6, -6.0, -2.3, -2.25, SLATE),
        wall("PitEdge", -5.65, -6.0, -5.35, -2.3, SLATE),
        thorns("Thorns", -5.3, -2.7, -5.55),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ] + over_bowl("lava", x0=-1.8, x1=-0.3, name="Pin4", side="L")
    # The chain runs from the shelf's ring to the padlock; the shelf is turned half round, so
    # its children are placed in its own turned frame.
    sx = shelf["position"][0]
    shelf["children"].append(link_chain("KeyChain", (sx + 5.24, 0.0), (sx - 1.9, -1.9 - 4.2)))
    return ch, lines("# the slope first, then the boss's pin, which unlocks the water", "1.5 tap Pin2", "3.0 tap Pin3"), \
        lines("# the lava gate opens on the fish", "1.5 tap Pin4")


# ---- Stone, glass, bomb, boss ---------------------------------------------------------------------------
@campaign("A chain: the stone breaks the glass shelf, the bomb on it falls on the boss. Start it, then the water, which wakes the boss; the bomb over the bowl is a trap.")
def stone_glass_bomb(n):
    w, wt = floor_pin("Pin1", 1.6, 4.0, 3.6, side="R")
    p, t = pin("Pin2", -4.1, 2.65, 1.7)
    boss = moving_enemy(BOSS, "Boss", (-0.4, -0.95), 3.0, 0.8, "Pin1", mode=2)
    ch = tank("WaterTank", 1.6, 4.0, 3.25, 7.4) + tank("Chute", -4.6, -3.6, 2.3, 4.6, SLATE) + [
        water_in(1.6, 4.0, 3.6, 11),
        stone("Stone", (-4.1, 3.3), radius=0.42),
        w, wt, p, t,
        ramp("RampR", 5.3, 2.6, 1.3, -1.8),
        # A neck under the tank: the water comes slowly enough for the trap's bomb to beat it.
        ramp("NeckL", 1.55, 3.25, 2.4, 2.8), ramp("NeckR", 4.05, 3.25, 3.2, 2.8),
        glass_pane("GlassShelf", -3.4, 1.1, 1.9, 0.3),
        bomb("Bomb", (-3.05, 1.72)),
        wall("Shelf", -5.6, -2.05, -2.6, -1.75, SLATE),
        wall("Lip", -2.8, -1.8, -2.6, -1.5, SLATE),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ] + bomb_trap("Pin3", -1.4, -0.4, -1.2, gravity=6)
    return ch, lines("# the stone on the glass, the bomb on the boss, then the water", "1.5 tap Pin2", "4.0 tap Pin1"), \
        lines("# the water pin wakes the boss", "1.5 tap Pin1")


# ---- A drag shelf under the octopus -----------------------------------------------------------------
@campaign("The octopus waits on a shelf the finger drags away: drag it out from under the octopus so it drops on the thorns, then the water, which wakes it; the lava in the middle is a trap.")
def drag_octo(n):
    w, wt = floor_pin("Pin1", 1.6, 4.0, 3.6, side="R")
    lv, lvt = floor_pin("Pin3", -0.8, 0.8, 4.4)
    octo = moving_enemy(OCTO, "Octo", (-0.6, -2.45), 2.6, 0.6, "Pin1", mode=2)
    ch = tank("WaterTank", 1.6, 4.0, 3.25, 7.4) + tank("LavaTank", -0.8, 0.8, 4.05, 6.6, SLATE) + [
        water_in(1.6, 4.0, 3.6, 11),
        lava_in(-0.8, 0.8, 4.4, 6),
        w, wt, lv, lvt,
        ramp("RampR", 5.3, 2.6, 1.3, -1.8),
        ramp("NeckL", 1.55, 3.25, 2.4, 2.8), ramp("NeckR", 4.05, 3.25, 3.2, 2.8),
        wall("PitWall", -2.3, -6.0, -2.0, -3.6, SLATE),
        wall("PitEdge", -5.65, -6.0, -5.35, -2.6, SLATE),
        thorns("Thorns", -5.3, -2.4, -5.55),
        octo,
    ] + drag_floor("Pin2", -3.2, -3.2, 1.4, 1.0)
    sol = ["# drag the shelf away, then the water"] + [l.replace("3.", "1.", 1) for l in drag_script(-3.2, -3.2, 80)] + \
        ["3.5 tap Pin1"]
    return ch, lines(*sol), lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- A lid on a path, lava to drain first ------------------------------------------------------
@campaign("Lava rests on the slanted lid over the bowl, held by a gate: open the gate so it runs into the pit, then send the lid away on its path, then the water.")
def lid_lava(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    g, gt = pin("Pin2", 2.6, -2.3, 2.4, angle=90)
    lid = obj("Lid", (0.5, -2.75), [
        {"type": "Rigidbody2D", "bodyType": 1},
        box_collider(5.8, 0.3),
        sprite(RRECT, (5.8, 0.3), "#9aa7b4ff", "#2b3540ff", 0.05, 8, corner=0.1)],
        children=[shape_obj("Bolt%d" % i, (x, 0), sprite(CIRCLE, (0.1, 0.1), "#4b5866ff", order=9)) for i, x in
                  enumerate((-2.6, 2.6))], rot=-20)
    path = obj("LidPath", (0, 0), children=[obj("P0", (0.5, -2.75)), obj("P1", (-5.0, -2.75)), obj("P2", (-5.0, -8.0))])
    mover = obj("Pin3", (-4.3, -5.0), [
        box_collider(1.1, 0.9),
        {"type": "PinPathMover", "pathPoints": ["LidPath/P0", "LidPath/P1", "LidPath/P2"], "pathMoveObj": "Lid",
         "pathOrientation": False}],
        children=[shape_obj("Base", (0, -0.2), sprite(RRECT, (1.2, 0.5), "#5d6470ff", "#262a31ff", 0.04, 6, corner=0.12)),
                  shape_obj("Knob", (0, 0.15), sprite(CIRCLE, (0.7, 0.7), "#ffb300ff", "#7a4a00ff", 0.05, 7)),
                  shape_obj("Arrow", (0, 0.15), sprite(POLY, None, "#ffffffff", order=8,
                                                       points=[(0.12, -0.18), (-0.18, 0.0), (0.12, 0.18)]))],
        tag="Pin")
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_block(-1.0, -0.9, 11, 4),
        w, wt, g, gt,
        ramp("RampL", -5.3, 2.6, -1.3, -1.8),
        lid, path, mover,
    ] + pit("Pit", 2.9, 5.3, ytop=-4.0)
    return ch, lines("# the lava off the lid, the lid away, then the water", "1.5 tap Pin2", "5.0 tap Pin3", "6.0 tap Pin1"), \
        lines("# the lid away first lets the lava in", "1.5 tap Pin3")


# ---- Gas against the octopus ------------------------------------------------------------------
@campaign("Gas is a weapon too: let it down on the octopus before the water pin wakes it; the lava on the left is a trap.")
def octo_gas(n):
    w, wt = floor_pin("Pin1", -1.65, 1.65, 3.6, side="L")
    octo = moving_enemy(OCTO, "Octo", (0.6, -2.45), 2.6, 0.7, "Pin1")
    ch = tank("WaterTank", -1.65, 1.65, 3.25, 7.4) + [
        water_in(-1.65, 1.65, 3.6, 11),
        w, wt,
        wall("Shelf", 2.3, -3.35, 5.6, -3.05, SLATE),
        wall("Lip", 2.3, -3.1, 2.5, -2.85, SLATE),
        octo,
    ] + gas_chamber("Pin2", 2.6, 4.2, 0.8, 3.0) + \
        lava_trap(-4.4, -3.0, 2.2, (-5.0, 1.6), (-1.5, -1.9), name="Pin3", rows=5)
    return ch, lines("# gas on the octopus, then the water", "5.5 tap Pin2", "7.0 tap Pin1"), \
        lines("# the water pin lets the octopus go", "1.5 tap Pin1")


# ---- Steam, a chained slope and the boss -------------------------------------------------------------
@campaign("Four moves: drop the boss on the thorns, quench the lava with the small tank, then pull the slope, which is chained to the lava gate, then the water, which wakes the boss.")
def boss_steam(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    d, dt = slant_pin("Pin2", -4.6, 0.5, 3.6, 24.0, side="L")
    d["components"][3]["linkPin"] = "Pin4"
    g, gt = pin("Pin4", 1.15, -2.5, 2.5, frozen=True)
    q, qt = floor_pin("Pin3", 0.1, 1.7, 2.2)
    shelf, shelft = floor_pin("Pin5", 2.6, 4.1, -1.9)
    boss = moving_enemy(BOSS, "Boss", (0.4, -0.95), 3.0, 0.8, "Pin1")
    ring = (-4.6 - 0.44 * math.cos(math.radians(24)), 0.5 - 0.44 * math.sin(math.radians(24)))
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 0.1, 1.7, -2.85, 0.4, SLATE) + \
        tank("SmallTank", 0.1, 1.7, 1.85, 5.6) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(0.1, 1.7, -2.5, 5),
        water_block(0.4, 4.2, 5, 6, name="Quench"),
        w, wt, d, dt, g, gt, q, qt, shelf, shelft,
        link_chain("Chain", (ring[0] + 0.2, ring[1] - 0.3), (2.85, -2.5)),
        ramp("RampL", -4.3, -0.8, -1.35, -2.2),
        wall("DrainWall", -4.45, -6.0, -4.15, -0.9),
        wall("EdgeL", -5.65, -6.0, -5.35, 0.2),
        wall("ShelfLip", 2.3, -2.25, 2.6, -1.55, SLATE),
        wall("PitWall", 2.3, -6.0, 2.6, -2.25, SLATE),
        wall("PitEdge", 5.35, -6.0, 5.65, -2.3, SLATE),
        thorns("Thorns", 2.7, 5.3, -5.55),
        boss,
        boss_zone("BossZone", 0, -3.5, 4.8, 5.0),
    ]
    return ch, lines("# the boss on the thorns, quench the lava, the slope and its gate, then the water", "1.5 tap Pin5",
                     "2.5 tap Pin3", "6.5 tap Pin2", "7.5 tap Pin1"), \
        lines("# the slope also opens the lava gate", "1.5 tap Pin2")

# ---- A slope chained to a lava gate ----------------------------------------------------------
@campaign("The slope that throws the water away is chained to the lava gate over the bowl: quench the lava with the small tank, then pull the slope, then the water.")
def linked_slope_quench(n):
    w, wt = floor_pin("Pin1", -4.0, -1.6, 3.6, side="L")
    d, dt = slant_pin("Pin2", -4.6, 0.5, 3.6, 24.0, side="L")
    d["components"][3]["linkPin"] = "Pin4"
    g, gt = pin("Pin4", 1.15, -2.5, 2.5, frozen=True)
    q, qt = floor_pin("Pin3", 0.1, 1.7, 2.2)
    ring = (-4.6 - 0.44 * math.cos(math.radians(24)), 0.5 - 0.44 * math.sin(math.radians(24)))
    ch = tank("WaterTank", -4.0, -1.6, 3.25, 7.4) + tank("LavaTank", 0.1, 1.7, -2.85, 0.4, SLATE) + \
        tank("SmallTank", 0.1, 1.7, 1.85, 5.6) + [
        water_in(-4.0, -1.6, 3.6, 11),
        lava_in(0.1, 1.7, -2.5, 5),
        # Just enough to quench the lava: what is left over must not fill the bowl alone.
        water_block(0.4, 4.2, 5, 6, name="Quench"),
        w, wt, d, dt, g, gt, q, qt,
        link_chain("Chain", (ring[0] + 0.2, ring[1] - 0.3), (2.85, -2.5)),
        ramp("RampL", -4.3, -0.8, -1.35, -2.2),
        wall("DrainWall", -4.45, -6.0, -4.15, -0.9),
        wall("EdgeL", -5.65, -6.0, -5.35, 0.2),
    ]
    return ch, lines("# quench the lava, then the slope and its gate, then the water", "1.5 tap Pin3", "6.0 tap Pin2",
                     "7.0 tap Pin1"), \
        lines("# the slope also opens the lava gate", "1.5 tap Pin2")




# ---- Finale: the shelf under the stone is the water's key -------------------------------------
@campaign("Finale: the shelf pin under the stone is also the water's key, and the water falls fast. Let the stone go and pull the shelf right behind it: only a stone falling its full height breaks the glass roof ahead of the water. The gas chamber on the right poisons the fish.")
def key_glass_finale(n):
    w, wt = floor_pin("Pin1", -1.1, 1.3, 1.6, side="R", frozen=True)
    s, st = floor_pin("Pin3", -2.6, -1.4, 2.4, side="L")
    k, kt = floor_pin("Pin4", -2.6, -1.4, 0.6, side="L", extra={"pinToFreez": "Pin1"})
    roof = glass_pane("GlassRoof", 0.2, -2.6, 6.0, 0.3)
    roof["rotation"] = -18
    # The shelf pin is turned half round, so its chain to the padlock is laid in its turned frame.
    kx, kl = k["position"][0], (-1.4 - -2.6) + 0.9
    lock = (w["position"][0] + ((1.3 - -1.1) + 0.9) / 2 - 0.45, 1.6)
    k["children"].append(link_chain("KeyChain", (kl / 2 + 0.44, 0.0), (kx - lock[0], 0.6 - lock[1])))
    ch = tank("Tank", -1.1, 1.3, 1.25, 7.0) + tank("Chute", -2.6, -1.4, 0.25, 3.8, SLATE) + [
        water_in(-1.1, 1.3, 1.6, 11),
        stone("Stone", (-2.0, 3.05), radius=0.42),
        w, wt, s, st, k, kt,
        roof,
    ] + pit("Pit", 3.3, 5.3, ytop=-4.2) + gas_chamber("Pin2", 3.2, 4.2, 0.8, 3.0)
    return ch, lines("# let the stone go, then pull the shelf under it at once: stone and water together",
                     "1.0 tap Pin3", "1.3 tap Pin4"), \
        lines("# the first try: the stone stops on the shelf and loses the race; the gas", "1.5 tap Pin3", "2.3 tap Pin2", "3.1 tap Pin4")
