// The controls without a value: the answer button, pictures, the heading
// and the spacers, and the entry measuring the choice controls share.
#include <gtest/gtest.h>

#include <memory>

#include "interview/zinChoiceItems.h"
#include "interview/zinTextItems.h"
#include "interviewui/questions/ztrItemControl.h"
#include "interviewui/questions/ztrScreenDialog.h"
#include "interviewui/questions/ztrStaticControls.h"
#include "interviewui/resources/ztrTextPushButton.h"
#include "interview/zinFieldItems.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFormReference.h"
#include "screen_dialog_fixture.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

using interviewtest::ScreenDialogTest;

// An item owner that records button presses and answers as it is told.
class PressOwner : public zinItemOwner {
 public:
  ztfFormSetBase* GetItemFormSet() override { return nullptr; }
  ztfCellPtr GetItemAnswer(std::uint8_t, std::uint16_t, std::uint16_t*) override { return nullptr; }
  zbsStatus SetItemAnswer(std::uint8_t, ztfCellPtr, std::uint16_t) override { return 0; }
  const zinNodeLocator* GetItemAnswerLocator(std::uint8_t, std::uint16_t) override { return nullptr; }
  zbsStatus SetItemAnswerLocator(std::uint8_t, std::unique_ptr<zinNodeLocator>, std::uint16_t) override { return 0; }
  zbsStatus ItemFormCreated(const ztfFormReference&) override { return 0; }
  // Copies the caption's text so the test can compare it after the press. The returned status is
  // what the dialog acts on: 0 lets Next follow, 1101 comes back as the command's status.
  zbsStatus ItemButtonPressed(const zbsString& caption) override {
    pressed = caption.GetText();
    return answer;
  }
  zinInterviewNode* GetItemCurrentNode() override { return nullptr; }

  std::string pressed;
  zbsStatus answer = 0;
};

TEST_F(ScreenDialogTest, PressingAnAnswerButtonRecordsItThenGoesNext) {
  struct Case {
    const char* name;
    zbsStatus answer;
    int handled;
    bool next;
  };
  // With 0 the command counts as handled (1) and kNext goes to the parent; with 1101 it answers 0
  // and sends no Next. The press reaches the owner either way, so the caption checks below hold
  // for both cases.
  const Case cases[] = {{"recorded: Next follows", 0, 1, true}, {"refused: no Next", 1101, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen and the parent's command list belong to the fixture and would carry the first
    // case's button and kNext into the second.
    screen.Reset();
    parent.commands.clear();
    zinItem1421* item = AddButton("Yes, I do");
    PressOwner owner;
    owner.answer = c.answer;
    item->SetOwner(&owner);
    ASSERT_EQ(Build(), 0);
    zbsStatus status = 0;
    // WM_COMMAND packs the control id in the low word and the notification code in the high word.
    // 5001 is the id of the first control, here the only one.
    const WPARAM clicked = MAKEWPARAM(5001, BN_CLICKED);
    EXPECT_EQ(Dialog().OnControlCommand(&status, clicked, 0), c.handled);
    EXPECT_EQ(status, c.answer);
    EXPECT_EQ(owner.pressed, "Yes, I do");
    EXPECT_EQ(handler.GetPressedText(), "Yes, I do");
    EXPECT_EQ(parent.commands == std::vector<std::uint16_t>{ztrEngineCmd::kNext}, c.next);
    // Another control's id or another code is not the button's.
    zbsStatus other = 0;
    EXPECT_EQ(Dialog().OnControlCommand(&other, MAKEWPARAM(5001, BN_SETFOCUS), 0), 0);
    EXPECT_EQ(Dialog().OnControlCommand(&other, MAKEWPARAM(5002, BN_CLICKED), 0), 0);
    // The owner is a local of this pass while the item still points to it, so the item has to let
    // go before the owner is destroyed.
    item->SetOwner(nullptr);
  }
}

TEST_F(ScreenDialogTest, PicturesShowTheBitmapOfTheirIconCode) {
  AddPicture(1);
  AddPicture(8);  // no picture of its own: the tile
  ASSERT_EQ(Build(), 0);
  // Controls are indexed in the order their items were added, which is what makes these casts
  // valid: both items are pictures.
  auto* first = static_cast<ztrPictureItemControl*>(Dialog().GetControl(0));
  auto* second = static_cast<ztrPictureItemControl*>(Dialog().GetControl(1));
  EXPECT_EQ(first->GetBitmapId(), 233);
  EXPECT_EQ(second->GetBitmapId(), 114);
  // The window takes the picture's size; the extent adds 6 each way.
  zbsStatus status = 0;
  std::uint16_t width = 0, height = 0;
  first->GetExtent(&status, &width, &height);
  EXPECT_EQ(width, 40 + 6);
  EXPECT_EQ(height, 40 + 6);
  EXPECT_EQ(first->GetFocusWindow(), nullptr);
  EXPECT_EQ(Dialog().FindById(5001), first);
}

TEST_F(ScreenDialogTest, BlankLinesReserveOneTextLine) {
  // The area is 400 wide, so the blank line of 50 percent must come out at 200; the one with 0
  // takes no width but still a full line of height.
  handler.area = RECT{0, 0, 400, 200};
  AddBlankLine(50);
  AddBlankLine(0);
  ASSERT_EQ(Build(), 0);
  // Measured from the dialog's own font rather than written as a number, because the line height
  // depends on the font in use.
  const std::uint16_t line = ztrFontTextMeasure(Dialog().GetBaseFont()).GetLineHeight();
  ASSERT_GT(line, 0);
  struct Case {
    std::uint16_t width;
  };
  const Case cases[] = {{200}, {0}};
  for (std::uint16_t i = 0; i < 2; ++i) {
    zbsStatus status = 0;
    // Starting at 9 shows that the width of 0 in the second case was really written by GetExtent.
    std::uint16_t width = 9, height = 9;
    Dialog().GetControl(i)->GetExtent(&status, &width, &height);
    EXPECT_EQ(width, cases[i].width) << i;
    EXPECT_EQ(height, line) << i;
    EXPECT_EQ(Dialog().GetControl(i)->GetFocusWindow(), nullptr);
  }
}

// A choice control over a list of entries, to measure them.
class EntryControl : public ztrChoiceItemControl {
 public:
  EntryControl(ztrScreenDialog* dialog, zinItem* item) : ztrChoiceItemControl(dialog, item) {}
  // The entries are measured from the item and the font, so in this test the control has no window
  // and these overrides can answer nothing.
  afxWnd* FindControl(std::uint16_t) override { return nullptr; }
  afxWnd* OwnsWindow(afxWnd*) override { return nullptr; }
  void Show() override {}
};

TEST_F(ScreenDialogTest, EntriesAreMeasuredAsWrittenAmpersandsIncluded) {
  zbsStatus status = 0;
  zinItem1418 item(&status, false, nullptr, zin::kChoiceTexts, zinItemLayout{}, nullptr);
  ASSERT_EQ(status, 0);
  zinTextList texts(2);
  ASSERT_EQ(texts[0].SetText("Salt & Pepper"), 0);
  ASSERT_EQ(texts[1].SetText("Oil"), 0);
  item.BuildChoiceLists(&status, texts, nullptr);
  ASSERT_EQ(status, 0);
  EntryControl control(&Dialog(), &item);
  // The ampersand is a character of the entry, not a mnemonic mark.
  ztrFontTextMeasure measure(Dialog().GetBaseFont());
  const int widest = static_cast<int>(measure.GetTextWidth("Salt & Pepper", 13));
  // Checks the measure itself: if the ampersand added no width, the widths expected below could
  // not tell a control that drops it from one that keeps it.
  ASSERT_GT(widest, static_cast<int>(measure.GetTextWidth("Salt Pepper", 11)));
  const int line = measure.GetLineHeight();
  struct Case {
    const char* name;
    int rows, style;
    int width, height;
  };
  // A combo adds 20 to the widest entry and 10 to the height, plus 15 in width when fewer rows
  // than entries are shown, as with 1 row for 2 entries. A list adds 35 in width, and 20 plus one
  // further line in height, so 2 rows come to 3 lines + 20.
  const Case cases[] = {
      {"combo, every entry shown: margins only", 2, ztrMargins::kCombo, widest + 20, 2 * line + 10},
      {"combo, fewer rows than entries: room for the scroll bar", 1, ztrMargins::kCombo, widest + 15 + 20, line + 10},
      {"list", 2, ztrMargins::kList, widest + 35, 2 * line + 20 + line},
  };
  for (const Case& c : cases) {
    int width = 0, height = 0;
    control.MeasureEntries(&status, nullptr, c.rows, c.style, &width, &height);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
  // A width percentage makes the width the available width.
  item.SetWidthAttribute(50);
  int width = 0, height = 0;
  control.MeasureEntries(&status, nullptr, 2, ztrMargins::kCombo, &width, &height);
  // The widest entry no longer counts: the expected width is worked out from 300 and 50 percent
  // alone.
  EXPECT_EQ(width, ztrItemControl::AvailableWidth(300, 50));
  EXPECT_EQ(control.GetValueIndex(&status), ztrChoiceItemControl::kNoIndex);
}

TEST_F(ScreenDialogTest, CharWidthIsTheLettersAverageTimesN) {
  AddButton("x");
  ASSERT_EQ(Build(), 0);
  ztrFontTextMeasure measure(Dialog().GetBaseFont());
  const int letters = static_cast<int>(
      measure.GetTextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52));
  zbsStatus status = 0;
  int width = 0, height = 0;
  Dialog().GetControl(0)->GetCharWidth(&status, nullptr, 10, &width, &height);
  EXPECT_EQ(status, 0);
  // The integer division comes before the multiplication, and the order shows in the result:
  // letters adding up to 338 give 338 / 52 = 6 and then 60, where multiplying first would give 65.
  EXPECT_EQ(width, letters / 52 * 10);
  EXPECT_EQ(height, measure.GetLineHeight());
}

constexpr const char* kOneField = R"(file "FED/RO.FL1"
  group
    formset FED
      number 1
      flags 0x10001
    end
  end
  group
    form MAIN
      set FED 1
      number 1
      title "Main form"
    end
    block 1900 fields
      field AMT type 10
    end
  end
end
)";

// A value control over an item, to ask whether it is read-only.
class ValueControl : public ztrValueItemControl {
 public:
  ValueControl(ztrScreenDialog* dialog, zinItem* item) : ztrValueItemControl(dialog, item) {}
  afxWnd* FindControl(std::uint16_t) override { return nullptr; }
  afxWnd* OwnsWindow(afxWnd*) override { return nullptr; }
  void Show() override {}
};

TEST_F(ScreenDialogTest, ACalculatedFieldIsReadOnlyUnlessTheUserOverrodeIt) {
  testsupport::TempDir folder;
  ASSERT_EQ(testsupport::CompileLibrary(kOneField, folder.path()), "");
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(folder.path(), &opened), 0);
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  zbsStatus status = 0;
  ztfForm* form = ztfForm::AsForm(opened.set->CreateFormCopy(&status, zbsId8("MAIN"), 0, 0));
  ASSERT_EQ(status, 0);
  ASSERT_NE(form, nullptr);
  ztfFieldReference reference(&status, opened.set, "MAIN.AMT");
  ASSERT_EQ(status, 0);
  const std::uint16_t field = reference.GetFieldNumber(&status);
  // The entry has to exist before the loop, which only changes the flags on it and stops if
  // GetField finds none.
  ASSERT_EQ(testsupport::StoreNumber(form, field, reference.GetRow(), 1200), 0);
  zinItem1415 item(&status, true, &reference, zinItemLayout{}, nullptr);
  ASSERT_EQ(status, 0);
  ValueControl control(&Dialog(), &item);
  struct Case {
    const char* name;
    std::uint16_t flags;
    std::uint16_t readOnly;
  };
  // Only the calculated entry with no further flag is read-only; kOverride, kFromDetails and
  // kNoDetails each lift that on their own.
  const Case cases[] = {
      {"typed", ztfEntryFlag::kHasValue, 0},
      {"calculated", ztfEntryFlag::kHasValue | ztfEntryFlag::kCalculated, 1},
      {"calculated, overridden", ztfEntryFlag::kHasValue | ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride, 0},
      {"calculated, from supporting details",
       ztfEntryFlag::kHasValue | ztfEntryFlag::kCalculated | ztfEntryFlag::kFromDetails, 0},
      {"calculated, 0x1000", ztfEntryFlag::kHasValue | ztfEntryFlag::kCalculated | ztfEntryFlag::kNoDetails, 0},
  };
  for (const Case& c : cases) {
    // The entry is reached through a locked form and its pointer is not used after Unlock.
    // IsReadOnly then runs on the unlocked form, and the lock count of 0 shows that it leaves no
    // lock behind.
    ASSERT_EQ(form->Lock(), 0);
    ztfField* entry = form->GetField(&status, field, reference.GetRow(), false);
    ASSERT_NE(entry, nullptr);
    entry->SetFlags(c.flags);
    ASSERT_EQ(form->Unlock(), 0);
    EXPECT_EQ(control.IsReadOnly(), c.readOnly) << c.name;
    EXPECT_EQ(form->GetLockCount(), 0) << c.name;
  }
  // An item not bound to a field is never read-only.
  zinItem1415 unbound(&status, false, nullptr, zinItemLayout{}, nullptr);
  EXPECT_EQ(ValueControl(&Dialog(), &unbound).IsReadOnly(), 0);
}

}  // namespace
