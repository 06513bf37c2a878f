// Bringing last year's return into the open one (command 12500, the
// "zimTransfer" target) and a parent return's data into its dependent
// returns (zimTransferJob), over the conversion engine's service. The
// records of what was done are returnmodel/import/zimTransferRecords.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/status.h"
#include "import/zcvConversionService.h"
#include "shell/framework/zafDialog.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDocument;
class ztfFormSetBase;
class zwdAnimatedDialog;


// The message of a transfer status: the string and whether the transfer
// counts as done.
struct zimTransferMessage {
  std::uint16_t textId;
  bool success;
};
// mode 1 update, 0 transfer; fileWording for a return whose definition
// speaks of data files (flag 0x1000).
zimTransferMessage zimMessageForTransferStatus(zbsStatus status, int mode, bool fileWording);

// The main form set of the document's return (the federal one), else its
// current one.
ztfFormSetBase* zimMainFormSet(ztfDocument* document);

// The prior-year transfer of the return navigation (23606): a transfer
// target for the document made for this one command (mode 0, kind 1, the
// tax-file filter, last year's INI). With a path: the replace question, then
// that file; without: the whole transfer command. 1 when a transfer ran and
// succeeded.
int zimTransferPriorYear(ztfDocument* document, bool quiet, bool create, const char* path);

// The progress dialog of a running transfer: at most one at a time.
class zimTransferProgress {
 public:
  // Template 12414 ("Transferring...") or 12415 in update mode, animation
  // 12401 of four frames played through once at 200 ms a frame.
  explicit zimTransferProgress(int mode);
  ~zimTransferProgress();
  zimTransferProgress(const zimTransferProgress&) = delete;
  zimTransferProgress& operator=(const zimTransferProgress&) = delete;
  // The conversion's progress: the next frame, at most every 200 ms of the
  // program clock.
  void Tick();
  static zimTransferProgress* Current();
  zwdAnimatedDialog* GetDialog() const { return m_dialog; }

 private:
  zwdAnimatedDialog* m_dialog = nullptr;
  std::uint32_t m_lastTick = 0;
};

class zimTransferJob {
 public:
  static constexpr std::uint16_t kIdsUpdateCaption = 12608;
  static constexpr std::uint16_t kIdsTransferCaption = 12609;
  static constexpr std::uint16_t kOfferTemplate = 12405;
  static constexpr std::uint16_t kChooseTemplate = 12404;

  // The form set of that name (empty or missing: the document's current
  // one); mode 0 transfer, 1 update; alwaysShow shows the message on
  // success too.
  zimTransferJob(ztfDocument* document, int mode, const std::string& name, bool alwaysShow);
  virtual ~zimTransferJob() = default;

  // The message, caption and result of a status.
  virtual zimTransferMessage MessageFor(zbsStatus status, std::string* caption) const;
  // Mode 0, when a dependent return becomes current: last year's state data
  // is offered once. Answers the status (zim::kDeclined when nothing ran).
  ZBS_NODISCARD zbsStatus Run();
  // Mode 1: the job's form set's data goes into the child.
  ZBS_NODISCARD zbsStatus RunFrom(ztfFormSetBase* child);
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  // The chosen source file of the last Run.
  const std::string& GetSourcePath() const { return m_source; }

 protected:
  ZBS_NODISCARD zbsStatus OfferLastYearState(const std::vector<zcvMatch>& matches);
  ZBS_NODISCARD zbsStatus ChooseStateFile(const std::vector<zcvMatch>& matches, const std::string& recorded);
  void ShowResult(zbsStatus status) const;

 private:
  ztfDocument* m_document;
  ztfFormSetBase* m_formSet;
  int m_mode;
  std::string m_name;
  bool m_alwaysShow;
  std::string m_source;
};

// The list of transfer choices (template 12401): every match by name; no
// match ends it at once with zim::kNoMatch, a single one is taken without
// asking.
class zimTransferTypeDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 12401;
  static constexpr int kList = 1001;
  explicit zimTransferTypeDialog(const std::vector<zcvMatch>& matches);
  bool OnInitDialog() override;
  void OnOK() override;
  int GetChosen() const { return m_chosen; }
  zbsStatus GetStatus() const { return m_status; }

 private:
  const std::vector<zcvMatch>& m_matches;
  int m_chosen = -1;
  zbsStatus m_status = 0;
};

class zimTransfer : public zafNamedTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdTransfer = 12500;
  static constexpr std::uint16_t kIdsReplaceWarning = 12633;
  static constexpr std::uint16_t kIdsCaption = 12603;
  static constexpr std::uint16_t kIdsTitle = 12605;
  static constexpr std::uint16_t kIdsFileTitle = 12606;

  // mode 0 transfer, 1 update; kind 1 transfers last year's return into the
  // open main return; the filter and INI file name by string id (0: none).
  zimTransfer(ztfDocument* document, int mode = 0, int kind = 1, std::uint16_t filterId = 23650,
              std::uint16_t iniId = 23680);

  // Answers 1 when a transfer ran and succeeded.
  int RunTransfer(bool quiet, bool create);
  int TransferFromFile(const std::string& path, bool create);
  // The replace question, then TransferFromFile; 0 when declined.
  int TransferFromFileAsked(const std::string& path, bool create);
  // Last year's program folder from its INI file when that folder exists.
  virtual bool GetPriorYearDirectory(std::string* path);
  // The chosen file and match of the last transfer.
  const std::string& GetChosenPath() const { return m_path; }
  const zcvMatch& GetChosenMatch() const { return m_match; }
  zbsStatus GetLastStatus() const { return m_lastStatus; }

 protected:
  void OnTransfer();
  void OnUpdateTransfer(afxCmdUI* ui);
  bool ConfirmReplace(ztfFormSetBase* main);
  ZBS_NODISCARD zbsStatus ReadFirstFormSetName(const std::string& path);
  ZBS_NODISCARD zbsStatus ChooseTransferType();
  ZBS_NODISCARD zbsStatus ConvertIntoReturn(const std::string& path, bool create);
  void ClearTargetReturn(bool create);

 private:
  ztfDocument* m_document;
  int m_mode;
  [[maybe_unused]] int m_kind;
  std::uint16_t m_filterId;
  std::uint16_t m_iniId;
  bool m_quiet = false;
  std::string m_path;
  std::string m_sourceName;
  std::string m_targetName;
  zcvMatch m_match;
  zbsStatus m_lastStatus = 0;
};
