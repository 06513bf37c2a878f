// The interview's edit windows made by their item control over real items:
// the commit matrix, a refused value coming back with its message and the
// text selected, the read-only look and its refused keys, an overridden
// calculation open to typing, an itemized field opening its itemization,
// Refresh leaving typing alone, and a field placed directly on a screen.
#include "interviewui/questions/ztrEditWnd.h"

#include "interviewui/view/ztrBaseComponent.h"
#include "interviewui/questions/ztrEditItemControl.h"
#include "tests/interviewui/edit_window_fixture.h"

namespace {

using namespace edittest;

// Base of the tests below. A control is handed its item as a bare pointer, so the tests declare
// the item before the control, which destroys the control first.
class EditTest : public EditWindowTest {
 protected:
  // The control of the item, its window in the pane, shown.
  std::unique_ptr<ztrEditItemControl> Control(zinItem1415* item, std::uint16_t width = 20) {
    // The window already exists when the constructor returns, so the width has to be on the item
    // before the control is made.
    item->SetWidthAttribute(width);
    zbsStatus st = 0;
    // Numbering restarts for each call, so two controls made in one test carry the same id 5001.
    // Such tests tell them apart by window handle.
    std::uint16_t ids = 5001;
    auto control = std::make_unique<ztrEditItemControl>(&st, &Dialog(), item, pane.get(), &ids);
    EXPECT_EQ(st, 0);
    EXPECT_NE(control->GetEditWindow(), nullptr);
    control->Show();
    return control;
  }
  static HWND Window(const ztrEditItemControl& control) { return control.GetEditWindow()->GetSafeHwnd(); }
  // Reads through an item separate from the one under the control, so the result shows what was
  // stored rather than what the window displays.
  std::string Answer() {
    auto reader = AnswerItem();
    zbsStatus st = 0;
    zbsString text;
    reader->ApplyItemFieldInput(&st, text);
    EXPECT_EQ(st, 0);
    return text.GetText();
  }
  // The positions come back through the two pointers because the message's return value packs each
  // into 16 bits. The end is one past the last selected character, so nine characters fully
  // selected give (0, 9).
  std::pair<int, int> Selection(HWND window) {
    DWORD start = 0, end = 0;
    ::SendMessage(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
};

TEST_F(EditTest, TheWindowKindFollowsTheBindingAndTakesTheItemsText) {
  Store(kName, "Alice");
  auto bound = BoundItem("NAME");
  auto control = Control(bound.get(), 10);
  ASSERT_NE(control->GetFieldWindow(), nullptr);
  EXPECT_TRUE(control->GetFieldWindow()->IsItemMode());
  EXPECT_EQ(TextOf(Window(*control)), "Alice");
  EXPECT_EQ(::GetDlgCtrlID(Window(*control)), 5001);
  EXPECT_EQ(control->FindControl(5001), control->GetEditWindow());
  EXPECT_EQ(control->FindControl(5002), nullptr);
  EXPECT_EQ(control->GetFocusWindow(), control->GetEditWindow());
  EXPECT_TRUE(control->IsEditWindow(control->GetEditWindow()));
  const LONG_PTR style = ::GetWindowLongPtr(Window(*control), GWL_STYLE);
  // Masking with the three bits and comparing with all three fails if a single one is missing;
  // other style bits do not matter.
  EXPECT_EQ(style & (WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL), WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL);
  // Ten characters of the window's font plus 10 each way; the layout
  // reserves 6 more on every side.
  RECT rect{};
  ::GetWindowRect(Window(*control), &rect);
  std::uint16_t width = 0, height = 0;
  zbsStatus st = 0;
  control->GetExtent(&st, &width, &height);
  // The extent exceeds the window by 6 in total in each direction: a window 110 wide would answer
  // 116.
  EXPECT_EQ(width, rect.right - rect.left + 6);
  EXPECT_EQ(height, rect.bottom - rect.top + 6);
  control->ShrinkWidth(static_cast<std::uint16_t>(rect.right - rect.left));  // would leave nothing: kept
  RECT same{};
  ::GetWindowRect(Window(*control), &same);
  EXPECT_EQ(same.right - same.left, rect.right - rect.left);

  auto answer = AnswerItem();
  // An item holding its own answer gets an answer window, where the bound item above got a field
  // window. With nothing stored it starts out blank.
  auto own = Control(answer.get());
  EXPECT_NE(own->GetAnswerWindow(), nullptr);
  EXPECT_EQ(TextOf(Window(*own)), "");
}

TEST_F(EditTest, APageMakesAnEditControlPerFieldEntryThatFollowsTheFocus) {
  Store(kName, "Alice");
  Store(kTotal, "5");
  ASSERT_EQ(screen.AddItem(BoundItem("NAME")), 0);
  ASSERT_EQ(screen.AddItem(AnswerItem()), 0);
  ASSERT_EQ(Build(), 0);
  // The page hands out ids from 5001 in the order the items were added, so NAME is 5001 and the
  // answer item 5002.
  auto* name = dynamic_cast<ztrEditItemControl*>(Dialog().FindById(5001));
  auto* answer = dynamic_cast<ztrEditItemControl*>(Dialog().FindById(5002));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(answer, nullptr);
  ASSERT_NE(name->GetFieldWindow(), nullptr);
  EXPECT_NE(answer->GetAnswerWindow(), nullptr);
  EXPECT_EQ(TextOf(Window(*name)), "Alice");
  EXPECT_EQ(::GetParent(Window(*name)), pane->m_hWnd);
  EXPECT_EQ(Dialog().FindByWindow(name->GetEditWindow()), name);

  // The focus arriving tells the handler the field and the window edited.
  zbsStatus st = 0;
  // The parameter is packed as for WM_COMMAND, the control id in the low word and the notification
  // code in the high word. Both focus notifications are answered with 1, meaning handled;
  // EN_CHANGE gets 0.
  EXPECT_EQ(name->OnNotify(&st, 5001 | (EN_SETFOCUS << 16), 0), 1);
  EXPECT_EQ(st, 0);
  EXPECT_NE(handler.currentField, nullptr);
  EXPECT_EQ(handler.GetEditWindow(), name->GetEditWindow());
  EXPECT_EQ(name->OnNotify(&st, 5001 | (EN_KILLFOCUS << 16), 0), 1);
  EXPECT_EQ(name->OnNotify(&st, 5001 | (EN_CHANGE << 16), 0), 0);

  // Another item for the same control: the window edits its field.
  auto total = BoundItem("TOT");
  // SetItem keeps the window and replaces what it edits: the text turns from NAME's "Alice" into
  // TOT's 5, shown with two decimals.
  name->SetItem(total.get());
  EXPECT_EQ(TextOf(Window(*name)), "5.00");
  // The item just set is a local of this test, so the page's controls are dropped before it goes
  // out of scope.
  Dialog().Clear();
}

// Tab walks the page in the order of its items, then to the engine
// buttons, and Shift+Tab back: a new window lies on top of the ones made
// before it, so the dialog's build sets the order once.
TEST_F(EditTest, TabWalksThePageInTheOrderOfItsItems) {
  Store(kName, "Alice");
  ASSERT_EQ(screen.AddItem(BoundItem("NAME")), 0);
  ASSERT_EQ(screen.AddItem(AnswerItem()), 0);
  ASSERT_EQ(screen.AddItem(AnswerItem()), 0);
  ASSERT_EQ(Build(), 0);
  // GetNextDlgTabItem passes over windows that are hidden or disabled, so the page has to be shown
  // before its order can be walked.
  Dialog().ShowAll();
  afxWnd* back = Dialog().GetBackButton();
  ASSERT_NE(back, nullptr);
  std::vector<HWND> order;
  for (std::uint16_t id : {5001, 5002, 5003}) {
    ztrItemControl* control = Dialog().FindById(id);
    ASSERT_NE(control, nullptr) << id;
    ASSERT_NE(control->GetFocusWindow(), nullptr) << id;
    order.push_back(control->GetFocusWindow()->m_hWnd);
  }
  order.push_back(back->m_hWnd);
  // Four stops make three neighbouring pairs, and each is checked both ways. Stopping one short of
  // the end leaves out the wrap from the Back button to the first field.
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    const HWND next = order[i + 1];
    EXPECT_EQ(::GetNextDlgTabItem(pane->m_hWnd, order[i], FALSE), next) << "Tab from stop " << i;
    EXPECT_EQ(::GetNextDlgTabItem(pane->m_hWnd, next, TRUE), order[i]) << "Shift+Tab to stop " << i;
  }
  Dialog().Clear();
}

// Where the focus goes decides whether the typing is committed.
TEST_F(EditTest, TheCommitMatrix) {
  enum Target { kSibling, kOutside, kOther, kNowhere };
  struct Case {
    bool bound;
    Target target;
    bool commits;
  };
  const Case cases[] = {
      {false, kSibling, true},  {false, kOutside, false}, {false, kOther, false}, {false, kNowhere, false},
      {true, kSibling, true},   {true, kOutside, true},   {true, kOther, false},  {true, kNowhere, false},
  };
  int n = 0;
  // What should be stored carries over from case to case. The own answer stays "Ann1" through
  // cases 2 to 4; the bound field takes "Ann5", then "Ann6", and keeps that through cases 7 and 8.
  // A numbered text per case shows which one got in.
  std::string committedName, committedAnswer;
  for (const Case& c : cases) {
    auto item = c.bound ? BoundItem("NAME") : AnswerItem();
    auto control = Control(item.get());
    HWND edit = Window(*control);
    ::SetFocus(edit);
    const std::string typed = "Ann" + std::to_string(++n);
    Type(edit, typed);
    HWND target = c.target == kSibling ? sibling.m_hWnd : c.target == kOutside ? outside.m_hWnd : other.m_hWnd;
    // A null window in WM_KILLFOCUS means that nothing receives the focus. The message is sent by
    // hand, and the target chosen above goes unused in this case.
    if (c.target == kNowhere) ::SendMessage(edit, WM_KILLFOCUS, 0, 0);
    else ::SetFocus(target);
    Pump();
    std::string& committed = c.bound ? committedName : committedAnswer;
    if (c.commits) committed = typed;
    EXPECT_EQ(c.bound ? Value(kName) : Answer(), committed) << "case " << n;
    ::SetFocus(nullptr);
  }
}

// The text is changed, the modified flag set and the focus said to go to the sibling, a move that
// commits in the matrix. Only the arrival of the focus is left out, so it alone decides that
// nothing is stored.
TEST_F(EditTest, AWindowNeverEnteredDoesNotCommit) {
  auto item = BoundItem("NAME");
  auto control = Control(item.get());
  HWND edit = Window(*control);
  ::SetWindowText(edit, "Bob");
  ::SendMessage(edit, EM_SETMODIFY, 1, 0);
  ::SendMessage(edit, WM_KILLFOCUS, reinterpret_cast<WPARAM>(sibling.m_hWnd), 0);
  EXPECT_EQ(Value(kName), "");
  EXPECT_FALSE(control->GetFieldWindow()->IsEntered());
}

TEST_F(EditTest, ARefusedValueTakesTheFocusBackWithItsMessageAndTheTextSelected) {
  // An answer kept as a whole number.
  zbsStatus st = 0;
  // The answer starts as an integer cell holding 7. That gives the second case a numeric value to
  // refuse text for, and an old value that must survive the refusal.
  ztfCellPtr number = zinNewCell(&st);
  ASSERT_NE(number, nullptr);
  zbsString seven(&st, "7");
  number->InitFromText(&st, zfd::kTypeInteger, seven, 0);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(owner.SetItemAnswer(0, std::move(number), 0), 0);
  struct Case {
    bool bound;
    const char* tooLarge;  // more digits than the value holds
    const char* corrected;
    const char* stored;  // as the value shows
  };
  for (const Case& c : {Case{true, "123456789", "1234", "1,234.00"}, Case{false, "1234567890", "12", "12"}}) {
    auto item = c.bound ? BoundItem("AMT") : AnswerItem();
    auto control = Control(item.get());
    // Setting the text from code leaves an edit control's modified flag clear, so EM_SETMODIFY
    // follows each time to make the text count as typed.
    HWND edit = Window(*control);
    ::SetFocus(edit);
    ::SetWindowText(edit, c.tooLarge);
    ::SendMessage(edit, EM_SETMODIFY, 1, 0);
    ::SetFocus(sibling.m_hWnd);
    // Leaving the field first completes normally. The message, the return of the focus and the
    // selection come only once the queue is pumped, so checking them earlier would fail.
    EXPECT_EQ(::GetFocus(), sibling.m_hWnd) << "the report waits for the focus change";
    Pump();
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(Tip(), Load(10536));
    EXPECT_EQ(TextOf(edit), c.tooLarge);
    const int length = static_cast<int>(std::string(c.tooLarge).size());
    EXPECT_EQ(Selection(edit), std::make_pair(0, length));
    // A refusal stores nothing: the bound amount is still blank and the answer still 7, while the
    // window keeps the refused text for correction.
    EXPECT_EQ(c.bound ? Value(kAmount) : Answer(), c.bound ? "" : "7");
    // Corrected, the value goes in.
    ::SetWindowText(edit, c.corrected);
    ::SendMessage(edit, EM_SETMODIFY, 1, 0);
    ::SetFocus(sibling.m_hWnd);
    Pump();
    EXPECT_EQ(::GetFocus(), sibling.m_hWnd);
    EXPECT_EQ(c.bound ? Value(kAmount) : Answer(), c.stored);
  }
}

TEST_F(EditTest, AReadOnlyFieldIsGreyAndTakesNoTyping) {
  Store(kTotal, "100");
  SetFlags(kTotal, ztfFieldFlag::kCalculated);
  auto item = BoundItem("TOT");
  auto control = Control(item.get());
  EXPECT_EQ(control->IsReadOnly(), 1);
  HWND edit = Window(*control);
  HDC dc = ::GetDC(edit);
  // The message is sent directly with a device context, so the colours can be read back from it
  // without waiting for a paint. The window sets text and background colour there and returns the
  // brush.
  const LRESULT brush = ::SendMessage(edit, ztrEditIds::kGetEditColors, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(::GetStockObject(LTGRAY_BRUSH)));
  EXPECT_EQ(::GetBkColor(dc), ztrEditIds::kReadOnlyBack);
  EXPECT_EQ(::GetTextColor(dc), ztrEditIds::kReadOnlyText);
  ::ReleaseDC(edit, dc);
  ::SetFocus(edit);
  const std::string before = TextOf(edit);
  Type(edit, "5");
  ::SendMessage(edit, WM_CHAR, VK_BACK, 0);
  ::SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(TextOf(edit), before);
  ::SetFocus(sibling.m_hWnd);
  Pump();
  // Moving to the sibling would commit a changed bound field; here the stored total is still the
  // one set at the start.
  EXPECT_EQ(Value(kTotal), "100.00");
}

TEST_F(EditTest, AnOverriddenCalculationIsOpenToTyping) {
  Store(kTotal, "100");
  SetFlags(kTotal, ztfFieldFlag::kCalculated | ztfFieldFlag::kOverridden);
  auto item = BoundItem("TOT");
  auto control = Control(item.get());
  EXPECT_EQ(control->IsReadOnly(), 0);
  HWND edit = Window(*control);
  HDC dc = ::GetDC(edit);
  // Zero means the window supplies no brush of its own, unlike the grey one for a calculated field
  // that is not overridden.
  EXPECT_EQ(::SendMessage(edit, ztrEditIds::kGetEditColors, reinterpret_cast<WPARAM>(dc), 0), 0);
  ::ReleaseDC(edit, dc);
  ::SetFocus(edit);
  Type(edit, "250");
  EXPECT_EQ(TextOf(edit), "250");
}

TEST_F(EditTest, TypingOrDeleteInAnItemizedFieldOpensTheItemization) {
  Store(kAmount, "50");
  SetFlags(kAmount, ztfFieldFlag::kSupportingDetails);
  auto item = BoundItem("AMT");
  auto control = Control(item.get());
  HWND edit = Window(*control);
  ::SetFocus(edit);
  // Reading the posted commands also empties them. This call discards what setup and focus may
  // have posted, so each comparison below sees just the one command of its own key.
  PostedCommands();
  ::SendMessage(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{ztrEditIds::kCmdEditItemization});
  Type(edit, "7");
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{ztrEditIds::kCmdEditItemization});
  EXPECT_EQ(TextOf(edit), "50.00");
}

TEST_F(EditTest, RefreshLeavesTextBeingTypedAlone) {
  Store(kAmount, "10");
  Store(kTotal, "20");
  auto typedItem = BoundItem("AMT");
  auto idleItem = BoundItem("TOT");
  auto typed = Control(typedItem.get());
  auto idle = Control(idleItem.get());
  ::SetFocus(Window(*typed));
  Type(Window(*typed), "3");
  // A calculation changes both fields.
  Store(kAmount, "30");
  // Both stored values now differ from what their windows show, but only the first window holds
  // typing. Refresh therefore keeps "3" there and brings the idle one to "40.00".
  Store(kTotal, "40");
  zbsStatus st = 0;
  typed->Refresh(&st);
  idle->Refresh(&st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(TextOf(Window(*typed)), "3");
  EXPECT_EQ(TextOf(Window(*idle)), "40.00");
  // Once the field became itemized its value is shown even over typing.
  SetFlags(kAmount, ztfFieldFlag::kSupportingDetails);
  typed->Refresh(&st);
  EXPECT_EQ(TextOf(Window(*typed)), "30.00");
}

TEST_F(EditTest, AFieldPlacedDirectlyCommitsThroughItsOwnEntry) {
  Store(kAge, "40");
  ztrBaseComponent host(nullptr, ztrBaseComponent::kFilingStepHost);
  ztrFieldEditWnd window;
  zbsStatus st = 0;
  ztfFieldReference field(&st, opened.set, "EDIT.AGE");
  ASSERT_EQ(window.CreateForField(&host, pane.get(), RECT{10, 10, 110, 34}, field, 0, 0, 5001), 0);
  window.ShowWindow(SW_SHOW);
  // Given a field reference instead of an item, the window works on the field itself, hence no
  // item mode here.
  EXPECT_FALSE(window.IsItemMode());
  EXPECT_FALSE(window.IsExtensionField());
  EXPECT_EQ(window.GetWindowString(), "40");
  EXPECT_NE(window.GetTargets().FindTarget("zfmEditItemization"), nullptr);
  ::SetFocus(window.m_hWnd);
  Type(window.m_hWnd, "55");
  ::SetFocus(outside.m_hWnd);
  Pump();
  EXPECT_EQ(Value(kAge), "55");
  EXPECT_EQ(::GetFocus(), outside.m_hWnd) << "accepted: the focus moves on";

  // Below the age's limit: refused; the host waits for the report.
  ::SetFocus(window.m_hWnd);
  // Selecting everything makes the typed "12" replace the accepted "55" instead of adding to it.
  window.SetSel(0, -1);
  Type(window.m_hWnd, "12");
  ::SetFocus(sibling.m_hWnd);
  // The host is not ready for input between the refused focus change and the delivery of its
  // report; pumping delivers the report and makes it ready again.
  EXPECT_EQ(host.GetInputReady(), 0u);
  Pump();
  EXPECT_EQ(host.GetInputReady(), 1u);
  EXPECT_EQ(::GetFocus(), window.m_hWnd);
  // Only the start of the tip is compared, so text following the loaded message does not matter.
  EXPECT_EQ(Tip().substr(0, Load(10581).size()), Load(10581));
  EXPECT_EQ(Value(kAge), "55");

  // Ending the field's editing commits as leaving it does.
  window.SetText("", 0, 0);
  Type(window.m_hWnd, "30");
  ::SendMessage(window.m_hWnd, ztrEditIds::kCancelEdit, 0, 0);
  // Despite its name, kCancelEdit stores the typed value. It does so before SendMessage returns,
  // with no focus change and no pumping.
  EXPECT_EQ(Value(kAge), "30");
}

}  // namespace
