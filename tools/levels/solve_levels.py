#!/usr/bin/env python3
"""Solves every level and ships what the solver found.

    python3 tools/levels/solve_levels.py [build/pinfish] [--jobs J] [--level N ...]

Writes assets/plans/level_NNN.plans.json (the report of `pinfish solve`, read by the hints so
nothing is solved at run time) and tools/levels/SOLVER.md, the table of what each level came to.
Run it after changing a level or anything the levels play on (after scripts/generate-assets.sh);
the level quality test fails on a report that no longer matches a fresh solve.
"""
import argparse
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LEVELS_DIR = os.path.join(ROOT, "assets", "levels")
PLANS_DIR = os.path.join(ROOT, "assets", "plans")
SOLVER_MD = os.path.join(HERE, "SOLVER.md")


def level_count():
    n = 0
    while os.path.exists(os.path.join(LEVELS_DIR, "level_%03d.json" % (n + 1))):
        n += 1
    return n


def report_path(n):
    return os.path.join(PLANS_DIR, "level_%03d.plans.json" % n)


def solve(binary, n, jobs):
    out = subprocess.run([binary, "solve", "--level", str(n), "--jobs", str(jobs), "--report", report_path(n)],
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("level %d: %s" % (n, (out.stderr or out.stdout).strip()))
    print(out.stdout.rstrip())


def plan_text(plan):
    if not plan:
        return "-"
    steps = ["%s%s" % (s["move"], "" if s["wait"] in ("start", "fixed") else " (+%s)" % s["wait"]) for s in plan["steps"]]
    return ", ".join(steps)


def hardness(r):
    """The solver's measure of a level, for the difficulty curve: fewer winning plans, more moves
    in the shortest win and a less forgiving best order each make it harder."""
    s, fav, short = r["summary"], r.get("mostForgiving"), r.get("shortest")
    if s["winFraction"] <= 0 or not fav or not short:
        return None
    forgiveness = fav["orderWins"] / fav["orderPlans"]
    return math.log2(1 / s["winFraction"]) + 0.5 * (len(short["steps"]) - 1) + 2 * (1 - forgiveness)


def table(levels):
    out = ["# What the solver finds in each level", "",
           "Written by solve_levels.py from `pinfish solve` (every order of the moves, each next move 0.3, 1,",
           "2 or 4 s after the last or once the level is at rest). Share won: winning plans of all plans tried.",
           "First try: the pin nearest the water, then the others top to bottom, 0.8 s apart. Most forgiving:",
           "the winning plan whose order wins under the most timings; (+w) is the wait before a move.",
           "Hardness, the difficulty curve: log2(1 / share won) + 0.5 per step of the shortest win after",
           "the first + 2 x the share of its order's timings that lose.", "",
           "| Level | Moves | Plans | Won | Share won | No input | First try | All at once | Hardness | Most forgiving |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    for n in levels:
        with open(report_path(n)) as f:
            r = json.load(f)
        s = r["summary"]
        fav = r.get("mostForgiving")
        h = hardness(r)
        out.append("| %d | %d | %d | %d | %.1f %% | %s | %s | %s | %s | %s |" % (
            n, len(r["moves"]) if not r["pipe"] else 1, s["plansTried"], s["plansWon"], 100.0 * s["winFraction"],
            s["noInput"], s["firstTry"], s["allAtOnce"] if not r["pipe"] else "-", "-" if h is None else "%.2f" % h,
            (plan_text(fav) + " (%d of %d timings)" % (fav["orderWins"], fav["orderPlans"])) if fav else "none"))
    return "\n".join(out) + "\n"


def write_table(text):
    with open(SOLVER_MD, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("binary", nargs="?", default=os.path.join(ROOT, "build", "pinfish"))
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--level", type=int, action="append", help="only this level (the table keeps the others)")
    a = ap.parse_args()
    count = level_count()
    os.makedirs(PLANS_DIR, exist_ok=True)
    for n in a.level or range(1, count + 1):
        solve(a.binary, n, a.jobs)
    write_table(table([n for n in range(1, count + 1) if os.path.exists(report_path(n))]))


if __name__ == "__main__":
    main()
