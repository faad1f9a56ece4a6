#!/usr/bin/env python3
"""CPU and memory of the game in a real window, under Xvfb at 720x1280.

    python3 bench/window_cpu.py build/pinfish [--cases menu,settled,play] [--core N]

Each case starts its own Xvfb and game on a fresh data directory, waits for the part of the run
it measures, then reads the game's utime+stime from /proc/PID/stat over 10 s. Prints the share
of one core, the peak RSS (VmHWM) and the path the window presents through (from the log).

  menu     the menu scene, untouched, 2 s to 12 s
  settled  level 4 with no input, 10 s to 20 s (liquid asleep, decorations still moving)
  play     level 4 played by its solution, 1 s to 11 s (pins pulled, liquids flowing)
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

CASES = {
    "menu": (["--scene", "MenuScene"], 2.0),
    "settled": (["--level", "4"], 10.0),
    "play": (["--level", "4", "--script", "{assets}/levels/level_004.solution"], 1.0),
}
SPAN = 10.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime, stime


def hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_case(game, name, core, assets):
    args, warm = CASES[name]
    args = [a.format(assets=assets) for a in args]
    data = tempfile.mkdtemp(prefix="pinfish-wcpu-")
    pidfile = os.path.join(data, "pid")
    log = os.path.join(data, "out.txt")
    seconds = warm + SPAN + 2
    pin = ["taskset", "-c", str(core)] if core is not None else []
    inner = " ".join(pin + [game, "--size", "720x1280", "--seconds", str(seconds), "--data-dir", data] + args)
    shell = f"{inner} > {log} 2>&1 & echo $! > {pidfile}; wait"
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    xvfb = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 720x1280x24", "sh", "-c", shell], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 20
        while not (os.path.exists(pidfile) and open(pidfile).read().strip()):
            if time.time() > deadline:
                raise RuntimeError("the game did not start")
            time.sleep(0.05)
        pid = int(open(pidfile).read().strip())
        start = time.time()
        time.sleep(warm)
        c0, t0 = cpu_seconds(pid), time.time()
        time.sleep(SPAN)
        c1, t1 = cpu_seconds(pid), time.time()
        hwm = hwm_kb(pid)
        xvfb.wait(timeout=seconds + 30)
    finally:
        if xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait()
    path = ""
    with open(log, errors="replace") as f:
        for line in f:
            if "render:" in line:
                path = line.strip()
    shutil.rmtree(data, ignore_errors=True)
    return 100.0 * (c1 - c0) / (t1 - t0), hwm / 1024.0, path


def main():
    p = argparse.ArgumentParser()
    p.add_argument("game")
    p.add_argument("--cases", default="menu,settled,play")
    p.add_argument("--core", type=int, default=None, help="pin the game to this core")
    o = p.parse_args()
    game = os.path.abspath(o.game)
    assets = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
    for name in o.cases.split(","):
        cpu, mb, path = run_case(game, name, o.core, assets)
        print(f"{name:8s} {cpu:5.1f} % of a core   peak RSS {mb:5.1f} MB   {path}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
