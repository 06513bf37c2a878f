/*
 * Keeps the errors that calculation and field checks record against forms, and hands them out by
 * index with their message text. m_records owns the entries, while m_byForm and m_perCode index
 * them by form and by form with code; Link adds and RemoveIf removes, and both keep the three in
 * step. Index lookups go through VisibleAt and see only what the filter lets through, so an index
 * holds just until the filter, the order or the entries change. The derived table tells the
 * current document's alert and summary targets instead of sorting.
 */
#include "shell/app/ztpEntryTable.h"

#include <algorithm>
#include <cctype>

#include "calc/zCalcListener.h"
#include "calc/zCalcSupport.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/app/status.h"
#include "shell/app/ztfApp.h"

namespace {

ZBS_NODISCARD zbsStatus ProductText(std::uint16_t id, std::string* text) {
  zbsString loaded;
  const zbsStatus status = ztfLoadProductString(id, loaded);
  if (status != 0 || loaded.GetLength() == 0) return zbs::kNoMemory;  // the message cannot be had
  *text = loaded.GetText();
  return 0;
}

// Text kind 34 on a form that flags it, or on one of its extension fields,
// shows the extension message.
bool IsExtensionCase(const zweErrorRecord& record) {
  if (record.textKind != zbsEntryTable::kOverflowKind) return false;
  ztfForm* form = ztfForm::AsForm(record.form);
  zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
  if (definition == nullptr) return false;
  if (definition->HasFlag(4)) return true;
  // A definition that cannot be locked counts as having no extension field, so the entry shows its
  // ordinary message, string 1950 + 34 = 1984.
  if (definition->Lock() != 0) return false;
  const bool extension = definition->IsExtensionField(record.field) == 1;
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return extension;
}

// A missing link between the application and the target gives null, and so does a target of
// another type. Callers take null to mean that there is nobody to tell.
template <typename Target>
Target* CurrentDocumentTarget(const char* name) {
  zafApp* app = GetAppObject();
  zafDocument* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<Target*>(targets->FindTarget(name)) : nullptr;
}

}  // namespace

zbsEntryTable::~zbsEntryTable() = default;

std::vector<const zweErrorRecord*> zbsEntryTable::Visible() const {
  std::vector<const zweErrorRecord*> visible;
  for (const auto& record : m_records) {
    // Under a filter an entry without a form is hidden, as it belongs to no form set.
    if (m_filter == nullptr || (record->form != nullptr && record->form->GetFormSet() == m_filter)) {
      visible.push_back(record.get());
    }
  }
  return visible;
}

const zweErrorRecord* zbsEntryTable::VisibleAt(std::uint16_t index) const {
  // Without a filter no vector is built, though the list is still stepped through to the index.
  // With one, the index counts visible entries only: if the records lie in form sets A, B, A and
  // the filter is A, index 1 is the third record.
  if (m_filter == nullptr) return index < m_records.size() ? std::next(m_records.begin(), index)->get() : nullptr;
  const std::vector<const zweErrorRecord*> visible = Visible();
  return index < visible.size() ? visible[index] : nullptr;
}

const zweErrorRecord* zbsEntryTable::GetRecord(std::uint16_t index) const { return VisibleAt(index); }

std::uint16_t zbsEntryTable::GetCount() const {
  if (m_filter == nullptr) return static_cast<std::uint16_t>(m_records.size());
  return static_cast<std::uint16_t>(Visible().size());
}

ztfFormSetBase* zbsEntryTable::SetFilter(ztfFormSetBase* formSet) {
  ztfFormSetBase* previous = m_filter;
  m_filter = formSet;
  return previous;
}

// Borrows the filter for one count and then puts it back; a null form set counts the whole table.
std::uint16_t zbsEntryTable::CountWithin(ztfFormSetBase* formSet) {
  ztfFormSetBase* previous = SetFilter(formSet);
  const std::uint16_t count = GetCount();
  (void)SetFilter(previous);
  return count;
}

bool zbsEntryTable::HasKindWithin(const ztfFormSetBase* formSet, std::uint16_t textKind) const {
  for (const auto& record : m_records)
    if (record->form != nullptr && record->form->GetFormSet() == formSet && record->textKind == textKind) return true;
  return false;
}

// Clears the error mark of a field that carries one; a field without a
// value, or without the mark, is left alone.
static void ClearMark(ztfForm* form, std::uint16_t field, std::uint16_t row, ztfEventListener* source) {
  zbsStatus st = 0;
  const ztfField* entry = form->GetField(&st, field, row, false);
  if (entry == nullptr || (entry->GetValue().GetFlags() & zfd::kFlagError) == 0) return;
  (void)form->SetEntryFlags(field, row, 0, 0, 0, zfd::kFlagError, source);  // the mark is advisory
}

// Walks only the form's own entries, and list iterators stay valid while other nodes are erased.
// Nothing called during the walk may add or remove entries of this form, because that would change
// the vector under erase_if. The form's slot goes once it is empty.
template <typename Pick>
void zbsEntryTable::RemoveIf(ztfFormBase* form, bool clearMarks, Pick pick) {
  auto found = m_byForm.find(form);
  if (found == m_byForm.end()) return;
  ztfForm* concrete = clearMarks ? ztfForm::AsForm(form) : nullptr;
  zCalcQueue* queue = zCalcQueue::GetInstance();
  ztfEventListener* source = queue != nullptr ? queue->GetListener() : nullptr;
  std::erase_if(found->second, [&](Records::iterator at) {
    const zweErrorRecord& record = **at;
    if (!pick(record)) return false;
    if (concrete != nullptr) ClearMark(concrete, record.field, record.row, source);
    // The mark and the count both read the record, so they have to be dealt with before the erase
    // destroys it.
    Uncount(form, record.code);
    m_records.erase(at);
    return true;
  });
  if (found->second.empty()) m_byForm.erase(found);
}

void zbsEntryTable::RemoveForField(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  RemoveIf(form, false, [&](const zweErrorRecord& r) { return r.field == field && r.row == row; });
}

void zbsEntryTable::RemoveByCode(std::uint16_t code, ztfFormBase* form, void*) {
  // The queue asks before every item it recalculates; most have no entries.
  if (m_perCode.find(CodeKey{form, code}) == m_perCode.end()) return;
  RemoveIf(form, true, [&](const zweErrorRecord& r) { return r.code == code; });
}

std::uint16_t zbsEntryTable::RemoveAllForForm(ztfFormBase* form) {
  RemoveIf(form, true, [](const zweErrorRecord&) { return true; });
  // Counts the whole table, whatever the filter.
  return static_cast<std::uint16_t>(m_records.size());
}

zbsStatus zbsEntryTable::NotifyEntriesChanged() {
  // Removals leave the remaining order intact, so only Link has to clear m_sorted.
  if (m_records.size() < 2 || m_sorted) return 0;
  // A stable sort that keeps every entry where it is in memory, so each
  // form's own order (one form number) stays as it was.
  m_records.sort([](const auto& a, const auto& b) { return a->formNumber < b->formNumber; });
  m_sorted = true;
  return 0;
}

// The form number is taken from the definition even if the record already has one, unlike in
// Restore. A record whose form is not a ztfForm goes in with its key and number unchanged.
zbsStatus zbsEntryTable::Append(std::unique_ptr<zweErrorRecord> record, std::uint16_t alertValue) {
  if (ztfForm* form = ztfForm::AsForm(record->form)) {
    record->formKey = form->GetSerial();
    if (zfdFormDef* definition = form->GetDefinition()) record->formNumber = definition->GetNumber9();
  }
  return Link(std::move(record), alertValue, true);
}

zbsStatus zbsEntryTable::Restore(std::unique_ptr<zweErrorRecord> record) {
  if (ztfForm* form = ztfForm::AsForm(record->form)) {
    record->formKey = form->GetSerial();
    zfdFormDef* definition = form->GetDefinition();
    if (record->formNumber == 0 && definition != nullptr) record->formNumber = definition->GetNumber9();
  }
  return Link(std::move(record), 0, false);
}

// Whatever can run out of memory comes first: the form's slot, room in its vector, the count, then
// the list node. If the node fails, the record has not been moved yet, so added is still good for
// taking the count back. An empty slot left behind by a failure does no harm, as the readers of
// m_byForm accept one.
zbsStatus zbsEntryTable::Link(std::unique_ptr<zweErrorRecord> record, std::uint16_t alertValue, bool tell) {
  zweErrorRecord* added = record.get();
  std::vector<Records::iterator>* ofForm = nullptr;
  zbsStatus status = zbs::Try([&] {
    ofForm = &m_byForm[added->form];
    ofForm->reserve(ofForm->size() + 1);
    ++m_perCode[CodeKey{added->form, added->code}];
  });
  if (status != 0) return status;
  status = zbs::Try([&] { m_records.push_back(std::move(record)); });
  if (status != 0) {
    Uncount(added->form, added->code);
    return status;
  }
  ofForm->push_back(std::prev(m_records.end()));  // room was made above
  m_sorted = false;
  // The entry is already linked here, so a failing status from the alert does not mean that it was
  // left out.
  return tell ? OnEntryAdded(*added, alertValue) : 0;
}

zbsStatus zbsEntryTable::AddEntry(std::uint16_t code, ztfFormBase* form, std::uint16_t field, std::uint16_t row,
                                  std::uint16_t textKind) {
  zbsStatus status = 0;
  auto record = zbs::New<zweErrorRecord>(&status);
  if (status != 0) return status;
  *record = zweErrorRecord{code, form, 0, field, row, textKind, std::string(), 0};
  // The text kind serves twice: it is stored to pick the message and also passed on as the alert
  // value.
  return Append(std::move(record), textKind);
}

zbsStatus zbsEntryTable::AddEntry(std::uint16_t code, ztfFormBase* form, std::uint16_t field, std::uint16_t row,
                                  std::uint16_t alertValue, const std::string& text) {
  zbsStatus status = 0;
  auto record = zbs::New<zweErrorRecord>(&status);
  if (status != 0) return status;
  record->code = code;
  record->form = form;
  record->field = field;
  record->row = row;
  // textKind stays 0, which makes BuildText use this text; the alert value is passed on but not
  // stored in the record.
  if ((status = zbs::Try([&] { record->text = text; })) != 0) return status;
  return Append(std::move(record), alertValue);
}

zbsStatus zbsEntryTable::AddByCode(const zCalcDiagnostic& d) {
  // The diagnostic's item becomes the entry's code. Its own code becomes the text kind here, but
  // in the call with a text only the alert value.
  if (d.text.empty()) return AddEntry(d.item, d.form, d.field, d.row, d.code);
  return AddEntry(d.item, d.form, d.field, d.row, d.code, d.text);
}

zbsStatus zbsEntryTable::RemoveFieldRecords(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  RemoveForField(form, field, row);
  return 0;
}

zbsStatus zbsEntryTable::CheckField(ztfFormBase* form, std::uint16_t field, std::uint16_t row, ztfField*,
                                    std::uint16_t code) {
  // A check status that maps to no diagnostic code is used as the text kind itself. The entry's
  // code is 0, since no calculation item recorded it.
  const std::uint16_t kind = zCalcDiagnosticCode(code);
  return AddEntry(0, form, field, row, kind != 0 ? kind : code);
}

zbsStatus zbsEntryTable::BuildText(const zweErrorRecord& record, bool full, std::string* text) const {
  const bool extension = IsExtensionCase(record);
  std::string message;
  if (record.textKind == 0) {
    message = record.text;
  } else {
    // Kind 35, for example, loads string 1985, while an extension case loads string 1100 whatever
    // its kind.
    const zbsStatus status = ProductText(extension ? kExtensionMessage : kFirstMessage + record.textKind, &message);
    if (status != 0) return status;
  }
  ztfForm* form = ztfForm::AsForm(record.form);
  // The extension message stands alone even when the full text is asked for, and without a ztfForm
  // there is no title or label to put in front.
  if (!full || extension || form == nullptr) {
    *text = message;
    return 0;
  }
  zbsString title;
  form->GetTitle(title, true, false);
  zbsString label;
  form->GetFieldLabel(label, record.field, record.row);
  // A message that reads on from the label ("is not a valid entry") follows
  // it with a blank; one that is a sentence of its own (the filing center's
  // "The SSN does not match ...") after a colon.
  const bool sentence = !message.empty() && std::isupper(static_cast<unsigned char>(message.front())) != 0;
  return zbs::Try([&] {
    *text = std::string(title.GetText()) + ": " + label.GetText() + (sentence ? ": " : " ") + message + ".";
  });
}

zbsStatus zbsEntryTable::GetText(std::string* text, std::uint16_t index, bool full) const {
  const zweErrorRecord* record = VisibleAt(index);
  if (record == nullptr) return zbs::kNullItem;
  return BuildText(*record, full, text);
}

zbsStatus zbsEntryTable::VisitEntries(
    bool full, const std::function<zbsStatus(const zweErrorRecord&, std::string&)>& visit) const {
  // One string serves the whole walk. BuildText sets it anew for each record, so the visitor may
  // change it, but it must not remove the record it is being shown.
  std::string text;
  for (const auto& record : m_records) {
    if (m_filter != nullptr && (record->form == nullptr || record->form->GetFormSet() != m_filter)) continue;
    if (zbsStatus status = BuildText(*record, full, &text); status != 0) return status;
    if (zbsStatus status = visit(*record, text); status != 0) return status;
  }
  return 0;
}

zbsStatus zbsEntryTable::OnEntryAdded(const zweErrorRecord&, std::uint16_t) { return 0; }

void zbsEntryTable::Uncount(ztfFormBase* form, std::uint16_t code) {
  auto coded = m_perCode.find(CodeKey{form, code});
  // The key has to go when its count reaches 0, because RemoveByCode looks only at whether the key
  // exists. With two entries of one code on a form, the first removal leaves 1 and the second
  // drops the key.
  if (coded != m_perCode.end() && --coded->second == 0) m_perCode.erase(coded);
}

zbsStatus zbsEntryTable::GetEntryInfo(std::uint16_t index, zweEntryLocation* location) const {
  const zweErrorRecord* record = VisibleAt(index);
  if (record == nullptr) return zta::kNoEntry;
  location->form = record->form;
  location->field = record->field;
  location->row = record->row;
  // For other text kinds location->text is left as the caller passed it in.
  if (record->textKind == 0) return zbs::Try([&] { location->text = record->text; });
  return 0;
}

// Looks at all of the form's entries, whatever the filter.
bool zbsEntryTable::Contains(ztfFormBase* form, std::uint16_t field, std::uint16_t row) const {
  auto found = m_byForm.find(form);
  if (found == m_byForm.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(), [&](Records::iterator at) {
    return (*at)->field == field && (*at)->row == row;
  });
}

zbsStatus zbsEntryTable::GetEntryPlace(std::uint16_t i, ztfFormBase** form, std::uint16_t* field,
                                       std::uint16_t* row) {
  const zweErrorRecord* record = VisibleAt(i);
  if (record == nullptr) return zta::kNoEntry;
  *form = record->form;
  *field = record->field;
  *row = record->row;
  return 0;
}

zbsStatus zbsEntryTable::GetEntryText(std::uint16_t i, std::uint16_t flag, zbsString& text) {
  std::string built;
  const zbsStatus status = GetText(&built, i, flag != 0);
  return status != 0 ? status : text.SetText(built.c_str());
}

// Does not call the base method, so this table is not sorted by form number and its entries stay
// in the order they were linked.
zbsStatus ztpEntryTable::NotifyEntriesChanged() {
  SummaryTarget* summary = CurrentDocumentTarget<SummaryTarget>("znvErrorSummary");
  return summary != nullptr ? summary->RefreshList() : 0;
}

zbsStatus ztpEntryTable::OnEntryAdded(const zweErrorRecord& record, std::uint16_t kind) {
  AlertTarget* alert = CurrentDocumentTarget<AlertTarget>("znvErrorAlert");
  if (alert == nullptr) return 0;
  std::string text;
  // The text is built only once an alert target is known to exist. The constructor turns the full
  // text mode on, so it normally names the form and field.
  const zbsStatus status = TextOf(record, &text);
  return status != 0 ? status : alert->ShowAlert(text, record.form, kind);
}
