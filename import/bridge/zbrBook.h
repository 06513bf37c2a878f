// zbrBook: what the bridge reads of a GnuCash book.
//
// Accounts with their type, parent and tax slots (tax-related, tax-US/code
// "N261" and tax-US/copy-number), transactions with their splits, the
// book's tax type (Tax > Tax Type) and its currency. Both of GnuCash's
// files are read: the XML book, compressed (gzip) or not, and the SQLite
// book. Standard library, libxml2, zlib and SQLite only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbr {

struct Account {
  std::string guid;
  std::string name;
  std::string type;  // INCOME, EXPENSE, STOCK, BANK, ...
  std::string parent;
  std::string commodity;
  bool taxRelated = false;
  std::string taxCode;  // "N261"
  int copy = 0;
};

struct Split {
  std::string account;
  std::string memo;
  std::string lot;
  std::int64_t valueNum = 0;
  std::int64_t valueDenom = 1;
  std::int64_t quantityNum = 0;
  std::int64_t quantityDenom = 1;
};

struct Transaction {
  std::string num;
  std::string description;
  int year = 0, month = 0, day = 0;
  std::vector<Split> splits;
};

struct Book {
  std::vector<Account> accounts;
  std::vector<Transaction> transactions;
  std::string taxType;
  std::string currency;
  bool sqlite = false;
};

// What reading a book gives.
enum class ReadResult { kRead, kDamaged, kNewer, kOtherCurrency, kMissing };

// Reads the book at the path (its kind found from its first bytes).
ReadResult ReadBook(const std::string& path, Book* book);
ReadResult ReadXmlBook(const std::string& bytes, Book* book);
ReadResult ReadSqliteBook(const std::string& path, Book* book);
// Whether GnuCash holds the book open: the XML book's ".LCK" file beside
// it, the SQLite book's row in its gnclock table.
bool IsBookLocked(const std::string& path);

// What changing a book gives.
enum class ChangeResult { kChanged, kLocked, kFailed };

// Gives the account the tax code ("N261"; empty: none) and marks it tax
// related, when GnuCash does not hold the book open. The book is copied to
// "<book>.calvarin-backup" first; the XML book is written whole to a
// temporary file renamed over it, the SQLite book changed in one
// transaction, so that a failure leaves the book as it was.
ChangeResult SetAccountTaxCode(const std::string& path, const std::string& account, const std::string& code);

// The line of a tax code ("N261" gives 261); 0 when it names none.
std::uint16_t TaxLineOfCode(const std::string& code);

}  // namespace zbr
