// Interview items: the things one interview screen shows (texts, questions
// bound to fields of the return, check boxes, choice lists, buttons, groups
// and tables on forms). The compiled screen record holds one item entry per
// item (formlib/zfdItemDefinitionRecord.h); CreateInterviewItem makes the
// item object for an entry's type and the item loads itself from the entry.
//
// Item types (GetItemType) and classes:
//    1 zinItem1424 group          2 zinItem1425 table group
//    3 zinItem1413 rich text      4 zinItem1411 pair of texts
//    5 zinItem1412 plain text     6 zinItem1426 text item
//    7 zinItem1427 number         8 zinItem1428 layout-only
//    9 zinItem1421 button        10 zinItem1422 button variant
//   11 zinItem1415 field entry   12 zinItem1416 check box
//   13 zinItem1419 choice list   14 zinItem1418 choice list
//   15 zinItem1420 choice list
// Entries of type 16 (topic check-box groups) are made by the screen, not
// by the factory.
//
// An item whose answer lives in a field of the return is bound: it holds a
// field reference and reads and writes the field only through the return's
// value entry path (field edit contexts and bound values). An unbound item
// keeps its answer in the interview's own answer store under (answer key,
// number), reached through its owner.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "formlib/zfdTermVisitor.h"
#include "returnmodel/input/ztfInputHandler.h"

class zCalcEvalContext;
class zfdCodeTerm;
class zfdValueCell;
class zfdItemEntryHead;
class zinInterviewNode;
class zinNodeLocator;
class ztfFieldReference;
class ztfForm;
class ztfFormReference;
class ztfFormSetBase;

// What an item asks of the item group that owns it: the form set the
// interview runs over, the interview's answer store, the forms created while
// answering, button presses and the topic the interview stands on. The item
// group of the question flow implements it; tests use a fake.
class zinItemOwner {
 public:
  virtual ztfFormSetBase* GetItemFormSet() = 0;
  // A copy of the answer stored under (key, number), or null when there is
  // none. *type is preset by the caller; the store sets it to the value type
  // it keeps for the entry when it knows one.
  virtual ztfCellPtr GetItemAnswer(std::uint8_t key, std::uint16_t number, std::uint16_t* type) = 0;
  // Stores the cell (null: no answer) under (key, number).
  ZBS_NODISCARD virtual zbsStatus SetItemAnswer(std::uint8_t key, ztfCellPtr cell, std::uint16_t number) = 0;
  // The topic locator stored under (key, number), or null (still the store's).
  virtual const zinNodeLocator* GetItemAnswerLocator(std::uint8_t key, std::uint16_t number) = 0;
  ZBS_NODISCARD virtual zbsStatus SetItemAnswerLocator(std::uint8_t key, std::unique_ptr<zinNodeLocator> locator,
                                                       std::uint16_t number) = 0;
  // A form created on the interview's behalf while answering.
  ZBS_NODISCARD virtual zbsStatus ItemFormCreated(const ztfFormReference& reference) = 0;
  // A button of the screen was pressed; the caption names the action.
  ZBS_NODISCARD virtual zbsStatus ItemButtonPressed(const zbsString& caption) = 0;
  // The interview node the interview stands on, or null.
  virtual zinInterviewNode* GetItemCurrentNode() = 0;
  // Whether a form an item's field needs may be created while answering.
  virtual bool MayCreateItemForms() { return true; }

 protected:
  ~zinItemOwner() = default;
};

namespace zin {
// Item types as GetItemType answers them.
inline constexpr std::uint16_t kItemGroup = 1;
inline constexpr std::uint16_t kItemTable = 2;
inline constexpr std::uint16_t kItemRichText = 3;
inline constexpr std::uint16_t kItemTextPair = 4;
inline constexpr std::uint16_t kItemPlainText = 5;
inline constexpr std::uint16_t kItemText = 6;
inline constexpr std::uint16_t kItemNumber = 7;
inline constexpr std::uint16_t kItemLayoutOnly = 8;
inline constexpr std::uint16_t kItemButton = 9;
inline constexpr std::uint16_t kItemButtonVariant = 10;
inline constexpr std::uint16_t kItemFieldEntry = 11;
inline constexpr std::uint16_t kItemCheckBox = 12;
inline constexpr std::uint16_t kItemChoiceNumbered = 13;
inline constexpr std::uint16_t kItemChoice = 14;
inline constexpr std::uint16_t kItemChoiceNumbered2 = 15;
inline constexpr std::uint16_t kItemTopicChecks = 16;
}  // namespace zin

// The layout attributes every item carries, as the direct constructors take
// them.
struct zinItemLayout {
  std::int32_t placement = 0;
  std::int32_t vertical = 0;
  std::int32_t horizontal = 0;
  std::uint16_t style = 0;
  std::uint16_t focus = 0;
  // Read by the interview screens' controls (0 = none): a percentage of
  // the dialog width (characters for field entries), the visible rows of a
  // list, and the orientation of a choice list shown as radio buttons
  // (nonzero: stacked).
  std::uint16_t width = 0;
  std::uint16_t rows = 0;
  std::uint16_t orientation = 0;
};

class zinItem : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 1410;

  zinItem();
  ~zinItem() override;
  zinItem(const zinItem&) = delete;
  zinItem& operator=(const zinItem&) = delete;

  std::uint16_t GetTypeId() const override { return kClassId; }
  virtual std::uint16_t GetItemType() const = 0;
  // The field that holds the item's answer: with a bound field its number
  // and row, answering 1 when the number is not 0; 0 without one.
  virtual int Evaluate(zbsStatus* status, std::uint16_t* field, std::uint16_t* row);
  // Loads the item from its entry; the base part copies the layout
  // attributes. Nothing happens when the status is set.
  virtual void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context);
  // Back to the empty item: each class releases its own members first.
  virtual void Clear();

  void SetOwner(zinItemOwner* owner) { m_owner = owner; }
  zinItemOwner* GetOwner() const { return m_owner; }
  void SetStyle(std::uint16_t style) { m_layout.style = style; }

  const zinItemLayout& GetLayout() const { return m_layout; }
  std::int32_t GetPlacement() const { return m_layout.placement; }
  // 0 top, 1 middle, 2 bottom; any other value counts as middle.
  std::int32_t GetVerticalAlignment() const { return m_layout.vertical; }
  // 0 left, 1 centre, 2 right; any other value counts as centre.
  std::int32_t GetHorizontalAlignment() const { return m_layout.horizontal; }
  std::uint16_t GetStyle() const { return m_layout.style; }
  std::uint16_t GetFocus() const { return m_layout.focus; }
  void SetFocus(std::uint16_t focus) { m_layout.focus = focus; }
  std::uint16_t GetWidthAttribute() const { return m_layout.width; }
  void SetWidthAttribute(std::uint16_t width) { m_layout.width = width; }
  std::uint16_t GetRowsAttribute() const { return m_layout.rows; }
  void SetRowsAttribute(std::uint16_t rows) { m_layout.rows = rows; }
  std::uint16_t GetOrientation() const { return m_layout.orientation; }
  void SetOrientation(std::uint16_t orientation) { m_layout.orientation = orientation; }

  // The bound field, or null.
  ztfFieldReference* GetBoundField() const { return m_bound.get(); }
  // The form of the bound field; with `create` a missing form is created
  // and reported to the owner. Null without a bound field or form.
  ztfForm* ResolveBoundForm(zbsStatus* status, bool create = true);
  // The form of the bound field; a missing one is created (and reported)
  // only when the item has an owner that allows it.
  ztfForm* ResolveItemForm(zbsStatus* status);
  // The bound field's key and row; 1 when the key is not blank, else 0
  // (a blank key and row 0 without a bound field).
  int HasFieldKey(zbsId8* key, std::uint16_t* row) const;
  // The item's own text: a text item's text, a button's caption, the
  // composed text of a rich text or of a check box's caption; empty for
  // items without a text.
  ZBS_NODISCARD virtual zbsStatus GetItemText(zbsString& out) const;

 protected:
  // The base part of Load: the layout attributes of the entry's head.
  void LoadBase(const zfdItemEntryHead& record);
  void SetLayout(const zinItemLayout& layout) { m_layout = layout; }
  void SetBoundField(std::unique_ptr<ztfFieldReference> field);

 private:
  zinItemLayout m_layout;
  zinItemOwner* m_owner = nullptr;
  std::unique_ptr<ztfFieldReference> m_bound;
};

// A new, empty item of the class for the type (1-15); null and status 3 for
// any other type or when memory runs out. The item is empty until Load.
std::unique_ptr<zinItem> CreateInterviewItem(zbsStatus* status, std::uint16_t type);

// Evaluates the code term into slot 1 of a script value through the context
// and answers the value's number there (0 without one).
std::int32_t zinEvaluateNumber(zbsStatus* status, zCalcEvalContext& context, const zfdCodeTerm& term);

// The key and row of the reference's field; 1 when the key is not blank.
// Without a reference the key is blank and the row 0.
int zinFieldKeyOf(const ztfFieldReference* reference, zbsId8* key, std::uint16_t* row);

// A new value cell set to no value; null and 3 when memory runs out.
ztfCellPtr zinNewCell(zbsStatus* status);
// A copy of the cell (its text too); null for no cell, and null with 3 when
// memory runs out.
ztfCellPtr zinCopyCell(zbsStatus* status, const zfdValueCell* cell);

// Takes the part a compiled record hands to a visitor (a code term, a term
// body or a counted text) so that it can be bound where it lies.
class zinRecordPart : public zfdTermVisitor {
 public:
  void VisitTerm(const std::uint8_t* address, const std::uint8_t* end) override {
    m_address = address;
    m_end = end;
  }
  void VisitText(const std::uint8_t* address, const std::uint8_t* end) override { VisitTerm(address, end); }
  const std::uint8_t* GetAddress() const { return m_address; }
  const std::uint8_t* GetEnd() const { return m_end; }

 private:
  const std::uint8_t* m_address = nullptr;
  const std::uint8_t* m_end = nullptr;
};
