// zhpStatement: the few SQLite helpers the title reader, writer and query share:
// a statement that finalises itself, SQLite result codes as our statuses, and
// bounded text columns.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/status.h"

namespace zhp {

// The status of an SQLite result code: damage (corrupt, not a database, a
// bad format) kTitleDamaged, a missing file kTitleNotFound, memory
// zbs::kNoMemory, an over-long value kTextTooLong, an interrupted statement
// kStopped, anything else
// `otherwise`. SQLITE_OK, SQLITE_ROW and SQLITE_DONE are success.
zbsStatus StatusOfSqlite(int rc, zbsStatus otherwise);

class zhpStatement {
 public:
  zhpStatement() = default;
  ~zhpStatement();
  zhpStatement(const zhpStatement&) = delete;
  zhpStatement& operator=(const zhpStatement&) = delete;

  // Prepares one statement; `otherwise` is the status of failures that are
  // not damage.
  ZBS_NODISCARD zbsStatus Prepare(sqlite3* db, std::string_view sql, zbsStatus otherwise);
  // Steps once: *row is true when a row came.
  ZBS_NODISCARD zbsStatus Step(bool* row, zbsStatus otherwise);
  void Reset();
  sqlite3_stmt* get() const { return m_stmt; }

  ZBS_NODISCARD zbsStatus BindText(int index, std::string_view text, zbsStatus otherwise);
  ZBS_NODISCARD zbsStatus BindInt(int index, sqlite3_int64 value, zbsStatus otherwise);
  ZBS_NODISCARD zbsStatus BindBlob(int index, std::string_view bytes, zbsStatus otherwise);

  // A text or blob column of the current row, refused with kTextTooLong
  // when it is longer than `cap` bytes.
  ZBS_NODISCARD zbsStatus Text(int column, std::size_t cap, std::string* out) const;
  sqlite3_int64 Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

 private:
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace zhp
