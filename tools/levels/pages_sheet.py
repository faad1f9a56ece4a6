# The shell's pages side by side in docs/shell_pages.png, each taken headless from the built game
# the way a player reaches it (taps and keys by a script).
#   python3 tools/levels/pages_sheet.py build/pinfish
import os, subprocess, sys, tempfile

from contact_sheet import read_png, write_png, REPO

W, H, GAP = 180, 320, 6
# (scene, seconds, script)
PAGES = [
    ("MenuScene", 2.0, ""),
    ("MenuScene", 3.0, "2 tap SettingsBtn\n"),
    ("MenuScene", 4.0, "2 tap RateBtn\n3 tap Star4\n"),
    ("MainGame_New", 2.0, "1 key escape\n"),
    ("AdsTestMenu", 1.0, ""),
]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "pinfish")
    sw, sh = len(PAGES) * (W + GAP) + GAP, H + 2 * GAP
    sheet = [bytearray(b"\x20\x2a\x33" * sw) for _ in range(sh)]
    with tempfile.TemporaryDirectory() as tmp:
        for i, (scene, seconds, script) in enumerate(PAGES):
            script_file, shot = os.path.join(tmp, "s%d.txt" % i), os.path.join(tmp, "p%d.png" % i)
            with open(script_file, "w") as f:
                f.write(script)
            subprocess.run([binary, "--headless", "--scene", scene, "--seconds", str(seconds), "--size", "%dx%d" % (W, H),
                            "--script", script_file, "--data-dir", os.path.join(tmp, "d%d" % i), "--screenshot", shot],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            w, h, rows = read_png(shot)
            x0 = GAP + i * (W + GAP)
            for y in range(min(h, H)):
                sheet[GAP + y][x0 * 3:(x0 + min(w, W)) * 3] = rows[y][:min(w, W) * 3]
    out = os.path.join(REPO, "docs", "shell_pages.png")
    write_png(out, sw, sh, [bytes(r) for r in sheet])
    print("contact sheet:", out)


if __name__ == "__main__":
    main()
