/*
 * Gathers a title's parts in memory, checking each as it is added, and then writes them all into a
 * new SQLite file. A refused call stores its reason through Refuse and leaves the gathered parts
 * as they were. A topic's place in m_topics fixes its number, both in what AddTopic returns and in
 * the rows WriteDatabase inserts. Write comes last: it checks the contents context against the
 * topics, has WriteDatabase fill a temporary file and moves that to the target.
 */
#include "help/titles/zhpTitleWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "help/titles/status.h"
#include "help/titles/zhpStatement.h"
#include "help/titles/schema.h"

namespace {

using zhp::zhpStatement;

// Changes ASCII letters only and leaves other bytes alone. Its result is the key of m_contexts, so
// contexts are matched without regard to ASCII case.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Runs several statements parted by semicolons, stopping at the first that fails.
zbsStatus Exec(sqlite3* db, const std::string& sql) {
  return zhp::StatusOfSqlite(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), zhp::kTitleWriteFailed);
}

}  // namespace

// Returns the status it is given, so a caller can record the problem and leave in one statement.
// Success does not clear the text, so Problem means something only after a failure.
zbsStatus zhpTitleWriter::Refuse(zbsStatus status, std::string problem) {
  m_problem = std::move(problem);
  return status;
}

// The limit counts bytes, not characters: a letter that takes two bytes in UTF-8 counts twice.
zbsStatus zhpTitleWriter::SetCaption(const std::string& caption) {
  if (caption.size() > zhp::kMaxNameBytes) return Refuse(zhp::kTextTooLong, "the caption is longer than 255 bytes");
  m_caption = caption;
  return zbs::kOk;
}

// Only the form of the name is checked here. Whether a topic has it is left to Write, so the
// contents may be set before its topic is added.
zbsStatus zhpTitleWriter::SetContents(const std::string& context) {
  if (!zhp::zhpIsPlainName(context)) return Refuse(zhp::kBadName, "the contents context \"" + context + "\" is not plain");
  m_contents = context;
  return zbs::kOk;
}

zbsStatus zhpTitleWriter::AddEntry(const std::string& text) {
  if (text.size() > zhp::kMaxNameBytes) return Refuse(zhp::kTextTooLong, "an information entry is longer than 255 bytes");
  m_entries.push_back(text);
  return zbs::kOk;
}

zbsStatus zhpTitleWriter::AddValue(std::int32_t value, const std::string& text) {
  // 0 is what WriteDatabase stores as the value of the plain entries.
  if (value == 0) return Refuse(zbs::kBadArgument, "an information value of 0");
  if (text.size() > zhp::kMaxNameBytes) return Refuse(zhp::kTextTooLong, "an information text is longer than 255 bytes");
  m_values.push_back(zhpInfoValue{value, text});
  return zbs::kOk;
}

bool zhpTitleWriter::HasContext(const std::string& context) const { return m_contexts.count(Lower(context)) != 0; }

// Runs all its checks before it changes a member, so a refused topic leaves no context or address
// behind and can be corrected and added again.
zbsStatus zhpTitleWriter::AddTopic(const zhpTopicSource& topic, std::int32_t* number) {
  if (topic.name.empty() || topic.name.size() > zhp::kMaxNameBytes)
    return Refuse(zhp::kTextTooLong, "a topic name is empty or longer than 255 bytes");
  for (const std::string* text : {&topic.data, &topic.upper, &topic.body, &topic.plain}) {
    if (text->size() > zhp::kMaxTopicBytes)
      return Refuse(zhp::kTextTooLong, "topic \"" + topic.name + "\" is longer than " +
                                           std::to_string(zhp::kMaxTopicBytes) + " bytes");
  }
  if (topic.contexts.empty()) return Refuse(zhp::kBadName, "topic \"" + topic.name + "\" has no context");
  // Check every context before taking any.
  std::map<std::string, int> own;
  // Points into topic.contexts, which stays unchanged for the whole call.
  std::map<std::uint32_t, const std::string*> ownAddresses;
  for (const std::string& context : topic.contexts) {
    if (!zhp::zhpIsPlainName(context)) return Refuse(zhp::kBadName, "context \"" + context + "\" is not a plain name");
    std::string key = Lower(context);
    // m_contexts holds the names of earlier topics, own those of this one. "Abc" and "abc" share
    // the key "abc", so the second is refused even within one topic.
    if (m_contexts.count(key) != 0 || own.count(key) != 0)
      return Refuse(zhp::kDuplicateContext, "context \"" + context + "\" is named twice");
    own[key] = 1;
    std::uint32_t address = zhp::zhpContextHash(context);
    // kNoAddress is reserved, so no context may hash to it.
    if (address == zhp::kNoAddress)
      return Refuse(zhp::kHashCollision, "context \"" + context + "\" has the address of no topic");
    // Different names can still hash alike, so addresses are checked apart from names, again
    // against earlier topics and then this one.
    auto taken = m_addresses.find(address);
    if (taken != m_addresses.end())
      return Refuse(zhp::kHashCollision, "contexts \"" + context + "\" and \"" + taken->second + "\" share an address");
    if (ownAddresses.count(address) != 0)
      return Refuse(zhp::kHashCollision,
                    "contexts \"" + context + "\" and \"" + *ownAddresses[address] + "\" share an address");
    ownAddresses[address] = &context;
  }
  m_topics.push_back(topic);
  // Counted after the push, so the first topic gets 1.
  std::int32_t n = TopicCount();
  for (const std::string& context : topic.contexts) {
    m_contexts[Lower(context)] = n;
    // Keeps the name as spelled, for the message when a later context collides with it.
    m_addresses[zhp::zhpContextHash(context)] = context;
  }
  if (number != nullptr) *number = n;
  return zbs::kOk;
}

zbsStatus zhpTitleWriter::AddMedia(const std::string& name, const std::string& bytes) {
  if (!zhp::zhpIsPlainName(name)) return Refuse(zhp::kBadName, "picture \"" + name + "\" is not a plain name");
  if (bytes.size() > zhp::kMaxMediaBytes) return Refuse(zhp::kTextTooLong, "picture \"" + name + "\" is too large");
  // Picture names are compared exactly, without the lower-casing contexts get.
  if (m_media.count(name) != 0) return Refuse(zhp::kBadName, "picture \"" + name + "\" is added twice");
  m_media[name] = bytes;
  return zbs::kOk;
}

zbsStatus zhpTitleWriter::Write(const std::string& path) {
  // Leaving the contents unset is allowed; a context that was set must belong to a topic by now.
  if (!m_contents.empty() && !HasContext(m_contents))
    return Refuse(zhp::kNoContext, "the contents context \"" + m_contents + "\" names no topic");
  const std::string part = path + ".part";
  std::error_code error;
  // A leftover part file would be opened as it is, and creating the tables in it would fail. There
  // being none to remove is no error.
  std::filesystem::remove(part, error);
  zbsStatus status = WriteDatabase(part);
  if (status == zbs::kOk) {
    // The part file lies in the target's own folder, so the rename stays within one file system.
    std::filesystem::rename(part, path, error);
    if (error) status = Refuse(zhp::kTitleWriteFailed, "cannot rename the title into place: " + error.message());
  }
  // Reusing error is harmless here: its message was already copied into the problem text.
  if (status != zbs::kOk) std::filesystem::remove(part, error);
  return status;
}

// Each step runs only while status is still kOk, so the first failure skips the remaining work and
// control still reaches the close at the end.
zbsStatus zhpTitleWriter::WriteDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  zbsStatus status = rc == SQLITE_OK ? zbs::kOk : zhp::kTitleWriteFailed;
  // With the journal off SQLite cannot roll back, so a failed build is unusable and Write deletes
  // it. The page size has to be set before the first table is created, and BEGIN comes last
  // because the journal mode cannot change inside a transaction.
  if (status == zbs::kOk)
    status = Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096; "
                      "PRAGMA application_id=" + std::to_string(zhp::kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(zhp::kTitleVersion) + "; BEGIN");
  for (const zhp::zhpTableText& table : zhp::kTitleTables) {
    if (status == zbs::kOk) status = Exec(db, std::string(table.sql));
  }
  {
    // The block ends the statement's life before the later COMMIT, VACUUM and close; SQLite
    // refuses to close a connection that still has unfinalized statements.
    zhpStatement st;
    if (status == zbs::kOk) status = st.Prepare(db, "INSERT INTO title VALUES(?1, ?2)", zhp::kTitleWriteFailed);
    if (status == zbs::kOk) status = st.BindText(1, m_caption, zhp::kTitleWriteFailed);
    if (status == zbs::kOk) status = st.BindText(2, m_contents, zhp::kTitleWriteFailed);
    bool row = false;
    if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleWriteFailed);
  }
  {
    zhpStatement st;
    if (status == zbs::kOk) status = st.Prepare(db, "INSERT INTO info VALUES(?1, ?2, ?3, ?4)", zhp::kTitleWriteFailed);
    auto add = [&](int list, std::size_t position, std::int32_t value, const std::string& text) {
      bool row = false;
      // A statement that has been stepped must be reset before SQLite accepts new bindings.
      st.Reset();
      if (status == zbs::kOk) status = st.BindInt(1, list, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.BindInt(2, static_cast<sqlite3_int64>(position), zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.BindInt(3, value, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.BindText(4, text, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleWriteFailed);
    };
    // Positions start at 0 in each list, so list and position together identify a row.
    for (std::size_t i = 0; status == zbs::kOk && i < m_entries.size(); ++i) add(zhp::kEntryList, i, 0, m_entries[i]);
    for (std::size_t i = 0; status == zbs::kOk && i < m_values.size(); ++i)
      add(zhp::kValueList, i, m_values[i].value, m_values[i].text);
  }
  {
    zhpStatement topic;
    zhpStatement context;
    if (status == zbs::kOk)
      status = topic.Prepare(db, "INSERT INTO topic VALUES(?1, ?2, ?3, ?4, ?5, ?6)", zhp::kTitleWriteFailed);
    if (status == zbs::kOk)
      status = context.Prepare(db, "INSERT INTO context VALUES(?1, ?2, ?3, ?4)", zhp::kTitleWriteFailed);
    for (std::size_t i = 0; status == zbs::kOk && i < m_topics.size(); ++i) {
      const zhpTopicSource& t = m_topics[i];
      // The same number AddTopic gave out: m_topics[0] is topic 1.
      const sqlite3_int64 number = static_cast<sqlite3_int64>(i + 1);
      bool row = false;
      topic.Reset();
      status = topic.BindInt(1, number, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.BindText(2, t.name, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.BindText(3, t.data, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.BindText(4, t.upper, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.BindText(5, t.body, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.BindText(6, t.plain, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = topic.Step(&row, zhp::kTitleWriteFailed);
      for (std::size_t c = 0; status == zbs::kOk && c < t.contexts.size(); ++c) {
        context.Reset();
        status = context.BindText(1, t.contexts[c], zhp::kTitleWriteFailed);
        if (status == zbs::kOk) status = context.BindInt(2, zhp::zhpContextHash(t.contexts[c]), zhp::kTitleWriteFailed);
        if (status == zbs::kOk) status = context.BindInt(3, number, zhp::kTitleWriteFailed);
        // The position keeps the order of the contexts; the first, at 0, is the one that gives the
        // topic's address.
        if (status == zbs::kOk) status = context.BindInt(4, static_cast<sqlite3_int64>(c), zhp::kTitleWriteFailed);
        if (status == zbs::kOk) status = context.Step(&row, zhp::kTitleWriteFailed);
      }
    }
  }
  {
    zhpStatement st;
    if (status == zbs::kOk) status = st.Prepare(db, "INSERT INTO media VALUES(?1, ?2)", zhp::kTitleWriteFailed);
    // The map yields the pictures in order of name, whatever order they were added in.
    for (const auto& [name, bytes] : m_media) {
      bool row = false;
      st.Reset();
      if (status == zbs::kOk) status = st.BindText(1, name, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.BindBlob(2, bytes, zhp::kTitleWriteFailed);
      if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleWriteFailed);
    }
  }
  // Nothing above inserts into search; 'rebuild' fills the index from the stored text, so it must
  // follow the topic rows. 'optimize' then merges the index into one structure. VACUUM cannot run
  // inside a transaction, hence after COMMIT.
  if (status == zbs::kOk)
    status = Exec(db, "INSERT INTO search(search) VALUES('rebuild'); INSERT INTO search(search) VALUES('optimize'); "
                      "COMMIT; VACUUM");
  // SQLite usually hands back a connection even when opening fails, so the close depends on db and
  // not on status. A failed close counts only if nothing failed earlier.
  if (db != nullptr && sqlite3_close(db) != SQLITE_OK && status == zbs::kOk) status = zhp::kTitleWriteFailed;
  if (status != zbs::kOk) m_problem = "cannot write " + path;
  return status;
}
