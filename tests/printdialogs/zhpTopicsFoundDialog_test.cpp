// Topics Found: the list in the search's order, the caption from the first
// topic (empty for an empty list), the chosen topic's name on OK, nothing
// on Cancel or without a selection.
#include "printing/jobs/zhpTopicsFoundDialog.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/printdialogs/dialog_fixture.h"

namespace {

// What the help search will hand over.
class FoundTopics : public zhpTopicList {
 public:
  explicit FoundTopics(std::vector<std::pair<std::string, std::string>> topics) : m_topics(std::move(topics)) {}
  // The count is narrowed to 16 bits, so a list given here must stay below 65,536 topics; exactly
  // 65,536 would read as 0.
  std::uint16_t GetCount() const override { return static_cast<std::uint16_t>(m_topics.size()); }
  // Indexes start at 0 and are not checked, so a caller must stay below GetCount().
  std::string GetText(std::uint16_t i) const override { return m_topics[i].first; }
  std::string GetName(std::uint16_t i) const override { return m_topics[i].second; }

 private:
  std::vector<std::pair<std::string, std::string>> m_topics;
};

using TopicsFound = PrintDialogTest;

TEST_F(TopicsFound, TheChosenTopicsNameComesBackOnOK) {
  FoundTopics topics({{"Dependents", "Scr100"}, {"Dependent care", "Scr200"}, {std::string(300, 'x'), "Scr300"}});
  std::string caption;
  std::vector<std::string> lines;
  // One handler answers both dialogs of this test: pass 0 chooses and presses OK, the later pass
  // cancels.
  int pass = 0;
  responder.AnswerWith(zhpTopicsFoundDialog::kTemplate, [&](HWND dialog) {
    char text[512] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    HWND list = GetDlgItem(dialog, zhpTopicsFoundDialog::kList);
    // The handler runs once per dialog, so without this the second showing's rows would pile onto
    // the first's three.
    lines.clear();
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char line[512] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      lines.push_back(line);
    }
    if (pass++ == 0) {
      // The first topic is already selected when the dialog opens, before the test touches the
      // list.
      EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
      // LB_SETCURSEL sends the dialog no LBN_SELCHANGE, so "Scr200" can come back only if the
      // selection is read from the list itself.
      SendMessage(list, LB_SETCURSEL, 1, 0);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    } else {
      SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    }
  });
  zhpTopicsFoundDialog dialog(zhpTopicsFoundDialog::kTemplate, nullptr, &topics);
  EXPECT_EQ(dialog.RunModal(), IDOK);
  EXPECT_EQ(dialog.GetChosenName(), "Scr200");
  EXPECT_EQ(caption, "Topics Found: Dependents");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Dependent care");

  zhpTopicsFoundDialog cancelled(zhpTopicsFoundDialog::kTemplate, nullptr, &topics);
  EXPECT_EQ(cancelled.RunModal(), IDCANCEL);
  EXPECT_EQ(cancelled.GetChosenName(), "");
}

TEST_F(TopicsFound, ALongFirstTopicIsCutInTheCaption) {
  FoundTopics topics({{std::string(300, 'x'), "Scr300"}});
  std::size_t length = 0;
  responder.AnswerWith(zhpTopicsFoundDialog::kTemplate, [&](HWND dialog) {
    char text[512] = {};
    GetWindowText(dialog, text, sizeof text);
    // The uncut caption would be 14 + 300 = 314 characters, which fits the 512-byte buffer, so a
    // shorter length comes from the dialog and not from GetWindowText.
    length = std::string(text).size();
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zhpTopicsFoundDialog dialog(zhpTopicsFoundDialog::kTemplate, nullptr, &topics);
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  EXPECT_EQ(length, zhpTopicsFoundDialog::kCaptionLimit);
}

TEST_F(TopicsFound, AnEmptyListShowsNothingAndOKStaysOpen) {
  FoundTopics topics({});
  std::string caption;
  bool openAfterOK = false;
  // Starting at -1 makes a final 0 prove that the handler ran and the list answered.
  int count = -1;
  responder.AnswerWith(zhpTopicsFoundDialog::kTemplate, [&](HWND dialog) {
    char text[512] = {};
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    count = static_cast<int>(SendDlgItemMessage(dialog, zhpTopicsFoundDialog::kList, LB_GETCOUNT, 0, 0));
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    // A dialog closed through EndDialog can still exist until its modal loop ends, so visibility
    // is checked as well as existence.
    openAfterOK = IsWindow(dialog) && IsWindowVisible(dialog);
    // OK left the dialog open, so Cancel is what lets RunModal return.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  zhpTopicsFoundDialog dialog(zhpTopicsFoundDialog::kTemplate, nullptr, &topics);
  EXPECT_EQ(dialog.RunModal(), IDCANCEL);
  EXPECT_EQ(caption, "Topics Found: ");
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(openAfterOK);
  EXPECT_EQ(dialog.GetChosenName(), "");
  EXPECT_EQ(dialog.GetFillStatus(), 0);
}

}  // namespace
