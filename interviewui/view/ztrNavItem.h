// Navigation items: the command object of one interview screen. An item
// reads the screen's descriptor and builds the screen's controls and texts
// from the screen's layout template (both from the navigation resource
// library, under the screen id) into the interview view's dialog pane,
// takes the commands of its buttons first, remembers whether and by which
// command the screen was completed, and from that answers the next screen.
// It is a command target, not a window: what it makes belongs to the
// view's pane and draw tree, and it destroys it with itself.
//
// ztrScreenCmd is the class every screen's command object derives from; a
// screen without a class of its own is a plain ztrScreenCmd, whose
// behaviour comes entirely from its descriptor and layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/ztrScreenDescriptor.h"
#include "platform/afx/afxCmdTarget.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdText.h"

class ztrScreenHost;
class ztrTabBar;
class ztrView;
class zwdDraw;

class ztrNavItem : public afxCmdTarget {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // Controls and commands of every screen.
  static constexpr std::uint16_t kCmdContinue = 21070;
  static constexpr std::uint16_t kCmdBack = 21072;
  static constexpr std::uint16_t kLeadParagraph = 21140;
  static constexpr std::uint16_t kLabelText = 21141;

  // Loads the descriptor with the navigation resource library current.
  ztrNavItem(ztrScreenHost* owner, std::uint16_t screen);
  ~ztrNavItem() override;

  std::uint16_t GetScreenId() const { return m_screen; }
  ztrScreenHost* GetOwner() const { return m_owner; }
  ztrView* GetView() const;
  const ztrScreenDescriptor& GetDescriptor() const { return m_descriptor; }
  bool IsCompleted() const { return m_completed != 0; }
  std::int32_t GetLastCommand() const { return m_lastCommand; }

  ZBS_NODISCARD virtual zbsStatus LoadLayout();
  virtual void OnViewResized(const RECT&) {}
  virtual void OnTimer(UINT) {}
  virtual int ShowScreenHelp();
  virtual std::uint16_t GetNextTarget();
  virtual void GetScreenRect(RECT* rect);
  virtual int GetDialogSize() { return m_descriptor.sizeKind; }
  virtual bool IsContinueEnabled() { return true; }
  virtual int OnPlainCommand(UINT id);
  virtual void OnShown() {}
  virtual int LayoutStaticTexts(const std::vector<zwdLayoutRecord>& records);
  virtual zwdText* AddTextItem(int font, int palette, const zwdLayoutRecord& record, zwdText* existing);
  virtual bool AddListBox(const zwdLayoutRecord& record);
  virtual bool AddButton(const zwdLayoutRecord& record);
  virtual bool OnLayoutRecord(const zwdLayoutRecord& record);
  virtual bool AddEdit(const zwdLayoutRecord& record);
  // A TABBAR record's tab bar in the dialog pane (pieces 120/1518 of the
  // navigation library, captions in the tab font); false when it cannot
  // be made.
  virtual bool CreateTabBar(const zwdLayoutRecord& record);
  virtual void ShowScreenFaq(zbsStatus status);
  virtual void IssueDefaultCommand();
  virtual void GoBack();

  void SetPendingCommand(std::int32_t id) {
    m_completed = 1;
    m_lastCommand = id;
  }
  void SetItemsState(int mark, std::uint16_t topic, const char* formSetName);
  HWND FindControl(UINT id) const;
  void EnableWindows(bool enable);
  std::size_t GetWindowCount() const { return m_windows.size(); }
  std::size_t GetTextCount() const { return m_texts.size(); }
  const zwdText* GetText(std::size_t i) const { return m_texts[i].get(); }
  // The tabs of a TABBAR record: command, caption, width value, position.
  struct Tab {
    std::uint16_t command;
    std::string caption;
    std::uint16_t width;
    std::uint16_t position;
  };
  const std::vector<Tab>& GetTabs() const { return m_tabs; }
  // Where on the tab bar a tab of that layout position goes: after the
  // tabs it shows of lower positions.
  std::size_t TabPlace(std::uint16_t position) const;
  bool HasTabBar() const { return m_hasTabBar; }
  ztrTabBar* GetTabBar() const { return m_tabBar.get(); }

  // How a lead paragraph's large first letter moves (left negative) and
  // how many blanks indent the rest, by the letter.
  static int LeadLetterShift(char letter);
  static int LeadIndent(char letter);
  // The blanks before the rest of the paragraph: the letter's indent, or
  // more when the screens' fonts draw the large letter wider than those.
  static int LeadBlanks(char letter);

  // Fonts of the screens' texts by role.
  enum Font : int { kBodyFont = 0, kLabelFont = 1, kButtonFont = 2, kInitialFont = 3, kTabFont = 4 };
  // The font of a role; the label and body fonts are also the two fonts of
  // the pages a screen draws (headings, then body texts).
  static zwdLogFont GetRoleFont(int role);

 protected:
  void OnContinue() { IssueDefaultCommand(); }
  void OnBack() { GoBack(); }
  void OnUpdateBack(afxCmdUI* ui) { ui->Enable(true); }
  HWND GetPane() const;

  std::uint16_t m_screen;
  ztrScreenHost* m_owner;
  std::vector<std::unique_ptr<zwdText>> m_texts;
  std::vector<HWND> m_windows;
  ztrScreenDescriptor m_descriptor;
  bool m_hasTabBar = false;
  std::vector<Tab> m_tabs;
  std::unique_ptr<ztrTabBar> m_tabBar;  // its window is one of m_windows
  int m_completed = 0;
  std::int32_t m_lastCommand = -1;
};

// Every screen answers three commands of its own (a screen's class may
// answer them differently first): the product's web site, the help topic
// about filing and printing, and the new tax laws in the Tax Q&A book.
class ztrScreenCmd : public ztrNavItem {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kCmdWebSite = 21150;
  static constexpr std::uint16_t kCmdPrintHelp = 21367;
  static constexpr std::uint16_t kCmdNewTaxLaws = 21368;
  // The help topic of 21367.
  static constexpr const char* kPrintHelpTopic = "Scr4236";
  // The product's site: [OnLine] Calvarin of the program INI, else text
  // 20674.
  static constexpr std::uint16_t kIdsSiteAddress = 20674;
  // The Tax Q&A book and its new-tax-laws topic by the variant of the book
  // in use (the book itself, the one two further, four further); empty for
  // another.
  static constexpr std::uint16_t kQnaTitle = 25757;
  static const char* NewLawsTopic(std::uint16_t mapped);

  using ztrNavItem::ztrNavItem;
  // Kills the view's timer of the screen id.
  ~ztrScreenCmd() override;

 protected:
  void OnWebSite();
  void OnPrintHelp();
  void OnNewTaxLaws();
};
