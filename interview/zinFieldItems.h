// Field-bound interview items: the abstract base whose answer lives in a
// field of the return or in the interview's answer store (1414), the field
// entry (1415, an edit box) and the check box (1416).
//
// The binding term of an entry decides where the answer lives: a variable
// term (kind 4) or an operation whose first operand is one (kind 1) leaves
// the item unbound, its answer stored under (the variable's flag byte, the
// number the second operand evaluates to); any other term is a field
// reference and binds the item to that field. Bound answers go through the
// return's field edit objects, never straight into the form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "interview/zinItem.h"

class zfdItemEntryType11;
class ztfBoundFieldValue;
class ztfFieldEditContext;
class ztfFieldLocator;
class ztfFieldValue;
class ztfFormFieldEditContext;
class ztfObjectList;

class zinItem1414 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1414;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Binding, then the base attributes.
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  // The item's own field reference (the one the binding built), or null.
  virtual ztfFieldReference* GetBoundReference() const { return m_reference.get(); }

  // The answer number a directly made bound item carries: it names no field.
  static constexpr std::uint16_t kNoFieldNumber = 0xFFFF;

  bool IsBound() const { return m_boundFlag != 0; }
  std::uint8_t GetAnswerKey() const { return static_cast<std::uint8_t>(m_key); }
  std::uint16_t GetAnswerNumber() const { return m_number; }
  // Where an unbound item keeps its answer.
  void SetAnswerSlot(std::uint8_t key, std::uint16_t number) {
    m_key = key;
    m_number = number;
  }
  // The bound field's form; with `create` a missing one is made and
  // reported to the owner.
  ztfForm* ResolveForm(zbsStatus* status, bool create) { return ResolveBoundForm(status, create); }

 protected:
  zinItem1414() = default;
  // An item made directly: bound to a copy of the reference when `bound`
  // (3 when the copy cannot be made), with no field number.
  zinItem1414(zbsStatus* status, bool bound, const ztfFieldReference* reference, const zinItemLayout& layout);

  // Reads the binding term of a field-bound entry (types 11-16).
  void LoadBinding(zbsStatus* status, const zfdItemEntryType11& record, zCalcEvalContext& context);
  // The unbound answer: a copy of what the owner stores under (key, number).
  ztfCellPtr FetchAnswer(std::uint16_t* type) const;
  ZBS_NODISCARD zbsStatus StoreAnswer(ztfCellPtr cell) const;
  // Reads the bound field's value: the form is resolved without creating
  // and held locked while `read` runs with the field's cell (null when the
  // field or the form holds none).
  void ReadBoundCell(zbsStatus* status, const std::function<void(ztfForm*, const zfdValueCell*)>& read);
  // A locator of the bound field, with the field's number and row; null
  // when the item has no field reference or the locator cannot be made
  // (the status says which).
  std::unique_ptr<ztfFieldLocator> LocateBoundField(zbsStatus* status, std::uint16_t* number, std::uint16_t* row);

 private:
  std::uint16_t m_number = 0;
  std::uint16_t m_boundFlag = 0;
  std::uint16_t m_key = 0;
  std::unique_ptr<ztfFieldReference> m_reference;
};

// Field entry: an edit box over the answer.
class zinItem1415 : public zinItem1414 {
 public:
  static constexpr std::uint16_t kClassId = 1415;

  zinItem1415();
  // Made directly (page actions, table cells): bound or not, the field, the
  // layout and the owner; the input is set up at once.
  zinItem1415(zbsStatus* status, bool bound, const ztfFieldReference* reference, const zinItemLayout& layout,
              zinItemOwner* owner);
  ~zinItem1415() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemFieldEntry; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  // The edit context of an unbound item, or null.
  ztfFieldEditContext* GetEditContext() const { return m_edit.get(); }
  // The form-field edit context of a bound item, or null.
  ztfFormFieldEditContext* GetFormEditContext() const { return m_formEdit.get(); }

  // Brings the current answer into the edit object and the text (empty
  // when there is none).
  void ApplyItemFieldInput(zbsStatus* status, zbsString& text);
  // Validates the text and stores it as the answer; 1 when it was accepted
  // (and at once when the status is set), 0 when the text was refused and
  // nothing was stored. With `code` the entry's result is given as well
  // (ztf::kInputAccepted, a stored text the edit windows still tell about,
  // or the refusal they report).
  int CheckItemFieldInput(zbsStatus* status, const zbsString& text, int* code = nullptr);

 private:
  void InitInput(zbsStatus* status);
  // The unbound context's value type: the answer's own, else 10 when the
  // store keeps numbers (type 16) and 7 otherwise.
  static std::uint8_t AnswerType(const zfdValueCell* answer, std::uint16_t storeType);

  std::unique_ptr<ztfFieldEditContext> m_edit;
  std::unique_ptr<ztfFormFieldEditContext> m_formEdit;
  std::unique_ptr<ztfFieldLocator> m_locator;
};

// Check box: bound to a field, to an answer, or (topic check boxes of a
// screen) to an interview node whose indicator it shows.
class zinItem1416 : public zinItem1414 {
 public:
  static constexpr std::uint16_t kClassId = 1416;

  zinItem1416();
  zinItem1416(zbsStatus* status, bool bound, const ztfFieldReference* reference, const zinItemLayout& layout,
              zinItemOwner* owner);
  // A topic check box for the node.
  zinItem1416(zbsStatus* status, zinInterviewNode* node, const zinItemLayout& layout, zinItemOwner* owner);
  ~zinItem1416() override;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemCheckBox; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  // Checked (1) or not (0); a bound field whose form does not exist reads
  // unchecked.
  void GetCheckState(zbsStatus* status, int* state);
  void SetCheckState(zbsStatus* status, int state);
  void GetItemCheckState(zbsStatus* status, int* state) { GetCheckState(status, state); }
  void SetItemCheckState(zbsStatus* status, int state) { SetCheckState(status, state); }

  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  ztfObjectList* GetCaption() const { return m_caption.get(); }
  // Takes the list as the caption (a page's check-box action); null keeps
  // the one held.
  void SetCaption(std::unique_ptr<ztfObjectList> caption);
  zinInterviewNode* GetTopicNode() const { return m_node; }

 private:
  void InitCheck(zbsStatus* status);
  // The topic node reads checked when its indicator is 0 or it is open.
  bool TopicChecked() const;

  std::unique_ptr<ztfObjectList> m_caption;
  std::unique_ptr<ztfFieldValue> m_check;
  std::unique_ptr<ztfFieldLocator> m_locator;
  std::unique_ptr<ztfBoundFieldValue> m_value;
  zinInterviewNode* m_node = nullptr;
};
