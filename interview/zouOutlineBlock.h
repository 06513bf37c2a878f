// zouOutlineBlock: the ordered list of the forms of one form-set definition
// for one order kind, with each form's category (never listed, listed when
// its "__POR__" field is set, listed when it holds data, always listed). It is
// built from the forms' order attributes, changed by the user, stored as a
// "CWFP" cache block and merged with a rebuilt list keeping the user's
// changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interview/status.h"
#include "foundation/zbsId8.h"

class zbsStream;
class zfdFormDef;
class zfdFormDefSet;
class ztfFormSetBase;

// The form set a block belongs to: its name (the block's key, at most 16
// characters when written) and its forms' names, used to validate entries.
struct zouOutlineFormSet {
  std::string name;
  std::vector<zbsId8> forms;
  // The library's form-set definition the names came from (not owned); null
  // for a form set described by hand.
  zfdFormDefSet* definition = nullptr;
};

// The form set of a library definition: its name and its forms' names.
// zbs::kNullItem without definition; kNoMemory when the lists cannot grow.
ZBS_NODISCARD zbsStatus zouMakeOutlineFormSet(zfdFormDefSet* definition, zouOutlineFormSet* out);

// What the library says about one form for the order: its order number, its
// definition kind and flags, and its order attributes (listed, changeable,
// one category digit per order kind).
struct zouOutlineFormInfo {
  zbsId8 name;
  std::uint16_t order = 0;
  std::uint16_t kind = 0;         // definition kind; 8 = supporting details
  std::uint32_t flags = 0;        // definition flags: 4 excluded, 0x4000 unlisted
  bool listed = false;            // order attribute: listed
  bool changeable = false;        // order attribute: category may change
  std::uint8_t categories[4] = {1, 1, 1, 1};  // per order kind 1..4
};

// Reads a form's order information from its library record: the order
// number (text 9), kind and flags, and the order attributes of its "CWFP"
// text. A form without order attributes takes the defaults (listed,
// changeable, categories 1, 2, 2, 2); attributes that begin "CWFP" but do not
// parse give kOutlineMalformed.
ZBS_NODISCARD zbsStatus zouReadOutlineFormInfo(zfdFormDef* definition, zouOutlineFormInfo* out);

// Entry-info record handed out by GetEntryInfo.
struct zouBlockMergeScratch {
  zbsId8 name;
  std::uint32_t category = 0;
  std::uint32_t defaultCategory = 0;
  std::uint16_t changeable = 0;
  std::uint16_t follows = 0;
  std::uint16_t word = 0;
};

class zouOutlineEntry {
 public:
  static constexpr std::uint8_t kFirst = 0x01;
  static constexpr std::uint8_t kListed = 0x02;
  static constexpr std::uint8_t kChangeable = 0x04;
  static constexpr std::uint8_t kNewMark = 0x08;
  static constexpr std::uint8_t kMatchedMark = 0x10;

  zouOutlineEntry() = default;
  virtual ~zouOutlineEntry();
  zouOutlineEntry(const zouOutlineEntry&) = delete;
  zouOutlineEntry& operator=(const zouOutlineEntry&) = delete;

  virtual std::uint16_t GetTypeId() const { return 0; }
  // Orders by order number.
  virtual int Compare(const zouOutlineEntry& other) const;

  zbsId8 name;
  std::uint32_t category = 0;
  std::uint32_t defaultCategory = 0;
  std::uint16_t anchor = 0;
  std::uint16_t order = 0;
  std::uint8_t reserved = 0;
  std::uint8_t flags = 0;
  std::uint16_t sequence = 0;
  std::unique_ptr<zouOutlineEntry> next;  // the next unlisted entry after this one
};

class zouOutlineBlock {
 public:
  static constexpr std::uint32_t kBlockVersion = 1;
  static constexpr std::uint32_t kEntryFormat = 1;
  static constexpr std::uint32_t kLeadTag = 0x43574650;  // "CWFP"
  static constexpr std::uint32_t kEndTag = 0x7449662E;   // "tIf."
  static constexpr std::size_t kNameBytes = 16;
  static constexpr std::uint16_t kChangedFlag = 0x0001;

  // formSet may be null (a block without definition); it is not owned.
  explicit zouOutlineBlock(const zouOutlineFormSet* formSet);

  // Fills the block from the forms' order information for kind 1..4.
  ZBS_NODISCARD zbsStatus Build(std::uint32_t kind, std::uint32_t stamp,
                                const std::vector<zouOutlineFormInfo>& forms);

  // Build over every form of the block's library definition.
  // kOutlineNoDefinition when the block has none.
  ZBS_NODISCARD zbsStatus BuildFromDefinitions(std::uint32_t kind, std::uint32_t stamp);
  // Build over the distinct definitions of the form set's forms, by name,
  // with stamp 0. kOutlineNoDefinition when the form set's definition is
  // not the block's; kOutlineMissingForm when a form or its definition is
  // missing.
  ZBS_NODISCARD zbsStatus BuildFromFormSet(ztfFormSetBase* formSet, std::uint32_t kind);

  ZBS_NODISCARD zbsStatus Read(zbsStream& stream, bool headerOnly, std::uint32_t stamp,
                               bool validate);
  ZBS_NODISCARD zbsStatus Write(zbsStream& stream) const;

  // Kind 1..4 and entry format 1; with fullCheck also a definition and entries.
  bool IsReady(bool fullCheck) const;
  void Clear();

  std::uint32_t GetListedCount() const { return static_cast<std::uint32_t>(m_listed.size()); }
  ZBS_NODISCARD zbsStatus GetListedEntry(std::uint32_t index, const zouOutlineEntry** out) const;
  ZBS_NODISCARD zbsStatus GetEntryInfo(zouBlockMergeScratch& info, std::uint32_t index) const;
  ZBS_NODISCARD zbsStatus SetCategory(std::uint32_t category, std::uint32_t index);
  ZBS_NODISCARD zbsStatus MoveEntries(std::uint32_t first, std::uint32_t count,
                                      std::uint32_t distance, bool backwards);
  void ResetCategories();
  void SortByOrder();
  void ClearMarks();
  ZBS_NODISCARD zbsStatus Merge(const zouOutlineBlock& older);

  const zouOutlineFormSet* GetFormSet() const { return m_formSet; }
  std::uint32_t GetEntryCount() const { return m_entryCount; }
  std::uint32_t GetStamp() const { return m_stamp; }
  std::uint32_t GetKind() const { return m_kind; }
  bool IsChanged() const { return (m_flags & kChangedFlag) != 0; }
  const zouOutlineEntry* GetUnlistedHead() const { return m_unlistedHead.get(); }

  // Visits every entry in file order (unlisted head chain, then each listed
  // entry and its chain), stopping at the first non-zero status.
  template <typename F>
  ZBS_NODISCARD zbsStatus Walk(F&& visit) const {
    for (const zouOutlineEntry* e = m_unlistedHead.get(); e != nullptr; e = e->next.get())
      if (zbsStatus s = visit(*const_cast<zouOutlineEntry*>(e)); s != 0) return s;
    for (const auto& listed : m_listed)
      for (const zouOutlineEntry* e = listed.get(); e != nullptr; e = e->next.get())
        if (zbsStatus s = visit(*const_cast<zouOutlineEntry*>(e)); s != 0) return s;
    return 0;
  }

 private:
  void SortListedBySequence();

  std::uint32_t m_version = kBlockVersion;
  std::uint16_t m_flags = 0;
  std::uint32_t m_stamp = 0;
  std::uint32_t m_entryFormat = kEntryFormat;
  const zouOutlineFormSet* m_formSet;
  std::uint32_t m_kind = 0;
  std::uint32_t m_entryCount = 0;
  std::vector<std::unique_ptr<zouOutlineEntry>> m_listed;
  std::unique_ptr<zouOutlineEntry> m_unlistedHead;
};
