// The TXF import of the File menu (12502) and the removal of imported data
// (12503): the "zimImport" target of a return document, the choice of the
// file, the messages and the results window (template 12412) that lists
// the import's errors. The reading of the file and the removal are the
// import service's (import/zcvImportService.h).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "import/zcvImportService.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"
#include "toolkit/zwdListBox.h"

class afxCmdUI;
class ztfDocument;

// What the import shows for a status: a message id (0: none) and its kind.
struct zimImportMessage {
  enum Kind { kNone, kNotTxf, kMissingFile, kStatusText };
  Kind kind;
  std::uint16_t textId;
};
zimImportMessage zimMessageForImportStatus(zbsStatus status);

// The directory of the finance program's executable path: characters are
// dropped from the end until a backslash (dropped too) or a colon, never
// going below the second character. "D:\PM\PM.EXE" gives "D:\PM",
// "D:\PM.EXE" gives "D:".
std::string zimDirectoryOfExePath(const std::string& path);

class zimImportResultsDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 12412;
  static constexpr int kCount = 1009;
  static constexpr int kPrint = 1007;
  static constexpr int kList = 1008;
  static constexpr std::uint16_t kIdsCount = 12710;
  static constexpr std::uint16_t kIdsHeading = 12712;
  // The list went to a PDF file: where, and whether to open it (as File >
  // Print tells of the forms); no viewer to open it with.
  static constexpr std::uint16_t kIdsPrintedTo = 12713;
  static constexpr std::uint16_t kIdsNoViewer = 12714;
  // The last line of a list that holds the bound's number of errors: how
  // many more there were.
  static constexpr std::uint16_t kIdsUnlisted = 12715;

  explicit zimImportResultsDialog(const zcvTxfImportJob* import);
  bool OnInitDialog() override;
  // 3 when the list refuses an entry (the entries before it stay).
  ZBS_NODISCARD zbsStatus Fill();
  zwdNumberedListBox& GetList() { return m_list; }

 protected:
  void OnPrint();

 private:
  const zcvTxfImportJob* m_import;
  zwdNumberedListBox m_list;
};

// After imported data is removed: when the forms it took out were the only
// form windows on the return and the interview is not shown, Form 1040
// opens, so that the return is not left as an empty frame.
void zimShowReturnAfterRemoval(ztfDocument* document);

// The question asked before imported data is removed, by the string id of
// its text; true when the user agrees. The program installs the product's
// confirmation dialog (Yes, No and Help) at start-up; without one a message
// box asks in the style the caller gives.
class zimRemovalQuestion {
 public:
  virtual ~zimRemovalQuestion() = default;
  virtual bool Confirm(std::uint16_t textId) = 0;
};

// Installs the question (null removes it); answers the one before.
zimRemovalQuestion* zimSetRemovalQuestion(zimRemovalQuestion* question);
zimRemovalQuestion* zimGetRemovalQuestion();
// Asks the installed question, else a message box of the style (OK or Yes
// agrees).
bool zimConfirmRemoval(std::uint16_t textId, std::uint32_t style);

class zimImport : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdImportTxf = 12502;
  static constexpr UINT kCmdRemoveImported = 12503;
  static constexpr std::uint16_t kIdsDuplicate = 12660;
  static constexpr std::uint16_t kIdsFilter = 12661;
  static constexpr std::uint16_t kIdsDefaultExtension = 12662;
  static constexpr std::uint16_t kIdsTitle = 12663;
  static constexpr std::uint16_t kIdsErrorCaption = 12668;
  static constexpr std::uint16_t kIdsMissingFile = 12698;
  static constexpr std::uint16_t kIdsCompleted = 12702;
  static constexpr std::uint16_t kIdsNoMemory = 12706;
  static constexpr std::uint16_t kIdsNotTxf = 12711;
  static constexpr std::uint16_t kIdsNotTxfLine = 12716;
  static constexpr std::uint16_t kIdsIniFile = 12721;
  static constexpr std::uint16_t kIdsIniSection = 12722;
  static constexpr std::uint16_t kIdsIniKey = 12723;
  static constexpr std::uint16_t kIdsRemoveQuestion = 12726;
  static constexpr std::uint16_t kIdsRemoving = 24431;
  static constexpr std::uint16_t kImportingTemplate = 12413;

  explicit zimImport(ztfDocument* document);

  // Imports a TXF file; unless quiet, source 1 or a failure, says it is
  // done. Answers the status (0 imported, zbs::kCancelled declined).
  ZBS_NODISCARD zbsStatus ImportTxf(int source, bool quiet);
  ZBS_NODISCARD virtual zbsStatus ImportTxfFile(int source);
  // The file dialog; true with the path when one was chosen.
  virtual bool ChooseTxfFile(std::string* path);
  // Removes the data imported from other programs (after asking).
  void RemoveImportedData();

 protected:
  void OnImportTxf();
  void OnRemoveImported();
  void OnUpdateImport(afxCmdUI* ui);

 private:
  ztfDocument* m_document;
  std::uint16_t m_word = 0;
  // The last TXF import listed records it could not import: its list of
  // errors was the message, and "completed successfully" is not said.
  bool m_errorsListed = false;
};
