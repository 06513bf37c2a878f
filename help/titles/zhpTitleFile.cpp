/*
 * Opens a title file read-only, checks it, and answers lookups of topics, contexts and pictures.
 * Open runs the header check, then the table check, then loads the caption and information lists
 * into members; a failure at any of these steps closes the title again. The later reads each
 * prepare their own statement on the shared connection and pass a status from step to step, so the
 * first failure skips the rest. Addresses come from the hash column of the context table, where
 * position 0 marks the context that speaks for its topic.
 */
#include "help/titles/zhpTitleFile.h"

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "help/titles/status.h"
#include "help/titles/zhpStatement.h"
#include "help/titles/schema.h"

namespace {

using zhp::zhpStatement;

// file: URI of a path, every byte but the unreserved ones escaped.
std::string FileUri(const std::string& path) {
  // The name is parsed as a URI, where '?', '#' and '%' in a path would otherwise be taken as
  // syntax. '/' stays plain to keep the folders apart.
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (char c : path) {
    // Through a signed char, a byte above 127 would be negative and index outside kHex.
    unsigned char byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                 byte == '/' || byte == '.' || byte == '_' || byte == '-' || byte == '~';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      // High half first: a space, 0x20, becomes "%20", and the byte 0xC3 becomes "%C3".
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  // immutable=1 makes SQLite skip locking and change detection, so the file must not be altered
  // while a title is open on it.
  return uri + "?mode=ro&immutable=1";
}

// SQLite's own file layer takes paths of at most 512 bytes, a limit of its
// build and not of the system: titles open through a copy of that layer
// that takes any path the system does. Null when it cannot be registered
// (the default layer then serves).
const char* LongPathVfs() {
  // The lambda runs once, on the first call, and its answer is kept; a null answer is not tried
  // again.
  static const char* const name = []() -> const char* {
    // Static because SQLite keeps the pointer to a registered layer, not a copy.
    static sqlite3_vfs vfs{};
    const sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (base == nullptr) return nullptr;
    vfs = *base;
    // pNext is the link of SQLite's own list of layers; the copied value belongs to the base
    // layer's place in it.
    vfs.pNext = nullptr;
    vfs.zName = "calvarin-titles";
    // Only ever raised: a base layer that already takes longer paths keeps its limit.
    if (vfs.mxPathname < PATH_MAX) vfs.mxPathname = PATH_MAX;
    // The 0 registers the copy without making it the default, so other databases in the program
    // keep their layer.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
  }();
  return name;
}

// One integer from a pragma.
zbsStatus PragmaInt(sqlite3* db, const char* sql, sqlite3_int64* value) {
  // Leaves *value alone on failure. This is also where a file that is no database shows up:
  // SQLITE_NOTADB becomes kTitleDamaged, not kNotATitle.
  zhpStatement st;
  zbsStatus status = st.Prepare(db, sql, zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kTitleDamaged;
  if (status == zbs::kOk) *value = st.Int(0);
  return status;
}

// substr stops at the end of the text, so a text shorter than the head compares unequal.
bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

zhpTitleFile::~zhpTitleFile() { Close(); }

void zhpTitleFile::SetProgress(std::function<bool()> stop) {
  m_stop = std::move(stop);
  if (m_db == nullptr) return;
  if (!m_stop) {
    // An empty std::function throws when called, so the handler has to go along with it.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    return;
  }
  // SQLite calls back about every 64 virtual machine instructions; a non-zero answer ends the
  // statement with SQLITE_INTERRUPT, which StatusOfSqlite turns into kStopped. The handler holds
  // `this`, which stays valid because the class cannot be copied and closes the database in its
  // destructor.
  sqlite3_progress_handler(
      m_db, 64, [](void* self) { return static_cast<zhpTitleFile*>(self)->m_stop() ? 1 : 0; }, this);
}

void zhpTitleFile::Close() {
  // sqlite3_open_v2 usually hands back a connection even when it fails, so this also frees the one
  // of a failed Open. The _v2 form puts off the real closing until statements still alive on the
  // connection are finalised.
  if (m_db != nullptr) sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_stop = nullptr;
  m_caption.clear();
  m_contents.clear();
  m_entries.clear();
  m_values.clear();
}

zbsStatus zhpTitleFile::Open(const std::string& path) {
  if (m_db != nullptr) return zhp::kAlreadyOpen;
  std::error_code error;
  // The error_code forms report failure without throwing. A folder or device at the path counts as
  // not found, while a symbolic link to a regular file passes.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return zhp::kTitleNotFound;

  // The file layer reads its own buffers of 512 bytes for the working
  // folder and the targets of symbolic links: it is given the path with
  // neither.
  std::filesystem::path whole = std::filesystem::canonical(path, error);
  if (error) return zhp::kTitleNotFound;
  // SQLITE_OPEN_NOMUTEX leaves out the connection's lock, so one title must not be used by two
  // threads at the same time. If LongPathVfs gives null, SQLite picks its default layer.
  int rc = sqlite3_open_v2(FileUri(whole.string()).c_str(), &m_db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, LongPathVfs());
  // A file that exists but cannot be opened, for want of permission for example, gives
  // SQLITE_CANTOPEN and so kTitleNotFound.
  zbsStatus status = zhp::StatusOfSqlite(rc, zhp::kTitleReadFailed);
  if (status == zbs::kOk && m_db == nullptr) status = zbs::kNoMemory;
  if (status == zbs::kOk) {
    // The file is outside input: no schema-borne functions or views, no
    // extensions, and writes to the schema refused.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // No value larger than the largest thing a title holds is ever loaded.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, static_cast<int>(zhp::kMaxMediaBytes + 1));
    // The settings and the limit above come first because this runs the first statements on the
    // file.
    status = CheckHeader();
  }
  // ReadTitleRow and ReadInfo name tables and columns that only this check has confirmed, so it
  // goes before them.
  if (status == zbs::kOk) status = CheckSchema();
  if (status == zbs::kOk) status = ReadTitleRow();
  if (status == zbs::kOk) status = ReadInfo();
  // Also drops what the read steps had already put into the members, such as a caption read before
  // a bad information row.
  if (status != zbs::kOk) Close();
  return status;
}

zbsStatus zhpTitleFile::CheckHeader() const {
  sqlite3_int64 id = 0;
  sqlite3_int64 version = 0;
  zbsStatus status = PragmaInt(m_db, "PRAGMA application_id", &id);
  // The id is judged before the version, since another application's version number means nothing
  // here. An empty file reads as a database with id 0 and ends here.
  if (status == zbs::kOk && id != zhp::kApplicationId) status = zhp::kNotATitle;
  if (status == zbs::kOk) status = PragmaInt(m_db, "PRAGMA user_version", &version);
  if (status == zbs::kOk && version > zhp::kTitleVersion) status = zhp::kTitleTooNew;
  // 0 is what a database gives whose version was never set. With kTitleVersion at 1, version 2 is
  // too new, 0 is no title, and only 1 passes.
  if (status == zbs::kOk && version < 1) status = zhp::kNotATitle;
  return status;
}

zbsStatus zhpTitleFile::CheckSchema() const {
  zhpStatement st;
  zbsStatus status = st.Prepare(m_db, "SELECT type, name, sql FROM sqlite_schema", zhp::kTitleReadFailed);
  constexpr std::size_t kTables = std::size(zhp::kTitleTables);
  // One flag per expected table, used both to refuse a second entry of the same name and to find
  // tables that are absent.
  bool seen[kTables] = {};
  std::string type;
  std::string name;
  std::string sql;
  bool row = true;
  while (status == zbs::kOk) {
    status = st.Step(&row, zhp::kTitleReadFailed);
    if (status != zbs::kOk || !row) break;
    status = st.Text(0, zhp::kMaxNameBytes, &type);
    if (status == zbs::kOk) status = st.Text(1, zhp::kMaxNameBytes, &name);
    if (status == zbs::kOk) status = st.Text(2, 4096, &sql);
    // A statement longer than the cap cannot equal one of ours, so it is a schema mismatch and not
    // an over-long text of the title.
    if (status == zhp::kTextTooLong) status = zhp::kBadSchema;
    if (status != zbs::kOk) break;
    bool known = false;
    for (std::size_t i = 0; i < kTables; ++i) {
      if (name != zhp::kTitleTables[i].name) continue;
      // Type and statement must match exactly, down to the spacing. A view named "topic" or a
      // table with one more column stays unknown and ends the check with kBadSchema, so any change
      // to kTitleTables makes existing files unreadable unless this comparison learns the older
      // text.
      known = type == "table" && sql == zhp::kTitleTables[i].sql && !seen[i];
      seen[i] = true;
    }
    // The full-text index's own tables and the indexes of primary keys.
    if (!known && type == "table" && StartsWith(name, "search_")) known = true;
    // SQLite stores NULL as the statement of an automatic index, which Text gives as an empty
    // string. An index made by CREATE INDEX has a statement and is refused.
    if (!known && type == "index" && StartsWith(name, "sqlite_autoindex_") && sql.empty()) known = true;
    if (!known) status = zhp::kBadSchema;
  }
  // The loop above refuses what is extra; this one refuses what is absent.
  for (std::size_t i = 0; status == zbs::kOk && i < kTables; ++i) {
    if (!seen[i]) status = zhp::kBadSchema;
  }
  return status;
}

zbsStatus zhpTitleFile::ReadTitleRow() {
  zhpStatement st;
  zbsStatus status = st.Prepare(m_db, "SELECT caption, contents FROM title", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kTitleDamaged;
  if (status == zbs::kOk) status = st.Text(0, zhp::kMaxNameBytes, &m_caption);
  if (status == zbs::kOk) status = st.Text(1, zhp::kMaxNameBytes, &m_contents);
  // One row only.
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  // The second step must find no row; two title rows would leave the caption to chance.
  if (status == zbs::kOk && row) status = zhp::kTitleDamaged;
  return status;
}

zbsStatus zhpTitleFile::ReadInfo() {
  zhpStatement st;
  zbsStatus status =
      st.Prepare(m_db, "SELECT list, value, text FROM info ORDER BY list, position", zhp::kTitleReadFailed);
  bool row = true;
  std::string text;
  while (status == zbs::kOk) {
    status = st.Step(&row, zhp::kTitleReadFailed);
    if (status != zbs::kOk || !row) break;
    status = st.Text(2, zhp::kMaxNameBytes, &text);
    if (status != zbs::kOk) break;
    sqlite3_int64 list = st.Int(0);
    sqlite3_int64 value = st.Int(1);
    // List 13 uses only the text and ignores the value. List 14 needs a non-zero value that fits
    // 32 bits, so a row with list 14 and value 0, or with list 15, makes the title damaged.
    if (list == zhp::kEntryList) {
      // Moving the text out is fine, because Text clears and refills it for the next row.
      m_entries.push_back(std::move(text));
    } else if (list == zhp::kValueList && value != 0 && value >= INT32_MIN && value <= INT32_MAX) {
      m_values.push_back(zhpInfoValue{static_cast<std::int32_t>(value), std::move(text)});
    } else {
      status = zhp::kTitleDamaged;
    }
  }
  return status;
}

zbsStatus zhpTitleFile::ContentsAddress(std::uint32_t* address) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  if (m_contents.empty()) return zhp::kNoContents;
  zbsStatus status = ContextAddress(m_contents, address);
  // A contents name that matches no context is reported like an absent one, so callers have a
  // single case to handle.
  return status == zhp::kNoContext ? zhp::kNoContents : status;
}

zbsStatus zhpTitleFile::ContextAddress(std::string_view context, std::uint32_t* address) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  // The name column is declared NOCASE, so this comparison ignores ASCII case without folding the
  // argument.
  zbsStatus status = st.Prepare(m_db, "SELECT hash FROM context WHERE name = ?1", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.BindText(1, context, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoContext;
  // The hash is read as stored, not computed again. SQLite integers are signed 64-bit, so the
  // upper half of the 32-bit range comes back positive and the cast keeps it whole.
  if (status == zbs::kOk) *address = static_cast<std::uint32_t>(st.Int(0));
  return status;
}

zbsStatus zhpTitleFile::TopicOfAddress(std::uint32_t address, std::int32_t* number) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  zbsStatus status = st.Prepare(m_db, "SELECT topic FROM context WHERE hash = ?1", zhp::kTitleReadFailed);
  bool row = false;
  // The unsigned address widens without a sign: 0xFFFFFFFF is bound as 4294967295, not -1,
  // matching how hashes are read back. The column is UNIQUE, so at most one row answers.
  if (status == zbs::kOk) status = st.BindInt(1, address, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoTopic;
  if (status == zbs::kOk) *number = static_cast<std::int32_t>(st.Int(0));
  return status;
}

zbsStatus zhpTitleFile::TopicAddress(std::int32_t number, std::uint32_t* address) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  zbsStatus status =
      st.Prepare(m_db, "SELECT hash FROM context WHERE topic = ?1 AND position = 0", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.BindInt(1, number, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoTopic;
  if (status == zbs::kOk) *address = static_cast<std::uint32_t>(st.Int(0));
  return status;
}

zbsStatus zhpTitleFile::TopicName(std::int32_t number, std::string* name) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  zbsStatus status = st.Prepare(m_db, "SELECT name FROM topic WHERE number = ?1", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.BindInt(1, number, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoTopic;
  if (status == zbs::kOk) status = st.Text(0, zhp::kMaxNameBytes, name);
  return status;
}

zbsStatus zhpTitleFile::TopicContext(std::int32_t number, std::string* context) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  zbsStatus status =
      st.Prepare(m_db, "SELECT name FROM context WHERE topic = ?1 AND position = 0", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.BindInt(1, number, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoTopic;
  if (status == zbs::kOk) status = st.Text(0, zhp::kMaxNameBytes, context);
  return status;
}

zbsStatus zhpTitleFile::ReadTopicIndex(std::vector<zhpTopicEntry>* entries) const {
  // Cleared before the open check, so a closed title also leaves an empty list.
  entries->clear();
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  // The LEFT JOIN keeps topics that have no first context; an inner join would drop them from the
  // list.
  zbsStatus status = st.Prepare(m_db,
                                "SELECT topic.number, topic.name, context.hash FROM topic LEFT JOIN context "
                                "ON context.topic = topic.number AND context.position = 0 ORDER BY topic.number",
                                zhp::kTitleReadFailed);
  bool row = true;
  while (status == zbs::kOk) {
    status = st.Step(&row, zhp::kTitleReadFailed);
    if (status != zbs::kOk || !row) break;
    zhpTopicEntry entry;
    sqlite3_int64 number = st.Int(0);
    if (number < 1 || number > INT32_MAX) {
      status = zhp::kTitleDamaged;
      break;
    }
    entry.number = static_cast<std::int32_t>(number);
    status = st.Text(1, zhp::kMaxNameBytes, &entry.name);
    // Int gives 0 for NULL, which would pass for a real address; skipping it leaves the entry's
    // default, kNoAddress.
    if (sqlite3_column_type(st.get(), 2) != SQLITE_NULL) entry.address = static_cast<std::uint32_t>(st.Int(2));
    if (status == zbs::kOk) entries->push_back(std::move(entry));
  }
  // All or nothing: a failure midway discards the entries already collected.
  if (status != zbs::kOk) entries->clear();
  return status;
}

zbsStatus zhpTitleFile::ReadTopic(std::int32_t number, zhpTopic* topic) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  zbsStatus status = st.Prepare(m_db, "SELECT name, data, upper, body, plain FROM topic WHERE number = ?1",
                                zhp::kTitleReadFailed);
  bool row = false;
  // Filled aside and moved out only at the end, so a failed read leaves the caller's topic as it
  // was.
  zhpTopic read;
  read.number = number;
  if (status == zbs::kOk) status = st.BindInt(1, number, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoTopic;
  if (status == zbs::kOk) status = st.Text(0, zhp::kMaxNameBytes, &read.name);
  if (status == zbs::kOk) status = st.Text(1, zhp::kMaxTopicBytes, &read.data);
  if (status == zbs::kOk) status = st.Text(2, zhp::kMaxTopicBytes, &read.upper);
  if (status == zbs::kOk) status = st.Text(3, zhp::kMaxTopicBytes, &read.body);
  if (status == zbs::kOk) status = st.Text(4, zhp::kMaxTopicBytes, &read.plain);
  if (status == zbs::kOk) status = TopicAddress(number, &read.address);
  // A topic without a context cannot be reached: the title is damaged.
  if (status == zhp::kNoTopic && row) status = zhp::kTitleDamaged;
  if (status == zbs::kOk) *topic = std::move(read);
  return status;
}

zbsStatus zhpTitleFile::TopicRange(std::int32_t* first, std::int32_t* last) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  // An aggregate without GROUP BY gives one row even over an empty table. Its values are then
  // NULL, which Int reads as 0 and 0.
  zbsStatus status = st.Prepare(m_db, "SELECT min(number), max(number) FROM topic", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kTitleDamaged;
  if (status == zbs::kOk) {
    sqlite3_int64 low = st.Int(0);
    sqlite3_int64 high = st.Int(1);
    // 0 is let through as the lower bound for the sake of that empty case.
    if (low < 0 || high > INT32_MAX || low > high) status = zhp::kTitleDamaged;
    *first = static_cast<std::int32_t>(low);
    *last = static_cast<std::int32_t>(high);
  }
  return status;
}

zbsStatus zhpTitleFile::ReadMedia(std::string_view name, std::string* bytes) const {
  if (m_db == nullptr) return zhp::kNotOpen;
  zhpStatement st;
  // The media name has no NOCASE, so a picture's name must match in case, unlike a context name.
  zbsStatus status = st.Prepare(m_db, "SELECT data FROM media WHERE name = ?1", zhp::kTitleReadFailed);
  bool row = false;
  if (status == zbs::kOk) status = st.BindText(1, name, zhp::kTitleReadFailed);
  if (status == zbs::kOk) status = st.Step(&row, zhp::kTitleReadFailed);
  if (status == zbs::kOk && !row) status = zhp::kNoMedia;
  // Text takes the blob by its length, so zero bytes inside a picture are kept.
  if (status == zbs::kOk) status = st.Text(0, zhp::kMaxMediaBytes, bytes);
  return status;
}
