#pragma once
// Records that come and go, kept in one vector and named by slot: a freed slot is reused, the
// most recently freed first, and its generation moves on, so a (slot, generation) key taken
// before the free never reaches the record that lives there next. Generation 0 names nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

template <class T>
class SlotPool {
 public:
  // A live slot: the last one freed, else a new one at the end. A reused record holds what
  // its last user left; callers set it up.
  uint32_t Acquire() {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<uint32_t>(entries_.size());
      entries_.emplace_back();
    }
    entries_[slot].live = true;
    ++live_;
    return slot;
  }
  // Frees a live slot; its generation moves on.
  void Release(uint32_t slot) {
    Entry& e = entries_[slot];
    if (!e.live) return;
    e.live = false;
    if (++e.generation == 0) e.generation = 1;
    free_.push_back(slot);
    --live_;
  }
  // Frees every live slot, generations kept (keys from before stay dead), and lists the free
  // slots so the lowest is taken first, as in a new pool.
  void ReleaseAll() {
    free_.clear();
    for (size_t i = entries_.size(); i-- > 0;) {
      Entry& e = entries_[i];
      if (e.live && ++e.generation == 0) e.generation = 1;
      e.live = false;
      free_.push_back(static_cast<uint32_t>(i));
    }
    live_ = 0;
  }
  // Forgets every slot and generation: the pool is new again.
  void Clear() {
    entries_.clear();
    free_.clear();
    live_ = 0;
  }

  // The record a key names; null for a freed slot or another generation.
  T* Find(uint32_t slot, uint32_t generation) {
    if (slot >= entries_.size()) return nullptr;
    Entry& e = entries_[slot];
    return e.live && e.generation == generation ? &e.value : nullptr;
  }
  const T* Find(uint32_t slot, uint32_t generation) const {
    return const_cast<SlotPool*>(this)->Find(slot, generation);
  }
  T& operator[](size_t slot) { return entries_[slot].value; }
  const T& operator[](size_t slot) const { return entries_[slot].value; }
  bool IsLive(size_t slot) const { return slot < entries_.size() && entries_[slot].live; }
  uint32_t Generation(uint32_t slot) const { return entries_[slot].generation; }
  size_t size() const { return entries_.size(); }  // slots made, live or free
  size_t LiveCount() const { return live_; }

  // `f(slot, record)` for every live slot, lowest first.
  template <class F>
  void ForEachLive(F&& f) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].live) f(static_cast<uint32_t>(i), entries_[i].value);
  }
  template <class F>
  void ForEachLive(F&& f) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].live) f(static_cast<uint32_t>(i), entries_[i].value);
  }

 private:
  struct Entry {  // the key's check first: a lookup reads the start of the record with it
    uint32_t generation = 1;
    bool live = false;
    T value{};
  };
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace pf
