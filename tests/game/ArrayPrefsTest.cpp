/*
 * Checks how ArrayPrefs turns flag and int arrays into base64 text in the settings store, and how
 * it reads them back. The tests run on a real store file in a temporary directory, and the exact
 * bytes are read through a separate SQLite connection, so an encoder and a decoder that share a
 * mistake do not pass. Hand-made records then cover wrong lengths, wrong types and damage. For
 * those the log history matters as much as the returned array, which is why SetUp clears it after
 * opening the store.
 */
#include "game/ArrayPrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "game/GameEnums.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ArrayPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If the store does not open, the fatal failure skips the test body, though TearDown still
    // runs.
    ASSERT_TRUE(pf::SettingsStore::Open(dir_.string()));
    pf::SetLogToStderr(false);
    pf::ClearLogHistory();
  }
  void TearDown() override {
    pf::SettingsStore::Close();
    pf::SetLogToStderr(true);
  }

  // What sits in the file, read with plain SQL rather than through the store.
  std::string StoredText(const std::string& key) {
    sqlite3* db = nullptr;
    std::string text = "<missing>";
    // Opened read-only so that looking at the file cannot create or change it. If the open fails
    // or no row has the key, the text stays "<missing>".
    if (sqlite3_open_v2((dir_ / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT svalue FROM settings WHERE key = ?1", -1, &st, nullptr);
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      // The text is copied here because SQLite's pointer is no longer valid once the statement is
      // finalized.
      if (sqlite3_step(st) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
    }
    // Runs after a failed open too, since SQLite may hand back a connection that still has to be
    // released; closing null does nothing.
    sqlite3_close(db);
    return text;
  }
  // Matches from the level to the line end, so a longer message that merely starts with the
  // expected one does not count.
  static bool Logged(const std::string& line) {
    return pf::LogHistory().find("error: " + line + "\n") != std::string::npos;
  }

  // Must stay declared before dir_, which is initialised from it.
  pf::test::TempDir tmp_{"pf-arrayprefs"};
  const fs::path dir_ = tmp_.path();
};

// Saves depend on this layout. A flag record is the type byte 02, a four-byte count with the low
// byte first, then the flags packed eight to a byte from the lowest bit. Flag 8 of nine is
// therefore bit 0 of the second packed byte, 01. An int record is 01 followed by four bytes per
// value and has no count.
TEST_F(ArrayPrefsTest, RecordsAreTheDeviceByteFormat) {
  std::vector<bool> nine(9, false);
  nine[8] = true;
  struct Case {
    const char* what;
    std::vector<bool> flags;
    const char* base64;  // of the bytes in the comment
  } cases[] = {
      {"one true flag", {true}, "AgEAAAAB"},          // 02 01 00 00 00 01
      {"nine flags, only 8", nine, "AgkAAAAAAQ=="},   // 02 09 00 00 00 00 01
      {"empty bool array", {}, "AgAAAAA="},           // 02 00 00 00 00
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ArrayPrefs::SetBoolArray("k", c.flags));
    EXPECT_EQ(StoredText("k"), c.base64) << c.what;
    EXPECT_EQ(ArrayPrefs::GetBoolArray("k"), c.flags) << c.what;
  }
  ASSERT_TRUE(ArrayPrefs::SetIntArray("i", {5}));
  EXPECT_EQ(StoredText("i"), "AQUAAAA=");  // 01 05 00 00 00
  ASSERT_TRUE(ArrayPrefs::SetIntArray("i", {-2, 0x12345678}));
  EXPECT_EQ(StoredText("i"), "Af7///94VjQS");  // 01 fe ff ff ff 78 56 34 12
  // With no count to store, an empty int array is the type byte alone. It reads back empty without
  // a report, unlike a damaged record.
  ASSERT_TRUE(ArrayPrefs::SetIntArray("i", {}));
  EXPECT_EQ(StoredText("i"), "AQ==");
  EXPECT_EQ(ArrayPrefs::GetIntArray("i"), std::vector<int>{});
  EXPECT_EQ(pf::LogHistory(), "");
}

// Lengths 0 to 17 cross the byte edges at 8 and 16. Every third flag is set and the start moves
// with the length: 0, 3 and 6 for nine flags, 2, 5 and 8 for ten. The ints run from -987656
// upwards and pass through 0 at index 8.
TEST_F(ArrayPrefsTest, ArraysRoundTripForEveryPackingLength) {
  for (int n = 0; n <= 17; ++n) {
    std::vector<bool> flags(n);
    std::vector<int> ints(n);
    for (int i = 0; i < n; ++i) {
      flags[i] = (i * 7 + n) % 3 == 0;
      ints[i] = (i - 8) * 123457;
    }
    ASSERT_TRUE(ArrayPrefs::SetBoolArray(GameEnums::charactersBought, flags));
    ASSERT_TRUE(ArrayPrefs::SetIntArray(GameEnums::WatchToUnlockCount, ints));
    EXPECT_EQ(ArrayPrefs::GetBoolArray(GameEnums::charactersBought), flags) << n;
    EXPECT_EQ(ArrayPrefs::GetIntArray(GameEnums::WatchToUnlockCount), ints) << n;
  }
  // Pins the literal key text: if a constant changed, records already saved under the old key
  // would no longer be found.
  EXPECT_TRUE(pf::Settings().HasKey("vehicleBought"));
  EXPECT_TRUE(pf::Settings().HasKey("WatchToUnlockCount"));
}

TEST_F(ArrayPrefsTest, BoolCountDecidesTheLength) {
  // 10 flags declared, 8 packed: the two missing ones read false.
  pf::Settings().SetString("k", "AgoAAAD/");  // 02 0a 00 00 00 ff
  EXPECT_EQ(ArrayPrefs::GetBoolArray("k"),
            std::vector<bool>({true, true, true, true, true, true, true, true, false, false}));
  // 3 flags declared, 16 packed: the rest is dropped.
  pf::Settings().SetString("k", "AgMAAAD//w==");  // 02 03 00 00 00 ff ff
  EXPECT_EQ(ArrayPrefs::GetBoolArray("k"), std::vector<bool>({true, true, true}));
  // A count that disagrees with the packed bytes is accepted without a report; the negative count
  // in the next test is not.
  EXPECT_EQ(pf::LogHistory(), "");
}

TEST_F(ArrayPrefsTest, BadRecordsReadEmptyAndAreReported) {
  // 1 + 4 + 4 bytes is also the size of a record of two ints, so only the type byte can reject it.
  std::vector<bool> thirtyTwo(32, true);  // 9 bytes: passes the int length check
  ArrayPrefs::SetBoolArray("boolsAsInts", thirtyTwo);
  ArrayPrefs::SetIntArray("intsAsBools", {5, 6});
  pf::Settings().SetString("short", "AgE=");            // 02 01
  pf::Settings().SetString("negative", "Av////8B");     // 02 ff ff ff ff 01
  pf::Settings().SetString("oddInt", "AQAAAA==");       // 01 00 00 00
  pf::Settings().SetString("emptyText", "");
  pf::Settings().SetString("notBase64", "this is not base64!");
  pf::Settings().SetInt("anInt", 3);

  struct Case {
    const char* key;
    bool asBools;
    std::string report;
  } cases[] = {
      {"boolsAsInts", false, "boolsAsInts is not a Int32 array"},
      {"intsAsBools", true, "intsAsBools is not a boolean array"},
      {"short", true, "Corrupt preference file for short"},
      {"negative", true, "Corrupt preference file for negative"},
      {"oddInt", false, "Corrupt preference file for oddInt"},
      {"emptyText", false, "Corrupt preference file for emptyText"},
      {"emptyText", true, "Corrupt preference file for emptyText"},
      {"notBase64", true, "Corrupt preference file for notBase64"},
      {"notBase64", false, "Corrupt preference file for notBase64"},
      {"anInt", true, "Corrupt preference file for anInt"},
  };
  for (const auto& c : cases) {
    // Some keys are read both as flags and as ints with the same message, so an earlier report
    // must not satisfy this case.
    pf::ClearLogHistory();
    if (c.asBools) {
      EXPECT_TRUE(ArrayPrefs::GetBoolArray(c.key).empty()) << c.key;
      // A default of four true flags is passed, yet the result is empty: defaults stand in for a
      // missing key, not for a damaged record.
      EXPECT_TRUE(ArrayPrefs::GetBoolArray(c.key, true, 4).empty()) << c.key;
    } else {
      EXPECT_TRUE(ArrayPrefs::GetIntArray(c.key).empty()) << c.key;
      EXPECT_TRUE(ArrayPrefs::GetIntArray(c.key, 9, 4).empty()) << c.key;
    }
    EXPECT_TRUE(Logged(c.report)) << c.key << " log: " << pf::LogHistory();
  }
  // Reading leaves the bad value for the next write to replace.
  EXPECT_EQ(pf::Settings().GetString("notBase64"), "this is not base64!");
  ArrayPrefs::SetBoolArray("notBase64", {true});
  EXPECT_EQ(ArrayPrefs::GetBoolArray("notBase64"), std::vector<bool>{true});
}

// A default needs both a value and a length, and a negative length gives an empty array. A record
// that exists keeps its own length, two flags here, even when nine are asked for.
TEST_F(ArrayPrefsTest, DefaultsOnlyForMissingKeysAndNothingIsWritten) {
  EXPECT_EQ(ArrayPrefs::GetBoolArray("missing"), std::vector<bool>{});
  EXPECT_EQ(ArrayPrefs::GetBoolArray("missing", true, 3), std::vector<bool>({true, true, true}));
  EXPECT_EQ(ArrayPrefs::GetIntArray("missing", 4, 2), std::vector<int>({4, 4}));
  EXPECT_EQ(ArrayPrefs::GetIntArray("missing", 4, -1), std::vector<int>{});
  EXPECT_FALSE(pf::Settings().HasKey("missing"));

  ArrayPrefs::SetBoolArray("present", {false, true});
  EXPECT_EQ(ArrayPrefs::GetBoolArray("present", true, 9), std::vector<bool>({false, true}));
  EXPECT_EQ(pf::LogHistory(), "");
}

// Only a stored 1 reads as true. 2 and -1 are false even when the default is true, because the
// default applies to a missing key alone.
TEST_F(ArrayPrefsTest, SingleBooleansCompareWithOne) {
  struct Case {
    std::optional<int> stored;
    bool defaultValue;
    bool plainRead;
    bool defaultRead;
  } cases[] = {
      {std::nullopt, false, false, false},
      {std::nullopt, true, false, true},
      {1, false, true, true},
      {0, true, false, false},
      {2, true, false, false},  // "help3" stored as 2
      {-1, true, false, false},
  };
  for (const auto& c : cases) {
    // Removes the value of the case before, so that the cases without a stored value really meet a
    // missing key.
    pf::Settings().DeleteKey("help3");
    if (c.stored) pf::Settings().SetInt("help3", *c.stored);
    EXPECT_EQ(ArrayPrefs::GetBool("help3"), c.plainRead) << c.stored.value_or(-99);
    EXPECT_EQ(ArrayPrefs::GetBool("help3", c.defaultValue), c.defaultRead) << c.stored.value_or(-99);
    EXPECT_EQ(pf::Settings().HasKey("help3"), c.stored.has_value());
  }
  ASSERT_TRUE(ArrayPrefs::SetBool("help1", true));
  // The default of -1 shows that false is written as 0 and not by leaving the key out.
  EXPECT_EQ(pf::Settings().GetInt("help1", -1), 1);
  ASSERT_TRUE(ArrayPrefs::SetBool("help1", false));
  EXPECT_EQ(pf::Settings().GetInt("help1", -1), 0);
}

}  // namespace
