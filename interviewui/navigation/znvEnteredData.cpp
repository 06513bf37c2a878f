#include "interviewui/navigation/znvEnteredData.h"

#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafResString.h"

namespace {

// A form left out of the list: its definition's flag, its kind bit.
constexpr std::int32_t kUnlistedDefinition = 0x4;
constexpr std::uint16_t kUnlistedKind = 0x8;
// Definitions whose forms do not count as entered data.
constexpr std::int32_t kNotEnteredDefinition = 0x10 | 0x20;
// Field types that are never listed.
constexpr std::uint8_t kCheckTypeA = 1;
constexpr std::uint8_t kCheckTypeB = 2;

void DoubleAmpersandsInto(std::string* out, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '&') out->push_back('&');
    out->push_back(*c);
  }
}

// Walks the values of every form of the form set in order; visit(form,
// field, row, entry) answers false to stop. A form is visited with its own
// lock and its definition's taken; one that cannot be locked is passed by.
template <class Visit>
zbsStatus WalkValues(ztfFormSetBase* formSet, bool listedFormsOnly, Visit visit) {
  if (formSet == nullptr) return 0;
  zbsStatus status = 0;
  ztfFormIterator forms(&status, formSet, 1, 1, 0, 0, ztfFormIterator::Conditions{});
  if (status != 0) return status;
  for (ztfFormBase* base = forms.First(); base != nullptr; base = forms.Next()) {
    ztfForm* form = ztfForm::AsForm(base);
    zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
    if (definition == nullptr) continue;
    if (listedFormsOnly &&
        ((definition->GetFlags() & kUnlistedDefinition) != 0 || (form->GetKind() & kUnlistedKind) != 0))
      continue;
    if (form->Lock() != 0) continue;
    if (form->LockDefinition() != 0) {
      (void)form->Unlock();  // given back at once: the lock was just taken
      continue;
    }
    std::uint16_t walk = 0;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    ztfField* entry = nullptr;
    zbsStatus walked = 0;
    bool more = true;
    while (more && form->NextEntry(&walked, &field, &row, &entry, &walk)) more = visit(form, field, row, entry);
    (void)form->UnlockDefinition();  // giving back held locks cannot fail
    (void)form->Unlock();  // as above
    if (status == 0 && walked != 0 && walked != zfd::kFieldNotFound) status = walked;
    if (!more || status != 0) break;
  }
  return status;
}

bool IsListed(ztfForm* form, std::uint16_t field, const ztfField& entry) {
  const std::uint16_t flags = entry.GetFlags();
  if ((flags & ztfEntryFlag::kHasValue) == 0) return false;
  const bool calculated = (flags & ztfEntryFlag::kCalculated) != 0;
  const bool details = (flags & ztfEntryFlag::kFromDetails) != 0;
  if (calculated != details) return false;
  zbsStatus status = 0;
  zfdFieldInfo info(&status, form->GetDefinition(), field);
  if (status != 0 || info.IsExtension() != 0) return false;
  const std::uint8_t type = form->GetFieldType(&status, field);
  return status == 0 && type != kCheckTypeA && type != kCheckTypeB;
}

}  // namespace

znvSourceTexts znvSourceTexts::Load() {
  znvSourceTexts texts;
  zafResString text;
  if (text.LoadString(znv::kIdsImport) == 0 && text.GetLength() != 0) texts.import = text.GetText();
  if (text.LoadString(znv::kIdsTransfer) == 0 && text.GetLength() != 0) texts.transfer = text.GetText();
  if (text.LoadString(znv::kIdsTyped) == 0 && text.GetLength() != 0) texts.typed = text.GetText();
  return texts;
}

const std::string& znvSourceOf(std::uint16_t flags, const znvSourceTexts& texts) {
  if ((flags & znv::kImportedFlags) != 0) return texts.import;
  if ((flags & znv::kTransferredFlags) != 0) return texts.transfer;
  return texts.typed;
}

zbsStatus znvCollectEnteredLines(ztfFormSetBase* formSet, const znvSourceTexts& texts,
                                 std::vector<znvEnteredLine>* lines) {
  zbsStatus failed = 0;
  ztfForm* titled = nullptr;
  std::string title;
  const zbsStatus walked = WalkValues(formSet, true, [&](ztfForm* form, std::uint16_t field, std::uint16_t row,
                                                         ztfField* entry) {
    if (!IsListed(form, field, *entry)) return true;
    failed = zbs::Try([&] {
      if (form != titled) {
        zbsString text;
        form->GetTitle(text, true, false);
        title.clear();
        DoubleAmpersandsInto(&title, text.GetText());
        titled = form;
      }
      znvEnteredLine line;
      line.form = form;
      line.field = field;
      line.row = row;
      line.flags = entry->GetFlags();
      zbsString label;
      form->GetFieldLabel(label, field, row);
      zbsString value;
      if (entry->GetValue().Format(value, 1) != 0) (void)value.SetText("");  // shown empty
      line.text = title;
      line.text += ", ";
      DoubleAmpersandsInto(&line.text, label.GetText());
      line.text += znv::kValueSeparator;
      DoubleAmpersandsInto(&line.text, value.GetText());
      line.text += znv::kSourceSeparator;
      DoubleAmpersandsInto(&line.text, znvSourceOf(line.flags, texts).c_str());
      lines->push_back(std::move(line));
    });
    return failed == 0;
  });
  return failed != 0 ? failed : walked;
}

bool znvHasEnteredData(ztfFormSetBase* formSet) {
  bool found = false;
  // a walk cut short finds less; the answer errs towards "no data"
  (void)WalkValues(formSet, false, [&](ztfForm* form, std::uint16_t, std::uint16_t, ztfField* entry) {
    found = entry->HasValue() && (entry->GetFlags() & ztfEntryFlag::kCalculated) == 0 &&
            (form->GetDefinition()->GetFlags() & kNotEnteredDefinition) == 0;
    return !found;
  });  // a walk that fails has found what it found
  return found;
}

bool znvHasTransferredData(ztfFormSetBase* formSet) {
  bool found = false;
  (void)WalkValues(formSet, false, [&](ztfForm*, std::uint16_t, std::uint16_t, ztfField* entry) {  // as above
    found = entry->HasValue() && (entry->GetFlags() & znv::kTransferredFlags) != 0;
    return !found;
  });  // a walk that fails has found what it found
  return found;
}
