/*
 * Turns a Var tree into JSON text. ToJson starts an empty string and Write appends to it, calling
 * itself for array elements and object members with the depth raised by one. Object members come
 * out in insertion order, so the same tree built in the same order gives the same text.
 */
#include "platform/core/var.h"

#include <cmath>
#include <cstdio>

namespace pf {

std::string Var::KindName() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "integer";
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "?";
}

static void WriteString(std::string& out, const std::string& s) {
  out.push_back('"');
  // Unsigned matters: as negative chars, bytes from 0x80 up would pass the control character test
  // below. UTF-8 text is copied through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void Var::Write(std::string& out, int indent, int depth) const {
  // Does nothing in compact mode, so both layouts share the code below.
  auto newline = [&](int d) {
    if (indent <= 0) return;
    out.push_back('\n');
    out.append(static_cast<size_t>(indent * d), ' ');
  };
  switch (kind_) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += int_ ? "true" : "false"; break;
    case Kind::Int: out += std::to_string(int_); break;
    case Kind::Float: {
      // JSON has no notation for NaN or infinity.
      if (!std::isfinite(float_)) { out += "null"; break; }
      char buf[32];
      // Nine significant digits bring back any float exactly, but not every double. A whole value
      // such as 2.0 is written as 2, so the text does not show that it was a Float.
      std::snprintf(buf, sizeof buf, "%.9g", float_);
      out += buf;
      break;
    }
    case Kind::String: WriteString(out, str_); break;
    case Kind::Array:
      out.push_back('[');
      for (size_t i = 0; i < arr_.size(); ++i) {
        if (i) out.push_back(',');
        newline(depth + 1);
        arr_[i].Write(out, indent, depth + 1);
      }
      // Skipped when empty, which keeps [] on one line.
      if (!arr_.empty()) newline(depth);
      out.push_back(']');
      break;
    case Kind::Object:
      out.push_back('{');
      for (size_t i = 0; i < obj_.size(); ++i) {
        if (i) out.push_back(',');
        newline(depth + 1);
        WriteString(out, obj_[i].first);
        out += indent > 0 ? ": " : ":";
        obj_[i].second.Write(out, indent, depth + 1);
      }
      if (!obj_.empty()) newline(depth);
      out.push_back('}');
      break;
  }
}

std::string Var::ToJson(int indent) const {
  std::string out;
  Write(out, indent, 0);
  return out;
}

}  // namespace pf
