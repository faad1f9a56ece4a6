/*
 * Drives the settings command-line tool in-process and checks its exit code, its output and the
 * store it leaves behind. Each command goes through one helper that passes a data directory and
 * two string streams to the tool. Exit codes separate the outcomes: 0 for success, 1 for a missing
 * key or unusable directory, 2 for bad arguments. One test also reopens the store through the
 * platform API to confirm that values keep their kind.
 */
#include "app/SettingsTool.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class SettingsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetLogToStderr(false);
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so a store opened by a test is closed while
    // its temporary directory still exists.
    pf::SettingsStore::Close();
    pf::SetLogToStderr(true);
  }
  // Clears both streams first, so assertions see only the latest command's output. An empty `dir`
  // selects the fixture's own directory.
  int Run(std::vector<std::string> args, const fs::path& dir = {}) {
    out_.str("");
    err_.str("");
    return RunSettingsTool(args, (dir.empty() ? dir_ : dir).string(), out_, err_);
  }
  pf::test::TempDir tmp_{"pf-settingstool"};
  // Initialised from `tmp_`, so it must stay declared after it.
  const fs::path dir_ = tmp_.path();
  std::ostringstream out_, err_;
};

TEST_F(SettingsToolTest, SetGetListDelete) {
  EXPECT_EQ(Run({"set", "challangesDone", "int", "12"}), 0);
  EXPECT_EQ(Run({"set", "volume", "float", "0.75"}), 0);
  EXPECT_EQ(Run({"set", "name", "string", "Bubbles"}), 0);
  EXPECT_EQ(Run({"set", "neg", "int", "-2147483648"}), 0);

  EXPECT_EQ(Run({"get", "challangesDone"}), 0);
  EXPECT_EQ(out_.str(), "12\n");
  EXPECT_EQ(Run({"get", "volume"}), 0);
  EXPECT_EQ(out_.str(), "0.75\n");

  EXPECT_EQ(Run({"list"}), 0);
  // Rows come out in key order, not insertion order: `volume` was set second but is listed last.
  EXPECT_EQ(out_.str(),
            "challangesDone\tint\t12\n"
            "name\tstring\tBubbles\n"
            "neg\tint\t-2147483648\n"
            "volume\tfloat\t0.75\n");

  EXPECT_EQ(Run({"delete", "name"}), 0);
  EXPECT_EQ(Run({"get", "name"}), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("name"), std::string::npos);
  EXPECT_EQ(Run({"delete", "name"}), 1);

  // The game sees exactly what the tool wrote, with its kind.
  ASSERT_TRUE(pf::SettingsStore::Open(dir_.string()));
  EXPECT_EQ(pf::Settings().GetInt("challangesDone"), 12);
  EXPECT_EQ(pf::Settings().GetFloat("volume"), 0.75f);
  // A float read as an int gives the caller's fallback, -1 here, rather than a truncated 0.
  EXPECT_EQ(pf::Settings().GetInt("volume", -1), -1);
}

TEST_F(SettingsToolTest, StringsAreStoredVerbatimAndListedOnOneLine) {
  EXPECT_EQ(Run({"set", "a\tkey", "string", "line1\nline2\t\\end"}), 0);
  EXPECT_EQ(Run({"set", "digits", "string", "0042"}), 0);
  EXPECT_EQ(Run({"list"}), 0);
  // `list` escapes tabs, newlines and backslashes in keys and values, so a raw tab only separates
  // columns; `get` prints the raw text.
  EXPECT_EQ(out_.str(), "a\\tkey\tstring\tline1\\nline2\\t\\\\end\ndigits\tstring\t0042\n");
  EXPECT_EQ(Run({"get", "a\tkey"}), 0);
  EXPECT_EQ(out_.str(), "line1\nline2\t\\end\n");
}

TEST_F(SettingsToolTest, RefusesBadValuesAndLeavesTheStoreAlone) {
  ASSERT_EQ(Run({"set", "k", "int", "7"}), 0);
  // Includes the values one past each end of the 32-bit range, and 1e50, which is finite as a
  // double but too large for a float.
  const std::pair<const char*, const char*> bad[] = {
      {"int", ""},          {"int", "12a"},        {"int", "1.5"},   {"int", "2147483648"},
      {"int", "-2147483649"}, {"int", " 3"},       {"int", "0x10"},  {"int", "+-3"},
      {"float", "abc"},     {"float", "nan"},      {"float", "inf"}, {"float", "1e50"},
      {"float", "1.5x"},    {"float", ""},
  };
  for (const auto& [kind, value] : bad) {
    EXPECT_EQ(Run({"set", "k", kind, value}), 2) << kind << " '" << value << "'";
    EXPECT_FALSE(err_.str().empty());
  }
  EXPECT_EQ(Run({"get", "k"}), 0);
  EXPECT_EQ(out_.str(), "7\n");
  EXPECT_EQ(Run({"set", "k", "int", "+8"}), 0);
  EXPECT_EQ(Run({"set", "f", "float", "-1e-3"}), 0);
  EXPECT_EQ(Run({"get", "f"}), 0);
  EXPECT_EQ(out_.str(), "-0.001\n");
}

TEST_F(SettingsToolTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"list", "extra"},
      {"get"},
      {"get", "a", "b"},
      {"delete"},
      {"set", "k", "int"},
      {"set", "k", "bool", "1"},
      {"set", "k", "int", "1", "2"},
      {"get", ""},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_NE(err_.str(), "");
  }
  // A rejected command line must not create even an empty store.
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SettingsToolTest, ReadingCommandsCreateNoSave) {
  fs::path fresh = dir_ / "not-yet";
  EXPECT_EQ(Run({"list"}, fresh), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Run({"get", "x"}, fresh), 1);
  EXPECT_EQ(Run({"delete", "x"}, fresh), 1);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(Run({"set", "x", "int", "1"}, fresh), 0);
  EXPECT_TRUE(fs::exists(fresh / "settings.db"));
}

TEST_F(SettingsToolTest, UnusableDataDirIsAFailureNotASilentSuccess) {
  // A regular file stands where the directory should be; the arguments are valid, so the expected
  // code is 1, not 2.
  fs::path file = dir_ / "plain-file";
  { std::ofstream(file) << "x"; }
  EXPECT_EQ(Run({"set", "x", "int", "1"}, file), 1);
  EXPECT_NE(err_.str(), "");
}

}  // namespace
