/*
 * Turns the user's text into an FTS match expression and runs it against the open title's search
 * table. Run builds the expression through Terms and MatchText, keeps it in m_match, and has Match
 * fill a list of topic numbers. ListTopics and Hits then work from what Run left behind, so they
 * describe the latest query and need Run first. The main list outlives refining queries, and each
 * refinement is cut against that main list, not against the refinement before it.
 */
#include "help/titles/zhpTitleQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

#include "help/titles/status.h"
#include "help/titles/zhpStatement.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/schema.h"

namespace {

using zhp::zhpStatement;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A term the index can find: one letter or digit at least (any byte past
// ASCII counts: the index's tokenizer reads letters of every script).
bool HasWordCharacter(std::string_view term) {
  for (char c : term) {
    // Plain char may be signed; without the cast a byte past ASCII would be negative and fail the
    // 0x80 test.
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte >= 0x80)
      return true;
  }
  return false;
}

}  // namespace

// For `form"tax return` the word stops at the quote (4), then the open phrase runs from 5 to the
// end at 15. That sets i to 16, past the size, which the loop test allows for.
std::vector<std::string> zhpTitleQuery::Terms(std::string_view text) {
  std::vector<std::string> terms;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSpace(text[i])) {
      ++i;
      continue;
    }
    std::string term;
    if (text[i] == '"') {
      std::size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) end = text.size();
      term.assign(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !IsSpace(text[end]) && text[end] != '"') ++end;
      term.assign(text.substr(i, end - i));
      i = end;
    }
    if (HasWordCharacter(term)) terms.push_back(std::move(term));
  }
  return terms;
}

// `tax "w 2"` becomes `"tax" AND "w 2"`.
std::string zhpTitleQuery::MatchText(std::string_view text) {
  std::string match;
  for (const std::string& term : Terms(text)) {
    if (!match.empty()) match += " AND ";
    match += '"';
    for (char c : term) {
      if (c == '"') match += '"';
      match += c;
    }
    match += '"';
  }
  return match;
}

// Fills topics in ascending order, which Run's intersection needs, or leaves it empty on failure.
zbsStatus zhpTitleQuery::Match(const std::string& match, std::int32_t restrictTopic,
                               std::vector<std::int32_t>* topics) const {
  topics->clear();
  if (match.empty()) return zbs::kOk;
  zhpStatement st;
  zbsStatus status =
      st.Prepare(m_title.Database(),
                 restrictTopic > 0 ? "SELECT rowid FROM search WHERE search MATCH ?1 AND rowid = ?2 ORDER BY rowid"
                                   : "SELECT rowid FROM search WHERE search MATCH ?1 ORDER BY rowid",
                 zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.BindText(1, match, zhp::kTitleReadFailed);
  // Only the restricted SQL has a ?2, so the bind follows the same test as the choice of text.
  if (status == zbs::kOk && restrictTopic > 0) status = st.BindInt(2, restrictTopic, zhp::kTitleReadFailed);
  bool row = true;
  while (status == zbs::kOk) {
    status = st.Step(&row, zhp::kTitleDamaged);
    if (status != zbs::kOk || !row) break;
    sqlite3_int64 number = st.Int(0);
    // A rowid is 64 bits wide; one that is no positive 32-bit topic number is reported as damage
    // rather than cut short.
    if (number < 1 || number > INT32_MAX) {
      status = zhp::kTitleDamaged;
      break;
    }
    topics->push_back(static_cast<std::int32_t>(number));
  }
  if (status != zbs::kOk) topics->clear();
  return status;
}

zbsStatus zhpTitleQuery::Run(std::string_view text, bool refine, std::int32_t restrictTopic) {
  // Tested before anything is cleared, so the previous result survives a call without a title.
  if (!m_title.IsOpen()) return zhp::kNotOpen;
  m_refinedList.clear();
  m_refined = refine;
  if (!refine) m_mainList.clear();
  m_match = MatchText(text);
  zbsStatus status = zbs::kOk;
  if (refine) {
    std::vector<std::int32_t> found;
    if (!m_mainList.empty()) status = Match(m_match, 0, &found);
    // Both inputs must be ascending: found {5, 7, 9} and main {2, 5, 9} give {5, 9}. With an empty
    // main list no search is run.
    std::set_intersection(found.begin(), found.end(), m_mainList.begin(), m_mainList.end(),
                          std::back_inserter(m_refinedList));
  } else {
    status = Match(m_match, restrictTopic, &m_mainList);
  }
  if (status == zbs::kOk && Topics().size() > kListLimit) status = zhp::kTooManyTopics;
  return status;
}

// Stops at the first name that cannot be read; the list then holds the topics before it.
zbsStatus zhpTitleQuery::ListTopics(std::vector<std::pair<std::int32_t, std::string>>* list) const {
  list->clear();
  zbsStatus status = zbs::kOk;
  const std::vector<std::int32_t>& topics = Topics();
  for (std::size_t i = 0; status == zbs::kOk && i < topics.size() && i < kListLimit; ++i) {
    std::string name;
    status = m_title.TopicName(topics[i], &name);
    if (status == zbs::kOk) list->emplace_back(topics[i], std::move(name));
  }
  return status;
}

// Has SQLite wrap each match in bytes 1 and 2, then cuts the marked spans into words. A topic the
// query does not match gives no row and so no words.
zbsStatus zhpTitleQuery::Hits(std::int32_t topic, std::vector<std::string>* words) const {
  words->clear();
  if (!m_title.IsOpen()) return zhp::kNotOpen;
  if (m_match.empty()) return zbs::kOk;
  zhpStatement st;
  zbsStatus status = st.Prepare(m_title.Database(),
                                "SELECT highlight(search, 0, char(1), char(2)), highlight(search, 1, char(1), char(2)) "
                                "FROM search WHERE search MATCH ?1 AND rowid = ?2",
                                zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.BindText(1, m_match, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.BindInt(2, topic, zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleDamaged);
  for (int column = 0; status == zbs::kOk && row && column < 2; ++column) {
    std::string marked;
    // The markers lengthen the text, so the limit is twice that of a stored topic.
    status = st.Text(column, 2 * zhp::kMaxTopicBytes, &marked);
    std::size_t at = 0;
    while (status == zbs::kOk) {
      std::size_t open = marked.find('\x01', at);
      if (open == std::string::npos) break;
      std::size_t close = marked.find('\x02', open);
      if (close == std::string::npos) break;
      // A phrase is marked as one span: each of its words is a hit.
      std::size_t word = open + 1;
      while (word < close) {
        std::size_t end = word;
        while (end < close && !IsSpace(marked[end])) ++end;
        std::string form = marked.substr(word, end - word);
        // Compared exactly, so "Tax" and "tax" are two forms.
        if (!form.empty() && std::find(words->begin(), words->end(), form) == words->end())
          words->push_back(std::move(form));
        word = end + 1;
      }
      at = close + 1;
    }
  }
  return status;
}
