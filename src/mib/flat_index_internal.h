// A hash index of 32-bit ids in one flat array: open addressing with linear probing, each slot
// holding an id and its hash, so a probe compares hashes without touching the entries and an
// entry costs no allocation of its own. The owner keeps the entries; the index only finds them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx {

inline constexpr uint32_t kNoId = UINT32_MAX;

class FlatIndex {
 public:
  // The id whose hash is hash and for which same(id) holds, or kNoId.
  template <typename Same>
  uint32_t Find(uint32_t hash, Same same) const {
    if (slots_.empty()) return kNoId;
    for (size_t at = Home(hash);; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.id == kNoId) return kNoId;
      if (slot.hash == hash && same(slot.id)) return slot.id;
    }
  }

  // Adds an id that the index does not hold yet.
  void Insert(uint32_t id, uint32_t hash) {
    // At most half full, so that a miss ends after a short run of slots.
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Place(Slot{hash, id});
    ++used_;
  }

  void Clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
    mask_ = 0;
    shift_ = 32;
  }

  size_t size() const { return used_; }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t id = kNoId;
  };

  // The slot a hash starts from: its bits mixed once more and the top ones taken, so that
  // hashes made with little mixing of their own spread as well.
  size_t Home(uint32_t hash) const { return ((hash * 0x2C1B3C6Du) >> shift_) & mask_; }

  void Place(Slot slot) {
    size_t at = Home(slot.hash);
    while (slots_[at].id != kNoId) at = (at + 1) & mask_;
    slots_[at] = slot;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    mask_ = static_cast<uint32_t>(slots_.size() - 1);
    shift_ = 32;
    for (size_t size = slots_.size(); size > 1; size >>= 1) --shift_;
    for (const Slot& slot : old) {
      if (slot.id != kNoId) Place(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  uint32_t mask_ = 0;
  uint32_t shift_ = 32;
};

}  // namespace vx
