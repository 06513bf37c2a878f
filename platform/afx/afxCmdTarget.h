// Command targets: objects with a static message map (a constant table of
// handler thunks per class, chained to the base class's table) that take
// commands, control notifications, WM_NOTIFY and update-command-UI requests
// through OnCmdMsg, which derived classes override to route further.
#pragma once

#include <cstdint>

#include "platform/afx/afxObject.h"
#include "platform/wincore/wincore.h"

// Notification codes that OnCmdMsg takes besides control notifications; a
// WM_NOTIFY notification comes as MAKELONG(code, WM_NOTIFY).
inline constexpr int CN_UPDATE_COMMAND_UI = -1;
inline constexpr int CN_COMMAND = 0;

// Sent by the framework at idle time to a visible main window and its
// descendants so that bars update their items (wParam: disable items without
// a handler).
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

class afxCmdTarget;
class afxCmdUI;

// What a handler is called with.
struct afxMsgCall {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  UINT id = 0;
  void* extra = nullptr;  // afxCmdUI* for updates, afxNotifyInfo* for WM_NOTIFY
};

struct afxNotifyInfo {
  NMHDR* header = nullptr;
  LRESULT* result = nullptr;
};

using afxThunk = LRESULT (*)(afxCmdTarget* target, afxMsgCall& call);

enum class afxEntryKind : std::uint8_t {
  kEnd,
  kMessage,    // a window or thread message
  kCommand,    // a command or control notification for an id range
  kCommandEx,  // the same, whose handler answers false to pass the command on
  kUpdateUI,   // an update-command-UI handler for an id range
};

struct afxMsgMapEntry {
  UINT message;  // WM_COMMAND for commands, notifications and updates; WM_NOTIFY
  UINT code;     // notification code (CN_COMMAND for plain commands)
  UINT id;
  UINT lastId;
  afxEntryKind kind;
  afxThunk thunk;
};

struct afxMessageMap {
  const afxMessageMap* (*base)();
  const afxMsgMapEntry* entries;
};

// Filled by OnCmdMsg when asked only whether a handler exists.
struct afxCmdHandlerInfo {
  afxCmdTarget* target = nullptr;
  const afxMsgMapEntry* entry = nullptr;
};

class afxCmdTarget : public afxObject {
  AFX_DECLARE_DYNAMIC(afxCmdTarget)
 public:
  afxCmdTarget() = default;
  afxCmdTarget(const afxCmdTarget&) = delete;
  afxCmdTarget& operator=(const afxCmdTarget&) = delete;

  // Offers a command (code CN_COMMAND or a control notification), a
  // WM_NOTIFY notification (MAKELONG(code, WM_NOTIFY) with an afxNotifyInfo)
  // or an update request (CN_UPDATE_COMMAND_UI with an afxCmdUI) to the
  // target's message map and its bases; true when handled. With handlerInfo
  // given, only tells whether a handler exists (and which). In one map the
  // first entry whose id range holds the id decides.
  virtual bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

  // The first entry for the message (a window or thread message) in the
  // map chain, else null.
  const afxMsgMapEntry* FindMessageEntry(UINT message) const;

  // The application's wait cursor (afxWinApp::DoWaitCursor +1 and -1).
  void BeginWaitCursor();
  void EndWaitCursor();

 protected:
  static const afxMessageMap* GetThisMessageMap();
  virtual const afxMessageMap* GetMessageMap() const;
};

// The state an update handler sets for one command: a menu item (m_pMenu and
// m_nIndex), a bar's item or a control (m_pOther). Bars derive their own
// kind. Update handlers call Enable, SetCheck, SetRadio and SetText.
class afxCmdUIItems;
class afxWnd;
class afxCmdUI {
 public:
  virtual ~afxCmdUI() = default;
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  UINT m_nIndexMax = 0;
  afxCmdUIItems* m_pMenu = nullptr;
  afxCmdUIItems* m_pSubMenu = nullptr;  // set when the item opens a popup
  afxWnd* m_pOther = nullptr;
  bool m_bEnableChanged = false;
  bool m_bContinueRouting = false;

  virtual void Enable(bool on = true);
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(bool on = true);
  virtual void SetText(const char* text);
  // Lets the request go on to the next target after this handler.
  void ContinueRouting() { m_bContinueRouting = true; }
  // Asks the target for the state; with disableIfNoHandler an item that no
  // update handler enabled or disabled is enabled exactly when a command
  // handler for it exists. Answers whether an update handler ran.
  bool DoUpdate(afxCmdTarget* target, bool disableIfNoHandler);
};

// The items of a menu (or of any list of command items) as update handlers
// change them. Item ids: 0 for a separator, 0xFFFFFFFF for a popup.
class afxCmdUIItems {
 public:
  virtual ~afxCmdUIItems() = default;
  virtual UINT GetItemCount() const = 0;
  virtual UINT GetItemID(UINT index) const = 0;
  virtual afxCmdUIItems* GetSubMenu(UINT index) = 0;
  virtual void EnableItem(UINT index, bool on) = 0;
  virtual void CheckItem(UINT index, int check, bool radio) = 0;
  virtual void SetItemText(UINT index, const char* text) = 0;
};

// Runs the update handlers of every item of a popup menu about to open: a
// popup item is left as it is (its first item's handler runs with
// m_pSubMenu set and changes nothing); system commands (0xF000 and up) are never
// disabled for lacking a handler.
void afxUpdateMenuItems(afxCmdTarget* target, afxCmdUIItems* menu, bool disableIfNoHandler);

// ---- Message-map tables ------------------------------------------------------
// In the class: AFX_DECLARE_MESSAGE_MAP(). In its source file:
//   AFX_BEGIN_MESSAGE_MAP(MyWnd, afxWnd)
//     AFX_ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
//     AFX_ON_UPDATE_COMMAND_UI_RANGE(100, 120, OnUpdateItems)
//   AFX_END_MESSAGE_MAP()
#define AFX_DECLARE_MESSAGE_MAP()                   \
 protected:                                         \
  static const afxMessageMap* GetThisMessageMap();  \
  const afxMessageMap* GetMessageMap() const override;

#define AFX_BEGIN_MESSAGE_MAP(theClass, baseClass)                                                \
  const afxMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }           \
  const afxMessageMap* theClass::GetThisMessageMap() {                                             \
    using ThisClass [[maybe_unused]] = theClass;                                                   \
    using TheBaseClass = baseClass;                                                                \
    static constexpr afxMsgMapEntry kEntries[] = {
#define AFX_END_MESSAGE_MAP()                                                           \
  {0, 0, 0, 0, afxEntryKind::kEnd, nullptr}                                             \
  }                                                                                     \
  ;                                                                                     \
  static constexpr afxMessageMap kMap = {&TheBaseClass::GetThisMessageMap, &kEntries[0]}; \
  return &kMap;                                                                         \
  }

namespace afxThunks {
template <class T, auto F>
LRESULT Command(afxCmdTarget* t, afxMsgCall&) {
  (static_cast<T*>(t)->*F)();
  return 1;
}
template <class T, auto F>
LRESULT CommandRange(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(c.id);
  return 1;
}
template <class T, auto F>
LRESULT CommandEx(afxCmdTarget* t, afxMsgCall& c) {
  return (static_cast<T*>(t)->*F)(c.id) ? 1 : 0;
}
template <class T, auto F>
LRESULT UpdateUI(afxCmdTarget* t, afxMsgCall& c) {
  (static_cast<T*>(t)->*F)(static_cast<afxCmdUI*>(c.extra));
  return 1;
}
template <class T, auto F>
LRESULT Notify(afxCmdTarget* t, afxMsgCall& c) {
  auto* n = static_cast<afxNotifyInfo*>(c.extra);
  (static_cast<T*>(t)->*F)(n->header, n->result);
  return 1;
}
template <class T, auto F>
LRESULT NotifyRange(afxCmdTarget* t, afxMsgCall& c) {
  auto* n = static_cast<afxNotifyInfo*>(c.extra);
  (static_cast<T*>(t)->*F)(c.id, n->header, n->result);
  return 1;
}
template <class T, auto F>
LRESULT NotifyEx(afxCmdTarget* t, afxMsgCall& c) {
  auto* n = static_cast<afxNotifyInfo*>(c.extra);
  return (static_cast<T*>(t)->*F)(c.id, n->header, n->result) ? 1 : 0;
}
template <class T, auto F>
LRESULT Message(afxCmdTarget* t, afxMsgCall& c) {
  return (static_cast<T*>(t)->*F)(c.wParam, c.lParam);
}
}  // namespace afxThunks

inline constexpr UINT afxNotifyCode(int code) { return static_cast<UINT>(static_cast<WORD>(code)); }

// void OnX()
#define AFX_ON_COMMAND(id, fn) \
  {WM_COMMAND, 0, (id), (id), afxEntryKind::kCommand, &afxThunks::Command<ThisClass, &ThisClass::fn>},
// void OnX(UINT id)
#define AFX_ON_COMMAND_RANGE(first, last, fn) \
  {WM_COMMAND, 0, (first), (last), afxEntryKind::kCommand, &afxThunks::CommandRange<ThisClass, &ThisClass::fn>},
// bool OnX(UINT id): false passes the command on
#define AFX_ON_COMMAND_EX(id, fn) \
  {WM_COMMAND, 0, (id), (id), afxEntryKind::kCommandEx, &afxThunks::CommandEx<ThisClass, &ThisClass::fn>},
#define AFX_ON_COMMAND_EX_RANGE(first, last, fn) \
  {WM_COMMAND, 0, (first), (last), afxEntryKind::kCommandEx, &afxThunks::CommandEx<ThisClass, &ThisClass::fn>},
// void OnUpdateX(afxCmdUI*)
#define AFX_ON_UPDATE_COMMAND_UI(id, fn)                                                        \
  {WM_COMMAND, afxNotifyCode(CN_UPDATE_COMMAND_UI), (id), (id), afxEntryKind::kUpdateUI, \
   &afxThunks::UpdateUI<ThisClass, &ThisClass::fn>},
#define AFX_ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                \
  {WM_COMMAND, afxNotifyCode(CN_UPDATE_COMMAND_UI), (first), (last), afxEntryKind::kUpdateUI, \
   &afxThunks::UpdateUI<ThisClass, &ThisClass::fn>},
// void OnX(): a control's notification (BN_CLICKED, EN_CHANGE, ...)
#define AFX_ON_CONTROL(code, id, fn)                                        \
  {WM_COMMAND, afxNotifyCode(code), (id), (id), afxEntryKind::kCommand, \
   &afxThunks::Command<ThisClass, &ThisClass::fn>},
// void OnX(UINT id)
#define AFX_ON_CONTROL_RANGE(code, first, last, fn)                                \
  {WM_COMMAND, afxNotifyCode(code), (first), (last), afxEntryKind::kCommand, \
   &afxThunks::CommandRange<ThisClass, &ThisClass::fn>},
#define AFX_ON_BN_CLICKED(id, fn) AFX_ON_CONTROL(BN_CLICKED, id, fn)
// void OnX(NMHDR*, LRESULT*)
#define AFX_ON_NOTIFY(code, id, fn)                                        \
  {WM_NOTIFY, afxNotifyCode(code), (id), (id), afxEntryKind::kCommand, \
   &afxThunks::Notify<ThisClass, &ThisClass::fn>},
// void OnX(UINT id, NMHDR*, LRESULT*)
#define AFX_ON_NOTIFY_RANGE(code, first, last, fn)                                \
  {WM_NOTIFY, afxNotifyCode(code), (first), (last), afxEntryKind::kCommand, \
   &afxThunks::NotifyRange<ThisClass, &ThisClass::fn>},
// bool OnX(UINT id, NMHDR*, LRESULT*): false passes it on
#define AFX_ON_NOTIFY_EX(code, id, fn)                                       \
  {WM_NOTIFY, afxNotifyCode(code), (id), (id), afxEntryKind::kCommandEx, \
   &afxThunks::NotifyEx<ThisClass, &ThisClass::fn>},
// LRESULT OnX(WPARAM, LPARAM): any window message, or a thread message in
// the application's map.
#define AFX_ON_MESSAGE(message, fn) \
  {(message), 0, 0, 0, afxEntryKind::kMessage, &afxThunks::Message<ThisClass, &ThisClass::fn>},
#define AFX_ON_THREAD_MESSAGE(message, fn) AFX_ON_MESSAGE(message, fn)
