// zimSornellSession: one operation with a finance program through its
// bridge library: the tax and application sessions, the tax-line table of
// the program's schedule files, the date range and basis, and the
// categories, classes and transactions read from it, filed in the item
// tree.
//
// The date range is [Sornell] BeginDate and EndDate of the program INI
// (1/1/1998 and 12/31/1998 when missing). The schedule files are found
// beside the program ("tax.scd" and "tax.thp" for the personal program,
// "bustax.scd" and "bustax.thp" for the business one); when either is
// missing or damaged the user is told (24312) and the data step fails.
// Records the bridge hands out are outside input: texts are read within
// their fields, and a negative count, one above 1,000,000 or a count
// without records fails the step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsDate.h"
#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "import/zimBridgeDll.h"

struct zimImportCategory {
  std::uint16_t number = 0;
  std::uint16_t second = 0;
  std::uint16_t code = 0;
  std::string name;
};

struct zimImportClass {
  std::uint16_t number = 0;
  std::uint16_t second = 0;
  std::string name;
};

class zimSornellSession {
 public:
  static constexpr std::int32_t kPersonal = 0;
  static constexpr std::int32_t kBusiness = 1;
  // Texts: the schedule and note files, the message of a missing one, the
  // INI section, keys and default dates, the business not-found text.
  static constexpr std::uint16_t kIdsTaxScd = 24310;
  static constexpr std::uint16_t kIdsTaxThp = 24311;
  static constexpr std::uint16_t kIdsMissingFiles = 24312;
  static constexpr std::uint16_t kIdsSection = 24328;
  static constexpr std::uint16_t kIdsBeginDefault = 24377;
  static constexpr std::uint16_t kIdsEndDefault = 24378;
  static constexpr std::uint16_t kIdsBusTaxScd = 24379;
  static constexpr std::uint16_t kIdsBusTaxThp = 24380;
  static constexpr std::uint16_t kIdsBusNotFound = 24421;
  static constexpr std::uint16_t kIdsBeginKey = 24452;
  static constexpr std::uint16_t kIdsEndKey = 24453;
  // Bridge records handed out beyond this count are refused.
  static constexpr std::int32_t kMaxRecords = 1000000;

  zimSornellSession(std::int32_t kind, const std::string& formSetType, std::uint16_t version);
  // The same over a binding made elsewhere (the tests' variants).
  zimSornellSession(std::unique_ptr<zimBridgeDll> bridge, std::int32_t kind, const std::string& formSetType,
                    std::uint16_t version);
  virtual ~zimSornellSession();
  zimSornellSession(const zimSornellSession&) = delete;
  zimSornellSession& operator=(const zimSornellSession&) = delete;

  // 0 with a tax session open; zim::kNoConnection otherwise.
  ZBS_NODISCARD zbsStatus OpenTaxSession();
  // An empty name opens the program's current file. 0, zim::kNoConnection,
  // zim::kProgramTooOld, or the status of OpenTaxSession.
  ZBS_NODISCARD zbsStatus OpenDataFile(const std::string& name);
  void CloseDataFile();
  void End();
  bool LoadTaxLines();
  bool LoadCategories();
  bool LoadClasses();
  // The transactions of the date range; for the personal program the
  // estimated payments (line 521) made for the range's year instead
  // (zimTaxYear.h): the request to the bridge reaches 15 days beyond the
  // range, the other lines keep the range.
  bool LoadTransactions();
  bool LoadAll();
  bool Refresh();
  // zim::kNoDataFile when the program has no current file.
  ZBS_NODISCARD zbsStatus GetCurrentFileName(std::string* name);
  std::int32_t SetCategoryTaxLine(std::uint16_t category, std::uint16_t code);
  std::int32_t SetTransactionCategory(std::uint16_t item, std::uint16_t category, std::uint16_t second,
                                      const std::string& reference);
  std::int32_t SetTransactionClass(std::uint16_t item, std::int32_t classNumber, std::uint16_t second,
                                   const std::string& reference);
  std::uint16_t AddCategory(const std::string& name, std::uint16_t code, std::int32_t third);
  std::uint16_t AddClass(const std::string& name, std::int32_t second);
  const char* FindClassName(std::uint16_t number) const;
  std::int32_t RemapTaxLine(std::uint16_t code);
  std::int32_t GetBasis();
  std::int32_t SetBasis(std::int32_t basis);
  void GetDates(zbsDate* begin, zbsDate* end) const;
  void SetDates(const zbsDate& begin, const zbsDate& end);

  const zimItemTree& GetTree() const { return m_tree; }
  const zimTaxLineTable* GetTaxLines() const { return m_table.get(); }
  const std::vector<zimImportCategory>& GetCategories() const { return m_categories; }
  const std::vector<zimImportClass>& GetClasses() const { return m_classes; }
  std::int32_t GetKind() const { return m_kind; }
  // The release of the finance program the session was made for.
  std::uint16_t GetVersion() const { return m_version; }
  std::int32_t GetStamp() const { return m_stamp; }
  zimBridgeDll* GetBridge() const { return m_bridge.get(); }

  // Where the schedule files are looked for instead of beside the program.
  void SetScheduleFolder(const std::string& folder) { m_scheduleFolder = folder; }

 protected:
  // Tells the user that a schedule or note file is missing or damaged.
  virtual void ShowMissingFiles(const std::string& text);

 private:
  // One request of the bridge's transactions from begin to end, each item
  // `take` accepts added to the tree.
  bool LoadTransactionsOf(const zbsDate& begin, const zbsDate& end,
                          const std::function<bool(const zimImportItem&)>& take);
  bool FindScheduleFile(const std::string& name, std::string* path) const;

  std::int32_t m_kind;
  zimItemTree m_tree;
  std::unique_ptr<zimBridgeDll> m_bridge;
  std::unique_ptr<zimTaxLineTable> m_table;
  std::intptr_t m_window = 0;
  zbsDate m_begin;
  zbsDate m_end;
  std::int32_t m_basis = 0;
  std::vector<zimImportCategory> m_categories;
  std::vector<zimImportClass> m_classes;
  std::int32_t m_stamp = 0;
  std::string m_formSetType;
  std::uint16_t m_version;
  std::string m_scheduleFolder;
};
