// Small help titles for the title tests: one made from hand-written SQL (not
// by our writer), one made by the writer, and a way to run SQL on a file.
#pragma once

#include <sqlite3.h>

#include <string>

#include "foundation/status.h"
#include "help/titles/zhpTitleWriter.h"
#include "tests/support/tempdir.h"

namespace helptitles_test {

// Runs SQL on the database at path (made when missing); true when it ran.
inline bool RunSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The hand-made title of tests/fixtures/help/handmade.sql, at dir/name.
inline std::string HandmadeTitle(const testsupport::TempDir& dir, const std::string& name = "hand.m13") {
  std::string sql = testsupport::TempDir::ReadFile(std::string(CALVARIN_TEST_DATA) + "/help/handmade.sql");
  std::string path = dir / name;
  if (sql.empty() || !RunSql(path, sql)) return "";
  return path;
}

// A topic with one context and its plain text as body.
inline zhpTopicSource Topic(const std::string& name, const std::string& context, const std::string& plain) {
  zhpTopicSource topic;
  topic.name = name;
  topic.contexts = {context};
  topic.body = "<p>" + plain + "</p>";
  topic.plain = plain;
  return topic;
}

}  // namespace helptitles_test
