/*
 * Supplies time, time stamps, random numbers and Base64 to the rest of the program. Times are held
 * as integer ticks counted from year 1 and converted to Unix seconds or calendar fields through
 * the day-count helpers. The DeviceClock functions share a few globals that can freeze the clock,
 * shift it or override the zone until UseSystemTime clears them. Random fills its state through
 * SplitMix, and its bounded draws are built on Next. ParseIsoTime, DecodeTimeStamp and
 * Base64Decode report bad input by returning false.
 */
#include "platform/time/clock.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "platform/core/run_state.h"

namespace pf {
namespace {

constexpr int64_t kTicksPerDay = 86'400LL * kTicksPerSecond;
constexpr uint64_t kLocalMark = 1ull << 63;
// The low 62 bits carry the ticks and bit 63 the mark. Bit 62 lies outside the mask, so encoding
// leaves it 0 and decoding ignores it.
constexpr uint64_t kTicksMask = (1ull << 62) - 1;
constexpr int64_t kTicksCeiling = 1LL << 62;

bool g_fixed = false;
int64_t g_fixedTicks = 0;
int64_t g_jumpTicks = 0;  // added to the running system clock
bool g_zoneSet = false;
int g_zoneOffset = 0;

// Rounds toward negative infinity where C++ division rounds toward zero: FloorDiv(-1, 10) is -1,
// not 0. Times before 1970 need this to land on the right day. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year, so a leap day is always the last
  // day of its year and needs no special case.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 years, and 719468 moves day 0 to 1970-01-01. For that date
  // era is 4 and doe is 135080, and 584388 + 135080 - 719468 is 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based year. For z = 0 it finds era 4, yoe 369
// and doy 306, so mp is 10, which becomes January 1, and the year is raised by one to 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

CalendarTime CalendarFromTicks(int64_t ticks, int offset) {
  CalendarTime c;
  c.utcOffsetSeconds = offset;
  int64_t local = ticks + static_cast<int64_t>(offset) * kTicksPerSecond - kUnixEpochTicks;
  // Floor division keeps rest between 0 and one day. One second before the epoch gives day -1 and
  // 86399 seconds, thus 23:59:59 on 1969-12-31.
  int64_t days = FloorDiv(local, kTicksPerDay);
  int64_t rest = local - days * kTicksPerDay;
  CivilFromDays(days, c.year, c.month, c.day);
  int64_t secs = rest / kTicksPerSecond;
  c.hour = static_cast<int>(secs / 3600);
  c.minute = static_cast<int>(secs / 60 % 60);
  c.second = static_cast<int>(secs % 60);
  c.millisecond = static_cast<int>(rest % kTicksPerSecond / 10'000);
  // Sunday is 0. Adding 11 keeps the sum positive for negative days: day 0 gives 4, Thursday, and
  // day -1 gives 10 % 7 = 3, Wednesday.
  c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  c.yearDay = static_cast<int>(days - DaysFromCivil(c.year, 1, 1) + 1);
  return c;
}

// The offset in force at that instant, daylight saving included; 0 when the conversion fails.
int SystemOffsetAt(time_t t) {
  struct tm tm {};
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int>(tm.tm_gmtoff);
}

// Advances x and returns a scrambled copy. The scrambling is one-to-one, so successive calls from
// one seed give different values; that keeps Random's state from being all zeros, which Next could
// never leave.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be from 1 to 63, since shifting by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

CalendarTime CalendarFromUnix(double unixSeconds, int utcOffsetSeconds) {
  return CalendarFromTicks(TicksFromUnix(unixSeconds), utcOffsetSeconds);
}

// Takes the fields as UTC and checks no ranges; hours, minutes and seconds are simply added, so
// hour 24 means midnight of the next day.
double UnixFromCalendar(int year, int month, int day, int hour, int minute, double second) {
  return static_cast<double>(DaysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 +
         minute * 60.0 + second;
}

double DeviceClock::NowUnix() {
  if (g_fixed) return UnixFromTicks(g_fixedTicks);
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9 +
         static_cast<double>(g_jumpTicks) / kTicksPerSecond;
}

// A fixed time replaces the system clock entirely, and g_jumpTicks counts only while the clock
// runs. A tick is 100 ns, hence tv_nsec / 100.
int64_t DeviceClock::NowTicks() {
  if (g_fixed) return g_fixedTicks;
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpochTicks + static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 +
         g_jumpTicks;
}

int DeviceClock::UtcOffsetSeconds() { return UtcOffsetSecondsAt(NowUnix()); }

int DeviceClock::UtcOffsetSecondsAt(double unixSeconds) {
  if (g_zoneSet) return g_zoneOffset;
  // Floor, not truncation, so a fractional time before 1970 stays in its own second.
  return SystemOffsetAt(static_cast<time_t>(std::floor(unixSeconds)));
}

CalendarTime DeviceClock::LocalNow() {
  // The clock is read once, so the offset belongs to the same instant as the fields, even across a
  // daylight saving change.
  int64_t ticks = NowTicks();
  return CalendarFromTicks(ticks, UtcOffsetSecondsAt(UnixFromTicks(ticks)));
}

CalendarTime DeviceClock::LocalAt(double unixSeconds) {
  return CalendarFromUnix(unixSeconds, UtcOffsetSecondsAt(unixSeconds));
}

// Also pins the zone, so local fields no longer depend on the machine's settings.
void DeviceClock::SetFixedTime(double unixSeconds, int utcOffsetSeconds) {
  g_fixed = true;
  g_fixedTicks = TicksFromUnix(unixSeconds);
  SetZoneOffset(utcOffsetSeconds);
}

// Does nothing while the system clock runs; Jump is the call that works in both modes.
void DeviceClock::AdvanceFixedTime(double seconds) {
  if (g_fixed) g_fixedTicks += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
}

void DeviceClock::Jump(double seconds) {
  const int64_t d = static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
  if (g_fixed) g_fixedTicks += d;
  else g_jumpTicks += d;
}

void DeviceClock::SetZoneOffset(int utcOffsetSeconds) {
  g_zoneSet = true;
  g_zoneOffset = utcOffsetSeconds;
}

// Undoes SetFixedTime, Jump and SetZoneOffset together. The old fixed ticks and offset may stay,
// because their flags are off.
void DeviceClock::UseSystemTime() {
  g_fixed = false;
  g_jumpTicks = 0;
  g_zoneSet = false;
}
bool DeviceClock::IsFixed() { return g_fixed; }

bool ParseIsoTime(std::string_view text, double& unixSeconds, int& utcOffsetSeconds) {
  size_t i = 0;
  // Reads exactly n digits and moves i past them. The closures share i, so the checks must run in
  // text order.
  auto digits = [&](int n, int& out) {
    if (i + static_cast<size_t>(n) > text.size()) return false;
    out = 0;
    for (int k = 0; k < n; ++k) {
      char c = text[i++];
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
    }
    return true;
  };
  auto lit = [&](char c) { return i < text.size() && text[i++] == c; };
  int y, mo, d, h, mi, se;
  if (!digits(4, y) || !lit('-') || !digits(2, mo) || !lit('-') || !digits(2, d)) return false;
  if (i >= text.size() || (text[i] != 'T' && text[i] != 't' && text[i] != ' ')) return false;
  ++i;
  if (!digits(2, h) || !lit(':') || !digits(2, mi) || !lit(':') || !digits(2, se)) return false;
  double frac = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      frac += (text[i++] - '0') * scale;
      scale /= 10;
    }
    // A point must be followed by at least one digit.
    if (i == start) return false;
  }
  int offset = 0;
  if (i < text.size() && (text[i] == 'Z' || text[i] == 'z')) {
    ++i;
  } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    const int sign = text[i++] == '-' ? -1 : 1;
    int oh, om;
    if (!digits(2, oh)) return false;
    // The colon is optional, so +02:00 and +0200 both pass.
    if (i < text.size() && text[i] == ':') ++i;
    if (!digits(2, om) || oh > 18 || om > 59) return false;
    offset = sign * (oh * 3600 + om * 60);
    // The zones clocks use run from UTC-12:00 to UTC+14:00.
    if (offset > 14 * 3600 || offset < -12 * 3600) return false;
  } else {
    return false;  // a time with no zone is ambiguous
  }
  if (i != text.size()) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is checked before it indexes kDays. February allows 29 in the table, and the leap
  // test then refuses it in ordinary years. Second 60 is refused.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 ||
      mi > 59 || se > 59)
    return false;
  // The fields are local, so the offset is taken away to reach UTC: 2024-03-01T12:00:00+02:00 is
  // 10:00 UTC, 1709287200. The outputs are written only here, so a failed parse leaves them alone.
  unixSeconds = UnixFromCalendar(y, mo, d, h, mi, se + frac) - offset;
  utcOffsetSeconds = offset;
  return true;
}

int64_t TicksFromUnix(double unixSeconds) {
  // Whole seconds and fraction apart: a double cannot hold ticks since year 1 exactly.
  double whole = std::floor(unixSeconds);
  // Never negative: -0.25 splits into whole -1 and frac 0.75. A fraction that rounds up to a full
  // second carries into the sum correctly.
  double frac = unixSeconds - whole;
  return kUnixEpochTicks + static_cast<int64_t>(whole) * kTicksPerSecond +
         static_cast<int64_t>(std::llround(frac * kTicksPerSecond));
}

double UnixFromTicks(int64_t ticks) {
  int64_t t = ticks - kUnixEpochTicks;
  int64_t whole = FloorDiv(t, kTicksPerSecond);
  return static_cast<double>(whole) +
         static_cast<double>(t - whole * kTicksPerSecond) / kTicksPerSecond;
}

std::string EncodeTimeStamp(int64_t utcTicks) {
  // An instant just before year 1 (a local time near it moved to UTC) wraps into the spare range.
  int64_t t = utcTicks < 0 ? utcTicks + kTicksCeiling : utcTicks;
  uint64_t bits = (static_cast<uint64_t>(t) & kTicksMask) | kLocalMark;
  // With bit 63 set, the signed number is negative, so the text starts with a minus sign.
  return std::to_string(static_cast<int64_t>(bits));
}

bool DecodeTimeStamp(std::string_view text, int64_t& utcTicks) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, value);
  // The whole text must be one decimal number; trailing characters or a value outside 64 bits
  // fail.
  if (text.empty() || r.ec != std::errc() || r.ptr != end) return false;
  uint64_t bits = static_cast<uint64_t>(value);
  int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  // Reverses the wrap in EncodeTimeStamp: -1 is stored as 2^62 - 1, which lies above kMaxTicks and
  // comes back as -1. Values without the mark are not unwrapped.
  if ((bits & kLocalMark) && ticks > kMaxTicks) ticks -= kTicksCeiling;
  // Up to one day before year 1 is accepted, which leaves room for a zone offset.
  if (ticks < -kTicksPerDay || ticks > kMaxTicks) return false;
  utcTicks = ticks;
  return true;
}

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (uint64_t& s : s_) s = SplitMix(x);
}

void Random::SeedFromEntropy() {
  std::random_device rd;
  // Two draws fill the high and low 32 bits.
  uint64_t seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
  Seed(seed ^ static_cast<uint64_t>(DeviceClock::NowTicks()));
}

uint64_t Random::Next() {
  // The xoshiro256** generator. The result is taken from s_[1] before the state moves on, and the
  // order of the updates below is part of the algorithm.
  const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

uint64_t Random::Below(uint64_t bound) {
  if (bound == 0) return 0;
  // Reject the short tail so every residue is equally likely.
  const uint64_t threshold = (0 - bound) % bound;
  for (;;) {
    uint64_t r = Next();
    if (r >= threshold) return r % bound;
  }
}

// hi is excluded. An empty or reversed range returns lo without drawing, so the generator's state
// does not move.
int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Widened to 64 bits first, because hi - lo can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  return static_cast<int>(lo + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
  constexpr uint64_t kSteps = 1ull << 24;  // exact in a float, and 1.0 is one of the values
  return static_cast<float>(Below(kSteps + 1)) / static_cast<float>(kSteps);
}

float Random::Range(float lo, float hi) {
  double v = lo + (static_cast<double>(hi) - lo) * Value();
  float r = static_cast<float>(v);
  // Rounding to float can land just outside the range, so the result is clamped. Taking min and
  // max lets lo be the larger one.
  return std::clamp(r, std::min(lo, hi), std::max(lo, hi));
}

Random& GameRandom() {
  static Random r;
  return r;
}
// Every run starts from the same numbers, as the first run of the process did; a host that
// wants others seeds after the run starts.
static RunStateReset g_resetGameRandom([] { GameRandom().Seed(Random::kDefaultSeed); });

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  return Base64Encode(bytes.data(), bytes.size());
}

std::string Base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  // Four characters for every started group of three bytes: 4 bytes need 8.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = size - i;
  // One byte left gives two characters and two pads: 0x4D becomes TQ==. Two bytes give three
  // characters and one pad.
  if (rest == 1) {
    uint32_t v = uint32_t{data[i]} << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  // Empty text passes this test and decodes to no bytes with true.
  if (text.size() % 4 != 0) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding only in the last group; '=' anywhere else fails the alphabet check below.
    int pad = 0;
    // Pads are counted from the end, so A=== counts as two and then fails on the '=' in second
    // place.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    int s[4];
    for (int k = 0; k < 4 - pad; ++k) {
      s[k] = Sextet(text[i + k]);
      if (s[k] < 0) return false;
    }
    uint32_t v = (uint32_t(s[0]) << 18) | (uint32_t(s[1]) << 12);
    if (pad < 2) v |= uint32_t(s[2]) << 6;
    if (pad < 1) v |= uint32_t(s[3]);
    // Spare bits must be zero, or two texts would decode to the same bytes.
    if (pad == 2 && (v & 0xFFFF) != 0) return false;
    if (pad == 1 && (v & 0xFF) != 0) return false;
    bytes.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(v));
  }
  // out is filled only after every group has passed; on failure it stays empty.
  out = std::move(bytes);
  return true;
}

}  // namespace pf
