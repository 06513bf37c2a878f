// Text items that carry a link besides their text: a second text (1251 and
// 1255), a 16-bit number (1259) or one or two eight-character form names
// (1260). The text layout records a link object for each of them, so that a
// view can tell which item a point of the laid-out text belongs to.
//
// Each writes the text item's stream form and then its link: 1251 and 1255
// the link text as a counted string, 1259 the number on a line of its own,
// 1260 both names as counted strings (the second empty when absent).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfObjectItem.h"

class ztfTextLinkItem : public ztfTextItemBase {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kTextLink;

  ztfTextLinkItem() = default;
  ztfTextLinkItem(const ztfTextLinkItem& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

  ZBS_NODISCARD zbsStatus SetLinkText(const zbsString& text) { return m_link.Assign(text); }
  ZBS_NODISCARD zbsStatus SetLinkText(const char* text, std::uint32_t length) { return m_link.SetText(text, length); }
  const zbsString& GetLinkText() const { return m_link; }

 private:
  zbsString m_link;
};

// The same link under a class of its own, for the texts whose links lead
// elsewhere.
class ztfTextLinkItem1255 : public ztfTextLinkItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kTextLink1255;

  ztfTextLinkItem1255() = default;
  ztfTextLinkItem1255(const ztfTextLinkItem1255& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
};

class ztfNumberLinkItem : public ztfTextItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kNumberLink;

  ztfNumberLinkItem() = default;
  ztfNumberLinkItem(const ztfNumberLinkItem& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

  void SetLinkNumber(std::uint16_t number) { m_number = number; }
  std::uint16_t GetLinkNumber() const { return m_number; }

 private:
  std::uint16_t m_number = 0;
};

class ztfFormLinkItem : public ztfTextItem {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kFormLink;

  ztfFormLinkItem() = default;
  // Copies the text, flags and both names; a second name that cannot be
  // copied is left out (Clone then answers null).
  ztfFormLinkItem(const ztfFormLinkItem& other);

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

  // The first name and an optional second one (null for none); 3 when the
  // second cannot be kept.
  ZBS_NODISCARD zbsStatus SetForms(const zbsId8& first, const zbsId8* second);
  const zbsId8& GetFirstForm() const { return m_first; }
  // The second name, or null.
  const zbsId8* GetSecondForm() const { return m_second.get(); }

 private:
  zbsId8 m_first;
  std::unique_ptr<zbsId8> m_second;
};

// The name the 1255 class also goes by.
using ztfAltTextLinkItem = ztfTextLinkItem1255;
