/*
 * Checks how commands, window messages, idle time, exceptions and run-time classes travel through
 * the afx framework, largely by comparing recorded calls with an exact expected sequence. Small
 * targets and windows with message maps write each call to g_calls, to g_reported or to the
 * fixture's log; a test clears the recorder, acts, and compares. Windows are driven by
 * SendMessage, by PostMessage with Pump, or by the application's own loop. The tests at the end
 * cover the application object's services: the recent file list, the wait cursor and the search
 * for resources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/winres/wrimages.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"

namespace {

// Shared by the command targets below, which append one entry per handler call. It is not emptied
// between cases by itself, so each use clears it first.
std::vector<std::string> g_calls;

// ---- Message maps over a class chain with overlapping id ranges ----------
class BaseTarget : public afxCmdTarget {
 public:
  void OnRange(UINT id) { g_calls.push_back("base range " + std::to_string(id)); }
  // Calling Enable counts as the handler's decision, so DoUpdate adds no state of its own: id 130
  // ends as "disabled " and nothing more.
  void OnUpdateRange(afxCmdUI* ui) {
    g_calls.push_back("base update " + std::to_string(ui->m_nID));
    ui->Enable(false);
  }
  AFX_DECLARE_MESSAGE_MAP()
};

// The base map covers 100 to 199 for commands and updates alike, so an id the derived map does not
// list still finds a handler: 120 gives "base range 120".
AFX_BEGIN_MESSAGE_MAP(BaseTarget, afxCmdTarget)
AFX_ON_COMMAND_RANGE(100, 199, OnRange)
AFX_ON_UPDATE_COMMAND_UI_RANGE(100, 199, OnUpdateRange)
AFX_END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
 public:
  void OnOne() { g_calls.push_back("derived 150"); }
  void OnWideRange(UINT id) { g_calls.push_back("derived range " + std::to_string(id)); }
  // The result decides the routing: true ends it, false lets the command go on as if this entry
  // had not handled it.
  bool OnMaybe(UINT id) {
    g_calls.push_back("derived maybe " + std::to_string(id));
    return id != 171;  // 171 goes on to the next target
  }
  void OnUpdateOne(afxCmdUI* ui) {
    g_calls.push_back("derived update " + std::to_string(ui->m_nID));
    ui->SetCheck(1);
  }
  // Records the call but gives the request up again, so for id 120 the base class's update handler
  // runs as well and does the disabling.
  void OnUpdatePassOn(afxCmdUI* ui) {
    g_calls.push_back("derived passes " + std::to_string(ui->m_nID));
    ui->ContinueRouting();
  }
  void OnNotifyClick(NMHDR* header, LRESULT* result) {
    g_calls.push_back("notify " + std::to_string(header->code));
    *result = 42;
  }
  AFX_DECLARE_MESSAGE_MAP()
};

// The order of the entries matters: the first match wins. Id 150 fits both the single entry and
// the range 140 to 160; with the range listed first it would record "derived range 150" instead of
// "derived 150".
AFX_BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
AFX_ON_COMMAND(150, OnOne)
AFX_ON_COMMAND_RANGE(140, 160, OnWideRange)  // 150 is taken by the entry above
AFX_ON_COMMAND_EX_RANGE(170, 179, OnMaybe)
AFX_ON_UPDATE_COMMAND_UI(150, OnUpdateOne)
AFX_ON_UPDATE_COMMAND_UI(120, OnUpdatePassOn)
AFX_ON_NOTIFY(-2, 300, OnNotifyClick)
AFX_END_MESSAGE_MAP()

// Routing: the derived target first, then a second target.
class Router : public afxCmdTarget {
 public:
  DerivedTarget first;
  BaseTarget second;
  // The second target is asked only when the first answers false. Queries for a handler take the
  // same path, which is why info.target below is the first target.
  bool OnCmdMsg(UINT id, int code, void* extra, void* info) override {
    return first.OnCmdMsg(id, code, extra, info) || second.OnCmdMsg(id, code, extra, info);
  }
};

// Collects the state changes as text in the order they are made, in place of changing a menu item
// or control.
class Probe : public afxCmdUI {
 public:
  std::string state;
  void Enable(bool on) override {
    state += on ? "enabled " : "disabled ";
    // Tells DoUpdate that a handler has settled the enabled state. SetCheck below leaves the flag
    // alone, so id 150 gets its check first and then "enabled " from DoUpdate, because a command
    // handler for it exists.
    m_bEnableChanged = true;
  }
  void SetCheck(int c) override { state += "check" + std::to_string(c) + " "; }
};

TEST(AfxCommands, RoutingAndUpdatesOverOverlappingRanges) {
  Router r;
  struct Case {
    UINT id;
    bool handled;
    std::vector<std::string> calls;
  };
  // Ids 150 and 145 stay in the derived map and 120 falls to the base range. 170 and 171 share one
  // handler, which answers false for 171 only. 250 lies outside the command ranges, so nothing
  // runs and the routing answers false.
  for (const Case& c : std::vector<Case>{
           {150, true, {"derived 150"}},
           {145, true, {"derived range 145"}},
           {120, true, {"base range 120"}},
           {170, true, {"derived maybe 170"}},
           {171, true, {"derived maybe 171", "base range 171"}},
           {250, false, {}},
       }) {
    SCOPED_TRACE(c.id);
    g_calls.clear();
    EXPECT_EQ(r.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled);
    EXPECT_EQ(g_calls, c.calls);
  }

  struct UpdateCase {
    UINT id;
    bool autoDisable;
    std::string state;
    std::vector<std::string> calls;
  };
  // Id 250 is tried both ways: with automatic disabling it is greyed for want of a handler,
  // without it the state stays empty.
  for (const UpdateCase& c : std::vector<UpdateCase>{
           {150, true, "check1 enabled ", {"derived update 150"}},  // no Enable call: has a handler
           {130, true, "disabled ", {"base update 130"}},
           {120, true, "disabled ", {"derived passes 120", "base update 120"}},
           {250, true, "disabled ", {}},  // no handler of either kind
           {250, false, "", {}},
       }) {
    SCOPED_TRACE(c.id);
    g_calls.clear();
    // A fresh probe per case, as both its text and its flag that Enable was called carry over
    // between updates.
    Probe p;
    p.m_nID = c.id;
    p.DoUpdate(&r, c.autoDisable);
    EXPECT_EQ(p.state, c.state);
    EXPECT_EQ(g_calls, c.calls);
  }

  // The handler-existence query calls nothing.
  g_calls.clear();
  // Passing this record turns the call into a question: it is filled with the target that would
  // handle the command.
  afxCmdHandlerInfo info;
  EXPECT_TRUE(r.OnCmdMsg(150, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.target, &r.first);
  EXPECT_TRUE(g_calls.empty());
}

// A menu of items as update handlers change them.
class FakeMenu : public afxCmdUIItems {
 public:
  struct Item {
    explicit Item(UINT i, FakeMenu* s = nullptr) : id(i), sub(s) {}
    UINT id;
    // Not owned: the submenu has to outlive the item that points to it. A null pointer makes the
    // item an ordinary one.
    FakeMenu* sub;
    bool enabled = true;
    int check = 0;
    bool radio = false;
    std::string text;
  };
  std::vector<Item> items;
  UINT GetItemCount() const override { return static_cast<UINT>(items.size()); }
  // A popup has no command id and answers all bits set, as the Windows menu functions do; this is
  // how the update code can tell that it is a popup.
  UINT GetItemID(UINT i) const override { return items[i].sub ? 0xFFFFFFFFu : items[i].id; }
  afxCmdUIItems* GetSubMenu(UINT i) override { return items[i].sub; }
  void EnableItem(UINT i, bool on) override { items[i].enabled = on; }
  void CheckItem(UINT i, int c, bool radio) override {
    items[i].check = c;
    items[i].radio = radio;
  }
  void SetItemText(UINT i, const char* t) override { items[i].text = t; }
};

class MenuTarget : public afxCmdTarget {
 public:
  void OnA() {}
  void OnUpdateA(afxCmdUI* ui) {
    ui->SetRadio(true);
    ui->SetText("Alpha");
  }
  void OnUpdateSub(afxCmdUI* ui) { ui->Enable(false); }
  AFX_DECLARE_MESSAGE_MAP()
};

// Id 5 has an update handler that disables, and occurs only inside the submenu. Id 1 has both
// kinds of handler, so it stays enabled though OnUpdateA never calls Enable.
AFX_BEGIN_MESSAGE_MAP(MenuTarget, afxCmdTarget)
AFX_ON_COMMAND(1, OnA)
AFX_ON_UPDATE_COMMAND_UI(1, OnUpdateA)
AFX_ON_UPDATE_COMMAND_UI(5, OnUpdateSub)
AFX_END_MESSAGE_MAP()

TEST(AfxCommands, MenuItemsUpdateBeforeAPopupOpens) {
  FakeMenu sub;
  sub.items = {FakeMenu::Item(5)};
  FakeMenu menu;
  // The checks below go by position: 0 has handlers, 2 has none, 3 carries a system command id and
  // 4 is the popup.
  menu.items = {FakeMenu::Item(1), FakeMenu::Item(0), FakeMenu::Item(2), FakeMenu::Item(0xF060),
                FakeMenu::Item(0, &sub)};
  MenuTarget t;
  // The last argument asks for items without a handler to be disabled. Were the popup updated
  // through its first item, id 5, OnUpdateSub would grey position 4.
  afxUpdateMenuItems(&t, &menu, true);
  EXPECT_TRUE(menu.items[0].enabled);
  EXPECT_EQ(menu.items[0].check, 1);
  EXPECT_TRUE(menu.items[0].radio);
  EXPECT_EQ(menu.items[0].text, "Alpha");
  EXPECT_FALSE(menu.items[2].enabled);  // no handler
  EXPECT_TRUE(menu.items[3].enabled);   // a system command is never disabled that way
  EXPECT_TRUE(menu.items[4].enabled);   // a popup is not changed through its first item
}

// ---- Windows ---------------------------------------------------------------
class TestWnd : public afxWnd {
 public:
  // Null means nothing is recorded. Log and name have to be set before CreateEx, since OnCreate
  // and OnSize already run inside it.
  std::vector<std::string>* log = nullptr;
  std::string name;
  // Only for objects made with new; a window object on the stack must leave this false, or
  // PostNcDestroy would delete it.
  bool selfDelete = false;
  // Points to a flag of the caller's, because the object cannot be asked once it is gone.
  bool* deleted = nullptr;
  ~TestWnd() override {
    if (deleted) *deleted = true;
  }
  bool PreCreateWindow(CREATESTRUCT& cs) override {
    // The border takes one pixel on each side of the client area, so a window of 100 by 50 reports
    // a size of 98 by 48.
    cs.style |= WS_BORDER;
    return afxWnd::PreCreateWindow(cs);
  }
  // The base class's result is passed on, as it decides whether the creation goes ahead.
  int OnCreate(CREATESTRUCT* cs) {
    Note(std::string("create ") + (cs->lpszName ? cs->lpszName : ""));
    return afxWnd::OnCreate(cs);
  }
  // Does not call the default handling, which lets the subclassing test show that a mapped message
  // stays away from the old procedure.
  void OnSize(UINT kind, int cx, int cy) {
    Note("size " + std::to_string(kind) + " " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnClose() {
    Note("close");
    DestroyWindow();  // may delete this: nothing of it is used afterwards
  }
  void OnGo() { Note("go"); }
  // Asked before the command is dispatched as well: while goEnabled is false, WM_COMMAND with id
  // 10 never reaches OnGo.
  void OnUpdateGo(afxCmdUI* ui) { ui->Enable(goEnabled); }
  void OnClicked() { Note("clicked"); }
  LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    Note("idle update");
    return 0;
  }
  void PostNcDestroy() override {
    Note("post nc destroy");
    // Has to stay the last statement: Note above still reads the members.
    if (selfDelete) delete this;
  }
  // True means the message is used up and goes no further. Every key but F6 is left to the next
  // window up the chain.
  bool PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN && m->wParam == VK_F6) {
      Note("pretranslate F6");
      return true;
    }
    return false;
  }
  bool goEnabled = true;
  void Note(const std::string& s) {
    if (log) log->push_back(name + ": " + s);
  }
  AFX_DECLARE_MESSAGE_MAP()
};

AFX_BEGIN_MESSAGE_MAP(TestWnd, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_WM_SIZE()
AFX_ON_WM_CLOSE()
AFX_ON_COMMAND(10, OnGo)
AFX_ON_UPDATE_COMMAND_UI(10, OnUpdateGo)
AFX_ON_BN_CLICKED(20, OnClicked)
AFX_ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
AFX_END_MESSAGE_MAP()

class AfxWindows : public wtWindowTest {
 protected:
  std::vector<std::string> log;
  // Makes a window object that deletes itself when its window is destroyed. Callers must not
  // delete it, nor use the pointer after DestroyWindow. The creation is checked with EXPECT_TRUE
  // because ASSERT_TRUE cannot be used in a function that returns a value.
  TestWnd* Make(const char* name, DWORD style, afxWnd* parent = nullptr, UINT id = 0) {
    auto* w = new TestWnd;
    w->log = &log;
    w->name = name;
    w->selfDelete = true;
    EXPECT_TRUE(w->CreateEx(0, nullptr, name, style, RECT{0, 0, 100, 50}, parent ? parent->m_hWnd : nullptr, id));
    return w;
  }
};

TEST_F(AfxWindows, CreationMessagesCommandsAndSelfDeletion) {
  bool deleted = false;
  auto* w = new TestWnd;
  w->log = &log;
  w->name = "main";
  w->selfDelete = true;
  w->deleted = &deleted;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "main", WS_POPUP, RECT{0, 0, 100, 50}, nullptr, 0));
  // Copied now, as the object is gone by the time the handle is checked at the end.
  HWND h = w->m_hWnd;
  EXPECT_EQ(afxWnd::FromHandlePermanent(h), w);
  EXPECT_TRUE(w->GetStyle() & WS_BORDER);  // from PreCreateWindow
  // WM_CREATE reached the map with the object attached; the size is the
  // client inside the border.
  EXPECT_EQ(log, (std::vector<std::string>{"main: create main", "main: size 0 98x48"}));

  log.clear();
  SendMessage(h, WM_COMMAND, 10, 0);  // a command: update handler first, then the handler
  w->goEnabled = false;
  SendMessage(h, WM_COMMAND, 10, 0);  // disabled now: dropped
  // A control's notification carries the control's handle in lParam and its id and code in wParam,
  // unlike the menu style commands above with a zero lParam.
  HWND button = CreateWindowObject(h, nullptr, 20);
  SendMessage(h, WM_COMMAND, MAKEWPARAM(20, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(log, (std::vector<std::string>{"main: go", "main: clicked"}));

  // ModifyStyle with a frame change recalculates the client area.
  log.clear();
  // Without the border the client area grows from 98 by 48 to 100 by 50, and this change is what
  // sends WM_SIZE.
  EXPECT_TRUE(w->ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED));
  EXPECT_EQ(log, (std::vector<std::string>{"main: size 0 100x50"}));

  // Closing destroys the window inside its own handler; the object deletes
  // itself after WM_NCDESTROY and nothing touches it afterwards.
  log.clear();
  // Posted, so the window closes inside Pump. After that w dangles; the checks use the handle, the
  // flag and the fixture's log, which all outlive the object.
  PostMessage(h, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(afxWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"main: close", "main: post nc destroy"}));
}

// A window whose handlers raise the framework's exceptions.
class ThrowingWnd : public afxWnd {
 public:
  bool failCreate = false;
  int OnCreate(CREATESTRUCT* cs) {
    // Thrown out of WM_CREATE, before the base class sees the message.
    if (failCreate) afxThrowResourceException();
    return afxWnd::OnCreate(cs);
  }
  LRESULT OnLookUp(WPARAM, LPARAM) {
    (void)afxWnd::FromHandle(m_hWnd);
    // The handler leaves by the exception alone, so it has no value to return; the dispatch
    // supplies the 0 that the sender gets.
    afxThrowMemoryException();
  }
  AFX_DECLARE_MESSAGE_MAP()
};

AFX_BEGIN_MESSAGE_MAP(ThrowingWnd, afxWnd)
AFX_ON_WM_CREATE()
AFX_ON_MESSAGE(WM_USER + 1, OnLookUp)
AFX_END_MESSAGE_MAP()

std::vector<std::string> g_reported;
// Joins the exception's text with the number of the message being dispatched. With WM_USER at
// 1024, the look-up message is reported as "out of memory 1025".
void Report(const afxException& e, const MSG& msg) {
  g_reported.push_back(std::string(e.What()) + " " + std::to_string(msg.message));
}

TEST_F(AfxWindows, ExceptionsOfHandlersEndAtDispatchAndReachTheHook) {
  g_reported.clear();
  // Kept so that the hook can be put back at the end; that last call also answers the hook it
  // replaces, which must be Report.
  const afxExceptionHook previous = afxSetExceptionHook(Report);
  ThrowingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  // Sent and posted messages alike: the handler's exception stops at the
  // dispatch, the message answers 0 and the window lives on.
  EXPECT_EQ(SendMessage(wnd.m_hWnd, WM_USER + 1, 0, 0), 0);
  PostMessage(wnd.m_hWnd, WM_USER + 1, 0, 0);
  Pump();
  EXPECT_TRUE(IsWindow(wnd.m_hWnd));
  const std::string lookUp = "out of memory " + std::to_string(WM_USER + 1);
  // One report for the sent message and one for the posted one.
  EXPECT_EQ(g_reported, (std::vector<std::string>{lookUp, lookUp}));
  afxWnd::DeleteTempMap();

  // A failed WM_CREATE makes the creation fail.
  g_reported.clear();
  ThrowingWnd failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, "f", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0));
  // A failed creation must not leave a handle in the object.
  EXPECT_EQ(failing.m_hWnd, nullptr);
  EXPECT_EQ(g_reported, (std::vector<std::string>{"resource unavailable " + std::to_string(WM_CREATE)}));
  EXPECT_EQ(afxSetExceptionHook(previous), Report);
}

TEST_F(AfxWindows, SubclassingDefaultAndTemporaryObjects) {
  std::vector<UINT> seenByOld;
  // The window's first procedure, which later serves as the old one behind the subclassing. It
  // notes every message it gets.
  HWND h = CreateWindowObject(nullptr, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    seenByOld.push_back(m);
    return DefWindowProc(hw, m, w, l);
  });
  SetWindowText(h, "plain");
  TestWnd wnd;
  wnd.log = &log;
  wnd.name = "plain";
  ASSERT_TRUE(wnd.SubclassWindow(h));
  // The object already has a window, so a second attempt is refused and the first stays in force.
  EXPECT_FALSE(wnd.SubclassWindow(h));
  // Drops what the procedure saw during creation and subclassing, so that only the two messages
  // below count.
  seenByOld.clear();
  // The low word is the width and the high word the height: 5 by 6.
  SendMessage(h, WM_SIZE, 0, MAKELPARAM(5, 6));  // handled by the map alone
  SendMessage(h, WM_USER, 0, 0);                   // not in the map: the old procedure
  EXPECT_EQ(log, (std::vector<std::string>{"plain: size 0 5x6"}));
  EXPECT_EQ(seenByOld, (std::vector<UINT>{WM_USER}));
  EXPECT_EQ(wnd.UnsubclassWindow(), h);
  // Goes to the old procedure again: the log keeps its single entry, and WM_SIZE is the last
  // message the procedure saw.
  SendMessage(h, WM_SIZE, 0, 0);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(seenByOld.back(), static_cast<UINT>(WM_SIZE));

  // A handle without an object gets a temporary one until idle time.
  afxWnd* temp = afxWnd::FromHandle(h);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, h);
  EXPECT_EQ(afxWnd::FromHandle(h), temp);
  EXPECT_EQ(afxWnd::FromHandlePermanent(h), nullptr);
  // Frees the temporary object, so temp must not be used again; the window itself stays.
  afxWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(h));
  DestroyWindow(h);  // its procedure refers to this test's locals
}

// Windows whose handles share the lookups' places keep their own objects
// through attaching and detaching.
TEST(AfxHandles, ObjectsOfHandlesThatShareAPlaceStayApart) {
  auto plain = [](HWND hw, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(hw, m, w, l); };
  std::vector<HWND> handles;
  // More than 1024 windows are needed for the pair below to exist. With a step of 16, handles 0
  // and 1024 are 16,384 apart.
  for (int i = 0; i < 1100; ++i) handles.push_back(CreateWindowObject(nullptr, plain));
  // Handles step by 16: 1024 windows apart share a place.
  HWND a = handles[0], b = handles[1024];
  afxWnd first, second;
  // The order of look-ups and attachments is the point. Each handle is first looked up without an
  // object, then attached, so neither a remembered miss nor the other handle's object may be
  // answered for the same place.
  EXPECT_EQ(afxWnd::FromHandlePermanent(a), nullptr);
  ASSERT_TRUE(first.Attach(a));
  EXPECT_EQ(afxWnd::FromHandlePermanent(b), nullptr);
  ASSERT_TRUE(second.Attach(b));
  EXPECT_EQ(afxWnd::FromHandlePermanent(a), &first);
  EXPECT_EQ(afxWnd::FromHandlePermanent(b), &second);
  // Removing the first object must empty its own entry only; the second is still found.
  EXPECT_EQ(first.Detach(), a);
  EXPECT_EQ(afxWnd::FromHandlePermanent(a), nullptr);
  EXPECT_EQ(afxWnd::FromHandlePermanent(b), &second);
  EXPECT_EQ(second.Detach(), b);
  EXPECT_EQ(afxWnd::FromHandlePermanent(b), nullptr);
  for (HWND h : handles) DestroyWindow(h);
}

// The states a window's controls take from a command target.
class ControlsTarget : public afxCmdTarget {
 public:
  // Does nothing: that a handler exists is enough to keep button 11 enabled in the strict pass.
  void OnCommand() {}
  void OnUpdateOff(afxCmdUI* ui) { ui->Enable(false); }
  void OnUpdateChecked(afxCmdUI* ui) { ui->SetCheck(1); }
  AFX_DECLARE_MESSAGE_MAP()
};

AFX_BEGIN_MESSAGE_MAP(ControlsTarget, afxCmdTarget)
AFX_ON_COMMAND(11, OnCommand)
AFX_ON_UPDATE_COMMAND_UI(10, OnUpdateOff)
AFX_ON_UPDATE_COMMAND_UI(14, OnUpdateChecked)
AFX_END_MESSAGE_MAP()

TEST_F(AfxWindows, DialogControlsTakeTheTargetsCommandStates) {
  // The BUTTON class has to be registered before the controls can be created.
  wxRegisterControls();
  TestWnd* main = Make("main", WS_POPUP | WS_VISIBLE);
  struct Control {
    UINT id;
    DWORD type;
    bool enabledPlain;   // after an update that leaves handler-less controls
    bool enabledStrict;  // after one that greys push buttons without a handler
  } controls[] = {
      {10, BS_PUSHBUTTON, false, false},   // its update handler greys it
      {11, BS_DEFPUSHBUTTON, true, true},  // a command handler only
      {12, BS_OWNERDRAW, true, false},     // no handler at all
      {13, BS_AUTOCHECKBOX, true, true},   // a check box keeps its state
      {14, BS_CHECKBOX, true, true},       // its update handler checks it
  };
  for (const Control& c : controls)
    ASSERT_NE(CreateWindowEx(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE | c.type, 0, 0, 20, 10, main->m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(c.id)), nullptr),
              nullptr);
  ControlsTarget target;
  for (const bool strict : {false, true}) {
    // Every pass starts with all controls enabled, so the strict results do not inherit what the
    // plain pass greyed.
    for (const Control& c : controls) EnableWindow(GetDlgItem(main->m_hWnd, static_cast<int>(c.id)), TRUE);
    main->UpdateDialogControls(&target, strict);
    for (const Control& c : controls)
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(main->m_hWnd, static_cast<int>(c.id))) != 0,
                strict ? c.enabledStrict : c.enabledPlain)
          << c.id << (strict ? " strict" : " plain");
  }
  // Only the box with an update handler is checked; number 13 has none and stays clear.
  EXPECT_EQ(SendDlgItemMessage(main->m_hWnd, 14, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessage(main->m_hWnd, 13, BM_GETCHECK, 0, 0), 0);
  main->UpdateDialogControls(nullptr, true);  // no target: nothing to ask
  afxWnd::DeleteTempMap();
  main->DestroyWindow();
}

TEST_F(AfxWindows, DescendantsPreTranslationAndModalFilters) {
  TestWnd* main = Make("main", WS_POPUP | WS_VISIBLE);
  // The tree is main, then child, and under child both the raw window, which has no object, and
  // the grandchild.
  TestWnd* child = Make("child", WS_CHILD | WS_VISIBLE, main, 1);
  // Answers nonzero to WM_NCCREATE only, as the creation would fail otherwise. It logs the idle
  // update so that the checks would show one that reached it.
  HWND raw = CreateWindowObject(child->m_hWnd, [&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_IDLEUPDATECMDUI) log.push_back("raw: idle update");
    return m == WM_NCCREATE;
  });
  TestWnd* grandchild = Make("grandchild", WS_CHILD | WS_VISIBLE, child, 2);
  log.clear();
  // The first flag sends to all levels below main, the second only to windows with a permanent
  // object, so the raw window is left out.
  main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, true, true);
  EXPECT_EQ(log, (std::vector<std::string>{"child: idle update", "grandchild: idle update"}));
  log.clear();
  // Without the first flag only direct children get the message: the grandchild and the raw window
  // are one level too deep.
  main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, false, false);
  EXPECT_EQ(log, (std::vector<std::string>{"child: idle update"}));

  // Pre-translation walks from the message's window up to the stop window.
  class App : public afxWinApp {
   public:
    std::vector<std::string>* log = nullptr;
    // Notes just the one message the test posts, and answers false so that pre-translation and
    // dispatch still follow.
    bool ProcessMessageFilter(int code, MSG* m) override {
      if (m->message == WM_USER + 5) log->push_back("filter " + std::to_string(code));
      return false;
    }
  } app;
  app.log = &log;
  app.m_pMainWnd = main;
  log.clear();
  MSG m;
  m.hwnd = grandchild->m_hWnd;
  m.message = WM_KEYDOWN;
  m.wParam = VK_F6;
  // The grandchild takes F6 itself, so the walk ends there and neither child nor main is asked.
  EXPECT_TRUE(app.PreTranslateMessage(&m));
  EXPECT_EQ(log, (std::vector<std::string>{"grandchild: pretranslate F6"}));
  (void)raw;

  // A modal loop runs the application's filter and pre-translation.
  HWND dialog = CreateWindowObject(nullptr, [&](HWND h, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    // The command's wParam becomes the result of the modal loop, here 33.
    if (msg == WM_COMMAND) wcEndModalLoop(h, static_cast<INT_PTR>(w));
    return msg == WM_NCCREATE;
  });
  afxWnd dlg;
  dlg.Attach(dialog);
  // The answer for dialog 7 queues its messages in order: one for the filter, one for
  // pre-translation, and last the command that ends the loop.
  responder.AnswerWith(7, [&](HWND d) {
    PostMessage(d, WM_USER + 5, 0, 0);
    PostMessage(grandchild->m_hWnd, WM_KEYDOWN, VK_F6, 0);
    PostMessage(d, WM_COMMAND, 33, 0);
  });
  log.clear();
  EXPECT_EQ(dlg.RunModalLoop(main->m_hWnd, 7), 33);
  EXPECT_EQ(log, (std::vector<std::string>{"filter 0", "grandchild: pretranslate F6"}));
  // Cleared first, because destroying the window deletes its object and would leave the
  // application with a dead pointer.
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

// ---- The application object ------------------------------------------------
class CountingApp : public afxWinApp {
 public:
  // Idle counts and thread messages share one list, so that their order shows; a thread message
  // enters as 1000 plus its wParam.
  std::vector<long> counts;
  int exits = 0;
  bool OnIdle(long count) override {
    counts.push_back(count);
    // The base class runs first, for it does the idle work of its own. The second part asks for
    // more idle calls until count 2, so a period is 0, 1, 2 unless the base class wants more.
    return afxWinApp::OnIdle(count) || count < 2;
  }
  int ExitInstance() override {
    ++exits;
    return afxWinApp::ExitInstance();
  }
  LRESULT OnThreadPing(WPARAM w, LPARAM) {
    counts.push_back(1000 + static_cast<long>(w));
    return 0;
  }
  AFX_DECLARE_MESSAGE_MAP()
};

AFX_BEGIN_MESSAGE_MAP(CountingApp, afxWinApp)
AFX_ON_THREAD_MESSAGE(WM_USER + 9, OnThreadPing)
AFX_END_MESSAGE_MAP()

TEST_F(AfxWindows, RunCountsIdleCallsAndResetsThemOnInput) {
  CountingApp app;
  EXPECT_EQ(afxGetApp(), &app);
  TestWnd* main = Make("main", WS_POPUP | WS_VISIBLE);
  app.m_pMainWnd = main;
  // Idle calls 0, 1, 2 (then no more wanted); a timer message starts a new
  // idle period; a repeated mouse move does not; a thread message goes to
  // the application's map.
  int step = 0;
  // Acts only at count 2, when an idle period is about to end, and each time supplies what the
  // next step needs: a thread message, two equal mouse moves, then the quit message.
  AddIdleHook([&](long count) {
    if (count != 2) return false;
    ++step;
    if (step == 1) PostThreadMessage(WM_USER + 9, 4, 0);
    if (step == 2) {
      wcInjectMouse(WM_MOUSEMOVE, POINT{5, 5});
      wcInjectMouse(WM_MOUSEMOVE, POINT{5, 5});
    }
    if (step == 3) PostQuitMessage(6);
    return false;
  });
  log.clear();
  EXPECT_EQ(app.Run(), 6);
  EXPECT_EQ(app.exits, 1);
  // The thread message with 4 gives 1004 and begins the second period. The first mouse move begins
  // the third, and its repeat begins none.
  EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2, 1004, 0, 1, 2, 0, 1, 2}));
  // Each count 0 sent WM_IDLEUPDATECMDUI to the visible main window.
  EXPECT_EQ(std::count(log.begin(), log.end(), "main: idle update"), 3);

  // Headless: with nothing queued and no timer, Run ends by itself.
  app.counts.clear();
  // The hook's steps are used up, so nothing is posted and Run returns without a quit message,
  // still answering the earlier exit code.
  EXPECT_EQ(app.Run(), 6);
  EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2}));
  app.m_pMainWnd = nullptr;
  main->DestroyWindow();
}

TEST(AfxApp, ProfileFunctionsUseTheProfileFile) {
  namespace fs = std::filesystem;
  const testsupport::TempDir temp;
  const fs::path dir = temp.path();
  afxWinApp app;
  // A full path into the temporary folder, so the settings of the user running the test are
  // neither read nor changed.
  app.m_profileName = (dir / "app.ini").string();
  EXPECT_EQ(app.GetProfileString("Settings", "Name", "none"), "none");
  EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Form 1040"));
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Count", -12));
  // Section and key are found whatever their case, and the value keeps its inner blank.
  EXPECT_EQ(app.GetProfileString("settings", "name"), "Form 1040");
  EXPECT_EQ(app.GetProfileInt("Settings", "Count", 0), -12);
}

// ---- Run-time classes and exceptions ------------------------------------
class Shape : public afxObject {
  AFX_DECLARE_DYNCREATE(Shape)
};
// Puts the class on record under its name, which is what lets CreateObject and FromName find it
// from a string.
AFX_IMPLEMENT_DYNCREATE(Shape, afxObject)
class Circle : public Shape {
  AFX_DECLARE_DYNCREATE(Circle)
};
AFX_IMPLEMENT_DYNCREATE(Circle, Shape)

TEST(AfxObjects, KindsCreationByNameAndExceptions) {
  std::unique_ptr<afxObject> c(afxRuntimeClass::CreateObject("Circle"));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsKindOf(AFX_RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(c->IsKindOf(AFX_RUNTIME_CLASS(afxObject)));
  EXPECT_FALSE(c->IsKindOf(AFX_RUNTIME_CLASS(afxWnd)));
  EXPECT_EQ(afxRuntimeClass::CreateObject("NoSuchClass"), nullptr);
  EXPECT_EQ(AFX_RUNTIME_CLASS(afxCmdTarget)->CreateObject(), nullptr);  // not creatable
  // Creates the object only; no window belongs to it yet.
  std::unique_ptr<afxObject> w(afxRuntimeClass::FromName("afxWnd")->CreateObject());
  EXPECT_TRUE(w->IsKindOf(AFX_RUNTIME_CLASS(afxCmdTarget)));

  int caught = 0;
  for (int kind = 0; kind < 2; ++kind) {
    // The clause for the derived exception has to stand first, since the general one would catch
    // both kinds.
    try {
      if (kind == 0) afxThrowMemoryException();
      afxThrowResourceException();
    } catch (const afxMemoryException& e) {
      EXPECT_TRUE(e.IsKindOf(AFX_RUNTIME_CLASS(afxException)));
      caught += 1;
    } catch (const afxException& e) {
      EXPECT_TRUE(e.IsKindOf(AFX_RUNTIME_CLASS(afxResourceException)));
      caught += 10;
    }
  }
  // One catch in each clause gives 1 + 10; two catches in the same clause would give 2 or 20.
  EXPECT_EQ(caught, 11);
}

}  // namespace

namespace {

TEST(AfxAppTest, TheRecentFileListKeepsFourPathsMostRecentFirstInTheProfile) {
  testsupport::TempDir config;
  // Sends the profile into the temporary folder. It is declared after the folder and so is undone
  // before the folder is removed.
  testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path().c_str());
  {
    afxWinApp app;
    app.LoadStdProfileSettings();
    EXPECT_TRUE(app.GetRecentFiles().empty());
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 57600, "&Open");
    // A placeholder that the recent paths replace; while the list is empty it stays and is greyed.
    AppendMenu(menu, MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    AppendMenu(menu, MF_STRING, 57665, "E&xit");
    app.UpdateRecentFileMenu(menu);
    EXPECT_EQ(GetMenuState(menu, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    for (const char* path : {"/r/a.tax", "/r/b.tax", "/r/A&B.tax", "/r/c.tax", "/r/d.tax", "/r/B.TAX"})
      app.AddToRecentFileList(path);
    // Adding d pushes a out, as only four paths are kept. B.TAX then matches b.tax regardless of
    // case: the old entry goes and the new spelling moves to the front, leaving four.
    EXPECT_EQ(app.GetRecentFiles(), (std::vector<std::string>{"/r/B.TAX", "/r/d.tax", "/r/c.tax", "/r/A&B.tax"}));
    app.UpdateRecentFileMenu(menu);
    // Open and Exit plus four paths in the placeholder's position, which moves Exit to position 5.
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    char text[64];
    GetMenuString(menu, ID_FILE_MRU_FILE1 + 3, text, sizeof text, MF_BYCOMMAND);
    // The first ampersand marks the digit as the access key; the one in the path is doubled so
    // that the menu shows it as a character.
    EXPECT_STREQ(text, "&4 /r/A&&B.tax");
    EXPECT_EQ(GetMenuItemID(menu, 5), 57665u);
    DestroyMenu(menu);
  }
  // The list is in the profile at once, for the next run.
  afxWinApp next;
  // A second application object has no list of its own in memory, so the four paths can only come
  // from the profile.
  next.LoadStdProfileSettings();
  EXPECT_EQ(next.GetRecentFiles().size(), 4u);
  EXPECT_EQ(next.GetRecentFiles().front(), "/r/B.TAX");
}

// Nested waits show the hourglass once and give back the cursor they
// replaced only when the last one ends; an extra end changes nothing.
TEST(AfxAppTest, TheWaitCursorNestsAndRestoresTheCursorItReplaced) {
  afxWinApp app;
  HCURSOR arrow = LoadCursor(nullptr, zbsResName(IDC_ARROW));
  HCURSOR wait = LoadCursor(nullptr, zbsResName(IDC_WAIT));
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(wait, arrow);
  // The question icon shares the hourglass's id and stays an icon.
  HICON question = LoadIcon(nullptr, zbsResName(IDI_QUESTION));
  EXPECT_NE(wgCursorOfIcon(question), wait);
  SetCursor(arrow);
  afxCmdTarget target;
  // The target and the application share one count, which is 1 here and 2 after DoWaitCursor(1).
  target.BeginWaitCursor();
  EXPECT_EQ(GetCursor(), wait);
  app.DoWaitCursor(1);
  SetCursor(arrow);  // something set another cursor meanwhile
  // Zero leaves the count as it is and merely shows the hourglass again.
  app.DoWaitCursor(0);
  EXPECT_EQ(GetCursor(), wait);
  // One wait is still open, so the hourglass stays until EndWaitCursor brings the count to 0.
  app.DoWaitCursor(-1);
  EXPECT_EQ(GetCursor(), wait);
  target.EndWaitCursor();
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_EQ(app.GetWaitCursorCount(), 0);
  app.DoWaitCursor(-1);
  EXPECT_EQ(app.GetWaitCursorCount(), 0);
  EXPECT_EQ(GetCursor(), arrow);
}

TEST(AfxAppTest, AResourceIsFoundInTheModuleThatHoldsIt) {
  afxWinApp app;
  HINSTANCE strings = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/shell.res");
  HINSTANCE pictures = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/gdi.res");
  ASSERT_NE(strings, nullptr);
  ASSERT_NE(pictures, nullptr);
  // The application's own module lacks bitmap 5600, so the search has to go on to the other module
  // that is loaded.
  app.m_instance = strings;
  EXPECT_EQ(afxFindResourceHandle(5600, zbsResType::kBitmap), pictures) << "another open module";
  afxSetResourceHandle(pictures);
  EXPECT_EQ(afxFindResourceHandle(5600, zbsResType::kBitmap), pictures) << "the current module first";
  EXPECT_EQ(afxFindResourceHandle(4242, zbsResType::kBitmap), nullptr);
  // The application's title: its own, else string 0xE000 of the resource module.
  EXPECT_EQ(afxGetAppTitle(), "");
  app.m_appTitle = "Given";
  EXPECT_EQ(afxGetAppTitle(), "Given");
  // Both references are dropped before the modules are freed, so that no later search goes through
  // a handle that is no longer valid.
  afxSetResourceHandle(nullptr);
  app.m_instance = nullptr;
  FreeResourceModule(pictures);
  FreeResourceModule(strings);
}

}  // namespace
