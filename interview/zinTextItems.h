// The simple interview items: texts, a number, buttons and the layout-only
// item. Each reads its own part of the entry and ends with the base's
// layout attributes.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsString.h"
#include "interview/zinItem.h"

class ztfObjectList;

// A pair of texts (type 4); the first is "reference: description".
class zinItem1411 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1411;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemTextPair; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  const zbsString& GetFirstText() const { return m_first; }
  const zbsString& GetSecondText() const { return m_second; }
  // Both texts at once (a page built in code); the first status.
  ZBS_NODISCARD zbsStatus SetTexts(const char* first, const char* second) {
    const zbsStatus status = m_first.SetText(first);
    return status != 0 ? status : m_second.SetText(second);
  }
  // The first text split at its first colon, both parts trimmed; without a
  // colon the whole text is the first part and the second is empty.
  ZBS_NODISCARD zbsStatus SplitReferenceText(zbsString& first, zbsString& second) const;

 private:
  zbsString m_first;
  zbsString m_second;
};

// One plain text (type 5).
class zinItem1412 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1412;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemPlainText; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  const zbsString& GetText() const { return m_text; }

 private:
  zbsString m_text;
};

// A rich text block with a number (type 3).
class zinItem1413 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1413;
  zinItem1413();
  // Made directly (a page's text action): takes the text.
  zinItem1413(const zinItemLayout& layout, std::unique_ptr<ztfObjectList> text, std::uint16_t number);
  ~zinItem1413() override;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemRichText; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  std::uint16_t GetNumber() const { return m_number; }
  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  ztfObjectList* GetText() const { return m_text.get(); }

 private:
  std::uint16_t m_number = 0;
  std::unique_ptr<ztfObjectList> m_text;
};

// A push button (type 9): its caption names the action it starts.
class zinItem1421 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1421;
  zinItem1421() = default;
  // Made directly (a page's button action); 3 when the caption cannot be
  // kept.
  zinItem1421(zbsStatus* status, const zinItemLayout& layout, const char* caption, std::uint16_t engine);
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemButton; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;

  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  const zbsString& GetCaption() const { return m_caption; }
  // 1 when the layout engine places the button among the screen's bottom
  // buttons instead of in the item flow.
  std::uint16_t GetEngineFlag() const { return m_engine; }
  // Hands the caption to the owner, which starts the action it names.
  ZBS_NODISCARD zbsStatus PressButton() const;
  ZBS_NODISCARD zbsStatus PressButtonItem() const { return PressButton(); }

 private:
  zbsString m_caption;
  std::uint16_t m_engine = 0;
};

// A button variant with a value of its own (type 10).
class zinItem1422 : public zinItem1421 {
 public:
  static constexpr std::uint16_t kClassId = 1422;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemButtonVariant; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  std::uint16_t GetValue() const { return m_value; }

 private:
  std::uint16_t m_value = 0;
};

// A text item (type 6).
class zinItem1426 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1426;
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemText; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  ZBS_NODISCARD zbsStatus GetItemText(zbsString& out) const override;
  const zbsString& GetText() const { return m_text; }

 private:
  zbsString m_text;
};

// A number item (type 7).
class zinItem1427 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1427;
  zinItem1427() = default;
  zinItem1427(const zinItemLayout& layout, std::uint16_t number) : m_number(number) { SetLayout(layout); }
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemNumber; }
  void Load(zbsStatus* status, const zfdItemEntryHead& record, zCalcEvalContext& context) override;
  void Clear() override;
  std::uint16_t GetNumber() const { return m_number; }

 private:
  std::uint16_t m_number = 0;
};

// An item that only takes room while the screen is laid out (type 8).
class zinItem1428 : public zinItem {
 public:
  static constexpr std::uint16_t kClassId = 1428;
  zinItem1428() = default;
  explicit zinItem1428(const zinItemLayout& layout) { SetLayout(layout); }
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint16_t GetItemType() const override { return zin::kItemLayoutOnly; }
};
