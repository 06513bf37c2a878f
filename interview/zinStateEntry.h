// zinStateEntry: what the entries of the interview's two state lists share.
// An entry is kept under an id, knows the object whose state it keeps while
// that object is alive (the owner, not owned), captures the owner's state
// just before it is written, and begins its binary form with its tag:
//   Write: an entry with an owner and an id captures first (a failed capture
//          stops the write); then the tag, then the entry's own fields.
//   Read:  the entry is cleared; then the tag (1108 for another tag), then
//          the entry's own fields.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/status.h"
#include "interview/statewords.h"

class zbsStream;

template <class Owner, std::uint16_t Tag>
class zinStateEntry : public zbsObject {
 public:
  explicit zinStateEntry(std::uint16_t id) : m_id(id) {}

  std::uint16_t GetStateId() const { return m_id; }
  Owner* GetOwner() const { return m_owner; }
  // The owner sets itself on the entry it fetched.
  void SetOwner(Owner* owner) { m_owner = owner; }
  void ClearOwner() { m_owner = nullptr; }

  // Lets the owner write its state into the entry.
  virtual void Capture(zbsStatus* status) = 0;
  // Forgets the saved state (the id and the owner stay).
  virtual void Clear() = 0;

  void Write(zbsStatus* status, zbsStream* stream) {
    if (*status != 0) return;
    if (m_owner != nullptr && m_id != 0) Capture(status);
    if (*status != 0) return;
    zin::WriteStateWord(stream, Tag);
    WriteFields(status, stream);
  }
  void Read(zbsStatus* status, zbsStream* stream) {
    if (*status != 0) return;
    Clear();
    const std::uint16_t tag = zin::ReadStateWord(status, stream);
    if (*status != 0) return;
    if (tag != Tag) {
      *status = zin::kBadEntryTag;
      return;
    }
    ReadFields(status, stream);
  }

 protected:
  // The fields after the tag.
  virtual void WriteFields(zbsStatus* status, zbsStream* stream) = 0;
  virtual void ReadFields(zbsStatus* status, zbsStream* stream) = 0;
  void SetStateId(std::uint16_t id) { m_id = id; }

 private:
  std::uint16_t m_id;
  Owner* m_owner = nullptr;
};
