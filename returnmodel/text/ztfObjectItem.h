// The items of an object list (ztfObjectList.h): small polymorphic pieces
// of a composed text. Text items carry a text with a line-break flag and two
// display styles; reference items name a field of the return by a path of
// form components, a field key and a row, and turn into text only when they
// are resolved against a form set or a form.
//
// This header holds the common item protocol, the text and reference bases
// and the plain text item (class 1250). The link items (1251, 1255, 1259,
// 1260) are in ztfTextLinkItem.h, the resolving reference items (1252, 1253,
// 1261) in ztfFieldValueItem.h.
//
// Text stream form of every item (text mode, each number on its own line):
// the flags byte as a number; text items then their text as a counted
// string (length line, the characters, a line end); reference items the
// path (component count, then per component its kind, its eight name
// characters and its number, one line each) and the field key record in the
// same three-line shape. Subclasses append their own members.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"
#include "formlib/zfdTextPart.h"
#include "returnmodel/base/status.h"

class zbsStream;
class zfdFormDef;
class ztfNumberedValueList;

// Class ids of the items.
namespace ztfItemClass {
inline constexpr std::uint16_t kText = 1250;
inline constexpr std::uint16_t kTextLink = 1251;
inline constexpr std::uint16_t kLineTable = 1252;
inline constexpr std::uint16_t kFieldValue = 1253;
inline constexpr std::uint16_t kTextLink1255 = 1255;
inline constexpr std::uint16_t kNumberLink = 1259;
inline constexpr std::uint16_t kFormLink = 1260;
inline constexpr std::uint16_t kFieldFlag = 1261;
}  // namespace ztfItemClass

// ---------------------------------------------------------------------------
class ztfObjectItem : public zbsObject {
 public:
  enum Flags : std::uint8_t { kLineBreak = 1, kStyle2 = 2, kStyle1 = 4 };

  ztfObjectItem() = default;
  ztfObjectItem(const ztfObjectItem& other) : zbsObject(other), m_flags(other.m_flags) {}
  ztfObjectItem& operator=(const ztfObjectItem&) = delete;

  std::uint16_t GetTypeId() const override = 0;
  // A new item equal to this one, or null when memory runs out.
  virtual std::unique_ptr<ztfObjectItem> Clone() const = 0;
  virtual void SetLineBreak(bool on) { SetFlag(kLineBreak, on); }
  virtual bool HasLineBreak() const { return (m_flags & kLineBreak) != 0; }
  // The two display styles; only the classes that show styles answer them
  // from their flags.
  virtual bool GetStyle1() const { return false; }
  virtual bool GetStyle2() const { return false; }
  // The item's text stream form; the stream's first failure is answered.
  ZBS_NODISCARD virtual zbsStatus WriteText(zbsStream* stream) const;
  ZBS_NODISCARD virtual zbsStatus ReadText(zbsStream* stream);

  std::uint8_t GetFlags() const { return m_flags; }

 protected:
  void SetFlag(std::uint8_t flag, bool on) {
    m_flags = on ? static_cast<std::uint8_t>(m_flags | flag) : static_cast<std::uint8_t>(m_flags & ~flag);
  }
  bool FlagStyle1() const { return (m_flags & kStyle1) != 0; }
  bool FlagStyle2() const { return (m_flags & kStyle2) != 0; }

 private:
  std::uint8_t m_flags = 0;
};

// ---------------------------------------------------------------------------
class ztfTextItemBase : public ztfObjectItem {
 public:
  ztfTextItemBase() = default;
  ztfTextItemBase(const ztfTextItemBase& other) = default;

  ZBS_NODISCARD zbsStatus SetText(const zbsString& text) { return m_text.Assign(text); }
  ZBS_NODISCARD zbsStatus SetText(const char* text, std::uint32_t length) { return m_text.SetText(text, length); }
  // Copies the text out.
  ZBS_NODISCARD zbsStatus GetText(zbsString& out) const { return out.Assign(m_text); }
  // The text itself, for those that show it without copying.
  const zbsString& Text() const { return m_text; }

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

 private:
  zbsString m_text;
};

// ---------------------------------------------------------------------------
// A path component and the field key record share one 11-byte shape: a kind
// byte, eight characters and a 16-bit number.
using ztfPathComponent = zfdPathEntry;

// Path component kinds.
namespace ztfComponentKind {
inline constexpr std::uint8_t kCopy = 0;      // the number is the copy number
inline constexpr std::uint8_t kNoCopy = 1;    // no copy number
inline constexpr std::uint8_t kEmpty = 2;     // written as "[]"
inline constexpr std::uint8_t kVariable = 3;  // copy number given by the variable of that number
}  // namespace ztfComponentKind
// Field key kinds; any other kind carries no row.
namespace ztfKeyKind {
inline constexpr std::uint8_t kRow = 0;       // the number is the row
inline constexpr std::uint8_t kVariable = 2;  // row given by the variable of that number
inline constexpr std::uint8_t kLetter = 3;    // row given by the letter whose code is the number
inline constexpr std::uint8_t kEmpty = 4;     // written as "[]"
}  // namespace ztfKeyKind

class ztfReferenceItem : public ztfObjectItem {
 public:
  ztfReferenceItem() = default;
  // Copies only the flags; subclasses copy the path themselves.
  ztfReferenceItem(const ztfReferenceItem& other) : ztfObjectItem(other) {}
  ~ztfReferenceItem() override;

  // A new list holding a copy of every path component; null when the item
  // has no path or memory runs out.
  zbsPtrArray* CopyComponents() const;
  // Takes the list as the path (deleting the old one) and copies the key.
  void SetPath(zbsPtrArray* components, const ztfPathComponent& key);
  // Sets the path from a rich-text path part: its n entries are the
  // components and the final entry is the field key. 3 when memory runs out.
  ZBS_NODISCARD zbsStatus SetPathFromPart(const zfdPathPart& part);
  // Copies the path and key of another reference item; 3 when the copy
  // cannot be made, 11303 when the other has no path.
  ZBS_NODISCARD zbsStatus CopyPathFrom(const ztfReferenceItem& other);

  bool HasPath() const { return m_path != nullptr; }
  std::uint16_t GetComponentCount() const { return m_path ? m_path->GetCount() : 0; }
  // Component i, or null.
  const ztfPathComponent* GetComponent(int i) const;
  const ztfPathComponent& GetKey() const { return m_key; }

  // Turns components and a row given by variable numbers into explicit
  // numbers from the value list (the low 16 bits of each variable's value).
  ZBS_NODISCARD zbsStatus ResolveVariables(const ztfNumberedValueList* values);
  // The qualified name of the reference, such as PAGE1[2]:W2.WAGES[3].
  ZBS_NODISCARD zbsStatus FormatName(zbsString& out) const;
  // The row the key designates, counted from 1 (0 for none); a row letter
  // is counted from the first row letter of the field's table in the
  // definition.
  ZBS_NODISCARD zbsStatus GetRowIndex(zfdFormDef* definition, std::uint16_t* row) const;

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream) override;

 private:
  void DeletePath();

  std::unique_ptr<zbsPtrArray> m_path;  // of ztfPathComponent, owned
  ztfPathComponent m_key;
};

// ---------------------------------------------------------------------------
// The plain text piece, the one class whose display styles come from its
// flags.
class ztfTextItem : public ztfTextItemBase {
 public:
  static constexpr std::uint16_t kClassId = ztfItemClass::kText;

  ztfTextItem() = default;
  ztfTextItem(const ztfTextItem& other) = default;

  std::uint16_t GetTypeId() const override { return kClassId; }
  std::unique_ptr<ztfObjectItem> Clone() const override;
  bool GetStyle1() const override { return FlagStyle1(); }
  bool GetStyle2() const override { return FlagStyle2(); }

  void SetStyle1(bool on) { SetFlag(kStyle1, on); }
  void SetStyle2(bool on) { SetFlag(kStyle2, on); }
};
