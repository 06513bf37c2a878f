// Imported-data links and the link applier.
//
// The import pass (ztfImportPass) turns each source record of an import
// item into entries: which form, which field and row, which value. The link
// applier is the import code's side of that pass: it gathers one record's
// entries into one link (zimLinkSet), finds or makes the form copy the link
// targets, and writes the values with the pass's import mark into fields,
// table rows, statements or the supporting details of a line. A value that
// cannot be placed becomes an import error entry (zimImportError) and the
// import goes on.
//
// It also offers what the removal of imported data needs: the removal of
// the marks of a link's fields (RemoveLinkMarks) and the form test that
// says whether a form the import left can go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "import/engine/zimImportRecord.h"
#include "returnmodel/import/ztfImportPass.h"

class ztfForm;
class ztfFormBase;
class ztfFormSetBase;

// One field a link writes: its key, row (0: the field itself) and text.
struct zimLinkEntry {
  zbsId8 field;
  std::uint32_t row = 0;
  std::string text;
};

// The entries of a link, refilled in place record by record: BeginRefill,
// AddEntry for each, EndRefill drops what the record did not fill.
class zimLinkEntryList {
 public:
  void BeginRefill();
  // zbs::kNoMemory when an entry cannot be added.
  ZBS_NODISCARD zbsStatus AddEntry(const zbsId8& field, std::uint32_t row, const std::string& text);
  void EndRefill();

  std::size_t GetCount() const { return m_refilling ? m_added : m_entries.size(); }
  bool IsEmpty() const { return GetCount() == 0; }
  zimLinkEntry& At(std::size_t i) { return m_entries[i]; }
  const zimLinkEntry& At(std::size_t i) const { return m_entries[i]; }
  zimLinkEntry& First() { return m_entries.front(); }
  zimLinkEntry& Last() { return m_entries[GetCount() - 1]; }
  // Every entry takes the row.
  void SetRows(std::uint32_t row);
  std::size_t GetStoredCount() const { return m_entries.size(); }

 private:
  std::vector<zimLinkEntry> m_entries;
  std::size_t m_position = 0;
  std::size_t m_added = 0;
  bool m_refilling = false;
};

// Which copy of a multi-copy form a link writes: none named (a new copy
// unless one carries the link's tag), the copy of a number, or the copy
// whose copy-name fields read as a name.
struct zimCopySelector {
  enum Kind : std::uint8_t { kNone = 0, kNumber = 1, kName = 2 };
  Kind kind = kNone;
  std::uint16_t number = 0;
  std::string name;
};

struct zimLinkSet {
  static constexpr std::uint8_t kRowAddressed = 2;  // the entries' rows are set per record
  static constexpr std::uint8_t kTableRow = 4;      // the row is found by the first entry's text

  zbsId8 form;
  zimLinkEntryList entries;
  std::uint8_t options = 0;
  zimCopySelector copy;
  bool statement = false;

  bool IsRowAddressed() const { return (options & (kRowAddressed | kTableRow)) != 0; }
  bool IsTableRow() const { return (options & kTableRow) != 0; }
};

// One form of the return as the applier writes it; null when cleared. Each
// field operation locks the form around its access. Field keys that the
// form lacks answer zfd::kFieldNotFound.
class zimLinkTarget {
 public:
  zimLinkTarget() = default;
  explicit zimLinkTarget(ztfForm* form) : m_form(form) {}
  ztfForm* GetForm() const { return m_form; }
  bool IsNull() const { return m_form == nullptr; }
  void Clear() { m_form = nullptr; }

  // Every entry that carries one of the mask's bits and not 0x10 loses them
  // (flags only). With removeValues its value goes too.
  ZBS_NODISCARD zbsStatus ClearMarksOfKinds(std::uint16_t mask, bool removeValues);
  // Every entry carrying all the mask's bits loses them (flags only).
  ZBS_NODISCARD zbsStatus ClearMarkMask(std::uint16_t mask);
  // When the field has all the mask's bits they are removed.
  ZBS_NODISCARD zbsStatus ClearFieldMark(const zbsId8& key, std::uint32_t row, std::uint16_t mask);
  // The field's flags word becomes 0.
  ZBS_NODISCARD zbsStatus ClearField(const zbsId8& key, std::uint32_t row);
  // The text parsed by the field's type, written with the flags.
  ZBS_NODISCARD zbsStatus SetFieldText(const zbsId8& key, std::uint32_t row, std::uint16_t flags,
                                       const std::string& text);
  // A copy the import writes into: its copy name, while it names nothing
  // (empty, or the default "Untitled" a new copy gets), becomes the name
  // written with the flags (an empty name leaves the field empty, unmarked).
  ZBS_NODISCARD zbsStatus NameCopy(std::uint16_t flags, const std::string& name);
  // The itemization form of the field and row, made as its child.
  ZBS_NODISCARD zbsStatus CreateChildFormForField(const zbsId8& key, std::uint32_t row, zimLinkTarget* out);
  // The child of the field and row (a null target when there is none).
  ZBS_NODISCARD zbsStatus FindChildFormForField(const zbsId8& key, std::uint32_t row, zimLinkTarget* out);
  // The first free amount row of a detail form (0 when every row is taken).
  std::uint32_t FindFirstAmountRow(zbsStatus* status);
  // One detail line with the mark: zie::kNoDetailRow when every row is
  // taken; nothing for an empty amount.
  ZBS_NODISCARD zbsStatus WriteDetailLine(std::uint16_t mark, const std::string& amount,
                                          const std::string& description);
  // What a parent row holds goes into this detail form's first free line,
  // with the source's flags; the source fields lose their flags (the
  // description's keeps them when `keepDescription`).
  ZBS_NODISCARD zbsStatus MoveToDetailLine(zimLinkTarget& source, const zbsId8& amountKey, std::uint32_t amountRow,
                                           const zbsId8& descriptionKey, std::uint32_t descriptionRow,
                                           bool keepDescription);

  bool IsSupportingDetails() const;
  bool IsKind2() const;
  bool IsKind4() const;
  // 1: not a field of the form, no entry, flags 0, or the copy-name field
  // still reading "Untitled".
  bool IsRowFree(const zbsId8& key, std::uint32_t row, zbsStatus* status);
  bool IsCopyNameField(const zbsId8& key, zbsStatus* status);
  bool IsTableField(const zbsId8& key, zbsStatus* status);
  bool IsNamedLike(const zbsId8& name) const;
  // The tag (class 1704) of the form whose mark lies within the mask (any
  // mark when 0).
  bool TagMatches(const std::string& name, std::uint16_t mask) const;
  bool HasTag() const;
  bool HasCopyNumber(std::uint16_t number) const;
  bool HasCopyName(const std::string& name) const;
  ZBS_NODISCARD zbsStatus TagCopy(const std::string& name, std::uint16_t mark);
  std::uint32_t GetRowCount(const zbsId8& key, zbsStatus* status);
  std::uint32_t GetDefinedRowCount(const zbsId8& key, zbsStatus* status);
  bool RowTextEquals(const zbsId8& key, std::uint32_t row, const std::string& text);

  // The detail forms' description and amount keys (product strings 2101
  // and 2100).
  ZBS_NODISCARD static zbsStatus DetailKeys(zbsId8* description, zbsId8* amount);

 private:
  std::uint16_t Field(const zbsId8& key, zbsStatus* status) const;
  // IsRowFree for a field number (0: not a field of the form), the form
  // locked by the caller.
  bool IsFieldRowFree(std::uint16_t field, std::uint32_t row);
  // FindFirstAmountRow with the detail keys already at hand.
  std::uint32_t FindFreeDetailRow(const zbsId8& description, const zbsId8& amount, zbsStatus* status);
  ztfForm* m_form = nullptr;
};

class zimLinkApplier : public ztfImportPass, public ztfImportLinkList, public ztfImportLinkContext {
 public:
  zimLinkApplier(ztfFormSetBase* formSet, std::uint8_t sources);
  ~zimLinkApplier() override;

  // --- the link list the base pass writes through
  ZBS_NODISCARD zbsStatus AddEntry(const ztfImportLinkEntry& entry) override;
  ZBS_NODISCARD zbsStatus RemoveLinks(std::uint16_t item, const zbsId8& form, const zbsId8& field) override;
  ZBS_NODISCARD zbsStatus BeginRecord(const ztfImportSourceRecord& record) override;
  ZBS_NODISCARD zbsStatus EndRecord() override;

  // The records of one place merged first (zimMergeRecords: one line per
  // W-2 box, per payer of a Schedule B row, ...), then the base pass's
  // application. Items of more than two columns (sales) keep their records.
  ZBS_NODISCARD zbsStatus ApplyItem(std::uint16_t item, const std::vector<ztfImportSourceRecord>& records,
                                    std::uint16_t flag, ztfImportLinkList& links) override;

  // Places that more than one item writes (Schedule A line 1 takes
  // medicine and drugs and doctors' bills): with holding on, a record's
  // link of one amount to such a place is held, and the links of one place
  // (and copy) add up exactly across the items; WriteHeldLinks writes each
  // place's sum, so that the field rounds it once. An import that turns
  // holding on calls WriteHeldLinks once every item is applied.
  void SetHoldSharedPlaces(bool hold) { m_holdShared = hold; }
  ZBS_NODISCARD zbsStatus WriteHeldLinks();

  // --- the link algorithms
  ZBS_NODISCARD zbsStatus ApplyLink(zimLinkSet& link, bool append);
  // A child form's copy is looked for (and made) among the children of its
  // parent form (FindParentForm).
  ZBS_NODISCARD zbsStatus ApplyLinkToCopy(zimLinkSet& link, const std::string& copyName, bool append);
  // The parent form a form of the name goes under: null for a form that is
  // no child form (or whose parent definition is missing); for a child
  // form, the current target or the form it sits in when of the parent's
  // name, else the first form of that name, else a new one of the import.
  ZBS_NODISCARD zbsStatus FindParentForm(const zbsId8& formName, ztfForm** parent);
  ZBS_NODISCARD zbsStatus WriteLink(zimLinkSet& link, bool append);
  // Mode 0: the marks of the pass's kinds; mode 1: all the mask's bits.
  ZBS_NODISCARD zbsStatus RemoveLinkMarks(zimLinkSet& link, int mode);
  // The link as an error entry of the status, the entries' texts its values.
  ZBS_NODISCARD zbsStatus ReportLinkError(const zimLinkSet& link, zbsStatus status);
  // Whether the removal takes a form the import left.
  bool IsRemovableForm(ztfFormBase* form);
  // The marks the removal looks for: the pass's own by default.
  virtual std::uint16_t GetRemovalMarks() const { return GetMask(); }

  // The name each copy of a form of several copies that the import writes
  // into gets while it names nothing (a business book's name for its
  // Schedule C), in place of the default "Untitled" a new copy gets; none,
  // the default, leaves the copy's name empty, so that no form prints
  // "Untitled" where the import named nothing.
  void SetNewCopyName(const std::string& name) { m_newCopyName = name; }

  zimLinkTarget& GetCurrent() { return m_current; }
  zimImportErrorList& GetErrors() { return m_errors; }
  const zimImportErrorList& GetErrors() const { return m_errors; }

 protected:
  // The pass's per-form hooks; nothing here.
  ZBS_NODISCARD zbsStatus ProcessFields(ztfFormBase*, std::uint16_t) override { return 0; }
  bool HoldsImportedData(ztfFormBase* form) override;

  // The link context for forms the applier makes.
  bool IsLinkedToSource(ztfFormBase* form) override;
  bool MatchesSource(ztfFormBase* form) override;
  bool IsFormForRecord(ztfFormBase* form) override { return IsLinkedToSource(form); }
  ZBS_NODISCARD zbsStatus Process(ztfFormBase*, bool) override { return 0; }
  ZBS_NODISCARD zbsStatus LinkNewForm(ztfFormBase* form, std::uint16_t mask) override;
  // A new copy of the child form under the parent (the next copy number,
  // within the definition's copy limit: ztf::kImportCopyLimit beyond it),
  // linked to the import; null with the status when none could be made.
  ztfForm* CreateChildCopy(zbsStatus* status, ztfForm* parent, const zbsId8& formName);

 private:
  ZBS_NODISCARD zbsStatus WriteEntries(zimLinkSet& link, bool append);
  ZBS_NODISCARD zbsStatus WriteCopyName(zimLinkSet& link);
  ZBS_NODISCARD zbsStatus WriteChildDetailLine(zimLinkTarget& child, zimLinkSet& link);
  ZBS_NODISCARD zbsStatus WriteIntoChild(zimLinkSet& link, bool append);
  ZBS_NODISCARD zbsStatus NewChildForLink(zimLinkSet& link, bool label, bool copy);
  ZBS_NODISCARD zbsStatus MoveParentValues(zimLinkTarget& child, zimLinkSet& link, bool label, bool copy);
  ZBS_NODISCARD zbsStatus AppendRow(zimLinkSet& link, bool append);
  bool AllEntriesFree(zimLinkSet& link, zbsStatus* status);
  ZBS_NODISCARD zbsStatus ClearMarksIn(zimLinkTarget& target, zimLinkSet& link, int mode);
  bool IsMultiCopy(const zbsId8& form) const;
  // Whether each entry's text is a value of its field in the link's form:
  // the first that is not answers its status (zfd::kBadNumberText,
  // zfd::kValueTooLarge ...), before anything of the link is written. A
  // form or field the set does not define is left to the writing.
  ZBS_NODISCARD zbsStatus CheckEntryValues(const zimLinkSet& link);
  // Statuses that make an error entry of the link; others end the pass.
  static bool IsPlacementError(zbsStatus status);

  // The write of the record's link (EndRecord's, and WriteHeldLinks' for
  // each held link).
  ZBS_NODISCARD zbsStatus WriteRecordLink();
  // Whether the link goes to a place other items write too; it is held then.
  ZBS_NODISCARD zbsStatus HoldLink(bool* held);
  bool IsSharedPlace(const zbsId8& form, const zbsId8& field);

  struct HeldLink {
    zimLinkSet link;
    std::uint16_t item = 0;
    std::string key;
    std::string name;
    std::int64_t amount = 0;
  };
  struct Place {
    zbsId8 form;
    zbsId8 field;
    std::uint16_t item = 0;
    bool shared = false;
  };
  bool m_holdShared = false;
  bool m_placesKnown = false;
  std::vector<Place> m_places;
  std::vector<HeldLink> m_held;

  zimLinkTarget m_current;
  zimImportErrorList m_errors;
  zimLinkSet m_link;
  bool m_inRecord = false;
  std::uint16_t m_item = 0;
  std::string m_recordKey;
  std::string m_recordName;
  // The tag a form made for the link receives (empty: none).
  std::string m_newTag;
  std::string m_newCopyName;
};
