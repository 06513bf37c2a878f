// Choice lists: interview items that offer a list of answers to choose
// from. The texts come from the entry (literal texts, the copies of a form,
// the rows of a table, the field's own list of choices in the form library,
// or topics of the interview tree); the chosen answer is stored in the bound
// field through the form's value store, or in the interview's answer store.
//
// Choice kinds: 1 texts of the entry (optionally with separate values);
// 2 the forms a form-list term names; 3 the rows of a table; 4 the bound
// field's own list of choices; 5 topics in a window of levels below the
// interview's current node.
//
// The selection is never stored: it is found again from the current answer
// after loading, after the lists are built and on every GetItemValueCount.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/zbsString.h"
#include "interview/zinFieldItems.h"

class zfdFormDef;
class zfdItemEntryType14;

namespace zin {
inline constexpr std::uint32_t kChoiceTexts = 1;
inline constexpr std::uint32_t kChoiceForms = 2;
inline constexpr std::uint32_t kChoiceRows = 3;
inline constexpr std::uint32_t kChoiceFieldList = 4;
inline constexpr std::uint32_t kChoiceTopics = 5;
// The text of the no-selection entry of a list over a check series.
inline constexpr std::uint16_t kNoSelectionText = 2609;
}  // namespace zin

using zinTextList = std::vector<zbsString>;

class zinItem1417 : public zinItem1414 {
 public:
  static constexpr std::uint16_t kClassId = 1417;
  ~zinItem1417() override;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Binding, the choice kind and the list by kind, then the selection.
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  // For a field heading a check series: the checked field of the series.
  int Evaluate(zbsStatus* status, std::uint16_t* field, std::uint16_t* row) override;

  // Stores the choice at the index as the answer; the selection becomes it.
  void SelectChoice(zbsStatus* status, std::int16_t index);
  void SetItemValueIndex(zbsStatus* status, std::int16_t index) { SelectChoice(status, index); }
  // The selection found again (-1 for none or on error).
  std::int16_t GetItemValueCount(zbsStatus* status);
  // Appends a copy of every choice text, then answers as GetItemValueCount.
  std::int16_t CollectItemEntries(zbsStatus* status, zinTextList* list);
  // Takes the texts (and values; null: the texts are the values), then
  // finds the selection.
  void BuildChoiceLists(zbsStatus* status, const zinTextList& texts, const zinTextList* values);

  std::uint32_t GetChoiceKind() const { return m_kind; }
  const zinTextList& GetChoiceTexts() const { return m_texts; }
  const zinTextList& GetChoiceValues() const { return m_values; }
  std::int16_t GetSelection() const { return m_selection; }

 protected:
  zinItem1417();
  // Made directly: kind 4 loads the field's own list at once.
  zinItem1417(zbsStatus* status, bool bound, const ztfFieldReference* reference, std::uint32_t kind,
              const zinItemLayout& layout, zinItemOwner* owner);

  void LoadChoices(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context);

 private:
  void LoadTexts(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context);
  void LoadForms(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context);
  void LoadRows(zbsStatus* status, const zfdItemEntryType14& record, zCalcEvalContext& context);
  void LoadTableChoices(zbsStatus* status);
  void LoadTopics(zbsStatus* status);
  void RefreshSelection(zbsStatus* status);
  std::int16_t FindSelection(zbsStatus* status, const zfdValueCell* answer);
  // The list the answer is one of: the values when there are any.
  const zinTextList& Answers() const { return m_values.empty() ? m_texts : m_values; }
  // The bound field's value type and, for a series head (type 1), the
  // number of check fields after it.
  std::uint8_t BoundFieldType(zbsStatus* status, std::uint16_t* series);
  // Stores the cell (null: no value) in the bound field.
  void StoreBound(zbsStatus* status, ztfCellPtr cell);

  std::uint32_t m_kind = 0;
  zinTextList m_texts;
  zinTextList m_values;
  std::vector<std::unique_ptr<zinNodeLocator>> m_topics;
  std::uint8_t m_levelOffset = 0;
  std::uint8_t m_levelCount = 0;
  std::uint32_t m_openOnly = 0;
  std::int16_t m_selection = -1;
};

// A choice list (type 14).
class zinItem1418 : public zinItem1417 {
 public:
  static constexpr std::uint16_t kClassId = 1418;
  zinItem1418() = default;
  zinItem1418(zbsStatus* status, bool bound, const ztfFieldReference* reference, std::uint32_t kind,
              const zinItemLayout& layout, zinItemOwner* owner)
      : zinItem1417(status, bound, reference, kind, layout, owner) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemChoice; }
};

// Choice lists with a display number (types 13 and 15).
class zinItem1419 : public zinItem1417 {
 public:
  static constexpr std::uint16_t kClassId = 1419;
  zinItem1419() = default;
  zinItem1419(zbsStatus* status, bool bound, const ztfFieldReference* reference, std::uint32_t kind,
              const zinItemLayout& layout, zinItemOwner* owner)
      : zinItem1417(status, bound, reference, kind, layout, owner) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemChoiceNumbered; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  std::uint16_t GetDisplayNumber() const { return m_display; }

 private:
  std::uint16_t m_display = 0;
};

class zinItem1420 : public zinItem1417 {
 public:
  static constexpr std::uint16_t kClassId = 1420;
  zinItem1420() = default;
  // Made directly: display number 1.
  zinItem1420(zbsStatus* status, bool bound, const ztfFieldReference* reference, std::uint32_t kind,
              const zinItemLayout& layout, zinItemOwner* owner)
      : zinItem1417(status, bound, reference, kind, layout, owner), m_display(1) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemChoiceNumbered2; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  std::uint16_t GetDisplayNumber() const { return m_display; }

 private:
  std::uint16_t m_display = 0;
};

// The number of fields directly after the field whose value type is 3 (a
// check series); the definition is locked while it is read.
std::uint16_t CountCheckSeries(zbsStatus* status, zfdFormDef* definition, std::uint16_t field);
