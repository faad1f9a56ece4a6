/*
 * Checks the time and random helpers against known results: Base64 text, tick counts and their
 * stamp form, calendar fields, ISO times, the device clock and the seeded generator.
 * UnixFromCalendar supplies the instants for many of these tests, so an error in it shows up in
 * several groups at once. The conversion tests need no setup. The device clock tests change
 * process-wide state, the clock's mode and the TZ variable, and so run in a fixture that restores
 * both.
 */
#include "platform/time/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64Test, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(pf::Base64Encode(Bytes(plain)), encoded);
    // The leftover bytes show that decoding replaces the contents of out and does not append to
    // them.
    std::vector<uint8_t> out{9, 9};
    ASSERT_TRUE(pf::Base64Decode(encoded, out)) << encoded;
    EXPECT_EQ(out, Bytes(plain)) << encoded;
  }
}

TEST(Base64Test, EveryByteValueRoundTripsWithTheStandardAlphabet) {
  // The descending run starts with 255, 254, 253, which encodes as "//79". A URL-safe alphabet
  // would have '-' and '_' in place of the two characters searched for. 256 bytes are 85 groups of
  // three and one over, so padding is covered too.
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
  std::string text = pf::Base64Encode(all);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  std::vector<uint8_t> back;
  ASSERT_TRUE(pf::Base64Decode(text, back));
  EXPECT_EQ(back, all);
}

TEST(Base64Test, RejectsMalformedText) {
  // Spare bits are those of the last character that no output byte uses. In "Zh==" only the top
  // two bits of 'h' (33, binary 100001) count, so its low 0001 is refused, while 'g' (100000) is
  // fine. Accepting both would let two texts stand for the same bytes.
  const char* bad[] = {
      "Zg",        // missing padding
      "Zg=",       // short padding
      "Z===",      // three pads
      "====",      // nothing but padding
      "Zm=v",      // padding inside a group
      "Zg==Zg==",  // padding before the end
      "Zm9v====",  // a group of padding
      "Zh==",      // spare bits set
      "Zm9=",      // spare bits set
      "Zm-v",      // URL-safe alphabet
      "Zm_v",
      "Zm9v\n",    // line break
      " Zm9v",
      "Zm\xc3\xa9",  // non-ASCII
  };
  for (const char* text : bad) {
    // out starts filled to show that a failed decode empties it and leaves no old or partial
    // bytes.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_FALSE(pf::Base64Decode(text, out)) << '"' << text << '"';
    EXPECT_TRUE(out.empty()) << text;
  }
  std::vector<uint8_t> out;
  // The explicit length keeps the embedded NUL in the view; as a plain C string the text would end
  // at "Zm" and only repeat the missing-padding case.
  EXPECT_FALSE(pf::Base64Decode(std::string_view("Zm\0v", 4), out));
}

TEST(TimeStampTest, KnownInstantEncodesAsItDoesOnDevices) {
  int64_t ticks = pf::TicksFromUnix(pf::UnixFromCalendar(2024, 1, 1));
  // Ticks count from the start of year 1, ten million a second: 738885 days * 86400 s * 10^7. The
  // stamp is the same number with bit 63 set, printed as signed: -9223372036854775808 +
  // 638396640000000000.
  EXPECT_EQ(ticks, 638396640000000000);
  EXPECT_EQ(pf::EncodeTimeStamp(ticks), "-8584975396854775808");
  int64_t back = 0;
  ASSERT_TRUE(pf::DecodeTimeStamp("-8584975396854775808", back));
  EXPECT_EQ(back, ticks);
}

TEST(TimeStampTest, RoundTripsAcrossTheCalendar) {
  const int64_t samples[] = {0, 1, pf::kUnixEpochTicks, 638396640001234567, pf::kMaxTicks, -1,
                             -36'000'000'000};  // just before year 1 (a zone east of UTC)
  for (int64_t t : samples) {
    std::string text = pf::EncodeTimeStamp(t);
    // Bit 63 is the sign bit, so the minus appears for zero and positive ticks as well.
    EXPECT_EQ(text[0], '-') << t;
    int64_t back = 12345;
    ASSERT_TRUE(pf::DecodeTimeStamp(text, back)) << text;
    EXPECT_EQ(back, t);
  }
}

TEST(TimeStampTest, ReadsStampsWithoutTheLocalMarkAndRejectsBadText) {
  int64_t t = 0;
  // Bit 62 (a UTC stamp) and no mark at all: bits 0-61 are still the ticks.
  ASSERT_TRUE(pf::DecodeTimeStamp(std::to_string((1LL << 62) | 638396640000000000), t));
  EXPECT_EQ(t, 638396640000000000);
  ASSERT_TRUE(pf::DecodeTimeStamp("638396640000000000", t));
  EXPECT_EQ(t, 638396640000000000);

  for (const char* bad : {"", "-", "abc", "-8584975396854775808x", " -8584975396854775808",
                          "99999999999999999999", "1e18", "4611686018427387903"}) {
    // Unlike Base64Decode, a refused stamp leaves the output as it was. The last text,
    // 4611686018427387903, is 2^62 - 1: it fits in 64 bits but is still refused as a tick count.
    int64_t keep = 77;
    EXPECT_FALSE(pf::DecodeTimeStamp(bad, keep)) << bad;
    EXPECT_EQ(keep, 77);
  }
}

TEST(CalendarTest, CivilFieldsIncludingLeapDaysAndYearOne) {
  // The one-hour offset carries 23:30 on the leap day over to 1 March 00:30. yearDay counts from
  // 1: 31 + 29 + 1 = 61.
  pf::CalendarTime c = pf::CalendarFromUnix(pf::UnixFromCalendar(2024, 2, 29, 23, 30, 15.25), 3600);
  EXPECT_EQ(c.year, 2024);
  EXPECT_EQ(c.month, 3);
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(c.hour, 0);
  EXPECT_EQ(c.minute, 30);
  EXPECT_EQ(c.second, 15);
  EXPECT_EQ(c.millisecond, 250);
  EXPECT_EQ(c.weekday, 5);  // Friday
  EXPECT_EQ(c.yearDay, 61);

  pf::CalendarTime y1 = pf::CalendarFromUnix(pf::UnixFromTicks(0));
  EXPECT_EQ(y1.year, 1);
  EXPECT_EQ(y1.month, 1);
  EXPECT_EQ(y1.day, 1);
  EXPECT_EQ(y1.weekday, 1);  // Monday

  // One second before 1970 is 23:59:59 UTC on 31 December, or 18:59:59 five hours west. Negative
  // instants have to be rounded down to their day; rounding toward zero would give 1 January.
  pf::CalendarTime before = pf::CalendarFromUnix(-1.0, -5 * 3600);
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.month, 12);
  EXPECT_EQ(before.day, 31);
  EXPECT_EQ(before.hour, 18);
  EXPECT_EQ(before.second, 59);
  EXPECT_EQ(before.weekday, 3);
}

class DeviceClockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    pf::DeviceClock::UseSystemTime();
    if (savedTz_) setenv("TZ", savedTz_->c_str(), 1); else unsetenv("TZ");
    tzset();
  }
  // Copied before the test body runs, because setenv can invalidate the pointer getenv returned.
  // nullopt records that TZ was not set, so TearDown removes it instead of leaving it empty.
  std::optional<std::string> savedTz_ = getenv("TZ") ? std::optional<std::string>(getenv("TZ")) : std::nullopt;
};

TEST_F(DeviceClockTest, FixedTimeMovesOnlyWhenAdvanced) {
  const double start = pf::UnixFromCalendar(2023, 12, 31, 23, 0, 0);
  // 23:00 UTC on New Year's Eve plus two hours is 01:00 on 1 January 2024, while NowUnix takes no
  // notice of the offset.
  pf::DeviceClock::SetFixedTime(start, 2 * 3600);
  EXPECT_TRUE(pf::DeviceClock::IsFixed());
  EXPECT_EQ(pf::DeviceClock::NowUnix(), start);
  EXPECT_EQ(pf::DeviceClock::UtcOffsetSeconds(), 7200);
  pf::CalendarTime local = pf::DeviceClock::LocalNow();
  EXPECT_EQ(local.year, 2024);
  EXPECT_EQ(local.hour, 1);
  EXPECT_EQ(local.utcOffsetSeconds, 7200);

  pf::DeviceClock::AdvanceFixedTime(23.9 * 3600);
  EXPECT_NEAR(pf::DeviceClock::NowUnix() - start, 23.9 * 3600, 1e-6);
  // 239 * 360 is 86040 s, which is 23.9 h in whole numbers, so the ticks can be compared exactly.
  EXPECT_EQ(pf::DeviceClock::NowTicks(), pf::TicksFromUnix(start) + 239LL * 360 * pf::kTicksPerSecond);
}

TEST_F(DeviceClockTest, SystemClockFollowsTheZone) {
  pf::DeviceClock::UseSystemTime();
  EXPECT_NEAR(pf::DeviceClock::NowUnix(), static_cast<double>(time(nullptr)), 2.0);
  EXPECT_NEAR(pf::UnixFromTicks(pf::DeviceClock::NowTicks()), pf::DeviceClock::NowUnix(), 1.0);

  setenv("TZ", "XYZ-3", 1);  // POSIX: three hours east of UTC
  tzset();
  EXPECT_EQ(pf::DeviceClock::UtcOffsetSeconds(), 3 * 3600);
  // A zone with daylight saving: winter and summer offsets differ.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  // The offset belongs to the instant asked about, not to the present, so the result does not
  // depend on the day the test runs.
  EXPECT_EQ(pf::DeviceClock::UtcOffsetSecondsAt(pf::UnixFromCalendar(2024, 1, 15)), 3600);
  EXPECT_EQ(pf::DeviceClock::UtcOffsetSecondsAt(pf::UnixFromCalendar(2024, 7, 15)), 7200);
  pf::CalendarTime summer = pf::DeviceClock::LocalAt(pf::UnixFromCalendar(2024, 7, 15, 22, 30));
  EXPECT_EQ(summer.day, 16);
  EXPECT_EQ(summer.hour, 0);
}

TEST_F(DeviceClockTest, JumpsAndZoneWorkOnPinnedAndRunningClocks) {
  const double start = pf::UnixFromCalendar(2027, 1, 1, 9, 0, 0);
  pf::DeviceClock::SetFixedTime(start);
  pf::DeviceClock::Jump(-3 * 3600.0);  // the player sets the device back
  EXPECT_EQ(pf::DeviceClock::NowUnix(), start - 3 * 3600.0);
  pf::DeviceClock::SetZoneOffset(-5 * 3600);
  EXPECT_EQ(pf::DeviceClock::LocalNow().hour, 1);  // 06:00 UTC seen five hours west
  EXPECT_EQ(pf::DeviceClock::LocalNow().day, 1);

  // Drops the pinned time and the earlier jump: the check below expects 48 hours from real time,
  // not 45.
  pf::DeviceClock::UseSystemTime();
  pf::DeviceClock::Jump(48 * 3600.0);  // the running clock keeps running from two days on
  EXPECT_NEAR(pf::DeviceClock::NowUnix() - static_cast<double>(time(nullptr)), 48 * 3600.0, 2.0);
  EXPECT_FALSE(pf::DeviceClock::IsFixed());
  pf::DeviceClock::SetZoneOffset(3600);
  EXPECT_EQ(pf::DeviceClock::UtcOffsetSeconds(), 3600);
  pf::DeviceClock::UseSystemTime();
  EXPECT_NEAR(pf::DeviceClock::NowUnix(), static_cast<double>(time(nullptr)), 2.0);
}

TEST(IsoTimeTest, ReadsInstantsWithTheirZoneAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    double unix;
    int offset;
  };
  const double nine = pf::UnixFromCalendar(2027, 1, 1, 9, 0, 0);
  // The offset is subtracted to reach UTC: 11:00 at +02:00 and 04:30 at -0430 are both 09:00, with
  // -16200 being minus 4.5 h in seconds. The zeros in the refused rows are never compared.
  const Case cases[] = {
      {"2027-01-01T09:00:00Z", true, nine, 0},
      {"2027-01-01t09:00:00z", true, nine, 0},
      {"2027-01-01 11:00:00+02:00", true, nine, 7200},
      {"2027-01-01T04:30:00-0430", true, nine, -16200},
      {"2027-01-01T09:00:00.25Z", true, nine + 0.25, 0},
      {"2024-02-29T00:00:00Z", true, pf::UnixFromCalendar(2024, 2, 29), 0},
      {"2023-02-29T00:00:00Z", false, 0, 0},  // not a leap year
      {"2027-13-01T09:00:00Z", false, 0, 0},
      {"2027-01-01T24:00:00Z", false, 0, 0},
      {"2027-01-01T09:00:00", false, 0, 0},   // no zone
      {"2027-01-01T09:00Z", false, 0, 0},
      {"2027-01-01T09:00:00Zjunk", false, 0, 0},
      {"2027-01-01T09:00:00.Z", false, 0, 0},
      {"0000-01-01T00:00:00Z", false, 0, 0},
      {"", false, 0, 0},
      {"tomorrow", false, 0, 0},
  };
  for (const Case& c : cases) {
    double unix = -1;
    int offset = 99;
    ASSERT_EQ(pf::ParseIsoTime(c.text, unix, offset), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(unix, c.unix, 1e-6) << c.text;
    EXPECT_EQ(offset, c.offset) << c.text;
  }
}

TEST(RandomTest, SameSeedSameNumbersOnEveryPlatform) {
  // Reference values of xoshiro256** seeded by splitmix64, computed independently.
  pf::Random zero(0);
  EXPECT_EQ(zero.Next(), 0x99ec5f36cb75f2b4ull);
  EXPECT_EQ(zero.Next(), 0xbf6e1f784956452aull);
  EXPECT_EQ(zero.Next(), 0x1a5f849d4933e6e0ull);
  pf::Random other(12345);
  EXPECT_EQ(other.Next(), 0xbe6a36374160d49bull);

  pf::GameRandom().Seed(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(pf::GameRandom().Range(0, 1000));
  pf::GameRandom().Seed(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pf::GameRandom().Range(0, 1000), first[i]);
}

TEST(RandomTest, IntRangeIncludesLowExcludesHigh) {
  struct Case { int lo, hi; } cases[] = {{0, 1}, {-3, 3}, {5, 8}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}};
  pf::Random r(7);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.hi) - c.lo) << c.lo;
  }
  // This range holds 2^32 - 1 values, more than an int can count, so its width must not be
  // computed as an int.
  for (int i = 0; i < 100; ++i) {
    int v = r.Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
  // An empty or reversed int range gives back its low end.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(RandomTest, IntRangeIsUniform) {
  pf::Random r(99);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) counts[r.Range(0, 3)]++;
  // With 30000 draws a count has a standard deviation of about 82, so 500 is some six of them. The
  // fixed seed gives the same counts on each run.
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
  pf::Random r(3);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = r.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    float w = r.Range(-2.5f, 4.0f);
    ASSERT_GE(w, -2.5f);
    ASSERT_LE(w, 4.0f);
    // Reversed float ends describe the same interval, unlike the int version, and here the high
    // end itself is an allowed result.
    float z = r.Range(4.0f, -2.5f);
    ASSERT_GE(z, -2.5f);
    ASSERT_LE(z, 4.0f);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.02);
  EXPECT_EQ(r.Range(1.75f, 1.75f), 1.75f);
}

}  // namespace
