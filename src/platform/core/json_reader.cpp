/*
 * Parses JSON by recursive descent straight into an nlohmann tree. ReadJsonQuickly sets up a
 * Reader and calls Value, which chooses a branch by the first character, calls itself for members
 * and elements, and leaves strings and numbers to String and Number. They share the cursor p,
 * which moves forward as text is consumed. A false is passed straight up without restoring p or
 * depth, so a Reader is of no further use after a failure.
 */
#include "platform/core/json_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pf {

using nlohmann::json;

namespace {

// Deep enough for any asset; deeper text goes to nlohmann's parser, which does not recurse.
constexpr int kMaxNesting = 512;

// The text is the range from p up to end, with no terminator assumed, so a byte may be read only
// after a test against end.
struct Reader {
  const char* p;
  const char* end;
  int depth = 0;

  void SkipSpace() {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }

  bool Literal(const char* word, size_t n) {
    // The length is compared first so that memcmp stays inside the text. What follows the word is
    // left to the caller: in "truex" the x is refused there.
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads exactly four hex digits, so "00e9" gives 233. p moves only on success, though v may
  // already hold a partial value on failure.
  bool Hex4(unsigned& v) {
    if (end - p < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p[i]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    p += 4;
    return true;
  }

  // Expects a code point up to 0x10FFFF that is not a surrogate, which String ensures. The leading
  // byte's high bits give the length and each later byte carries six bits: 0x20AC becomes E2 82
  // AC.
  static void PutUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // One well-formed UTF-8 sequence (RFC 3629) starting at p; its length, or 0.
  size_t Utf8Length() const {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const size_t left = static_cast<size_t>(end - p);
    // The test on i catches a sequence cut off by the end of the text. The second byte's bounds
    // vary by lead byte: E0 and F0 raise the lower one to shut out overlong forms, ED lowers the
    // upper one to exclude surrogates, and F4 does so to stop at 0x10FFFF. Lead bytes that match
    // no line, such as C0 or a stray continuation byte, give 0.
    auto cont = [&](size_t i, unsigned lo, unsigned hi) { return i < left && u[i] >= lo && u[i] <= hi; };
    const unsigned c = u[0];
    if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // After the opening quote; leaves p past the closing one.
  bool String(std::string& s) {
    for (;;) {
      const char* run = p;
      // Plain ASCII is gathered into a run and appended in one go; a quote, backslash, control
      // character or non-ASCII byte ends the run and is handled below.
      while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p;
      }
      s.append(run, static_cast<size_t>(p - run));
      if (p >= end) return false;
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        ++p;
        return true;
      }
      // JSON allows control characters in a string only as escapes, so a raw newline is refused.
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const size_t n = Utf8Length();
        if (n == 0) return false;
        s.append(p, n);
        p += n;
        continue;
      }
      // A backslash.
      if (++p >= end) return false;
      switch (*p++) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
          // A high surrogate must be followed at once by an escaped low one, each giving ten bits.
          // For D83D and DE00 that is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned lo = 0;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
            p += 2;
            if (!Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          PutUtf8(s, cp);
          break;
        }
        default: return false;
      }
    }
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // Checks the JSON grammar first, then converts the span from start to p. The scan has to be the
  // strict part, because the conversion functions accept forms JSON forbids, such as "1." with no
  // digit after the point.
  bool Number(json& out) {
    const char* start = p;
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    if (p >= end) return false;
    // Nothing but a fraction or exponent may follow a leading 0: "01" reads as 0, and the leftover
    // 1 makes the caller fail.
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      while (p < end && Digit(*p)) ++p;
    } else {
      return false;
    }
    bool integral = true;
    if (p < end && *p == '.') {
      integral = false;
      ++p;
      if (p >= end || !Digit(*p)) return false;
      while (p < end && Digit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      integral = false;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (p >= end || !Digit(*p)) return false;
      while (p < end && Digit(*p)) ++p;
    }
    if (integral) {
      // As nlohmann keeps them: non-negative unsigned, negative signed, too big for either a double.
      if (negative) {
        int64_t v = 0;
        auto r = std::from_chars(start, p, v);
        if (r.ec == std::errc() && r.ptr == p) {
          out = v;
          return true;
        }
      } else {
        uint64_t v = 0;
        auto r = std::from_chars(start, p, v);
        // Overflow is no error here: 18446744073709551616, one past the largest uint64_t, fails
        // this test and is read as a double below.
        if (r.ec == std::errc() && r.ptr == p) {
          out = v;
          return true;
        }
      }
    }
    // Read as strtod reads them (nearest double); a number too big for a double is an error.
    double quick = 0;
    if (auto r = std::from_chars(start, p, quick); r.ec == std::errc() && r.ptr == p && std::isfinite(quick)) {
      out = quick;
      return true;
    }
    // strtod needs a terminated string, which the span inside the text is not, hence the copy.
    std::string text(start, static_cast<size_t>(p - start));
    char* stop = nullptr;
    const double d = std::strtod(text.c_str(), &stop);
    // An overflow such as 1e400 comes back infinite and is refused, while an underflow such as
    // 1e-400 gives zero or a tiny value and is kept. The stop test catches a partial read, as
    // under a locale whose decimal point is not a dot.
    if (stop != text.c_str() + text.size() || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  bool Value(json& out) {
    SkipSpace();
    if (p >= end) return false;
    switch (*p) {
      case '{': {
        // Objects and arrays share this count of open containers: the 512th is read and the 513th
        // refused, which bounds the recursion. Each close takes one off, so siblings do not add
        // up.
        if (++depth > kMaxNesting) return false;
        ++p;
        out = json::object();
        auto& obj = out.get_ref<json::object_t&>();
        SkipSpace();
        if (p < end && *p == '}') {
          ++p;
          --depth;
          return true;
        }
        // A comma leads back here, where a quoted key is required, so a trailing comma as in
        // {"a":1,} is refused.
        for (;;) {
          SkipSpace();
          if (p >= end || *p != '"') return false;
          ++p;
          std::string key;
          if (!String(key)) return false;
          SkipSpace();
          if (p >= end || *p != ':') return false;
          ++p;
          json v;
          if (!Value(v)) return false;
          obj.insert_or_assign(std::move(key), std::move(v));  // a repeated key: the last wins
          SkipSpace();
          if (p >= end) return false;
          if (*p == ',') {
            ++p;
            continue;
          }
          if (*p != '}') return false;
          ++p;
          --depth;
          return true;
        }
      }
      case '[': {
        if (++depth > kMaxNesting) return false;
        ++p;
        out = json::array();
        auto& arr = out.get_ref<json::array_t&>();
        SkipSpace();
        if (p < end && *p == ']') {
          ++p;
          --depth;
          return true;
        }
        for (;;) {
          // The element is added as null and filled in place. Its address holds during the nested
          // call because only this loop grows arr. After a trailing comma, Value meets the closing
          // bracket and Number refuses it.
          arr.emplace_back();
          if (!Value(arr.back())) return false;
          SkipSpace();
          if (p >= end) return false;
          if (*p == ',') {
            ++p;
            continue;
          }
          if (*p != ']') return false;
          ++p;
          --depth;
          return true;
        }
      }
      case '"': {
        ++p;
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        if (!Literal("true", 4)) return false;
        out = true;
        return true;
      case 'f':
        if (!Literal("false", 5)) return false;
        out = false;
        return true;
      case 'n':
        if (!Literal("null", 4)) return false;
        out = nullptr;
        return true;
      // Number also turns away characters that start no JSON value, since it accepts only a minus
      // sign or a digit first.
      default: return Number(out);
    }
  }
};

}  // namespace

bool ReadJsonQuickly(std::string_view text, json& out) {
  Reader r{text.data(), text.data() + text.size()};
  if (!r.Value(out)) return false;
  r.SkipSpace();
  // Value stops after one complete value, so only this test refuses leftovers such as the 2 in "1
  // 2".
  return r.p == r.end;
}

}  // namespace pf
