// Help titles: opening one (open, schema check, caption and information
// lists) against a plain read of the same file, and a query with its topic
// list against the same full-text statement run with SQLite alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scratch.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleQuery.h"
#include "help/titles/zhpTitleWriter.h"

namespace {

// A title of 400 topics of about 1 KB; 51 of them say "refund".
const std::string& Title() {
  static const std::string path = [] {
    std::string file = bench::ScratchFolder() + "/bench.m13";
    zhpTitleWriter writer;
    (void)writer.SetCaption("Benchmark Title");  // a short caption: always within the limit
    (void)writer.SetContents("t0");              // a plain name of the first topic
    for (int i = 0; i < 8; ++i) (void)writer.AddEntry("entry" + std::to_string(i) + ".x \"Entry\"");  // short texts
    for (int i = 0; i < 400; ++i) {
      zhpTopicSource topic;
      topic.name = "Topic " + std::to_string(i);
      topic.contexts = {"t" + std::to_string(i)};
      std::string text;
      while (text.size() < 1000) text += "wages salaries tips interest dividends deduction exemption credit ";
      if (i % 7 == 0 && i / 7 < 51) text += "refund ";
      topic.plain = text;
      topic.body = "<p>" + text + "</p>";
      if (writer.AddTopic(topic, nullptr) != 0) std::abort();
    }
    if (writer.Write(file) != 0) std::abort();
    return file;
  }();
  return path;
}

void PlainRead(benchmark::State& state) {
  const std::string& path = Title();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) std::abort();
    std::fseek(file, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(PlainRead);

void OpenTitle(benchmark::State& state) {
  const std::string& path = Title();
  for (auto _ : state) {
    zhpTitleFile title;
    if (title.Open(path) != 0) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(title.Caption().data());
  }
}
BENCHMARK(OpenTitle);

void SqliteQuery(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(("file:" + Title() + "?mode=ro&immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                  nullptr);
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid FROM search WHERE search MATCH ?1 ORDER BY rowid", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "\"refund\"", -1, SQLITE_STATIC);
    std::vector<int> topics;
    while (sqlite3_step(st) == SQLITE_ROW) topics.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(topics.data());
  }
  sqlite3_close(db);
}
BENCHMARK(SqliteQuery);

void TitleQuery(benchmark::State& state) {
  zhpTitleFile title;
  if (title.Open(Title()) != 0) std::abort();
  for (auto _ : state) {
    zhpTitleQuery query(title);
    if (query.Run("refund", false, 0) != 25080) state.SkipWithError("expected 51 topics");
    benchmark::DoNotOptimize(query.Topics().data());
  }
}
BENCHMARK(TitleQuery);

}  // namespace
