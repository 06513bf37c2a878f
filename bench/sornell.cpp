// The import from GnuCash books of 30,000 transactions in 20 tax-linked
// categories, written the way GnuCash 4.13 writes them (its SQLite schema
// and its XML, guids of 32 hexadecimal digits, dates of two-digit months
// and days, each transaction's "date-posted" slot, the accounts' tax slots
// and the book's tax type under "tax_US"), each read beside the least a
// reader of that file must do:
//
// - the SQLite book read through the bridge and an import session (open,
//   categories, transactions filed in the item tree) against a read of
//   every value of its four tables (accounts, transactions, splits, slots)
//   through SQLite's C API: the aim is 1.5 times at most;
// - the plain XML book read the same way against libxml2's parse of it
//   with the bridge's options: the aim is 1.5 times at most.
// Each pair runs in turns in one process and reports the ratio (x_least)
// of the threads' processor times.
//
// The read that follows a change of a category's line in the link sheet
// (the line written into the book, the book read again, the tree refiled)
// must stay within twice the first read of the XML book.
//
// The link sheet's tree list: expanding a category of 5,000 transactions
// (each row composed, measured into the columns and inserted below the
// category) against adding the same 5,000 rows to a plain owner-drawn list
// box. The first must stay within three times the second.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "scratch.h"
#include "import/engine/zimItemTree.h"
#include "import/zimBridgeDll.h"
#include "import/zimSornellSession.h"
#include "import/zimTreeList.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"

namespace {

constexpr int kTransactions = 30000;
constexpr int kCategories = 20;
// Lines of the personal schedule file the categories go to.
constexpr const char* kCodes[] = {"N460", "N287", "N286", "N521", "N276", "N283", "N280", "N273"};

// A guid as GnuCash makes them: 32 hexadecimal digits, in no order.
std::string Guid(const char* kind, int n) {
  std::uint64_t x = (static_cast<std::uint64_t>(static_cast<unsigned char>(kind[0])) << 32) ^ static_cast<std::uint64_t>(n);
  auto mix = [&x] {
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  char text[33];
  const unsigned long long a = mix(), b = mix();
  std::snprintf(text, sizeof text, "%016llx%016llx", a, b);
  return text;
}

// What the books hold: the categories and each transaction's date, payee,
// category and cents.
struct Entry {
  std::string date;  // "1998-03-07"
  std::string num, payee;
  int category;
  long cents;
};

std::vector<Entry> Entries() {
  std::vector<Entry> entries;
  entries.reserve(kTransactions);
  for (int t = 0; t < kTransactions; ++t) {
    char date[11];
    std::snprintf(date, sizeof date, "1998-%02d-%02d", 1 + t % 12, 1 + t % 28);
    entries.push_back(Entry{date, std::to_string(t), "Payee " + std::to_string(t % 500), t % kCategories, 100 + t % 9000});
  }
  return entries;
}

std::string CategoryName(int c) { return "Category " + std::to_string(c); }
const char* CategoryType(int c) { return c % 2 == 0 ? "INCOME" : "EXPENSE"; }
const char* CategoryCode(int c) { return kCodes[c % (sizeof kCodes / sizeof kCodes[0])]; }

// The XML book as GnuCash writes it, not compressed.
std::string XmlBook() {
  const std::string usd = "    <cmdty:space>CURRENCY</cmdty:space>\n    <cmdty:id>USD</cmdty:id>\n";
  auto slot = [](const std::string& indent, const std::string& key, const std::string& type, const std::string& value) {
    return indent + "<slot>\n" + indent + "  <slot:key>" + key + "</slot:key>\n" + indent + "  <slot:value type=\"" + type +
           "\">" + value + "</slot:value>\n" + indent + "</slot>\n";
  };
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<gnc-v2\n"
         "     xmlns:gnc=\"http://www.gnucash.org/XML/gnc\"\n     xmlns:act=\"http://www.gnucash.org/XML/act\"\n"
         "     xmlns:book=\"http://www.gnucash.org/XML/book\"\n     xmlns:cd=\"http://www.gnucash.org/XML/cd\"\n"
         "     xmlns:cmdty=\"http://www.gnucash.org/XML/cmdty\"\n     xmlns:slot=\"http://www.gnucash.org/XML/slot\"\n"
         "     xmlns:split=\"http://www.gnucash.org/XML/split\"\n     xmlns:trn=\"http://www.gnucash.org/XML/trn\"\n"
         "     xmlns:ts=\"http://www.gnucash.org/XML/ts\">\n"
         "<gnc:count-data cd:type=\"book\">1</gnc:count-data>\n<gnc:book version=\"2.0.0\">\n"
      << "<book:id type=\"guid\">" << Guid("b", 0) << "</book:id>\n<book:slots>\n"
      << "  <slot>\n    <slot:key>tax_US</slot:key>\n    <slot:value type=\"frame\">\n"
      << slot("      ", "name", "string", "Bench Household") << slot("      ", "type", "string", "F1040")
      << "    </slot:value>\n  </slot>\n</book:slots>\n"
      << "<gnc:count-data cd:type=\"commodity\">1</gnc:count-data>\n"
      << "<gnc:count-data cd:type=\"account\">" << kCategories + 2 << "</gnc:count-data>\n"
      << "<gnc:count-data cd:type=\"transaction\">" << kTransactions << "</gnc:count-data>\n"
      << "<gnc:commodity version=\"2.0.0\">\n  <cmdty:space>CURRENCY</cmdty:space>\n  <cmdty:id>USD</cmdty:id>\n"
         "  <cmdty:get_quotes/>\n  <cmdty:quote_source>currency</cmdty:quote_source>\n  <cmdty:quote_tz/>\n"
         "</gnc:commodity>\n";
  auto account = [&](const std::string& id, const std::string& name, const char* type, const char* code,
                     const std::string& parent) {
    out << "<gnc:account version=\"2.0.0\">\n  <act:name>" << name << "</act:name>\n  <act:id type=\"guid\">" << id
        << "</act:id>\n  <act:type>" << type << "</act:type>\n";
    if (parent.empty()) {
      out << "</gnc:account>\n";
      return;
    }
    out << "  <act:commodity>\n" << usd << "  </act:commodity>\n  <act:commodity-scu>100</act:commodity-scu>\n";
    if (code != nullptr)
      out << "  <act:slots>\n    <slot>\n      <slot:key>tax-US</slot:key>\n      <slot:value type=\"frame\">\n"
          << slot("        ", "code", "string", code) << "      </slot:value>\n    </slot>\n"
          << slot("    ", "tax-related", "string", "true") << "  </act:slots>\n";
    out << "  <act:parent type=\"guid\">" << parent << "</act:parent>\n</gnc:account>\n";
  };
  const std::string root = Guid("r", 0);
  account(root, "Root Account", "ROOT", nullptr, "");
  account(Guid("a", 0), "Checking", "BANK", nullptr, root);
  for (int c = 0; c < kCategories; ++c) account(Guid("a", c + 1), CategoryName(c), CategoryType(c), CategoryCode(c), root);
  int n = 0;
  for (const Entry& e : Entries()) {
    const std::string cents = std::to_string(e.cents);
    auto split = [&](const std::string& account, const std::string& value) {
      out << "    <trn:split>\n      <split:id type=\"guid\">" << Guid("s", n++)
          << "</split:id>\n      <split:reconciled-state>n</split:reconciled-state>\n      <split:value>" << value
          << "/100</split:value>\n      <split:quantity>" << value << "/100</split:quantity>\n"
          << "      <split:account type=\"guid\">" << account << "</split:account>\n    </trn:split>\n";
    };
    out << "<gnc:transaction version=\"2.0.0\">\n  <trn:id type=\"guid\">" << Guid("t", n)
        << "</trn:id>\n  <trn:currency>\n" << usd << "  </trn:currency>\n  <trn:num>" << e.num
        << "</trn:num>\n  <trn:date-posted>\n    <ts:date>" << e.date
        << " 10:59:00 +0000</ts:date>\n  </trn:date-posted>\n  <trn:date-entered>\n"
           "    <ts:date>1999-01-20 09:00:00 +0000</ts:date>\n  </trn:date-entered>\n  <trn:description>"
        << e.payee << "</trn:description>\n  <trn:slots>\n    <slot>\n      <slot:key>date-posted</slot:key>\n"
        << "      <slot:value type=\"gdate\">\n        <gdate>" << e.date
        << "</gdate>\n      </slot:value>\n    </slot>\n  </trn:slots>\n  <trn:splits>\n";
    split(Guid("a", 0), cents);
    split(Guid("a", e.category + 1), "-" + cents);
    out << "  </trn:splits>\n</gnc:transaction>\n";
  }
  out << "</gnc:book>\n</gnc-v2>\n\n<!-- Local variables: -->\n<!-- mode: xml        -->\n<!-- End:             -->\n";
  return out.str();
}

// The SQLite book as GnuCash 4.13 writes it: its schema's tables that the
// book uses, rows as its SQL backend fills them.
bool WriteSqliteBook(const std::string& path) {
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db,
                         "CREATE TABLE gnclock ( Hostname varchar(255), PID int );"
                         "CREATE TABLE versions(table_name text(50) PRIMARY KEY NOT NULL, table_version integer NOT NULL);"
                         "INSERT INTO versions VALUES('Gnucash', 4000013), ('Gnucash-Resave', 19920), ('books', 1),"
                         " ('commodities', 1), ('accounts', 1), ('transactions', 4), ('splits', 5), ('slots', 4),"
                         " ('lots', 2);"
                         "CREATE TABLE books(guid text(32) PRIMARY KEY NOT NULL, root_account_guid text(32) NOT NULL,"
                         " root_template_guid text(32) NOT NULL);"
                         "CREATE TABLE commodities(guid text(32) PRIMARY KEY NOT NULL, namespace text(2048) NOT NULL,"
                         " mnemonic text(2048) NOT NULL, fullname text(2048), cusip text(2048), fraction integer NOT NULL,"
                         " quote_flag integer NOT NULL, quote_source text(2048), quote_tz text(2048));"
                         "CREATE TABLE accounts(guid text(32) PRIMARY KEY NOT NULL, name text(2048) NOT NULL,"
                         " account_type text(2048) NOT NULL, commodity_guid text(32), commodity_scu integer NOT NULL,"
                         " non_std_scu integer NOT NULL, parent_guid text(32), code text(2048), description text(2048),"
                         " hidden integer, placeholder integer);"
                         "CREATE TABLE transactions(guid text(32) PRIMARY KEY NOT NULL, currency_guid text(32) NOT NULL,"
                         " num text(2048) NOT NULL, post_date text(19), enter_date text(19), description text(2048));"
                         "CREATE INDEX tx_post_date_index ON transactions(post_date);"
                         "CREATE TABLE splits(guid text(32) PRIMARY KEY NOT NULL, tx_guid text(32) NOT NULL,"
                         " account_guid text(32) NOT NULL, memo text(2048) NOT NULL, action text(2048) NOT NULL,"
                         " reconcile_state text(1) NOT NULL, reconcile_date text(19), value_num bigint NOT NULL,"
                         " value_denom bigint NOT NULL, quantity_num bigint NOT NULL, quantity_denom bigint NOT NULL,"
                         " lot_guid text(32));"
                         "CREATE INDEX splits_tx_guid_index ON splits(tx_guid);"
                         "CREATE INDEX splits_account_guid_index ON splits(account_guid);"
                         "CREATE TABLE slots(id integer PRIMARY KEY AUTOINCREMENT NOT NULL, obj_guid text(32) NOT NULL,"
                         " name text(4096) NOT NULL, slot_type integer NOT NULL, int64_val bigint, string_val text(4096),"
                         " double_val float8, timespec_val text(19), guid_val text(32), numeric_val_num bigint,"
                         " numeric_val_denom bigint, gdate_val text(8));"
                         "CREATE INDEX slots_guid_index ON slots(obj_guid);"
                         "CREATE TABLE lots(guid text(32) PRIMARY KEY NOT NULL, account_guid text(32),"
                         " is_closed integer NOT NULL);"
                         "BEGIN",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  auto run = [&](const char* sql, const std::vector<std::string>& args) {
    sqlite3_stmt* statement = nullptr;
    if (!ok || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      ok = false;
      return;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
  };
  const std::string book = Guid("b", 0), root = Guid("r", 0), usd = Guid("c", 0);
  run("INSERT INTO books VALUES(?1, ?2, ?3)", {book, root, Guid("r", 1)});
  run("INSERT INTO commodities VALUES(?1, 'CURRENCY', 'USD', 'US Dollar', '840', 100, 1, 'currency', '')", {usd});
  auto slot = [&](const std::string& object, const std::string& name, int type, const std::string& text,
                  const std::string& guid, const std::string& gdate) {
    run("INSERT INTO slots(obj_guid, name, slot_type, int64_val, string_val, timespec_val, guid_val, numeric_val_num,"
        " numeric_val_denom, gdate_val) VALUES(?1, ?2, ?3, 0, NULLIF(?4, ''), '1970-01-01 00:00:00', NULLIF(?5, ''), 0,"
        " 1, NULLIF(?6, ''))",
        {object, name, std::to_string(type), text, guid, gdate});
  };
  const std::string taxFrame = Guid("f", 0);
  slot(book, "tax_US", 9, "", taxFrame, "");
  slot(taxFrame, "tax_US/name", 4, "Bench Household", "", "");
  slot(taxFrame, "tax_US/type", 4, "F1040", "", "");
  run("INSERT INTO accounts VALUES(?1, 'Root Account', 'ROOT', NULL, 0, 0, NULL, '', '', 0, 0)", {root});
  run("INSERT INTO accounts VALUES(?1, 'Checking', 'BANK', ?2, 100, 0, ?3, '', '', 0, 0)", {Guid("a", 0), usd, root});
  for (int c = 0; c < kCategories; ++c) {
    const std::string id = Guid("a", c + 1), frame = Guid("f", c + 1);
    run("INSERT INTO accounts VALUES(?1, ?2, ?3, ?4, 100, 0, ?5, '', '', 0, 0)",
        {id, CategoryName(c), CategoryType(c), usd, root});
    slot(id, "tax-US", 9, "", frame, "");
    slot(frame, "tax-US/code", 4, CategoryCode(c), "", "");
    slot(id, "tax-related", 4, "true", "", "");
  }
  int n = 0;
  for (const Entry& e : Entries()) {
    const std::string id = Guid("t", n), cents = std::to_string(e.cents), day = e.date.substr(0, 4) + e.date.substr(5, 2) + e.date.substr(8, 2);
    run("INSERT INTO transactions VALUES(?1, ?2, ?3, ?4, '1999-01-20 09:00:00', ?5)",
        {id, usd, e.num, e.date + " 10:59:00", e.payee});
    slot(id, "date-posted", 10, "", "", day);
    const char* sql =
        "INSERT INTO splits VALUES(?1, ?2, ?3, '', '', 'n', '1970-01-01 00:00:00', ?4, 100, ?4, 100, NULL)";
    run(sql, {Guid("s", n++), id, Guid("a", 0), cents});
    run(sql, {Guid("s", n++), id, Guid("a", e.category + 1), "-" + cents});
    if (!ok) break;
  }
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The books, written once into the scratch folder.
const std::string& XmlBookPath() {
  static const std::string path = [] {
    const std::string file = bench::ScratchFolder() + "/large.gnucash";
    std::ofstream(file, std::ios::binary) << XmlBook();
    return file;
  }();
  return path;
}
const std::string& SqliteBookPath() {
  static const std::string path = [] {
    const std::string file = bench::ScratchFolder() + "/large.sqlite.gnucash";
    return WriteSqliteBook(file) ? file : std::string();
  }();
  return path;
}

// The program's texts, the bridge beside the program and a finance.ini of
// the run's own.
void Environment() {
  static const bool ready = [] {
    afxSetResourceHandle(LoadResourceModule(PROGRAM_RES));
    wsSetLibraryDirectory(BRIDGE_DIR);
    setenv("CALVARIN_FINANCE_INI", (bench::ScratchFolder() + "/finance.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", bench::ScratchFolder().c_str(), 1);
    return true;
  }();
  (void)ready;
}

std::unique_ptr<zimSornellSession> Open() {
  auto session = std::make_unique<zimSornellSession>(std::make_unique<zimBridgeDll>("OTTRAN98.DLL"),
                                                     zimSornellSession::kPersonal, "1040", 7);
  session->SetScheduleFolder(IMPORT_DATA_DIR);
  return session;
}

// The book read through an import session: opened, its categories and the
// transactions of the session's dates filed in the item tree; the leaves
// filed, or -1 when the book was not read.
long ReadThroughSession(const std::string& book) {
  std::unique_ptr<zimSornellSession> session = Open();
  if (session->OpenDataFile(book) != 0 || !session->LoadAll()) return -1;
  long leaves = 0;
  session->GetTree().Walk([&](const zimTreeNode& node) { leaves += node.item.kind == zimImportItem::kLeaf; });
  session->End();
  return leaves;
}

// Every value of the SQLite book's four tables, read through SQLite's C
// API: what any reader of the book must do.
bool ReadTables(const std::string& book) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  std::size_t bytes = 0;
  bool read = true;
  for (const char* sql : {"SELECT * FROM accounts", "SELECT * FROM transactions", "SELECT * FROM splits",
                          "SELECT * FROM slots"}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      read = false;
      break;
    }
    while (sqlite3_step(statement) == SQLITE_ROW)
      for (int column = 0, columns = sqlite3_column_count(statement); column < columns; ++column) {
        if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
          bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, column) & 1);
        } else if (const unsigned char* text = sqlite3_column_text(statement, column)) {
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) + text[0];
        }
      }
    sqlite3_finalize(statement);
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_close(db);
  return read;
}

// libxml2's parse of the plain XML book into its tree, from the file, with
// the bridge's options, and the tree freed.
bool ParseXml(const std::string& book) {
  std::ifstream in(book, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "book.gnucash", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  benchmark::DoNotOptimize(doc);
  xmlFreeDoc(doc);
  return doc != nullptr;
}

// The thread's processor time in seconds (its system time included): a
// loaded machine's other work does not count.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The book read through the session in turns with the least a reader of
// it must do, in one process, after one untimed run of each: the
// iteration's time is the session's, and "x_least" the session's time
// over the other's.
template <class Least>
void ReadBook(benchmark::State& state, const std::string& book, Least least) {
  Environment();
  if (book.empty() || ReadThroughSession(book) != kTransactions || !least(book)) {
    state.SkipWithError("the book was not read, or not every transaction was filed");
    return;
  }
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    const long leaves = ReadThroughSession(book);
    const double t1 = CpuSeconds();
    const bool read = least(book);
    const double t2 = CpuSeconds();
    if (leaves != kTransactions || !read) {
      state.SkipWithError("the book was not read");
      break;
    }
    ours += t1 - t0;
    theirs += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["x_least"] = theirs > 0 ? ours / theirs : 0;
}

void BM_SqliteBookRead(benchmark::State& state) { ReadBook(state, SqliteBookPath(), ReadTables); }
BENCHMARK(BM_SqliteBookRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_XmlBookRead(benchmark::State& state) { ReadBook(state, XmlBookPath(), ParseXml); }
BENCHMARK(BM_XmlBookRead)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_ReadAfterRelink(benchmark::State& state) {
  Environment();
  const std::string& book = XmlBookPath();
  std::unique_ptr<zimSornellSession> session = Open();
  if (session->OpenDataFile(book) != 0 || !session->LoadAll()) state.SkipWithError("the book was not read");
  std::uint16_t category = 0;
  for (const zimImportCategory& found : session->GetCategories())
    if (found.name == "Category 3") category = found.number;
  bool other = false;
  for (auto _ : state) {
    other = !other;
    (void)session->SetCategoryTaxLine(category, other ? 280 : 521);  // the refresh shows what the book took
    if (!session->Refresh()) state.SkipWithError("the book was not read again");
    benchmark::DoNotOptimize(session->GetTree().GetTopLevel().size());
  }
  session->End();
}
BENCHMARK(BM_ReadAfterRelink)->Unit(benchmark::kMillisecond);

constexpr int kExpandedRows = 5000;

// A category of 5,000 transactions, and a window for the lists.
struct ListSetup {
  ListSetup() {
    Environment();
    wgInstallWindowDCs();
    wxRegisterControls();
    zbsStatus status = 0;
    for (int i = 0; i < kExpandedRows; ++i) {
      zimImportItem item;
      item.name = "Payee " + std::to_string(i);
      item.amount = 100 + i % 9000;
      item.category = 5000;
      item.line = 280;
      item.lineText = "Cash charity contributions";
      item.formText = "Schedule A";
      (void)tree.AddItem(&status, item);  // every item has an amount
    }
    (void)parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 300}, nullptr, 0);
  }
  zimItemTree tree{0};
  afxWnd parent;
};
ListSetup& Lists() {
  static ListSetup setup;
  return setup;
}

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY;

void BM_ExpandCategory(benchmark::State& state) {
  ListSetup& setup = Lists();
  const zimTreeNode* category = *setup.tree.GetTopLevel().begin();
  for (auto _ : state) {
    state.PauseTiming();
    zimTreeListBox list(nullptr);
    (void)list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 680, 280}, setup.parent.m_hWnd, 1000);
    (void)list.AddRow("Gifts", kZimCategoryImage + 1, 0, category);
    state.ResumeTiming();
    const int added = list.ExpandRow(0, [](const zimTreeNode&) { return true; },
                                     [](const zimTreeNode& node) { return zimComposeRow(node, "Gifts", false, nullptr); });
    if (added != kExpandedRows) state.SkipWithError("the category did not expand");
    state.PauseTiming();
    list.DestroyWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ExpandCategory)->Unit(benchmark::kMillisecond);

// The same rows' texts in a plain owner-drawn list: each row's item its
// text, added at the end with redrawing off.
void BM_PlainOwnerDrawnList(benchmark::State& state) {
  ListSetup& setup = Lists();
  const zimTreeNode* category = *setup.tree.GetTopLevel().begin();
  for (auto _ : state) {
    state.PauseTiming();
    afxListBox list;
    (void)list.CreateEx(0, "LISTBOX", "", kListStyle, RECT{0, 0, 680, 280}, setup.parent.m_hWnd, 1000);
    std::vector<std::string> texts;
    texts.reserve(kExpandedRows);
    state.ResumeTiming();
    list.SendMessage(WM_SETREDRAW, 0);
    for (const zimTreeNode* node : *category->GetChildren()) {
      texts.push_back(zimComposeRow(*node, "Gifts", false, nullptr).text);
      list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts.back().c_str()));
    }
    list.SendMessage(WM_SETREDRAW, 1);
    ::InvalidateRect(list.GetSafeHwnd(), nullptr, TRUE);
    if (list.GetCount() != kExpandedRows) state.SkipWithError("the rows were not added");
    state.PauseTiming();
    list.DestroyWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainOwnerDrawnList)->Unit(benchmark::kMillisecond);

}  // namespace
