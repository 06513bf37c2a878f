/*
 * Runs one SQLite statement at a time and turns each result code into a status. A caller goes from
 * Prepare through the Bind calls to Step, then reads columns with Text or Int while a row is
 * current; Reset readies the same statement for new values. The caller's `otherwise` names the
 * failures that have no status of their own here.
 */
#include "help/titles/zhpStatement.h"

#include "help/titles/status.h"

namespace zhp {

zbsStatus StatusOfSqlite(int rc, zbsStatus otherwise) {
  // The low byte is the primary code; the higher bits hold an extended one. For example 267
  // (SQLITE_CORRUPT_VTAB) & 0xFF is 11, SQLITE_CORRUPT.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return zbs::kOk;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      return kTitleDamaged;
    case SQLITE_CANTOPEN:
      return kTitleNotFound;
    case SQLITE_NOMEM:
      return zbs::kNoMemory;
    case SQLITE_TOOBIG:
      return kTextTooLong;
    case SQLITE_INTERRUPT:
      return kStopped;
    default:
      return otherwise;
  }
}

zhpStatement::~zhpStatement() { sqlite3_finalize(m_stmt); }

zbsStatus zhpStatement::Prepare(sqlite3* db, std::string_view sql, zbsStatus otherwise) {
  // Lets one object be prepared again; finalising null does nothing.
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  if (rc != SQLITE_OK) {
    // A statement over a missing table is what a title with other tables gives.
    if ((rc & 0xFF) == SQLITE_ERROR) return kBadSchema;
    return StatusOfSqlite(rc, otherwise);
  }
  return zbs::kOk;
}

zbsStatus zhpStatement::Step(bool* row, zbsStatus otherwise) {
  *row = false;
  int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) {
    *row = true;
    return zbs::kOk;
  }
  if (rc == SQLITE_DONE) return zbs::kOk;
  zbsStatus status = StatusOfSqlite(rc, otherwise);
  // Rows and the end were answered above, so success here would look like the end of the rows; it
  // becomes a failure instead.
  return status == zbs::kOk ? otherwise : status;
}

void zhpStatement::Reset() {
  sqlite3_reset(m_stmt);
  // sqlite3_reset keeps the bound values, so they are cleared separately.
  sqlite3_clear_bindings(m_stmt);
}

zbsStatus zhpStatement::BindText(int index, std::string_view text, zbsStatus otherwise) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text need not outlive this call.
  return StatusOfSqlite(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
                        otherwise);
}

zbsStatus zhpStatement::BindInt(int index, sqlite3_int64 value, zbsStatus otherwise) {
  return StatusOfSqlite(sqlite3_bind_int64(m_stmt, index, value), otherwise);
}

zbsStatus zhpStatement::BindBlob(int index, std::string_view bytes, zbsStatus otherwise) {
  return StatusOfSqlite(
      sqlite3_bind_blob(m_stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT), otherwise);
}

zbsStatus zhpStatement::Text(int column, std::size_t cap, std::string* out) const {
  out->clear();
  // A blob is fetched as it is, without conversion to text. The size is asked for afterwards,
  // because fetching text may convert the value and change its length.
  const void* bytes = sqlite3_column_type(m_stmt, column) == SQLITE_BLOB ? sqlite3_column_blob(m_stmt, column)
                                                                          : sqlite3_column_text(m_stmt, column);
  int size = sqlite3_column_bytes(m_stmt, column);
  if (size < 0 || static_cast<std::size_t>(size) > cap) return kTextTooLong;
  if (bytes == nullptr) {
    // SQL NULL and an empty blob also give a null pointer; with size 0 and no memory error they
    // count as an empty string.
    if (size != 0 || sqlite3_errcode(sqlite3_db_handle(m_stmt)) == SQLITE_NOMEM) return zbs::kNoMemory;
    return zbs::kOk;
  }
  out->assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
  return zbs::kOk;
}

}  // namespace zhp
