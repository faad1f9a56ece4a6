/*
 * Parses numbers with std::from_chars, which ignores the locale and reports overflow as an error.
 * Each parser drops one leading plus, then requires the conversion to succeed and to stop exactly
 * at the end of the text; `out` is written only on success.
 */
#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>

namespace pf {
namespace {
// from_chars refuses a '+', which people do type; accept one (but not "+-1").
std::string_view DropPlus(std::string_view t) {
  // "+7" becomes "7"; a lone "+" and "+-1" stay whole, so from_chars refuses them.
  if (!t.empty() && t[0] == '+' && t.size() > 1 && t[1] != '-') return t.substr(1);
  return t;
}
}  // namespace

bool ParseFiniteDouble(std::string_view text, double& out) {
  std::string_view t = DropPlus(text);
  if (t.empty()) return false;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // from_chars does read "inf" and "nan", hence the isfinite test.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt32(std::string_view text, int32_t& out) {
  std::string_view t = DropPlus(text);
  if (t.empty()) return false;
  int32_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

bool ParseUInt64(std::string_view text, uint64_t& out) {
  std::string_view t = DropPlus(text);
  if (t.empty() || t[0] == '-') return false;
  uint64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

}  // namespace pf
