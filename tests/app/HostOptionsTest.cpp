// The one command-line parser: every numeric option refuses the same bad values, text options
// refuse empty values, --level is checked against the levels there are, --script must be a file.
#include "app/HostOptions.h"

#include "platform/time/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The strings are taken by value because Parse gets writable char pointers into them. Those
// pointers last only until this function returns. argv ends without a null pointer, so the count
// passed to Parse is the only mark of its end.
bool ParseArgs(std::vector<std::string> args, HostOptions& o, std::string& err) {
  // The program name goes in before any pointer is taken: inserting at the front moves the
  // strings, and pointers collected earlier would no longer be valid.
  args.insert(args.begin(), "pinfish");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return o.Parse(static_cast<int>(argv.size()), argv.data(), err);
}

// Members are initialised in the order they are declared, so tmp has to stay above dir, which
// reads its path.
struct TempScript {
  pf::test::TempDir tmp{"pf-hostopts"};
  const fs::path dir = tmp.path();
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before a test passes its path to Parse.
  TempScript() { std::ofstream(dir / "ok.script") << "1.0 tap Pin1\n"; }
};

TEST(HostOptions, RefusesBadValuesWithOneLine) {
  TempScript t;
  const int levels = HostOptions::LevelCount(pf::Engine::Get().AssetDir());
  // With no levels found, the --level rows below would be refused for the missing folder and would
  // prove nothing about the number.
  ASSERT_GE(levels, 1);
  // The first number past the end, taken from the count so that adding levels leaves the row
  // right: 30 levels give "31".
  const std::string tooHigh = std::to_string(levels + 1);
  const std::vector<std::vector<std::string>> refused = {
      {"--seconds", "1e9"}, {"--seconds", "1e12"}, {"--seconds", "inf"}, {"--seconds", "nan"},
      {"--seconds", "-1"},  {"--seconds", "0x10"}, {"--seconds", " 2"},  {"--seconds", "2 "},
      {"--seconds", ""},    {"--seconds", "2s"},   {"--level", "0"},     {"--level", tooHigh},
      {"--level", "99999"}, {"--level", "1.5"},    {"--level", "0x1"},   {"--level", "1e1"},
      {"--seed", "-1"},     {"--seed", "1.0"},     {"--seed", "99999999999999999999"},
      {"--seed", "9223372036854775808"},  // one past the stated range: refused, not clamped
      {"--level", "1", "--level", "2"},   {"--seed", "1", "--seed", "1"},  // repeated: which one is meant?
      {"--headless", "--headless"},       {"--clock", "2027-01-01T09:00:00+14:01"},
      {"--clock", "2027-01-01T09:00:00-12:01"},
      {"--size", "10x10"},  {"--size", "720x1280x3"}, {"--size", "x"},
      {"--scene", ""},      {"--data-dir", ""},    {"--screenshot", ""}, {"--dump-state", ""},
      {"--script", ""},     {"--script", t.dir.string()}, {"--script", (t.dir / "missing").string()},
      {"--clock", "2027-01-01T09:00:00"}, {"--clock", "2027-02-30T09:00:00Z"}, {"--clock", ""},
      {"--seconds"},        {"--bogus"},
  };
  for (const auto& args : refused) {
    // A fresh object for each row, so that nothing set by one row can cause the refusal of the
    // next.
    HostOptions o;
    std::string err;
    std::string shown;
    // Brackets make blanks and empty values visible in a failure: "--seconds" with " 2" prints as
    // [--seconds][ 2].
    for (auto& a : args) shown += "[" + a + "]";
    EXPECT_FALSE(ParseArgs(args, o, err)) << shown;
    EXPECT_FALSE(err.empty()) << shown;
    EXPECT_EQ(err.find('\n'), std::string::npos) << shown << ": " << err;
  }
}

// Assets that are not there (a wrong PINFISH_ASSETS, a broken install) are named as such, not
// reported as a bad level number.
TEST(HostOptions, LevelWithoutAssetsNamesTheMissingFolder) {
  const std::string saved = pf::Engine::Get().AssetDir();
  TempScript t;  // an empty folder of its own: no levels/ in it
  // The engine is shared by the whole test process, so the folder set here stays until it is put
  // back on the last line. The checks between are EXPECT, not ASSERT, because a failed ASSERT
  // would return before that.
  pf::Engine::Get().SetAssetDir(t.dir.string());
  HostOptions o;
  std::string err;
  EXPECT_FALSE(ParseArgs({"--level", "1"}, o, err));
  EXPECT_NE(err.find("no levels in " + t.dir.string() + "/levels"), std::string::npos) << err;
  pf::Engine::Get().SetAssetDir(saved);
}

TEST(HostOptions, AcceptsGoodValues) {
  TempScript t;
  const int levels = HostOptions::LevelCount(pf::Engine::Get().AssetDir());
  HostOptions o;
  std::string err;
  // The level is the highest one there is, the partner of the refused count plus one. A leading
  // plus on the seed is accepted, though a minus is refused.
  ASSERT_TRUE(ParseArgs({"--headless", "--seconds", "2.5", "--level", std::to_string(levels), "--seed", "+7",
                         "--size", "360x640", "--script", (t.dir / "ok.script").string(), "--scene", "MainGame_New",
                         "--data-dir", "d", "--dump-state", "s.json", "--screenshot", "a.png"},
                        o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.level, levels);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.width, 360);
  EXPECT_EQ(o.height, 640);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_EQ(o.scene, "MainGame_New");
  EXPECT_FALSE(o.clockGiven);
  HostOptions clocked;
  ASSERT_TRUE(ParseArgs({"--clock", "2027-01-01T11:00:00+02:00"}, clocked, err)) << err;
  EXPECT_TRUE(clocked.clockGiven);
  // 11:00 at two hours ahead of UTC is 09:00 UTC, and the offset is kept beside it in seconds: 2 *
  // 3600 = 7200.
  EXPECT_DOUBLE_EQ(clocked.clockUnix, pf::UnixFromCalendar(2027, 1, 1, 9, 0, 0));
  EXPECT_EQ(clocked.clockUtcOffset, 7200);
  HostOptions zero;
  EXPECT_TRUE(ParseArgs({"--seconds", "0"}, zero, err)) << err;
  EXPECT_DOUBLE_EQ(zero.seconds, 0.0);
  HostOptions many;
  // An exponent is fine for seconds, while --level refuses "1e1".
  EXPECT_TRUE(ParseArgs({"--seconds", "1e3"}, many, err)) << err;
  EXPECT_DOUBLE_EQ(many.seconds, 1000.0);
}

TEST(HostOptions, UsageListsEveryOption) {
  std::string usage = HostOptions::Usage();
  for (const char* name : {"--headless", "--scene", "--level", "--script", "--seconds", "--screenshot", "--data-dir",
                           "--dump-state", "--size", "--seed", "--clock", "--version"})
    EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(HostOptions, TheZonesAtTheEndsOfTheRangeAndTheLargestSeedAreTaken) {
  // Both ends of the range are included; one minute further, +14:01 or -12:01, is among the
  // refused values.
  for (const char* clock : {"2027-01-01T09:00:00+14:00", "2027-01-01T09:00:00-12:00"}) {
    HostOptions o;
    std::string err;
    EXPECT_TRUE(ParseArgs({"--clock", clock}, o, err)) << clock << ": " << err;
  }
  HostOptions o;
  std::string err;
  // This is 2^63 - 1; the next number up is refused.
  EXPECT_TRUE(ParseArgs({"--seed", "9223372036854775807"}, o, err)) << err;
  HostOptions tool;
  // A subcommand's options pass through the same Parse, so the rule against repeats holds there
  // too.
  EXPECT_FALSE(ParseArgs({"settings", "list", "--data-dir", "a", "--data-dir", "b"}, tool, err));
  EXPECT_EQ(err, "--data-dir is given twice");
}

TEST(InputScriptParse, AFileWithAByteOrderMarkReadsAsWithout) {
  TempScript t;
  // The literal is in two pieces because a hex escape takes every hex digit that follows: joined,
  // \xBF and the 1 of "1.0" would be read as one escape.
  std::ofstream(t.dir / "bom.script") << "\xEF\xBB\xBF" << "1.0 tap Pin1\n2.0 up\n";
  pf::InputScript s;
  std::string err;
  ASSERT_TRUE(s.LoadFile((t.dir / "bom.script").string(), err)) << err;
  ASSERT_EQ(s.steps().size(), 2u);
  EXPECT_EQ(s.steps()[0].target, "Pin1");
}

// The man page is written by hand: every option the usage lists must be described there too
// (roff spells a dash "\-"), as must both subcommands.
TEST(HostOptions, ManPageDescribesEveryOption) {
  std::ifstream f(std::string(PINFISH_SOURCE_DIR) + "/packaging/pinfish.6.in");
  ASSERT_TRUE(f) << "packaging/pinfish.6.in";
  // Stream buffer iterators keep whitespace, and the newlines are needed by the search below. The
  // extra parentheses stop the line from being read as a function declaration.
  std::string man((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto described = [&](const std::string& option) {
    std::string roff;
    // "--data-dir" becomes "\-\-data\-dir".
    for (char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    // The leading newline accepts a macro only at the start of a line, so an option merely
    // mentioned in running text does not count.
    for (const char* macro : {"\n.B ", "\n.BI ", "\n.BR "})
      if (man.find(macro + roff) != std::string::npos) return true;
    return false;
  };
  std::vector<std::string> options;
  std::string usage = HostOptions::Usage();
  for (size_t at = usage.find("\n  --"); at != std::string::npos; at = usage.find("\n  --", at + 1)) {
    // Skips the newline and two spaces to land on the first dash; the name then runs to the next
    // space or newline.
    size_t start = at + 3;
    options.push_back(usage.substr(start, usage.find_first_of(" \n", start) - start));
  }
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(options.empty());
  for (const std::string& o : options) EXPECT_TRUE(described(o)) << o << " is not in the man page";
  for (const char* command : {"settings list", "settings get", "settings set", "settings delete", "notifications list"})
    EXPECT_NE(man.find(command), std::string::npos) << command;
}

TEST(InputScriptParse, RefusesTrailingWordsAndLooseNumbers) {
  // Besides extra words, the rows cover a time too large for a double (1e999), a missing
  // coordinate, an unknown verb and a time that runs backwards.
  const std::vector<std::string> refused = {
      "1.6 up now please", "1.0 tap Pin1 Pin2", "2.0 down 10 20 30", "3.0 key escape now",
      "inf tap Pin1",      "0x10 up",           "1e999 up",          "2.0 down 10 nan",
      "1.0 down 10",       "2.0 wiggle",        "2.0 up\n1.0 up",
  };
  for (const auto& text : refused) {
    pf::InputScript s;
    std::string err;
    EXPECT_FALSE(s.Parse(text, err)) << text;
  }
  pf::InputScript s;
  std::string err;
  // Eight lines give six steps, since the comment line and the blank one add none. Unlike tap,
  // type takes the rest of its line, spaces included.
  ASSERT_TRUE(s.Parse("# plan\n1.0 tap Pin1  # first\n\n2.0 down 10 20\n2.2 drag 30 40\n2.4 up\n3 key escape\n"
                      "4 type Bubbles the fish\n",
                      err))
      << err;
  ASSERT_EQ(s.steps().size(), 6u);
  EXPECT_EQ(s.steps()[0].target, "Pin1");
  EXPECT_EQ(s.steps()[5].target, "Bubbles the fish");
}

TEST(InputScriptParse, AppendedStepsFollowThoseThereAndNeverGoBackInTime) {
  pf::InputScript s;
  std::string err;
  ASSERT_TRUE(s.Parse("1.5 tap Pin1\n", err)) << err;
  // A step at the same time as the last one, 1.5, is accepted; only an earlier time is refused.
  ASSERT_TRUE(s.Append("1.5 tap Pin2\n2.0 down 10 20\n2.1 up\n", err)) << err;
  ASSERT_EQ(s.steps().size(), 4u);
  EXPECT_EQ(s.steps()[1].target, "Pin2");
  EXPECT_FALSE(s.Append("1.0 tap Pin3\n", err));  // before the last step
  EXPECT_FALSE(s.Append("3.0 wiggle\n", err));    // a bad line, as Parse refuses it
  EXPECT_EQ(s.steps().size(), 4u);                 // a refused append adds nothing
}

}  // namespace
