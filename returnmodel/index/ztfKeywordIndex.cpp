/*
 * Keeps topics and their sub-keywords in sorted lists that are filled from a stream, from the form
 * library's keyword rows or from another index. Build and Merge go through FindOrAdd and AddSub,
 * which search first and insert at the place found, so order and uniqueness hold. Read appends in
 * stream order without searching, so later searches depend on the stream having been written in
 * order. Most steps take or return a status, and a non-zero one turns the steps that follow into
 * no-ops.
 */
#include "returnmodel/index/ztfKeywordIndex.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "formlib/status.h"
#include "formlib/zfdStampedBlock8001.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/io/countedtext.h"

namespace {

// Only ASCII letters are folded. Bytes above 0x7F keep their unsigned value, so the order doesn't
// depend on the locale.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// A null keyword compares as an empty one. A keyword that is the start of another sorts first,
// because its terminating zero is lower than any other byte: "Tax" comes before "taxes".
int CompareKeywords(const char* a, const char* b) {
  a = a != nullptr ? a : "";
  b = b != nullptr ? b : "";
  for (;; ++a, ++b) {
    const unsigned char x = Lower(static_cast<unsigned char>(*a));
    const unsigned char y = Lower(static_cast<unsigned char>(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// Callers set the count to 0 beforehand, so when an earlier failure makes this return at once,
// their loops don't run. A short read without a stream error still becomes kReadFailed, so it
// can't pass for a count.
void ReadCount(zbsStatus* status, zbsStream* stream, std::uint16_t* count) {
  if (*status != 0) return;
  stream->GetUShort(count);
  if (!stream->LastGetDelivered()) *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
}

}  // namespace

// --- ztfKeywordPair ----------------------------------------------------------------------

int ztfKeywordPair::Compare(const zbsObject* other) const {
  const auto* pair = dynamic_cast<const ztfKeywordPair*>(other);
  // A null or foreign object fails the cast and gives -1.
  if (pair == nullptr) return -1;
  return CompareKeywords(m_keyword.GetText(), pair->m_keyword.GetText());
}

void ztfKeywordPair::Read(zbsStatus* status, zbsStream* stream) {
  if (*status == 0) *status = ReadShortText(stream, m_keyword);
  if (*status == 0) *status = ReadShortText(stream, m_text);
}

void ztfKeywordPair::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status == 0) *status = WriteShortText(stream, m_keyword);
  if (*status == 0) *status = WriteShortText(stream, m_text);
}

// --- ztfKeywordList ------------------------------------------------------------------------

template <class Entry>
bool ztfKeywordList<Entry>::Find(const char* keyword, std::uint16_t* position) const {
  // The range searched is half-open: high is one past the last candidate. Looking for "beta" in
  // alpha, delta, zeta tries delta (high becomes 1), then alpha (low becomes 1), and reports
  // position 1, which is where InsertAt must put it.
  std::size_t low = 0;
  std::size_t high = m_entries.size();
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    const int order = CompareKeywords(m_entries[middle]->GetKeyword().GetText(), keyword);
    if (order == 0) {
      *position = static_cast<std::uint16_t>(middle);
      return true;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  *position = static_cast<std::uint16_t>(low);
  return false;
}

template <class Entry>
zbsStatus ztfKeywordList<Entry>::InsertAt(std::uint16_t position, std::unique_ptr<Entry> entry) {
  // Counts and positions are 16-bit, so a list stops at 65535 entries; one more would make
  // GetCount wrap to 0.
  if (m_entries.size() >= 0xFFFF) return zbs::kNoMemory;
  // A position past the end appends. The order isn't checked here, so callers must pass the
  // position Find gave for the same keyword.
  const std::size_t at = position > m_entries.size() ? m_entries.size() : position;
  return zbs::Try([&] { m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry)); });
}

// The template's bodies are in this source file, so a list of another entry type needs its own
// instantiation here to link.
template class ztfKeywordList<ztfKeywordEntry>;
template class ztfKeywordList<ztfKeywordTopic>;

// --- ztfKeywordTopic -------------------------------------------------------------------------

void ztfKeywordTopic::Read(zbsStatus* status, zbsStream* stream) {
  ztfKeywordPair::Read(status, stream);
  std::uint16_t count = 0;
  ReadCount(status, stream, &count);
  // The old sub-keywords go even when the status is already a failure, so a failed read can't
  // leave them under a new keyword.
  m_subs.Clear();
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    std::unique_ptr<ztfKeywordEntry> entry = zbs::New<ztfKeywordEntry>(status);
    if (!entry) return;
    entry->Read(status, stream);
    if (*status == 0) *status = m_subs.Append(std::move(entry));
  }
}

void ztfKeywordTopic::Write(zbsStatus* status, zbsStream* stream) const {
  ztfKeywordPair::Write(status, stream);
  if (*status != 0) return;
  stream->PutUShort(m_subs.GetCount());
  if ((*status = stream->GetStatus()) != 0) return;
  for (std::uint16_t i = 0; i < m_subs.GetCount() && *status == 0; ++i) m_subs.GetAt(i)->Write(status, stream);
}

zbsStatus ztfKeywordTopic::AddSub(const zbsString& keyword, const zbsString& text) {
  std::uint16_t at = 0;
  // An equal sub-keyword counts as success and keeps the text it was first given.
  if (m_subs.Find(keyword.GetText(), &at)) return 0;
  std::unique_ptr<ztfKeywordEntry> entry = zbs::New<ztfKeywordEntry>(nullptr, keyword, text);
  if (!entry) return zbs::kNoMemory;
  return m_subs.InsertAt(at, std::move(entry));
}

// --- ztfKeywordIndex -------------------------------------------------------------------------

void ztfKeywordIndex::Read(zbsStatus* status, zbsStream* stream) {
  // This happens before the status is looked at. A read that fails midway leaves the topics
  // appended up to then.
  m_topics.Clear();
  std::uint16_t count = 0;
  ReadCount(status, stream, &count);
  for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
    std::unique_ptr<ztfKeywordTopic> topic = zbs::New<ztfKeywordTopic>(status);
    if (!topic) return;
    topic->Read(status, stream);
    if (*status == 0) *status = m_topics.Append(std::move(topic));
  }
}

void ztfKeywordIndex::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  stream->PutUShort(m_topics.GetCount());
  if ((*status = stream->GetStatus()) != 0) return;
  for (std::uint16_t i = 0; i < m_topics.GetCount() && *status == 0; ++i) m_topics.GetAt(i)->Write(status, stream);
}

// The text is used only for a new topic; a topic already listed is returned unchanged. The pointer
// stays good across later insertions, because the list moves its unique_ptrs and not the topics,
// but Clear and Read delete what it points to.
ztfKeywordTopic* ztfKeywordIndex::FindOrAdd(zbsStatus* status, const zbsString& keyword, const zbsString& text) {
  if (*status != 0) return nullptr;
  std::uint16_t at = 0;
  if (m_topics.Find(keyword.GetText(), &at)) return m_topics.GetAt(at);
  std::unique_ptr<ztfKeywordTopic> topic = zbs::New<ztfKeywordTopic>(status, keyword, text);
  if (!topic) return nullptr;
  ztfKeywordTopic* made = topic.get();
  if ((*status = m_topics.InsertAt(at, std::move(topic))) != 0) return nullptr;
  return made;
}

zbsStatus ztfKeywordIndex::Merge(const ztfKeywordIndex& other) {
  if (&other == this) return 0;
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < other.GetCount() && status == 0; ++i) {
    const ztfKeywordTopic* from = other.GetTopic(i);
    ztfKeywordTopic* into = FindOrAdd(&status, from->GetKeyword(), from->GetText());
    // FindOrAdd returns null only together with a non-zero status, so the status test also keeps a
    // null topic from being used.
    for (std::uint16_t j = 0; j < from->GetSubCount() && status == 0; ++j) {
      status = into->AddSub(from->GetSub(j)->GetKeyword(), from->GetSub(j)->GetText());
    }
  }
  return status;
}

zbsStatus ztfKeywordIndex::Build(zfdFormDefBase* definition, std::uint16_t container) {
  zfdTripleOffsetBlock rows(definition, container);
  zbsStatus status = rows.Open();
  if (status != 0) return status;
  for (std::uint16_t i = 0; i < rows.GetCount() && status == 0; ++i) {
    zbsString keyword;
    zbsString sub;
    zbsString text;
    if ((status = rows.GetEntry(i, keyword, sub, text)) != 0) break;
    // A row without a sub-keyword supplies the topic's text. A row with one creates a missing
    // topic with an empty text, and the topic then keeps that text.
    if (sub.GetLength() == 0) {
      FindOrAdd(&status, keyword, text);
    } else {
      ztfKeywordTopic* topic = FindOrAdd(&status, keyword, zbsString());
      if (status == 0) status = topic->AddSub(sub, text);
    }
  }
  (void)rows.Close();  // the rows were read; the build's status stands
  // Rows that end before the count is reached are a normal finish. After any other failure the
  // topics already added stay in the index.
  return status == zbs::kEndOfEnum ? zbsStatus{0} : status;
}
