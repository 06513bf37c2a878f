// The finance bridge library over GnuCash books, through the program's
// binding and an import session: the binding's names and code shifts, the
// books' categories and transactions as the session reads them (XML book,
// compressed or not, and SQLite book), damaged and foreign books, the
// journal of the entries' arguments, the INI dates and the schedule files.
// The books are written here by hand.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/zimLinkApplier.h"
#include "import/engine/zimSornellImport.h"
#include "import/status.h"
#include "import/zimBridgeDll.h"
#include "import/zimSornellSession.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfFieldBinding.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "tests/support/calculated_return.h"
#include "tests/support/library_return.h"
#include "tests/support/product_texts.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<gnc-v2 xmlns:gnc=\"http://www.gnucash.org/XML/gnc\" xmlns:act=\"http://www.gnucash.org/XML/act\"\n"
    " xmlns:book=\"http://www.gnucash.org/XML/book\" xmlns:cmdty=\"http://www.gnucash.org/XML/cmdty\"\n"
    " xmlns:slot=\"http://www.gnucash.org/XML/slot\" xmlns:split=\"http://www.gnucash.org/XML/split\"\n"
    " xmlns:trn=\"http://www.gnucash.org/XML/trn\" xmlns:ts=\"http://www.gnucash.org/XML/ts\">\n";

std::string Account(const char* id, const char* name, const char* type, const char* parent, const char* code = nullptr,
                    int copy = 0) {
  std::string text = std::string("<gnc:account version=\"2.0.0\"><act:name>") + name + "</act:name><act:id type=\"guid\">" +
                     id + "</act:id><act:type>" + type +
                     "</act:type><act:commodity><cmdty:space>CURRENCY</cmdty:space><cmdty:id>USD</cmdty:id></act:commodity>";
  if (code != nullptr) {
    text += std::string("<act:slots><slot><slot:key>tax-related</slot:key><slot:value type=\"integer\">1</slot:value>"
                        "</slot><slot><slot:key>tax-US</slot:key><slot:value type=\"frame\"><slot><slot:key>code</slot:key>"
                        "<slot:value type=\"string\">") +
            code + "</slot:value></slot>";
    if (copy != 0)
      text += "<slot><slot:key>copy-number</slot:key><slot:value type=\"integer\">" + std::to_string(copy) +
              "</slot:value></slot>";
    text += "</slot:value></slot></act:slots>";
  }
  if (parent != nullptr) text += std::string("<act:parent type=\"guid\">") + parent + "</act:parent>";
  return text + "</gnc:account>\n";
}

// A transaction of two splits: `cents` into the first account, out of the
// second.
std::string Transaction(const char* date, const char* num, const char* description, const char* to, const char* from,
                        long cents, const char* memo = "") {
  const std::string in = std::to_string(cents) + "/100", out = std::to_string(-cents) + "/100";
  return std::string("<gnc:transaction version=\"2.0.0\"><trn:num>") + num +
         "</trn:num><trn:date-posted><ts:date>" + date + " 10:59:00 +0000</ts:date></trn:date-posted><trn:description>" +
         description + "</trn:description><trn:splits><trn:split><split:value>" + in + "</split:value><split:quantity>" +
         in + "</split:quantity><split:account type=\"guid\">" + to + "</split:account></trn:split><trn:split>" +
         "<split:memo>" + memo + "</split:memo><split:value>" + out + "</split:value><split:quantity>" + out +
         "</split:quantity><split:account type=\"guid\">" + from + "</split:account></trn:split></trn:splits>" +
         "</gnc:transaction>\n";
}

// A small household book: wages of two employers, interest, a gift
// without tax code, and a paycheck of the year before.
std::string HouseholdBook(const char* version = "2.0.0") {
  return std::string(kHead) + "<gnc:book version=\"" + version + "\">\n" +
         "<book:slots><slot><slot:key>options</slot:key><slot:value type=\"frame\"><slot><slot:key>Tax</slot:key>"
         "<slot:value type=\"frame\"><slot><slot:key>Tax Type</slot:key><slot:value type=\"string\">F1040"
         "</slot:value></slot></slot:value></slot></slot:value></slot></book:slots>\n" +
         Account("r", "Root Account", "ROOT", nullptr) + Account("chk", "Checking", "BANK", "r") +
         Account("inc", "Income", "INCOME", "r") + Account("sal", "Salary Acme", "INCOME", "inc", "N460", 1) +
         Account("sal2", "Salary River", "INCOME", "inc", "N460", 2) + Account("int", "Interest", "INCOME", "inc", "N287") +
         Account("gif", "Gifts with a name longer than its field", "EXPENSE", "r") +
         Transaction("1998-02-15", "101", "Acme Tools Inc", "chk", "sal", 520000) +
         Transaction("1998-06-15", "102", "River\tClinic", "chk", "sal2", 185000) +
         Transaction("1998-03-31", "", "First Savings Bank", "chk", "int", 31200, "Q1") +
         Transaction("1998-07-04", "", "Birthday", "gif", "chk", 5000) +
         Transaction("1997-12-31", "99", "Acme Tools Inc", "chk", "sal", 99900) + "</gnc:book>\n</gnc-v2>\n";
}

// The household book with more of a book's elements after its own.
std::string HouseholdBookWith(const std::string& more) {
  std::string book = HouseholdBook();
  return book.insert(book.find("</gnc:book>"), more);
}

// The text with its first `from` replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A split of a hand-written transaction: its value (in the transaction's
// currency) and quantity (in its account's commodity).
std::string Split(const char* account, const std::string& value, const std::string& quantity,
                  const char* lot = nullptr) {
  std::string text = "<trn:split><split:value>" + value + "</split:value><split:quantity>" + quantity +
                     "</split:quantity><split:account type=\"guid\">" + account + "</split:account>";
  if (lot != nullptr) text += std::string("<split:lot type=\"guid\">") + lot + "</split:lot>";
  return text + "</trn:split>";
}

// A transaction in the currency (none: the book names none) of the splits.
std::string CurrencyTransaction(const char* currency, const char* date, const char* description,
                                const std::string& splits) {
  std::string text = "<gnc:transaction version=\"2.0.0\">";
  if (currency != nullptr)
    text += std::string("<trn:currency><cmdty:space>ISO4217</cmdty:space><cmdty:id>") + currency +
            "</cmdty:id></trn:currency>";
  return text + "<trn:num></trn:num><trn:date-posted><ts:date>" + date +
         " 10:59:00 +0000</ts:date></trn:date-posted><trn:description>" + description +
         "</trn:description><trn:splits>" + splits + "</trn:splits></gnc:transaction>\n";
}

std::string Gzip(const std::string& text) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The statements run on the SQLite book.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const int ran = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(ran, SQLITE_OK) << sql;
}

// The same household as an SQLite book.
void WriteSqliteBook(const std::string& path, bool locked) {
  const char* sql =
      "CREATE TABLE versions(table_name TEXT, table_version INTEGER);"
      "INSERT INTO versions VALUES('Gnucash', 5000000), ('Gnucash-Resave', 19920000);"
      "CREATE TABLE gnclock(Hostname TEXT, PID INT);"
      "CREATE TABLE books(guid TEXT, root_account_guid TEXT);"
      "INSERT INTO books VALUES('bk', 'r');"
      "CREATE TABLE commodities(guid TEXT, namespace TEXT, mnemonic TEXT);"
      "INSERT INTO commodities VALUES('usd', 'CURRENCY', 'USD');"
      "CREATE TABLE accounts(guid TEXT, name TEXT, account_type TEXT, commodity_guid TEXT, parent_guid TEXT);"
      "INSERT INTO accounts VALUES('r', 'Root Account', 'ROOT', 'usd', NULL), ('chk', 'Checking', 'BANK', 'usd', 'r'),"
      " ('int', 'Interest', 'INCOME', 'usd', 'r');"
      "CREATE TABLE slots(id INTEGER PRIMARY KEY, obj_guid TEXT, name TEXT, slot_type INTEGER, int64_val INTEGER,"
      " string_val TEXT, double_val REAL, timespec_val TEXT, guid_val TEXT, numeric_val_num INTEGER,"
      " numeric_val_denom INTEGER, gdate_val TEXT);"
      "INSERT INTO slots(obj_guid, name, slot_type, int64_val, string_val, guid_val) VALUES"
      " ('int', 'tax-related', 1, 1, NULL, NULL), ('int', 'tax-US', 9, 0, NULL, 'f1'),"
      " ('f1', 'tax-US/code', 4, 0, 'N287', NULL), ('bk', 'options', 9, 0, NULL, 'f2'),"
      " ('f2', 'options/Tax', 9, 0, NULL, 'f3'), ('f3', 'options/Tax/Tax Type', 4, 0, 'F1040', NULL);"
      "CREATE TABLE transactions(guid TEXT, currency_guid TEXT, num TEXT, post_date TEXT, enter_date TEXT,"
      " description TEXT);"
      "INSERT INTO transactions VALUES('t1', 'usd', '', '1998-03-31 10:59:00', '', 'First Savings Bank');"
      "CREATE TABLE splits(guid TEXT, tx_guid TEXT, account_guid TEXT, memo TEXT, action TEXT, reconcile_state TEXT,"
      " reconcile_date TEXT, value_num INTEGER, value_denom INTEGER, quantity_num INTEGER, quantity_denom INTEGER,"
      " lot_guid TEXT);"
      "INSERT INTO splits VALUES('s1', 't1', 'chk', '', '', 'n', NULL, 31200, 100, 31200, 100, NULL),"
      " ('s2', 't1', 'int', 'Q1', '', 'n', NULL, -31200, 100, -31200, 100, NULL);";
  ASSERT_NO_FATAL_FAILURE(RunSql(path, sql));
  if (locked) {
    ASSERT_NO_FATAL_FAILURE(RunSql(path, "INSERT INTO gnclock VALUES('host', 42)"));
  }
}

class Session : public zimSornellSession {
 public:
  using zimSornellSession::zimSornellSession;
  std::vector<std::string> messages;

 protected:
  void ShowMissingFiles(const std::string& text) override { messages.push_back(text); }
};

// The program's resources, the bridge's folder as the library directory,
// the INI dates (2/1/1998 to 1/31/1999) and finance.ini in a temporary
// configuration folder.
class BridgeEnvironment {
 public:
  BridgeEnvironment() {
    module = LoadResourceModule(CALVARIN_PROGRAM_RES);
    EXPECT_NE(module, nullptr);
    afxSetResourceHandle(module);
    previousLibraries = wsGetLibraryDirectory();
    wsSetLibraryDirectory(BRIDGE_DIR);
    fs::create_directories(root / "config" / "calvarin");
    std::ofstream(root / "config" / "calvarin" / "TPRWIN98.INI") << "[Sornell]\nBeginDate=2/1/1998\nEndDate=1/31/1999\n";
  }
  ~BridgeEnvironment() {
    wsSetLibraryDirectory(previousLibraries);
    afxSetResourceHandle(nullptr);
    FreeResourceModule(module);
  }
  std::string WriteBook(const std::string& name, const std::string& bytes) const {
    const std::string path = (root / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  testsupport::TempDir temp;
  fs::path root{temp.path()};
  testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (root / "config").c_str()};
  testsupport::ScopedEnv ini{"CALVARIN_FINANCE_INI", (root / "finance.ini").c_str()};
  HINSTANCE module = nullptr;
  std::string previousLibraries;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root / "tax.scd") << "256 S Form W-2\n460 LY Salary or wages\n285 S Schedule B\n287 L Interest\n";
    std::ofstream(root / "tax.thp") << ".460 Box 1 of each W-2\n";
  }
  std::string WriteBook(const std::string& name, const std::string& bytes) { return env.WriteBook(name, bytes); }
  std::unique_ptr<Session> Open(std::int32_t kind = zimSornellSession::kPersonal) {
    auto session = std::make_unique<Session>(kind, "1040", 7);
    session->SetScheduleFolder(root.string());
    return session;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string Journal(const std::string& book) {
    std::ifstream in(book + ".journal");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The session's leaves as "line copy name cents".
  static std::string Items(const zimSornellSession& session) {
    std::string out;
    session.GetTree().Walk([&](const zimTreeNode& node) {
      if (node.item.kind != zimImportItem::kLeaf) return;
      out += std::to_string(node.item.line) + " " + node.item.copy + " " + node.item.name + " " +
             std::to_string(static_cast<long long>(node.item.amount)) + (node.item.linked ? "" : " unlinked") + "\n";
    });
    return out;
  }

  BridgeEnvironment env;
  fs::path root{env.root};
};

TEST_F(BridgeTest, TheBindingNamesItsEntriesAndShiftsThePersonalCodes) {
  EXPECT_STREQ(zimBridgeDll::ExportName("_OpenTaxSession@16"), "OpenTaxSession");
  EXPECT_STREQ(zimBridgeDll::ExportName("_VerifyFormSetInfo@12"), "VerifyFormSetInfo");
  EXPECT_EQ(zimBridgeDll::ExportName("OpenTaxSession"), nullptr);
  EXPECT_EQ(zimBridgeDll::ReadCategoryCode(1600), 100);
  EXPECT_EQ(zimBridgeDll::ReadCategoryCode(1000), 1000);
  EXPECT_EQ(zimBridgeDll::SentCode(zimSornellSession::kPersonal, 35), 560);
  EXPECT_EQ(zimBridgeDll::SentCode(zimSornellSession::kBusiness, 35), 35);

  zimBridgeDll bridge;
  ASSERT_TRUE(bridge.IsLoaded());
  for (const char* name : {"_OpenTaxSession@16", "_CloseTaxSession@0", "_OpenApplicationSession@8",
                           "_GetApplicationData@24", "_ZoomToItem@12", "_VerifyFormSetInfo@12"})
    EXPECT_NE(bridge.GetProc(zimBridgeDll::ExportName(name)), nullptr) << name;
  // The variant without an entry answers its failure value.
  wsSetLibraryDirectory(BRIDGE_NOZOOM_DIR);
  zimBridgeDll partial;
  ASSERT_TRUE(partial.IsLoaded());
  EXPECT_EQ(partial.GetProc("ZoomToItem"), nullptr);
  partial.ZoomToItem(1, 0, "ref");
  EXPECT_EQ(partial.GetClassCount(), 0);

  // Without the library every step answers no connection.
  zimSornellSession none(std::make_unique<zimBridgeDll>("NOSUCH.DLL"), zimSornellSession::kPersonal, "1040", 7);
  EXPECT_EQ(none.OpenTaxSession(), zim::kNoConnection);
  EXPECT_EQ(none.OpenDataFile(""), zim::kNoConnection);
  EXPECT_FALSE(none.LoadAll());
}

TEST_F(BridgeTest, AnXmlBookGivesItsCategoriesAndTheTransactionsOfTheIniDates) {
  std::ofstream(root / "finance.ini") << "[Finance]\nJournal=1\n";
  const std::string book = WriteBook("household.gnucash", Gzip(HouseholdBook()));
  std::unique_ptr<Session> session = Open();
  ASSERT_EQ(session->OpenDataFile(book), 0);
  ASSERT_TRUE(session->LoadAll());
  EXPECT_TRUE(session->messages.empty());
  std::vector<std::string> categories;
  for (const zimImportCategory& c : session->GetCategories())
    categories.push_back(c.name + " " + std::to_string(c.code) + (c.second != 0 ? " child" : ""));
  EXPECT_EQ(categories, (std::vector<std::string>{"Income 0", "Salary Acme 460 child", "Salary River 460 child",
                                                  "Interest 287 child", "Gifts with a name longer t 0"}));
  EXPECT_EQ(Items(*session),
            "0 1 Birthday 5000 unlinked\n"
            "287 1 First Savings Bank - Q1 31200\n"
            "460 1 Acme Tools Inc 520000\n"
            "460 2 River Clinic 185000\n");
  std::string name;
  ASSERT_EQ(session->GetCurrentFileName(&name), 0);
  EXPECT_EQ(name, book);
  EXPECT_EQ(session->GetTaxLines()->FindLine(460)->note, "Box 1 of each W-2");
  // The journal shows the dates of the INI (the request reaching to the
  // last estimated installment of the year, 15 days on) and each change's
  // arguments.
  EXPECT_EQ(session->SetCategoryTaxLine(4100, 35), 1);
  EXPECT_EQ(session->AddCategory("New category", 35, 7), 0);
  session->End();
  const std::string journal = Journal(book);
  EXPECT_NE(journal.find("GetApplicationData 1 2 1998 15 2 1999\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("SetSCDNumForCategory 4100 560\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("AddCategory New category 560 7\n"), std::string::npos) << journal;
  // The book opened is now the current one: a session without a name
  // opens it.
  std::unique_ptr<Session> again = Open();
  ASSERT_EQ(again->OpenDataFile(""), 0);
  ASSERT_TRUE(again->LoadAll());
  EXPECT_EQ(again->GetTree().GetTopLevel().size(), 4u);
  again->End();
}

TEST_F(BridgeTest, AnSqliteBookReadsTheSameAndItsLockIsSeen) {
  const std::string book = (root / "household.sqlite.gnucash").string();
  WriteSqliteBook(book, false);
  std::unique_ptr<Session> session = Open();
  ASSERT_EQ(session->OpenDataFile(book), 0);
  ASSERT_TRUE(session->LoadAll());
  EXPECT_EQ(Items(*session), "287 1 First Savings Bank - Q1 31200\n");
  EXPECT_FALSE(session->GetBridge()->ApplicationIsStillRunning());
  char form[120] = {};
  EXPECT_NE(session->GetBridge()->VerifyFormSetInfo("1040", form), 0);
  EXPECT_STREQ(form, "1040");
  EXPECT_EQ(session->GetBridge()->VerifyFormSetInfo("1120S", form), 0);
  session->End();

  // Splits apart from their transactions (other writers, a book changed in
  // place) find them all the same.
  ASSERT_NO_FATAL_FAILURE(
      RunSql(book,
             "INSERT INTO transactions VALUES('t2', 'usd', '', '1998-04-30 10:59:00', '', 'Credit Union'),"
             " ('t3', 'usd', '', '1998-05-31 10:59:00', '', 'Harbor Bank');"
             "INSERT INTO splits VALUES('s5', 't3', 'int', '', '', 'n', NULL, -7000, 100, -7000, 100, NULL),"
             " ('s3', 't2', 'int', '', '', 'n', NULL, -5000, 100, -5000, 100, NULL),"
             " ('s6', 't3', 'chk', '', '', 'n', NULL, 7000, 100, 7000, 100, NULL),"
             " ('s4', 't2', 'chk', '', '', 'n', NULL, 5000, 100, 5000, 100, NULL);"));
  std::unique_ptr<Session> apart = Open();
  ASSERT_EQ(apart->OpenDataFile(book), 0);
  ASSERT_TRUE(apart->LoadAll());
  EXPECT_EQ(Items(*apart), "287 1 Credit Union 5000\n287 1 First Savings Bank - Q1 31200\n287 1 Harbor Bank 7000\n");
  apart->End();

  const std::string locked = (root / "locked.gnucash").string();
  WriteSqliteBook(locked, true);
  std::unique_ptr<Session> held = Open();
  ASSERT_EQ(held->OpenDataFile(locked), 0);
  EXPECT_TRUE(held->GetBridge()->ApplicationIsStillRunning());
  held->End();
  const std::string xml = WriteBook("held.gnucash", HouseholdBook());
  WriteBook("held.gnucash.LCK", "");
  std::unique_ptr<Session> xmlHeld = Open();
  ASSERT_EQ(xmlHeld->OpenDataFile(xml), 0);
  EXPECT_TRUE(xmlHeld->GetBridge()->ApplicationIsStillRunning());
  xmlHeld->End();
}

// A damaged book (cut short, or with a number or date that does not read)
// is told as damaged, a file that is no book as such; another currency and
// a missing file leave no connection.
TEST_F(BridgeTest, DamagedNewerAndForeignBooksAreRefused) {
  const std::string whole = HouseholdBook();
  std::string cycle = whole;
  cycle.replace(cycle.find("<act:type>ROOT</act:type>"), 25, "<act:type>ROOT</act:type><act:parent>gif</act:parent>");
  std::string euro = whole;
  for (std::size_t at; (at = euro.find(">USD<")) != std::string::npos;) euro.replace(at, 5, ">EUR<");
  struct Case {
    const char* what;
    std::string bytes;
    zbsStatus status;
  };
  const Case cases[] = {
      {"a cut XML book", whole.substr(0, whole.size() / 2), zim::kBookDamaged},
      {"a damaged gzip stream", Gzip(whole).substr(0, 40) + "garbage", zim::kBookDamaged},
      {"not a GnuCash database", std::string("SQLite format 3\0garbage", 23), zim::kBookDamaged},
      {"an account tree with a cycle", cycle, zim::kBookDamaged},
      {"another currency", euro, zim::kNoConnection},
      {"a newer book", HouseholdBook("3.0.0"), zim::kProgramTooOld},
      {"a denominator of 0", Replaced(whole, ">520000/100<", ">500/0<"), zim::kBookDamaged},
      {"an amount that is no number", Replaced(whole, ">-520000/100<", ">abc/def<"), zim::kBookDamaged},
      {"an amount with text after it", Replaced(whole, ">185000/100<", ">185000/100x<"), zim::kBookDamaged},
      {"an amount beyond 2^53 cents", Replaced(whole, ">520000/100<", ">90071992547410/1<"), zim::kBookDamaged},
      {"an amount beyond a 64-bit number", Replaced(whole, ">520000/100<", ">99999999999999999999/1<"),
       zim::kBookDamaged},
      {"a date of no calendar", Replaced(whole, "1998-06-15 10:59", "1998-13-45 10:59"), zim::kBookDamaged},
      {"a date that is no date", Replaced(whole, "1998-06-15 10:59:00 +0000", "mid-June"), zim::kBookDamaged},
      {"a transaction without its date", Replaced(whole, "<ts:date>1998-03-31 10:59:00 +0000</ts:date>", ""),
       zim::kBookDamaged},
      {"no file at all", "", zim::kNoConnection},
      // What is no GnuCash book is told so, not as a damaged one.
      {"a text file", "Groceries 12.50\nRent 800.00\n", zim::kNotABook},
      {"XML of another program", "<?xml version=\"1.0\"?>\n<html><body/></html>\n", zim::kNotABook},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string book = c.bytes.empty() ? (root / "missing.gnucash").string() : WriteBook("bad.gnucash", c.bytes);
    std::unique_ptr<Session> session = Open();
    EXPECT_EQ(session->OpenDataFile(book), c.status);
    EXPECT_FALSE(session->LoadTransactions());
    session->End();
  }
}

// An SQLite database of another program is no book; a book another
// process holds under an exclusive lock is busy, and reads once it is let go.
TEST_F(BridgeTest, AnSqliteBookOfAnotherProgramOrUnderAnotherLockIsToldSo) {
  const std::string other = (root / "other.gnucash").string();
  ASSERT_NO_FATAL_FAILURE(RunSql(other, "CREATE TABLE recipes(name TEXT); INSERT INTO recipes VALUES('bread');"));
  std::unique_ptr<Session> session = Open();
  EXPECT_EQ(session->OpenDataFile(other), zim::kNotABook);
  session->End();

  const std::string book = (root / "busy.gnucash").string();
  WriteSqliteBook(book, false);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(book.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  session = Open();
  EXPECT_EQ(session->OpenDataFile(book), zim::kBookBusy);
  session->End();
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  session = Open();
  EXPECT_EQ(session->OpenDataFile(book), 0);
  session->End();
}

// The same damage in an SQLite book: a denominator of 0, an amount that is
// text, a date that does not read or is missing.
TEST_F(BridgeTest, DamagedNumbersAndDatesOfAnSqliteBookAreRefused) {
  for (const char* damage : {"UPDATE splits SET value_denom = 0 WHERE guid = 's2'",
                             "UPDATE splits SET quantity_num = 'abc' WHERE guid = 's1'",
                             "UPDATE transactions SET post_date = '31/03/1998'",
                             "UPDATE transactions SET post_date = NULL"}) {
    SCOPED_TRACE(damage);
    const std::string book = (root / "damaged.gnucash").string();
    fs::remove(book);
    WriteSqliteBook(book, false);
    ASSERT_NO_FATAL_FAILURE(RunSql(book, damage));
    std::unique_ptr<Session> session = Open();
    EXPECT_EQ(session->OpenDataFile(book), zim::kBookDamaged);
    EXPECT_FALSE(session->LoadTransactions());
    session->End();
  }
}

// A sale whose cost is beyond the record's 32-bit cost field refuses the
// data instead of handing out a wrapped cost; one cent less reads.
TEST_F(BridgeTest, ASaleWhoseCostTheRecordCannotCarryRefusesTheData) {
  for (const long long cents : {2147483647LL, 2147483648LL}) {
    SCOPED_TRACE(cents);
    const std::string cost = std::to_string(cents) + "/100", paid = std::to_string(-cents) + "/100";
    const std::string book = WriteBook(
        "sale.gnucash",
        HouseholdBookWith(Account("wid", "Widget Corp", "STOCK", "r") +
                          CurrencyTransaction("USD", "1997-03-10", "Buy Widget Corp",
                                              Split("wid", cost, "100/1", "w1") + Split("chk", paid, paid)) +
                          CurrencyTransaction("USD", "1998-08-20", "Sell Widget Corp",
                                              Split("wid", paid, "-100/1", "w1") + Split("chk", cost, cost))));
    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(book), 0);
    EXPECT_EQ(session->LoadAll(), cents < 2147483648LL);
    session->End();
  }
}

// A salary paid in yen into a dollar book: the income split's quantity, in
// the account's dollars, is the amount, never its value in yen. A book
// whose yen cannot be told in dollars (an income account kept in yen, a
// security bought in yen) is refused as a book of another currency.
TEST_F(BridgeTest, ATransactionInAnotherCurrencyGivesTheAmountInTheAccountsDollars) {
  const std::string yen = CurrencyTransaction(
      "JPY", "1998-09-15", "Tokyo office",
      Split("chk", "5200000/1", "4000000/100") + Split("sal", "-5200000/1", "-4000000/100"));
  const std::string xml = WriteBook("yen.gnucash", HouseholdBookWith(yen));
  std::unique_ptr<Session> session = Open();
  ASSERT_EQ(session->OpenDataFile(xml), 0);
  ASSERT_TRUE(session->LoadAll());
  EXPECT_NE(Items(*session).find("460 1 Tokyo office 4000000\n"), std::string::npos) << Items(*session);
  session->End();

  const std::string yenAccount =
      Replaced(Account("jpy", "Salary Tokyo", "INCOME", "inc", "N460"), ">USD<", ">JPY<");
  const std::string yenCategory = HouseholdBookWith(
      yenAccount + CurrencyTransaction("JPY", "1998-09-15", "Tokyo office",
                                       Split("chk", "5200000/1", "4000000/100") +
                                           Split("jpy", "-5200000/1", "-5200000/1")));
  const std::string yenShares = HouseholdBookWith(
      Account("wid", "Widget Corp", "STOCK", "r") +
      CurrencyTransaction("JPY", "1998-03-10", "Buy Widget Corp",
                          Split("wid", "520000/1", "100/1", "w1") + Split("chk", "-520000/1", "-4000/1")));
  for (const std::string& refused : {yenCategory, yenShares}) {
    std::unique_ptr<Session> other = Open();
    EXPECT_EQ(other->OpenDataFile(WriteBook("yen.gnucash", refused)), zim::kNoConnection);
    other->End();
  }

  const std::string sqlite = (root / "yen.sqlite.gnucash").string();
  WriteSqliteBook(sqlite, false);
  ASSERT_NO_FATAL_FAILURE(
      RunSql(sqlite,
             "INSERT INTO commodities VALUES('jpy', 'CURRENCY', 'JPY');"
             "INSERT INTO transactions VALUES('t2', 'jpy', '', '1998-09-15 10:59:00', '', 'Tokyo bank');"
             "INSERT INTO splits VALUES('s3', 't2', 'chk', '', '', 'n', NULL, 52000, 1, 40000, 100, NULL),"
             " ('s4', 't2', 'int', '', '', 'n', NULL, -52000, 1, -40000, 100, NULL);"));
  std::unique_ptr<Session> fromSqlite = Open();
  ASSERT_EQ(fromSqlite->OpenDataFile(sqlite), 0);
  ASSERT_TRUE(fromSqlite->LoadAll());
  EXPECT_EQ(Items(*fromSqlite), "287 1 First Savings Bank - Q1 31200\n287 1 Tokyo bank 40000\n");
  fromSqlite->End();
}

// The same salary in books GnuCash wrote itself (tests/fixtures/import/
// gnucash/make_books.py), XML and SQLite.
TEST_F(BridgeTest, GnuCashsOwnBooksWithASalaryInYenReadInDollars) {
  const std::string folder = std::string(CALVARIN_TEST_DATA) + "/import/gnucash/";
  for (const char* name : {"yen_salary.gnucash", "yen_salary.sqlite.gnucash"}) {
    SCOPED_TRACE(name);
    const std::string book = (root / name).string();
    fs::copy_file(folder + name, book);
    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(book), 0);
    ASSERT_TRUE(session->LoadAll());
    // The amounts, whatever lines the tax marks give them.
    const std::string items = Items(*session);
    EXPECT_NE(items.find(" Tokyo office 4000000"), std::string::npos) << items;
    EXPECT_NE(items.find(" First Savings Bank 31200"), std::string::npos) << items;
    session->End();
  }
}

// An SQLite book whose write was killed: its journal is hot, the pages the
// write spilled are in the book. The book reads as it was before that
// write, and the journal is gone.
TEST_F(BridgeTest, AnSqliteBookWithAHotJournalIsRolledBackAndRead) {
  const std::string live = (root / "live.gnucash").string();
  WriteSqliteBook(live, false);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(live.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 300) INSERT INTO filler SELECT randomblob(2000) FROM n;"
                         "PRAGMA cache_size = 2; BEGIN; UPDATE splits SET value_num = value_num * 1000;"
                         "UPDATE filler SET x = randomblob(2000);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The book and its journal as a kill in the middle of the write leaves
  // them.
  const std::string book = (root / "killed.gnucash").string();
  fs::copy_file(live, book);
  fs::copy_file(live + "-journal", book + "-journal");
  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_GT(fs::file_size(book + "-journal"), 0u);

  std::unique_ptr<Session> session = Open();
  ASSERT_EQ(session->OpenDataFile(book), 0);
  ASSERT_TRUE(session->LoadAll());
  EXPECT_EQ(Items(*session), "287 1 First Savings Bank - Q1 31200\n");
  session->End();
  EXPECT_FALSE(fs::exists(book + "-journal"));
}

// A private book of another user, opened through a symbolic link: a change
// keeps the book's mode and owner and the link, changes the file the link
// names, and keeps a backup no more readable than the book (an earlier
// backup readable by all loses that). What killed writes left beside the
// book is removed.
TEST_F(BridgeTest, AChangeKeepsTheBooksModeOwnerAndLinkAndItsBackupPrivate) {
  const bool root_user = geteuid() == 0;  // only the superuser may give a file away
  fs::create_directory(root / "real");
  const std::string xml = (root / "real" / "household.gnucash").string();
  std::ofstream(xml, std::ios::binary) << Gzip(HouseholdBook());
  const std::string sqlite = (root / "real" / "household.sqlite.gnucash").string();
  WriteSqliteBook(sqlite, false);
  const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
  for (const std::string& real : {xml, sqlite}) {
    SCOPED_TRACE(real);
    const std::string before = Bytes(real);
    fs::permissions(real, privateMode);
    if (root_user) {
      ASSERT_EQ(chown(real.c_str(), 4321, 4321), 0);
    }
    const std::string link = (root / fs::path(real).filename()).string();
    fs::create_symlink(real, link);
    std::ofstream(link + ".calvarin-backup") << "an earlier backup";
    fs::permissions(link + ".calvarin-backup", fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
    // Left by killed writes: the temporary book of an earlier version and
    // the temporary backup and book of a save.
    std::vector<std::string> leftovers = {
        link + ".calvarin-tmp",
        (root / ("." + fs::path(link).filename().string() + ".calvarin-backup.Ab3xYz.tmp")).string()};
    if (real == xml) leftovers.push_back((root / "real" / ".household.gnucash.Qw3rTy.tmp").string());
    for (const std::string& left : leftovers) std::ofstream(left) << "cut";

    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(link), 0);
    ASSERT_TRUE(session->LoadCategories());
    std::int32_t set = 0;
    for (const zimImportCategory& c : session->GetCategories())
      if (c.name == "Interest") set = session->SetCategoryTaxLine(c.number, 286);
    EXPECT_EQ(set, 1);
    session->End();

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(Bytes(real), before) << "the file the link names is changed";
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The owner is kept where the writer may give files away.
    const uid_t owner = root_user ? 4321 : geteuid();
    EXPECT_EQ(info.st_uid, owner);
    ASSERT_EQ(lstat((link + ".calvarin-backup").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(Bytes(link + ".calvarin-backup"), before);
    for (const std::string& left : leftovers) EXPECT_FALSE(fs::exists(left)) << left;
    std::unique_ptr<Session> again = Open();
    ASSERT_EQ(again->OpenDataFile(link), 0);
    ASSERT_TRUE(again->LoadCategories());
    int interest = -1;
    for (const zimImportCategory& c : again->GetCategories())
      if (c.name == "Interest") interest = c.code;
    EXPECT_EQ(interest, 286);
    again->End();
  }
}

TEST_F(BridgeTest, ACategorysTaxLineIsWrittenIntoTheBookUnlessGnuCashHoldsIt) {
  const std::string xml = WriteBook("household.gnucash", Gzip(HouseholdBook()));
  const std::string sqlite = (root / "household.sqlite.gnucash").string();
  WriteSqliteBook(sqlite, false);
  // The category's code as a new session reads it from the book.
  auto codeOf = [&](const std::string& book, const std::string& name) {
    std::unique_ptr<Session> session = Open();
    EXPECT_EQ(session->OpenDataFile(book), 0);
    EXPECT_TRUE(session->LoadCategories());
    int code = -1;
    for (const zimImportCategory& c : session->GetCategories())
      if (c.name.rfind(name, 0) == 0) code = c.code;
    session->End();
    return code;
  };
  auto setCode = [&](const std::string& book, const std::string& name, std::uint16_t code) {
    std::unique_ptr<Session> session = Open();
    EXPECT_EQ(session->OpenDataFile(book), 0);
    EXPECT_TRUE(session->LoadCategories());
    std::int32_t result = -1;
    for (const zimImportCategory& c : session->GetCategories())
      if (c.name.rfind(name, 0) == 0) result = session->SetCategoryTaxLine(c.number, code);
    session->End();
    return result;
  };
  EXPECT_EQ(codeOf(xml, "Gifts"), 0);
  EXPECT_EQ(setCode(xml, "Gifts", 280), 1);
  EXPECT_EQ(codeOf(xml, "Gifts"), 280);
  EXPECT_EQ(codeOf(xml, "Salary Acme"), 460) << "the rest of the book stays";
  EXPECT_TRUE(fs::exists(xml + ".calvarin-backup"));
  EXPECT_EQ(setCode(sqlite, "Interest", 286), 1);
  EXPECT_EQ(codeOf(sqlite, "Interest"), 286);
  EXPECT_EQ(setCode(sqlite, "Interest", 0), 1);
  EXPECT_EQ(codeOf(sqlite, "Interest"), 0);

  // Held open by GnuCash: refused, the book as it was.
  WriteBook("household.gnucash.LCK", "");
  EXPECT_EQ(setCode(xml, "Gifts", 283), 0);
  EXPECT_EQ(codeOf(xml, "Gifts"), 280);
  fs::remove(root / "household.gnucash.LCK");
  // A book that may not be written is refused and left whole.
  fs::permissions(xml, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(xml);
  EXPECT_EQ(setCode(xml, "Gifts", 283), 0);
  EXPECT_EQ(Bytes(xml), before);
  EXPECT_EQ(codeOf(xml, "Gifts"), 280);
}

// The tax-related mark as books hold it: GnuCash writes the string slot
// "true" (and drops the slot for "not"); older books and other writers hold
// an integer.
TEST_F(BridgeTest, TheTaxRelatedMarkIsReadAsGnuCashWritesIt) {
  struct Case {
    const char* type;
    const char* value;
    bool linked;
  } const cases[] = {{"string", "true", true}, {"string", "false", false}, {"integer", "1", true},
                     {"integer", "0", false}, {"string", "", false},         {"string", "1", true}};
  for (const Case& c : cases) {
    std::string text = HouseholdBook();
    const std::string integerMark = "<slot:value type=\"integer\">1</slot:value>";
    const std::string mark = std::string("<slot:value type=\"") + c.type + "\">" + c.value + "</slot:value>";
    int replaced = 0;
    for (std::size_t at = text.find(integerMark); at != std::string::npos; at = text.find(integerMark, at + mark.size()))
      if (text.compare(at - 22, 11, "tax-related") == 0) {
        text.replace(at, integerMark.size(), mark);
        ++replaced;
      }
    ASSERT_EQ(replaced, 3) << "the book's three marks";
    const std::string book = WriteBook("marks.gnucash", text);
    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(book), 0);
    ASSERT_TRUE(session->LoadAll());
    EXPECT_EQ(Items(*session).find("460 1 Acme Tools Inc 520000\n") != std::string::npos, c.linked)
        << c.type << " " << c.value << "\n"
        << Items(*session);
    session->End();
  }
}

// The book's tax type and name where GnuCash keeps them (Edit > Tax Report
// Options: "tax_US/type" and "tax_US/name"), where GnuCash before 2.6 kept
// them (under "book/") and the older option; GnuCash's "Other" (its "None")
// and a book without one name no form.
TEST_F(BridgeTest, TheBooksTaxTypeIsReadWhereGnuCashKeepsIt) {
  auto frame = [](const char* key, const std::string& inner) {
    return std::string("<slot><slot:key>") + key + "</slot:key><slot:value type=\"frame\">" + inner +
           "</slot:value></slot>";
  };
  auto string = [](const char* key, const char* value) {
    return std::string("<slot><slot:key>") + key + "</slot:key><slot:value type=\"string\">" + value +
           "</slot:value></slot>";
  };
  struct Case {
    std::string slots;
    const char* form;
    bool is1040;
    const char* name;
  } const cases[] = {
      {frame("tax_US", string("name", "Pat Sornell") + string("type", "F1040")), "1040", true, "Pat Sornell"},
      {frame("tax_US", string("type", "F1120S")), "1120S", false, ""},
      {frame("book", frame("tax_US", string("name", "Sornell Inc") + string("type", "F1040"))), "1040", true,
       "Sornell Inc"},
      {frame("options", frame("Tax", string("Tax Type", "F1040"))), "1040", true, ""},
      {frame("tax_US", string("name", "Pat Sornell") + string("type", "Other")), "", false, "Pat Sornell"},
      {frame("tax_US", string("name", "Pat Sornell")), "", false, "Pat Sornell"},
      {"", "", false, ""},
  };
  const std::string book = HouseholdBook();
  const std::size_t begin = book.find("<book:slots>") + 12;
  const std::size_t end = book.find("</book:slots>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    const std::string path = WriteBook("types.gnucash", std::string(book).replace(begin, end - begin, c.slots));
    std::unique_ptr<Session> session = Open(zimSornellSession::kBusiness);
    ASSERT_EQ(session->OpenDataFile(path), 0);
    char form[120] = {};
    EXPECT_EQ(session->GetBridge()->VerifyFormSetInfo("1040", form) != 0, c.is1040);
    EXPECT_STREQ(form, c.form);
    EXPECT_EQ(session->GetBridge()->GetTaxName(), c.name);
    session->End();
  }
}

#ifdef ENGINE_BOOKS_DIR
// What GnuCash's own engine reports of a book's tax-related accounts: one
// "name code" a line, in name order ("" when its bindings cannot run).
std::string EngineTaxAccounts(const std::string& book) {
  const std::string script = (fs::path(book).parent_path() / "engine-accounts.py").string();
  std::ofstream(script) << "import sys\n"
                           "from gnucash import Session, SessionOpenMode\n"
                           "scheme = 'sqlite3://' if sys.argv[1].endswith('.sqlite.gnucash') else 'xml://'\n"
                           "s = Session(scheme + sys.argv[1], SessionOpenMode.SESSION_READ_ONLY)\n"
                           "out = sorted('%s %s' % (a.GetName(), a.GetTaxUSCode())\n"
                           "             for a in s.book.get_root_account().get_descendants() if a.GetTaxRelated())\n"
                           "s.end()\n"
                           "print('\\n'.join(out))\n";
  const std::string command = "/usr/bin/python3 " + script + " '" + book + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The household sample as GnuCash's engine writes it, in either format,
// reads as the sample does; a link written back is one GnuCash sees, and
// the book keeps every other account's mark.
TEST_F(BridgeTest, BooksGnuCashWroteAreLinkedAndLinksWrittenBackAreOnesGnuCashReads) {
  std::string expected;
  {
    std::unique_ptr<Session> sample = Open();
    sample->SetScheduleFolder(IMPORT_DATA_DIR);
    ASSERT_EQ(sample->OpenDataFile(SAMPLES_DIR "/household.gnucash"), 0);
    ASSERT_TRUE(sample->LoadAll());
    expected = Items(*sample);
    sample->End();
  }
  ASSERT_NE(expected.find("460 2 River Clinic 1850000\n"), std::string::npos) << expected;
  for (const char* name : {"household.gnucash", "household.sqlite.gnucash"}) {
    SCOPED_TRACE(name);
    const std::string book = (root / name).string();
    fs::copy_file(fs::path(ENGINE_BOOKS_DIR) / name, book);
    std::unique_ptr<Session> session = Open();
    session->SetScheduleFolder(IMPORT_DATA_DIR);
    ASSERT_EQ(session->OpenDataFile(book), 0);
    // The tax type as GnuCash's Tax Report Options set it.
    char form[120] = {};
    EXPECT_NE(session->GetBridge()->VerifyFormSetInfo("1040", form), 0);
    EXPECT_STREQ(form, "1040");
    ASSERT_TRUE(session->LoadAll());
    EXPECT_EQ(Items(*session), expected);
    std::int32_t set = -1;
    for (const zimImportCategory& c : session->GetCategories())
      if (c.name == "Gifts") set = session->SetCategoryTaxLine(c.number, 280);
    EXPECT_EQ(set, 1);
    session->End();

    const std::string engine = EngineTaxAccounts(book);
    ASSERT_FALSE(engine.empty()) << "GnuCash's engine could not read the book";
    EXPECT_EQ(engine,
              "Dividends N286\nFederal estimated tax N521\nFederal withholding Acme N461\nGifts N280\n"
              "Interest N287\nMortgage interest N283\nProperty tax N276\nSalary Acme Tools N460\n"
              "Salary River Clinic N460\n");
    // Unlinked again: GnuCash no longer counts it tax related.
    std::unique_ptr<Session> again = Open();
    again->SetScheduleFolder(IMPORT_DATA_DIR);
    ASSERT_EQ(again->OpenDataFile(book), 0);
    ASSERT_TRUE(again->LoadAll());
    for (const zimImportCategory& c : again->GetCategories())
      if (c.name == "Gifts") {
        EXPECT_EQ(again->SetCategoryTaxLine(c.number, 0), 1);
      }
    again->End();
    EXPECT_EQ(EngineTaxAccounts(book).find("Gifts"), std::string::npos);
  }
  // A business account linked to Schedule C's other business expenses
  // gets GnuCash's code of that line (302), and the utilities keep theirs.
  for (const char* name : {"consulting.gnucash", "consulting.sqlite.gnucash"}) {
    SCOPED_TRACE(name);
    const std::string book = (root / name).string();
    fs::copy_file(fs::path(ENGINE_BOOKS_DIR) / name, book);
    for (std::int32_t line : {0, 302}) {
      std::unique_ptr<Session> session = Open(zimSornellSession::kBusiness);
      session->SetScheduleFolder(IMPORT_DATA_DIR);
      ASSERT_EQ(session->OpenDataFile(book), 0);
      ASSERT_TRUE(session->LoadAll());
      std::int32_t set = -1;
      for (const zimImportCategory& c : session->GetCategories())
        if (c.name == "Software and subscriptions") set = session->SetCategoryTaxLine(c.number, line);
      EXPECT_EQ(set, 1);
      session->End();
    }
    EXPECT_EQ(EngineTaxAccounts(book),
              "Advertising N304\nConsulting fees N293\nSoftware and subscriptions N302\nUtilities N318\n");
  }
}
#endif

// The link dialogs' changes, each read back from the book by a new
// session: a new category beside the one the transactions come from, a
// transaction moved into it, a new class whose copy a transaction then
// names, and a line remapped to none. While GnuCash holds the book every
// change is refused, and a change that fails leaves the book whole.
TEST_F(BridgeTest, TheLinkDialogsChangesAreReadBackFromTheBook) {
  const std::string xml = WriteBook("household.gnucash", Gzip(HouseholdBook()));
  const std::string sqlite = (root / "household.sqlite.gnucash").string();
  WriteSqliteBook(sqlite, false);
  {
    // The SQLite book gets the XML book's wages and gift.
    const char* sql =
        "INSERT INTO accounts VALUES('sal', 'Salary Acme', 'INCOME', 'usd', 'r'), ('gif', 'Gifts', 'EXPENSE', 'usd', 'r');"
        "INSERT INTO slots(obj_guid, name, slot_type, int64_val, string_val, guid_val) VALUES"
        " ('sal', 'tax-related', 1, 1, NULL, NULL), ('sal', 'tax-US', 9, 0, NULL, 'f4'),"
        " ('f4', 'tax-US/code', 4, 0, 'N460', NULL);"
        "INSERT INTO transactions VALUES('t2', 'usd', '101', '1998-02-15 10:59:00', '', 'Acme Tools Inc'),"
        " ('t3', 'usd', '', '1998-07-04 10:59:00', '', 'Birthday');"
        "INSERT INTO splits VALUES('s3', 't2', 'chk', '', '', 'n', NULL, 520000, 100, 520000, 100, NULL),"
        " ('s4', 't2', 'sal', '', '', 'n', NULL, -520000, 100, -520000, 100, NULL),"
        " ('s5', 't3', 'gif', '', '', 'n', NULL, 5000, 100, 5000, 100, NULL),"
        " ('s6', 't3', 'chk', '', '', 'n', NULL, -5000, 100, -5000, 100, NULL);"
        // A line no slot may take: the change that writes it fails halfway.
        "CREATE TRIGGER refuse BEFORE INSERT ON slots WHEN NEW.string_val = 'N999' BEGIN SELECT RAISE(ABORT, 'no'); END;";
    ASSERT_NO_FATAL_FAILURE(RunSql(sqlite, sql));
  }
  auto bytesOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  auto number = [](const zimSornellSession& session, const std::string& name) {
    for (const zimImportCategory& c : session.GetCategories())
      if (c.name.rfind(name, 0) == 0) return c.number;
    return std::uint16_t{0};
  };
  auto leaf = [](const zimSornellSession& session, const std::string& name) {
    zimImportItem found;
    session.GetTree().Walk([&](const zimTreeNode& node) {
      if (node.item.kind == zimImportItem::kLeaf && node.item.name == name) found = node.item;
    });
    return found;
  };
  // Every change the dialogs make, with the results of the bridge.
  auto change = [&](const std::string& book, std::uint16_t newLine) {
    std::unique_ptr<Session> session = Open();
    EXPECT_EQ(session->OpenDataFile(book), 0);
    EXPECT_TRUE(session->LoadAll());
    std::string results;
    const std::uint16_t family = session->AddCategory("Family", newLine, number(*session, "Gifts"));
    results += family != 0 ? "category " : "no category ";
    const zimImportItem birthday = leaf(*session, "Birthday");
    results += std::to_string(
        session->SetTransactionCategory(birthday.itemNumber, family, birthday.secondNumber, birthday.reference));
    const std::uint16_t third = session->AddClass("Third job", 3);
    results += third != 0 ? " class " : " no class ";
    const zimImportItem acme = leaf(*session, "Acme Tools Inc");
    results += std::to_string(session->SetTransactionClass(acme.itemNumber, third, acme.secondNumber, acme.reference));
    results += " " + std::to_string(session->RemapTaxLine(287));
    session->End();
    return results;
  };
  for (const std::string& book : {xml, sqlite}) {
    SCOPED_TRACE(book);
    const std::string before = bytesOf(book);
    // Held open by GnuCash: nothing is changed.
    WriteBook(fs::path(book).filename().string() + ".LCK", "");
    if (book == sqlite) {
      ASSERT_NO_FATAL_FAILURE(RunSql(book, "INSERT INTO gnclock VALUES('host', 42)"));
    }
    EXPECT_EQ(change(book, 0), "no category 0 no class 0 0");
    if (book == sqlite) {
      ASSERT_NO_FATAL_FAILURE(RunSql(book, "DELETE FROM gnclock"));
    } else {
      EXPECT_EQ(bytesOf(book), before);
    }
    fs::remove(book + ".LCK");

    EXPECT_EQ(change(book, 0), "category 1 class 1 1");
    EXPECT_TRUE(fs::exists(book + ".calvarin-backup"));
    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(book), 0);
    ASSERT_TRUE(session->LoadAll());
    std::vector<std::string> classes;
    for (const zimImportClass& c : session->GetClasses()) classes.push_back(c.name + " " + std::to_string(c.second));
    EXPECT_EQ(classes, std::vector<std::string>{"Third job 3"});
    const std::uint16_t family = number(*session, "Family");
    ASSERT_NE(family, 0);
    EXPECT_EQ(leaf(*session, "Birthday").category, family);
    EXPECT_EQ(leaf(*session, "Acme Tools Inc").copy, "3");
    EXPECT_EQ(leaf(*session, "Acme Tools Inc").className, "Third job");
    EXPECT_FALSE(leaf(*session, "First Savings Bank - Q1").linked) << "line 287 remapped to none";
    EXPECT_EQ(leaf(*session, "Acme Tools Inc").line, 460) << "the rest of the book stays";
    session->End();

    // A change that fails halfway leaves the book as it was: the XML
    // book may not be written after its backup, the SQLite book's slot is
    // refused.
    const std::string changed = bytesOf(book);
    const fs::perms mode = fs::status(book).permissions();
    if (book == xml) fs::permissions(book, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(change(book, 999).substr(0, 11), "no category");
    fs::permissions(book, mode);
    std::unique_ptr<Session> after = Open();
    ASSERT_EQ(after->OpenDataFile(book), 0);
    ASSERT_TRUE(after->LoadCategories());
    EXPECT_EQ(after->GetCategories().size(), session->GetCategories().size());
    after->End();
    if (book == xml) {
      EXPECT_EQ(bytesOf(book + ".calvarin-backup"), changed);
    }
  }
}

// Last year's links in both kinds of book: a book marked with 1997's links
// is seen, the remapping file's lines move its categories, and the book is
// then marked with 1998's (and no longer seen).
TEST_F(BridgeTest, LastYearsLinksAreRemappedInEitherBook) {
  std::string marked = HouseholdBook();
  marked.insert(marked.find("<book:slots>") + 12,
                "<slot><slot:key>calvarin</slot:key><slot:value type=\"frame\"><slot><slot:key>links-year</slot:key>"
                "<slot:value type=\"integer\">1997</slot:value></slot></slot:value></slot>");
  const std::string xml = WriteBook("household.gnucash", Gzip(marked));
  const std::string sqlite = (root / "household.sqlite.gnucash").string();
  WriteSqliteBook(sqlite, false);
  {
    ASSERT_NO_FATAL_FAILURE(
        RunSql(sqlite,
               "INSERT INTO slots(obj_guid, name, slot_type, int64_val, string_val, guid_val) VALUES"
               " ('bk', 'calvarin', 9, 0, NULL, 'f9'), ('f9', 'calvarin/links-year', 1, 1997, NULL, NULL);"));
  }
  std::ofstream(root / "tax.rmp") << "; interest moved to dividends\n287 286\n";
  for (const std::string& book : {xml, sqlite}) {
    SCOPED_TRACE(book);
    std::unique_ptr<Session> session = Open();
    ASSERT_EQ(session->OpenDataFile(book), 0);
    zimBridgeDll* bridge = session->GetBridge();
    EXPECT_TRUE(bridge->DidImportIn1994());
    bridge->UpdateMaps((root / "tax.rmp").string());
    bridge->MergeAndUpdate();
    EXPECT_FALSE(bridge->DidImportIn1994()) << "the book holds 1998's links now";
    session->End();
    std::unique_ptr<Session> again = Open();
    ASSERT_EQ(again->OpenDataFile(book), 0);
    ASSERT_TRUE(again->LoadAll());
    EXPECT_FALSE(again->GetBridge()->DidImportIn1994());
    std::string interest;
    for (const zimImportCategory& c : again->GetCategories())
      if (c.name == "Interest") interest = std::to_string(c.code);
    EXPECT_EQ(interest, "286");
    again->End();
  }
}

TEST_F(BridgeTest, MissingScheduleFilesAreToldAndTheDataStepFails) {
  const std::string book = WriteBook("household.gnucash", HouseholdBook());
  fs::remove(root / "tax.thp");
  std::unique_ptr<Session> session = Open();
  ASSERT_EQ(session->OpenDataFile(book), 0);
  EXPECT_FALSE(session->LoadAll());
  ASSERT_EQ(session->messages.size(), 1u);
  EXPECT_EQ(session->messages[0], "The file tax.scd or tax.thp is missing or corrupted. Unable to continue with Sornell");
  session->End();
}

// A household book through a session and the import pass into a return of
// the default library, with the schedule files the program ships.
class BookImportTest : public CalculatedReturnTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenCalculatedReturn(DEFAULT_LIBRARY, "book")); }
  std::string Text(ztfForm* form, const char* key, std::uint16_t row = 0) {
    if (form == nullptr) return "<no form>";
    ztfValueEntry entry;
    zbsString text;
    ztfFieldLocator locator;
    locator.Attach(form, nullptr);
    zbsStatus st = 0;
    const std::uint16_t field = form->FindFieldNumber(zbsId8(key), &st);
    EXPECT_EQ(entry.Bind(text, &locator, field, row), 0) << key;
    return text.GetText();
  }
  // Imports the book's linked items; the errors' statuses and items.
  std::string Import(const std::string& book) {
    Session session(zimSornellSession::kPersonal, "1040", 7);
    session.SetScheduleFolder(IMPORT_DATA_DIR);
    EXPECT_EQ(session.OpenDataFile(book), 0);
    EXPECT_TRUE(session.LoadAll());
    zimSornellImport pass(set, zimSornellImport::kPersonal);
    EXPECT_EQ(pass.Import(session.GetTree(), session.GetTaxLines(), session.GetBasis() == 0), 0);
    session.End();
    Drain();
    std::string errors;
    for (const auto& error : pass.GetErrors())
      errors += std::to_string(error->GetStatus()) + "@" + std::to_string(error->GetItem()) + " ";
    return errors;
  }

  BridgeEnvironment env;
  testsupport::ProductTexts texts{CALVARIN_PRODUCT_RES};
};

TEST_F(BookImportTest, TheHouseholdBookFillsTheReturnAndImportingAgainGivesTheSameReturn) {
  std::string text = HouseholdBook();
  text.insert(text.find("</gnc:book>"),
              Account("est", "Federal estimated tax", "EXPENSE", "r", "N521") +
                  Transaction("1998-04-15", "103", "Estimated tax", "est", "chk", 120000) +
                  Transaction("1998-06-15", "104", "Estimated tax", "est", "chk", 120000) +
                  Account("state", "State estimated tax", "EXPENSE", "r", "N522") +
                  Transaction("1998-04-15", "105", "State of Ohio", "state", "chk", 30000));
  const std::string book = env.WriteBook("household.gnucash", Gzip(text));
  ASSERT_EQ(zimLinkTarget(f1040).SetFieldText(zbsId8("L58"), 0, 0, "500"), 0);
  Drain();
  const std::vector<std::string> before = Forms();

  auto check = [&] {
    EXPECT_EQ(Text(Find("W2", 1), "EMPLOYER"), "Acme Tools Inc");
    EXPECT_EQ(Text(Find("W2", 1), "BOX1"), "5,200");
    EXPECT_EQ(Text(Find("W2", 2), "EMPLOYER"), "River Clinic");
    EXPECT_EQ(Text(Find("W2", 2), "BOX1"), "1,850");
    EXPECT_EQ(Find("W2", 3), nullptr);
    EXPECT_EQ(Text(Find("SCHB", 0), "XPAYER", 1), "First Savings Bank - Q1");
    EXPECT_EQ(Text(Find("SCHB", 0), "XAMOUNT", 1), "312");
    EXPECT_EQ(Text(Find("SCHB", 0), "XAMOUNT", 2), "");
    EXPECT_EQ(Text(f1040, "L58"), "2,900");  // the typed 500 and two payments
    EXPECT_EQ(Text(Find("SCHA", 0), "L5"), "300");  // a state income tax paid
  };
  EXPECT_EQ(Import(book), "");
  check();
  EXPECT_EQ(Import(book), "");
  check();

  zimImportRemovalPass removal(set, zimImportRemovalPass::kFinanceSources);
  ASSERT_EQ(removal.RemoveItems(), 0);
  Drain();
  ASSERT_EQ(removal.RemoveForms(), 0);
  Drain();
  EXPECT_EQ(Text(f1040, "L58"), "500");
  std::vector<std::string> kept = before;
  kept.push_back("ITEMI#0");  // the typed value, now line 58's first detail line
  EXPECT_EQ(Forms(), kept);
}

TEST_F(BookImportTest, TheSampleHouseholdBookImportsAndListsItsSale) {
  Session session(zimSornellSession::kPersonal, "1040", 7);
  session.SetScheduleFolder(IMPORT_DATA_DIR);
  ASSERT_EQ(session.OpenDataFile(SAMPLES_DIR "/household.gnucash"), 0);
  ASSERT_TRUE(session.LoadAll());
  std::string items;
  session.GetTree().Walk([&](const zimTreeNode& node) {
    if (node.item.kind == zimImportItem::kLeaf)
      items += std::to_string(node.item.line) + " " + node.item.copy + " " + node.item.name + " " +
               std::to_string(static_cast<long long>(node.item.amount)) + " " +
               std::to_string(static_cast<std::int32_t>(node.item.keep)) + "\n";
  });
  EXPECT_EQ(items,
            "0 1 Red Cross 15000 0\n"
            "0 1 United Way 20000 0\n"
            "276 1 County treasurer 210000 0\n"
            "283 1 Home Savings 640000 0\n"
            "286 1 Big Fund 64000 0\n"
            "287 1 Credit Union 8500 0\n"
            "287 1 First Savings Bank 31200 0\n"
            "460 1 Acme Tools Inc 5200000 0\n"
            "460 2 River Clinic 1850000 0\n"
            "461 1 Acme Tools Inc 610000 0\n"
            "521 1 Estimated tax 120000 0\n"
            "521 1 Estimated tax 120000 0\n"
            "521 1 Estimated tax 120000 0\n"
            "521 1 Estimated tax 120000 0\n"
            "810 1 3/10/1997 8/20/1998 100 sh. Widget Corp 515000 -400000\n");
  zimSornellImport pass(set, zimSornellImport::kPersonal);
  EXPECT_EQ(pass.Import(session.GetTree(), session.GetTaxLines(), true), 0);
  session.End();
  Drain();
  std::string errors;
  for (const auto& error : pass.GetErrors())
    errors += std::to_string(error->GetStatus()) + "@" + std::to_string(error->GetItem()) + " ";
  // The sale, held more than a year, is one of Schedule D's long-term sales.
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Text(Find("SCHD", 0), "LTDESC", 1), "100 sh. Widget Corp");
  EXPECT_EQ(Text(Find("SCHD", 0), "LTCOST", 1), "4,000");
  EXPECT_EQ(Text(Find("SCHD", 0), "LTSALES", 1), "5,150");
  EXPECT_EQ(Text(Find("SCHD", 0), "STDESC", 1), "");
  EXPECT_EQ(Text(Find("W2", 1), "BOX1"), "52,000");
  EXPECT_EQ(Text(Find("W2", 1), "BOX2"), "6,100");
  EXPECT_EQ(Text(Find("W2", 2), "BOX1"), "18,500");
  EXPECT_EQ(Text(Find("SCHA", 0), "L6"), "2,100");
  EXPECT_EQ(Text(Find("SCHA", 0), "L10"), "6,400");
  EXPECT_EQ(Text(Find("SCHB", 0), "YAMOUNT", 1), "640");
  EXPECT_EQ(Text(f1040, "L58"), "4,800");
}

// A sale of line 810 goes to the short-term sales, or the long-term ones
// when sold more than a year after it was bought; undated, it keeps 810.
TEST(SaleTerms, ASalesHoldingPeriodChoosesItsScheduleDLine) {
  const struct {
    const char* name;
    std::uint16_t code;
  } cases[] = {
      {"3/10/1997 8/20/1998 100 sh. Widget Corp", 323},
      {"1/5/1998 6/1/1998 10 sh. Acme", 321},
      {"8/20/1997 8/20/1998 5 sh. Even", 321},  // a year to the day is not more than a year
      {"8/20/97 8/21/98 5 sh. Short years", 323},
      {"Widget Corp", 810},
  };
  for (const auto& c : cases) {
    zimImportItem item;
    item.line = zimImportItem::kCapitalGainLine;
    item.name = c.name;
    EXPECT_EQ(zimSornellImport::GroupCode(item), c.code) << c.name;
  }
  zimImportItem wages;
  wages.line = 460;
  EXPECT_EQ(zimSornellImport::GroupCode(wages), 460);
}

// A book GnuCash wrote itself (tests/fixtures/import/gnucash/
// cents_and_dates.book) with the session's dates of 1998: what goes to one
// place adds up to the cent before the field rounds it, a payer is one row
// of Schedule B, line 58 takes the estimated payments made for 1998 (the
// installment of January 15, 1999 in, 1997's of January 15, 1998 and a
// payment of January 16, 1999 out) while every other line keeps 1998's
// dates, and the accounts of codes the return does not take are listed by
// name with their totals.
TEST_F(BookImportTest, AGnuCashBookAddsUpToTheCentOneRowAPayerAndTheYearsEstimatedPayments) {
  std::ofstream(env.root / "config" / "calvarin" / "TPRWIN98.INI")
      << "[Sornell]\nBeginDate=1/1/1998\nEndDate=12/31/1998\n";
  const std::string book = (env.root / "cents_and_dates.gnucash").string();
  fs::copy_file(std::string(CALVARIN_TEST_DATA) + "/import/gnucash/cents_and_dates.gnucash", book);
  Session session(zimSornellSession::kPersonal, "1040", 7);
  session.SetScheduleFolder(IMPORT_DATA_DIR);
  ASSERT_EQ(session.OpenDataFile(book), 0);
  ASSERT_TRUE(session.LoadAll());
  std::vector<std::string> payments;
  session.GetTree().Walk([&](const zimTreeNode& node) {
    if (node.item.kind == zimImportItem::kLeaf && node.item.line == 521) payments.push_back(node.item.GetDateText());
  });
  std::sort(payments.begin(), payments.end());
  EXPECT_EQ(payments, (std::vector<std::string>{"1/15/99", "4/15/98", "6/15/98", "9/15/98"}));
  std::map<std::uint16_t, std::string> names;
  for (const zimImportCategory& category : session.GetCategories()) names.emplace(category.number, category.name);
  zimSornellImport pass(set, zimSornellImport::kPersonal);
  pass.SetCategoryNames(names);
  ASSERT_EQ(pass.Import(session.GetTree(), session.GetTaxLines(), true), 0);
  session.End();
  Drain();

  EXPECT_EQ(Text(Find("W2", 1), "BOX6"), "870") << "twelve withholdings of 72.50";
  EXPECT_EQ(Text(Find("W2", 1), "BOX1"), "60,000") << "the salary of January 1999 is 1999's";
  ztfForm* schb = Find("SCHB", 0);
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  EXPECT_EQ(lower(Text(schb, "XPAYER", 1)), "credit union");
  EXPECT_EQ(Text(schb, "XAMOUNT", 1), "21") << "10.25 and 10.30";
  EXPECT_EQ(Text(schb, "XPAYER", 2), "First Federal Savings");
  EXPECT_EQ(Text(schb, "XAMOUNT", 2), "140");
  EXPECT_EQ(Text(schb, "XPAYER", 3), "");
  EXPECT_EQ(Text(f1040, "L58"), "2,000");

  std::vector<std::string> listed;
  for (const auto& error : pass.GetErrors()) {
    std::string values;
    for (const std::string& value : error->GetValues()) values += " " + value;
    listed.push_back(std::to_string(error->GetStatus()) + " " + std::to_string(error->GetItem()) + " " +
                     error->GetRecordText() + values);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"10354 313 Office expenses 75.50", "10354 535 Personal property tax 120.00"}));
}

// The consulting sample, as our writer and as GnuCash's engine write it
// (XML and SQLite, its tax type set as GnuCash's Tax Report Options set
// it), names Form 1040 and fills Schedule C by account, each account on the
// line GnuCash's table gives its code: utilities (318) on line 25, other
// business expenses (302) on line 27.
TEST_F(BookImportTest, TheBusinessBooksGnuCashWritesFillScheduleCByAccount) {
  std::vector<std::string> books{SAMPLES_DIR "/consulting.gnucash"};
#ifdef ENGINE_BOOKS_DIR
  books.push_back(ENGINE_BOOKS_DIR "/consulting.gnucash");
  books.push_back(ENGINE_BOOKS_DIR "/consulting.sqlite.gnucash");
#endif
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    Session session(zimSornellSession::kBusiness, "1040", 7);
    session.SetScheduleFolder(IMPORT_DATA_DIR);
    ASSERT_EQ(session.OpenDataFile(book), 0);
    char form[120] = {};
    EXPECT_NE(session.GetBridge()->VerifyFormSetInfo("1040", form), 0);
    EXPECT_STREQ(form, "1040");
    EXPECT_EQ(session.GetBridge()->GetTaxName(), "Sornell Consulting");
    ASSERT_TRUE(session.LoadAll());
    std::string items;
    session.GetTree().Walk([&](const zimTreeNode& node) {
      if (node.item.kind == zimImportItem::kLeaf)
        items += std::to_string(node.item.line) + " " + node.item.name + " " +
                 std::to_string(static_cast<long long>(node.item.amount)) + "\n";
    });
    EXPECT_EQ(items,
              "293 Consulting fees 2400000\n304 Advertising 80000\n318 Utilities 60000\n"
              "302 Software and subscriptions 45000\n");
    zimSornellImport pass(set, zimSornellImport::kBusiness);
    pass.SetNewCopyName(session.GetBridge()->GetTaxName());
    EXPECT_EQ(pass.Import(session.GetTree(), session.GetTaxLines(), true), 0);
    session.End();
    Drain();
    EXPECT_TRUE(pass.GetErrors().empty());
    EXPECT_EQ(Text(Find("SCHC", 1), "BUSINESS"), "Sornell Consulting");  // line A
    EXPECT_EQ(Text(Find("SCHC", 1), "L1"), "24,000");
    EXPECT_EQ(Text(Find("SCHC", 1), "L8"), "800");
    EXPECT_EQ(Text(Find("SCHC", 1), "L25"), "600");  // utilities
    EXPECT_EQ(Text(Find("SCHC", 1), "L27"), "450");  // other business expenses
  }
}

}  // namespace
