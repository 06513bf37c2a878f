// Keywords of the search index: a pair of a keyword and its text, the
// sub-keyword entry made from it, and the owning list that keeps entries in
// keyword order and finds them by a binary search that ignores the case of
// letters.
//
// Binary form of a pair (big-endian): the keyword, then the text, each as a
// short text (16-bit length and the characters).
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsString.h"

class zbsStream;

class ztfKeywordPair : public zbsObject {
 public:
  ztfKeywordPair() = default;
  // The texts copied; 3 when memory runs out.
  ztfKeywordPair(zbsStatus* status, const char* keyword, const char* text);

  const zbsString& GetKeyword() const { return m_keyword; }
  const zbsString& GetText() const { return m_text; }
  ZBS_NODISCARD zbsStatus SetText(const char* text) { return m_text.SetText(text); }

  // Keyword order: the keywords compared byte by byte with upper-case
  // letters taken as lower case.
  int Compare(const zbsObject* other) const override;

  // The binary form; the stream's status, 5 for a text too long.
  virtual zbsStatus Write(zbsStream* stream) const;
  // 119 for a form cut short; a text read keeps what it held before.
  virtual zbsStatus Read(zbsStream* stream);

 private:
  zbsString m_keyword;
  zbsString m_text;
};

// A sub-keyword of a keyword topic.
class ztfKeywordEntry : public ztfKeywordPair {
 public:
  using ztfKeywordPair::ztfKeywordPair;
};

class ztfKeywordList : public zbsObject {
 public:
  static constexpr std::uint16_t kGrowth = 50;

  ztfKeywordList();
  // Deletes the entries.
  ~ztfKeywordList() override;
  ztfKeywordList(const ztfKeywordList&) = delete;
  ztfKeywordList& operator=(const ztfKeywordList&) = delete;

  std::uint16_t GetCount() const { return m_entries.GetCount(); }
  ztfKeywordPair* GetAt(int index) const {
    return static_cast<ztfKeywordPair*>(static_cast<zbsObject*>(m_entries.GetAt(index)));
  }
  // Binary search for the keyword among positions low..high (inclusive,
  // clamped to the list): its position and true, or the position where it
  // would be inserted and false.
  std::uint16_t Find(const char* keyword, int low, int high, bool* found) const;
  std::uint16_t Find(const char* keyword, bool* found) const { return Find(keyword, 0, GetCount() - 1, found); }
  // Takes the entry over at the position (deleted when it cannot be added:
  // 3, 2, or 5 for a position past the count).
  ZBS_NODISCARD zbsStatus InsertAt(int index, ztfKeywordPair* entry);
  // Deletes every entry.
  void Clear() { m_entries.DeleteAll(); }

  std::uint16_t GetTag() const { return m_tag; }
  void SetTag(std::uint16_t tag) { m_tag = tag; }

 private:
  zbsPtrArray m_entries;  // of ztfKeywordPair, owned
  std::uint16_t m_tag = 0;
};

// Keyword order of two texts: byte by byte, upper-case letters as lower
// case; -1, 0 or 1.
int CompareKeywords(const char* a, const char* b);
