// Links between a reference field and the form it names.
//
// A field of value type 22 holds the copy number of another form. The form
// it names keeps a link object in its list of back-references, so that it
// can write its current copy number into the referring field whenever it is
// renumbered, and empty that field when it goes away. A link read from a
// return file names its referring form by name key and serial, its field by
// key; that pending record is resolved on first use, once the referring form
// has been loaded.
#pragma once

#include <cstdint>
#include <memory>

#include "formlib/zfdBaseObject.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zbsStreamReader;
class ztfForm;

// The base of links: an owner that keeps the link in its back-references.
class ztfLinkBase : public zfdBaseObject {
 public:
  // Registers the link with the owner (null: none). Nothing when *status is
  // set; the owner's status otherwise.
  ztfLinkBase(zbsStatus* status, ztfForm* owner);
  // Unregisters the link from its owner.
  ~ztfLinkBase() override;
  ztfLinkBase(const ztfLinkBase&) = delete;
  ztfLinkBase& operator=(const ztfLinkBase&) = delete;

  ZBS_NODISCARD virtual zbsStatus GetLinkInfo(zbsId8* nameKey, std::uint32_t* serial, zbsId8* fieldKey,
                                              std::uint16_t* row) = 0;
  ZBS_NODISCARD virtual zbsStatus SetPending(const zbsId8& nameKey, std::uint32_t serial, const zbsId8& fieldKey,
                                             std::uint16_t row) = 0;

  ztfForm* GetOwner() const { return m_owner; }

 private:
  ztfForm* m_owner = nullptr;
};

class ztfFieldLink : public ztfLinkBase {
 public:
  // A link of the referenced form that names nobody yet.
  ztfFieldLink(zbsStatus* status, ztfForm* referenced);
  // The field and row of the source form refer to the referenced form.
  ztfFieldLink(zbsStatus* status, ztfForm* referenced, ztfForm* source, std::uint16_t field,
               std::uint16_t row);
  // Resolves a pending record, empties the referring field (unless the
  // return's form sets are being destroyed) and unregisters.
  ~ztfFieldLink() override;

  // Writes the referenced form's copy number into the source field.
  ZBS_NODISCARD zbsStatus StoreReference();
  // Stores no value into the source field.
  ZBS_NODISCARD zbsStatus ClearReference();

  ztfForm* GetSourceForm();
  std::uint16_t GetFieldNumber();
  std::uint16_t GetRow();
  // The source form's name key and serial, the field's key and the row; 118
  // without a source form.
  ZBS_NODISCARD zbsStatus GetLinkInfo(zbsId8* nameKey, std::uint32_t* serial, zbsId8* fieldKey,
                                      std::uint16_t* row) override;
  // Keeps the record and tries to resolve it at once.
  ZBS_NODISCARD zbsStatus SetPending(const zbsId8& nameKey, std::uint32_t serial, const zbsId8& fieldKey,
                                     std::uint16_t row) override;
  bool IsPending() const { return m_pending != nullptr; }
  // Lets go of the source form without touching it (the source is going).
  void ForgetSource();
  // Whether the form is the link's source, without resolving anything.
  bool HasSource(const ztfForm* form) const { return m_source == form; }

  // The link in a form's record: name key, serial, field key and row.
  ZBS_NODISCARD zbsStatus WriteLink(zbsStream* stream);
  ZBS_NODISCARD zbsStatus ReadLink(zbsStreamReader* reader);

 private:
  struct Pending {
    zbsId8 nameKey;
    std::uint32_t serial = 0;
    zbsId8 fieldKey;
    std::uint16_t row = 0;
  };
  // Finds the source of a pending record; 0 when there is none to resolve.
  ZBS_NODISCARD zbsStatus Resolve();

  // Sets the source and keeps the sources' counts of their links.
  void SetSource(ztfForm* source);

  ztfForm* m_source = nullptr;
  std::uint16_t m_field = 0;
  std::uint16_t m_row = 0;
  std::unique_ptr<Pending> m_pending;
};
