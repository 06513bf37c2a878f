/*
 * Orders keyword pairs without regard to ASCII letter case and searches a sorted array of them by
 * halving. Find yields the position at which InsertAt must put a new entry, because InsertAt does
 * not check the order and a misplaced entry would mislead later searches. Null texts compare as
 * empty ones.
 */
#include "returnmodel/ztfKeywordList.h"

#include "returnmodel/countedtext.h"

namespace {

unsigned char Lower(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

const char* TextOf(const zbsString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

}  // namespace

int CompareKeywords(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    const unsigned char x = Lower(*a);
    const unsigned char y = Lower(*b);
    // The bytes are unsigned, so those above 127 sort after the ASCII letters; a shorter text
    // meets its 0 first and sorts before a longer one with the same start.
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

ztfKeywordPair::ztfKeywordPair(zbsStatus* status, const char* keyword, const char* text) {
  if (*status != 0) return;
  *status = m_keyword.SetText(keyword);
  if (*status == 0) *status = m_text.SetText(text);
}

int ztfKeywordPair::Compare(const zbsObject* other) const {
  return CompareKeywords(TextOf(m_keyword), TextOf(static_cast<const ztfKeywordPair*>(other)->m_keyword));
}

zbsStatus ztfKeywordPair::Write(zbsStream* stream) const {
  zbsStatus st = WriteShortText(stream, m_keyword);
  if (st == 0) st = WriteShortText(stream, m_text);
  return st;
}

zbsStatus ztfKeywordPair::Read(zbsStream* stream) {
  zbsStatus st = ReadShortText(stream, m_keyword);
  if (st == 0) st = ReadShortText(stream, m_text);
  return st;
}

ztfKeywordList::ztfKeywordList() : m_entries(true, kGrowth, kGrowth) {}

ztfKeywordList::~ztfKeywordList() { m_entries.DeleteAll(); }

std::uint16_t ztfKeywordList::Find(const char* keyword, int low, int high, bool* found) const {
  *found = false;
  if (low < 0) low = 0;
  if (high >= GetCount()) high = GetCount() - 1;
  // In Basis, Gain, Loss a search for income goes right of 1, then left of 2, and ends with low at
  // 2, the insert position; an empty list gives 0.
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = CompareKeywords(TextOf(GetAt(middle)->GetKeyword()), keyword);
    if (order == 0) {
      *found = true;
      return static_cast<std::uint16_t>(middle);
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return static_cast<std::uint16_t>(low);
}

zbsStatus ztfKeywordList::InsertAt(int index, ztfKeywordPair* entry) {
  if (entry == nullptr) return zbs::kNullItem;
  const zbsStatus st = m_entries.InsertAt(index, static_cast<zbsObject*>(entry));
  // The entry belongs to the list from the call on, so the caller must not use it after a failure.
  if (st != 0) delete entry;
  return st;
}
