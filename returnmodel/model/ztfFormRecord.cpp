// The form's record in a forms section of the return file, and the form's
// lines in the text export.
//
// Record layout (tags are single bytes, integers big-endian through the
// stream's typed operations):
//   head        196, name length and text, serial, copy, "__POR__" field,
//               copy-name field, flags
//   parent      203, present byte; when present the parent's name, serial,
//               copy, the parent field's key, the parent field and row
//   heap index  the text heap's index when written
//   values      seek table 201: the field value table, then the text heap
//   children    seek table 200: one child record per entry
//   row list    seek table 214: the table row list
//   links       seek table 215: the links of forms that refer to this one
//   field names the field-name table of the keys the values use
//   objects     (record type 0) seek table 209 of the form objects (tag 208)
//               and seek table 209 of the field objects (tag 219)
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/storedrecord.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/ztfFieldLink.h"
#include "returnmodel/io/ztfFieldNameTable.h"
#include "returnmodel/io/ztfFormRecordHead.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormLock.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfValueRecord.h"

namespace {

constexpr std::uint8_t kValuesSection = 201;
constexpr std::uint8_t kRowListSection = 214;
constexpr std::uint8_t kLinksSection = 215;

void PutName(zbsStream* stream, const char* text, std::uint16_t length) {
  stream->PutUShort(length);
  for (std::uint16_t i = 0; i < length; ++i) stream->PutChar(static_cast<std::uint8_t>(text[i]));
}

// Eight key bytes, trailing blanks left off.
std::uint16_t KeyLength(const zbsId8& key) {
  const char* bytes = key.GetBytes();
  std::uint16_t n = 8;
  while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0')) --n;
  return n;
}

void PutKey(zbsStream* stream, const zbsId8& key) { PutName(stream, key.GetBytes(), KeyLength(key)); }

bool HoldsValueOrFlags(const ztfField* entry) {
  return entry != nullptr && (entry->HasValue() || entry->GetFlags() != 0);
}

// Whether the form has joined its form set's list.
bool IsListed(ztfForm* form) {
  ztfFormSetBase* formSet = form->GetFormSet();
  if (formSet == nullptr) return false;
  const auto& forms = formSet->GetFormList();
  return std::find(forms.begin(), forms.end(), static_cast<ztfFormSetMember*>(form)) != forms.end();
}

// The number of children in the children section being read (the loader
// runs on the one thread; nested sections save and restore it).
std::uint16_t g_childrenInSection = 0;

// The form whose children section is being read (none at the top of a
// forms section): a child's record sits inside its parent's record.
ztfFormBase* g_containingForm = nullptr;

// Child forms nest a few levels deep (a form, its attached forms, their
// supporting details); a file that nests deeper is damaged, and reading it
// on would only exhaust the stack.
constexpr int kMaxChildNesting = 64;
int g_childNesting = 0;

zccPersistentBase* ObjectAt(zbsObArray* list, std::uint16_t i) {
  return static_cast<zccPersistentBase*>(list->GetAt(i));
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

zbsStatus ztfForm::WriteForm(zbsStream* stream) { return WriteFormRecord(stream, GetSharingClass()); }

zbsStatus ztfForm::WriteFormRecord(zbsStream* stream, std::uint16_t type) {
  if (stream == nullptr) return zbs::kBadArgument;
  {
    ztfFormWritingEvent event(nullptr, this);
    const zbsStatus st = PostEvent(&event);
    if (st != 0) return st;
  }
  if (stream->GetStatus() != 0) return stream->GetStatus();
  if (!m_values || m_heapIndex == zfdTextHeapTable::kNotFound) return zbs::kNotFound;
  zbsStatus st = 0;

  if (GetSharingClass() == type) {
    // Head.
    const zbsId8 key = GetNameKey();
    stream->PutChar(ztfFormRecordHead::kHeadTag);
    PutKey(stream, key);
    stream->PutULong(GetSerial()).PutUShort(GetCopyNumber());
    stream->PutUShort(GetPorField()).PutUShort(GetCopyNameField()).PutUShort(GetFlags());

    // Parent link.
    stream->PutChar(ztfFormRecordHead::kParentTag);
    ztfFormBase* parent = GetParent();
    stream->PutChar(parent != nullptr ? 1 : 0);
    if (parent != nullptr) {
      PutKey(stream, parent->GetNameKey());
      stream->PutULong(parent->GetSerial()).PutUShort(parent->GetCopyNumber());
      zbsId8 fieldKey;
      fieldKey.Clear();
      if (m_parentField != 0) parent->GetFieldKey(m_parentField, &fieldKey);
      PutKey(stream, fieldKey);
      stream->PutUShort(m_parentField).PutUShort(m_parentRow);
    }
    stream->PutUShort(m_heapIndex);
    if ((st = stream->GetStatus()) != 0) return st;

    // Values and texts.
    ztfSeekTable values(&st, kValuesSection, 4);
    if (st != 0 || (st = values.Write(stream)) != 0) return st;
    values.RecordCurrent(&st, stream);
    if (st != 0) return st;
    {
      ztfFormLock lock(this);
      if (lock.GetStatus() != 0) return zfd::kHeapLockFailed;
      if ((st = m_values->Write(stream, 0)) != 0) return st;
    }
    values.RecordCurrent(&st, stream);
    values.RecordCurrent(&st, stream);
    if (st != 0) return st;
    m_heap.CompactAll();
    if ((st = m_heap.Write(stream)) != 0) return st;
    values.RecordCurrent(&st, stream);
    if (st != 0 || (st = values.Rewrite(stream)) != 0) return st;

    // Children, written with this form's sharing class.
    const std::uint16_t childType = GetSharingClass();
    ztfSeekTable children(&st, ztfSection::kForms,
                          static_cast<std::uint16_t>(GetChildCount() + m_keptChildren.size() + 1));
    if (st != 0 || (st = children.Write(stream)) != 0) return st;
    for (std::uint16_t i = 0; i < GetChildCount() && st == 0; ++i) {
      children.RecordCurrent(&st, stream);
      ztfForm* child = ztfForm::AsForm(GetChildAt(i));
      if (st == 0 && child != nullptr) st = child->WriteFormRecord(stream, childType);
    }
    // Children that could not be read go back as they were stored.
    for (const std::vector<std::uint8_t>& record : m_keptChildren) {
      if (st != 0) break;
      children.RecordCurrent(&st, stream);
      if (st == 0) {
        stream->PutBlock(record.data(), static_cast<std::uint32_t>(record.size()));
        st = stream->GetStatus();
      }
    }
    children.RecordCurrent(&st, stream);
    if (st != 0 || (st = children.Rewrite(stream)) != 0) return st;

    // Row list.
    ztfSeekTable rows(&st, kRowListSection, 2);
    if (st != 0 || (st = rows.Write(stream)) != 0) return st;
    rows.RecordCurrent(&st, stream);
    if (st == 0 && m_rows) st = m_rows->Write(stream);
    rows.RecordCurrent(&st, stream);
    if (st != 0 || (st = rows.Rewrite(stream)) != 0) return st;

    // Links of forms that refer to this one.
    const std::uint16_t links = GetBackReferenceCount();
    ztfSeekTable linkTable(&st, kLinksSection, static_cast<std::uint16_t>(links + 1));
    if (st != 0 || (st = linkTable.Write(stream)) != 0) return st;
    for (std::uint16_t i = 0; i < links && st == 0; ++i) {
      linkTable.RecordCurrent(&st, stream);
      if (st == 0) st = GetBackReferenceAt(i)->WriteLink(stream);
    }
    linkTable.RecordCurrent(&st, stream);
    if (st != 0 || (st = linkTable.Rewrite(stream)) != 0) return st;
  }

  // The keys of the fields the stored entries use.
  {
    ztfFieldNameTable names;
    ztfFormLock lock(this);
    ztfDefinitionLock definitionLock(this);
    if (lock.GetStatus() != 0) return lock.GetStatus();
    if (definitionLock.GetStatus() != 0) return definitionLock.GetStatus();
    zbsId8 last;
    last.Clear();
    bool haveLast = false;
    const std::uint16_t count = m_values->GetCount();
    for (std::uint16_t i = 0; i < count; ++i) {
      const ztfField* entry = m_values->GetAt(i);
      if (entry == nullptr || entry->GetFieldNumber() == 0) continue;
      if (!HoldsValueOrFlags(entry) && !HasFieldObject(entry->GetFieldNumber(), entry->GetRow())) continue;
      const zfdFieldRecordView record = GetDefinition()->GetFieldView(entry->GetFieldNumber());
      if (!record.IsPresent()) return zfd::kFieldNotFound;
      zbsId8 key;
      key.SetBytes(record.GetKeyBytes());
      if (haveLast && key == last) continue;
      if ((st = names.Add(key, entry->GetFieldNumber())) != 0) return st;
      last = key;
      haveLast = true;
    }
    if ((st = names.Write(stream)) != 0) return st;
  }
  if (type != ztfRecordType::kOwn) return 0;

  // Objects of the form.
  zbsObArray* formObjects = GetFormObjectList();
  ztfSeekTable formTable(&st, ztfSection::kFormObjects,
                         static_cast<std::uint16_t>(2 * formObjects->GetCount() + 1));
  if (st != 0 || (st = formTable.Write(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < formObjects->GetCount() && st == 0; ++i) {
    zccPersistentBase* object = ObjectAt(formObjects, i);
    formTable.RecordCurrent(&st, stream);
    if (st == 0) st = WriteObjectEntryHead(stream, ztfObjectEntry::kForm, object);
    if (st == 0) st = object->WriteBinary(stream);
    if (st == 0) st = stream->GetStatus();
    formTable.RecordCurrent(&st, stream);
  }
  if (st != 0 || (st = formTable.Rewrite(stream)) != 0) return st;

  zbsObArray* fieldObjects = GetFieldObjectList();
  ztfSeekTable fieldTable(&st, ztfSection::kFormObjects,
                          static_cast<std::uint16_t>(2 * fieldObjects->GetCount() + 1));
  if (st != 0 || (st = fieldTable.Write(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < fieldObjects->GetCount() && st == 0; ++i) {
    zccPersistentBase* object = ObjectAt(fieldObjects, i);
    zbsId8 key;
    key.Clear();
    {
      ztfDefinitionLock definitionLock(this);
      if ((st = definitionLock.GetStatus()) != 0) return st;
      const zfdFieldRecordView record = GetDefinition()->GetFieldView(object->GetFieldNumber());
      if (!record.IsPresent()) return zfd::kFieldNotFound;
      key.SetBytes(record.GetKeyBytes());
    }
    fieldTable.RecordCurrent(&st, stream);
    if (st == 0) st = WriteObjectEntryHead(stream, ztfObjectEntry::kField, object);
    if (st == 0) {
      stream->PutUShort(object->GetFieldNumber()).PutUShort(object->GetRow());
      for (int b = 0; b < 8; ++b) stream->PutChar(static_cast<std::uint8_t>(key.GetBytes()[b]));
      st = object->WriteBinary(stream);
      if (st == 0) st = stream->GetStatus();
    }
    fieldTable.RecordCurrent(&st, stream);
  }
  if (st != 0 || (st = fieldTable.Rewrite(stream)) != 0) return st;
  return 0;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

// The form's place in the model from the stored identity: the form takes the
// stored serial and is initialised under its parent.
ZBS_NODISCARD zbsStatus AttachLoaded(ztfForm* form, ztfFormBase* parent, const zbsId8& key, std::uint16_t copy,
                                     std::uint32_t serial, std::uint16_t parentField, std::uint16_t parentRow) {
  form->SetSerial(serial);
  return form->Initialise(parent, nullptr, key, copy, parentField, parentRow);
}

ZBS_NODISCARD zbsStatus ReadObjectSection(ztfForm* form, zbsStreamReader* reader, bool fieldObjects,
                                          const ztfFieldNameTable& names) {
  zbsStream* stream = reader->GetStream();
  ztfSeekTable table(ztfSection::kFormObjects);
  zbsStatus st = table.Read(reader);
  if (st != 0 && st != zbs::kEndOfFile) return st;
  if (table.GetUsed() % 2 != 0) return ztf::kBadObjectTag;
  for (std::uint16_t n = 1; n < table.GetUsed(); ++n) {
    if (table.GetAt(n) < table.GetAt(static_cast<std::uint16_t>(n - 1))) return ztf::kBadObjectTag;
  }
  const std::uint16_t objects = static_cast<std::uint16_t>(table.GetUsed() / 2);
  const bool libraryChanged = IsLibraryChanged() != 0;
  for (std::uint16_t k = 0; k < objects; ++k) {
    if ((st = table.SeekTo(stream, static_cast<std::uint16_t>(2 * k))) != 0) return st;
    std::uint8_t tag = 0;
    char name[kMaxClassNameLength + 1] = {};
    st = fieldObjects ? ReadObjectEntryHead(reader, ztfObjectEntry::kForm, ztfObjectEntry::kField, &tag, name)
                      : ReadObjectEntryHead(reader, ztfObjectEntry::kForm, ztfObjectEntry::kForm, &tag, name);
    if (st != 0) return reader->GetStatus() != 0 ? reader->GetStatus() : ztf::kBadObjectTag;
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    bool skip = false;
    if (fieldObjects) {
      reader->GetUShort(&field).GetUShort(&row);
      zbsId8 key;
      key.Clear();
      if (tag == ztfObjectEntry::kField) {
        char bytes[8] = {};
        for (char& c : bytes) reader->GetChar(&c);
        key.SetBytes(reinterpret_cast<const std::uint8_t*>(bytes));
      }
      if ((st = reader->GetStatus()) != 0) return st;
      if (libraryChanged) {
        if (tag == ztfObjectEntry::kField) {
          field = form->FindFieldNumber(key, &st);
          st = 0;
        }
        // A stored number finds its key through the stored field names.
        else {
          zbsStatus ignored = 0;
          const ztfFieldNameEntry* named = names.FindByNumber(&ignored, field);
          field = named != nullptr ? form->FindFieldNumber(named->key, &ignored) : 0;
        }
        if (field == 0) skip = true;
        if (!skip) {
          const std::uint16_t rows = form->GetTableRowsOfField(&st, field);
          st = 0;
          if (rows != 0 && row == 0) row = 1;
          if ((rows != 0 && row > rows) || (rows == 0 && row != 0)) skip = true;
        }
      }
      if (field == 0) skip = true;
      // An object on a field the form does not have could never be saved.
      if (!skip) {
        zbsId8 fieldKey;
        form->GetFieldKey(field, &fieldKey);
        if (fieldKey.IsBlank()) skip = true;
      }
    }
    if (!skip) {
      zccPersistentBase* object =
          fieldObjects ? CreatePersistentObject(&st, name, nullptr, nullptr, form, field, row)
                       : CreatePersistentObject(&st, name, nullptr, nullptr, form, 0, 0);
      if (object != nullptr) {
        std::uint16_t keep = 1;
        // An object that cannot be read is left out like one the form does
        // not keep; running out of memory ends the load.
        const zbsStatus read = object->ReadBinary(reader, &keep);
        if (read != 0 || keep != 1) delete object;
        if (read == zbs::kNoMemory) return read;
      }
      st = 0;
    }
    if ((st = table.SeekTo(stream, static_cast<std::uint16_t>(2 * k + 1))) != 0) return st;
  }
  return 0;
}

}  // namespace

zbsStatus ztfForm::ReadForm(zbsStreamReader* reader) {
  // Until the form is attached to its form set, the caller still owns it and
  // takes an end of file for the end of the section; a record cut short is
  // therefore a failed read.
  const zbsStatus st = ReadRecord(reader);
  return st == zbs::kEndOfFile && !IsListed(this) ? zbs::kReadFailed : st;
}

zbsStatus ztfForm::ReadRecord(zbsStreamReader* reader) {
  if (reader == nullptr || reader->GetStream() == nullptr) return zbs::kBadArgument;
  zbsStream* stream = reader->GetStream();
  ztfFormSetBase* formSet = GetFormSet();
  if (formSet == nullptr) return ztf::kNoFormSet;
  const std::uint8_t version = GetLoadDataVersion();

  // Head and parent link.
  ztfFormRecordHead head;
  zbsStatus st = ztfReadFormRecordHead(reader, version, &head);
  if (st != 0) return st;
  const zbsId8& key = head.key;
  const std::uint32_t serial = head.serial;
  std::uint16_t copy = head.copy;
  const std::uint8_t present = head.hasParent ? 1 : 0;
  const zbsId8& parentKey = head.parentKey;
  const zbsId8& parentFieldKey = head.parentFieldKey;
  const std::uint32_t parentSerial = head.parentSerial;
  std::uint16_t parentField = head.parentField;
  std::uint16_t parentRow = head.parentRow;

  // The definition, the parent and the kind rules.
  ztfFormSet* loader = GetConcreteFormSet();
  if ((st = SetNameKey(key)) != 0 && GetDefinition() != nullptr) {
    // The definition is there but cannot be read: the form says why.
    if (loader != nullptr) loader->RecordFirstFailure(st, key);
    return st;
  }
  if (st != 0 || GetDefinition() == nullptr) {
    if (loader != nullptr) loader->RecordFirstFailure(zfd::kFormNotFound, key);
    return zfd::kFormNotFound;
  }
  ztfFormBase* parent = nullptr;
  if (present == 1) {
    parent = dynamic_cast<ztfFormBase*>(formSet->FindFormMatching(parentKey, parentSerial));
    if (parent == nullptr) {
      if (loader != nullptr) loader->RecordFirstFailure(zfd::kFormNotFound, parentKey);
      return zfd::kFormNotFound;
    }
  }
  // A form is written inside the record of its parent, and a form without
  // one at the top of the section: a child that names another parent than
  // the form holding its record (a damaged serial or name) would move on
  // the next save to a place the file never had.
  if (g_containingForm != nullptr && parent != g_containingForm) return zbs::kCorrupt;
  const std::uint16_t kind = GetKind();
  const bool fits = (kind == zfdFormDef::kSingle && copy == 0 && parent == nullptr) ||
                    (kind == zfdFormDef::kMultiCopy && copy >= 1 && parent == nullptr) ||
                    (kind == zfdFormDef::kChild && parent != nullptr) ||
                    (kind == zfdFormDef::kSupportingDetails && parent != nullptr && !parentFieldKey.IsBlank());
  if (!fits) {
    if (loader != nullptr) loader->RecordFirstFailure(ztf::kWrongKind, key);
    return ztf::kWrongKind;
  }
  // The copies before a stored copy are stored in the same section; a copy
  // number beyond what the section can hold is damage, not copies to make.
  if (kind == zfdFormDef::kMultiCopy &&
      copy > formSet->GetHighestCopyNumber(key) + 1u + formSet->GetReadingFormCount()) {
    return zbs::kCorrupt;
  }
  if (kind == zfdFormDef::kChild && copy > parent->GetNextChildCopyNumber(key) + 1u + g_childrenInSection) {
    return zbs::kCorrupt;
  }
  if (!parentFieldKey.IsBlank()) {
    parentField = parent->FindFieldNumber(parentFieldKey, &st);
    st = 0;
    if (parentField == 0) return zfd::kFieldNotFound;
    copy = 0;
  } else {
    parentField = 0;
    parentRow = 0;
  }
  // A serial names one form of the set: children find their parent by it,
  // so a second form under a serial already read is damage, not a copy.
  if (serial != 0 && formSet->FindIndexedNode(serial) != nullptr) return zbs::kCorrupt;
  if ((st = AttachLoaded(this, parent, key, copy, serial, parentField, parentRow)) != 0) return st;
  SetPorField(head.porField);
  SetCopyNameField(head.copyNameField);
  SetFlags(head.flags);
  if (!parentFieldKey.IsBlank()) SetParentFieldKey(parentFieldKey);

  // The heap index at writing time: texts are moved to the index in use.
  std::uint16_t storedHeap = 0;
  reader->GetUShort(&storedHeap);
  if ((st = reader->GetStatus()) != 0) return st;

  // Values and texts.
  const bool libraryChanged = IsLibraryChanged() != 0;
  {
    ztfSeekTable values(kValuesSection);
    if ((st = values.Read(reader)) != 0) return st;
    {
      ztfFormLock lock(this);
      if ((st = lock.GetStatus()) != 0) return st;
      if ((st = m_values->Read(reader)) != 0) return st;
      st = version < 6 ? m_heap.ReadOld(reader) : m_heap.Read(reader, version);
      if (st != 0) {
        // A failed read leaves no half-read values behind (when there is
        // no memory for an empty table, the form's load fails all the same).
        zbsStatus emptied = 0;
        std::unique_ptr<ztfFieldValueTable> empty = zbs::New<ztfFieldValueTable>(&emptied);
        if (empty != nullptr) m_values = std::move(empty);
        return st;
      }
      // A text damaged by a zero byte was kept up to it: the load says so,
      // as it does for a value left out, and the first save keeps the file.
      if (m_heap.TextsWereCut() && loader != nullptr) loader->RecordFirstFailure(ztf::kTextCut, key);
      if (storedHeap != m_heapIndex) m_values->SetTextHeapIndex(m_heapIndex);
      // With the library the file was saved with, every stored field must
      // exist: a value under a field the form does not have could be neither
      // shown nor saved again.
      if (!libraryChanged && (st = CheckStoredFields()) != 0) return st;
    }
    if ((st = values.SeekToEnd(stream)) != 0) return st;
  }

  // Children. One that cannot be read is dropped from the form and its
  // stored record kept, to be written back as it was.
  {
    ztfSeekTable children(ztfSection::kForms);
    if ((st = children.Read(reader)) != 0) return st;
    const std::uint16_t count = children.GetUsed() > 0 ? static_cast<std::uint16_t>(children.GetUsed() - 1) : 0;
    // Child records follow their table: an entry that points back (into
    // this record, say) would read the same records over and over.
    const std::int32_t afterTable = stream->Tell();
    struct Nesting {
      Nesting() { ++g_childNesting; }
      ~Nesting() { --g_childNesting; }
      Nesting(const Nesting&) = delete;
      Nesting& operator=(const Nesting&) = delete;
    } nesting;
    if (count > 0 && g_childNesting > kMaxChildNesting) return zbs::kCorrupt;
    m_keptChildren.clear();
    // The children read next see how many the section holds.
    struct ChildCount {
      std::uint16_t saved = g_childrenInSection;
      explicit ChildCount(std::uint16_t count) { g_childrenInSection = count; }
      ~ChildCount() { g_childrenInSection = saved; }
    } childCount(count);
    struct Containing {
      ztfFormBase* saved = g_containingForm;
      explicit Containing(ztfFormBase* form) { g_containingForm = form; }
      ~Containing() { g_containingForm = saved; }
      Containing(const Containing&) = delete;
      Containing& operator=(const Containing&) = delete;
    } containing(this);
    for (std::uint16_t n = 0; n < count; ++n) {
      const std::int32_t start = children.GetAt(n);
      const std::int32_t end = children.GetAt(static_cast<std::uint16_t>(n + 1));
      if (start < afterTable || end <= start) return zbs::kCorrupt;
      if ((st = children.SeekTo(stream, n)) != 0) return st;
      ztfFormSetMember* member = formSet->CreateForm(&st);
      if (member == nullptr) return st != 0 ? st : zbs::kNoMemory;
      st = member->ReadForm(reader);
      if (st == 0 || st == zfd::kFieldNotFound || st == ztf::kBadObjectTag || st == zbs::kEndOfFile) {
        st = stream->Tell() == end ? 0 : zbs::kCorrupt;
      }
      if (st == 0) {
        formSet->RaiseSerial(ztfBaseSerial(member->GetSerial()));
        continue;
      }
      const zbsId8 childKey = member->GetNameKey();
      member->Remove();
      if (st == zbs::kNoPackBuffers || st == zbs::kUnpackFailed || st == zbs::kBadBlockTag ||
          st == zbs::kBadBlockCrc || reader->GetOrder() == 1) {
        return st;
      }
      if (loader != nullptr) loader->RecordFirstFailure(st, childKey);
      std::vector<std::uint8_t> record;
      if ((st = ztfReadStoredRecord(stream, start, end, &record)) != 0) return st;
      // The child goes back inside this form's record, which is saved at the
      // current data version: a child of an older file is converted to it
      // when it can be, else kept as it was stored.
      if (version != kReturnDataVersion) {
        std::vector<std::uint8_t> current;
        if (ztfConvertStoredRecord(record, false, version, formSet->GetReadingType(), &current) == 0)
          record = std::move(current);
      }
      formSet->RaiseSerial(ztfBaseSerial(ztfStoredSerial(record, false)));
      m_keptChildren.push_back(std::move(record));
    }
    if ((st = children.SeekToEnd(stream)) != 0) return st;
  }

  // Row list and links.
  if (version > 2) {
    ztfSeekTable rows(kRowListSection);
    if ((st = rows.Read(reader)) != 0) return st;
    if (version >= 7 && rows.GetUsed() >= 2) {
      // a damaged row list is ignored; the seek table moves past it.
      if (rows.SeekTo(stream, 0) == 0) (void)m_rows->Read(reader);
    }
    if ((st = rows.SeekToEnd(stream)) != 0) return st;
  }
  if (version > 3) {
    ztfSeekTable links(kLinksSection);
    if ((st = links.Read(reader)) != 0) return st;
    const std::uint16_t count = links.GetUsed() > 0 ? static_cast<std::uint16_t>(links.GetUsed() - 1) : 0;
    for (std::uint16_t n = 0; n < count; ++n) {
      if (links.SeekTo(stream, n) != 0) break;
      zbsStatus linkStatus = 0;
      ztfFieldLink* link = CreateBackReference(&linkStatus);
      if (link == nullptr || link->ReadLink(reader) != 0) break;
    }
    if ((st = links.SeekToEnd(stream)) != 0) return st;
  }

  {
    ztfFormReadEvent event(nullptr, this);
    (void)PostEvent(&event);  // a notice: listeners' answers do not undo what happened
  }
  // the row list is rebuilt from the values on its next refresh.
  if (libraryChanged || version < 7) (void)RefreshRowList(1);

  // The field names; stored numbers stay valid while the library is the same.
  ztfFieldNameTable names;
  if (libraryChanged) {
    if ((st = names.Read(reader)) != 0 && st != zbs::kEndOfFile) return st;
    if ((st = RemapEntries(names)) != 0) return st;
    {
      // What the remap kept is checked as the values of an unchanged
      // library are: the next save must read back.
      ztfFormLock lock(this);
      if ((st = lock.GetStatus()) != 0) return st;
      if ((st = CheckStoredFields()) != 0) return st;
    }
    if ((st = RefreshParentField()) != 0) return st;
  } else if ((st = ztfFieldNameTable::Skip(reader)) != 0 && st != zbs::kEndOfFile) {
    return st;
  }
  // Records of the shared-data file carry no objects.
  if (formSet->GetReadingType() != ztfRecordType::kOwn) return 0;
  st = ReadObjectSection(this, reader, false, names);
  if (st == 0) st = ReadObjectSection(this, reader, true, names);
  return st;
}

zbsStatus ztfForm::CheckStoredFields() {
  ztfDefinitionLock definitionLock(this);
  if (definitionLock.GetStatus() != 0) return definitionLock.GetStatus();
  const std::uint16_t count = m_values->GetCount();
  for (std::uint16_t i = 0; i < count; ++i) {
    const ztfField* entry = m_values->GetAt(i);
    if (entry == nullptr || entry->GetFieldNumber() == 0) continue;
    if (!GetDefinition()->GetFieldView(entry->GetFieldNumber()).IsPresent()) return zbs::kCorrupt;
    // A row the field cannot have could be neither shown nor edited.
    zbsStatus st = 0;
    const std::uint16_t rows = GetTableRowsOfField(&st, entry->GetFieldNumber());
    if (st != 0) return st;
    if ((rows == 0 && entry->GetRow() != 0) || (rows != 0 && entry->GetRow() > rows)) return zbs::kCorrupt;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Text export

bool ztfForm::IsWorthWriting(zbsStatus* status, std::uint16_t type) {
  if (*status != 0 || GetSharingClass() != type) return false;
  if (HasChildren()) return true;
  {
    ztfDefinitionLock definitionLock(this);
    ztfFormLock lock(this);
    if (definitionLock.GetStatus() != 0 || lock.GetStatus() != 0) {
      *status = definitionLock.GetStatus() != 0 ? definitionLock.GetStatus() : lock.GetStatus();
      return false;
    }
    const std::uint16_t count = m_values->GetCount();
    for (std::uint16_t i = 0; i < count; ++i) {
      if (HoldsValueOrFlags(m_values->GetAt(i))) return true;
    }
  }
  const std::uint16_t copy = GetCopyNumber();
  if (GetKind() == zfdFormDef::kMultiCopy) {
    ztfFormSetBase* formSet = GetFormSet();
    return formSet != nullptr && formSet->GetHighestCopyNumber(GetNameKey()) > copy;
  }
  if (GetKind() == zfdFormDef::kChild && copy != 0 && GetParent() != nullptr) {
    return GetParent()->GetNextChildCopyNumber(GetNameKey()) > copy;
  }
  return false;
}

zbsStatus ztfForm::WriteTextEnd(zbsStream* stream) {
  stream->PutText("**\n");
  return stream->GetStatus();
}

zbsStatus ztfForm::WriteTextCounts(zbsStream* stream) {
  stream->PutText("[FORM OBJECT COUNT]\n0\n**\n[FORM VALUE OBJECT COUNT]\n0\n**\n");
  return stream->GetStatus();
}

zbsStatus ztfForm::WriteText(zbsStream* stream, std::uint16_t type) {
  if (stream == nullptr) return zbs::kBadArgument;
  zbsStatus st = 0;
  const bool worth = IsWorthWriting(&st, type);
  if (st != 0) return st;
  SetExported(worth ? 1 : 0);
  if (!worth) return 0;
  const zbsId8 key = GetNameKey();
  if (key.IsBlank()) return ztf::kNoNameKey;
  // Value records copy the texts into the default heap.
  if ((st = RegisterDefaultTextHeap()) != 0) return st;
  ztfDefinitionLock definitionLock(this);
  if ((st = definitionLock.GetStatus()) != 0) return st;

  // Head: the form's name key, serial and copy, and the field it hangs on.
  const std::string name(key.GetBytes(), KeyLength(key));
  stream->PutText("**\n");
  stream->PutText(name.c_str());
  stream->PutText("-");
  stream->PutULong(GetSerial());
  if (GetCopyNumber() != 0) {
    stream->PutText(":");
    stream->PutUShort(GetCopyNumber());
  }
  stream->PutText("\n");
  ztfFormBase* parent = GetParent();
  if (parent != nullptr) {
    const zbsId8 parentKey = parent->GetNameKey();
    const std::string parentName(parentKey.GetBytes(), KeyLength(parentKey));
    stream->PutText(parentName.c_str());
    stream->PutText("-");
    stream->PutULong(parent->GetSerial());
    if (m_parentField != 0) {
      zbsId8 fieldKey;
      parent->GetFieldKey(m_parentField, &fieldKey);
      const std::string fieldName(fieldKey.GetBytes(), KeyLength(fieldKey));
      stream->PutText(":");
      stream->PutText(fieldName.c_str());
      zbsString label;
      if (m_parentRow != 0 && parent->GetRowLabel(m_parentField, m_parentRow, label) == 0 &&
          label.GetLength() != 0) {
        stream->PutText("-");
        stream->PutText(label.GetText());
      } else {
        stream->PutText("-");
        stream->PutUShort(m_parentRow);
      }
    }
    stream->PutText("\n");
  }
  stream->PutText("*\n");
  if ((st = stream->GetStatus()) != 0) return st;

  // One line per entry holding a value or flags, in the form's walk order.
  {
    ztfFormLock lock(this);
    if ((st = lock.GetStatus()) != 0) return st;
    StartEntryWalk();
    ztfDisplayEntry entry;
    while (st == 0 && NextDisplayEntry(&st, &entry)) {
      const std::string fieldName(entry.key.GetBytes(), KeyLength(entry.key));
      stream->PutText(fieldName.c_str());
      stream->PutText("/");
      stream->PutUShort(entry.field);
      if (entry.row != 0) {
        stream->PutText("-");
        if (entry.rowLabel.GetLength() != 0) stream->PutText(entry.rowLabel.GetText());
        stream->PutText("/");
        stream->PutUShort(entry.row);
      }
      stream->PutText(":");
      std::uint8_t valueType = 0;
      {
        zbsStatus typeStatus = 0;
        valueType = GetFieldType(&typeStatus, entry.field);
      }
      stream->PutUShort(valueType);
      if (entry.display != 0) {
        stream->PutText(" ");
        stream->PutUShort(entry.display);
      }
      stream->PutText("=");
      ztfValueRecord record(&st);
      if (st != 0) return st;
      zbsString text;
      record.Set(entry.key, entry.field, text, entry.row, entry.display,
                 entry.value != nullptr ? entry.flags : static_cast<std::uint16_t>(entry.flags & ~1u));
      if (entry.value != nullptr && (st = record.CopyValue(*entry.value)) != 0) return st;
      if ((st = record.WriteValueText(stream)) != 0) return st;
      stream->PutText("\n");
      st = stream->GetStatus();
    }
    if (st != 0) return st;
  }
  if ((st = WriteTextEnd(stream)) != 0) return st;
  for (std::uint16_t i = 0; i < GetChildCount(); ++i) {
    ztfForm* child = ztfForm::AsForm(GetChildAt(i));
    if (child != nullptr && (st = child->WriteText(stream, GetSharingClass())) != 0) return st;
  }
  return 0;
}
