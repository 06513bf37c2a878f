/*
 * Keeps a form path as plain text and parses it again for each question, so no pointer to a form
 * is held between calls. SetPath stores the text and has Validate count its components; Resolve,
 * GetComponent and their relatives then rewind and step through NextComponent up to that count.
 * The walk position is a member, so one walk must finish before another starts on the same object.
 * A field reference adds a key and a row, which are checked against the definition named by the
 * last component, locked while it is read.
 */
#include "returnmodel/model/ztfFormReference.h"

#include <cstring>
#include <string>

#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/ztfCopyPath.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

constexpr std::size_t kMaxName = 8;
constexpr std::size_t kMaxDigits = 5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The key's characters without trailing blanks.
std::string KeyText(const zbsId8& key) {
  // The key is a fixed run of bytes, so its size is passed along instead of relying on a
  // terminator. An all-blank key gives an empty string.
  std::string text(key.GetBytes(), zbsId8::kSize);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Reads "digits]" from text[*at]: at most five digits, then "]". 531
// otherwise; *at ends past the "]".
ZBS_NODISCARD zbsStatus ReadBracketNumber(const char* text, std::size_t* at, std::uint16_t* value) {
  std::uint32_t number = 0;
  std::size_t digits = 0;
  std::size_t i = *at;
  // The end of the string is not a digit, so text without "]" stops here with an error instead of
  // running on. Empty brackets give 0.
  for (; text[i] != ']'; ++i) {
    if (!IsDigit(text[i]) || ++digits > kMaxDigits) return ztf::kBadReferenceText;
    number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  // Five digits reach 99999, which fits the 32-bit sum but not the 16-bit result: "65535]" passes,
  // "65536]" does not.
  if (number > 0xFFFF) return ztf::kBadReferenceText;
  *value = static_cast<std::uint16_t>(number);
  *at = i + 1;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
ztfFormReference::ztfFormReference() = default;

ztfFormReference::ztfFormReference(zbsStatus* /*status*/, ztfFormSetBase* formSet) : m_formSet(formSet) {}

ztfFormReference::ztfFormReference(zbsStatus* status, ztfFormSetBase* formSet, const char* text)
    : m_formSet(formSet) {
  // An error already present on entry leaves the path empty and the status as it was.
  if (*status != 0) return;
  *status = SetPath(text, false);
}

ztfFormReference::ztfFormReference(zbsStatus* status, ztfFormBase* form)
    : m_formSet(form != nullptr ? form->GetFormSet() : nullptr) {
  if (*status != 0) return;
  if (form == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  std::string path;
  // Walks from the form up to its outermost parent and puts each name in front. For copy 2 of KID
  // below MAIN, path is first "KID[2]", then "MAIN:KID[2]".
  for (ztfFormBase* f = form; f != nullptr; f = f->GetParent()) {
    std::string part = KeyText(f->GetNameKey());
    if (f->GetCopyNumber() != 0) part += "[" + std::to_string(f->GetCopyNumber()) + "]";
    if (!path.empty()) part += ":";
    path = part + path;
  }
  *status = SetPath(path.c_str(), false);
}

// Takes over the count and walk position as they stand, without parsing again. Both references
// then point to the same form set.
ztfFormReference::ztfFormReference(const ztfFormReference& other)
    : zbsObject(),
      m_path(other.m_path),
      m_formSet(other.m_formSet),
      m_position(other.m_position),
      m_lookahead(other.m_lookahead),
      m_count(other.m_count) {}

// The form set is kept, so a new path can be set and checked afterwards.
void ztfFormReference::Reset() {
  m_path.Empty();
  m_position = 0;
  m_count = 0;
  m_lookahead = '~';
}

// When validation fails, the new text stays stored and m_count holds the components accepted
// before the failure; the former path is not brought back.
zbsStatus ztfFormReference::SetPath(const char* text, bool noValidate) {
  zbsStatus st = m_path.SetText(text != nullptr ? text : "");
  if (st != 0) return st;
  m_position = 0;
  m_count = 0;
  m_lookahead = '~';
  if (!noValidate) return Validate();
  // Unvalidated: the components are counted as far as they parse, without
  // asking the definitions.
  ztfFormSetBase* formSet = m_formSet;
  // Validate skips IsAllowed while this pointer is null. With "MAIN:TOOLONGNAME" it stops at the
  // second name, which exceeds eight characters, and m_count stays 1. The pointer must be put
  // back, or the reference could no longer resolve.
  m_formSet = nullptr;
  (void)Validate();  // counting the components only: an unvalidated path is valid as far as it parses
  m_formSet = formSet;
  return 0;
}

zbsStatus ztfFormReference::CopyPathFrom(const ztfFormReference& other, bool noValidate) {
  return SetPath(other.GetText(), noValidate);
}

zbsStatus ztfFormReference::AppendForm(const zbsId8& key, std::uint16_t copy) {
  // Built in a separate string, because SetPath replaces the very text it starts from.
  std::string path = GetText();
  if (m_count != 0) path += ":";
  path += KeyText(key);
  if (copy != 0) path += "[" + std::to_string(copy) + "]";
  return SetPath(path.c_str(), false);
}

void ztfFormReference::Rewind() {
  m_position = 0;
  m_lookahead = '~';
}

// Each call parses one component from m_position and leaves the position at the start of the next.
// For "MAIN:KID[2]" the position goes from 0 to 5, then to 11, the length, and a third call
// returns a blank key. After an error the position has not moved.
zbsStatus ztfFormReference::NextComponent(zbsId8* key, std::uint16_t* copy) {
  key->Clear();
  *copy = 0;
  const char* text = GetText();
  const std::size_t length = std::strlen(text);
  std::size_t at = m_position;
  if (at >= length) return 0;
  const std::size_t start = at;
  while (at < length && text[at] != ':' && text[at] != '[') ++at;
  if (at - start > kMaxName) return ztf::kBadReferenceText;
  const std::string name(text + start, at - start);
  // Remembers what ended the name: ":", "[" or 0 for the end of the text. Only "[" leads to
  // reading a copy number.
  m_lookahead = at < length ? static_cast<unsigned char>(text[at]) : 0;
  if (at < length) ++at;
  std::uint16_t number = 0;
  if (m_lookahead == '[') {
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (;; ++at) {
      const char c = at < length ? text[at] : 0;
      if (c == ']') break;
      if (c == ':' || c == 0) {  // no "]": the component ends here with copy 0
        value = 0;
        break;
      }
      if (!IsDigit(c) || ++digits > kMaxDigits) return ztf::kBadReferenceText;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (at < length && text[at] == ']') {
      ++at;
      // After "]" only ":" or the end may follow, so "KID[2]X" is malformed.
      if (at < length && text[at] != ':') return ztf::kBadReferenceText;
    }
    if (value > 0xFFFF) return ztf::kBadReferenceText;
    number = static_cast<std::uint16_t>(value);
    if (at < length) ++at;  // past the ":"
  }
  m_position = static_cast<std::uint16_t>(at);
  // An empty name leaves the key blank and the copy 0, which Validate takes as the end of the
  // path.
  if (name.empty()) return 0;
  key->Set(name.c_str());
  *copy = number;
  return 0;
}

// Needs a form set; Validate tests for one before calling. Only the component's own name is looked
// up, not whether it belongs below the component before it.
bool ztfFormReference::IsAllowed(const zbsId8& key, std::uint16_t copy) const {
  const zfdFormDefSet* set = m_formSet->GetFormDefinition();
  const zfdFormDef* definition = set != nullptr ? set->Find(key) : nullptr;
  if (definition == nullptr) return false;
  switch (definition->GetKind()) {
    case zfdFormDef::kSingle:
      return copy == 0;
    // A multi-copy form must name its copy, while a child may also have copy 0. With a maximum of
    // 5, the first accepts 1 to 5 and the second 0 to 5. A maximum of 0 means no upper limit.
    case zfdFormDef::kMultiCopy:
      if (copy == 0) return false;
      [[fallthrough]];
    case zfdFormDef::kChild:
      return definition->GetMaxCopies() == 0 || copy <= definition->GetMaxCopies();
    default:
      return false;
  }
}

// The count grows only after a component has passed its checks, so the loops that run to m_count
// stay within the part that was accepted.
zbsStatus ztfFormReference::Validate() {
  Rewind();
  m_count = 0;
  for (;;) {
    zbsId8 key;
    std::uint16_t copy = 0;
    const zbsStatus st = NextComponent(&key, &copy);
    if (st != 0) return st;
    if (key.IsBlank()) return 0;
    if (m_formSet != nullptr && !IsAllowed(key, copy)) return ztf::kReferenceRefused;
    ++m_count;
  }
}

// A missing form gives null and leaves the status untouched; only a parse error writes it.
// ResolveOrCreate relies on this difference.
ztfForm* ztfFormReference::Resolve(zbsStatus* status) {
  if (m_formSet == nullptr || m_count == 0) return nullptr;
  Rewind();
  ztfForm* form = nullptr;
  for (std::uint16_t i = 0; i < m_count; ++i) {
    zbsId8 key;
    std::uint16_t copy = 0;
    const zbsStatus st = NextComponent(&key, &copy);
    if (st != 0) {
      if (status != nullptr) *status = st;
      return nullptr;
    }
    // The first component is looked up in the form set, later ones below the form just found. The
    // null test after it keeps form usable in the next round.
    form = i == 0 ? ztfForm::AsForm(m_formSet->FindForm(key, copy))
                  : ztfForm::AsForm(form->FindChildForm(key, copy));
    if (form == nullptr) return nullptr;
  }
  return form;
}

ztfForm* ztfFormReference::ResolveOrCreate(zbsStatus* status) {
  ztfForm* form = Resolve(status);
  // Creation is tried only if the form is merely missing. A status that is already set, even from
  // before the call, ends it here.
  if (form != nullptr || (status != nullptr && *status != 0)) return form;
  // Only a ztfFormSet can create forms here; with another kind of form set the result is null and
  // the status is unchanged.
  ztfFormSet* formSet = dynamic_cast<ztfFormSet*>(m_formSet);
  if (formSet == nullptr || m_count == 0) return nullptr;
  // Resolve does not tell how far it got, so the walk starts over, finding the existing forms
  // again and creating from the first gap on.
  Rewind();
  for (std::uint16_t i = 0; i < m_count; ++i) {
    zbsId8 key;
    std::uint16_t copy = 0;
    zbsStatus st = NextComponent(&key, &copy);
    ztfForm* next = nullptr;
    if (st == 0) {
      if (i == 0) {
        next = ztfForm::AsForm(formSet->FindForm(key, copy));
        if (next == nullptr) next = ztfForm::AsForm(formSet->CreateFormCopy(&st, key, copy, 1));
      } else {
        next = ztfForm::AsForm(form->FindChildForm(key, copy));
        if (next == nullptr) next = form->CreateChildForm(&st, key, copy, 0, 1);
      }
    }
    // A parse error also lands here, since next is still null. Forms created for earlier
    // components are not removed. The fallback status covers a null result that came without one.
    if (next == nullptr) {
      if (status != nullptr) *status = st != 0 ? st : zbs::kBadArgument;
      return nullptr;
    }
    form = next;
  }
  return form;
}

// Components are not stored separately, so this parses from the start up to the index. Either
// output may be null, and both stay untouched on error.
zbsStatus ztfFormReference::GetComponent(std::uint16_t index, zbsId8* key, std::uint16_t* copy) {
  if (index >= m_count) return zbs::kBadArgument;
  Rewind();
  zbsId8 k;
  std::uint16_t c = 0;
  for (std::uint16_t i = 0; i <= index; ++i) {
    const zbsStatus st = NextComponent(&k, &c);
    if (st != 0) return st;
  }
  if (key != nullptr) *key = k;
  if (copy != nullptr) *copy = c;
  return 0;
}

zbsStatus ztfFormReference::GetLastComponent(zbsId8* key, std::uint16_t* copy) {
  // An empty path counts as success with a blank key, and it also keeps m_count - 1 from wrapping
  // below zero.
  if (m_count == 0) {
    if (key != nullptr) key->Clear();
    if (copy != nullptr) *copy = 0;
    return 0;
  }
  return GetComponent(static_cast<std::uint16_t>(m_count - 1), key, copy);
}

// A result of 0 can mean no such name, a parse error, or a component that really has copy 0.
std::uint16_t ztfFormReference::GetCopyNumberOf(const zbsId8& key) {
  Rewind();
  for (std::uint16_t i = 0; i < m_count; ++i) {
    zbsId8 k;
    std::uint16_t copy = 0;
    if (NextComponent(&k, &copy) != 0) return 0;
    if (k == key) return copy;
  }
  return 0;
}

// Null with the status unchanged means an empty path, no form set, or a name the definitions do
// not know.
zfdFormDef* ztfFormReference::FindFormDefinition(zbsStatus* status) {
  zbsId8 key;
  std::uint16_t copy = 0;
  const zbsStatus st = GetLastComponent(&key, &copy);
  if (st != 0) {
    if (status != nullptr) *status = st;
    return nullptr;
  }
  const zfdFormDefSet* set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
  return set != nullptr && !key.IsBlank() ? set->Find(key) : nullptr;
}

// Scans the raw text without NextComponent, so it can be const and leaves a walk undisturbed.
// Components without brackets add nothing: "MAIN:KID[2]:SUB[3]" gives 2 and 3, while empty
// brackets give 0.
zbsStatus ztfFormReference::ExtractCopyPath(ztfCopyPath* path) const {
  path->Clear();
  const char* text = GetText();
  for (const char* open = std::strchr(text, '['); open != nullptr; open = std::strchr(open + 1, '[')) {
    const char* close = std::strchr(open + 1, ']');
    if (close == nullptr) break;
    std::uint32_t value = 0;
    for (const char* p = open + 1; p < close && IsDigit(*p); ++p) {
      value = value * 10 + static_cast<std::uint32_t>(*p - '0');
      if (value > 0xFFFF) break;
    }
    const zbsStatus st = path->Append(static_cast<std::uint16_t>(value));
    // The caller gets the whole list or an empty one, never a part of it.
    if (st != 0) {
      path->Clear();
      return st;
    }
  }
  return 0;
}

// No line end follows the characters. The length written first tells a reader where the path
// stops, and a field reference writes its key directly behind it.
void ztfFormReference::WriteText(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  stream->PutUShort(static_cast<std::uint16_t>(m_path.GetLength())).PutChar('\n');
  stream->PutText(GetText());
  if (stream->GetStatus() != 0) *status = stream->GetStatus();
}

// Reads only the path, also when called on a field reference, whose key and row stay as they were.
void ztfFormReference::ReadText(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  std::uint16_t length = 0;
  stream->GetUShort(&length);
  if (stream->GetStatus() != 0) {
    *status = stream->GetStatus();
    return;
  }
  stream->SkipLine();
  std::string text;
  // Reserving the full length here turns a lack of memory into a status; the appends below then
  // stay within that capacity.
  if (zbs::Try([&] { text.reserve(length); }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return;
  }
  for (std::uint16_t i = 0; i < length; ++i) {
    if (stream->GetStatus() != 0) {
      *status = zbs::kReadFailed;
      return;
    }
    text.push_back(static_cast<char>(stream->GetByte()));
  }
  *status = SetPath(text.c_str(), false);
}

// ---------------------------------------------------------------------------
ztfFieldReference::ztfFieldReference(zbsStatus* status, ztfFormSetBase* formSet)
    : ztfFormReference(status, formSet) {}

ztfFieldReference::ztfFieldReference(zbsStatus* status, const ztfFormReference& form)
    : ztfFormReference(status, form.GetFormSet()) {
  // The path is parsed and checked again, so a source that was set without validation can be
  // refused here.
  if (*status == 0) *status = CopyPathFrom(form, false);
}

ztfFieldReference::ztfFieldReference(const ztfFieldReference& other)
    : ztfFormReference(other), m_key(other.m_key), m_row(other.m_row) {}

// The key and row are stored only at the very end, so after a failure they still have their
// defaults. noValidate spares only the path; the field is checked whenever a definition is found.
ztfFieldReference::ztfFieldReference(zbsStatus* status, ztfFormSetBase* formSet, const char* text,
                                     bool noValidate)
    : ztfFormReference(status, formSet) {
  if (*status != 0) return;
  const char* whole = text != nullptr ? text : "";
  const char* dot = std::strchr(whole, '.');
  // The first dot separates path and field, and text starting with a dot has no form to refer to.
  if (dot == nullptr || dot == whole) {
    *status = ztf::kBadReferenceText;
    return;
  }
  const std::string path(whole, static_cast<std::size_t>(dot - whole));
  zbsStatus st = SetPath(path.c_str(), noValidate);
  if (st != 0) {
    *status = st;
    return;
  }
  const char* field = dot + 1;
  std::size_t length = 0;
  while (field[length] != 0 && field[length] != '[') ++length;
  if (length == 0 || length > 8) {
    *status = ztf::kBadReferenceText;
    return;
  }
  const std::string keyText(field, length);
  const zbsId8 key(keyText.c_str());
  std::uint16_t row = 0;
  if (field[length] == '[') {
    std::size_t at = length + 1;
    // Nothing may follow the bracket. In "AMOUNT[3]" reading starts at index 7 and ends at 9,
    // where the string must end.
    if ((st = ReadBracketNumber(field, &at, &row)) != 0 || field[at] != 0) {
      *status = ztf::kBadReferenceText;
      return;
    }
  }
  // Without a form set there is no definition, and the field is accepted unchecked. With a form
  // set, a missing definition is a refusal.
  zfdFormDef* definition = FindFormDefinition(nullptr);
  if (definition != nullptr) {
    if ((st = definition->Lock()) != 0) {
      *status = st;
      return;
    }
    const std::uint16_t number = definition->FindFieldIndex(key);
    (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
    if (number == 0) {
      *status = ztf::kReferenceRefused;
      return;
    }
    // The row is checked only if brackets were written. For a field in a table, "AMOUNT" is
    // accepted with row 0, but "AMOUNT[0]" is refused.
    if (field[length] == '[' && (st = CheckRow(definition, number, row)) != 0) {
      *status = st;
      return;
    }
  } else if (GetFormSet() != nullptr) {
    *status = ztf::kReferenceRefused;
    return;
  }
  m_key = key;
  m_row = row;
}

void ztfFieldReference::Reset() {
  ztfFormReference::Reset();
  m_key.Clear();
  m_row = 0;
}

// Takes the lock itself; the callers release theirs first.
zbsStatus ztfFieldReference::CheckRow(zfdFormDef* definition, std::uint16_t field, std::uint16_t row) {
  const zbsStatus st = definition->Lock();
  if (st != 0) return st;
  const zfdTableRecordView table = definition->GetTableView(definition->FindTableOfField(field));
  const std::uint16_t rows = table.IsPresent() ? table.GetRowLimit() : 0;
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  // With a row limit of 5, rows 1 to 5 fit and 0 does not. A field outside a table, or in one
  // whose limit is 0, takes only row 0.
  const bool fits = rows != 0 ? row >= 1 && row <= rows : row == 0;
  return fits ? 0 : ztf::kReferenceRefused;
}

// Unlike the text constructor, this checks the row in every case. A refused call leaves the former
// key and row in place.
zbsStatus ztfFieldReference::SetField(const zbsId8& key, std::uint16_t row) {
  zfdFormDef* definition = FindFormDefinition(nullptr);
  if (definition == nullptr) return ztf::kReferenceRefused;
  zbsStatus st = definition->Lock();
  if (st != 0) return st;
  const std::uint16_t field = definition->FindFieldIndex(key);
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (field == 0) return ztf::kReferenceRefused;
  if ((st = CheckRow(definition, field, row)) != 0) return st;
  m_key = key;
  m_row = row;
  return 0;
}

zbsStatus ztfFieldReference::SetFieldByNumber(std::uint16_t field, std::uint16_t row) {
  zfdFormDef* definition = FindFormDefinition(nullptr);
  if (definition == nullptr) return ztf::kReferenceRefused;
  if (definition->Lock() != 0) return ztf::kBeyondDefinition;
  // Field numbers start at 1; 0 or a number above the count yields an absent record, reported
  // after the lock is released.
  const zfdFieldRecordView record =
      field != 0 && field <= definition->GetFieldCount() ? definition->GetFieldView(field) : zfdFieldRecordView();
  zbsId8 key;
  if (record.IsPresent()) key.SetBytes(record.GetKeyBytes());
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  if (!record.IsPresent()) return ztf::kBeyondDefinition;
  const zbsStatus st = CheckRow(definition, field, row);
  // Only a refused row keeps its own status; other failures, such as a failed lock, are reported
  // as beyond the definition.
  if (st == ztf::kReferenceRefused) return st;
  if (st != 0) return ztf::kBeyondDefinition;
  m_key = key;
  m_row = row;
  return 0;
}

// An unknown key gives 0 without setting the status, so the result itself must be tested.
std::uint16_t ztfFieldReference::GetFieldNumber(zbsStatus* status) {
  zfdFormDef* definition = FindFormDefinition(status);
  if (definition == nullptr) return 0;
  const zbsStatus st = definition->Lock();
  if (st != 0) {
    if (status != nullptr) *status = st;
    return 0;
  }
  const std::uint16_t field = definition->FindFieldIndex(m_key);
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return field;
}

// The status pointer must not be null, and should hold 0 on entry, since an older error would be
// kept in place of the one for a missing form.
zfdValueCell* ztfFieldReference::GetValueCell(zbsStatus* status, bool any) {
  ztfForm* form = Resolve(status);
  if (form == nullptr) {
    if (*status == 0) *status = zfd::kFormNotFound;
    return nullptr;
  }
  // The number comes from the resolved form itself, not from the definition that GetFieldNumber
  // asks.
  const std::uint16_t field = form->FindFieldNumber(m_key, status);
  if (field == 0) return nullptr;
  ztfField* entry = form->GetField(status, field, m_row, any);
  return entry != nullptr ? &entry->GetValue() : nullptr;
}

void ztfFieldReference::WriteText(zbsStatus* status, zbsStream* stream) {
  ztfFormReference::WriteText(status, stream);
  if (*status != 0) return;
  // The key has no terminator of its own, so the extra zero byte ends the text for PutText.
  char key[zbsId8::kSize + 1] = {};
  std::memcpy(key, m_key.GetBytes(), zbsId8::kSize);
  stream->PutText(key);
  stream->PutUShort(m_row).PutChar('\n');
  if (stream->GetStatus() != 0) *status = stream->GetStatus();
}
