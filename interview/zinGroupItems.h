// Group items: an item that holds child items loaded from the nested
// entries of its own entry (1423 the abstract group, 1424 a plain group).
// A child whose show condition is false is left out; a child entry of type
// 16 becomes a group of topic check boxes made by the screen's maker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "interview/zinItem.h"

class zfdItemEntryType1;

// Makes the topic check-box group for an entry of type 16 (the screen
// contents install it); may answer null for a group with no topics.
using zinTopicGroupMaker = std::unique_ptr<zinItem> (*)(zbsStatus* status, const zfdItemEntryHead& record,
                                                        zCalcEvalContext& context, zinItemOwner* owner);
void zinSetTopicGroupMaker(zinTopicGroupMaker maker);
zinTopicGroupMaker zinGetTopicGroupMaker();

class zinItem1423 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1423;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // The children, then the group's own attributes.
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  virtual std::uint16_t GetChildCount() const { return static_cast<std::uint16_t>(m_children.size()); }
  // Child i, or null beyond the count.
  virtual zinItem* GetChild(std::uint16_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
  // Appends the child (3 when memory runs out; the child is then deleted).
  ZBS_NODISCARD zbsStatus AddChild(std::unique_ptr<zinItem> child);

 protected:
  zinItem1423() = default;
  // Loads the children from the nested entries of the group entry.
  void LoadChildren(zbsStatus* status, const zfdItemEntryType1& record, zCalcEvalContext& context);

 private:
  std::vector<std::unique_ptr<zinItem>> m_children;
};

class zinItem1424 : public zinItem1423 {
 public:
  static constexpr std::uint16_t kClassId = 1424;
  zinItem1424() = default;
  // A group made directly (topic check boxes): the layout, the owner and no
  // children yet.
  zinItem1424(const zinItemLayout& layout, zinItemOwner* owner) {
    SetLayout(layout);
    SetOwner(owner);
  }
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemGroup; }
};

class zfdItemEntryType2;
class ztfFormReference;
class ztfFormSetBase;

// A table group (type 2): its children are the columns, its rows the rows
// of a table of a form (under the table's key) or the copies of a form. The
// screens ask it for the rows, their labels and one item per cell, bound to
// that cell's field.
class zinItem1425 : public zinItem1423 {
 public:
  static constexpr std::uint16_t kClassId = 1425;
  // A table's row count that means no limit.
  static constexpr std::uint16_t kOpenEnded = 0xFFF0;

  zinItem1425();
  ~zinItem1425() override;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemTable; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  // The rows to show; with a row limit L at most L - 1.
  std::uint16_t GetTableRowCount(zbsStatus* status);
  // Deletes row (0-based) of the table; kTableWithoutKey for form copies.
  ZBS_NODISCARD zbsStatus DeleteTableRow(std::uint16_t row);
  // The label of row (0-based): the table's row label, or the copy's name.
  void GetTableRowLabel(zbsStatus* status, std::uint16_t row, zbsString& text);
  // A new item for the cell, bound to the cell's field; null for a cell
  // outside the table or a column that is no entry, check box or choice.
  std::unique_ptr<zinItem> BuildItemRecordEdit(zbsStatus* status, std::uint16_t row, std::uint16_t column);
  // The cell after (direction 0) or before (1) the given one; 1 when there
  // is one.
  int NextTableCell(std::uint16_t row, std::uint16_t column, int direction, std::uint16_t* outRow,
                    std::uint16_t* outColumn);
  std::uint16_t GetTableRowLimit(zbsStatus* status) const { return *status == 0 ? m_rowLimit : 0; }
  // The caption of a column (empty beyond the captions).
  zbsString GetTableColumnCaption(std::uint16_t column) const;

  std::uint16_t GetFirstAttribute() const { return m_first; }
  std::uint16_t GetSecondAttribute() const { return m_second; }
  std::uint8_t GetThirdAttribute() const { return m_third; }
  bool HasCopyRows() const { return m_copyRows != 0; }
  std::uint16_t GetHighestRowHandedOut() const { return m_highest; }
  const zbsId8& GetTableKey() const { return m_key; }
  ztfFormReference* GetTableForm() const { return m_table.get(); }

 private:
  // The table form's definition facts: the row limit and whether rows are
  // copies.
  void ReadLimits(zbsStatus* status);
  // A reference to the copy of the table form that row (0-based) stands for.
  std::unique_ptr<ztfFormReference> CopyReference(zbsStatus* status, std::uint16_t row) const;

  std::unique_ptr<ztfFormReference> m_table;
  ztfFormSetBase* m_owner = nullptr;
  std::uint16_t m_first = 0;
  std::uint16_t m_second = 0;
  std::uint8_t m_third = 0;
  std::uint16_t m_rowLimit = 0;
  std::uint16_t m_highest = 0;
  std::uint16_t m_copyRows = 0;
  std::vector<zbsString> m_captions;
  zbsId8 m_key;
};
