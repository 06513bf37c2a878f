// ztfImportPass: an import pass bound to the form set's import items (block
// 4410 of the form-set definition). It applies one import item to the forms:
// it finds or creates the target forms within their copy limits, places the
// values of the item's source records in fields or table rows (signs
// adjusted), and removes the links of an item. The links themselves are the
// import code's: it hands the pass a link list (ztfImportLinkList) that
// writes a value into a field, marks the field with the pass's mask and
// keeps the link.
//
// Import item record (docs/formats.md): word 3 the item number, byte 10 the
// record's position in its item (1, 2, ...), byte 5 the kind (1 and 2 are
// table items), byte 6 the action code, word 7 the starting row, byte 9 the
// category code, byte 11 the type code, byte 12 the sign code, byte 13 the
// qualifier byte (the count of date ranges in bits 2-7), byte 14 the column
// count; keys: the target form, the field key, a second field key and the
// text suffix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formlib/zfdImportItemsBlock.h"
#include "foundation/zbsId8.h"
#include "returnmodel/import/ztfImportTarget.h"

class zfdFormDef;
class ztfForm;

// One record of an item's source data: its values as texts, the key that
// selects the target copy (empty: none) and the record's name. The name
// fills the item's first field when the record has one value fewer than the
// item has fields.
struct ztfImportSourceRecord {
  std::vector<std::string> values;
  std::string key;
  std::string name;
};

// What a link entry asks of the import code's link list.
struct ztfImportLinkEntry {
  std::uint16_t item = 0;
  zbsId8 form;             // the target form's name
  std::string target;      // the text that selects the target copy
  zbsId8 field;
  std::uint16_t row = 0;   // 0: the field itself
  std::uint16_t mode = 1;  // 2 for type 'E', 4 for type 'M', else 1
  std::uint16_t mask = 0;  // the pass's field-flag mask
  std::string value;
  // Table items only: true when the item's action is 'C' (or 'B', applied
  // as 'C'), false for 'N'; the link list decides what the flag does to the
  // rows.
  bool changeFlag = false;
};

class ztfImportLinkList {
 public:
  virtual ~ztfImportLinkList() = default;
  // Writes the value through a new link: 0 placed, ztf::kImportLinkRefused
  // refused, or a status (zfd::kNoImportItem when the value does not fit
  // the field).
  ZBS_NODISCARD virtual zbsStatus AddEntry(const ztfImportLinkEntry& entry) = 0;
  // Removes the links of the item to the field.
  ZBS_NODISCARD virtual zbsStatus RemoveLinks(std::uint16_t item, const zbsId8& form, const zbsId8& field) = 0;
  // Around the entries of one source record, which together make one link:
  // the list may keep them and write them at the end, and answers at the
  // end as AddEntry does. Nothing by default.
  ZBS_NODISCARD virtual zbsStatus BeginRecord(const ztfImportSourceRecord&) { return 0; }
  ZBS_NODISCARD virtual zbsStatus EndRecord() { return 0; }
};

class ztfImportPass : public ztfImportTarget {
 public:
  ztfImportPass(ztfFormSetBase* formSet, std::uint8_t sources);
  ~ztfImportPass() override;

  // Lock the import items for one operation (nothing when already open).
  ZBS_NODISCARD zbsStatus OpenItems();
  ZBS_NODISCARD zbsStatus CloseItems();
  // Kind 1 or 2.
  bool IsTableItem(std::uint16_t item);
  // The item's category code: 'A' 2, 'C' 1, 'P' 3, any other 0.
  std::uint16_t GetCategory(std::uint16_t item);
  std::uint16_t GetAccumulationMode(std::uint16_t item) { return GetCategory(item); }
  // The type code ('E', 'M' or another) and the column count of the item's
  // first record, and when asked its action code and how many fields a
  // record of it fills ('D': its column count; else its one or two field
  // keys); false when the form set has no such item.
  bool DescribeItem(std::uint16_t item, char* type, std::uint16_t* columns, char* action = nullptr,
                    std::uint16_t* fields = nullptr);
  bool IsCopyKeyedItem(std::uint16_t item) { return IsTableItem(item); }
  static std::uint16_t MarkOfKinds(std::uint8_t kinds) { return ztfImport::MaskForSources(kinds); }

  // Applies the item's source records through the link list by its action
  // code: 'B' (the second record with flag 0, then as 'C'), 'C' and 'N'
  // row-wise for table items (kind 1 or 2), with the 'C' flag, and field by
  // field for the others, 'D' several values, 'Q' by date range. Problems of single
  // records go into the problem list; other statuses stop the pass.
  ZBS_NODISCARD virtual zbsStatus ApplyItem(std::uint16_t item, const std::vector<ztfImportSourceRecord>& records,
                                            std::uint16_t flag, ztfImportLinkList& links);
  // Removes the links of the item's fields (and of its records 2 up to its
  // column count); a failure is kept as a problem of the item.
  ZBS_NODISCARD zbsStatus RemoveItem(std::uint16_t item, ztfImportLinkList& links);
  // The item's sign rule on a value text.
  virtual void AdjustSign(const zfdImportItemRecord& record, std::string* text);

  // The form the link's values go to, stored in the context. A single form
  // is found or made; a multi-copy form is made (within its copy limit). An
  // attached form is found or made under its parent: a single parent is
  // found or made; of a multi-copy parent, the copy already linked to the
  // link's source is taken, else one whose data matches the source, else a
  // new copy is made within the limit. Forms made are linked to the source
  // through the context. zfd::kFormNotFound for a definition the form set
  // lacks, ztf::kImportCopyLimit when no copy may be added.
  ztfForm* FindOrCreateForm(zbsStatus* status, ztfImportLinkContext& context, const zbsId8& formName);

  // Accessors of an item record.
  static char ActionCode(const zfdImportItemRecord& r) { return static_cast<char>(r.GetActionCode()); }
  static char CategoryCode(const zfdImportItemRecord& r) { return static_cast<char>(r.GetByteAt(9)); }
  static char TypeCode(const zfdImportItemRecord& r) { return static_cast<char>(r.GetByteAt(11)); }
  static char SignCode(const zfdImportItemRecord& r) { return static_cast<char>(r.GetByteAt(12)); }
  static std::uint16_t QualifierCount(const zfdImportItemRecord& r) { return r.GetByteAt(13) >> 2; }
  static std::uint16_t ColumnCount(const zfdImportItemRecord& r) { return r.GetByteAt(14); }

 private:
  // Binds the item's record at the position (1 the first); 10350 when none.
  ZBS_NODISCARD zbsStatus FindRecord(std::uint16_t item, std::uint8_t position, zfdImportItemRecord* record);
  ZBS_NODISCARD zbsStatus ApplyFieldItem(std::uint16_t item, const zfdImportItemRecord& record,
                                         const std::vector<ztfImportSourceRecord>& records,
                                         ztfImportLinkList& links);
  // Row-wise: the split of the item number selects the target copy and a
  // position, which becomes the row when the field's table has that many
  // rows; otherwise the records fill rows from the item's starting row.
  ZBS_NODISCARD zbsStatus ApplyTableItem(std::uint16_t item, const zfdImportItemRecord& record,
                                         const std::vector<ztfImportSourceRecord>& records,
                                         ztfImportLinkList& links, bool changeFlag);
  // The links of each record's values to the item's two field keys; `place`
  // completes an entry (its row and target) before it is added. Rows go on
  // from `row` record by record, except for type 'M'.
  template <typename Place>
  ZBS_NODISCARD zbsStatus LinkRecords(std::uint16_t item, const zfdImportItemRecord& record,
                                      const std::vector<ztfImportSourceRecord>& records, ztfImportLinkList& links,
                                      Place place);
  ZBS_NODISCARD zbsStatus ApplyMultiValueItem(std::uint16_t item, const zfdImportItemRecord& record,
                                              const std::vector<ztfImportSourceRecord>& records,
                                              ztfImportLinkList& links);
  ZBS_NODISCARD zbsStatus ApplyDateRangeItem(std::uint16_t item, const zfdImportItemRecord& record,
                                             const std::vector<ztfImportSourceRecord>& records,
                                             ztfImportLinkList& links);
  // Problems of single records are kept and the pass goes on; any other
  // status is answered.
  ZBS_NODISCARD zbsStatus Keep(std::uint16_t item, zbsStatus status);
  // The record's values for an item of `fields` fields: the name first when
  // the record has one value fewer.
  static std::vector<std::string> ValuesFor(const ztfImportSourceRecord& source, std::size_t fields);
  // One record's entries between BeginRecord and EndRecord; a problem of
  // the record is kept, other statuses answered.
  template <typename Link>
  ZBS_NODISCARD zbsStatus LinkOneRecord(std::uint16_t item, const ztfImportSourceRecord& source,
                                        ztfImportLinkList& links, Link link);
  ztfImportLinkEntry EntryFor(std::uint16_t item, const zfdImportItemRecord& record, const zbsId8& field,
                              const std::string& value);

  zfdImportItemsBlock m_items;
  bool m_openedHere = false;
};
