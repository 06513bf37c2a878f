// The list, combo, check-box and radio controls of a question page over the
// fixed-metrics font: their sizes and offsets for the dialog layout, the
// choice they load and store, the dialog hearing of a change, and the
// read-only state of a calculated field that the user did not override.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interviewui/questions/ztrChoiceControls.h"
#include "tests/interviewui/choice_fixture.h"
#include "tests/support/picture_compare.h"

namespace {

using namespace choicetest;

// Makes controls from the leaves of a shown page and reads results back at both ends: window
// positions in the pane and the text stored in the answers. The tests call Show with their items
// before Make, because a control finds its item by leaf number.
class ChoiceControls : public ChoiceTest {
 protected:
  // The control of leaf n (1-based) with the id counter at `ids`.
  template <class Control>
  Control* Make(std::uint16_t n, std::uint16_t ids = 5001, zbsStatus want = 0) {
    zbsStatus st = 0;
    auto control = std::make_unique<Control>(&st, dialog, n, &ids);
    // Checked with EXPECT, since a function that returns the control cannot use ASSERT. A test
    // that expects a constructor to fail passes the status it wants.
    EXPECT_EQ(st, want);
    // The control moves the counter on as it takes ids, and the counter ends on the last one used:
    // three buttons starting from 5001 leave 5003.
    last = ids;
    return Keep(std::move(control));
  }
  // Gives a window's rectangle in its parent's client coordinates, the ones MoveTo works in, by
  // converting both corners from the screen.
  static RECT Place(afxWnd* window) {
    RECT r{};
    window->GetWindowRect(&r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(::GetParent(window->GetSafeHwnd()), &a);
    ::ScreenToClient(::GetParent(window->GetSafeHwnd()), &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  // Returns the first stored text it can read, or a dash when there is none. It names no field, so
  // it suits tests in which a single field is answered.
  std::string Answer() {
    zbsString text;
    for (auto& [key, cell] : answers.answers)
      if (cell != nullptr && cell->HasText() && cell->GetText(text) == 0) return text.GetText();
    return "-";
  }
  // Besides keeping Make's result, this serves as the id counter for tests that construct a
  // control directly.
  std::uint16_t last = 5001;
};

// ---- radio groups ----------------------------------------------------------------

TEST_F(ChoiceControls, RadioButtonsSideBySideShareTheDialogWidthAndWrapLongLabels) {
  // An area 306 wide leaves 300 for the control (6 less): 100 per button.
  handler.area = RECT{0, 0, 306, 200};
  auto* item = Choice<zinItem1420>({"The first answer is long enough to wrap", "Tom & Jerry", "No"});
  Show({item});
  auto radio = Make<ztrRadioGroupItemControl>(1);
  ASSERT_EQ(radio->GetButtonCount(), 3u);
  EXPECT_EQ(last, 5003) << "one id per button";
  EXPECT_EQ(radio->FindControl(5002), radio->GetButton(1));
  // Of a button's share of 100, the image takes 14 and margins and gap 21, which leaves 65 for the
  // label.
  EXPECT_EQ(ztrRadioGroupItemControl::LabelWidth(100, 14), 100 - 14 - 21);

  RECT wrapped = Place(radio->GetButton(0));
  // A wrapped button fills its share but for the 18-pixel gap between buttons, so here it is 82
  // wide.
  EXPECT_EQ(wrapped.right - wrapped.left, 100 - 18) << "a label wider than its room wraps: d - 18";
  EXPECT_GT(wrapped.bottom - wrapped.top, 16 + 2) << "more than one line";
  EXPECT_TRUE(radio->GetButton(0)->GetTextStyle().GetFormat() & DT_WORDBREAK);
  RECT plain = Place(radio->GetButton(2));
  SIZE no{};
  ASSERT_TRUE(radio->GetButton(2)->GetTextStyle().Measure(&no));
  // A label that fits is not stretched to its share; the button ends where its text ends.
  EXPECT_EQ(plain.right - plain.left, 14 + 3 + no.cx) << "image, gap, text";

  // An ampersand shows as written: the caption holds it twice.
  EXPECT_EQ(GetWindowTextString(radio->GetButton(1)->GetSafeHwnd()), "Tom && Jerry");
  EXPECT_EQ(radio->GetButton(1)->GetTextStyle().GetDisplayText(), "Tom & Jerry");

  // Side by side each button adds its width and 18; the height is the
  // tallest button's and 6.
  std::uint16_t w = 0, h = 0;
  zbsStatus st = 0;
  radio->GetExtent(&st, &w, &h);
  int sum = 0;
  for (std::size_t i = 0; i < 3; ++i) sum += Place(radio->GetButton(i)).right - Place(radio->GetButton(i)).left + 18;
  // The sum already holds an 18-pixel gap for each of the three buttons; the 6 is the margin of
  // the whole control.
  EXPECT_EQ(w, sum + 6);
  EXPECT_EQ(h, wrapped.bottom - wrapped.top + 6 + 6);
}

TEST_F(ChoiceControls, RadioButtonsMoveWithTheirOffsetsSideBySideOrStacked) {
  // 0 sets the buttons side by side and 1 stacks them; the same checks run for both, apart from
  // the place of the second button.
  for (std::uint16_t stacked : {0, 1}) {
    SCOPED_TRACE(stacked);
    zinItemLayout layout;
    layout.orientation = stacked;
    auto* item = Choice<zinItem1420>({"Yes", "No"}, layout);
    screen.Reset();
    Show({item});
    auto radio = Make<ztrRadioGroupItemControl>(1);
    ASSERT_EQ(radio->GetButtonCount(), 2u);
    zbsStatus st = 0;
    radio->MoveTo(&st, 10, 20);
    RECT first = Place(radio->GetButton(0));
    RECT second = Place(radio->GetButton(1));
    // The first button stands half of the 18-pixel gap and half of the 6-pixel margin inside the
    // point given: (10, 20) becomes (19, 23). Later buttons then keep the full 18 between columns
    // or 6 between rows.
    EXPECT_EQ(first.left, 10 + 9);
    EXPECT_EQ(first.top, 20 + 3);
    if (stacked) {
      EXPECT_EQ(second.left, 10 + 9);
      EXPECT_EQ(second.top, first.bottom + 6);
    } else {
      EXPECT_EQ(second.left, first.right + 18);
      EXPECT_EQ(second.top, 20 + 3);
    }
  }
}

TEST_F(ChoiceControls, ShrinkingARadioGroupKeepsTheGapsInItsTotals) {
  for (std::uint16_t stacked : {0, 1}) {
    SCOPED_TRACE(stacked);
    zinItemLayout layout;
    layout.orientation = stacked;
    auto* item = Choice<zinItem1420>({"Single", "Married filing jointly", "Head of household"}, layout);
    screen.Reset();
    Show({item});
    auto radio = Make<ztrRadioGroupItemControl>(1);
    ASSERT_EQ(radio->GetButtonCount(), 3u);
    const int before = radio->GetTotalWidth();
    radio->ShrinkWidth(30);
    // Each button is as wide as the totals allow less the 18-pixel gap, and
    // the totals count that gap again: the group is 30 narrower.
    const int share = stacked ? before - 30 : 3 * (before / 3 - 10);
    // Side by side the reduction is divided among the three buttons in whole pixels, so a
    // remainder is lost: a total of 301 would give 3 * (100 - 10) = 270 and not 271. Stacked, the
    // total simply drops by 30.
    EXPECT_EQ(radio->GetTotalWidth(), share);
    zbsStatus st = 0;
    // The group is moved to the origin so that the last button's right and bottom edges can be
    // compared directly with the extent.
    radio->MoveTo(&st, 0, 0);
    std::uint16_t w = 0, h = 0;
    radio->GetExtent(&st, &w, &h);
    RECT lastButton = Place(radio->GetButton(2));
    EXPECT_LE(lastButton.right, w) << "the extent covers the buttons as MoveTo spreads them";
    EXPECT_LE(lastButton.bottom, h);
  }
}

TEST_F(ChoiceControls, ARadioGroupWithoutPicturesHasNoButtonsAndShrinksSafely) {
  auto* item = Choice<zinItem1420>({"Yes", "No"});
  Show({item});
  // The library goes after the page is shown and before the control is made, because the control
  // loads its images while it is constructed.
  resources.reset();  // the navigation library is gone: no image 5618
  auto radio = Make<ztrRadioGroupItemControl>(1);
  EXPECT_EQ(radio->GetButtonCount(), 0u);
  radio->ShrinkWidth(20);  // no division by the number of buttons
  std::uint16_t w = 0, h = 0;
  zbsStatus st = 0;
  radio->GetExtent(&st, &w, &h);
  // With no buttons to add up, what is left of the extent is the margin of 6 in both directions.
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(radio->GetFocusWindow(), nullptr);
}

TEST_F(ChoiceControls, ARadioGroupChecksItsChoiceAndStoresAClick) {
  auto* item = Choice<zinItem1420>({"Yes", "No", "Maybe"});
  Show({item});
  auto radio = Make<ztrRadioGroupItemControl>(1);
  zbsStatus st = 0;
  radio->Load(&st);
  ASSERT_EQ(st, 0);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(radio->GetButton(i)->GetCheck(), 0) << "no choice yet: none checked";
  EXPECT_EQ(answers.stores, 0) << "and nothing stored";
  // Store must tell an unanswered group from one whose first button is chosen; otherwise leaving
  // the page would write an answer nobody gave.
  radio->Store(&st);
  EXPECT_EQ(answers.stores, 0) << "a page left without a choice stores none";
  EXPECT_EQ(radio->GetFocusWindow(), radio->GetButton(0)) << "the first takes the focus";

  radio->Show();
  ::SendMessage(radio->GetButton(2)->GetSafeHwnd(), WM_LBUTTONDOWN, 0, 0);
  ::SendMessage(radio->GetButton(2)->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
  // The button's notice of the click travels through the message queue and the pane before the
  // control stores it, so the queue is emptied before anything is checked.
  Pump();
  EXPECT_EQ(radio->GetButton(2)->GetCheck(), 1);
  EXPECT_EQ(radio->GetButton(0)->GetCheck(), 0);
  EXPECT_EQ(Answer(), "Maybe") << "the click went through the pane to the control";
  EXPECT_FALSE(router.heard.empty());

  // A change of the return: Refresh checks exactly the answer's button.
  item->SelectChoice(&st, 1);
  radio->Refresh(&st);
  EXPECT_EQ(radio->GetButton(1)->GetCheck(), 1);
  EXPECT_EQ(radio->GetButton(2)->GetCheck(), 0);
}

// ---- check boxes -------------------------------------------------------------------

TEST_F(ChoiceControls, ACheckBoxReservesMarginsAroundItsNaturalSizeAndMovesInsideThem) {
  zbsStatus st = 0;
  auto check = std::make_unique<zinItem1416>(&st, false, nullptr, zinItemLayout{}, &answers);
  // The list of items takes over the ownership in the next line, so a plain pointer is kept for
  // use in the test.
  zinItem1416* kept = check.get();
  items.push_back(std::move(check));
  Show({kept});
  auto control = Make<ztrCheckItemControl>(1);
  ASSERT_NE(control->GetWindow(), nullptr);
  EXPECT_EQ(control->GetNaturalWidth(), 14 + 3) << "no caption: the image and the gap";
  EXPECT_EQ(control->GetNaturalHeight(), 14);
  std::uint16_t w = 0, h = 0;
  control->GetExtent(&st, &w, &h);
  // The control asks for more than the button's 17 x 14: 20 more across and 12 more down, 37 x 26
  // in all.
  EXPECT_EQ(w, 17 + 20);
  EXPECT_EQ(h, 14 + 12);
  control->MoveTo(&st, 10, 20);
  RECT at = Place(control->GetWindow());
  // Of those margins 7 lie to the left and 3 above, so moving to (10, 20) puts the button at (17,
  // 23).
  EXPECT_EQ(at.left, 17);
  EXPECT_EQ(at.top, 23);
  EXPECT_EQ(control->GetFocusWindow(), control->GetWindow());

  // A click stores the state and the dialog hears of it.
  control->Load(&st);
  control->Show();
  ::SendMessage(control->GetWindow()->GetSafeHwnd(), ZWM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(control->GetWindow()->GetCheck(), 1);
  int state = 0;
  // The item is asked and not the button, which proves that the click was stored and not just
  // drawn.
  kept->GetCheckState(&st, &state);
  EXPECT_EQ(state, 1);
}

// ---- lists and combos --------------------------------------------------------------

TEST_F(ChoiceControls, AListLeavesRoomForItsScrollBarOnlyWhenEntriesAreHidden) {
  const std::vector<std::string> five = {"one", "two", "three", "four", "five"};
  // The lists hold the same five entries and differ in layout alone, so a difference in width can
  // come from nothing but the row count or the percentage.
  zinItemLayout rows3, rows5, wide;
  rows3.rows = 3;
  rows5.rows = 5;
  wide.rows = 3;
  wide.width = 50;
  auto* a = Choice<zinItem1419>(five, rows3);
  auto* b = Choice<zinItem1419>(five, rows5);
  auto* c = Choice<zinItem1419>(five, wide);
  Show({a, b, c});
  auto hidden = Make<ztrListItemControl>(1);
  auto all = Make<ztrListItemControl>(2);
  auto percent = Make<ztrListItemControl>(3);
  RECT r3 = Place(hidden->GetWindow()), r5 = Place(all->GetWindow()), rp = Place(percent->GetWindow());
  // Three rows hide two of the five entries and call for a scroll bar 15 wide; five rows hide
  // none, so that list does without it.
  EXPECT_EQ((r3.right - r3.left) - (r5.right - r5.left), 15);
  // Half of the 300 available is 150, less the control's margin of 6 gives 144.
  EXPECT_EQ(rp.right - rp.left, 50 * 300 / 100 - 6) << "a width percentage takes that width";
  EXPECT_EQ(hidden->GetWindow()->GetCount(), 5);
  EXPECT_EQ(hidden->GetWindow()->GetCurSel(), 0);

  // No choice yet: entry 0 shows and is stored; a selection is stored.
  zbsStatus st = 0;
  hidden->Load(&st);
  EXPECT_EQ(Answer(), "one");
  hidden->GetWindow()->SetCurSel(3);
  // SetCurSel changes the selection without a notification, so the test sends the one a user's
  // click would cause.
  Notify(hidden->GetWindow(), LBN_SELCHANGE);
  EXPECT_EQ(Answer(), "four");
}

// A list whose item names no visible row count is as tall as all its
// entries, as one that names them all.
TEST_F(ChoiceControls, AListWithoutARowCountShowsAllItsEntries) {
  const std::vector<std::string> five = {"one", "two", "three", "four", "five"};
  zinItemLayout none, rows5;
  rows5.rows = 5;
  auto* a = Choice<zinItem1419>(five, none);
  auto* b = Choice<zinItem1419>(five, rows5);
  Show({a, b});
  auto unnamed = Make<ztrListItemControl>(1);
  auto named = Make<ztrListItemControl>(2);
  RECT ru = Place(unnamed->GetWindow()), rn = Place(named->GetWindow());
  EXPECT_EQ(ru.bottom - ru.top, rn.bottom - rn.top);
  EXPECT_EQ(ru.right - ru.left, rn.right - rn.left);
  // Every entry is in view: five whole rows of the box's own font.
  RECT client{};
  ::GetClientRect(unnamed->GetWindow()->GetSafeHwnd(), &client);
  // The row height is asked of the box, so the check holds for whatever font the box uses.
  const int row = static_cast<int>(unnamed->GetWindow()->SendMessage(LB_GETITEMHEIGHT, 0));
  // The division drops a partly visible sixth row, so the result counts whole rows.
  EXPECT_EQ(client.bottom / row, 5);
}

TEST_F(ChoiceControls, AComboDropsDownAtMostTwelveRows) {
  std::vector<std::string> twenty, five;
  for (int i = 0; i < 20; ++i) twenty.push_back("entry " + std::to_string(i));
  for (int i = 0; i < 5; ++i) five.push_back("entry " + std::to_string(i));
  auto* many = Choice<zinItem1418>(twenty);
  auto* few = Choice<zinItem1418>(five);
  Show({many, few});
  // Leaf 1 is the combo with twenty entries and leaf 2 the one with five.
  for (std::uint16_t leaf : {1, 2}) {
    SCOPED_TRACE(leaf);
    auto combo = Make<ztrComboItemControl>(leaf);
    ztrComboBoxWnd* box = combo->GetWindow();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->SendMessage(CB_GETEXTENDEDUI), 1);
    combo->Show();
    box->SendMessage(CB_SHOWDROPDOWN, 1);
    // An open drop-down list holds the mouse capture, which gives the test a way to its window.
    HWND list = ::GetCapture();
    ASSERT_NE(list, nullptr);
    RECT client{};
    ::GetClientRect(list, &client);
    const int rows = static_cast<int>(client.bottom / box->SendMessage(CB_GETITEMHEIGHT, 0));
    // Twenty entries are cut to twelve rows and the rest must be scrolled to, while five entries
    // get five rows and no empty space.
    EXPECT_EQ(rows, leaf == 1 ? 12 : 5);
    // Closed again so that the capture is free before the next combo opens and is looked up the
    // same way.
    box->SendMessage(CB_SHOWDROPDOWN, 0);
  }
}

TEST_F(ChoiceControls, AComboStoresTheChosenEntryAndFollowsANewItem) {
  auto* item = Choice<zinItem1418>({"Red", "Green", "Blue"});
  auto* other = Choice<zinItem1418>({"Red", "Green", "Blue"});
  Show({item});
  auto combo = Make<ztrComboItemControl>(1);
  zbsStatus st = 0;
  combo->Load(&st);
  EXPECT_EQ(Answer(), "Red");
  combo->GetWindow()->SetCurSel(2);
  // Setting the selection from code tells nobody, so the notification of a finished choice is sent
  // by hand; the store hangs on it.
  Notify(combo->GetWindow(), CBN_SELENDOK);
  EXPECT_EQ(Answer(), "Blue");
  std::uint16_t w = 0, h = 0;
  combo->GetExtent(&st, &w, &h);
  RECT client{};
  combo->GetWindow()->GetClientRect(&client);
  EXPECT_EQ(h, client.bottom + 6) << "the field, not the dropped list";

  other->SelectChoice(&st, 1);
  // SetItem hands back the item it replaces and shows the new one's choice at once, with no Load
  // or Refresh in between.
  EXPECT_EQ(combo->SetItem(other), item);
  EXPECT_EQ(combo->GetWindow()->GetCurSel(), 1) << "the new item's choice shows";
}

// ---- read-only fields ---------------------------------------------------------------

TEST_F(ChoiceControls, ACalculatedFieldNotOverriddenIsReadOnlyAndItsListIsCreatedDisabled) {
  OpenLibrary();
  auto* pick = LoadItem<zinItem1419>(kPickList);
  ASSERT_NE(pick, nullptr);
  // The flagged value is stored before the control is made, because the list is created enabled or
  // disabled according to it. Green is entry 1 of the pick list.
  StoreFlagged(pick, "Green", ztfEntryFlag::kCalculated);
  Show({pick});
  auto list = Make<ztrListItemControl>(1);
  EXPECT_EQ(list->IsReadOnly(), 1);
  EXPECT_FALSE(list->GetWindow()->IsWindowEnabled());
  // A disabled window cannot take the focus, so the control offers none and the page has to look
  // further.
  EXPECT_EQ(list->GetFocusWindow(), nullptr);
  zbsStatus st = 0;
  list->Load(&st);
  EXPECT_EQ(list->GetWindow()->GetCurSel(), 1);

  // Overridden, the field is the user's: Refresh enables the list.
  StoreFlagged(pick, "Blue", ztfEntryFlag::kCalculated | ztfEntryFlag::kOverride);
  // The answer comes from the field as it is now, while the window keeps its old state until
  // Refresh; hence the two separate checks.
  EXPECT_EQ(list->IsReadOnly(), 0);
  list->Refresh(&st);
  EXPECT_TRUE(list->GetWindow()->IsWindowEnabled());
  EXPECT_EQ(list->GetWindow()->GetCurSel(), 2);
}

// A choice whose form the return does not hold yet shows none and stores
// nothing, so showing its page makes no form; the user's choice makes the
// form and stores the entry.
TEST_F(ChoiceControls, AChoiceWhoseFormIsNotInTheReturnShowsNoneUntilChosen) {
  OpenLibrary();
  auto* pick = LoadItem<zinItem1419>(kPickList);
  ASSERT_NE(pick, nullptr);
  Show({pick});
  auto list = Make<ztrListItemControl>(1);
  zbsStatus st = 0;
  list->Load(&st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(list->GetWindow()->GetCurSel(), LB_ERR);
  // With false the call looks for the form without making one, so the question itself cannot
  // create what it asks about.
  EXPECT_EQ(pick->ResolveBoundForm(&st, false), nullptr) << "showing the question made the form";
  list->Refresh(&st);
  EXPECT_EQ(pick->ResolveBoundForm(&st, false), nullptr);

  list->GetWindow()->SetCurSel(1);
  // The notification counts as the user's choice. From here on the form exists and the entry can
  // be read back from it.
  Notify(list->GetWindow(), LBN_SELCHANGE);
  EXPECT_NE(pick->ResolveBoundForm(&st, false), nullptr);
  EXPECT_EQ(list->GetValueIndex(&st), 1);
  EXPECT_EQ(st, 0);
}

TEST_F(ChoiceControls, AReadOnlyComboNeitherOpensNorMovesItsSelection) {
  OpenLibrary();
  auto* pick = LoadItem<zinItem1419>(kPickList);
  ASSERT_NE(pick, nullptr);
  StoreFlagged(pick, "Green", ztfEntryFlag::kCalculated);
  zbsStatus st = 0;
  // Built directly and not through Make, because the loaded item is of the list's type and here a
  // combo is put over it.
  ztrComboItemControl combo(&st, dialog, pick, pane.get(), &last);
  ASSERT_EQ(st, 0);
  combo.Load(&st);
  combo.Show();
  HWND box = combo.GetWindow()->GetSafeHwnd();
  ASSERT_EQ(combo.GetWindow()->GetCurSel(), 1);
  ::SendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(combo.GetWindow()->SendMessage(CB_GETDROPPEDSTATE), 0);
  EXPECT_EQ(::GetFocus(), box) << "it still takes the focus";
  // No key moves it: Down and Right are swallowed before the box, and so
  // are Up and Left, which would otherwise change a calculated value.
  for (WPARAM key : {VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT, VK_END}) {
    MSG msg{box, WM_KEYDOWN, key, 0, 0, {}};
    // The key first takes the way of a message loop: offered to the windows, dispatched if none
    // claims it. The line after sends it straight to the box, so the selection must hold even when
    // that filter is passed by.
    if (!afxWnd::WalkPreTranslateTree(parent.m_hWnd, &msg)) ::DispatchMessage(&msg);
    ::SendMessage(box, WM_KEYDOWN, key, 0);
    EXPECT_EQ(combo.GetWindow()->GetCurSel(), 1) << key;
  }
  ::SendMessage(box, WM_CHAR, 'B', 0);
  // Typing a B would otherwise jump to Blue; the selection stays on Green.
  EXPECT_EQ(combo.GetWindow()->GetCurSel(), 1);
}

TEST_F(ChoiceControls, AReadOnlyCheckBoxIgnoresClicksAndTheSpaceBarButTakesTheFocus) {
  OpenLibrary();
  auto* table = LoadItem<zinItem1425>(kRowTable);
  ASSERT_NE(table, nullptr);
  zbsStatus st = 0;
  // The record's item belongs to this pointer, and the cast below merely borrows it. It is
  // declared before the control, so it is destroyed after it.
  std::unique_ptr<zinItem> made = table->BuildItemRecordEdit(&st, 0, 0);
  auto* ok = dynamic_cast<zinItem1416*>(made.get());
  ASSERT_NE(ok, nullptr);
  // Record 0 checked, then the value made the calculation's.
  ok->SetCheckState(&st, 1);
  ASSERT_EQ(st, 0);
  Recalculated(ok);
  ztrCheckItemControl check(&st, dialog, ok, pane.get(), &last);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(check.IsReadOnly(), 1);
  check.Load(&st);
  check.Show();
  // The state is remembered so that the click and the space bar are each measured against what
  // Load showed.
  const int before = check.GetWindow()->GetCheck();
  HWND button = check.GetWindow()->GetSafeHwnd();
  ::SendMessage(button, ZWM_CLICK, 0, 0);
  EXPECT_EQ(check.GetWindow()->GetCheck(), before);
  ::SetFocus(button);
  EXPECT_EQ(::GetFocus(), button);
  MSG msg{button, WM_KEYDOWN, VK_SPACE, 0, 0, {}};
  // A true result means that the space was claimed before dispatch, so the button does not see it.
  EXPECT_TRUE(afxWnd::WalkPreTranslateTree(parent.m_hWnd, &msg));
  EXPECT_EQ(check.GetWindow()->GetCheck(), before);
}

}  // namespace

namespace {

TEST_F(ChoiceControls, ChoicesLookAsTheirReference) {
  // A fixed area keeps the widths the same from run to run, which a comparison with a stored
  // picture needs.
  handler.area = RECT{0, 0, 300, 200};
  zbsStatus st = 0;
  zinItemLayout stacked;
  stacked.orientation = 1;
  auto* radio = Choice<zinItem1420>({"Single", "Married filing jointly", "Tom & Jerry"}, stacked);
  zinItemLayout rows;
  rows.rows = 3;
  auto* list = Choice<zinItem1419>({"Red", "Green", "Blue", "Yellow"}, rows);
  auto* combo = Choice<zinItem1418>({"California", "New York"});
  auto check = std::make_unique<zinItem1416>(&st, false, nullptr, zinItemLayout{}, &answers);
  zinItem1416* box = check.get();
  items.push_back(std::move(check));
  Show({radio, list, combo, box});
  std::uint16_t ids = 5001;
  // The start ids follow from the number of windows made before: the radio group's three buttons
  // use 5001 to 5003, so list, combo and check box go on from 5004.
  ztrItemControl* controls[] = {Make<ztrRadioGroupItemControl>(1, ids), Make<ztrListItemControl>(2, 5004),
                                Make<ztrComboItemControl>(3, 5005), Make<ztrCheckItemControl>(4, 5006)};
  int y = 0;
  for (ztrItemControl* control : controls) {
    std::uint16_t w = 0, h = 0;
    // The extent is asked before the move because it tells how far down the next control starts; y
    // ends as the height of the whole stack.
    control->GetExtent(&st, &w, &h);
    control->MoveTo(&st, 0, y);
    control->Load(&st);
    control->Show();
    y += h;
  }
  ASSERT_EQ(st, 0);
  // The pane just around the controls.
  pane->SetWindowPos(nullptr, 0, 0, 300, y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::RedrawWindow(pane->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The redraw before this has painted the pane and its children at once, so the capture does not
  // depend on pending paint messages. The bitmap belongs to the test, which deletes it after the
  // comparison.
  HBITMAP got = wxCaptureWindow(pane->m_hWnd);
  ASSERT_NE(got, nullptr);
  ExpectLikeReference(got, CALVARIN_BUILD_DIR "/interviewui_choices.png", CALVARIN_TEST_DATA "/interviewui/choices.png");
  DeleteObject(got);
}

}  // namespace
