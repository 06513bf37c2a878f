// Typed text spans: what a text composer attaches to a stretch of its text
// (from a start position, one character long until its end is set): a
// field (1266), a literal text (1267), a number (1268) or a pair of
// eight-character keys (1269).
#pragma once

#include <cstdint>

#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "returnmodel/ztfFormReference.h"

class ztfTextSpan : public zbsObject {
 public:
  static constexpr std::uint16_t kTypeId = 1265;
  // The composer is not owned.
  ztfTextSpan(zbsObject* composer, std::uint16_t start) : m_composer(composer), m_start(start) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  // The span runs from its start through `end`.
  void SetEnd(std::uint16_t end) { m_length = static_cast<std::uint16_t>(end - m_start + 1); }
  zbsObject* GetComposer() const { return m_composer; }
  std::uint16_t GetStart() const { return m_start; }
  std::uint16_t GetLength() const { return m_length; }

 private:
  zbsObject* m_composer;
  std::uint16_t m_start;
  std::uint16_t m_length = 1;
};

class ztfFieldSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kTypeId = 1266;
  ztfFieldSpan(zbsObject* composer, std::uint16_t start, const ztfFieldReference& field)
      : ztfTextSpan(composer, start), m_field(field) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  ztfFieldReference GetField() const { return m_field; }

 private:
  ztfFieldReference m_field;
};

class ztfLiteralSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kTypeId = 1267;
  ztfLiteralSpan(zbsObject* composer, std::uint16_t start, const zbsString& text)
      : ztfTextSpan(composer, start), m_text(text) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  zbsString GetText() const { return m_text; }

 private:
  zbsString m_text;
};

class ztfNumberSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kTypeId = 1268;
  ztfNumberSpan(zbsObject* composer, std::uint16_t start, std::int32_t value)
      : ztfTextSpan(composer, start), m_value(value) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  std::int32_t GetValue() const { return m_value; }

 private:
  std::int32_t m_value;
};

class ztfKeyPairSpan : public ztfTextSpan {
 public:
  static constexpr std::uint16_t kTypeId = 1269;
  ztfKeyPairSpan(zbsObject* composer, std::uint16_t start, const zbsId8& first, const zbsId8& second)
      : ztfTextSpan(composer, start), m_first(first), m_second(second) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  void GetKeys(zbsId8* first, zbsId8* second) const {
    *first = m_first;
    *second = m_second;
  }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
};
