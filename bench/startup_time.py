#!/usr/bin/env python3
"""Start-up of the game on one core: CPU time (user + system) of whole runs, median and least of N.

    python3 bench/startup_time.py build/pinfish [--runs 15] [--core 3]

  help        pinfish --help
  level1      pinfish --headless --level 1 --seconds 0.02   (start-up to the first frame)
  levels=N    the same through a copy of the assets whose level scene lists N levels (1 and
              60: placeholders for the levels past the shipped ones include shipped layouts)
  peak        peak RSS of a 30 s headless level (ru_maxrss), levels 1, 4, 9, 11, 23, 35, 39
  first       renderMsMax of --stats runs (1 s) of levels 1, 9, 11, 23, 35, 39 and the menu

Each run gets a data directory made (and its saves created) by a warm-up run first, so every
timed run starts as a returning player's does.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile


def timed(cmd, core):
    pid = os.fork()
    if pid == 0:
        if core is not None:
            os.sched_setaffinity(0, {core})
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execv(cmd[0], cmd)
    _, status, ru = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) not in (0,):
        raise RuntimeError(f"{' '.join(cmd)} failed ({status})")
    return (ru.ru_utime + ru.ru_stime) * 1000.0, ru.ru_maxrss / 1024.0


def median_ms(cmd, runs, core):
    """Median and least of the runs: on a shared machine the least is the steadier figure."""
    timed(cmd, core)  # warm-up: caches, and the data directory's saves
    times = [timed(cmd, core)[0] for _ in range(runs)]
    return Figure(statistics.median(times), min(times))


class Figure:
    def __init__(self, median, least):
        self.median, self.least = median, least

    def __format__(self, fmt):
        return f"{format(self.median, fmt)} ms (least {self.least:.1f})"


def assets_with_levels(src, n, out):
    """A copy of the assets whose level scene lists levels 1..n."""
    shutil.copytree(src, out, symlinks=True)
    scene_path = os.path.join(out, "scenes", "MainGame_New.json")
    with open(scene_path) as f:
        scene = json.load(f)
    shipped = sorted(int(m.group(1)) for m in
                     (re.match(r"level_(\d+)\.json$", x) for x in os.listdir(os.path.join(out, "levels"))) if m)
    for obj in scene["objects"]:
        for comp in obj.get("components", []):
            if "levelsList" in comp:
                comp["levelsList"] = [f"/Levels/Level{i}" for i in range(1, n + 1)]
        if obj.get("name") != "Levels":
            continue
        template = obj["children"][0]
        kids = []
        for i in range(1, n + 1):
            k = dict(template)
            k["name"] = f"Level{i}"
            k["include"] = f"levels/level_{shipped[(i - 1) % len(shipped)]:03d}.json"
            kids.append(k)
        obj["children"] = kids
    with open(scene_path, "w") as f:
        json.dump(scene, f, indent=1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("game")
    p.add_argument("--runs", type=int, default=15)
    p.add_argument("--core", type=int, default=3)
    p.add_argument("--skip-peak", action="store_true")
    o = p.parse_args()
    game = os.path.abspath(o.game)
    assets = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
    tmp = tempfile.mkdtemp(prefix="pinfish-start-")
    try:
        data = os.path.join(tmp, "data")
        level1 = [game, "--headless", "--level", "1", "--seconds", "0.02", "--data-dir", data]
        print(f"help        {median_ms([game, '--help'], o.runs, o.core):6.1f}")
        print(f"level1      {median_ms(level1, o.runs, o.core):6.1f}")
        for n in (1, 60):
            copy = os.path.join(tmp, f"assets{n}")
            assets_with_levels(assets, n, copy)
            os.environ["PINFISH_ASSETS"] = copy
            ms = median_ms(level1[:-1] + [os.path.join(tmp, f"data{n}")], o.runs, o.core)
            del os.environ["PINFISH_ASSETS"]
            print(f"levels={n:<4d} {ms:6.1f}")
        if not o.skip_peak:
            for level in (1, 4, 9, 11, 23, 35, 39):
                peak = [game, "--headless", "--level", str(level), "--seconds", "30", "--data-dir",
                        os.path.join(tmp, f"peak{level}")]
                timed(peak, o.core)
                print(f"peak {level:<6d} {timed(peak, o.core)[1]:6.1f} MB (30 s headless)")
        for what in ("1", "9", "11", "23", "35", "39", "menu"):
            where = ["--scene", "MenuScene"] if what == "menu" else ["--level", what]
            dump = os.path.join(tmp, f"first{what}.json")
            worst = []
            for _ in range(5):
                timed([game, "--headless", "--stats", "--seconds", "1", "--data-dir", os.path.join(tmp, f"first{what}"),
                       "--dump-state", dump] + where, o.core)
                with open(dump) as f:
                    worst.append(json.load(f)["frameStats"]["renderMsMax"])
            print(f"first {what:<5s} {statistics.median(worst):6.2f} ms renderMsMax (median of 5, least {min(worst):.2f})")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
