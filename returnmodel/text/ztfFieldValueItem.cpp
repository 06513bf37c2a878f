/*
 * Gives the text-bearing reference items their content through the process's item resolver, and
 * copies and streams them. The line table hands itself to the resolver, having dropped its old
 * lines. The two text items share one Resolve, which settles the cases that need no lookup and
 * leaves the rest to each item's ResolveIn. A copy constructor cannot return a status, so Clone
 * checks afterwards whether the path came across and answers null if it did not.
 */
#include "returnmodel/text/ztfFieldValueItem.h"

#include <new>

#include "foundation/alloc.h"
#include "returnmodel/base/textlines.h"
#include "returnmodel/text/ztfItemResolver.h"

// ---------------------------------------------------------------------------
ztfLineTableItem::ztfLineTableItem(const ztfLineTableItem& other) : ztfReferenceItem(other) {
  if (other.HasPath()) (void)CopyPathFrom(other);  // a copy: the path was valid in the original
}

std::unique_ptr<ztfObjectItem> ztfLineTableItem::Clone() const {
  std::unique_ptr<ztfLineTableItem> copy = zbs::New<ztfLineTableItem>(nullptr, *this);
  // The constructor drops the status of the path copy, so a path missing from the copy alone is
  // the sign that it failed.
  if (copy && HasPath() && !copy->HasPath()) return nullptr;
  return copy;
}

zbsStatus ztfLineTableItem::BuildForForm(ztfForm* form) { return Build(form, nullptr); }

zbsStatus ztfLineTableItem::BuildForFormSet(ztfFormSetBase* formSet) { return Build(nullptr, formSet); }

zbsStatus ztfLineTableItem::Build(ztfForm* form, ztfFormSetBase* formSet) {
  // Cleared before the path is checked, so that a failed build leaves no lines of an earlier one.
  m_lines.clear();
  if (!HasPath()) return ztf::kNoPath;
  return ztfGetItemResolver().ExpandLines(*this, form, formSet);
}

const ztfTableLine* ztfLineTableItem::GetLine(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < m_lines.size() ? m_lines[static_cast<std::size_t>(i)].get() : nullptr;
}

const zbsString* ztfLineTableItem::GetLabel(int i) const {
  const ztfTableLine* line = GetLine(i);
  return line ? &line->GetLabel() : nullptr;
}

const zbsString* ztfLineTableItem::GetValue(int i) const {
  const ztfTableLine* line = GetLine(i);
  return line ? &line->GetValue() : nullptr;
}

zbsStatus ztfLineTableItem::AddLine(const zbsString& reference, const zbsString& label, const zbsString& value) {
  // The limit keeps the 16-bit GetLineCount exact: 65536 lines would be reported as 0.
  if (m_lines.size() >= UINT16_MAX) return zbs::kCapacity;
  std::unique_ptr<ztfTableLine> line = zbs::New<ztfTableLine>(nullptr);
  if (!line) return zbs::kNoMemory;
  // The line is filled completely before it joins the table, so a failed assignment leaves the
  // table as it was.
  zbsStatus st = line->m_reference.Assign(reference);
  if (st == 0) st = line->m_label.Assign(label);
  if (st == 0) st = line->m_value.Assign(value);
  if (st != 0) return st;
  if (zbs::Try([&] { m_lines.push_back(std::move(line)); }) != zbs::kOk) {
    return zbs::kNoMemory;
  }
  return 0;
}

// ---------------------------------------------------------------------------
ztfResolvedItem::ztfResolvedItem(const ztfResolvedItem& other)
    : ztfReferenceItem(other), m_sourceKey(other.m_sourceKey), m_text(other.m_text) {
  // The outcome is kept for the Clone of the derived items; an item without a path counts as
  // copied.
  if (other.HasPath()) m_copyFailed = CopyPathFrom(other) != 0;
}

zbsStatus ztfResolvedItem::Resolve(ztfFormSetBase* formSet) {
  // Tested before the path, so an item whose text was supplied resolves with status 0 even when it
  // has no path.
  if (m_sourceKey != 0) return 0;
  if (!HasPath()) return ztf::kNoPath;
  // Emptied before the lookup, so that text from an earlier form set does not outlive a call that
  // finds nothing.
  m_text.Empty();
  if (formSet == nullptr) return 0;
  return ResolveIn(formSet);
}

// ---------------------------------------------------------------------------
std::unique_ptr<ztfObjectItem> ztfFieldValueItem::Clone() const {
  std::unique_ptr<ztfFieldValueItem> copy = zbs::New<ztfFieldValueItem>(nullptr, *this);
  if (copy && copy->CopyFailed()) return nullptr;
  return copy;
}

zbsStatus ztfFieldValueItem::ResolveIn(ztfFormSetBase* formSet) {
  return ztfGetItemResolver().GetFieldText(*this, formSet, Text());
}

zbsStatus ztfFieldValueItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfReferenceItem::WriteText(stream)) return st;
  (void)PutNumberLine(stream, GetSourceKey());  // the stream keeps its first failure; the last write answers it
  return PutCountedText(stream, GetResolvedText());
}

// Takes the parts in the order WriteText puts them: base, source key, text. A non-zero key read
// here makes a later Resolve keep the text that was read with it.
zbsStatus ztfFieldValueItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfReferenceItem::ReadText(stream)) return st;
  std::uint16_t key = 0;
  if (const zbsStatus st = GetNumberLine(stream, &key)) return st;
  SetSourceKey(key);
  return GetCountedText(stream, &Text());
}

// ---------------------------------------------------------------------------
std::unique_ptr<ztfObjectItem> ztfFieldFlagItem::Clone() const {
  std::unique_ptr<ztfFieldFlagItem> copy = zbs::New<ztfFieldFlagItem>(nullptr, *this);
  if (copy && copy->CopyFailed()) return nullptr;
  return copy;
}

std::uint16_t ztfFieldFlagItem::GetFlagTextId(std::uint16_t flags) {
  // The order is the priority, and the position gives the id: flags 0x84 hold both 0x80 and 0x04,
  // but 0x80 comes first, at index 1, so the answer is 2502.
  static constexpr std::uint16_t kOrder[] = {0x20, 0x80, 0x200, 0x400, 0x04};
  for (std::uint16_t i = 0; i < 5; ++i) {
    if (flags & kOrder[i]) return static_cast<std::uint16_t>(2501 + i);
  }
  return 2506;
}

zbsStatus ztfFieldFlagItem::SetFlagText(std::uint16_t flags) {
  return ztfGetItemResolver().LoadString(GetFlagTextId(flags), Text());
}

zbsStatus ztfFieldFlagItem::ResolveIn(ztfFormSetBase* formSet) {
  bool found = false;
  std::uint16_t flags = 0;
  if (const zbsStatus st = ztfGetItemResolver().GetFieldFlags(*this, formSet, &found, &flags)) return st;
  // A field that was not found is no error: the text stays empty, as Resolve left it, and does not
  // become text 2506, which stands for a found field with none of the flags.
  return found ? SetFlagText(flags) : 0;
}

zbsStatus ztfFieldFlagItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfReferenceItem::WriteText(stream)) return st;
  return PutNumberLine(stream, GetSourceKey());
}

zbsStatus ztfFieldFlagItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfReferenceItem::ReadText(stream)) return st;
  std::uint16_t key = 0;
  if (const zbsStatus st = GetNumberLine(stream, &key)) return st;
  // Set only after the number was read, so a failed read keeps the former key.
  SetSourceKey(key);
  return 0;
}
