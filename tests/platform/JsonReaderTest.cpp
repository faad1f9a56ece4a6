// The quick JSON reader must build exactly the tree nlohmann's parser builds (value types
// included: unsigned, signed, double), or refuse the text so nlohmann's parser reads it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/json_reader.h"

using nlohmann::json;

namespace {

// Same types and values all the way down (nlohmann's == takes 1u and 1 as equal).
bool SameTree(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    auto ib = b.begin();
    for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !SameTree(ia.value(), ib.value())) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameTree(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) return std::memcmp(&a.get_ref<const double&>(), &b.get_ref<const double&>(), sizeof(double)) == 0;
  return a == b;
}

TEST(JsonReaderTest, ReadsWhatNlohmannReadsTheSameWay) {
  const char* cases[] = {
      "0", "-0", "12", "-12", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "1.5", "-0.0", "1e3", "1E-3", "2.5e+2", "1e-400", "0.1", "123456789.123456789e-5",
      "true", "false", "null", " \t\r\n [ ] ", "{}", "[1,[2,[3,{}]],{\"a\":[]}]",
      R"({"b":1,"a":2,"b":3})",  // a repeated key keeps its last value
      R"("plain")", R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u20ac\ud83d\ude00")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
      "\"\x7f\"", R"({"k": {"nested": [true, false, null, -1, 2.0, "x"]}})",
  };
  for (const char* text : cases) {
    json quick;
    ASSERT_TRUE(pf::ReadJsonQuickly(text, quick)) << text;
    json slow = json::parse(text);
    EXPECT_TRUE(SameTree(quick, slow)) << text << ": " << quick.dump() << " vs " << slow.dump();
  }
}

TEST(JsonReaderTest, RefusesWhatIsNotJson) {
  const char* cases[] = {
      "", " ", "01", "-", "1.", ".5", "1e", "+1", "1e999", "-1e999", "[1,]", "[1 2]", "{\"a\" 1}", "{\"a\":1,}", "{a:1}",
      "[", "]", "{", "\"open", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "tru", "nul",
      "true false", "[1] x", "\"\x01\"", "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xe2\x82\"",
      "\xef\xbb\xbf{}", "// c\n{}", "NaN", "Infinity",
  };
  for (const char* text : cases) {
    json quick;
    EXPECT_FALSE(pf::ReadJsonQuickly(text, quick)) << text;
  }
  // Text nested past the reader's depth goes to nlohmann's parser too.
  json deep;
  EXPECT_FALSE(pf::ReadJsonQuickly(std::string(2000, '[') + std::string(2000, ']'), deep));
  EXPECT_FALSE(pf::ReadJsonQuickly(std::string_view("[1]\0", 4), deep));
}

// Every shipped scene, prefab and level reads to the same tree.
TEST(JsonReaderTest, ShippedAssetsReadTheSameWay) {
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(PINFISH_ASSET_DIR)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::ifstream f(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    json quick;
    ASSERT_TRUE(pf::ReadJsonQuickly(text, quick)) << e.path();
    EXPECT_TRUE(SameTree(quick, json::parse(text))) << e.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
