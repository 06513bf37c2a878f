// The reference items that resolve to text: the formatted value of a field
// (1253), a text chosen by a field's flags (1261), and the labelled lines
// that one reference can stand for (1252), which the text layout shows as a
// two-column table. Resolution goes through the process's item resolver
// (ztfItemResolver.h).
//
// Stream forms, after the reference base's: 1253 its source key on a line
// and its resolved text as a counted string; 1261 its source key; 1252
// nothing more (its lines are made again when it is resolved).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfObjectItem.h"

class ztfForm;
class ztfFormSetBase;

// One line of a line-table item: the reference of the field it shows, its
// label (left column) and its value (right column).
class ztfTableLine : public zbsObject {
 public:
  const zbsString& GetReference() const { return m_reference; }
  const zbsString& GetLabel() const { return m_label; }
  const zbsString& GetValue() const { return m_value; }

 private:
  friend class ztfLineTableItem;
  zbsString m_reference;
  zbsString m_label;
  zbsString m_value;
};

class ztfLineTableItem : public ztfReferenceItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kLineTable;

  ztfLineTableItem() = default;
  // Copies the flags, the path and the key; the lines are not copied.
  ztfLineTableItem(const ztfLineTableItem& other);

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  // A line table always ends its line.
  void SetLineBreak(bool) override {}
  bool HasLineBreak() const override { return true; }

  // Make the lines again for the reference taken relative to the form, or
  // from the form set; 11303 without a path.
  ZBS_NODISCARD zbsStatus BuildForForm(ztfForm* form);
  ZBS_NODISCARD zbsStatus BuildForFormSet(ztfFormSetBase* formSet);

  std::uint16_t GetLineCount() const { return static_cast<std::uint16_t>(m_lines.size()); }
  // Line i, or null past the end.
  const ztfTableLine* GetLine(int i) const;
  const zbsString* GetLabel(int i) const;
  const zbsString* GetValue(int i) const;
  // Adds a line (for the resolver); 3 when memory runs out, 2 when the item
  // holds 65535 lines.
  ZBS_NODISCARD zbsStatus AddLine(const zbsString& reference, const zbsString& label, const zbsString& value);
  void ClearLines() { m_lines.clear(); }

 private:
  ZBS_NODISCARD zbsStatus Build(ztfForm* form, ztfFormSetBase* formSet);
  std::vector<std::unique_ptr<ztfTableLine>> m_lines;
};

// What 1253 and 1261 share: a source key (non-zero when the text was
// supplied as the item was made, so that resolution leaves it alone) and a
// resolved text.
class ztfResolvedItem : public ztfReferenceItem {
 public:
  ztfResolvedItem() = default;
  // Copies the flags, path, key, source key and text; 3 in the copy
  // status when the path cannot be copied.
  ztfResolvedItem(const ztfResolvedItem& other);

  void SetSourceKey(std::uint16_t key) { m_sourceKey = key; }
  std::uint16_t GetSourceKey() const { return m_sourceKey; }
  ZBS_NODISCARD zbsStatus SetText(const zbsString& text) { return m_text.Assign(text); }
  const zbsString& GetResolvedText() const { return m_text; }

  // Fills the resolved text from the form set; with a source key it answers
  // 0 and changes nothing; 11303 without a path. Without a form set the text
  // is left empty.
  ZBS_NODISCARD zbsStatus Resolve(ztfFormSetBase* formSet);

 protected:
  ZBS_NODISCARD virtual zbsStatus ResolveIn(ztfFormSetBase* formSet) = 0;
  zbsString& Text() { return m_text; }
  bool CopyFailed() const { return m_copyFailed; }

 private:
  std::uint16_t m_sourceKey = 0;
  zbsString m_text;
  bool m_copyFailed = false;
};

class ztfFieldValueItem : public ztfResolvedItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kFieldValue;

  ztfFieldValueItem() = default;
  ztfFieldValueItem(const ztfFieldValueItem& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

 protected:
  ZBS_NODISCARD zbsStatus ResolveIn(ztfFormSetBase* formSet) override;
};

class ztfFieldFlagItem : public ztfResolvedItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kFieldFlag;

  ztfFieldFlagItem() = default;
  ztfFieldFlagItem(const ztfFieldFlagItem& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

  // The resource text of a flags word: the first of the flags 0x20, 0x80,
  // 0x200, 0x400 and 4 that is set picks 2501 to 2505; none of them 2506.
  static std::uint16_t GetFlagTextId(std::uint16_t flags);
  // Sets the resolved text to that text.
  ZBS_NODISCARD zbsStatus SetFlagText(std::uint16_t flags);

 protected:
  ZBS_NODISCARD zbsStatus ResolveIn(ztfFormSetBase* formSet) override;
};

// The names these classes also go by.
using ztfFieldListItem = ztfLineTableItem;
using ztfFieldStateItem = ztfFieldFlagItem;
