#pragma once
// A set of 64-bit keys that are hashes already, in one flat table (open addressing): an
// insert allocates nothing until the table grows, where a node-based set allocates for
// every key. For the physics service's pairs, inserted by the hundred at every step.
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
  void insert(uint64_t key) {
    if (key == 0) {
      count_ += !hasZero_;
      hasZero_ = true;
      return;
    }
    if (2 * (count_ + 1) > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i] != 0 && slots_[i] != key) i = (i + 1) & (slots_.size() - 1);
    if (slots_[i] == 0) {
      slots_[i] = key;
      ++count_;
    }
  }
  size_t size() const { return count_; }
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
