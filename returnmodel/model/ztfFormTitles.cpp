// Titles of forms, copy names and the title field of supporting details.
#include <cctype>

#include "formlib/zfdFieldInfo.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfForm.h"

namespace {

const char kUntitled[] = "Untitled";
const zbsId8 kTitleFieldKey("TTL");
constexpr std::uint32_t kMaxTitleField = 80;

// Display text: a trim that runs out of memory leaves the text as it was.
void Trim(zbsString& text) {
  (void)text.TrimRight();
  (void)text.TrimLeft();
}

// The number of the field that text 12 of the definition names; 0 when the
// definition names none or has no such field.
std::uint16_t FindCopyNameFieldOf(ztfFormBase* form) {
  zfdFormDef* definition = form->GetDefinition();
  if (definition == nullptr) return 0;
  zbsString key;
  definition->GetRecordText(12, key);
  if (key.GetLength() == 0) return 0;
  return form->FindFieldNumber(zbsId8(key), nullptr);
}

}  // namespace

void ztfFormBase::GetTitle(zbsString& text, bool shortTitle, bool withParents) {
  text.Empty();
  ztfFormBase* parent = GetParent();
  if (withParents && parent != nullptr) {
    parent->GetTitle(text, shortTitle, true);
    // display text: on failure it stays shorter.
    if (text.GetLength() != 0 && GetKind() != zfdFormDef::kSupportingDetails) (void)text.AppendText(" -- ");
  }
  zbsString part;
  zfdFormDef* definition = GetDefinition();
  if (GetKind() == zfdFormDef::kSupportingDetails) {
    if (parent != nullptr) parent->GetFieldLabel(part, GetParentFieldNumber(), GetParentRowNumber());
    if (part.GetLength() != 0) {
      (void)part.InsertChar('/', 0);                 // display text: on failure it stays shorter
      (void)part.AppendText(" Supporting Details");  // display text: on failure it stays shorter
    }
  } else if (definition != nullptr) {
    if (!shortTitle) {
      definition->GetLongTitle(part);
      (void)part.TrimRight();  // display text: on failure it stays shorter
    }
    if (part.GetLength() == 0 || shortTitle) {
      definition->GetTitle(part);
      Trim(part);
    }
  }
  (void)text.Append(part);  // display text: on failure it stays shorter
  if (GetCopyNumber() != 0 && text.GetLength() != 0) {
    zbsString name;
    GetCopyName(name);
    if (name.GetLength() != 0) {
      (void)text.AppendText(" (");  // display text: on failure it stays shorter
      (void)text.Append(name);      // display text: on failure it stays shorter
      (void)text.AppendText(")");   // display text: on failure it stays shorter
    }
  }
}

void ztfFormBase::GetTitleWithDescription(zbsString& text, bool shortTitle) {
  GetTitle(text, shortTitle, true);
  zfdFormDef* definition = GetDefinition();
  if (text.GetLength() == 0 || definition == nullptr) return;
  if (shortTitle && definition->HasLongTitle()) return;
  zbsString description;
  definition->GetText8(description);
  if (description.GetLength() == 0) return;
  (void)text.AppendText(": ");     // display text: on failure it stays shorter
  (void)text.Append(description);  // display text: on failure it stays shorter
}

void ztfFormBase::GetCopyName(zbsString& text) {
  text.Empty();
  const std::uint16_t field = FindCopyNameFieldOf(this);
  if (field != 0) {
    // Values that cannot be locked cannot be read: the copy shows untitled.
    if (Lock() != 0) {
      (void)text.SetText(kUntitled);  // display text: on failure it stays empty
      return;
    }
    zbsStatus st = 0;
    ztfField* entry = GetField(&st, field, 0, false);
    // display text: on failure it stays shorter.
    if (entry != nullptr) (void)entry->GetValue().FormatText(text, 1, entry->GetDisplayKind());
    (void)Unlock();  // giving back the lock taken above cannot fail
    Trim(text);
  }
  if (text.GetLength() == 0) (void)text.SetText(kUntitled);  // display text: on failure it stays empty
}

std::uint16_t ztfFormBase::GetCopyNameField() {
  const std::uint16_t kind = GetKind();
  if (kind != zfdFormDef::kMultiCopy && kind != zfdFormDef::kChild) return 0;
  if (kind == zfdFormDef::kChild && GetDefinition() != nullptr && GetDefinition()->GetMaxCopies() == 1) {
    return 0;
  }
  if (m_copyNameField == 0) m_copyNameField = FindCopyNameFieldOf(this);
  return m_copyNameField;
}

void ztfFormBase::GetFieldLabel(zbsString& text, std::uint16_t field, std::uint16_t row) {
  text.Empty();
  zfdFormDef* definition = GetDefinition();
  if (field == 0 || definition == nullptr) return;
  (void)definition->GetFieldLabel(field, text);  // display text: on failure it stays shorter
  if (row == 0) return;
  zbsString label;
  (void)GetRowLabel(field, row, label);  // display text: on failure the label stays shorter
  (void)text.AppendChar('-');            // display text: on failure it stays shorter
  (void)text.Append(label);              // display text: on failure it stays shorter
}

zbsStatus ztfFormBase::SetTitleField(ztfFormBase* parent) {
  const std::uint16_t field = FindFieldNumber(kTitleFieldKey, nullptr);
  if (field == 0 || parent == nullptr) return 0;
  zbsString title;
  parent->GetTitle(title, false, true);
  if (title.GetLength() != 0) (void)title.AppendChar('/');  // display text: on failure it stays shorter
  zbsString label;
  parent->GetFieldLabel(label, GetParentFieldNumber(), GetParentRowNumber());
  (void)title.Append(label);  // display text: on failure it stays shorter
  zbsString text;
  (void)title.Substring(text, 0, kMaxTitleField);  // display text: on failure it stays shorter
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Init(zfd::kTypeText, 0, 0);
  const zbsStatus st = cell->SetTextString(zfd::kTypeText, text, 0, GetValueHeapIndex());
  if (st != 0) {
    cell->Release();
    FreeValueCell(cell);
    return st;
  }
  return StoreValue(field, 0, cell, ztfEntryFlag::kCalculated, nullptr, 0, 0xFFFF, 0xFF);
}

void ztfFormBase::RefreshDetailTitles() {
  for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
    ztfFormBase* child = GetChildAt(i);
    if (child->GetKind() == zfdFormDef::kSupportingDetails) {
      (void)child->SetTitleField(this);  // titles are display text, made again when shown
    } else {
      child->RefreshDetailTitles();
    }
  }
}

zbsStatus ztfFormBase::SetCopyName(const char* text, bool onlyIfEmpty) {
  const std::uint16_t field = FindCopyNameFieldOf(this);
  if (field == 0) return 0;
  zbsStatus st = 0;
  const std::uint8_t type = GetFieldType(&st, field);
  if (st != 0) return st;
  if ((st = Lock()) != 0) return st;
  if (onlyIfEmpty && GetField(&st, field, 0, false) != nullptr) {
    (void)Unlock();  // giving back the lock taken above cannot fail
    return 0;
  }
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) {
    (void)Unlock();  // giving back the lock taken above cannot fail
    return zbs::kNoMemory;
  }
  cell->Init(type, 0, 0);
  zbsString parsed;
  st = parsed.SetText(text);
  if (st == 0) st = cell->ParseText(type, parsed, GetValueHeapIndex());
  if (st != 0) {
    cell->Release();
    FreeValueCell(cell);
  } else {
    st = StoreValue(field, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
  }
  (void)Unlock();  // giving back the lock taken above cannot fail
  return st;
}

zbsStatus ztfFormBase::SetDefaultCopyName(bool onlyIfEmpty) {
  const std::uint16_t kind = GetKind();
  const zfdFormDef* definition = GetDefinition();
  if (kind == zfdFormDef::kMultiCopy ||
      (kind == zfdFormDef::kChild && definition != nullptr && definition->GetMaxCopies() != 1)) {
    return SetCopyName(kUntitled, onlyIfEmpty);
  }
  return 0;
}

// --- row labels ------------------------------------------------------------------

zbsStatus ztfFormBase::GetRowLabel(std::uint16_t field, std::uint16_t row, zbsString& text) {
  return GetRowLabelOf(field, row, text, GetDefinition());
}

zbsStatus ztfFormBase::GetRowLabelOf(std::uint16_t field, std::uint16_t row, zbsString& text,
                                     zfdFormDef* definition) {
  zfdFieldInfo info;
  const zbsStatus st = info.Fill(definition, field);
  if (st != 0) return st;
  if (info.GetTableIndex() == 0) return 0;
  const std::uint8_t first = info.GetFirstRowLabel();
  if (info.IsRowLabelNonDigit()) {
    text.Empty();
    return text.AppendChar(static_cast<char>(first + row - 1));
  }
  return text.SetLong(row + (first - '1'));
}

std::uint16_t ztfFormBase::RowFromLabel(zbsStatus* status, std::uint16_t field, const zbsString& text) {
  zfdFieldInfo info;
  const zbsStatus st = info.Fill(GetDefinition(), field);
  if (st != 0) {
    *status = st;
    return 0;
  }
  if (info.GetTableIndex() == 0) return 0;
  const std::uint8_t first = info.GetFirstRowLabel();
  if (info.IsRowLabelNonDigit()) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(text.GetAt(0)) - first + 1);
  }
  return static_cast<std::uint16_t>(text.ToLong() - (first - '0') + 1);
}
