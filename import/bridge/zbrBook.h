// zbrBook: what the bridge reads of a GnuCash book.
//
// Accounts with their type, parent and tax slots (tax-related, tax-US/code
// "N261" and tax-US/copy-number), transactions with their splits, the
// book's tax type and name (tax_US/type and tax_US/name) and its currency. Both of GnuCash's
// files are read: the XML book, compressed (gzip) or not, and the SQLite
// book. Standard library, libxml2, zlib and SQLite only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
  std::string guid;
  std::string account;
  std::string memo;
  std::string lot;
  // In the book's currency once the book is read (see ReadBook).
  std::int64_t valueNum = 0;
  std::int64_t valueDenom = 1;
  std::int64_t quantityNum = 0;
  std::int64_t quantityDenom = 1;
  std::string className;  // the class the program gave it ("" none)
};

struct Transaction {
  std::string num;
  std::string description;
  int year = 0, month = 0, day = 0;
  std::string currency;  // "USD"; "" when the book names none
  std::vector<Split> splits;
};

// A class of the program: a name that ties transactions to one copy of a
// form. GnuCash has none of its own; the program keeps them in the book's
// slots ("calvarin/classes/<name>", the copy number) and a transaction's
// in its split's slot "calvarin-class".
struct Class {
  std::string name;
  int copy = 0;
};

struct Book {
  std::vector<Account> accounts;
  std::vector<Class> classes;
  std::vector<Transaction> transactions;
  // The tax form the book files ("F1040"; "" when it names none) and the
  // name it files under, as GnuCash's Edit > Tax Report Options set them.
  std::string taxType;
  std::string taxName;
  std::string currency;
  bool sqlite = false;
  // The tax year whose links the program last brought into the book
  // (slot "calvarin/links-year"); 0 when none.
  int linksYear = 0;
};

// What reading a book gives.
// kDamaged: a book that does not read whole (a cut gzip stream, XML that
// does not parse); kNotBook: a file that is no GnuCash book (text that is
// no XML, XML or a database of another program); kBusy: an SQLite book
// another process holds locked.
enum class ReadResult { kRead, kDamaged, kNewer, kOtherCurrency, kMissing, kNotBook, kBusy };

// Reads the book at the path (its kind found from its first bytes). A
// number or date that does not read, an amount beyond 2^53 cents, makes
// the book damaged. An income or expense split of a transaction in another
// currency takes its quantity, in the account's currency, as its value;
// a book whose other splits of such transactions the program reads
// (securities, categories in another currency) is of another currency.
// An SQLite book left with a hot journal by a stopped write is rolled
// back first.
ReadResult ReadBook(const std::string& path, Book* book);
ReadResult ReadXmlBook(const std::string& bytes, Book* book);
ReadResult ReadSqliteBook(const std::string& path, Book* book);
// Whether GnuCash holds the book open: the XML book's ".LCK" file beside
// it, the SQLite book's row in its gnclock table.
bool IsBookLocked(const std::string& path);

// What changing a book gives.
enum class ChangeResult { kChanged, kLocked, kFailed };

// A split of the book: its transaction's and its own place in the order
// ReadBook gives them (the XML book's), and its guid (the SQLite book's).
struct SplitRef {
  std::size_t transaction = 0;
  std::size_t split = 0;
  std::string guid;
};

// Every change below is made only when GnuCash does not hold the book
// open. The book is copied to "<book>.calvarin-backup" first (written
// beside the earlier copy and renamed over it, no more readable than the
// book); the XML book is written whole to a temporary file renamed over
// it, keeping its permissions and owner and the symbolic link that names
// it, the SQLite book changed in one transaction, so that a failure or a
// kill leaves the book as it was. What a killed write left beside the book
// is removed by the next change.

// Gives the accounts the tax code ("N261"; empty: none) and marks them tax
// related (or not).
ChangeResult SetAccountTaxCode(const std::string& path, const std::vector<std::string>& accounts,
                               const std::string& code);
ChangeResult SetAccountTaxCode(const std::string& path, const std::string& account, const std::string& code);
// Moves the split to another account.
ChangeResult MoveSplit(const std::string& path, const SplitRef& split, const std::string& account);
// Adds an account of that name (with its guid, made here) beside the
// account `like`: of its type and currency, under its parent, with the
// tax code (none when empty). It comes after the book's other accounts.
ChangeResult AddAccount(const std::string& path, const std::string& like, const std::string& name,
                        const std::string& code, std::string* guid);
// Adds the program's class with its copy number to the book.
ChangeResult AddClass(const std::string& path, const std::string& name, int copy);
// Gives each account its tax code (as SetAccountTaxCode does) and records
// in the book that it holds the links of that tax year.
ChangeResult RemapAccounts(const std::string& path, const std::vector<std::pair<std::string, std::string>>& codes,
                           int year);
// Gives the split the program's class (none when empty).
ChangeResult SetSplitClass(const std::string& path, const SplitRef& split, const std::string& className);

// The line of a tax code ("N261" gives 261); 0 when it names none.
std::uint16_t TaxLineOfCode(const std::string& code);

}  // namespace zbr
