// The bridge library over GnuCash books. The library's state is the tax
// session, the application session with its book, and the arrays it last
// handed out; the book last opened for each kind is kept in finance.ini
// ($CALVARIN_FINANCE_INI, else the configuration directory's), which also
// turns on the journal of the entries' arguments ([Finance] Journal=1,
// appended to "<book>.journal").
//
// The link dialogs' changes are written back into the book: a category's
// tax line, a transaction moved to another category, a new category (an
// account beside the one the transactions come from), a new class and a
// transaction's class (the program's classes name a copy of a form; the
// book keeps them in its slots), and the remapping of a line whose fields
// the user unlinked in the program (its categories lose their tax code),
// and last year's links remapped to this year's lines (MergeAndUpdate).
// Each is refused while GnuCash holds the book open. The zoom answers the
// failure value: the program opens the book in GnuCash itself, which
// cannot be told which transaction to show.
#include "import/bridge/ottran98.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/bridge/zbrBook.h"

namespace {

struct State {
  int kind = 0;
  bool taxSession = false;
  bool appSession = false;
  std::string path;
  zbr::Book book;
  std::vector<OtCategoryRecord> categories;
  std::vector<OtTransactionRecord> transactions;
  // The split each transaction record was made from, by record.
  std::vector<zbr::SplitRef> splits;
  std::vector<OtClassRecord> classes;
  // The category number of each account (0 for those that are none).
  std::map<std::string, std::uint16_t> numbers;
  // Each account's place in the book by its guid (the first of a guid).
  std::unordered_map<std::string, std::size_t> accountAt;
  std::int32_t basis = 0;
  // Last year's lines and this year's, from the remapping file.
  std::map<std::uint16_t, std::uint16_t> remap;
};

// The tax year this library links for.
constexpr int kTaxYear = 1998;

State& The() {
  static State state;
  return state;
}

// Accounts are numbered from here: lower numbers are transfers.
constexpr std::uint16_t kFirstNumber = 4096;

std::string IniPath() {
  if (const char* path = std::getenv("CALVARIN_FINANCE_INI"); path != nullptr && path[0] != 0) return path;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/calvarin/finance.ini";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/calvarin/finance.ini";
}

// The INI's text as lines.
std::vector<std::string> IniLines() {
  std::vector<std::string> lines;
  std::ifstream in(IniPath());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

std::string Trim(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::string IniGet(const std::string& section, const std::string& key) {
  std::string current;
  for (const std::string& line : IniLines()) {
    const std::string text = Trim(line);
    if (text.size() > 1 && text.front() == '[' && text.back() == ']') {
      current = text.substr(1, text.size() - 2);
    } else if (SameNoCase(current, section)) {
      const std::size_t equals = text.find('=');
      if (equals != std::string::npos && SameNoCase(Trim(text.substr(0, equals)), key))
        return Trim(text.substr(equals + 1));
    }
  }
  return std::string();
}

void IniSet(const std::string& section, const std::string& key, const std::string& value) {
  std::vector<std::string> lines = IniLines();
  std::string current;
  std::size_t sectionEnd = std::string::npos;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = Trim(lines[i]);
    if (text.size() > 1 && text.front() == '[' && text.back() == ']') {
      current = text.substr(1, text.size() - 2);
      if (SameNoCase(current, section)) sectionEnd = i + 1;
      continue;
    }
    if (!SameNoCase(current, section)) continue;
    sectionEnd = i + 1;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos && SameNoCase(Trim(text.substr(0, equals)), key)) {
      lines[i] = key + "=" + value;
      sectionEnd = std::string::npos - 1;
      break;
    }
  }
  if (sectionEnd == std::string::npos) {
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + value);
  } else if (sectionEnd != std::string::npos - 1) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), key + "=" + value);
  }
  std::ofstream out(IniPath(), std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

const char* Role(int kind) { return kind == 1 ? "Business" : "Personal"; }

// Appends the entry and its arguments to the book's journal when asked.
void Journal(const char* format, ...) {
  const State& s = The();
  std::string book = s.path;
  if (book.empty()) book = IniGet(Role(s.kind), "CurrentFile");
  if (book.empty() || IniGet("Finance", "Journal") != "1") return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::ofstream(book + ".journal", std::ios::app) << line << "\n";
}

// Copies the text into a field of `width` bytes (NUL-terminated only when
// shorter), tabs as blanks.
void Put(char* field, std::size_t width, const std::string& text) {
  std::memset(field, 0, width);
  const std::size_t n = std::min(width, text.size());
  for (std::size_t i = 0; i < n; ++i) field[i] = text[i] == '\t' ? ' ' : text[i];
}

bool IsCategory(const zbr::Account& account) { return account.type == "INCOME" || account.type == "EXPENSE"; }
bool IsSecurity(const zbr::Account& account) { return account.type == "STOCK" || account.type == "MUTUAL"; }

std::uint16_t SentLine(const zbr::Account& account, int kind) {
  const std::uint16_t line = account.taxRelated ? zbr::TaxLineOfCode(account.taxCode) : 0;
  return kind == 0 ? static_cast<std::uint16_t>(line << 4) : line;
}

// The most cents a record's amount carries: what a double holds exactly,
// the bound the program's import keeps too. A sale's cost goes into a
// 32-bit field.
constexpr double kMaxCents = 9007199254740992.0;  // 2^53
constexpr double kMaxCostCents = 2147483647.0;

// An amount the records cannot carry: the data is refused rather than
// handed out wrong.
struct OutOfRange : std::range_error {
  OutOfRange() : std::range_error("an amount beyond the record's range") {}
};

double Checked(double cents, double limit = kMaxCents) {
  if (!(std::fabs(cents) <= limit)) throw OutOfRange();
  return cents;
}

// Whole cents, halves away from zero; the book's amounts are within 2^53
// cents (ReadBook refuses others).
double Cents(std::int64_t num, std::int64_t denom) {
  return Checked(std::round(static_cast<double>(num) * 100.0 / static_cast<double>(denom)));
}

long Day(int year, int month, int day) { return year * 10000L + month * 100L + day; }

void PackDate(const zbr::Transaction& t, std::uint8_t* date) {
  date[0] = static_cast<std::uint8_t>(t.day);
  date[1] = static_cast<std::uint8_t>(t.month);
  date[2] = static_cast<std::uint8_t>(t.year >= 1900 ? t.year - 1900 : 0);
  date[3] = 0;
}

void MakeCategories(State& s) {
  s.categories.clear();
  s.numbers.clear();
  s.accountAt.clear();
  for (std::size_t i = 0; i < s.book.accounts.size(); ++i) s.accountAt.emplace(s.book.accounts[i].guid, i);
  for (std::size_t i = 0; i < s.book.accounts.size() && i < 0xFFFF - kFirstNumber; ++i)
    s.numbers[s.book.accounts[i].guid] = static_cast<std::uint16_t>(kFirstNumber + i);
  for (const zbr::Account& account : s.book.accounts) {
    if (!IsCategory(account)) continue;
    OtCategoryRecord record{};
    record.number = s.numbers[account.guid];
    for (const zbr::Account& parent : s.book.accounts)
      if (parent.guid == account.parent && IsCategory(parent)) record.parent = s.numbers[parent.guid];
    record.taxLine = SentLine(account, s.kind);
    Put(record.name, sizeof record.name, account.name);
    s.categories.push_back(record);
  }
}

void MakeClasses(State& s) {
  s.classes.clear();
  for (std::size_t i = 0; i < s.book.classes.size() && i < 0xFFFF; ++i) {
    OtClassRecord record{};
    record.number = static_cast<std::uint16_t>(i + 1);
    record.second = static_cast<std::uint16_t>(s.book.classes[i].copy);
    Put(record.name, sizeof record.name, s.book.classes[i].name);
    s.classes.push_back(record);
  }
}

// The number of the book's class of that name, 0 for none.
std::uint16_t ClassNumber(const State& s, const std::string& name) {
  for (std::size_t i = 0; i < s.book.classes.size() && i < 0xFFFF && !name.empty(); ++i)
    if (s.book.classes[i].name == name) return static_cast<std::uint16_t>(i + 1);
  return 0;
}

// Numbers the record as the item'th of the data (its low 16 bits the item
// number, the rest the second number), made from that split.
void Number(State& s, OtTransactionRecord* record, std::size_t transaction, std::size_t split) {
  const std::size_t ordinal = s.transactions.size() + 1;
  record->item = static_cast<std::uint16_t>(ordinal & 0xFFFF);
  record->second = static_cast<std::uint16_t>(ordinal >> 16);
  zbr::SplitRef ref{transaction, split, std::string()};
  if (transaction < s.book.transactions.size() && split < s.book.transactions[transaction].splits.size())
    ref.guid = s.book.transactions[transaction].splits[split].guid;
  s.splits.push_back(ref);
}

const zbr::Account* FindAccount(const State& s, const std::string& guid) {
  if (const auto at = s.accountAt.find(guid);
      at != s.accountAt.end() && at->second < s.book.accounts.size() && s.book.accounts[at->second].guid == guid)
    return &s.book.accounts[at->second];
  for (const zbr::Account& account : s.book.accounts)
    if (account.guid == guid) return &account;
  return nullptr;
}

std::string DateText(int year, int month, int day) {
  return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

// The sale of a lot's shares: its first purchase's date and the cost of
// the shares sold.
void Purchase(const State& s, const std::string& lot, double soldShares, zbr::Transaction* bought, double* cost) {
  double shares = 0, paid = 0;
  long first = 0;
  for (const zbr::Transaction& t : s.book.transactions)
    for (const zbr::Split& split : t.splits) {
      if (split.lot != lot || split.quantityNum <= 0) continue;
      shares += static_cast<double>(split.quantityNum) / static_cast<double>(split.quantityDenom);
      paid += Cents(split.valueNum, split.valueDenom);
      if (first == 0 || Day(t.year, t.month, t.day) < first) {
        first = Day(t.year, t.month, t.day);
        *bought = t;
      }
    }
  *cost = shares > 0 ? paid * soldShares / shares : 0;
}

void MakeTransactions(State& s, long begin, long end) {
  s.transactions.clear();
  s.splits.clear();
  std::map<std::string, double> totals;  // the business role's accounts
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  for (std::size_t at = 0; at < s.book.transactions.size(); ++at) {
    const zbr::Transaction& t = s.book.transactions[at];
    const long day = Day(t.year, t.month, t.day);
    if (day < begin || day > end) continue;
    bool sale = false;
    for (std::size_t n = 0; n < t.splits.size(); ++n) {
      const zbr::Split& split = t.splits[n];
      const zbr::Account* account = FindAccount(s, split.account);
      if (account == nullptr || !IsSecurity(*account) || split.quantityNum >= 0 || split.lot.empty()) continue;
      sale = true;
      if (s.kind != 0) continue;
      const double shares = -static_cast<double>(split.quantityNum) / static_cast<double>(split.quantityDenom);
      zbr::Transaction bought;
      double cost = 0;
      Purchase(s, split.lot, shares, &bought, &cost);
      OtTransactionRecord record{};
      char sharesText[32];
      std::snprintf(sharesText, sizeof sharesText, "%g", shares);
      Put(record.name, sizeof record.name,
          DateText(bought.year, bought.month, bought.day) + " " + DateText(t.year, t.month, t.day) + " " + sharesText +
              " sh. " + account->name);
      record.category = s.numbers[account->guid];
      record.taxLine = 0;
      Put(record.copy, sizeof record.copy, "1");
      Put(record.reference, sizeof record.reference, t.num);
      Number(s, &record, at, n);
      // The price: what the shares' split gave up, with the gain of the
      // same transaction (GnuCash books a sale at cost and its gain beside
      // it, or at the price and the gain in a transaction of its own).
      double price = -Cents(split.valueNum, split.valueDenom);
      for (const zbr::Split& other : t.splits)
        if (const zbr::Account* a = FindAccount(s, other.account); a != nullptr && a->type == "INCOME")
          price -= Cents(other.valueNum, other.valueDenom);
      record.cents = Checked(price);
      record.keep = static_cast<std::uint32_t>(static_cast<std::int32_t>(-Checked(cost, kMaxCostCents)));
      record.kind = 2;
      PackDate(t, record.date);
      s.transactions.push_back(record);
    }
    for (std::size_t n = 0; n < t.splits.size(); ++n) {
      const zbr::Split& split = t.splits[n];
      const zbr::Account* account = FindAccount(s, split.account);
      if (account == nullptr || !IsCategory(*account)) continue;
      // A sale's gain is in its sale record.
      if (sale && account->type == "INCOME") continue;
      const double value = Cents(split.valueNum, split.valueDenom);
      const double cents = account->type == "INCOME" ? -value : value;
      if (s.kind == 1) {
        if (account->taxRelated) totals[account->guid] += cents;
        continue;
      }
      OtTransactionRecord record{};
      Put(record.name, sizeof record.name, split.memo.empty() ? t.description : t.description + " - " + split.memo);
      record.taxLine = SentLine(*account, s.kind);
      record.category = s.numbers[account->guid];
      // A transaction's class names its copy; else the account's.
      record.classNumber = ClassNumber(s, split.className);
      const int copy = record.classNumber != 0 && s.book.classes[record.classNumber - 1].copy > 0
                           ? s.book.classes[record.classNumber - 1].copy
                           : account->copy;
      Put(record.copy, sizeof record.copy, copy > 0 ? std::to_string(copy) : std::string());
      Put(record.reference, sizeof record.reference, t.num);
      Number(s, &record, at, n);
      record.cents = Checked(cents);
      record.kind = 1;
      PackDate(t, record.date);
      s.transactions.push_back(record);
    }
  }
  for (const zbr::Account& account : s.book.accounts) {
    auto total = totals.find(account.guid);
    if (total == totals.end()) continue;
    OtTransactionRecord record{};
    Put(record.name, sizeof record.name, account.name);
    record.taxLine = SentLine(account, s.kind);
    record.category = s.numbers[account.guid];
    Put(record.copy, sizeof record.copy, account.copy > 0 ? std::to_string(account.copy) : std::string());
    Number(s, &record, kNone, kNone);
    record.cents = Checked(total->second);
    record.kind = 1;
    s.transactions.push_back(record);
  }
}

}  // namespace

extern "C" {

int32_t OpenTaxSession(int32_t kind, int32_t version, intptr_t, intptr_t) {
  State& s = The();
  s.kind = kind == 1 ? 1 : 0;
  Journal("OpenTaxSession %d %d", kind, version);
  s.taxSession = true;
  return 1;
}

int32_t CloseTaxSession(void) {
  Journal("CloseTaxSession");
  The().taxSession = false;
  return 1;
}

int32_t OpenApplicationSession(intptr_t, const char* path) {
  State& s = The();
  std::string book = path != nullptr && path[0] != 0 ? std::string(path) : IniGet(Role(s.kind), "CurrentFile");
  s.path = book;
  Journal("OpenApplicationSession %s", path != nullptr ? path : "(none)");
  s.appSession = false;
  s.book = zbr::Book();
  if (book.empty()) return 0;
  // The finance program closed ([Finance] Running=0): it holds no book.
  if (IniGet("Finance", "Running") == "0") {
    s.path.clear();
    return 0;
  }
  zbr::ReadResult read = zbr::ReadResult::kDamaged;
  try {
    read = zbr::ReadBook(book, &s.book);
    if (read == zbr::ReadResult::kRead) {
      MakeCategories(s);
      MakeClasses(s);
    }
  } catch (const std::exception&) {
    read = zbr::ReadResult::kDamaged;
  }
  if (read != zbr::ReadResult::kRead) {
    // A book that cannot be read is nobody's current book.
    s.book = zbr::Book();
    s.path.clear();
    switch (read) {
      case zbr::ReadResult::kNewer: return -1;
      case zbr::ReadResult::kDamaged: return -2;
      case zbr::ReadResult::kNotBook: return -3;
      case zbr::ReadResult::kBusy: return -4;
      default: return 0;
    }
  }
  if (path != nullptr && path[0] != 0) IniSet(Role(s.kind), "CurrentFile", book);
  s.appSession = true;
  return 1;
}

int32_t CloseApplicationSession(void) {
  State& s = The();
  Journal("CloseApplicationSession");
  s.appSession = false;
  s.book = zbr::Book();
  s.categories.clear();
  s.classes.clear();
  s.transactions.clear();
  s.splits.clear();
  s.path.clear();
  return 1;
}

int32_t GetModificationTime(int32_t year) {
  State& s = The();
  Journal("GetModificationTime %d", year);
  const std::string book = s.path.empty() ? IniGet(Role(s.kind), "CurrentFile") : s.path;
  struct stat info {};
  if (book.empty() || stat(book.c_str(), &info) != 0) return 0;
  return static_cast<int32_t>(info.st_mtime);
}

int32_t GetApplicationFileName(char* buffer) {
  State& s = The();
  Journal("GetApplicationFileName");
  const std::string book = s.path.empty() ? IniGet(Role(s.kind), "CurrentFile") : s.path;
  if (buffer == nullptr || book.empty() || book.size() > 254) return 0;
  std::memcpy(buffer, book.c_str(), book.size() + 1);
  return 1;
}

const OtTransactionRecord* GetApplicationData(int32_t beginDay, int32_t beginMonth, int32_t beginYear, int32_t endDay,
                                              int32_t endMonth, int32_t endYear) {
  State& s = The();
  Journal("GetApplicationData %d %d %d %d %d %d", beginDay, beginMonth, beginYear, endDay, endMonth, endYear);
  if (!s.appSession) return nullptr;
  static const OtTransactionRecord kNone{};
  try {
    MakeTransactions(s, Day(beginYear, beginMonth, beginDay), Day(endYear, endMonth, endDay));
  } catch (const std::exception&) {
    s.transactions.clear();
    return nullptr;
  }
  return s.transactions.empty() ? &kNone : s.transactions.data();
}

const OtCategoryRecord* GetCategoryData(void) {
  State& s = The();
  Journal("GetCategoryData");
  return s.appSession && !s.categories.empty() ? s.categories.data() : nullptr;
}

const OtClassRecord* GetClassData(void) {
  State& s = The();
  Journal("GetClassData");
  return s.appSession && !s.classes.empty() ? s.classes.data() : nullptr;
}

}  // extern "C"

namespace {

// After a change: whether it was made; the book is read again so that
// categories and classes show it (the transaction records keep the splits
// they were made from until the next GetApplicationData).
bool Changed(State& s, zbr::ChangeResult result) {
  if (result != zbr::ChangeResult::kChanged) return false;
  zbr::Book book;
  if (zbr::ReadBook(s.path, &book) != zbr::ReadResult::kRead) return false;
  s.book = std::move(book);
  MakeCategories(s);
  MakeClasses(s);
  return true;
}

// The account of a category number, or null.
const zbr::Account* CategoryAccount(const State& s, int32_t category) {
  for (const auto& [guid, number] : s.numbers)
    if (number == category) {
      const zbr::Account* account = FindAccount(s, guid);
      return account != nullptr && IsCategory(*account) ? account : nullptr;
    }
  return nullptr;
}

// The split a transaction record of the last data was made from, when it
// is a category's transaction (not a sale, not an account's total).
const zbr::SplitRef* CategorySplit(const State& s, int32_t item, int32_t second) {
  const std::size_t ordinal =
      (static_cast<std::size_t>(static_cast<std::uint16_t>(second)) << 16) | static_cast<std::uint16_t>(item);
  if (ordinal == 0 || ordinal > s.splits.size() || s.transactions[ordinal - 1].kind != 1) return nullptr;
  const zbr::SplitRef& ref = s.splits[ordinal - 1];
  if (ref.transaction >= s.book.transactions.size() || ref.split >= s.book.transactions[ref.transaction].splits.size())
    return nullptr;
  const zbr::Account* account = FindAccount(s, s.book.transactions[ref.transaction].splits[ref.split].account);
  return account != nullptr && IsCategory(*account) ? &ref : nullptr;
}

// The line of a code as the program sends it for the kind.
std::uint16_t ReceivedLine(const State& s, int32_t code) {
  return static_cast<std::uint16_t>(s.kind == 0 ? (code & 0xFFFF) >> 4 : code & 0xFFFF);
}

std::string CodeOfLine(std::uint16_t line) { return line != 0 ? "N" + std::to_string(line) : std::string(); }

// Runs a change of the book; what fails to be made answers 0.
template <typename Change>
int32_t Make(Change change) {
  try {
    return change();
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

extern "C" {

// The category's account gets the tax code of the line (none for 0), and
// the book is read again. 0 when the book is held open or cannot be
// changed.
int32_t SetSCDNumForCategory(int32_t category, int32_t taxLine) {
  State& s = The();
  Journal("SetSCDNumForCategory %d %d", category, taxLine);
  const std::uint16_t line = ReceivedLine(s, taxLine);
  const zbr::Account* account = CategoryAccount(s, category);
  if (!s.appSession || account == nullptr || line > 4095) return 0;
  const std::string guid = account->guid;
  return Make([&] { return Changed(s, zbr::SetAccountTaxCode(s.path, guid, CodeOfLine(line))) ? 1 : 0; });
}

// The transaction (its split) moves to the category's account.
int32_t SetCategoryForTransaction(int32_t item, int32_t category, int32_t second, const char* reference) {
  State& s = The();
  Journal("SetCategoryForTransaction %d %d %d %s", item, category, second, reference != nullptr ? reference : "");
  const zbr::SplitRef* split = CategorySplit(s, item, second);
  const zbr::Account* account = CategoryAccount(s, category);
  if (!s.appSession || split == nullptr || account == nullptr) return 0;
  const zbr::SplitRef ref = *split;
  const std::string guid = account->guid;
  return Make([&] { return Changed(s, zbr::MoveSplit(s.path, ref, guid)) ? 1 : 0; });
}

// The transaction gets the class (none for 0), whose copy it then names.
int32_t SetClassForTransaction(int32_t item, int32_t classNumber, int32_t second, const char* reference) {
  State& s = The();
  Journal("SetClassForTransaction %d %d %d %s", item, classNumber, second, reference != nullptr ? reference : "");
  const zbr::SplitRef* split = CategorySplit(s, item, second);
  if (!s.appSession || split == nullptr || classNumber < 0 ||
      static_cast<std::size_t>(classNumber) > s.book.classes.size())
    return 0;
  const zbr::SplitRef ref = *split;
  const std::string name = classNumber != 0 ? s.book.classes[static_cast<std::size_t>(classNumber) - 1].name : "";
  return Make([&] { return Changed(s, zbr::SetSplitClass(s.path, ref, name)) ? 1 : 0; });
}

// A new category: an account of that name beside the category `third`
// (where the transactions come from), with the line; its number, 0 when
// it could not be made.
int32_t AddCategory(const char* name, int32_t taxLine, int32_t third) {
  State& s = The();
  Journal("AddCategory %.27s %d %d", name != nullptr ? name : "", taxLine, third);
  const std::string text = name != nullptr ? std::string(name, strnlen(name, 27)) : std::string();
  const zbr::Account* model = CategoryAccount(s, third);
  const std::uint16_t line = static_cast<std::uint16_t>((taxLine & 0xFFFF) >> 4);
  if (!s.appSession || model == nullptr || text.empty()) return 0;
  const std::string like = model->guid;
  return Make([&] {
    std::string guid;
    if (!Changed(s, zbr::AddAccount(s.path, like, text, CodeOfLine(line), &guid))) return 0;
    const auto number = s.numbers.find(guid);
    return number != s.numbers.end() ? static_cast<int32_t>(number->second) : 0;
  });
}

// A new class naming that copy; its number, 0 when it could not be made.
int32_t AddClass(const char* name, int32_t second) {
  State& s = The();
  Journal("AddClass %.15s %d", name != nullptr ? name : "", second);
  const std::string text = name != nullptr ? std::string(name, strnlen(name, 15)) : std::string();
  if (!s.appSession || text.empty() || second < 0 || second > 0xFFFF) return 0;
  return Make([&] { return Changed(s, zbr::AddClass(s.path, text, second)) ? ClassNumber(s, text) : 0; });
}

int32_t ApplicationIsStillRunning(void) {
  State& s = The();
  Journal("ApplicationIsStillRunning");
  const std::string book = s.path.empty() ? IniGet(Role(s.kind), "CurrentFile") : s.path;
  return !book.empty() && zbr::IsBookLocked(book) ? 1 : 0;
}

int32_t VerifyTaxSession(void) { return The().taxSession ? 1 : 0; }
int32_t VerifyApplicationSession(void) {
  const State& s = The();
  if (!s.appSession) return 0;
  // The finance program closed ([Finance] Running=0), or its book went.
  struct stat info {};
  if (IniGet("Finance", "Running") == "0" || s.path.empty() || stat(s.path.c_str(), &info) != 0) return 0;
  return 1;
}

int32_t GetTransactionCount(void) { return static_cast<int32_t>(The().transactions.size()); }
int32_t GetCategoryCount(void) { return static_cast<int32_t>(The().categories.size()); }
int32_t GetClassCount(void) { return static_cast<int32_t>(The().classes.size()); }

#ifndef OT_WITHOUT_ZOOM
int32_t ZoomToItem(int32_t item, int32_t second, const char* reference) {
  Journal("ZoomToItem %d %d %s", item, second, reference != nullptr ? reference : "");
  return 0;
}
#endif

int32_t GetCashOrAccrual(void) { return The().basis; }

int32_t SetCashOrAccrual(int32_t basis) {
  Journal("SetCashOrAccrual %d", basis);
  The().basis = basis;
  return basis;
}

// Reads the remapping file: lines "OLD NEW" (last year's line and this
// year's, 0 for none), ";" starting a comment. 1 when it was read.
int32_t UpdateMaps(const char* path) {
  State& s = The();
  Journal("UpdateMaps %.259s", path != nullptr ? path : "");
  s.remap.clear();
  std::ifstream in(path != nullptr ? std::string(path, strnlen(path, 260)) : std::string());
  if (!in) return 0;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find(';'));
    unsigned long from = 0, to = 0;
    char extra = 0;
    const int read = std::sscanf(line.c_str(), "%lu %lu %c", &from, &to, &extra);
    if (read >= 2 && from > 0 && from <= 4095 && to <= 4095)
      s.remap[static_cast<std::uint16_t>(from)] = static_cast<std::uint16_t>(to);
  }
  return 1;
}

// Whether the book holds the links of an earlier tax year, which the
// program marked in it when it brought them over.
int32_t DidImportIn1994(void) {
  const State& s = The();
  Journal("DidImportIn1994");
  return s.appSession && s.book.linksYear > 0 && s.book.linksYear < kTaxYear ? 1 : 0;
}

// The categories of the remapped lines take this year's lines, and the book
// is marked as holding this year's links. 1 when done.
int32_t MergeAndUpdate(void) {
  State& s = The();
  Journal("MergeAndUpdate");
  if (!s.appSession) return 0;
  std::vector<std::pair<std::string, std::string>> codes;
  for (const zbr::Account& account : s.book.accounts) {
    if (!IsCategory(account) || !account.taxRelated) continue;
    const auto to = s.remap.find(zbr::TaxLineOfCode(account.taxCode));
    if (to != s.remap.end()) codes.emplace_back(account.guid, CodeOfLine(to->second));
  }
  return Make([&] { return Changed(s, zbr::RemapAccounts(s.path, codes, kTaxYear)) ? 1 : 0; });
}

// The program no longer takes the line (the user unlinked its fields):
// the categories linked to it lose their tax code. 1 when done (also when
// no category has the line).
int32_t ReMapSCD(int32_t taxLine, int32_t unused) {
  State& s = The();
  Journal("ReMapSCD %d %d", taxLine, unused);
  const std::uint16_t line = ReceivedLine(s, taxLine);
  if (!s.appSession || line == 0) return 0;
  std::vector<std::string> accounts;
  for (const zbr::Account& account : s.book.accounts)
    if (IsCategory(account) && account.taxRelated && zbr::TaxLineOfCode(account.taxCode) == line)
      accounts.push_back(account.guid);
  if (accounts.empty()) return 1;
  return Make([&] { return Changed(s, zbr::SetAccountTaxCode(s.path, accounts, std::string())) ? 1 : 0; });
}

int32_t GetProductVersion(int32_t kind) { return kind == 1 ? 6 : 7; }

int32_t VerifyFormSetInfo(const char* formSet, char* bookForm, int32_t size) {
  State& s = The();
  Journal("VerifyFormSetInfo %.119s %d", formSet != nullptr ? formSet : "", size);
  // The book's tax type names the form with an "F" before it.
  std::string form = s.book.taxType;
  if (!form.empty() && (form[0] == 'F' || form[0] == 'f')) form.erase(0, 1);
  if (bookForm != nullptr && size > 0) {
    const std::size_t n = std::min<std::size_t>(form.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(bookForm, form.data(), n);
    bookForm[n] = 0;
  }
  return formSet != nullptr && !form.empty() && SameNoCase(form, std::string(formSet, strnlen(formSet, 120))) ? 1 : 0;
}

int32_t GetTaxName(char* buffer, int32_t size) {
  const State& s = The();
  Journal("GetTaxName %d", size);
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (!s.appSession) return 0;
  Put(buffer, static_cast<std::size_t>(size) - 1, s.book.taxName);
  buffer[size - 1] = 0;
  return 1;
}

}  // extern "C"
