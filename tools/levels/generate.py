# Runs every generator and writes what they make; scripts/generate-assets.sh calls this.
#   python3 tools/levels/generate.py              rewrite the assets in this repository
#   python3 tools/levels/generate.py --out DIR    write them under DIR instead (DIR/assets/...)
#   python3 tools/levels/generate.py --check      generate into a temporary folder and name every
#                                                 committed file that differs (exit 1 if any);
#                                                 with --out DIR, compare with DIR's files instead
# Nothing here reads a committed asset: the Python is the only source of what it writes.
import argparse, os, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)

import lib
import art, icon, levels, shell_pages, offer_pages, promo_art, scene, start_scenes

# Each adds its files to lib.OUTPUT; none reads another's files, so the order is only the order
# they are written in. A new generator module goes here.
BUILDERS = [art.build, levels.build, offer_pages.build, promo_art.build, shell_pages.build, scene.build,
            start_scenes.build, icon.build]

# Folders only the generators write: a file there that no generator makes is stale.
OWNED = ["assets/scenes", "assets/levels"]


def generate():
    lib.OUTPUT.clear()
    for b in BUILDERS:
        b()
    return dict(lib.OUTPUT)


def owned_files(root):
    out = set()
    for d in OWNED:
        full = os.path.join(root, d)
        if os.path.isdir(full):
            out |= {d + "/" + f for f in os.listdir(full) if os.path.isfile(os.path.join(full, f))}
    return out


def write_tree(files, root):
    """Writes every file under root and removes the stale ones of the owned folders."""
    for path, content in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(content)
    for path in sorted(owned_files(root) - set(files)):
        os.remove(os.path.join(root, path))


def differences(generated_root, paths, committed_root):
    """One line per file of the committed tree that the generators would write otherwise."""
    out = []
    for path in sorted(paths):
        mine = os.path.join(committed_root, path)
        with open(os.path.join(generated_root, path), "rb") as f:
            want = f.read()
        if not os.path.exists(mine):
            out.append("%s: missing (the generators write it)" % path)
            continue
        with open(mine, "rb") as f:
            if f.read() != want:
                out.append("%s: differs from what the generators write" % path)
    for path in sorted(owned_files(committed_root) - set(paths)):
        out.append("%s: no generator writes it (stale)" % path)
    return out


def main():
    ap = argparse.ArgumentParser(description="Generate the scene, level and prefab assets.")
    ap.add_argument("--out", help="output root, or with --check the tree to compare (default: this repository)")
    ap.add_argument("--check", action="store_true", help="compare with the committed files instead of writing them")
    args = ap.parse_args()
    files = generate()
    if not args.check:
        write_tree(files, os.path.abspath(args.out) if args.out else REPO)
        print("generated %d files under %s" % (len(files), args.out or REPO))
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        write_tree(files, tmp)
        bad = differences(tmp, files, os.path.abspath(args.out) if args.out else REPO)
    for line in bad:
        print(line)
    if bad:
        print("%d generated file(s) out of date: run scripts/generate-assets.sh and commit the result" % len(bad))
        return 1
    print("all %d generated files match" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
