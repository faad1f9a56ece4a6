// `pinfish save export|import`: a save leaves and comes back exactly, and a bad file changes nothing.
#include "app/SaveTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsTool.h"
#include "platform/core/log.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Exercises the save tool on real save files in a temporary directory, mostly by calling it in
// process and twice through the executable. Tests fill a save with Set, run Save to export or
// import it, and compare List's text before and after, so that text stands for the whole content
// of a save. The output streams are shared by the calls within a test and hold the last Save's
// messages only. Backups looks for the copies an import leaves beside the save.
class SaveToolTest : public ::testing::Test {
 protected:
  void SetUp() override { pf::SetLogToStderr(false); }
  void TearDown() override { pf::SetLogToStderr(true); }
  int Save(std::vector<std::string> args, const std::string& dataDir) {
    out_.str("");
    err_.str("");
    return RunSaveTool(args, dataDir, out_, err_);
  }
  // Uses its own streams, because the damaged-file test calls List between a Save and its reading
  // of err_.
  std::string List(const std::string& dataDir) {
    std::ostringstream out, err;
    RunSettingsTool({"list"}, dataDir, out, err);
    return out.str();
  }
  // Writes one entry straight into the store file, creating the directory first. The assertion
  // inside leaves only this helper when the store does not open; the calling test runs on, marked
  // as failed.
  void Set(const std::string& dataDir, const std::string& key, pf::SettingsStore::Kind kind, const std::string& v) {
    fs::create_directories(dataDir);
    auto store = pf::SettingsStore::OpenFile((fs::path(dataDir) / pf::SettingsStore::kFileName).string());
    ASSERT_TRUE(store);
    if (kind == pf::SettingsStore::Kind::Int) store->SetInt(key, std::stoi(v));
    else if (kind == pf::SettingsStore::Kind::Float) store->SetFloat(key, std::strtof(v.c_str(), nullptr));
    else store->SetString(key, v);
  }
  // The error code makes a directory that cannot be opened give an empty list instead of an
  // exception. Names match by prefix, since rfind from position 0 can only find a match at the
  // start.
  static std::vector<fs::path> Backups(const std::string& dataDir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dataDir, ec))
      if (e.path().filename().string().rfind("save-backup-", 0) == 0) out.push_back(e.path());
    return out;
  }
  pf::test::TempDir tmp_;
  std::ostringstream out_, err_;
};

TEST_F(SaveToolTest, ExportThenImportIntoAnEmptyDirGivesTheSameSave) {
  const std::string from = tmp_ / "from", to = tmp_ / "to";
  using K = pf::SettingsStore::Kind;
  Set(from, "challangesDone", K::Int, "12");
  // The lowest int32, -2147483648, has no positive counterpart, so parsing the digits first and
  // negating afterwards would overflow.
  Set(from, "min", K::Int, std::to_string(std::numeric_limits<int32_t>::min()));
  Set(from, "tenth", K::Float, "0.1");
  Set(from, "tiny", K::Float, "1e-40");
  Set(from, "unicode", K::String, "caf\xc3\xa9 \xf0\x9f\x90\x9f \"quoted\"\nnext line\ttab");
  // Four bytes: 0xff, 0xfe, a zero and 'x'. The explicit length keeps what follows the zero, and
  // the first two bytes are not valid UTF-8, so plain JSON text cannot carry this value unchanged.
  Set(from, "bytes", K::String, std::string("\xff\xfe\0x", 4));
  Set(from, "empty", K::String, "");
  const std::string file = tmp_ / "save.json";
  ASSERT_EQ(Save({"export", file}, from), 0) << err_.str();
  const std::string doc = pf::test::ReadFile(file);
  // A missing format also fails here, since find then returns npos, the largest size_t.
  EXPECT_LT(doc.find("\"format\": \"pinfish-save\""), doc.find("\"entries\"")) << "the format comes first:\n" << doc;
  EXPECT_NE(doc.find("\"version\": 1"), std::string::npos);
  ASSERT_EQ(Save({"import", file}, to), 0) << err_.str();
  EXPECT_EQ(List(to), List(from));
  // Equal lists alone would not show a value printed wrongly the same way on both sides.
  EXPECT_NE(List(to).find("tenth\tfloat\t0.1"), std::string::npos) << List(to);
  // The same through the executable's command line.
  const std::string again = tmp_ / "again";
  ASSERT_EQ(pf::test::RunPinfish("save export " + (tmp_ / "cli.json") + " --data-dir " + from).code, 0);
  ASSERT_EQ(pf::test::RunPinfish("save import " + (tmp_ / "cli.json") + " --data-dir " + again).code, 0);
  EXPECT_EQ(List(again), List(from));
  // With no file named the exit code is 2, apart from the 1 given for a file that is refused.
  EXPECT_EQ(pf::test::RunPinfish("save import --data-dir " + again).code, 2);
}

TEST_F(SaveToolTest, ImportReplacesTheWholeSaveAndKeepsTheOldOneAsAnImportableBackup) {
  const std::string a = tmp_ / "a", b = tmp_ / "b";
  using K = pf::SettingsStore::Kind;
  Set(a, "challangesDone", K::Int, "30");
  Set(b, "challangesDone", K::Int, "2");
  Set(b, "onlyInB", K::String, "x");
  const std::string file = tmp_ / "a.json";
  ASSERT_EQ(Save({"export", file}, a), 0);
  const std::string before = List(b);
  ASSERT_EQ(Save({"import", file}, b), 0) << err_.str();
  EXPECT_EQ(List(b), List(a));  // "onlyInB" is gone: replaced, not merged
  auto backups = Backups(b);
  // Exactly one backup, so index 0 below is surely the save that the import replaced.
  ASSERT_EQ(backups.size(), 1u);
  ASSERT_EQ(Save({"import", backups[0].string()}, b), 0) << err_.str();
  EXPECT_EQ(List(b), before);
}

TEST_F(SaveToolTest, ADamagedForeignOrHostileFileChangesNothing) {
  const std::string dir = tmp_ / "save";
  Set(dir, "challangesDone", pf::SettingsStore::Kind::Int, "7");
  const std::string good = tmp_ / "good.json";
  ASSERT_EQ(Save({"export", good}, dir), 0);
  const std::string text = pf::test::ReadFile(good);
  // Wraps the body in a valid envelope, so that only the entry itself can be the reason for a
  // refusal.
  auto entry = [](const std::string& body) {
    return "{\"format\": \"pinfish-save\", \"version\": 1, \"entries\": [" + body + "]}";
  };
  // The numbers sit just past what a type holds or far beyond it: 4294967296 is 2^32, which would
  // become 0 if cut to 32 bits, and 1e300 is above the largest float, about 3.4e38. The deep nest
  // is 200000 open brackets, enough to strain a parser that recurses, and the oversized string is
  // 17 MiB. Where a case names challangesDone it carries a value other than the stored 7, so a
  // partial import would show in the list.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"truncated", text.substr(0, text.size() / 2)},
      {"empty", ""},
      {"not json", "challangesDone int 99"},
      {"foreign", "{\"format\": \"other-game\", \"version\": 1, \"entries\": []}"},
      {"newer", "{\"format\": \"pinfish-save\", \"version\": 2, \"entries\": []}"},
      {"extra part", "{\"format\": \"pinfish-save\", \"version\": 1, \"entries\": [], \"x\": 1}"},
      {"int as text", entry("{\"key\": \"challangesDone\", \"kind\": \"int\", \"value\": \"99\"}")},
      {"int too big", entry("{\"key\": \"challangesDone\", \"kind\": \"int\", \"value\": 4294967296}")},
      {"int with a point", entry("{\"key\": \"challangesDone\", \"kind\": \"int\", \"value\": 1.5}")},
      {"float out of range", entry("{\"key\": \"f\", \"kind\": \"float\", \"value\": 1e300}")},
      {"unknown kind", entry("{\"key\": \"k\", \"kind\": \"bool\", \"value\": true}")},
      {"no key", entry("{\"kind\": \"int\", \"value\": 1}")},
      {"empty key", entry("{\"key\": \"\", \"kind\": \"int\", \"value\": 1}")},
      {"repeated key", entry("{\"key\": \"a\", \"kind\": \"int\", \"value\": 1}, {\"key\": \"a\", \"kind\": \"int\", \"value\": 2}")},
      {"unknown field", entry("{\"key\": \"a\", \"kind\": \"int\", \"value\": 1, \"sql\": \"DROP TABLE\"}")},
      {"bad base64", entry("{\"key\": \"a\", \"kind\": \"string\", \"base64\": \"!!!\"}")},
      {"deep nest", std::string(200000, '[')},
      {"oversized", entry("{\"key\": \"a\", \"kind\": \"string\", \"value\": \"" + std::string(17u << 20, 'x') + "\"}")},
  };
  const std::string before = List(dir);
  for (const auto& [name, body] : cases) {
    const std::string file = tmp_ / "bad.json";
    pf::test::WriteFile(file, body);
    EXPECT_EQ(Save({"import", file}, dir), 1) << name;
    EXPECT_EQ(List(dir), before) << name;
    const std::string said = err_.str();
    // Save empties err_ first, so this counts the newlines of this one refusal.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << name << ": " << said;
    EXPECT_NE(err_.str().find("the save is unchanged"), std::string::npos) << name << ": " << err_.str();
  }
  // A refused file must not leave a backup either, so refusal has to come before the old save is
  // copied.
  EXPECT_TRUE(Backups(dir).empty());
  EXPECT_EQ(Save({"import", (tmp_ / "missing.json")}, dir), 1);
  EXPECT_EQ(Save({"import", tmp_.str()}, dir), 1);  // a directory
  EXPECT_EQ(List(dir), before);
}

}  // namespace
