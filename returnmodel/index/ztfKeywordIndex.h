// The keyword index of a form set: keywords (topics) with a text each and
// with sub-keywords, built from the form library's keyword rows (block 8006
// of a definition's text container), merged, searched and saved in the form
// set's index file.
//
// Keywords are ordered and looked up without regard to letter case
// (upper-case letters compare as lower case, byte by byte); a keyword is
// listed once, and a topic that is found again keeps its first text.
//
// Stream form (a binary stream, big-endian; texts as short texts: a 16-bit
// length and the characters):
//   u16 topic count
//   per topic: keyword, text, u16 sub-keyword count, then per sub-keyword
//   its keyword and text.
// Reading inserts in stream order without searching, so an index written in
// keyword order reads back in keyword order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsStream;
class zfdFormDefBase;

// A keyword and its text; the sub-keyword entries of a topic are pairs.
class ztfKeywordPair : public zbsObject {
 public:
  ztfKeywordPair() = default;
  ztfKeywordPair(const zbsString& keyword, const zbsString& text) : m_keyword(keyword), m_text(text) {}
  // Case-blind order of the keywords.
  int Compare(const zbsObject* other) const override;
  virtual void Read(zbsStatus* status, zbsStream* stream);
  virtual void Write(zbsStatus* status, zbsStream* stream) const;
  const zbsString& GetKeyword() const { return m_keyword; }
  const zbsString& GetText() const { return m_text; }

 private:
  zbsString m_keyword;
  zbsString m_text;
};

using ztfKeywordEntry = ztfKeywordPair;

// Keyword entries kept in case-blind keyword order.
template <class Entry>
class ztfKeywordList {
 public:
  // Binary search between positions low and high (inclusive): whether the
  // keyword is listed, with its position or else where it belongs.
  bool Find(const char* keyword, std::uint16_t* position) const;
  ZBS_NODISCARD zbsStatus InsertAt(std::uint16_t position, std::unique_ptr<Entry> entry);
  ZBS_NODISCARD zbsStatus Append(std::unique_ptr<Entry> entry) { return InsertAt(GetCount(), std::move(entry)); }
  void Clear() { m_entries.clear(); }
  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_entries.size()); }
  Entry* GetAt(std::uint16_t i) const { return i < m_entries.size() ? m_entries[i].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<Entry>> m_entries;
};

// A keyword with its sub-keywords.
class ztfKeywordTopic : public ztfKeywordPair {
 public:
  using ztfKeywordPair::ztfKeywordPair;
  void Read(zbsStatus* status, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) const override;
  // A sub-keyword with its text, unless an equal one is listed.
  ZBS_NODISCARD zbsStatus AddSub(const zbsString& keyword, const zbsString& text);
  std::uint16_t GetSubCount() const { return m_subs.GetCount(); }
  ztfKeywordEntry* GetSub(std::uint16_t i) const { return m_subs.GetAt(i); }

 private:
  ztfKeywordList<ztfKeywordEntry> m_subs;
};

class ztfKeywordIndex : public zbsObject {
 public:
  // Deletes every topic first.
  void Read(zbsStatus* status, zbsStream* stream);
  void Write(zbsStatus* status, zbsStream* stream) const;
  // Adds the keyword rows of text container n of the definition.
  ZBS_NODISCARD zbsStatus Build(zfdFormDefBase* definition, std::uint16_t container);
  // Adds every topic and sub-keyword of the other index.
  ZBS_NODISCARD zbsStatus Merge(const ztfKeywordIndex& other);
  // The topic with an equal keyword, or a new one with the text at its place.
  ztfKeywordTopic* FindOrAdd(zbsStatus* status, const zbsString& keyword, const zbsString& text);
  std::uint16_t GetCount() const { return m_topics.GetCount(); }
  ztfKeywordTopic* GetTopic(std::uint16_t i) const { return m_topics.GetAt(i); }
  void Clear() { m_topics.Clear(); }

 private:
  ztfKeywordList<ztfKeywordTopic> m_topics;
};
