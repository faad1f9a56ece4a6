#pragma once
// Device wall clock with time zone, saved time stamps, a portable random generator and Base64.
//
// Only wall-clock rewards use DeviceClock; frame and game time come from time.h. Tests and the
// headless host pin the clock with SetFixedTime so runs repeat exactly, give it a zone with
// SetZoneOffset and move it with Jump, the way a player changes the device's date.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// Calendar fields of one instant in one zone (proleptic Gregorian).
struct CalendarTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;  // 0 = Sunday
  int yearDay = 1;  // 1..366
  int utcOffsetSeconds = 0;
};

// Fields of the instant `unixSeconds` seen at `utcOffsetSeconds` east of UTC.
CalendarTime CalendarFromUnix(double unixSeconds, int utcOffsetSeconds = 0);
// The UTC instant of civil fields taken as UTC.
double UnixFromCalendar(int year, int month, int day, int hour = 0, int minute = 0,
                        double second = 0.0);

class DeviceClock {
 public:
  // Seconds since 1970-01-01 UTC, with fraction.
  static double NowUnix();
  // 100 ns units since 0001-01-01 UTC.
  static int64_t NowTicks();
  // Offset of the local zone east of UTC, now or at an instant (daylight saving differs).
  static int UtcOffsetSeconds();
  static int UtcOffsetSecondsAt(double unixSeconds);
  static CalendarTime LocalNow();
  static CalendarTime LocalAt(double unixSeconds);

  // Pins the clock (and the zone) until UseSystemTime(); time only moves by AdvanceFixedTime
  // or Jump.
  static void SetFixedTime(double unixSeconds, int utcOffsetSeconds = 0);
  static void AdvanceFixedTime(double seconds);
  // Moves the clock forwards (or back, when negative), pinned or running: a running clock keeps
  // running from the new time.
  static void Jump(double seconds);
  // A zone of a fixed offset east of UTC in place of the system's, pinned clock or not.
  static void SetZoneOffset(int utcOffsetSeconds);
  // Back to the system's clock and zone: no pin, no jump, no zone of our own.
  static void UseSystemTime();
  static bool IsFixed();
};

// A signed length of time in ticks (negative when the clock went back).
struct TimeSpan {
  int64_t ticks = 0;
  double TotalSeconds() const { return static_cast<double>(ticks) / 1e7; }
  double TotalHours() const { return TotalSeconds() / 3600.0; }
  double TotalDays() const { return TotalSeconds() / 86400.0; }
  static TimeSpan FromHours(double h) { return {static_cast<int64_t>(h * 3600.0 * 1e7)}; }
};

// Reads "2027-01-01T09:00:00Z" or "2027-01-01T09:00:00.250+02:00" (also "+0200", " " for "T"):
// the instant and the offset of the zone it was written in. False for anything else, including
// impossible dates and years outside 1..9999.
bool ParseIsoTime(std::string_view text, double& unixSeconds, int& utcOffsetSeconds);

// Ticks: 100 ns units since 0001-01-01 00:00:00 UTC.
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

int64_t TicksFromUnix(double unixSeconds);
double UnixFromTicks(int64_t ticks);

// Saved time stamp text: decimal of a signed 64-bit value, bits 0-61 the UTC ticks, bit 63 set
// (the mark of a stamp taken from the local clock), so the text starts with '-'.
std::string EncodeTimeStamp(int64_t utcTicks);
// Accepts any such value (also ones without bit 63: bits 0-61 are read as UTC ticks). False for
// text that is not a whole decimal int64 or a tick count outside 0001..9999.
bool DecodeTimeStamp(std::string_view text, int64_t& utcTicks);

// xoshiro256** seeded through splitmix64: the same seed gives the same numbers everywhere.
class Random {
 public:
  explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }
  void Seed(uint64_t seed);
  // Seeds from the OS entropy source, for the desktop game.
  void SeedFromEntropy();

  uint64_t Next();
  // Uniform in [0, bound); 0 when bound is 0.
  uint64_t Below(uint64_t bound);
  // Integers include lo and exclude hi; lo when hi <= lo.
  int Range(int lo, int hi);
  // Floats include both ends (order of the ends does not matter).
  float Range(float lo, float hi);
  // Uniform in [0, 1], both ends included.
  float Value();

  static constexpr uint64_t kDefaultSeed = 0x5049'4E46'4953'4801ull;

 private:
  uint64_t s_[4];
};

// The game's shared generator; deterministic (kDefaultSeed) until a host reseeds it.
Random& GameRandom();

// Standard Base64 (RFC 4648: '+', '/', '=' padding, no line breaks).
std::string Base64Encode(const std::vector<uint8_t>& bytes);
std::string Base64Encode(const uint8_t* data, size_t size);
// Strict: length a multiple of 4, only alphabet characters, padding only at the end, zero spare
// bits. On false `out` is empty.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

}  // namespace pf
