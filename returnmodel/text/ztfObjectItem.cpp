/*
 * Stores, copies, names and streams the pieces of a composed text, with most of the work in the
 * reference item. Its path comes from a rich-text part, another item or a stream, and is held as
 * an owned component array plus a separate key record. ResolveVariables turns variable numbers
 * into copies and rows in place, and has to run before FormatName or GetRowIndex if their results
 * are to show them. Text and reference items stream the base flags first, and reading follows the
 * order of writing.
 */
#include "returnmodel/text/ztfObjectItem.h"

#include <cctype>
#include <new>

#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/status.h"
#include "returnmodel/base/textlines.h"
#include "returnmodel/text/ztfNumberedValueList.h"

namespace {

// The first 16 bits of a variable's value, as a copy number or row.
ZBS_NODISCARD zbsStatus LookUpVariable(const ztfNumberedValueList* values, std::uint16_t number, std::uint16_t* out) {
  if (values == nullptr) return ztf::kNoValueList;
  const ztfNumberedValue* entry = values->Find(number);
  if (entry == nullptr) return ztf::kNoSuchVariable;
  *out = static_cast<std::uint16_t>(entry->GetCell().GetPayload() & 0xFFFF);
  return 0;
}

ZBS_NODISCARD zbsStatus WriteRecord(zbsStream* stream, const ztfPathComponent& record) {
  (void)PutNumberLine(stream, record.kind);  // the stream keeps its first failure; the last write answers it
  for (std::size_t i = 0; i < zbsId8::kSize; ++i) {
    stream->PutChar(static_cast<std::uint8_t>(record.name.GetBytes()[i]));
  }
  stream->PutChar('\n');
  return PutNumberLine(stream, record.value);
}

// Reads into locals and fills the record only once all three parts have succeeded, so a failed
// read leaves it as it was.
ZBS_NODISCARD zbsStatus ReadRecord(zbsStream* stream, ztfPathComponent* record) {
  std::uint16_t kind = 0;
  char name[zbsId8::kSize];
  std::uint16_t value = 0;
  zbsStatus st = GetNumberLine(stream, &kind);
  // The kind is kept in one byte; without this check 256 would be cut to 0 and pass as an explicit
  // copy or row.
  if (st == 0 && kind > 0xFF) st = zbs::kBadArgument;
  if (st == 0) st = GetFixedChars(stream, name, zbsId8::kSize);
  if (st == 0) st = GetNumberLine(stream, &value);
  if (st != 0) return st;
  record->kind = static_cast<std::uint8_t>(kind);
  record->name.SetBytes(name);
  record->value = value;
  return 0;
}

// Appends the characters of an identifier up to its first blank.
ZBS_NODISCARD zbsStatus AppendId(zbsString& out, const zbsId8& id) {
  char text[zbsId8::kSize + 1];
  return out.AppendText(id.GetText(text));
}

}  // namespace

// ---------------------------------------------------------------------------
zbsStatus ztfObjectItem::WriteText(zbsStream* stream) const { return PutNumberLine(stream, m_flags); }

zbsStatus ztfObjectItem::ReadText(zbsStream* stream) {
  std::uint16_t flags = 0;
  zbsStatus st = GetNumberLine(stream, &flags);
  if (st == 0 && flags > 0xFF) st = zbs::kBadArgument;
  if (st == 0) m_flags = static_cast<std::uint8_t>(flags);
  return st;
}

// ---------------------------------------------------------------------------
zbsStatus ztfTextItemBase::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfObjectItem::WriteText(stream)) return st;
  return PutCountedText(stream, m_text);
}

zbsStatus ztfTextItemBase::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfObjectItem::ReadText(stream)) return st;
  return GetCountedText(stream, &m_text);
}

// ---------------------------------------------------------------------------
std::unique_ptr<ztfObjectItem> ztfTextItem::Clone() const { return zbs::New<ztfTextItem>(nullptr, *this); }

// ---------------------------------------------------------------------------
ztfReferenceItem::~ztfReferenceItem() { DeletePath(); }

void ztfReferenceItem::DeletePath() {
  if (m_path) m_path->DeleteAll();
  m_path.reset();
}

const ztfPathComponent* ztfReferenceItem::GetComponent(int i) const {
  if (!m_path) return nullptr;
  return static_cast<const ztfPathComponent*>(static_cast<zbsObject*>(m_path->GetAt(i)));
}

// Builds a deep copy or nothing: a failure part way deletes the components already added, then the
// array. Null also means there was no path, so CopyPathFrom tests HasPath first to tell the two
// apart.
zbsPtrArray* ztfReferenceItem::CopyComponents() const {
  if (!m_path) return nullptr;
  const std::uint16_t count = m_path->GetCount();
  auto* copy = zbs::New<zbsPtrArray>(nullptr, true, count, 1).release();
  if (copy == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < count; ++i) {
    auto* component = zbs::New<ztfPathComponent>(nullptr, *GetComponent(i)).release();
    if (component == nullptr || copy->Add(static_cast<zbsObject*>(component)) != 0) {
      delete component;
      copy->DeleteAll();
      delete copy;
      return nullptr;
    }
  }
  return copy;
}

// Ownership of the list passes to this item. Handing back the array it already holds changes only
// the key, since deleting it first would leave a dangling path.
void ztfReferenceItem::SetPath(zbsPtrArray* components, const ztfPathComponent& key) {
  if (components != m_path.get()) {
    DeletePath();
    m_path.reset(components);
  }
  m_key.kind = key.kind;
  m_key.name = key.name;
  m_key.value = key.value;
}

zbsStatus ztfReferenceItem::SetPathFromPart(const zfdPathPart& part) {
  auto* list = zbs::New<zbsPtrArray>(nullptr, true, part.GetEntryCount(), 1).release();
  if (list == nullptr) return zbs::kNoMemory;
  ztfPathComponent key;
  // Parsing goes into a fresh list, so a failure here leaves the present path and key untouched.
  const zbsStatus st = zfdPathListParse(part, *list, &key);
  if (st != 0) {
    list->DeleteAll();
    delete list;
    return st;
  }
  SetPath(list, key);
  return 0;
}

zbsStatus ztfReferenceItem::CopyPathFrom(const ztfReferenceItem& other) {
  if (!other.HasPath()) return ztf::kNoPath;
  // The copy is complete before SetPath drops the old path, so a failed copy keeps it and copying
  // an item onto itself works.
  zbsPtrArray* copy = other.CopyComponents();
  if (copy == nullptr) return zbs::kNoMemory;
  SetPath(copy, other.m_key);
  return 0;
}

// Rewrites the reference in place: a component of kind kVariable with value 4 becomes kCopy with
// value 2 when variable 4 holds 2. A failed lookup leaves earlier components converted; a later
// call skips those, as their kind is no longer kVariable.
zbsStatus ztfReferenceItem::ResolveVariables(const ztfNumberedValueList* values) {
  if (!m_path) return ztf::kNoPath;
  for (std::uint16_t i = 0; i < m_path->GetCount(); ++i) {
    auto* component = static_cast<ztfPathComponent*>(static_cast<zbsObject*>(m_path->GetAt(i)));
    if (component->kind != ztfComponentKind::kVariable) continue;
    std::uint16_t copy = 0;
    if (const zbsStatus st = LookUpVariable(values, component->value, &copy)) return st;
    component->kind = ztfComponentKind::kCopy;
    component->value = copy;
  }
  if (m_key.kind == ztfKeyKind::kVariable) {
    std::uint16_t row = 0;
    if (const zbsStatus st = LookUpVariable(values, m_key.value, &row)) return st;
    m_key.kind = ztfKeyKind::kRow;
    m_key.value = row;
  }
  return 0;
}

// Variable kinds that are still unresolved get no brackets, so they read like a reference without
// a copy or row. A failure can leave part of the name in out.
zbsStatus ztfReferenceItem::FormatName(zbsString& out) const {
  out.Empty();
  if (!m_path) return ztf::kNoPath;
  zbsStatus st = 0;
  for (std::uint16_t i = 0; st == 0 && i < m_path->GetCount(); ++i) {
    const ztfPathComponent* component = GetComponent(i);
    if (i > 0) st = out.AppendChar(':');
    if (st == 0) st = AppendId(out, component->name);
    // Leaves before the bracket code, whose first append would overwrite the failure in st.
    if (st != 0) break;
    if (component->kind == ztfComponentKind::kCopy) {
      st = out.AppendChar('[');
      if (st == 0) st = out.AppendULong(component->value);
      if (st == 0) st = out.AppendChar(']');
    } else if (component->kind == ztfComponentKind::kEmpty) {
      st = out.AppendText("[]");
    }
  }
  if (st == 0) st = out.AppendChar('.');
  if (st == 0) st = AppendId(out, m_key.name);
  if (st != 0) return st;
  switch (m_key.kind) {
    case ztfKeyKind::kRow:
      st = out.AppendChar('[');
      if (st == 0) st = out.AppendULong(m_key.value);
      if (st == 0) st = out.AppendChar(']');
      break;
    case ztfKeyKind::kLetter: {
      const unsigned letter = m_key.value;
      // The range test comes first because isalnum is defined only for unsigned char values and
      // EOF, while the key value has 16 bits. Letter code 66 gives [B].
      if (letter > 0x7F || !std::isalnum(static_cast<int>(letter))) return ztf::kBeyondDefinition;
      st = out.AppendChar('[');
      if (st == 0) st = out.AppendChar(static_cast<char>(letter));
      if (st == 0) st = out.AppendChar(']');
      break;
    }
    case ztfKeyKind::kEmpty:
      st = out.AppendText("[]");
      break;
    default:
      break;
  }
  return st;
}

// An explicit row needs no definition; kinds other than row and letter give 0 with success,
// including a variable not yet resolved. A letter is measured against the first row label: with
// first 65 (A), letter 67 (C) gives 67 - 65 + 1 = 3, and a code below 65 gives kBeyondDefinition.
zbsStatus ztfReferenceItem::GetRowIndex(zfdFormDef* definition, std::uint16_t* row) const {
  *row = 0;
  if (m_key.kind == ztfKeyKind::kRow) {
    *row = m_key.value;
    return 0;
  }
  if (m_key.kind != ztfKeyKind::kLetter) return 0;
  if (!m_path) return ztf::kNoPath;
  if (definition == nullptr) return zbs::kBadArgument;
  if (const zbsStatus st = definition->Lock()) return st;
  const std::uint16_t field = definition->FindFieldIndex(m_key.name);
  const unsigned first = field != 0 ? definition->GetFirstRowLabelOfField(field) : 0;
  // From here to Unlock, outcomes go into st instead of returning at once, so that the lock is
  // released on every way out.
  zbsStatus st = 0;
  const unsigned letter = m_key.value;
  if (first == 0) {
    st = zfd::kFieldNotFound;
  } else if (letter <= 0x7F && std::isalnum(static_cast<int>(letter)) && letter >= first) {
    *row = static_cast<std::uint16_t>(letter - first + 1);
  } else {
    st = ztf::kBeyondDefinition;
  }
  (void)definition->Unlock();  // the lock taken above is held, so its release succeeds
  return st;
}

// An item without a path writes count 0 and still its key; it reads back with an empty path, for
// which HasPath is true.
zbsStatus ztfReferenceItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfObjectItem::WriteText(stream)) return st;
  const std::uint16_t count = GetComponentCount();
  (void)PutNumberLine(stream, count);  // the stream keeps its first failure; the last write answers it
  // the stream keeps its first failure; the last write answers it.
  for (std::uint16_t i = 0; i < count; ++i) (void)WriteRecord(stream, *GetComponent(i));
  return WriteRecord(stream, m_key);
}

zbsStatus ztfReferenceItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfObjectItem::ReadText(stream)) return st;
  if (!m_path) {
    m_path = zbs::New<zbsPtrArray>(nullptr, true, 0, 1);
    if (!m_path) return zbs::kNoMemory;
  }
  m_path->DeleteAll();
  std::uint16_t count = 0;
  if (const zbsStatus st = GetNumberLine(stream, &count)) return st;
  for (std::uint16_t i = 0; i < count; ++i) {
    auto* component = zbs::New<ztfPathComponent>(nullptr).release();
    if (component == nullptr) return zbs::kNoMemory;
    zbsStatus st = ReadRecord(stream, component);
    // The array takes the component only when Add succeeds, so on failure it is deleted here.
    // Components read earlier stay in the path when a later one fails.
    if (st == 0) st = m_path->Add(static_cast<zbsObject*>(component));
    if (st != 0) {
      delete component;
      return st;
    }
  }
  return ReadRecord(stream, &m_key);
}
