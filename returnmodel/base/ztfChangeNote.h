// ztfChangeNote: the record through which a changing tree tells its viewer
// what changed. The owner of a tree clears and fills it for every change and
// then calls Send, which a concrete note implements.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class ztfChangeNote : public zbsObject {
 public:
  ztfChangeNote() = default;
  ~ztfChangeNote() override = default;

  // Delivers the note; does nothing when the status is already set.
  virtual void Send(zbsStatus* status) = 0;

  // Zeroes every member.
  void Clear();
  // Marks the note as carrying a current-node switch to an id.
  void SetCurrent(std::uint16_t id) {
    m_values[3] = 1;
    m_values[4] = id;
  }
  // 1 with the id when a current-node switch is carried, else 0.
  std::uint16_t GetCurrent(std::uint16_t* id) const {
    if (m_values[3] != 0 && id != nullptr) *id = m_values[4];
    return m_values[3];
  }

  // The change code (1 child added, 2 child removed, 3 attribute changed,
  // 4 children reordered).
  std::uint32_t GetFlags() const { return m_flags; }
  void SetFlags(std::uint32_t flags) { m_flags = flags; }
  std::uint16_t GetValue(int which) const { return which >= 0 && which < 5 ? m_values[which] : 0; }
  void SetValue(int which, std::uint16_t value) {
    if (which >= 0 && which < 5) m_values[which] = value;
  }
  // The subject of the change.
  void* GetPointer() const { return m_pointer; }
  void SetPointer(void* pointer) { m_pointer = pointer; }
  // A node that a change names besides its subject (the highest node that an
  // opening made visible).
  void* GetArgument() const { return m_argument; }
  void SetArgument(void* argument) { m_argument = argument; }

 private:
  std::uint32_t m_flags = 0;
  std::uint16_t m_values[5] = {};
  void* m_pointer = nullptr;
  void* m_argument = nullptr;
};
