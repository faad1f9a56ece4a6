// A deterministic fuzz run without libFuzzer, for CI under the GCC sanitizer build: every corpus
// file, then a fixed number of seeded mutations of them (bit flips, byte changes, cut, copied
// and inserted chunks, tokens that parsers trip on).
//   fuzz_<name>_replay CORPUS_DIR RUNS [SEED]
// The same binary run with a file instead of a directory replays that one input (a crash found
// by libFuzzer, for instance).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
namespace fs = std::filesystem;

struct Rng {
  uint64_t s;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* const kTokens[] = {"[", "]", "{", "}", "\"", ",", ":", "0", "-1", "1e308", "-1e308", "2.5",
                               "4294967297", "null", "true", "\"\"", "<", ">", "/>", "=\"", "_", "\\u0000",
                               "AgkAAAAAAQ==", "====", "\xff", "\"children\": [", "\"components\": [{\"type\": "};

void Mutate(std::string& s, Rng& r) {
  int n = 1 + static_cast<int>(r.Below(4));
  for (int i = 0; i < n; ++i) {
    size_t at = r.Below(s.size() + 1);
    switch (r.Below(7)) {
      case 0:
        if (!s.empty()) s[r.Below(s.size())] ^= static_cast<char>(1u << r.Below(8));
        break;
      case 1:
        if (!s.empty()) s[r.Below(s.size())] = static_cast<char>(r.Next());
        break;
      case 2:
        if (!s.empty()) s.erase(at < s.size() ? at : s.size() - 1, 1 + r.Below(16));
        break;
      case 3: {
        if (s.empty()) break;
        size_t from = r.Below(s.size());
        std::string chunk = s.substr(from, 1 + r.Below(64));
        s.insert(at, chunk);
        break;
      }
      case 4: s.insert(at, kTokens[r.Below(sizeof kTokens / sizeof *kTokens)]); break;
      case 5: s.insert(at, std::string(1 + r.Below(300), "[{<"[r.Below(3)])); break;
      default: s.resize(r.Below(s.size() + 1)); break;
    }
  }
  if (s.size() > (1u << 20)) s.resize(1u << 20);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR|FILE [RUNS] [SEED]\n", argv[0]);
    return 2;
  }
  fs::path where = argv[1];
  long runs = argc > 2 ? std::atol(argv[2]) : 1000;
  Rng rng{argc > 3 ? std::strtoull(argv[3], nullptr, 10) | 1 : 0x9E3779B97F4A7C15ull};
  std::vector<std::string> corpus;
  if (fs::is_directory(where)) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(where))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());  // the same order everywhere: a deterministic run
    for (const auto& f : files) corpus.push_back(Read(f));
  } else if (fs::is_regular_file(where)) {
    corpus.push_back(Read(where));
    runs = 0;
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "%s: no corpus in %s\n", argv[0], argv[1]);
    return 2;
  }
  long executions = 0;
  for (const std::string& c : corpus) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(c.data()), c.size());
    ++executions;
  }
  for (long i = 0; i < runs; ++i) {
    std::string s = corpus[rng.Below(corpus.size())];
    Mutate(s, rng);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    ++executions;
  }
  std::printf("%s: %ld executions, no failure\n", fs::path(argv[0]).filename().c_str(), executions);
  return 0;
}
