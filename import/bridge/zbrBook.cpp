#include "import/bridge/zbrBook.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <new>
#include <random>
#include <set>
#include <string_view>
#include <unordered_map>

#include "foundation/zbsFile.h"

namespace zbr {
namespace {

// A book larger than this (read or inflated) is refused.
constexpr std::size_t kMaxBook = 512u << 20;
// The newest file versions read: the XML book's "2.0.0", the SQLite
// book's Gnucash-Resave version.
constexpr int kXmlBookMajor = 2;
constexpr long long kMaxResave = 19920000;
// Where the program keeps its classes and a split's class.
constexpr char kClassesFrame[] = "calvarin/classes/";
constexpr char kClassSlot[] = "calvarin-class";
constexpr char kLinksYearSlot[] = "calvarin/links-year";

// Opens the file for reading from its start and answers its size in
// *size: false when it cannot be opened or is larger than a book can be.
bool OpenBookFile(const std::string& path, std::ifstream& in, std::streamoff* size) {
  in.open(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  *size = in.tellg();
  if (*size < 0 || static_cast<std::uint64_t>(*size) > kMaxBook) return false;
  in.seekg(0, std::ios::beg);
  return true;
}

bool ReadFile(const std::string& path, std::string* bytes) {
  std::ifstream in;
  std::streamoff size = 0;
  if (!OpenBookFile(path, in, &size)) return false;
  bytes->resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(bytes->data(), size));
}

// The file's first 16 bytes (fewer for a shorter file), on ReadFile's
// terms: false when it cannot be opened or is larger than a book can be.
bool ReadHead(const std::string& path, std::string* head) {
  std::ifstream in;
  std::streamoff size = 0;
  if (!OpenBookFile(path, in, &size)) return false;
  head->resize(static_cast<std::size_t>(std::min<std::streamoff>(size, 16)));
  return head->empty() || static_cast<bool>(in.read(head->data(), static_cast<std::streamsize>(head->size())));
}

// Whether a file's head is an SQLite database's.
bool IsSqliteHead(std::string_view head) { return head == std::string_view("SQLite format 3\0", 16); }

// The gzip stream inflated; false when it is damaged or too large.
bool Inflate(const std::string& packed, std::string* out) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  char chunk[1 << 16];
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    out->append(chunk, sizeof chunk - stream.avail_out);
    if (out->size() > kMaxBook) result = Z_MEM_ERROR;
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) result = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// libxml2's push parser fed a chunk at a time, so that a book is never
// held whole as text: the document once every chunk was taken and it was
// well formed, null otherwise.
class ChunkParser {
 public:
  ChunkParser() : m_parser(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, "book.gnucash")) {
    if (m_parser != nullptr) (void)xmlCtxtUseOptions(m_parser, kParseOptions);  // the options are known to the parser
  }
  ~ChunkParser() {
    if (m_parser != nullptr) {
      xmlFreeDoc(m_parser->myDoc);
      xmlFreeParserCtxt(m_parser);
    }
  }
  ChunkParser(const ChunkParser&) = delete;
  ChunkParser& operator=(const ChunkParser&) = delete;
  bool Feed(const char* bytes, std::size_t size) {
    m_total += size;
    if (m_parser == nullptr || m_total > kMaxBook) return false;
    return size == 0 || xmlParseChunk(m_parser, bytes, static_cast<int>(size), 0) == 0;
  }
  // The document, when `complete` (every chunk was fed) and it parsed.
  xmlDoc* Finish(bool complete) {
    if (m_parser == nullptr || !complete || xmlParseChunk(m_parser, nullptr, 0, 1) != 0 || m_parser->wellFormed == 0)
      return nullptr;
    xmlDoc* doc = m_parser->myDoc;
    m_parser->myDoc = nullptr;
    return doc;
  }

 private:
  xmlParserCtxtPtr m_parser;
  std::size_t m_total = 0;
};

constexpr std::size_t kChunk = 1 << 16;

// The gzip stream parsed as it inflates; null when it is damaged, too large
// or not XML.
xmlDoc* ParsePacked(const std::string& packed) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return nullptr;
  ChunkParser parser;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  static thread_local char chunk[kChunk];
  int result = Z_OK;
  bool parsed = true;
  while (result == Z_OK && parsed) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;
    parsed = parser.Feed(chunk, sizeof chunk - stream.avail_out);
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) result = Z_BUF_ERROR;
  }
  inflateEnd(&stream);
  return parser.Finish(parsed && result == Z_STREAM_END);
}

// The plain XML book parsed from its file as it is read; null when it
// cannot be read, is too large or is not XML.
xmlDoc* ParseFile(std::ifstream& in) {
  ChunkParser parser;
  static thread_local char chunk[kChunk];
  bool parsed = true;
  while (parsed && in) {
    in.read(chunk, sizeof chunk);
    parsed = parser.Feed(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return parser.Finish(parsed && in.eof() && !in.bad());
}

bool Named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const xmlNode* Child(const xmlNode* node, const char* name) {
  for (const xmlNode* c = node->children; c != nullptr; c = c->next)
    if (Named(c, name)) return c;
  return nullptr;
}

std::string Content(const xmlNode* node) {
  if (node == nullptr) return std::string();
  std::string text;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
      text += reinterpret_cast<const char*>(c->content);
  return text;
}

std::string Attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The slots of a slots element, frames flattened into "a/b" paths.
void ReadSlots(const xmlNode* slots, const std::string& prefix, std::map<std::string, std::string>* out) {
  for (const xmlNode* slot = slots != nullptr ? slots->children : nullptr; slot != nullptr; slot = slot->next) {
    if (!Named(slot, "slot")) continue;
    const std::string key = prefix + Content(Child(slot, "key"));
    const xmlNode* value = Child(slot, "value");
    if (value == nullptr) continue;
    if (Attribute(value, "type") == "frame")
      ReadSlots(value, key + "/", out);
    else
      (*out)[key] = Content(value);
  }
}

// "n/d" of a GnuCash number ("n" alone is n/1); false for any other text
// and for a denominator that is not above 0, which no book holds.
bool ReadNumber(const std::string& text, std::int64_t* num, std::int64_t* denom) {
  const char* at = text.data();
  const char* end = text.data() + text.size();
  std::int64_t n = 0, d = 1;
  auto read = std::from_chars(at, end, n);
  if (read.ec != std::errc()) return false;
  if (read.ptr != end) {
    if (*read.ptr != '/' || read.ptr + 1 == end || read.ptr[1] == '-' || read.ptr[1] == '+') return false;
    const auto second = std::from_chars(read.ptr + 1, end, d);
    if (second.ec != std::errc() || second.ptr != end || d <= 0) return false;
  }
  *num = n;
  *denom = d;
  return true;
}

// The number of a split's element: 0 when the element is missing; false
// when its text is no number.
bool ReadSplitNumber(const xmlNode* node, std::int64_t* num, std::int64_t* denom) {
  if (node == nullptr) {
    *num = 0;
    *denom = 1;
    return true;
  }
  return ReadNumber(Content(node), num, denom);
}

// "1998-01-15 10:59:00 +0000" or "19980115105900"; false for any other
// text and for a day that no calendar has.
bool ReadDate(std::string_view text, int* year, int* month, int* day) {
  *year = *month = *day = 0;
  int y = 0, m = 0, d = 0, used = 0;
  bool read = false;
  // The form GnuCash writes, "YYYY-MM-DD" and a time, read at once.
  auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-' && digit(0) && digit(1) && digit(2) && digit(3) &&
      digit(5) && digit(6) && digit(8) && digit(9) && (text.size() == 10 || !digit(10))) {
    y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    m = (text[5] - '0') * 10 + (text[6] - '0');
    d = (text[8] - '0') * 10 + (text[9] - '0');
    read = true;
  } else {
    const std::string copy(text);
    read = (std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) == 3 && used == 10) ||
           (std::sscanf(copy.c_str(), "%4d%2d%2d%n", &y, &m, &d, &used) == 3 && used == 8 &&
            std::all_of(text.begin(), text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }));
  }
  if (!read || y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  *year = y;
  *month = m;
  *day = d;
  return true;
}

// A boolean slot as GnuCash reads it: the string "true" (what it writes) or
// a nonzero integer (what older books and other writers hold).
bool SlotIsTrue(const std::string& value) {
  if (value == "true") return true;
  if (value.empty() || (value[0] != '-' && (value[0] < '0' || value[0] > '9'))) return false;
  return std::strtoll(value.c_str(), nullptr, 10) != 0;
}

void TakeAccountSlots(const std::map<std::string, std::string>& slots, Account* account) {
  if (auto f = slots.find("tax-related"); f != slots.end()) account->taxRelated = SlotIsTrue(f->second);
  if (auto f = slots.find("tax-US/code"); f != slots.end()) account->taxCode = f->second;
  if (auto f = slots.find("tax-US/copy-number"); f != slots.end()) account->copy = std::atoi(f->second.c_str());
}

// The book's tax type ("F1040") and tax name, where GnuCash's Tax Report
// Options keep them: "tax_US/type" and "tax_US/name" (books of GnuCash
// before 2.6 under "book/"), or the older option "options/Tax/Tax Type".
// GnuCash's type "Other" is its "None": no income tax form.
void TakeTaxSlots(const std::map<std::string, std::string>& slots, Book* book) {
  auto first = [&](std::initializer_list<const char*> keys) {
    for (const char* key : keys)
      if (auto f = slots.find(key); f != slots.end() && !f->second.empty()) return f->second;
    return std::string();
  };
  book->taxType = first({"tax_US/type", "book/tax_US/type", "options/Tax/Tax Type"});
  if (book->taxType == "Other") book->taxType.clear();
  book->taxName = first({"tax_US/name", "book/tax_US/name"});
}

// The program's classes among the book's slots.
void TakeClasses(const std::map<std::string, std::string>& slots, Book* book) {
  if (auto f = slots.find(kLinksYearSlot); f != slots.end()) book->linksYear = std::atoi(f->second.c_str());
  const std::string prefix = kClassesFrame;
  for (auto at = slots.lower_bound(prefix); at != slots.end() && at->first.compare(0, prefix.size(), prefix) == 0; ++at)
    book->classes.push_back(Class{at->first.substr(prefix.size()), std::atoi(at->second.c_str())});
}

bool IsCategoryType(const std::string& type) { return type == "INCOME" || type == "EXPENSE"; }

// Whether the amount, in cents, is one a double holds exactly (2^53 cents
// at most), as the import takes amounts.
bool WithinCents(std::int64_t num, std::int64_t denom) {
  return std::fabs(static_cast<long double>(num) * 100.0L / static_cast<long double>(denom)) <= 9007199254740992.0L;
}

// The book's currency: its root account's; accounts whose parents form a
// cycle or are missing make the book damaged.
//
// Every split's value is then in the book's currency: a transaction in
// another currency gives each income or expense split the split's quantity,
// which is in its account's commodity, when that is the book's currency; a
// split of any other of its accounts that the program reads (a security's
// purchase or sale, a category kept in another currency) cannot be turned
// into the book's currency, and the book is refused. Amounts beyond 2^53
// cents make the book damaged.
ReadResult Check(Book* book) {
  std::map<std::string, const Account*> byGuid;
  for (const Account& account : book->accounts) byGuid[account.guid] = &account;
  for (const Account& account : book->accounts) {
    if (account.type == "ROOT" && book->currency.empty()) book->currency = account.commodity;
    const Account* at = &account;
    for (std::size_t steps = 0; !at->parent.empty(); ++steps) {
      auto parent = byGuid.find(at->parent);
      if (parent == byGuid.end() || steps > book->accounts.size()) return ReadResult::kDamaged;
      at = parent->second;
    }
  }
  if (!book->currency.empty() && book->currency != "USD") return ReadResult::kOtherCurrency;
  const std::string currency = "USD";
  for (Transaction& transaction : book->transactions) {
    for (Split& split : transaction.splits) {
      if (!WithinCents(split.valueNum, split.valueDenom) || !WithinCents(split.quantityNum, split.quantityDenom))
        return ReadResult::kDamaged;
      if (transaction.currency.empty() || transaction.currency == currency) continue;
      const auto account = byGuid.find(split.account);
      if (account == byGuid.end()) continue;
      const Account& to = *account->second;
      if (IsCategoryType(to.type) && to.commodity == currency) {
        split.valueNum = split.quantityNum;
        split.valueDenom = split.quantityDenom;
      } else if (IsCategoryType(to.type) || to.type == "STOCK" || to.type == "MUTUAL") {
        return ReadResult::kOtherCurrency;
      }
    }
  }
  return ReadResult::kRead;
}

}  // namespace

std::uint16_t TaxLineOfCode(const std::string& code) {
  if (code.size() < 2 || code[0] != 'N') return 0;
  unsigned long line = 0;
  for (std::size_t i = 1; i < code.size(); ++i) {
    if (code[i] < '0' || code[i] > '9') return 0;
    line = line * 10 + static_cast<unsigned long>(code[i] - '0');
    if (line > 4095) return 0;
  }
  return static_cast<std::uint16_t>(line);
}

namespace {

bool IsGzipHead(std::string_view head) {
  return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F && static_cast<unsigned char>(head[1]) == 0x8B;
}

// Whether uncompressed text does not even start as XML, and so is no book:
// its first character after blanks (and a byte-order mark) is no '<'.
// `whole`: the text is the whole file, so that nothing but blanks is no
// book either; a head of blanks alone is left to the parse.
bool StartsAsNoXml(std::string_view text, bool whole) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return first == std::string_view::npos ? whole : text[first] != '<';
}

// The book of a parsed XML document (null: damaged), which goes.
ReadResult ReadXmlDocument(xmlDoc* doc, Book* book) {
  if (doc == nullptr) return ReadResult::kDamaged;
  ReadResult result = ReadResult::kDamaged;
  bool damaged = false;
  // XML of another program is no book (what does not parse to an element
  // is a damaged one).
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (root != nullptr && !Named(root, "gnc-v2")) result = ReadResult::kNotBook;
  const xmlNode* bookNode = root != nullptr && Named(root, "gnc-v2") ? Child(root, "book") : nullptr;
  if (bookNode != nullptr) {
    int major = 0;
    std::sscanf(Attribute(bookNode, "version").c_str(), "%d", &major);
    if (major > kXmlBookMajor) {
      result = ReadResult::kNewer;
    } else {
      for (const xmlNode* node = bookNode->children; node != nullptr; node = node->next) {
        if (Named(node, "slots")) {
          std::map<std::string, std::string> slots;
          ReadSlots(node, "", &slots);
          TakeTaxSlots(slots, book);
          TakeClasses(slots, book);
        } else if (Named(node, "account")) {
          Account account;
          account.name = Content(Child(node, "name"));
          account.guid = Content(Child(node, "id"));
          account.type = Content(Child(node, "type"));
          account.parent = Content(Child(node, "parent"));
          if (const xmlNode* commodity = Child(node, "commodity")) account.commodity = Content(Child(commodity, "id"));
          std::map<std::string, std::string> slots;
          ReadSlots(Child(node, "slots"), "", &slots);
          TakeAccountSlots(slots, &account);
          book->accounts.push_back(std::move(account));
        } else if (Named(node, "transaction")) {
          Transaction transaction;
          transaction.num = Content(Child(node, "num"));
          transaction.description = Content(Child(node, "description"));
          if (const xmlNode* currency = Child(node, "currency")) transaction.currency = Content(Child(currency, "id"));
          // A transaction without a date that reads would vanish from
          // every period: the book is damaged.
          const xmlNode* posted = Child(node, "date-posted");
          if (posted == nullptr ||
              !ReadDate(Content(Child(posted, "date")), &transaction.year, &transaction.month, &transaction.day))
            damaged = true;
          const xmlNode* splits = Child(node, "splits");
          for (const xmlNode* s = splits != nullptr ? splits->children : nullptr; s != nullptr; s = s->next) {
            if (!Named(s, "split")) continue;
            Split split;
            split.guid = Content(Child(s, "id"));
            split.account = Content(Child(s, "account"));
            split.memo = Content(Child(s, "memo"));
            split.lot = Content(Child(s, "lot"));
            if (!ReadSplitNumber(Child(s, "value"), &split.valueNum, &split.valueDenom) ||
                !ReadSplitNumber(Child(s, "quantity"), &split.quantityNum, &split.quantityDenom))
              damaged = true;
            if (const xmlNode* slotsNode = Child(s, "slots")) {
              std::map<std::string, std::string> splitSlots;
              ReadSlots(slotsNode, "", &splitSlots);
              if (auto f = splitSlots.find(kClassSlot); f != splitSlots.end()) split.className = std::move(f->second);
            }
            transaction.splits.push_back(std::move(split));
          }
          book->transactions.push_back(std::move(transaction));
        }
      }
      result = damaged ? ReadResult::kDamaged : Check(book);
    }
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace

ReadResult ReadXmlBook(const std::string& bytes, Book* book) {
  xmlDoc* doc = nullptr;
  if (IsGzipHead(bytes)) {
    doc = ParsePacked(bytes);
  } else if (StartsAsNoXml(bytes, true)) {
    return ReadResult::kNotBook;
  } else if (bytes.size() <= static_cast<std::size_t>(INT32_MAX)) {
    doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "book.gnucash", nullptr, kParseOptions);
  }
  return ReadXmlDocument(doc, book);
}

namespace {

class Database {
 public:
  // A journal left beside the book by a write that was stopped is hot: only
  // a connection that may write rolls it back, and one that may not reads
  // no book at all. The book is opened for writing then (to read only
  // when it may not be written).
  explicit Database(const std::string& path) {
    const bool journal = HasJournal(path);
    if (!(journal && Open(path, SQLITE_OPEN_READWRITE)) && !Open(path, SQLITE_OPEN_READONLY)) m_db = nullptr;
  }
  ~Database() { sqlite3_close(m_db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  bool IsOpen() const { return m_db != nullptr; }
  // Whether a rollback journal or a write-ahead log lies beside the book
  // (beside the file a link names).
  static bool HasJournal(const std::string& path) {
    const std::string file = zbsSavedFilePath(path.c_str());
    struct stat info {};
    return (stat((file + "-journal").c_str(), &info) == 0 && info.st_size > 0) ||
           (stat((file + "-wal").c_str(), &info) == 0 && info.st_size > 0);
  }
  // The rows of the table (-1 when it cannot be counted), to size what is
  // made from them.
  long long Count(const char* table) {
    long long rows = -1;
    const std::string sql = std::string("SELECT count(*) FROM ") + table;
    if (!Each(sql.c_str(), [&](sqlite3_stmt* s) { rows = sqlite3_column_int64(s, 0); })) return -1;
    return rows;
  }
  // Runs the query, calling the row function for every row; false when the
  // query fails (no such table, not a database).
  bool Each(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* statement = nullptr;
    if ((m_last = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr)) != SQLITE_OK) return false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    m_last = step;
    return step == SQLITE_DONE;
  }
  // Why the first query of a book failed: another process holds it locked,
  // it is a database of another program (no table of GnuCash's), or it is
  // damaged.
  ReadResult FailedRead() const {
    const int primary = m_last & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return ReadResult::kBusy;
    if (primary == SQLITE_ERROR) return ReadResult::kNotBook;
    return ReadResult::kDamaged;
  }

 private:
  // Opens the book and reads its schema, so that a hot journal is rolled
  // back (or refuses the connection) here.
  bool Open(const std::string& path, int flags) {
    sqlite3_close(m_db);
    m_db = nullptr;
    m_last = sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr);
    if (m_last == SQLITE_OK &&
        (m_last = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)) == SQLITE_OK)
      return true;
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
  }

  sqlite3* m_db = nullptr;
  int m_last = SQLITE_OK;
};

std::string Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

// The column's text (as Column gives it) where SQLite keeps it, until the
// row's next step.
std::string_view ColumnView(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Guids are looked up by the text SQLite hands out, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

}  // namespace

ReadResult ReadSqliteBook(const std::string& path, Book* book) {
  Database db(path);
  if (!db.IsOpen()) return db.FailedRead() == ReadResult::kBusy ? ReadResult::kBusy : ReadResult::kDamaged;
  book->sqlite = true;
  long long resave = 0;
  if (!db.Each("SELECT table_version FROM versions WHERE table_name = 'Gnucash-Resave'",
               [&](sqlite3_stmt* s) { resave = sqlite3_column_int64(s, 0); }))
    return db.FailedRead();
  if (resave > kMaxResave) return ReadResult::kNewer;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> commodities;
  std::unordered_map<std::string, std::size_t> accountAt;
  std::string bookGuid;
  bool read = db.Each("SELECT guid, mnemonic FROM commodities",
                      [&](sqlite3_stmt* s) { commodities[Column(s, 0)] = Column(s, 1); }) &&
              db.Each("SELECT guid FROM books", [&](sqlite3_stmt* s) { bookGuid = Column(s, 0); }) &&
              db.Each("SELECT guid, name, account_type, parent_guid, commodity_guid FROM accounts", [&](sqlite3_stmt* s) {
                Account account;
                account.guid = Column(s, 0);
                account.name = Column(s, 1);
                account.type = Column(s, 2);
                account.parent = Column(s, 3);
                account.commodity = commodities[Column(s, 4)];
                accountAt[account.guid] = book->accounts.size();
                book->accounts.push_back(std::move(account));
              });
  if (!read) return ReadResult::kDamaged;
  // Slots of frames name the frame's guid as their object: each frame is
  // followed to the account or book that holds it.
  struct Slot {
    std::string object, name, value, frame;
  };
  std::vector<Slot> slots;
  // Only the slots read below, with the frames that hold them (a slot's
  // name is its whole path): the accounts' tax slots, the book's tax type
  // and name, the program's classes and links year, a split's class. The
  // rest (a date slot on every transaction GnuCash writes, for one) is left
  // in the book.
  read = db.Each("SELECT obj_guid, name, slot_type, int64_val, string_val, guid_val FROM slots WHERE name IN "
                 "('tax-related', 'tax-US', 'tax_US', 'book', 'book/tax_US', 'options', 'options/Tax', 'calvarin', "
                 "'calvarin-class') OR name GLOB 'tax-US/*' OR name GLOB 'tax_US/*' OR name GLOB 'book/tax_US/*' OR "
                 "name GLOB 'options/Tax/*' OR name GLOB 'calvarin/*'",
                 [&](sqlite3_stmt* s) {
                   Slot slot{Column(s, 0), Column(s, 1),
                             sqlite3_column_int(s, 2) == 1 ? Column(s, 3) : Column(s, 4), Column(s, 5)};
                   slots.push_back(std::move(slot));
                 });
  if (!read) return ReadResult::kDamaged;
  // Whether any split may have a class: else no split's guid is looked up.
  const bool splitClasses =
      std::any_of(slots.begin(), slots.end(), [](const Slot& slot) { return slot.name == kClassSlot; });
  std::unordered_map<std::string, std::string> frameOwner;
  for (const Slot& slot : slots)
    if (!slot.frame.empty()) frameOwner[slot.frame] = slot.object;
  std::unordered_map<std::string, std::map<std::string, std::string>> owned;
  for (Slot& slot : slots) {
    std::string owner = slot.object;
    for (std::size_t steps = 0; steps <= slots.size(); ++steps) {
      const auto up = frameOwner.find(owner);
      if (up == frameOwner.end()) break;
      owner = up->second;
    }
    owned[owner][slot.name] = std::move(slot.value);
  }
  for (Account& account : book->accounts)
    if (const auto f = owned.find(account.guid); f != owned.end()) TakeAccountSlots(f->second, &account);
  TakeTaxSlots(owned[bookGuid], book);
  TakeClasses(owned[bookGuid], book);
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> transactionAt;
  const auto transactions = static_cast<std::size_t>(std::max<long long>(0, db.Count("transactions")));
  transactionAt.reserve(transactions);
  book->transactions.reserve(transactions);
  // GnuCash writes a transaction's splits together, in the order of their
  // transactions: a split's transaction is looked for first where the
  // split before it went and in the one after, then by its guid (where
  // guids repeat, only by its guid, which names the last of them).
  std::vector<const std::string*> transactionGuid;
  bool uniqueGuids = true;
  constexpr std::size_t kNoTransaction = static_cast<std::size_t>(-1);
  std::size_t lastTransaction = 0;
  // Numbers and dates that do not read make the book damaged (a
  // transaction without its date would vanish from every period).
  bool damaged = false;
  read = db.Each("SELECT guid, num, post_date, description, currency_guid FROM transactions", [&](sqlite3_stmt* s) {
           Transaction transaction;
           transaction.splits.reserve(2);  // GnuCash's transactions have two splits or more
           transaction.num = Column(s, 1);
           if (!ReadDate(ColumnView(s, 2), &transaction.year, &transaction.month, &transaction.day)) damaged = true;
           transaction.description = Column(s, 3);
           if (auto f = commodities.find(ColumnView(s, 4)); f != commodities.end()) transaction.currency = f->second;
           const auto [at, added] = transactionAt.insert_or_assign(Column(s, 0), book->transactions.size());
           if (!added) uniqueGuids = false;
           transactionGuid.push_back(&at->first);
           book->transactions.push_back(std::move(transaction));
         }) &&
         db.Each("SELECT tx_guid, account_guid, memo, value_num, value_denom, quantity_num, quantity_denom, lot_guid, "
                 "guid FROM splits",
                 [&](sqlite3_stmt* s) {
                   const std::string_view txGuid = ColumnView(s, 0);
                   std::size_t index = kNoTransaction;
                   if (uniqueGuids)
                     for (const std::size_t next : {lastTransaction, lastTransaction + 1})
                       if (next < transactionGuid.size() && *transactionGuid[next] == txGuid) {
                         index = next;
                         break;
                       }
                   if (index == kNoTransaction) {
                     const auto at = transactionAt.find(txGuid);
                     if (at == transactionAt.end()) return;
                     index = at->second;
                   }
                   lastTransaction = index;
                   Split split;
                   split.account = Column(s, 1);
                   split.memo = Column(s, 2);
                   for (int column = 3; column <= 6; ++column)
                     if (sqlite3_column_type(s, column) != SQLITE_INTEGER) damaged = true;
                   split.valueNum = sqlite3_column_int64(s, 3);
                   split.valueDenom = sqlite3_column_int64(s, 4);
                   split.quantityNum = sqlite3_column_int64(s, 5);
                   split.quantityDenom = sqlite3_column_int64(s, 6);
                   split.lot = Column(s, 7);
                   split.guid = Column(s, 8);
                   if (splitClasses)
                     if (auto f = owned.find(split.guid); f != owned.end()) split.className = f->second[kClassSlot];
                   if (split.valueDenom <= 0 || split.quantityDenom <= 0) damaged = true;
                   book->transactions[index].splits.push_back(std::move(split));
                 });
  if (!read || damaged) return ReadResult::kDamaged;
  return Check(book);
}

ReadResult ReadBook(const std::string& path, Book* book) {
  // The SQLite book is read through SQLite: of its file only the head is
  // read here (what is too large is refused all the same). A plain XML
  // book is parsed as its file is read, never held whole.
  std::string head;
  if (!ReadHead(path, &head)) return ReadResult::kMissing;
  std::string bytes;
  if (IsGzipHead(head) && !ReadFile(path, &bytes)) return ReadResult::kMissing;
  try {
    if (IsSqliteHead(head)) return ReadSqliteBook(path, book);
    if (IsGzipHead(head)) return ReadXmlBook(bytes, book);
    if (StartsAsNoXml(head, head.size() < 16)) return ReadResult::kNotBook;
    std::ifstream in;
    std::streamoff size = 0;
    if (!OpenBookFile(path, in, &size)) return ReadResult::kMissing;
    return ReadXmlDocument(ParseFile(in), book);
  } catch (const std::exception&) {
    // Out of memory for a book is a book that cannot be read.
    return ReadResult::kDamaged;
  }
}

namespace {

std::string Gzip(const std::string& text, bool* ok) {
  z_stream stream{};
  *ok = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  if (!*ok) return std::string();
  std::string out(deflateBound(&stream, text.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  *ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The element child of that name, made (in the namespace of that prefix)
// when there is none.
xmlNode* Ensure(xmlNode* parent, const char* prefix, const char* name) {
  for (xmlNode* c = parent->children; c != nullptr; c = c->next)
    if (Named(c, name)) return c;
  xmlNs* ns = prefix != nullptr ? xmlSearchNs(parent->doc, parent, reinterpret_cast<const xmlChar*>(prefix)) : nullptr;
  return xmlNewChild(parent, ns, reinterpret_cast<const xmlChar*>(name), nullptr);
}

// The slot of that key among a slots or frame element's children, made with
// its value of that type when missing; the value element is answered.
xmlNode* EnsureSlot(xmlNode* slots, const char* key, const char* type) {
  for (xmlNode* slot = slots->children; slot != nullptr; slot = slot->next)
    if (Named(slot, "slot") && Content(Child(slot, "key")) == key) {
      xmlNode* value = const_cast<xmlNode*>(Child(slot, "value"));
      if (value != nullptr) return value;
    }
  xmlNs* ns = xmlSearchNs(slots->doc, slots, reinterpret_cast<const xmlChar*>("slot"));
  // GnuCash's slot element has no namespace (a child made with none would
  // take its parent's, "act:slot", which GnuCash does not read).
  xmlNode* slot = xmlNewDocNode(slots->doc, nullptr, reinterpret_cast<const xmlChar*>("slot"), nullptr);
  if (slot == nullptr || xmlAddChild(slots, slot) == nullptr) {
    xmlFreeNode(slot);
    throw std::bad_alloc();
  }
  xmlNewTextChild(slot, ns, reinterpret_cast<const xmlChar*>("key"), reinterpret_cast<const xmlChar*>(key));
  xmlNode* value = xmlNewChild(slot, ns, reinterpret_cast<const xmlChar*>("value"), nullptr);
  xmlSetProp(value, reinterpret_cast<const xmlChar*>("type"), reinterpret_cast<const xmlChar*>(type));
  return value;
}

// Takes the slots of that key out of a slots or frame element.
void RemoveSlot(xmlNode* slots, const char* key) {
  for (xmlNode* slot = slots->children; slot != nullptr;) {
    xmlNode* next = slot->next;
    if (Named(slot, "slot") && Content(Child(slot, "key")) == key) {
      xmlUnlinkNode(slot);
      xmlFreeNode(slot);
    }
    slot = next;
  }
}

void SetContent(xmlNode* node, const std::string& text) {
  xmlChar* escaped = xmlEncodeSpecialChars(node->doc, reinterpret_cast<const xmlChar*>(text.c_str()));
  xmlNodeSetContent(node, escaped);
  xmlFree(escaped);
}

// The split at that place of the book's transactions (the order ReadBook
// reads them in); null when there is none or its id is another.
xmlNode* FindSplit(xmlNode* book, const SplitRef& ref) {
  std::size_t transactions = 0;
  for (xmlNode* node = book->children; node != nullptr; node = node->next) {
    if (!Named(node, "transaction") || transactions++ != ref.transaction) continue;
    xmlNode* splits = const_cast<xmlNode*>(Child(node, "splits"));
    std::size_t n = 0;
    for (xmlNode* split = splits != nullptr ? splits->children : nullptr; split != nullptr; split = split->next) {
      if (!Named(split, "split") || n++ != ref.split) continue;
      const xmlNode* id = Child(split, "id");
      return ref.guid.empty() || id == nullptr || Content(id) == ref.guid ? split : nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

xmlNode* FindAccountNode(xmlNode* book, const std::string& guid) {
  for (xmlNode* node = book->children; node != nullptr; node = node->next)
    if (Named(node, "account") && Content(Child(node, "id")) == guid) return node;
  return nullptr;
}

void SetTaxSlots(xmlNode* account, const std::string& code) {
  const bool hadSlots = Child(account, "slots") != nullptr;
  xmlNode* slots = Ensure(account, "act", "slots");
  // GnuCash writes an account's slots before its parent.
  if (xmlNode* parent = const_cast<xmlNode*>(Child(account, "parent")); !hadSlots && parent != nullptr)
    xmlAddPrevSibling(parent, slots);
  // GnuCash marks a tax-related account with the string slot "true" and
  // drops the slot when the account is not.
  RemoveSlot(slots, "tax-related");
  if (!code.empty()) SetContent(EnsureSlot(slots, "tax-related", "string"), "true");
  xmlNode* frame = EnsureSlot(slots, "tax-US", "frame");
  SetContent(EnsureSlot(frame, "code", "string"), code);
}

// A new guid: 32 hexadecimal digits.
std::string NewGuid() {
  std::random_device random;
  std::string guid;
  for (int i = 0; i < 8; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%04x", static_cast<unsigned>(random() & 0xFFFF));
    guid += part;
  }
  return guid;
}

using XmlEdit = std::function<bool(xmlNode* book)>;

// Reads the XML book, lets the edit change its book element and writes it
// back as the program saves its own files: through a temporary file beside
// the book renamed over it, with the book's mode and owner, into the file
// a symbolic link names.
ChangeResult ChangeXmlBook(const std::string& path, const XmlEdit& edit) {
  std::string bytes, text;
  if (!ReadFile(path, &bytes)) return ChangeResult::kFailed;
  const bool packed =
      bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F && static_cast<unsigned char>(bytes[1]) == 0x8B;
  if (packed ? !Inflate(bytes, &text) : (text = bytes, false)) return ChangeResult::kFailed;
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return ChangeResult::kFailed;
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "book.gnucash", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return ChangeResult::kFailed;
  xmlNode* root = xmlDocGetRootElement(doc);
  xmlNode* book = root != nullptr ? const_cast<xmlNode*>(Child(root, "book")) : nullptr;
  ChangeResult result = ChangeResult::kFailed;
  if (book != nullptr && edit(book)) {
    xmlChar* dumped = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &dumped, &size, "utf-8");
    std::string out = dumped != nullptr ? std::string(reinterpret_cast<const char*>(dumped), static_cast<std::size_t>(size))
                                        : std::string();
    xmlFree(dumped);
    bool ok = !out.empty();
    if (ok && packed) out = Gzip(out, &ok);
    if (ok && zbsReplaceFile(path.c_str(), out.data(), out.size()) == 0) result = ChangeResult::kChanged;
  }
  xmlFreeDoc(doc);
  return result;
}

// Statements on the SQLite book within the change's transaction.
class SqlChange {
 public:
  explicit SqlChange(sqlite3* db) : m_db(db) {}
  // Runs the statement with its text arguments; false when it fails.
  bool Run(const char* sql, const std::vector<std::string>& args = {}) const { return Step(sql, args, nullptr); }
  // The first column of the statement's first row ("" when none).
  std::string Query(const char* sql, const std::vector<std::string>& args = {}) const {
    std::string value;
    return Step(sql, args, &value) ? value : std::string();
  }

 private:
  bool Step(const char* sql, const std::vector<std::string>& args, std::string* value) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
      sqlite3_bind_text(statement, static_cast<int>(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW && value != nullptr) *value = Column(statement, 0);
    sqlite3_finalize(statement);
    return step == SQLITE_DONE || step == SQLITE_ROW;
  }

  sqlite3* m_db;
};

using SqlEdit = std::function<bool(const SqlChange& change)>;

ChangeResult ChangeSqliteBook(const std::string& path, const SqlEdit& edit) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return ChangeResult::kFailed;
  }
  const SqlChange change(db);
  bool ok = change.Run("BEGIN IMMEDIATE") && edit(change);
  ok = change.Run(ok ? "COMMIT" : "ROLLBACK") && ok;
  sqlite3_close(db);
  return ok ? ChangeResult::kChanged : ChangeResult::kFailed;
}

// The book's copy "<book>.calvarin-backup", made as the program saves its
// files: written beside the copy before it and renamed over it, so that a
// stopped write leaves the earlier copy whole. The copy is no more
// readable than the book: an earlier copy loses the permissions the book
// lacks before it is replaced, a new one is the owner's alone until it
// gets the book's owner (where the system lets it) and the book's
// permissions.
bool KeepBackup(const std::string& path, const struct stat& book) {
  const std::string backup = path + ".calvarin-backup";
  const mode_t own = S_IRUSR | S_IWUSR;
  struct stat old {};
  if (stat(backup.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & 0777 & ~book.st_mode) != 0 &&
      chmod(backup.c_str(), (old.st_mode & book.st_mode & 0777) | own) != 0)
    return false;
  if (zbsKeepCopy(path.c_str(), backup.c_str()) != 0) return false;
  const std::string file = zbsSavedFilePath(backup.c_str());
  struct stat made {};
  if (stat(file.c_str(), &made) != 0) return false;
  if ((made.st_uid != book.st_uid || made.st_gid != book.st_gid) && chown(file.c_str(), book.st_uid, book.st_gid) != 0) {
    // Only a writer with the right may give a file away: the copy stays
    // the writer's own, readable by him alone where the book is private.
  }
  return chmod(file.c_str(), (book.st_mode & 0666) | own) == 0;
}

// Removes what writes of the book stopped by a kill left beside it: the
// temporary book of earlier versions ("<book>.calvarin-tmp"); the
// temporary files of the saves above are removed by the next save of the
// same file.
void RemoveLeftovers(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string stale = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".calvarin-tmp";
  zbsRemoveStaleTemporaries(folder.c_str(), [&](const char* entry) { return stale == entry; });
}

// Changes the book when GnuCash does not hold it, after its backup.
ChangeResult ChangeBook(const std::string& path, const XmlEdit& xml, const SqlEdit& sql) {
  if (IsBookLocked(path)) return ChangeResult::kLocked;
  std::string head;
  struct stat book {};
  if (stat(path.c_str(), &book) != 0 || !S_ISREG(book.st_mode) || !ReadHead(path, &head)) return ChangeResult::kFailed;
  RemoveLeftovers(path);
  if (!KeepBackup(path, book)) return ChangeResult::kFailed;
  try {
    if (IsSqliteHead(head)) return ChangeSqliteBook(path, sql);
    return ChangeXmlBook(path, xml);
  } catch (const std::exception&) {
    return ChangeResult::kFailed;
  }
}

bool SqlSetTaxCode(const SqlChange& change, const std::string& accountId, const std::string& code) {
  // The frame of the account's tax slots is named by a guid of its own
  // (32 hexadecimal digits, or GnuCash drops the frame).
  const std::string frame = NewGuid();
  // The mark as GnuCash keeps it: a string slot "true", none when the
  // account is not tax related.
  return change.Query("SELECT count(*) FROM accounts WHERE guid = ?1", {accountId}) == "1" &&
         change.Run("DELETE FROM slots WHERE obj_guid = ?1 AND name = 'tax-related'", {accountId}) &&
         (code.empty() ||
          change.Run("INSERT INTO slots(obj_guid, name, slot_type, string_val) VALUES(?1, 'tax-related', 4, 'true')",
                     {accountId})) &&
         change.Run("DELETE FROM slots WHERE name = 'tax-US/code' AND obj_guid IN (SELECT guid_val FROM slots WHERE "
                    "obj_guid = ?1 AND name = 'tax-US')",
                    {accountId}) &&
         change.Run("INSERT INTO slots(obj_guid, name, slot_type, guid_val) SELECT ?1, 'tax-US', 9, ?2 WHERE NOT "
                    "EXISTS (SELECT 1 FROM slots WHERE obj_guid = ?1 AND name = 'tax-US')",
                    {accountId, frame}) &&
         change.Run("INSERT INTO slots(obj_guid, name, slot_type, string_val) SELECT guid_val, 'tax-US/code', 4, ?2 "
                    "FROM slots WHERE obj_guid = ?1 AND name = 'tax-US'",
                    {accountId, code});
}

// The frame slot of that name under the object, made when missing; its
// guid.
std::string SqlFrame(const SqlChange& change, const std::string& object, const std::string& name) {
  if (!change.Run("INSERT INTO slots(obj_guid, name, slot_type, guid_val) SELECT ?1, ?2, 9, ?3 WHERE NOT EXISTS "
                  "(SELECT 1 FROM slots WHERE obj_guid = ?1 AND name = ?2)",
                  {object, name, NewGuid()}))
    return std::string();
  return change.Query("SELECT guid_val FROM slots WHERE obj_guid = ?1 AND name = ?2", {object, name});
}

// The book's frame of the program's slots ("calvarin"), made when missing.
xmlNode* ProgramFrame(xmlNode* book) {
  const bool hadSlots = Child(book, "slots") != nullptr;
  xmlNode* slots = Ensure(book, "book", "slots");
  // GnuCash writes the book's slots after its id.
  if (xmlNode* id = const_cast<xmlNode*>(Child(book, "id")); !hadSlots && id != nullptr) xmlAddNextSibling(id, slots);
  return EnsureSlot(slots, "calvarin", "frame");
}

std::string SqlProgramFrame(const SqlChange& change) {
  const std::string book = change.Query("SELECT guid FROM books");
  return book.empty() ? std::string() : SqlFrame(change, book, "calvarin");
}

}  // namespace

ChangeResult RemapAccounts(const std::string& path, const std::vector<std::pair<std::string, std::string>>& codes,
                           int year) {
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        for (const auto& [guid, code] : codes) {
          xmlNode* account = FindAccountNode(book, guid);
          if (account == nullptr) return false;
          SetTaxSlots(account, code);
        }
        SetContent(EnsureSlot(ProgramFrame(book), "links-year", "integer"), std::to_string(year));
        return true;
      },
      [&](const SqlChange& change) {
        for (const auto& [guid, code] : codes)
          if (!SqlSetTaxCode(change, guid, code)) return false;
        const std::string program = SqlProgramFrame(change);
        return !program.empty() &&
               change.Run("DELETE FROM slots WHERE obj_guid = ?1 AND name = ?2", {program, kLinksYearSlot}) &&
               change.Run("INSERT INTO slots(obj_guid, name, slot_type, int64_val) VALUES(?1, ?2, 1, ?3)",
                          {program, kLinksYearSlot, std::to_string(year)});
      });
}

ChangeResult SetAccountTaxCode(const std::string& path, const std::vector<std::string>& accounts,
                               const std::string& code) {
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        for (const std::string& guid : accounts) {
          xmlNode* account = FindAccountNode(book, guid);
          if (account == nullptr) return false;
          SetTaxSlots(account, code);
        }
        return true;
      },
      [&](const SqlChange& change) {
        return std::all_of(accounts.begin(), accounts.end(),
                           [&](const std::string& guid) { return SqlSetTaxCode(change, guid, code); });
      });
}

ChangeResult SetAccountTaxCode(const std::string& path, const std::string& account, const std::string& code) {
  return SetAccountTaxCode(path, std::vector<std::string>{account}, code);
}

ChangeResult MoveSplit(const std::string& path, const SplitRef& split, const std::string& account) {
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        xmlNode* node = FindSplit(book, split);
        if (node == nullptr || FindAccountNode(book, account) == nullptr) return false;
        SetContent(Ensure(node, "split", "account"), account);
        return true;
      },
      [&](const SqlChange& change) {
        return change.Query("SELECT count(*) FROM accounts WHERE guid = ?1", {account}) == "1" &&
               change.Run("UPDATE splits SET account_guid = ?2 WHERE guid = ?1", {split.guid, account}) &&
               change.Query("SELECT changes()") == "1";
      });
}

ChangeResult AddAccount(const std::string& path, const std::string& like, const std::string& name,
                        const std::string& code, std::string* guid) {
  *guid = NewGuid();
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        xmlNode* model = FindAccountNode(book, like);
        if (model == nullptr) return false;
        xmlNode* last = nullptr;
        for (xmlNode* node = book->children; node != nullptr; node = node->next)
          if (Named(node, "account")) last = node;
        // The new account keeps of its model only what makes an account
        // of that kind at that place.
        xmlNode* made = xmlCopyNode(model, 1);
        if (made == nullptr) return false;
        for (xmlNode* child = made->children; child != nullptr;) {
          xmlNode* next = child->next;
          static const char* const kKept[] = {"name", "id", "type", "commodity", "commodity-scu", "non-standard-scu",
                                              "parent"};
          if (child->type == XML_ELEMENT_NODE &&
              std::none_of(std::begin(kKept), std::end(kKept), [&](const char* kept) { return Named(child, kept); })) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
          }
          child = next;
        }
        SetContent(Ensure(made, "act", "name"), name);
        SetContent(Ensure(made, "act", "id"), *guid);
        if (!code.empty()) SetTaxSlots(made, code);
        xmlAddNextSibling(last, made);
        // The book's count of accounts, when it keeps one.
        for (xmlNode* node = book->children; node != nullptr; node = node->next)
          if (Named(node, "count-data") && Attribute(node, "type") == "account")
            SetContent(node, std::to_string(std::atol(Content(node).c_str()) + 1));
        return true;
      },
      [&](const SqlChange& change) {
        // A copy of the model's row, whatever columns the book's version has.
        bool ok = change.Query("SELECT count(*) FROM accounts WHERE guid = ?1", {like}) == "1" &&
                  change.Run("CREATE TEMP TABLE calvarin_account AS SELECT * FROM accounts WHERE guid = ?1", {like}) &&
                  change.Run("UPDATE calvarin_account SET guid = ?1, name = ?2", {*guid, name}) &&
                  change.Run("INSERT INTO accounts SELECT * FROM calvarin_account") &&
                  change.Run("DROP TABLE calvarin_account");
        // Columns a book may have: the copy is no placeholder and has no
        // code or description of its own (a book without them is fine).
        for (const char* column : {"placeholder = 0", "code = ''", "description = ''"}) {
          const std::string sql = std::string("UPDATE accounts SET ") + column + " WHERE guid = ?1";
          if (ok) (void)change.Run(sql.c_str(), {*guid});  // a column the book lacks is no failure
        }
        return ok && (code.empty() || SqlSetTaxCode(change, *guid, code));
      });
}

ChangeResult AddClass(const std::string& path, const std::string& name, int copy) {
  if (name.empty() || name.find('/') != std::string::npos) return ChangeResult::kFailed;
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        xmlNode* classes = EnsureSlot(ProgramFrame(book), "classes", "frame");
        SetContent(EnsureSlot(classes, name.c_str(), "integer"), std::to_string(copy));
        return true;
      },
      [&](const SqlChange& change) {
        const std::string program = SqlProgramFrame(change);
        const std::string classes = program.empty() ? std::string() : SqlFrame(change, program, "calvarin/classes");
        const std::string slot = std::string(kClassesFrame) + name;
        return !classes.empty() && change.Run("DELETE FROM slots WHERE obj_guid = ?1 AND name = ?2", {classes, slot}) &&
               change.Run("INSERT INTO slots(obj_guid, name, slot_type, int64_val) VALUES(?1, ?2, 1, ?3)",
                          {classes, slot, std::to_string(copy)});
      });
}

ChangeResult SetSplitClass(const std::string& path, const SplitRef& split, const std::string& className) {
  return ChangeBook(
      path,
      [&](xmlNode* book) {
        xmlNode* node = FindSplit(book, split);
        if (node == nullptr) return false;
        SetContent(EnsureSlot(Ensure(node, "split", "slots"), kClassSlot, "string"), className);
        return true;
      },
      [&](const SqlChange& change) {
        return change.Query("SELECT count(*) FROM splits WHERE guid = ?1", {split.guid}) == "1" &&
               change.Run("DELETE FROM slots WHERE obj_guid = ?1 AND name = ?2", {split.guid, kClassSlot}) &&
               (className.empty() ||
                change.Run("INSERT INTO slots(obj_guid, name, slot_type, string_val) VALUES(?1, ?2, 4, ?3)",
                           {split.guid, kClassSlot, className}));
      });
}

bool IsBookLocked(const std::string& path) {
  std::string head;
  {
    std::ifstream in(path, std::ios::binary);
    head.resize(16);
    if (!in || !in.read(head.data(), 16)) head.clear();
  }
  if (IsSqliteHead(head)) {
    Database db(path);
    long long rows = 0;
    return db.IsOpen() && db.Each("SELECT count(*) FROM gnclock", [&](sqlite3_stmt* s) { rows = sqlite3_column_int64(s, 0); }) &&
           rows > 0;
  }
  struct stat info {};
  return stat((path + ".LCK").c_str(), &info) == 0;
}

}  // namespace zbr
