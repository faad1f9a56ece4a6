# The asset check itself: it names each committed file that is out of date, and the generators
# need nothing but their own code (a copy of tools/levels alone writes the same files).
#   python3 tools/levels/test_generate.py
import os, shutil, subprocess, sys, tempfile, unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate


class GeneratedAssets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = generate.generate()

    def test_each_out_of_date_file_is_named(self):
        with tempfile.TemporaryDirectory() as gen, tempfile.TemporaryDirectory() as repo:
            generate.write_tree(self.files, gen)
            generate.write_tree(self.files, repo)
            self.assertEqual(generate.differences(gen, self.files, repo), [])
            changed, removed, stale = "assets/scenes/Menu.json", "assets/levels/level_001.solution", "assets/levels/level_099.json"
            with open(os.path.join(repo, changed), "ab") as f:
                f.write(b" ")
            os.remove(os.path.join(repo, removed))
            with open(os.path.join(repo, stale), "w") as f:
                f.write("{}")
            self.assertEqual(generate.differences(gen, self.files, repo), [
                removed + ": missing (the generators write it)",
                changed + ": differs from what the generators write",
                stale + ": no generator writes it (stale)"])
            # Writing the tree again puts all three right.
            generate.write_tree(self.files, repo)
            self.assertEqual(generate.differences(gen, self.files, repo), [])

    def test_the_generators_read_no_committed_file(self):
        with tempfile.TemporaryDirectory() as repo:
            shutil.copytree(HERE, os.path.join(repo, "tools", "levels"),
                            ignore=shutil.ignore_patterns("__pycache__", "*.md"))
            subprocess.run([sys.executable, os.path.join(repo, "tools", "levels", "generate.py")], check=True,
                           stdout=subprocess.DEVNULL)
            for path, content in self.files.items():
                with open(os.path.join(repo, path), "rb") as f:
                    self.assertEqual(f.read(), content, path)


if __name__ == "__main__":
    unittest.main()
