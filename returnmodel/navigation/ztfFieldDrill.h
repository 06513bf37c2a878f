// ztfFieldDrill: from a field of a form to the form behind it — the form
// its value is linked from, the copy a reference field names, or the
// supporting-details (itemization) form of an amount — and to the field and
// row to show there. The lookups it rests on are also offered alone, for
// views that only ask whether a drill target exists.
//
// Link records are block 2150 of the source form's definition: per field a
// form name and, optionally, the key of the field on that form.
// Itemization forms: fields of value types 10, 11 and 12 are itemized on the
// definitions "ITEMI", "ITEM" and "ITEMD" of the form set.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/status.h"

class zfdFormDef;
class ztfForm;
class ztfFormGroupSource;
class ztfFormOpener;

// Drill request flags and drill kinds.
namespace ztfDrill {
inline constexpr std::uint16_t kLinked = 1, kReferenced = 2, kDetails = 4, kAll = 0xFFFF;
}  // namespace ztfDrill

class ztfFieldDrill : public zbsObject {
 public:
  // The opener and the group source stay the caller's.
  ztfFieldDrill(ztfFormOpener* opener, ztfForm* source, std::uint16_t field, const ztfFormGroupSource* groups,
                std::uint16_t row);

  // Decides the drill kind for the requested flags and prepares the opener;
  // the opener is returned in every case.
  ztfFormOpener* Prepare(zbsStatus* status, std::uint16_t flags);
  // The target form (created when the drill makes an itemization form) with
  // the field index and row to show there; null with or without a status.
  ztfForm* Resolve(zbsStatus* status, std::uint16_t* fieldIndex, std::uint16_t* row, std::uint16_t flags);
  // The supporting-details form of the field, made when there is none.
  ztfForm* GetTargetForm(zbsStatus* status);

  // The row of the target field that belongs to the source row.
  std::uint16_t GetTargetRow(zbsStatus* status, ztfForm* target);
  ZBS_NODISCARD static zbsStatus FindFirstField(ztfForm* target, std::uint16_t* fieldIndex, std::uint16_t* row);
  ZBS_NODISCARD static zbsStatus ReadRowFormTexts(zfdFormDef* definition, zbsId8* text14, zbsId8* text15);

  std::uint16_t GetKind() const { return m_kind; }
  bool IsPrepared() const { return m_prepared != 0; }
  std::uint16_t GetTargetFieldIndex() const { return m_targetField; }

 private:
  ztfForm* m_source;
  std::uint16_t m_field;
  std::uint16_t m_row;
  ztfFormOpener* m_opener;
  std::uint16_t m_prepared = 0;
  std::uint16_t m_kind = 0;
  std::uint16_t m_targetField = 0;
  const ztfFormGroupSource* m_groups;
};

// 1 when a drill target of a requested kind exists for the field and row.
std::uint16_t GetFieldDrillInfo(zbsStatus* status, std::uint16_t flags, ztfForm* form, std::uint16_t field,
                                std::uint16_t row);
// The definition a drill from the field would show; *exists tells whether
// the target form exists already.
zfdFormDef* GetFieldDrillDefinition(zbsStatus* status, std::uint16_t* exists, ztfForm* form, std::uint16_t field,
                                    std::uint16_t row);
// The definition named by the field's link record and the index of the
// named field in it (0: none named); none without a record.
zfdFormDef* FindReferencedForm(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t* fieldIndex);
// The itemization definition of the field; 11359 when the field and row may
// not get supporting details.
zfdFormDef* FindItemizationForm(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t row);
std::uint16_t HasSupportingDetails(zbsStatus* status, ztfForm* form, std::uint16_t field, std::uint16_t row);
