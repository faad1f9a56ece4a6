#pragma once
// Strict number parsing for text that comes from outside (command line, scripts, the save tool):
// the whole text must be one plain decimal number. No surrounding spaces, no hex, no "inf" or
// "nan", nothing after the number; out of range is an error, never a silent clamp or wrap.
#include <cstdint>
#include <string_view>

namespace pf {

// A finite decimal number ("2", "-0.5", "1e3"; a leading '+' is allowed).
bool ParseFiniteDouble(std::string_view text, double& out);
// A whole decimal number that fits 32 bits ("12", "-3", "+7").
bool ParseInt32(std::string_view text, int32_t& out);
// A whole decimal number >= 0 that fits 64 bits.
bool ParseUInt64(std::string_view text, uint64_t& out);

}  // namespace pf
