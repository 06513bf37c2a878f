// The screens of the Interview and Review steps: the Interview entry screen
// (10300/10301), the review start (10401), the choice of review topics
// (10402/10403: one check box per topic the review can look at), the
// review note (10404) and the special offers (10405/10406).
//
// The screens of these steps and of the State step show the next screen of
// a return through the view's pending-navigation prompt (ShowScreenFor): the
// screen is shown once the command that asked for it has returned, so no
// screen object is destroyed inside its own command.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrNavItem.h"

class zweReviewList;

// The Internet client's setup: the browser the user chose. Installed by the
// online layer; without one the browser is unknown (empty).
class ztrInternetSetup {
 public:
  virtual ~ztrInternetSetup() = default;
  // The browser type (at most 20 characters are looked at).
  virtual std::string GetBrowserType() = 0;
  // Installs the setup (null: none); answers the one before.
  static ztrInternetSetup* Set(ztrInternetSetup* setup);
  static ztrInternetSetup* Get();
};

namespace ztrSteps {
// Commands posted to the main window.
inline constexpr std::uint16_t kCmdDownloadUpdates = 11402;
inline constexpr std::uint16_t kCmdSpecialOffers = 24607;
// Controls of the screens.
inline constexpr std::uint16_t kDownloadUpdates = 21152;
inline constexpr std::uint16_t kSpecialOffers = 21360;
inline constexpr std::uint16_t kFirstReviewBox = 21100;
inline constexpr std::uint16_t kLastRoutedReviewBox = 21109;
// The last command of a review choice that picked topics.
inline constexpr std::uint16_t kReviewChosen = 21094;
// Topics marked when their steps' screens are done.
inline constexpr std::uint16_t kReviewTopic = 10804;
// Message 21548: special offers cannot open in that browser.
inline constexpr std::uint16_t kIdsNoOffersInBrowser = 21548;
}  // namespace ztrSteps

// What the screens of the steps share: showing a screen of a return after
// the current command, posting a command to the main window, the main
// return's name.
class ztrStepScreenCmd : public ztrScreenCmd {
 public:
  using ztrScreenCmd::ztrScreenCmd;

  // Shows the screen for the return called name once the current command
  // is done (the step bar's GoToScreen). This screen is left by it, not
  // completed: the view's own next-screen rule does not run as well.
  void ShowScreenFor(std::uint16_t screen, const std::string& name);
  // Posts the command to the main window (through the view's site).
  void PostMainCommand(std::uint16_t command);
  // The main return's name ("" when it cannot be had).
  std::string GetMainFormSetName() const;
};

class ztrInterviewEntryScreenCmd : public ztrStepScreenCmd {
 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;
};

// 10401: 21152 downloads the product's updates.
class ztrReviewStartScreenCmd : public ztrStepScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;

 protected:
  void OnDownloadUpdates() { PostMainCommand(ztrSteps::kCmdDownloadUpdates); }
};

class ztrReviewNoteScreenCmd : public ztrStepScreenCmd {
 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;
};

// 10405/10406: Continue also marks the review topic; 21360 asks for the
// special offers, refused in AOL's own browser.
class ztrReviewOffersScreenCmd : public ztrStepScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;
  void IssueDefaultCommand() override;

 protected:
  void OnSpecialOffers();
};

// The topics the review can look at, each picked or not.
class ztrReviewTopics {
 public:
  virtual ~ztrReviewTopics() = default;
  virtual std::uint16_t GetCount() const = 0;
  virtual std::string GetName(std::uint16_t index) const = 0;
  virtual bool IsSelected(std::uint16_t index) const = 0;
  virtual void ClearSelection() = 0;
  virtual void Select(std::uint16_t index) = 0;
};

// The reviews of a form set as review topics: their names and the form
// set's choice record.
class ztrFormSetReviewTopics : public ztrReviewTopics {
 public:
  explicit ztrFormSetReviewTopics(std::unique_ptr<zweReviewList> list);
  ~ztrFormSetReviewTopics() override;
  std::uint16_t GetCount() const override;
  std::string GetName(std::uint16_t index) const override;
  bool IsSelected(std::uint16_t index) const override;
  void ClearSelection() override;
  void Select(std::uint16_t index) override;

 private:
  std::unique_ptr<zweReviewList> m_list;
};

// 10402/10403: one auto check box per review topic, made from the layout's
// first BUTTON record with id 21100 (the template) and stacked below it;
// Continue shows only while a box is checked. Only the boxes 21100-21109
// are routed: a layout with more topics shows the rest but they do not
// answer.
class ztrReviewChoiceScreenCmd : public ztrStepScreenCmd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  using ztrStepScreenCmd::ztrStepScreenCmd;
  ~ztrReviewChoiceScreenCmd() override;

  // The base layout, then the boxes; kNoReviewList without a template or a
  // topic list (the screen then has no boxes).
  ZBS_NODISCARD zbsStatus LoadLayout() override;
  // Keeps the first 21100 record as the template; others as the base.
  bool AddButton(const zwdLayoutRecord& record) override;
  void IssueDefaultCommand() override;

  // The topics (the active return's reviews); null when they cannot be had.
  virtual std::unique_ptr<ztrReviewTopics> CreateReviewTopics(zbsStatus* status);
  ztrReviewTopics* GetTopics() const { return m_topics.get(); }
  std::size_t GetBoxCount() const { return m_boxes.size(); }
  HWND GetBox(std::size_t index) const { return m_boxes[index]; }
  // Writes the boxes' checks back to the topics.
  void SaveSelection();

 protected:
  void OnReviewBox(UINT id);
  void ShowContinue(bool show);

  std::unique_ptr<ztrReviewTopics> m_topics;
  std::optional<zwdLayoutRecord> m_template;
  std::vector<HWND> m_boxes;
};
