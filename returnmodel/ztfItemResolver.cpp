#include "returnmodel/ztfItemResolver.h"

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "foundation/zbsString.h"
#include "returnmodel/ztfField.h"
#include "returnmodel/ztfForm.h"
#include "returnmodel/ztfFormReference.h"
#include "returnmodel/ztfFormSet.h"
#include "returnmodel/ztfObjectItem.h"

namespace {

// The entry of the field a reference item names in the form set, with its
// form locked while the caller looks at it. A missing form or entry leaves
// *form or *entry null and is no failure.
class ReferencedEntry {
 public:
  ReferencedEntry(zbsStatus* status, const ztfReferenceItem& item, ztfFormSetBase* formSet) {
    ztfFieldReference reference(status, formSet);
    for (std::uint16_t i = 0; *status == 0 && i < item.GetComponentCount(); ++i) {
      const ztfPathComponent* component = item.GetComponent(i);
      *status = reference.AppendForm(component->name,
                                     component->kind == ztfComponentKind::kCopy ? component->value : 0);
    }
    if (*status != 0) return;
    std::uint16_t row = 0;
    if (item.GetKey().kind == ztfKeyKind::kLetter) {
      if (item.GetComponentCount() == 0) {
        *status = ztf::kNoPath;
        return;
      }
      // The letter counts from the first row letter of the field's table in
      // the definition the path names.
      zfdFormDef* definition = reference.FindFormDefinition(status);
      if (*status != 0) return;
      if (definition == nullptr) {
        *status = zfd::kFormNotFound;
        return;
      }
      *status = item.GetRowIndex(definition, &row);
    } else if (item.GetKey().kind == ztfKeyKind::kRow) {
      row = item.GetKey().value;
    }
    if (*status == 0) *status = reference.SetField(item.GetKey().name, row);
    if (*status != 0) return;
    m_form = reference.Resolve(status);
    if (m_form == nullptr || *status != 0) {
      m_form = nullptr;
      return;
    }
    *status = m_form->Lock();
    if (*status != 0) {
      m_form = nullptr;
      return;
    }
    const std::uint16_t field = reference.GetFieldNumber(status);
    if (*status == 0 && field != 0) m_entry = m_form->GetField(status, field, row, false);
  }
  ~ReferencedEntry() {
    if (m_form != nullptr) m_form->Unlock();
  }
  ReferencedEntry(const ReferencedEntry&) = delete;
  ReferencedEntry& operator=(const ReferencedEntry&) = delete;

  ztfForm* GetForm() const { return m_form; }
  ztfField* GetEntry() const { return m_entry; }

 private:
  ztfForm* m_form = nullptr;
  ztfField* m_entry = nullptr;
};

}  // namespace

zbsStatus ztfItemResolver::GetFieldText(const ztfReferenceItem& item, ztfFormSetBase* formSet, zbsString& out) {
  out.Empty();
  zbsStatus st = 0;
  ReferencedEntry found(&st, item, formSet);
  if (st == 0 && found.GetEntry() != nullptr) st = found.GetEntry()->FormatText(found.GetForm(), out, 1);
  return st;
}

zbsStatus ztfItemResolver::GetFieldFlags(const ztfReferenceItem& item, ztfFormSetBase* formSet, bool* found,
                                         std::uint16_t* flags) {
  *found = false;
  *flags = 0;
  zbsStatus st = 0;
  ReferencedEntry entry(&st, item, formSet);
  if (st == 0 && entry.GetEntry() != nullptr) {
    *found = true;
    *flags = entry.GetEntry()->GetFlags();
  }
  return st;
}

// The expansion of a line-table reference into its labelled lines is not
// made here: without a resolver that makes it, a line table has no lines.
zbsStatus ztfItemResolver::ExpandLines(ztfLineTableItem&, ztfForm*, ztfFormSetBase*) { return 0; }

// The product resource module's texts reach the return model through the
// engine environment's resolver; without one they are empty.
zbsStatus ztfItemResolver::LoadString(std::uint16_t, zbsString& out) {
  out.Empty();
  return 0;
}

zbsStatus ztfItemResolver::GetFormPath(ztfForm* form, zbsString& out) {
  out.Empty();
  if (form == nullptr) return 0;
  zbsStatus st = 0;
  ztfFormReference reference(&st, static_cast<ztfFormBase*>(form));
  return st != 0 ? st : out.Assign(reference.GetPath());
}

ztfForm* ztfItemResolver::FindForm(zbsStatus* status, ztfFormSetBase* formSet, const zbsString& path) {
  if (*status != 0 || formSet == nullptr) return nullptr;
  ztfFormReference reference(status, formSet, path.GetText());
  return *status == 0 ? reference.Resolve(status) : nullptr;
}

namespace {
ztfItemResolver* g_installed = nullptr;
}  // namespace

ztfItemResolver& ztfGetItemResolver() {
  static ztfItemResolver standard;
  return g_installed ? *g_installed : standard;
}

ztfItemResolver* ztfSetItemResolver(ztfItemResolver* resolver) {
  ztfItemResolver* previous = g_installed;
  g_installed = resolver;
  return previous;
}
