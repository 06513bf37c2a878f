// Form definitions and form-set definitions.
//
// A definition is made by the library load from a library record, reads its
// compiled data as library blocks from an ordered list of sources, and keeps
// the blocks it has read in a cache until a purge frees the unlocked ones.
// Every purge that frees blocks moves the definition's change stamp to a new
// tick of a process-wide counter, so a data-block view fetched before the
// purge looks its block up again (zfdDataBlock).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFieldDirectory.h"
#include "formlib/zfdFormFileName.h"
#include "formlib/zfdLibraryBlock.h"

class zfdFormLibrary;
class zfdFormFileName;
class zfdFormDefSet;
class zfdFieldInfo;

// Ticks of the process-wide change counter: strictly rising, never reused.
// Purges and fetches each take the next tick, so "changed since" compares
// the order of events, not wall-clock time.
using zfdChangeTick = std::uint64_t;
// Receives a field's label text.
using zfdLabelReceiver = std::function<void(const zbsString&)>;
zfdChangeTick zfdNextChangeTick();

// Record id ranges of definition records.
namespace zfdRecord {
inline constexpr std::uint16_t kForm = 18000;
inline constexpr std::uint16_t kFormSet = 18500;
inline constexpr std::uint16_t kRangeForm = 11000;
inline bool IsFormSetId(std::uint16_t id) { return id >= 18500 && id <= 18999; }
inline bool IsRangeId(std::uint16_t id) { return id >= 11000 && id <= 11999; }
// The version text of every full definition record.
inline constexpr const char* kVersion = "98.2";
}  // namespace zfdRecord

// Reads the counted texts of a definition record (a kind-0 little-endian
// record table, after 4 leading bytes for the 11000 range). A table that
// does not fit its bytes gives 120; the texts read are kept.
ZBS_NODISCARD zbsStatus zfdReadRecordTexts(const std::uint8_t* data, std::uint32_t size, bool range11000,
                             std::vector<zbsString>* texts);

// Data a higher layer derives from a definition's blocks (the calculation
// engine's items and links of a form) and keeps with the definition for the
// life of the library, released with it.
class zfdDerivedData {
 public:
  virtual ~zfdDerivedData() = default;
};

// ---------------------------------------------------------------------------
class zfdFormDefBase : public zbsPooledObject {
 public:
  zfdFormDefBase(const zfdFormDefBase&) = delete;
  zfdFormDefBase& operator=(const zfdFormDefBase&) = delete;
  ~zfdFormDefBase() override;

  // Frees every cached block that is not locked (see the source).
  virtual void PurgeBlocks();

  // --- identity and record
  const char* GetName() const { return m_name; }
  zbsId8 GetNameText() const { return zbsId8(m_name); }
  std::uint16_t GetNumber() const { return m_number; }
  void SetNumber(std::uint16_t number) { m_number = number; }
  std::uint16_t GetRecordId() const { return m_recordId; }
  void SetRecordId(std::uint16_t id) {
    m_recordId = id;
    m_textsKnown = false;
  }
  std::int32_t GetFlags() const { return m_flags; }
  void SetFlags(std::int32_t flags) { m_flags = flags; }
  std::uint16_t GetRangeFlag() const { return m_rangeFlag; }
  void SetRangeFlag(std::uint16_t flag) { m_rangeFlag = flag; }
  bool HasFlag(std::int32_t mask) const { return (m_flags & mask) != 0; }
  // Flag 0x800 of a form set: its fields refer to a master set (text 0 of
  // block 1400); without it, text 1 of block 1400 may name a linked set.
  static constexpr std::int32_t kRefersToMasterFlag = 0x800;
  bool RefersToMasterSet() const { return HasFlag(kRefersToMasterFlag); }
  // Flag 0x1000 of a definition, tested by return-model and outline code.
  bool HasFlagBit12() const { return HasFlag(0x1000); }

  // Text n of the definition's own record; empty when there is no record id,
  // no such block or no text n. The record's texts are decoded once and kept
  // with the definition (until its record id or sources change).
  void GetRecordText(std::uint16_t n, zbsString& text);
  void GetMessageName(zbsString& text) { GetRecordText(3, text); }
  void GetTitle(zbsString& text) { GetRecordText(6, text); }
  // Text 7, or the title when text 7 is empty.
  void GetLongTitle(zbsString& text);
  bool HasLongTitle();
  void GetText8(zbsString& text) { GetRecordText(8, text); }
  std::int32_t GetNumber9();
  zbsId8 GetText11();
  void GetTexts14And15(zbsId8* form, zbsId8* table);
  // The record text naming the form's form file.
  void GetFormFileText(zbsString& text) { GetRecordText(17, text); }
  // Text 17 parsed as a form-file name: zfd::kBadFormFileName when it is not one.
  ZBS_NODISCARD zbsStatus GetFormFileName(zfdFormFileName* name);

  // --- derived data (dropped when the sources change)
  const std::shared_ptr<const zfdDerivedData>& GetDerivedData() const { return m_derived; }
  void SetDerivedData(std::shared_ptr<const zfdDerivedData> data) { m_derived = std::move(data); }

  // --- sources
  std::uint16_t GetSourceCount() const { return static_cast<std::uint16_t>(m_sources.size()); }
  zfdLibrarySource* GetSource(std::uint16_t i) const { return i < m_sources.size() ? m_sources[i].get() : nullptr; }
  // 3 when the source cannot be added; the source is deleted then.
  // Take the source over; kNoMemory for a null one (its making failed).
  ZBS_NODISCARD zbsStatus AppendSource(std::unique_ptr<zfdLibrarySource> source);
  ZBS_NODISCARD zbsStatus PrependSource(std::unique_ptr<zfdLibrarySource> source);

  // --- held blocks
  // The block (blockId, subId) locked, or null: sub-id counts occurrences of
  // the id across the sources from 0; 0xFFFF looks the id up alone.
  zfdLibraryBlock* GetBlock(std::uint16_t blockId, std::uint16_t subId);
  zfdLibraryBlock* GetBlockById(std::uint16_t blockId) { return GetBlock(blockId, 0xFFFF); }
  // The block with the given id from the same source as the outer block
  // (outerId, outerSubId), locked. 202 when the outer block does not exist.
  ZBS_NODISCARD zbsStatus FetchNestedBlock(zfdLibraryBlock** block, std::uint16_t blockId, std::uint16_t outerId,
                             std::uint16_t outerSubId);
  // How many sources hold the id.
  std::uint16_t CountOccurrences(std::uint16_t blockId);
  // The same, with the failure of a count that could not be finished (out
  // of memory, say) in *status; the count then says how many are known.
  std::uint16_t CountOccurrences(zbsStatus* status, std::uint16_t blockId);
  void ReleaseBlock(zfdLibraryBlock* block) {
    if (block) block->Unlock();
  }
  // Whether blocks were freed at or after the tick.
  bool IsChangedSince(zfdChangeTick tick) const { return m_changeStamp >= tick; }
  zfdChangeTick GetChangeStamp() const { return m_changeStamp; }
  // Makes a block of the kind its size needs, loads it and caches it.
  ZBS_NODISCARD zbsStatus NewBlock(std::uint16_t blockId, std::uint16_t occurrence, zfdLibrarySource* source,
                     zbsMemBlock* memory, zfdLibraryBlock** block);

  // For tests and listings: the cached blocks in key order.
  std::uint16_t GetHeldCount() const { return static_cast<std::uint16_t>(m_held.size()); }
  zfdLibraryBlock* GetHeld(std::uint16_t i) const { return i < m_held.size() ? m_held[i].get() : nullptr; }

 protected:
  zfdFormDefBase() = default;
  void SetName(const char* name, std::size_t maxLength);

 private:
  using Held = std::unique_ptr<zfdLibraryBlock>;
  // A block of the kind its size needs, loaded from memory; not yet held.
  ZBS_NODISCARD zbsStatus MakeBlock(std::uint16_t blockId, std::uint16_t occurrence, zfdLibrarySource* source,
                                    zbsMemBlock* memory, Held* made);
  // Index of the first cached entry not below (id, occurrence).
  std::size_t LowerBound(std::uint16_t id, std::uint16_t occurrence) const;
  ZBS_NODISCARD zbsStatus Insert(Held block);
  ZBS_NODISCARD zbsStatus AddEmptyMarker(std::uint16_t id, std::uint16_t occurrence);
  ZBS_NODISCARD zbsStatus AddPlaceholder(std::uint16_t id, std::uint16_t occurrence, zfdLibrarySource* source);
  ZBS_NODISCARD zbsStatus Reload(zfdLibraryBlock** block);
  // Finds or creates the entry (id, occurrence); *block null when no source
  // has it.
  ZBS_NODISCARD zbsStatus FindOrCreate(std::uint16_t id, std::uint16_t occurrence, zfdLibraryBlock** block);
  // The n-th occurrence of the id (n >= 1); *index the occurrences counted.
  ZBS_NODISCARD zbsStatus WalkOccurrences(std::uint16_t id, std::uint16_t n, zfdLibraryBlock** block, std::uint16_t* index);
  // The cached entries of the id with occurrence 1 and up, in order.
  ZBS_NODISCARD zbsStatus Occurrences(std::uint16_t id, std::vector<zfdLibraryBlock*>* found) const;
  std::size_t SourceIndex(const zfdLibrarySource* source) const;
  ZBS_NODISCARD zbsStatus ReadFrom(zfdLibrarySource* source, std::uint16_t id, std::uint16_t occurrence, zfdLibraryBlock** block);

  std::uint16_t m_number = 0;
  std::uint16_t m_recordId = 0;
  std::int32_t m_flags = 0;
  std::vector<std::unique_ptr<zfdLibrarySource>> m_sources;
  std::uint16_t m_rangeFlag = 0;
  std::vector<Held> m_held;
  zfdChangeTick m_changeStamp = 0;
  // The decoded texts of the record, once read.
  std::vector<zbsString> m_recordTexts;
  bool m_textsKnown = false;
  std::shared_ptr<const zfdDerivedData> m_derived;
  char m_name[16] = {};
};

// ---------------------------------------------------------------------------
class zfdFormDef : public zfdFormDefBase {
 public:
  ZBS_POOLED_NEW_DECL
  static constexpr std::uint16_t kTypeId = 104;
  // Form kinds.
  static constexpr std::uint16_t kSingle = 1, kMultiCopy = 2, kChild = 4, kSupportingDetails = 8;

  // A definition named by up to 8 characters of the name.
  explicit zfdFormDef(const char* name = "");
  std::uint16_t GetTypeId() const override { return kTypeId; }

  std::uint16_t GetKind() const { return m_kind; }
  void SetKind(std::uint16_t kind) { m_kind = kind; }
  std::uint16_t GetMaxCopies() const { return m_maxCopies; }
  void SetMaxCopies(std::uint16_t n) { m_maxCopies = n; }

  // The form set that made the definition and deletes it; forms that a set
  // lists from the "ALL" set belong to that set only.
  zfdFormDefSet* GetOwnerSet() const { return m_owner; }
  void SetOwnerSet(zfdFormDefSet* set) { m_owner = set; }

  // --- field and table directories (zfdFieldDirectory.h)
  // Locks the field directory, then the table directory; the first failure
  // is returned. Locks nest. Callers pass byte order 0.
  ZBS_NODISCARD zbsStatus Lock(std::uint16_t byteOrder = 0);
  ZBS_NODISCARD zbsStatus Unlock();
  zfdFieldDirectory& GetFieldDirectory() { return m_fields; }
  zfdTableDirectory& GetTableDirectory() { return m_tables; }
  // Without locking: the caller holds the lock.
  std::uint16_t GetFieldCount() const { return m_fields.GetCount(); }
  std::uint16_t FindFieldIndex(const zbsId8& key) const { return m_fields.FindIndex(key); }
  const std::uint8_t* GetFieldRecord(std::uint16_t n) const { return m_fields.GetRecord(n); }
  std::uint16_t IsExtensionField(std::uint16_t n) const { return m_fields.IsExtensionField(n); }
  std::uint16_t FindTableOfField(std::uint16_t n) const { return m_tables.FindTableOfField(n); }
  std::uint16_t FindTableOfKey(const zbsId8& key) const { return m_tables.FindByKey(key); }
  std::uint16_t FindTable(const zbsId8& tableKey) const { return m_tables.FindByKey(tableKey); }
  const std::uint8_t* GetTableRecord(std::uint16_t n) const { return m_tables.GetRecord(n); }
  // Typed views of the same records (absent where the pointer is null).
  zfdFieldRecordView GetFieldView(std::uint16_t n) const { return zfdFieldRecordView(m_fields.GetRecord(n)); }
  zfdTableRecordView GetTableView(std::uint16_t n) const { return zfdTableRecordView(m_tables.GetRecord(n)); }
  // The row limit / first row label of the table that holds field n; 0 when
  // none.
  std::uint16_t GetRowLimitOfField(std::uint16_t n) const;
  std::uint8_t GetFirstRowLabelOfField(std::uint16_t n) const;
  // The record of the first table whose key equals the eight bytes; null when
  // none.
  const std::uint8_t* FindTableByKey(const char* key) const;

  // --- labels (zfdKeyedRecordBlock.h)
  // The field's label from block 2100, else its key written by
  // FormatFieldKey.
  ZBS_NODISCARD zbsStatus GetFieldLabel(std::uint16_t n, zbsString& label);
  ZBS_NODISCARD zbsStatus GetFieldLabelByKey(const zbsId8& key, zbsString& label);
  // Hands the field's label (GetFieldLabelByKey) to the receiver.
  ZBS_NODISCARD zbsStatus PassFieldLabel(const zbsId8& key, const zfdLabelReceiver& receiver);

  // --- keyed values (block 2150, keyed by a table record's word at byte 8)
  // The eight bytes block 2150 holds for the table (1-based index, or its
  // key); 200 when the table or its record is absent.
  ZBS_NODISCARD zbsStatus GetTableValue(std::uint16_t table, std::uint8_t (&value)[8]);
  ZBS_NODISCARD zbsStatus GetTableValueByKey(const zbsId8& tableKey, std::uint8_t (&value)[8]);

  // --- field descriptions (zfdFieldInfo.h); each locks and unlocks
  ZBS_NODISCARD zbsStatus GetFieldInfo(std::uint16_t n, zfdFieldInfo& info);
  // zfd::kFieldNotFound when the form has no field of that key.
  ZBS_NODISCARD zbsStatus FillFieldInfoByKey(const zbsId8& key, zfdFieldInfo& info);
  // The item-kind name of field n's kind byte (GetItemKindName); 213 when
  // there is no field n.
  ZBS_NODISCARD zbsStatus GetFieldKindName(std::uint16_t n, zbsId8* name);
  // From field `start` down to field 1, the first field whose kind byte is 1
  // or 2: its kind and number. 213 when a field record is missing before one
  // is found (start out of range, or no such field).
  ZBS_NODISCARD zbsStatus FindPrecedingChoiceField(std::uint16_t start, std::uint16_t* kind, std::uint16_t* index);

 private:
  std::uint16_t m_kind = 0;
  std::uint16_t m_maxCopies = 0;
  zfdFormDefSet* m_owner = nullptr;
  zfdFieldDirectory m_fields;
  zfdTableDirectory m_tables;
};

// ---------------------------------------------------------------------------
class zfdFormDefSet : public zfdFormDefBase {
 public:
  ZBS_POOLED_NEW_DECL
  // A set named by up to 15 characters of the name.
  explicit zfdFormDefSet(const char* name = "", zfdFormLibrary* library = nullptr);
  ~zfdFormDefSet() override;

  // Purges each form's blocks, then the set's own.
  void PurgeBlocks() override;

  // The forms, sorted by eight-character name.
  zbsObArray& GetList() { return m_forms; }
  const zbsObArray& GetList() const { return m_forms; }
  std::uint16_t GetFormCount() const { return m_forms.GetCount(); }
  zfdFormDef* GetForm(std::uint16_t i) const { return static_cast<zfdFormDef*>(m_forms.GetAt(i)); }
  // The form of that name (binary search), or null.
  zfdFormDef* Find(const zbsId8& name) const;
  zfdFormDef* Find(const char* name) const { return Find(zbsId8(name)); }
  // Inserts the form in name order. A form without owner becomes the set's.
  ZBS_NODISCARD zbsStatus AddForm(zfdFormDef* form);
  // Takes the form out of the list without deleting it.
  zfdFormDef* RemoveForm(zfdFormDef* form);

  zfdFormLibrary* GetLibrary() const { return m_library; }
  void SetLibrary(zfdFormLibrary* library) { m_library = library; }
  std::uint16_t IsNew() const { return m_new; }
  void SetNew(std::uint16_t flag) { m_new = flag; }

  // Linked and master sets named by the set's text block 1400.
  ZBS_NODISCARD zbsStatus GetLinkedSet(zfdFormDefSet** set);
  ZBS_NODISCARD zbsStatus GetMasterSet(zfdFormDefSet** set);
  bool HasLinkedSet();
  // The set, form key and field key that a field of this set stands for.
  // A set without bit 11 answers its inputs and itself. A set with bit 11
  // reads the field's reference (the master form's key and the master
  // field's number) from block 4530 of its form: 501 when either form is
  // missing, zfd::kFieldNotFound when either field is, zfd::kNotFound when the field has no reference,
  // the master set's statuses (zfd::kNotLinkedKind-zfd::kNoMasterSet), lock failures. The outputs are
  // set only on success (zfdMasterFields.cpp).
  ZBS_NODISCARD zbsStatus ResolveFieldInMaster(zfdFormDefSet** set, zbsId8* formKey, zbsId8* fieldKey, const zbsId8& form,
                                 const zbsId8& field);

 private:
  zbsObArray m_forms;
  std::uint16_t m_new = 0;
  zfdFormLibrary* m_library;
};

// Names of the field kinds of items: 10 "ITEMI", 11 "ITEM", 12 "ITEMD"; any
// other kind gives the blank identifier and 803.
ZBS_NODISCARD zbsStatus GetItemKindName(std::uint8_t kind, zbsId8* name);
