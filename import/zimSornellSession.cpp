/*
 * Connects one import operation to a finance program: it opens the sessions, reads the tax-line
 * table from files and copies the bridge's raw records into its own lists and the item tree. The
 * tax session has to stand before a data file is opened, and End closes them in the reverse order.
 * Loading has an order too, because transactions take their class names from the loaded classes
 * and their form and line names from the table. Changes to the book go straight to the bridge and
 * leave the loaded lists alone, so Refresh is needed to see them. Without a bridge the calls fail
 * or return 0.
 */
#include "import/zimSornellSession.h"

#include <cstring>
#include <filesystem>
#include <span>

#include "foundation/alloc.h"
#include "import/engine/zimTaxYear.h"
#include "import/status.h"
#include "platform/winctl/winctl.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

// The INI dates' format.
constexpr std::uint8_t kDateFormat = 173;

// Reads a value by copying its bytes, because fields lie at offsets such as 7 and 11, where a
// direct typed read could be misaligned. The caller must keep offset plus size within the record.
template <typename T>
T At(const std::uint8_t* record, std::size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Stops at the first NUL or at the field's width, so a 26-byte name that fills its field without a
// NUL gives 26 characters and does not run into the next field.
std::string TextAt(const std::uint8_t* record, std::size_t offset, std::size_t width) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  return std::string(text, strnlen(text, width));
}

// Whether a count of records handed out with the array may be read.
bool CountIsSound(const void* records, std::int32_t count) {
  // A count of exactly 1,000,000 passes, 1,000,001 does not. A null array passes only with a count
  // of 0.
  if (count < 0 || count > zimSornellSession::kMaxRecords) return false;
  return records != nullptr || count == 0;
}

// The setting falls back to the default text when the key is missing, so the same parsing serves
// both cases.
zbsDate IniDate(std::uint16_t keyId, std::uint16_t defaultId) {
  zafIniSetting setting("", zafLoadText(zimSornellSession::kIdsSection).c_str(), zafLoadText(keyId).c_str(),
                        defaultId);
  zbsDate date;
  // A text that is no date leaves the date unset.
  (void)date.Parse(setting.GetText(), kDateFormat, nullptr);
  return date;
}

}  // namespace

zimSornellSession::zimSornellSession(std::int32_t kind, const std::string& formSetType, std::uint16_t version)
    : zimSornellSession(std::make_unique<zimBridgeDll>(), kind, formSetType, version) {}

zimSornellSession::zimSornellSession(std::unique_ptr<zimBridgeDll> bridge, std::int32_t kind,
                                     const std::string& formSetType, std::uint16_t version)
    : m_kind(kind), m_tree(static_cast<std::uint32_t>(kind)), m_bridge(std::move(bridge)),
      m_formSetType(formSetType), m_version(version) {
  // The window active at construction is kept for OpenDataFile, which hands it to the bridge; with
  // none active it stays 0.
  if (HWND active = ::GetActiveWindow(); active != nullptr) m_window = reinterpret_cast<std::intptr_t>(active);
  m_begin = IniDate(kIdsBeginKey, kIdsBeginDefault);
  m_end = IniDate(kIdsEndKey, kIdsEndDefault);
  if (m_bridge != nullptr) m_stamp = m_bridge->GetModificationTime();
}

zimSornellSession::~zimSornellSession() = default;

// A session that already verifies is reused. The bridge reports success as non-zero while
// zbsStatus uses 0, hence the inverted result.
zbsStatus zimSornellSession::OpenTaxSession() {
  if (m_bridge == nullptr) return zim::kNoConnection;
  if (m_bridge->VerifyTaxSession()) return 0;
  HWND active = ::GetActiveWindow();
  return m_bridge->OpenTaxSession(m_kind, m_version, 0, reinterpret_cast<std::intptr_t>(active)) != 0
             ? zbsStatus{0}
             : zbsStatus{zim::kNoConnection};
}

// An application session that already stands gives 0 without a look at the name, so opening
// another book takes a CloseDataFile first.
zbsStatus zimSornellSession::OpenDataFile(const std::string& name) {
  if (zbsStatus s = OpenTaxSession(); s != 0) return s;
  if (m_bridge->VerifyApplicationSession()) return 0;
  // The main window takes no input while the finance program opens its file.
  HWND main = GetThreadMainWnd();
  // The earlier state is remembered so that a main window that was already disabled is not enabled
  // by the call below.
  const bool wasEnabled = main != nullptr && ::IsWindowEnabled(main);
  if (wasEnabled) ::EnableWindow(main, FALSE);
  const std::int32_t opened = m_bridge->OpenApplicationSession(m_window, name.empty() ? nullptr : name.c_str());
  if (wasEnabled) ::EnableWindow(main, TRUE);
  // Unlike a zbsStatus, 0 means failure here. The values -1 to -4 name particular failures, and
  // other values count as opened.
  if (opened == 0) return zim::kNoConnection;
  if (opened == -1) return zim::kProgramTooOld;
  if (opened == -2) return zim::kBookDamaged;
  if (opened == -3) return zim::kNotABook;
  if (opened == -4) return zim::kBookBusy;
  return 0;
}

void zimSornellSession::CloseDataFile() {
  // Closed also when the session no longer holds (the finance program
  // closed, or the book went): the bridge forgets the book either way.
  if (m_bridge == nullptr) return;
  m_bridge->CloseApplicationSession();
  // A second close is made only when the application session still verifies after the first.
  if (m_bridge->VerifyApplicationSession()) m_bridge->CloseApplicationSession();
}

// Does nothing when no tax session verifies. The book is closed first, while the tax session it
// was opened under still stands.
void zimSornellSession::End() {
  if (m_bridge == nullptr || !m_bridge->VerifyTaxSession()) return;
  CloseDataFile();
  m_bridge->CloseTaxSession();
}

// A schedule folder that was set is the sole place searched, with no fallback to the installed
// files. The path is filled in there even when the file is missing, so only the result tells
// whether it can be used.
bool zimSornellSession::FindScheduleFile(const std::string& name, std::string* path) const {
  if (!m_scheduleFolder.empty()) {
    *path = m_scheduleFolder + "/" + name;
    // With an error code the check returns false on a file system error instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(*path, error);
  }
  const ztfApp* app = GetTaxApp();
  return app != nullptr && app->FindInstalledFile(path, name.c_str());
}

void zimSornellSession::ShowMissingFiles(const std::string& text) {
  zafMessageBox box(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  (void)box.DoModal();  // only an OK button
}

bool zimSornellSession::LoadTaxLines() {
  if (m_bridge == nullptr) return false;
  // The old table goes first, so a failed load leaves none. LoadTransactionsOf then refuses to
  // run, and Refresh tries the files again.
  m_table.reset();
  const bool business = m_kind == kBusiness;
  const std::string scheduleName = zafLoadText(business ? kIdsBusTaxScd : kIdsTaxScd);
  const std::string noteName = zafLoadText(business ? kIdsBusTaxThp : kIdsTaxThp);
  std::string schedule, notes;
  zbsStatus status = 0;
  std::unique_ptr<zimTaxLineTable> table = business ? zbs::New<zimTaxLineTable>(&status, m_formSetType)
                                                    : zbs::New<zimTaxLineTable>(&status);
  // A missing file is told like a damaged one: without the table nothing
  // could be named or imported.
  if (status == 0 && (!FindScheduleFile(scheduleName, &schedule) || !FindScheduleFile(noteName, &notes)))
    status = zbs::kFileNotFound;
  // Each step runs only while the status is 0, so a failed allocation of the table is not followed
  // by a call on it.
  if (status == 0) status = table->Read(schedule, notes);
  if (status == 0 && business) status = table->SetNotFoundText(zafLoadText(kIdsBusNotFound));
  if (status != 0) {
    std::string text = zafLoadText(kIdsMissingFiles);
    // For the personal program %1 becomes "tax.scd or tax.thp"; a text without the mark is shown
    // unchanged.
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
      text.replace(at, 2, scheduleName + " or " + noteName);
    ShowMissingFiles(text);
    return false;
  }
  m_table = std::move(table);
  return true;
}

// Appends to the list without clearing it; Refresh clears it beforehand. A failure inside the loop
// leaves the categories read so far in place.
bool zimSornellSession::LoadCategories() {
  if (m_bridge == nullptr) return false;
  const std::uint8_t* records = m_bridge->GetCategoryData();
  // No records is a valid empty list unless the count is negative.
  if (records == nullptr) return m_bridge->GetCategoryCount() >= 0;
  const std::int32_t count = m_bridge->GetCategoryCount();
  if (!CountIsSound(records, count)) return false;
  return zbs::Try([&] {
           for (std::int32_t i = 0; i < count; ++i) {
             // The index is widened before the multiplication, so the byte offset is computed in
             // std::size_t.
             const std::uint8_t* record = records + static_cast<std::size_t>(i) * zimBridgeDll::kCategorySize;
             m_categories.push_back(zimImportCategory{At<std::uint16_t>(record, 0), At<std::uint16_t>(record, 7),
                                                      zimBridgeDll::ReadCategoryCode(At<std::uint16_t>(record, 11)),
                                                      TextAt(record, 15, 26)});
           }
         }) == 0;
}

// Must run before LoadTransactions for the personal program, or its items find no class names.
// Like LoadCategories it appends, and accepts a null array when the count is not negative.
bool zimSornellSession::LoadClasses() {
  if (m_bridge == nullptr) return false;
  const std::uint8_t* records = m_bridge->GetClassData();
  const std::int32_t count = m_bridge->GetClassCount();
  if (records == nullptr) return count >= 0;
  if (!CountIsSound(records, count)) return false;
  return zbs::Try([&] {
           for (std::int32_t i = 0; i < count; ++i) {
             const std::uint8_t* record = records + static_cast<std::size_t>(i) * zimBridgeDll::kClassSize;
             m_classes.push_back(
                 zimImportClass{At<std::uint16_t>(record, 0), At<std::uint16_t>(record, 4), TextAt(record, 8, 16)});
           }
         }) == 0;
}

bool zimSornellSession::LoadTransactions() {
  if (m_bridge == nullptr) return false;
  // The personal program's estimated payments count by the installments
  // made for the year: the request reaches to the last installment's day,
  // and the days after the range are taken for those payments alone (the
  // year's first days' payments were the year before's). One request: the
  // bridge numbers the transactions of its last request, which the links
  // give back.
  const bool personal = m_kind == kPersonal;
  // A span whose first is 0 means that no separate range applies, and the filter below then takes
  // every item.
  const zimDateSpan estimated = personal ? zimEstimatedPaymentSpan(m_begin, m_end) : zimDateSpan{};
  const zimDateSpan year{zimDateNumber(m_begin), zimDateNumber(m_end)};
  const bool later = estimated.first != 0 && estimated.last > year.last;
  // With a range ending 12/31/1998 and 15 added days, the request reaches to 1/15/1999. The filter
  // then drops an ordinary item dated 1/10/1999, while an estimated payment of that day stays if
  // the estimated span holds it.
  const zbsDate last = later ? zbsDate(m_end.GetJulianDay() + kLastInstallmentDays) : m_end;
  return LoadTransactionsOf(m_begin, last, [&](const zimImportItem& item) {
    if (estimated.first == 0) return true;
    // An undated item is the range's.
    const std::uint32_t date = zimItemDateNumber(item.date);
    if (date == 0) return true;
    return item.line == kEstimatedTaxLine ? estimated.Holds(date) : year.Holds(date);
  });
}

// The range has to be requested before the count is read, because the count belongs to the
// request. An item passes the filter before its names are looked up, so a rejected one costs no
// lookup. The first failing item ends the loop, and items already added stay in the tree.
bool zimSornellSession::LoadTransactionsOf(const zbsDate& begin, const zbsDate& end,
                                           const std::function<bool(const zimImportItem&)>& take) {
  // The bridge takes day, month, year, while GetMonthDayYear gives the month first.
  int bm = 0, bd = 0, by = 0, em = 0, ed = 0, ey = 0;
  begin.GetMonthDayYear(&bm, &bd, &by);
  end.GetMonthDayYear(&em, &ed, &ey);
  const std::uint8_t* records =
      m_bridge->GetApplicationData(static_cast<std::uint16_t>(bd), static_cast<std::uint16_t>(bm),
                                   static_cast<std::uint16_t>(by), static_cast<std::uint16_t>(ed),
                                   static_cast<std::uint16_t>(em), static_cast<std::uint16_t>(ey));
  // The table is required because both the item's conversion and its names use it.
  if (records == nullptr || m_table == nullptr) return false;
  const std::int32_t count = m_bridge->GetTransactionCount();
  if (!CountIsSound(records, count)) return false;
  zbsStatus status = 0;
  for (std::int32_t i = 0; i < count && status == 0; ++i) {
    const std::uint8_t* record = records + static_cast<std::size_t>(i) * zimBridgeDll::kTransactionSize;
    // Personal records whose 32-bit field at offset 128 is 0 are skipped, which is no failure.
    if (m_kind == kPersonal && At<std::uint32_t>(record, 128) == 0) continue;
    zimImportItem item;
    // The span has a fixed extent, so the 142 given here must equal kRecordSize.
    status = zimImportItem::FromRecord(std::span<const std::uint8_t, zimImportItem::kRecordSize>(record, 142),
                                       FindClassName(At<std::uint16_t>(record, 61)),
                                       static_cast<std::uint32_t>(m_kind), m_table.get(), &item);
    if (status != 0) break;
    if (!take(item)) continue;
    status = zbs::Try([&] {
      m_table->GetFormName(item.line, &item.formText);
      m_table->GetLineName(item.line, &item.lineText);
    });
    if (status == 0) (void)m_tree.AddItem(&status, item);  // an item of amount 0 is left out; status says the rest
  }
  return status == 0;
}

// Stops at the first step that fails. Lists and tree are not cleared, so a repeated load goes
// through Refresh. The business program has no class step.
bool zimSornellSession::LoadAll() {
  return LoadTaxLines() && LoadCategories() && (m_kind != kPersonal || LoadClasses()) && LoadTransactions();
}

// Reads the book's data anew after a change. The tax-line table comes from the schedule files, not
// from the book, so it is kept and loaded only when there is none.
bool zimSornellSession::Refresh() {
  m_categories.clear();
  m_classes.clear();
  m_tree.Clear();
  if (m_table == nullptr && !LoadTaxLines()) return false;
  return LoadCategories() && (m_kind != kPersonal || LoadClasses()) && LoadTransactions();
}

zbsStatus zimSornellSession::GetCurrentFileName(std::string* name) {
  if (m_bridge == nullptr) return zim::kNoConnection;
  // The buffer has 256 zeroed bytes and at most 255 are read back, so a name without a terminator
  // still ends inside it. Both allocations run in zbs::Try, so their failure comes back as a
  // status.
  std::vector<char> buffer;
  if (zbsStatus s = zbs::Try([&] { buffer.assign(256, '\0'); }); s != 0) return s;
  if (m_bridge->GetApplicationFileName(buffer.data()) == 0) return zim::kNoDataFile;
  return zbs::Try([&] { *name = std::string(buffer.data(), strnlen(buffer.data(), 255)); });
}

// As in the other setters here, a missing bridge gives 0, the value zimSornellLinks treats as a
// change not taken.
std::int32_t zimSornellSession::SetCategoryTaxLine(std::uint16_t category, std::uint16_t code) {
  return m_bridge != nullptr ? m_bridge->SetSCDNumForCategory(m_kind, category, code) : 0;
}

std::int32_t zimSornellSession::SetTransactionCategory(std::uint16_t item, std::uint16_t category,
                                                       std::uint16_t second, const std::string& reference) {
  return m_bridge != nullptr ? m_bridge->SetCategoryForTransaction(item, category, second, reference) : 0;
}

std::int32_t zimSornellSession::SetTransactionClass(std::uint16_t item, std::int32_t classNumber,
                                                    std::uint16_t second, const std::string& reference) {
  return m_bridge != nullptr ? m_bridge->SetClassForTransaction(item, classNumber, second, reference) : 0;
}

// Returns the new category's number; 0 means that none was made.
std::uint16_t zimSornellSession::AddCategory(const std::string& name, std::uint16_t code, std::int32_t third) {
  return m_bridge != nullptr ? m_bridge->AddCategory(name, code, third) : 0;
}

std::uint16_t zimSornellSession::AddClass(const std::string& name, std::int32_t second) {
  return m_bridge != nullptr ? m_bridge->AddClass(name, second) : 0;
}

// The pointer refers to a string inside m_classes, so it holds only until that list is cleared or
// grows. Number 0 and unknown numbers give nullptr, and with duplicate numbers the first entry
// wins.
const char* zimSornellSession::FindClassName(std::uint16_t number) const {
  if (number == 0) return nullptr;
  for (const zimImportClass& c : m_classes)
    if (c.number == number) return c.name.c_str();
  return nullptr;
}

std::int32_t zimSornellSession::RemapTaxLine(std::uint16_t code) {
  return m_bridge != nullptr ? m_bridge->ReMapSCD(m_kind, code) : 0;
}

std::int32_t zimSornellSession::GetBasis() { return m_bridge != nullptr ? m_bridge->GetCashOrAccrual() : 0; }

// The basis is stored before the bridge is called, so it is kept whatever the bridge answers.
std::int32_t zimSornellSession::SetBasis(std::int32_t basis) {
  m_basis = basis;
  return m_bridge != nullptr ? m_bridge->SetCashOrAccrual(basis) : 0;
}

void zimSornellSession::GetDates(zbsDate* begin, zbsDate* end) const {
  *begin = m_begin;
  *end = m_end;
}

// Changes only the range held here: the INI keeps its dates, and the tree keeps its items until
// Refresh loads the new range.
void zimSornellSession::SetDates(const zbsDate& begin, const zbsDate& end) {
  m_begin = begin;
  m_end = end;
}
