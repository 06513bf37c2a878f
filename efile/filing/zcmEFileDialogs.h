// The filing screens' dialogs, made from templates of the product module.
//
// zcmEFileProgressDialog (template 10543) is shown for a whole filing
// command: four numbered steps with pictures (bitmaps 1090-1093, each an
// inactive and an active frame side by side, magenta transparent), the
// current step's title (control 1038), a status line (21428), a progress
// bar (in place of 21429) and Cancel, which only asks the filing to stop
// (zefFilingState::cancelRequest): the transfer's progress callback acts
// on it, unless the upload is too far on.
//
// zcmReplyListDialog (template 10541) lists the filing center's notices
// (csm replies) in a numbered list (20059) and as text (20058, read
// only), and prints
// the list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "efile/filing/zefTransmissionManager.h"
#include "efile/formats/zefReply.h"
#include "efile/online/zefProgressDialog.h"
#include "returnmodel/base/ztfEventHub.h"
#include "shell/framework/zafDialog.h"

class zwdImageStrip;
class zwdNumberedListBox;
class zwdProgressWindow;
class ztfTaxReturn;

class zcmEFileProgressDialog : public zefProgressDialog, public zefFilingProgress {
 public:
  static constexpr std::uint16_t kTemplate = 10543;
  static constexpr int kStatusLine = 21428;
  static constexpr int kProgressBar = 21429;
  static constexpr std::uint8_t kNoStep = 4;
  static constexpr std::array<std::uint16_t, 4> kBitmaps = {1090, 1091, 1092, 1093};
  static constexpr std::array<int, 4> kPlaces = {21430, 21431, 21432, 21433};

  // title: the first step's title line; fileName: the status line.
  zcmEFileProgressDialog(const std::string& title, const std::string& fileName);
  ~zcmEFileProgressDialog() override;

  // Makes the window from the product module's template (modeless); it
  // becomes the process's filing progress until it is destroyed.
  bool Open(afxWnd* parent);

  bool OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void SetStep(std::uint8_t step) override;
  void SetTitle(const std::string& text) override;
  void SetStatusLine(const std::string& text) override;
  void SetProgress(std::uint32_t position, std::uint32_t range) override;
  void SetProgressPos(std::uint32_t position) override;

  std::uint8_t GetStep() const { return m_step; }
  const std::string& GetStatusLine() const { return m_statusLine; }
  zwdProgressWindow* GetProgressBar() const { return m_bar.get(); }

 protected:
  void OnCancel() override;

 private:
  void PaintSteps();
  void DrawStep(std::size_t step, bool active);

  std::array<std::unique_ptr<zwdImageStrip>, 4> m_pictures;
  std::string m_statusLine;
  std::unique_ptr<zwdProgressWindow> m_bar;
  std::uint8_t m_step = kNoStep;
};

// The progress callback handed to the pre-filing review: (position, range)
// on the open filing progress dialog's bar; nothing without one.
void zcmEFileProgress(std::uint32_t position, std::uint32_t range);

// While it lives, a return's save moves the bar: the save's start (event
// 28) sets the range to the forms of all its form sets, each form written
// (event 33) advances the position by one.
class zcmEFileSaveObserver : public ztfEventListener {
 public:
  zcmEFileSaveObserver(ztfTaxReturn* ret, zefFilingProgress* progress);
  ~zcmEFileSaveObserver();
  zcmEFileSaveObserver(const zcmEFileSaveObserver&) = delete;
  zcmEFileSaveObserver& operator=(const zcmEFileSaveObserver&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;

 private:
  ztfTaxReturn* m_return;
  zefFilingProgress* m_progress;
  bool m_savingHeard = false;
  bool m_writingHeard = false;
  std::uint32_t m_position = 0;
};

class zcmReplyListDialog : public zafDialog {
 public:
  static constexpr std::uint16_t kTemplate = 10541;
  static constexpr int kList = 20059;
  static constexpr int kText = 20058;
  static constexpr int kPrintButton = 20060;
  // The title the list prints under and the heading of its pages (product
  // module), and the print session's status dialog: "Now printing.",
  // without animation.
  static constexpr std::uint16_t kIdsPrintTitle = 549;
  static constexpr std::uint16_t kIdsPrintHeading = 9042;
  static constexpr std::uint16_t kPrintDialog = 8003;
  static constexpr std::uint16_t kPrintAnimation = 0;
  static constexpr int kPrintFrames = 0;

  // The replies are not owned.
  explicit zcmReplyListDialog(const zefReplyList* replies);
  ~zcmReplyListDialog() override;

  // Runs the dialog from the product module's template.
  INT_PTR Run();
  bool OnInitDialog() override;
  // The Print button prints the list.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Fills the list and the text: zef::kNoReplies for a missing reply or a
  // row the list refuses.
  ZBS_NODISCARD zbsStatus Fill();
  // Prints the rows; the print's status.
  ZBS_NODISCARD virtual zbsStatus Print();

  zwdNumberedListBox* GetList() const { return m_list.get(); }

 private:
  const zefReplyList* m_replies;
  std::unique_ptr<zwdNumberedListBox> m_list;
};
