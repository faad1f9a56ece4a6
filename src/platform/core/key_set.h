#pragma once
// A set of 64-bit keys that are hashes already, in one flat table (open addressing): an
// insert allocates nothing until the table grows, where a node-based set allocates for
// every key. For the physics pairs, inserted by the hundred at every step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

class KeySet {
 public:
  bool contains(uint64_t key) const {
    if (key == 0) return hasZero_;
    if (slots_.empty()) return false;
    for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  // True when the key was not in the set yet.
  bool insert(uint64_t key) {
    if (key == 0) {
      const bool added = !hasZero_;
      count_ += added;
      hasZero_ = true;
      return added;
    }
    if (2 * (count_ + 1) > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & (slots_.size() - 1);
    if (slots_[i] != 0) return false;
    slots_[i] = key;
    ++count_;
    return true;
  }
  size_t size() const { return count_; }
  // Empties the set for the next round of inserts; a small table is kept and zeroed rather
  // than freed and allocated again (a set cleared at every step).
  void reset() {
    if (slots_.size() > 4096) return clear();
    if (count_ == 0) return;
    std::fill(slots_.begin(), slots_.end(), 0);
    count_ = 0;
    hasZero_ = false;
  }
  void clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
    hasZero_ = false;
  }

 private:
  // Mixed again (a 64-bit finaliser): keys that are hashes of near ids still share low bits,
  // and linear probing needs every bit of the index spread.
  size_t Home(uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ull;
    key ^= key >> 33;
    return static_cast<size_t>(key) & (slots_.size() - 1);
  }
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    for (uint64_t k : old) {
      if (k == 0) continue;
      size_t i = Home(k);
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = k;
    }
  }
  std::vector<uint64_t> slots_;  // 0 = empty; a size that is a power of two
  size_t count_ = 0;
  bool hasZero_ = false;
};

}  // namespace pf
