// What a form set needs of the forms it owns. The form class derives from
// this face; the form set keeps, sorts, numbers, writes and removes its forms
// only through it.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "returnmodel/base/ztfModelNode.h"

class zbsStream;
class zbsStreamReader;

class ztfFormSetMember : public ztfFormNode {
 public:
  // The form's eight-character name key.
  virtual zbsId8 GetNameKey() = 0;
  // Its serial number within the form set (unique, 0 before one is given).
  virtual std::uint32_t GetSerial() = 0;
  // 1 single, 2 multi-copy, 4 child, 8 supporting details.
  virtual std::uint16_t GetKind() = 0;
  // 0 the form set's own form; 1 the linked part; 2 shared by all form sets.
  virtual std::uint16_t GetSharingClass() = 0;
  virtual void SetCopyNumber(std::uint16_t copy) = 0;
  // Updates what refers to the form by its copy number after a renumbering.
  virtual void RefreshBackReferences() = 0;
  // The order of the form set's list: negative, 0 or positive.
  virtual int CompareOrder(ztfFormSetMember* other) = 0;
  // The field and row the form's cursor is on.
  virtual void GetCurrentPosition(std::uint16_t* field, std::uint16_t* row) = 0;

  // Sets up a new form of the name key and copy number on its form set.
  ZBS_NODISCARD virtual zbsStatus Initialize(const zbsId8& nameKey, std::uint16_t copy, std::uint16_t flag) = 0;
  // Undoes a failed Initialize.
  virtual void Teardown() = 0;
  // Takes the form out of its form set (RemoveForm) and deletes it.
  virtual void Remove() = 0;

  // The form's own record in a forms section, and reading it back.
  ZBS_NODISCARD virtual zbsStatus WriteForm(zbsStream* stream) = 0;
  ZBS_NODISCARD virtual zbsStatus ReadForm(zbsStreamReader* reader) = 0;

  // Whether the form holds an entry for the field (any row).
  virtual bool HasFieldEntry(std::uint16_t field) = 0;
  // Keeps the form from being discarded.
  ZBS_NODISCARD virtual zbsStatus LockForm() = 0;
  // Stores a text as the value of the field (row 0) through the form's value
  // store; an empty text clears it.
  ZBS_NODISCARD virtual zbsStatus StoreValue(std::uint16_t field, const char* text) = 0;

 protected:
  ~ztfFormSetMember() = default;
};
