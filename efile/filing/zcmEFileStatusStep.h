// The status screen of the filing step (10525): Check Status (21394) asks
// the filing server what became of the returns sent and keeps its replies;
// the tabs show the replies (21409), the filing service's notices (21410,
// only while the return has some, current or kept: a check that brings
// notices adds the tab at its place between the other two and shows them
// in the notices dialog) and the earlier replies (21411) as text in the
// screen's message area; a check chooses the tab whose text it shows; the
// sent-on line tells when the return was sent; Continue (21417) ends the
// step. On show, a status check the File menu's target asked for runs; else
// a status older than twelve hours on the program clock asks whether to
// check again (21018). The messages show in a scrolling text pane made for
// the layout's HYPERHELP record, framed by a one-pixel border. Print
// (21395) prints the status report: its heading, the taxpayer's name and
// number (its last four digits only: the report is a file in the user's
// print folder), what the states mean, then the earlier replies, the
// replies and the notices; while the notices tab is on the tab bar it
// prints what the message area shows instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/steps/ztrStepCmd.h"

class zefFilingDocument;
class ztfDocument;
class ztfObjectList;
class ztfTaxReturnBase;
class ztrScrollingTextPane;
class zwdBorder;

class zcmEFileStatusStep : public ztrStepCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kCmdCheckStatus = 21394;
  static constexpr std::uint16_t kCmdPrint = 21395;
  static constexpr std::uint16_t kCmdFinish = 21417;
  static constexpr std::uint16_t kTabReplies = 21409;
  static constexpr std::uint16_t kTabNotices = 21410;
  static constexpr std::uint16_t kTabKept = 21411;
  // The lead paragraph and the sent-on line: their text items are made
  // once and kept when the layout comes again.
  static constexpr std::uint16_t kLeadText = 21140;
  static constexpr std::uint16_t kSentOnLine = 21412;
  static constexpr std::uint16_t kMessagePane = 21413;
  static constexpr std::uint16_t kCmdAskToCheck = 21018;
  // Texts of the product module: the question before checking again, no
  // filing to check, the filing reset, no notices, the sent-on line.
  static constexpr std::uint16_t kIdsCheckAgain = 450;
  static constexpr std::uint16_t kIdsNothingFiled = 462;
  static constexpr std::uint16_t kIdsFilingReset = 511;
  // After the rejects in that question: Continue files again.
  static constexpr std::uint16_t kIdsFileAgain = 512;
  static constexpr std::uint16_t kIdsNoNotices = 492;
  static constexpr std::uint16_t kIdsSentOn = 548;
  static constexpr std::uint16_t kIdsAskToCheck = 491;
  // The printed report: its title, heading, labels (name, number, status),
  // what the states mean (its heading, then one paragraph) and the
  // messages' heading.
  static constexpr std::uint16_t kIdsReportTitle = 444;
  static constexpr std::uint16_t kIdsReportHeading = 565;
  static constexpr std::uint16_t kIdsNameLabel = 566;
  static constexpr std::uint16_t kIdsSsnLabel = 567;
  static constexpr std::uint16_t kIdsStatusLabel = 568;
  static constexpr std::uint16_t kIdsMeaningHeading = 569;
  static constexpr std::uint16_t kIdsMeaningFirst = 570;
  static constexpr std::uint16_t kIdsMeaningLast = 580;
  static constexpr std::uint16_t kIdsMessagesHeading = 581;
  // The progress window's line while a check runs.
  static constexpr std::uint16_t kIdsGettingStatus = 21545;
  // What a status check leads to.
  enum class Outcome { kStopped, kChecked, kReset };

  zcmEFileStatusStep(ztrScreenHost* owner, std::uint16_t screen);
  ~zcmEFileStatusStep() override;
  // After a filing: the filing record's screen (10527).
  std::uint16_t GetNextTarget() override;
  void OnShown() override;
  // Continue toward the state return's record opens the state return there.
  void IssueDefaultCommand() override;
  // Whether the filing center has acknowledged a return: Continue shows.
  bool HasRepliesPresent() const { return m_repliesPresent; }
  // The lead paragraph and the sent-on line go into the items kept for
  // them; the message area is kept for the tabs; the notices tab is kept
  // aside while the return has no notices.
  zwdText* AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing) override;
  bool OnLayoutRecord(const zwdLayoutRecord& record) override;
  bool IsNoticesTabShown() const { return m_noticesShown; }
  // Whether the return keeps notices of the filing service, current or
  // kept.
  static bool HasNotices(ztfTaxReturnBase* ret);

  // The status check over a document: kStopped when nothing was asked (or
  // it failed), kReset when the filing center's answers reset the filing
  // and the user chose to file again.
  static Outcome CheckStatusOf(zefFilingDocument& document);
  // The messages joined as the message area shows them: a blank line, then
  // one message a line; no messages: "nothing filed" (462) unless a return
  // is pending, which leaves the text as it was.
  static void JoinMessages(const std::vector<std::string>& messages, bool pending, std::string* text);
  // When the return was sent, as the sent-on line names it; empty for a
  // return that keeps no replies.
  static std::string SentTimeText(ztfDocument* document);
  // The messages of a tab as the screen shows them.
  static std::string TabText(zefFilingDocument& document, std::uint16_t tab);
  const std::string& GetShownText() const { return m_shown; }
  ztrScrollingTextPane* GetMessagePane() const { return m_pane.get(); }
  // The one-pixel frame drawn around the message pane.
  const zwdBorder* GetMessageBorder() const { return m_border.get(); }
  // The text split at line ends, one paragraph a line.
  static std::unique_ptr<ztfObjectList> TextLines(zbsStatus* status, const std::string& text);
  // The status report of the document's return, and its printing under
  // title 444 on the application's printer. With `paneText` (the message
  // area's text while the notices tab is on the tab bar) that text prints
  // under the title in place of the report.
  static std::unique_ptr<ztfObjectList> StatusReport(zbsStatus* status, zefFilingDocument& document);
  ZBS_NODISCARD static zbsStatus PrintStatus(zefFilingDocument& document, HWND parent,
                                             const std::string* paneText = nullptr);
  // The sent-on line's item (null before the layout made it).
  const zwdText* GetSentOnLine() const { return m_sentOn; }
  // A number as the report shows it: its last four digits, the others
  // masked.
  static std::string MaskedNumber(const std::string& ssn);

 protected:
  void OnCheckStatus();
  void OnAskToCheck();
  void OnFinish();
  void OnReplies() { ShowTab(kTabReplies); }
  void OnNotices() { ShowTab(kTabNotices); }
  void OnKept() { ShowTab(kTabKept); }
  void OnPrint();
  // The tab's text in the message area (a click on the tab selected it).
  void ShowTab(std::uint16_t tab);
  // Selects the tab on the tab bar, then shows its text.
  void SelectAndShowTab(std::uint16_t tab);
  // Posts the command to this screen.
  void PostToScreen(std::uint16_t command);
  void ShowSentOn();
  void ShowFinish();
  // Marks, on the current return, the filing box of each return the
  // filing center acknowledged (the federal return's by block 4180, a
  // state return's by block 4182) that holds no entry yet.
  void MarkAcknowledgedReturns();
  // Opens the state return at its record screen when that comes next.
  bool OpenStateRecord();

  zwdLayoutRecord m_noticesTab{};
  bool m_noticesShown = true;
  std::unique_ptr<ztrScrollingTextPane> m_pane;
  std::unique_ptr<zwdBorder> m_border;  // in the screen's draw list, not owned by it
  zwdText* m_lead = nullptr;
  zwdText* m_sentOn = nullptr;
  std::string m_shown;
  bool m_repliesPresent = false;
};
