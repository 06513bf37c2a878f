// Typed spans of a composed text: a stretch (start and length) of the text
// that a text composer holds, with what the stretch stands for: a field
// (1266), a literal text (1267), a number (1268) or a pair of
// eight-character keys (1269). The base (1265) marks a stretch alone.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/ztfFormReference.h"

class ztfTextSpan : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 1265;

  // A span of one character at the start; the composer is not owned.
  ztfTextSpan(zbsObject* composer, std::uint16_t start) : m_composer(composer), m_start(start) {}
  std::uint16_t GetTypeId() const override { return kClassId; }

  zbsObject* GetComposer() const { return m_composer; }
  std::uint16_t GetStart() const { return m_start; }
  std::uint16_t GetLength() const { return m_length; }
  // Makes the span end at the position (inclusive); an end before the start
  // leaves an empty span.
  void SetEnd(std::uint16_t end) { m_length = end >= m_start ? static_cast<std::uint16_t>(end - m_start + 1) : 0; }

 private:
  zbsObject* m_composer;  // not owned
  std::uint16_t m_start;
  std::uint16_t m_length = 1;
};

class ztfFieldSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1266;
  ztfFieldSpan(zbsObject* composer, std::uint16_t start, const ztfFieldReference& field)
      : ztfTextSpan(composer, start), m_field(field) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  // A copy of the field reference.
  ztfFieldReference GetField() const { return m_field; }

 private:
  ztfFieldReference m_field;
};

class ztfLiteralSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1267;
  // 3 in *status when the text cannot be copied.
  ztfLiteralSpan(zbsStatus* status, zbsObject* composer, std::uint16_t start, const zbsString& text)
      : ztfTextSpan(composer, start) {
    if (*status == 0) *status = m_text.Assign(text);
  }
  std::uint16_t GetTypeId() const override { return kClassId; }
  // A copy of the text; 3 when memory runs out.
  ZBS_NODISCARD zbsStatus GetText(zbsString& out) const { return out.Assign(m_text); }

 private:
  zbsString m_text;
};

class ztfNumberSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1268;
  ztfNumberSpan(zbsObject* composer, std::uint16_t start, std::uint32_t value)
      : ztfTextSpan(composer, start), m_value(value) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  std::uint32_t GetValue() const { return m_value; }

 private:
  std::uint32_t m_value;
};

class ztfKeyPairSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kClassId = 1269;
  ztfKeyPairSpan(zbsObject* composer, std::uint16_t start, const zbsId8& first, const zbsId8& second)
      : ztfTextSpan(composer, start), m_first(first), m_second(second) {}
  std::uint16_t GetTypeId() const override { return kClassId; }
  void GetKeys(zbsId8* first, zbsId8* second) const {
    *first = m_first;
    *second = m_second;
  }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
};
