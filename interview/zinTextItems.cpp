/*
 * Fills the simple interview items from their definition entries, empties them again and answers
 * their texts. Each Load checks the entry's class, takes the item's own fields and then hands the
 * same entry to its base class, which reads the rest. Rich texts and buttons get their content by
 * running the entry's code in the evaluation context; the others copy stored values. A pressed
 * button passes its caption to the item's owner.
 */
#include "interview/zinTextItems.h"

#include "calc/zCalcEvalContext.h"
#include "calc/zCalcScriptValue.h"
#include "formlib/zfdItemDefinitionRecord.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// The entry as the class the item reads; null with kWrongItemRecord.
template <class Entry>
const Entry* EntryAs(zbsStatus* status, const zfdItemEntryHead& record) {
  // A status already set also gives null, so callers need only test the pointer. The cast accepts
  // classes derived from Entry too.
  if (*status != 0) return nullptr;
  const auto* entry = dynamic_cast<const Entry*>(&record);
  if (entry == nullptr) *status = zin::kWrongItemRecord;
  return entry;
}

}  // namespace

// --- zinItem1411
void zinItem1411::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType4>(status, record);
  if (entry == nullptr) return;
  // Each text is stored as soon as it is read, so a failure at the second leaves the first already
  // replaced and the base part not loaded.
  if ((*status = entry->GetFirstText().AssignTo(m_first)) != 0) return;
  if ((*status = entry->GetSecondText().AssignTo(m_second)) != 0) return;
  zinItem::Load(status, record, context);
}

void zinItem1411::Clear() {
  m_first.Empty();
  m_second.Empty();
  zinItem::Clear();
}

// For "AB: x: y" the scan stops at index 2, giving "AB" and " x: y", trimmed to "x: y"; later
// colons stay in the second part.
zbsStatus zinItem1411::SplitReferenceText(zbsString& first, zbsString& second) const {
  const char* text = m_first.GetText();
  const std::uint32_t length = m_first.GetLength();
  std::uint32_t colon = 0;
  while (colon < length && text[colon] != ':') ++colon;
  zbsStatus st = first.SetText(text, colon);
  // Without a colon the index equals the length, which selects the empty second part. The test
  // also keeps the unsigned subtraction from wrapping below zero.
  if (st == 0) st = colon < length ? second.SetText(text + colon + 1, length - colon - 1) : second.SetText("");
  if (st == 0) st = first.TrimLeft();
  if (st == 0) st = first.TrimRight();
  if (st == 0) st = second.TrimLeft();
  if (st == 0) st = second.TrimRight();
  return st;
}

// --- zinItem1412
void zinItem1412::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType5>(status, record);
  if (entry == nullptr) return;
  if ((*status = entry->GetFirstText().AssignTo(m_text)) != 0) return;
  zinItem::Load(status, record, context);
}

void zinItem1412::Clear() {
  m_text.Empty();
  zinItem::Clear();
}

// --- zinItem1413
zinItem1413::zinItem1413() = default;

zinItem1413::zinItem1413(const zinItemLayout& layout, std::unique_ptr<ztfObjectList> text, std::uint16_t number)
    : m_number(number), m_text(std::move(text)) {
  SetLayout(layout);
}
// Defined here because the header only declares ztfObjectList, and deleting the owned list needs
// the full type.
zinItem1413::~zinItem1413() = default;

void zinItem1413::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType3>(status, record);
  if (entry == nullptr) return;
  m_number = entry->GetByte();
  zCalcScriptValue value;
  context.EvaluateCode(entry->GetOwnTerm(), status, &value);
  if (*status != 0) return;
  // Ownership of the calculated list moves from the local value to the item; the previous list is
  // deleted.
  m_text = value.TakeObject();
  // When the code yields no object, an empty list takes its place, so a successful Load leaves a
  // text that GetText can answer.
  if (m_text == nullptr && (m_text = zbs::New<ztfObjectList>(status)) == nullptr) return;
  m_text->SetFormSet(context.GetOwner());
  zinItem::Load(status, record, context);
}

void zinItem1413::Clear() {
  m_number = 0;
  m_text.reset();
  zinItem::Clear();
}

// --- zinItem1421
zinItem1421::zinItem1421(zbsStatus* status, const zinItemLayout& layout, const char* caption, std::uint16_t engine)
    : m_engine(engine) {
  SetLayout(layout);
  // A status set by the caller is kept and leaves the caption empty; the layout and the engine
  // flag are set in either case.
  if (*status == 0) *status = m_caption.SetText(caption);
}

void zinItem1421::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType3>(status, record);
  if (entry == nullptr) return;
  // The byte that zinItem1413 keeps as its number is the engine flag here; the screen layout
  // treats every nonzero value as set.
  m_engine = entry->GetByte();
  zCalcScriptValue value;
  context.EvaluateCode(entry->GetOwnTerm(), status, &value);
  value.GetSlotText(status, 1, m_caption);
  zinItem::Load(status, record, context);
}

void zinItem1421::Clear() {
  m_caption.Empty();
  m_engine = 0;
  zinItem::Clear();
}

// The owner receives a copy, so nothing it does to that string alters the item's caption. If
// copying fails, the owner is not called.
zbsStatus zinItem1421::PressButton() const {
  if (GetOwner() == nullptr) return zin::kNoItemOwner;
  zbsString caption;
  const zbsStatus st = caption.Assign(m_caption);
  return st != 0 ? st : GetOwner()->ItemButtonPressed(caption);
}

// --- zinItem1422
void zinItem1422::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType10>(status, record);
  if (entry == nullptr) return;
  m_value = entry->GetWord();
  // The base checks the same entry again as a zfdItemEntryType3, so loading succeeds only for an
  // entry that is both types.
  zinItem1421::Load(status, record, context);
}

void zinItem1422::Clear() {
  m_value = 0;
  zinItem1421::Clear();
}

// --- zinItem1426
void zinItem1426::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType6>(status, record);
  if (entry == nullptr) return;
  if ((*status = entry->GetFirstText().AssignTo(m_text)) != 0) return;
  zinItem::Load(status, record, context);
}

void zinItem1426::Clear() {
  m_text.Empty();
  zinItem::Clear();
}

// --- zinItem1427
void zinItem1427::Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) {
  const auto* entry = EntryAs<zfdItemEntryType7>(status, record);
  if (entry == nullptr) return;
  m_number = entry->GetWord();
  zinItem::Load(status, record, context);
}

void zinItem1427::Clear() {
  m_number = 0;
  zinItem::Clear();
}

zbsStatus zinItem1411::GetItemText(zbsString& out) const { return out.Assign(m_first); }
zbsStatus zinItem1412::GetItemText(zbsString& out) const { return out.Assign(m_text); }
zbsStatus zinItem1413::GetItemText(zbsString& out) const {
  // There is no list before the first Load or after Clear; the answer is then an empty text, not
  // an error.
  return m_text != nullptr ? m_text->ComposeText(out) : out.SetText("");
}
zbsStatus zinItem1421::GetItemText(zbsString& out) const { return out.Assign(m_caption); }
zbsStatus zinItem1426::GetItemText(zbsString& out) const { return out.Assign(m_text); }
