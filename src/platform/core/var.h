/*
 * A value that is null, a scalar, a string, an array or an object, with kind_ telling which
 * storage field counts. Constructors set the kind and its field together, and the accessors mostly
 * read a field without checking, so callers test the kind first. Arrays and objects own their
 * children by value, so copying a Var copies the whole tree below it.
 */
#pragma once
// A small dynamic value tree. Designer-set fields travel through it between the
// asset loader, the component registry and the state dump, so that the JSON
// library stays inside the loader's translation units.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pf {

class Var {
 public:
  enum class Kind { Null, Bool, Int, Float, String, Array, Object };

  Var() = default;
  Var(std::nullptr_t) {}
  Var(bool b) : kind_(Kind::Bool), int_(b ? 1 : 0) {}
  Var(int i) : kind_(Kind::Int), int_(i) {}
  Var(int64_t i) : kind_(Kind::Int), int_(i) {}
  Var(unsigned i) : kind_(Kind::Int), int_(i) {}
  // Values above the signed 64-bit maximum wrap to negative ones.
  Var(uint64_t i) : kind_(Kind::Int), int_(static_cast<int64_t>(i)) {}
  Var(float f) : kind_(Kind::Float), float_(f) {}
  Var(double f) : kind_(Kind::Float), float_(f) {}
  // Without this overload a string literal would convert to bool.
  Var(const char* s) : kind_(Kind::String), str_(s) {}
  Var(std::string s) : kind_(Kind::String), str_(std::move(s)) {}

  static Var MakeArray() { Var v; v.kind_ = Kind::Array; return v; }
  static Var MakeObject() { Var v; v.kind_ = Kind::Object; return v; }

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsInt() const { return kind_ == Kind::Int; }
  bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  // Reads int_ alone: any non-zero Int is true, while a Float gives false whatever its value.
  bool AsBool() const { return int_ != 0; }
  // Truncates towards zero, so 2.9 gives 2. The cast is undefined for a Float outside the 64-bit
  // range; check the range first.
  int64_t AsInt() const { return kind_ == Kind::Float ? static_cast<int64_t>(float_) : int_; }
  double AsFloat() const { return kind_ == Kind::Int ? static_cast<double>(int_) : float_; }
  const std::string& AsString() const { return str_; }

  // Arrays
  size_t size() const { return kind_ == Kind::Array ? arr_.size() : obj_.size(); }
  const Var& operator[](size_t i) const { return arr_[i]; }
  Var& operator[](size_t i) { return arr_[i]; }
  // Does not change the kind: begin with MakeArray, or the elements are left out of size() and the
  // JSON.
  void push_back(Var v) { arr_.push_back(std::move(v)); }
  const std::vector<Var>& items() const { return arr_; }

  // Objects (insertion ordered)
  const Var* Find(const std::string& key) const {
    // A linear search, meant for small objects. The pointer holds until a Set adds a member, which
    // may move them all.
    for (auto& [k, v] : obj_) if (k == key) return &v;
    return nullptr;
  }
  Var& Set(const std::string& key, Var v) {
    // Replacing keeps the member's position and keeps keys unique.
    for (auto& [k, old] : obj_) if (k == key) { old = std::move(v); return old; }
    obj_.emplace_back(key, std::move(v));
    return obj_.back().second;
  }
  const std::vector<std::pair<std::string, Var>>& members() const { return obj_; }

  std::string KindName() const;
  // Compact JSON text; `indent` > 0 pretty-prints.
  std::string ToJson(int indent = 0) const;

 private:
  void Write(std::string& out, int indent, int depth) const;
  Kind kind_ = Kind::Null;
  // Also holds a Bool, as 0 or 1.
  int64_t int_ = 0;
  double float_ = 0;
  std::string str_;
  std::vector<Var> arr_;
  std::vector<std::pair<std::string, Var>> obj_;
};

}  // namespace pf
