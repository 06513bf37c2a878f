// The Import step's screens (10202-10211). They bring data from the
// finance products through the document's import target and from TXF files
// through its TXF import, then hand over to the Interview step (10300).
// Unlike other screens they navigate by themselves: the three choice
// buttons show their screen at once, and Continue and Back work out the
// next screen themselves (an import may run on the way).
//
// The import itself lives in the data-import library, above the
// interview: it reaches the screens through ztrImportStepServices,
// installed at start-up. Without services there is no import target and no
// TXF import, and the screens only lead on to the interview.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/steps/ztrStepScreens.h"

class ztfDocument;

namespace ztr {
// The choice buttons of the Import screens.
inline constexpr std::uint16_t kCmdImportIndividual = 21361;
inline constexpr std::uint16_t kCmdImportBusiness = 21362;
inline constexpr std::uint16_t kCmdImportOther = 21363;
// The topic whose items are marked when Back leaves for the interview.
inline constexpr std::uint16_t kTopicImport = 10201;
// Texts of the navigation library shown when a return already holds data
// of the other product (780 + 781 before a personal-finance import, 782 +
// 783 before an accounting one).
inline constexpr std::uint16_t kIdsImportedAccounting = 780;
inline constexpr std::uint16_t kIdsImportedAccounting2 = 781;
inline constexpr std::uint16_t kIdsImportedPersonal = 782;
inline constexpr std::uint16_t kIdsImportedPersonal2 = 783;
// Definition flags: individual and business import offered.
inline constexpr std::int32_t kOffersIndividualImport = 0x8;
inline constexpr std::int32_t kOffersBusinessImport = 0x200;
}  // namespace ztr

// The document's import target of the finance products.
class ztrImportSource {
 public:
  virtual ~ztrImportSource() = default;
  // The tax-line schedule file of individual returns is installed.
  virtual bool HasTaxScheduleFile() = 0;
  // The business tax-line schedule file is installed.
  virtual bool HasBusinessScheduleFile() = 0;
  // The detected return type; 0 when none was detected.
  virtual int GetDetectedReturnType() = 0;
  // The accounting product was found.
  virtual bool IsAccountingProductFound() = 0;
  // Imports from the source (0 the personal-finance product, 1 the
  // accounting product); 0 when imported.
  ZBS_NODISCARD virtual zbsStatus RunImport(int source, bool interactive) = 0;
};

class ztrImportStepServices {
 public:
  virtual ~ztrImportStepServices() = default;
  // The document's import target; null when it has none.
  virtual ztrImportSource* FindImportSource(ztfDocument* document) = 0;
  // Whether the document has the TXF import.
  virtual bool HasTxfImport(ztfDocument* document) = 0;
  // Runs the document's TXF import (source, quiet); 0 when imported.
  ZBS_NODISCARD virtual zbsStatus ImportTxf(ztfDocument* document, int source, bool quiet) = 0;

  // Installed once at start-up (null: none); not owned.
  static void Install(ztrImportStepServices* services);
  static ztrImportStepServices* Get();
};

class ztrImportScreenCmd : public ztrScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Finds the active document's import target.
  ztrImportScreenCmd(ztrScreenHost* owner, std::uint16_t screen);

  // The screen after this one, by the screen and the last command (see
  // the table in the .cpp); worked out once per command, as it may run an
  // import.
  std::uint16_t GetNextTarget() override;
  // Continue: 21070 becomes the last command and the next screen is worked
  // out; without a view it is shown at once (in the view the view shows it
  // when it asks for the completed screen's next one).
  void IssueDefaultCommand() override;
  // Back: the base's, then the next screen shows.
  void GoBack() override;
  // Runs the import of the source (0 personal finance, 1 accounting): 3
  // without the import target, 25420 when the return already holds the
  // other product's data (the library's message says so), else the
  // target's answer with the screen's windows disabled meanwhile.
  ZBS_NODISCARD zbsStatus RunImport(int source);
  ztrImportSource* GetImportSource() const { return m_source; }

 protected:
  void OnImportIndividual();
  void OnImportBusiness();
  void OnImportOther();
  void ShowTarget(std::uint16_t screen) { ztrShowStepScreen(this, screen); }

 private:
  std::uint16_t ComputeTarget();
  std::uint16_t DefaultTarget();
  std::uint16_t BackSearch();
  std::uint16_t LeaveForInterview();
  std::int32_t MainDefinitionFlags() const;

  ztrImportSource* m_source = nullptr;  // not owned
  std::uint16_t m_resolved = 0;         // 0: not yet worked out
};

// The Import screens with a step of their own (10203, 10205-10207).
class ztrImportStepScreenCmd : public ztrImportScreenCmd {
 public:
  using ztrImportScreenCmd::ztrImportScreenCmd;
};
