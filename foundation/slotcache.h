// A memo of recent lookups by handle, in front of a table that answers them
// slowly (a hash map walked at every message or drawing call), and such a
// table with its memo.
//
// Handles here are addresses or numbers that step by 16: a handle's slot is
// its value without the low four bits, modulo the slot count. A slot keeps
// the last answer for one handle, "none" as well when the owner keeps that
// (Put with an empty value). The owner keeps the slots true: every change of
// its table for a handle puts the new answer or forgets the handle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

template <class Handle, class Value, std::size_t Slots>
class zbsSlotCache {
 public:
  // The kept answer for the handle, or null when its slot holds another
  // handle (or nothing); a null handle is never kept.
  const Value* Find(Handle handle) const {
    const Slot& slot = SlotOf(handle);
    return slot.handle == handle && handle ? &slot.value : nullptr;
  }
  void Put(Handle handle, Value value) { SlotOf(handle) = Slot{handle, value}; }
  void Forget(Handle handle) {
    Slot& slot = SlotOf(handle);
    if (slot.handle == handle) slot = Slot{};
  }
  void Clear() { m_slots.fill(Slot{}); }

 private:
  struct Slot {
    Handle handle{};
    Value value{};
  };
  static std::size_t Index(Handle handle) { return (reinterpret_cast<std::uintptr_t>(handle) >> 4) % Slots; }
  Slot& SlotOf(Handle handle) { return m_slots[Index(handle)]; }
  const Slot& SlotOf(Handle handle) const { return m_slots[Index(handle)]; }

  std::array<Slot, Slots> m_slots{};
};

// A table by handle with its lookups memoised in slots: Find answers the
// value kept for a handle (its address stays while the handle is in the
// table) or null; Set and Erase, the only changes, keep the slots true.
template <class Handle, class Value, std::size_t Slots>
class zbsCachedTable {
 public:
  Value* Find(Handle handle) {
    if (Value* const* kept = m_slots.Find(handle)) return *kept;
    auto it = m_map.find(handle);
    Value* value = it == m_map.end() ? nullptr : &it->second;
    m_slots.Put(handle, value);
    return value;
  }
  void Set(Handle handle, Value value) {
    // Elements of the map keep their place while others come and go.
    Value& kept = m_map[handle];
    kept = std::move(value);
    m_slots.Put(handle, &kept);
  }
  void Erase(Handle handle) {
    m_map.erase(handle);
    m_slots.Put(handle, nullptr);
  }
  const std::unordered_map<Handle, Value>& All() const { return m_map; }

 private:
  std::unordered_map<Handle, Value> m_map;
  zbsSlotCache<Handle, Value*, Slots> m_slots;
};
