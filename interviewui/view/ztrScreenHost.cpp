/*
 * Keeps one screen item at a time for the view and passes commands, timers, resizing and queries
 * on to it, with a fixed answer when there is none. LoadScreen drops the old item, has the view's
 * factory make the new one, lays it out and then moves the topic outline to match. GoToOutlineNode
 * goes the other way, from an outline node to a screen change requested from the command target.
 * The filing step host adds a record of the step and special handling of Enter in two edit fields.
 */
#include "interviewui/view/ztrScreenHost.h"

#include <strings.h>

#include "foundation/alloc.h"
#include "interviewui/resources/resids.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"

ztrScreenHost::ztrScreenHost(ztrView* view, int kind) : ztrBaseComponent(view, kind) {
  if (HINSTANCE library = ztrNavigationLibrary()) (void)m_sizes.Load(ZTR_IDR_SIZE_TABLE, library);  // an empty table sizes nothing
}

// the host goes: the item's state has nowhere left to be kept
ztrScreenHost::~ztrScreenHost() { (void)ReleaseScreenItem(); }

// The screen item is asked first, so it can take a command before the base component sees it.
bool ztrScreenHost::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_item && m_item->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return ztrBaseComponent::OnCmdMsg(id, code, extra, handlerInfo);
}

// The id comes back even when loading fails; only the status tells the difference.
std::uint16_t ztrScreenHost::ShowScreen(zbsStatus* status, std::uint16_t id) {
  *status = LoadScreen(id);
  return id;
}

ztrNavItem* ztrScreenHost::CreateScreenItem(zbsStatus* status, std::uint16_t id) {
  ztrViewFactory* factory = m_view != nullptr ? m_view->GetFactory() : nullptr;
  // No factory gives null with the status untouched, which LoadScreen turns into kNoPart.
  if (factory == nullptr) return nullptr;
  return factory->CreateStepScreens(status, id, this);
}

zbsStatus ztrScreenHost::LoadScreen(std::uint16_t id) {
  // Redraw stays suspended until the single exit at the end. An early return added in between
  // would leave the view suspended.
  if (m_view != nullptr) m_view->SuspendRedraw(true);
  m_item.reset();
  zbsStatus status = 0;
  {
    // While the item is being created, resources are looked up in the navigation library. The
    // previous handle must be put back afterwards, or later lookups elsewhere would go to that
    // library.
    HINSTANCE previous = afxGetResourceHandle();
    if (HINSTANCE library = ztrNavigationLibrary()) afxSetResourceHandle(library);
    m_item.reset(CreateScreenItem(&status, id));
    afxSetResourceHandle(previous);
  }
  if (!m_item) {
    if (status == 0) status = ztr::kNoPart;
  } else {
    // An item that was made counts as success, so a status left over from its creation is dropped.
    // If LoadLayout then fails, the item is still kept, but the focus, OnShown and outline steps
    // are skipped.
    status = 0;
    if (m_view != nullptr) m_view->ApplyScreenAreas();
    status = m_item->LoadLayout();
    if (status == 0) {
      RECT area;
      GetScreenArea(&area);
      if (m_view != nullptr) m_view->ResolveDefaultFocus(area);
      m_item->OnShown();
      const std::uint16_t topic = m_item->GetDescriptor().topic;
      ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
      if (topic != ztrScreenDescriptor::kNoScreen && root != nullptr) {
        const std::string name = m_view->GetSite() != nullptr ? m_view->GetSite()->GetFormSetName() : std::string();
        ztrTopicItem* node = root->FindScreenItem(topic, name.c_str());
        // An entry under the form set's own name is preferred; the search without a name is the
        // fallback.
        if (node == nullptr) node = root->FindScreenItem(topic, nullptr);
        zbsStatus moved = 0;
        if (node != nullptr) root->SetCurrentNode(&moved, node);  // the outline keeps its node when it cannot move
      }
    }
  }
  if (m_view != nullptr) m_view->SuspendRedraw(false);
  return status;
}

zbsStatus ztrScreenHost::ReleaseScreenItem() {
  if (!m_item) return 0;
  // This call needs the live item, so it has to come before the reset. A second release finds no
  // item and does nothing.
  m_item->SetItemsState(1, ztrScreenDescriptor::kNoScreen, nullptr);
  m_item.reset();
  return 0;
}

int ztrScreenHost::OnPlainCommand(UINT id) { return m_item ? m_item->OnPlainCommand(id) : 0; }
void ztrScreenHost::OnViewResized(const RECT& rect) {
  if (m_item) m_item->OnViewResized(rect);
}
void ztrScreenHost::OnTimer(UINT id) {
  if (m_item) m_item->OnTimer(id);
}
int ztrScreenHost::ShowProgramHelp() { return m_item ? m_item->ShowScreenHelp() : 0; }
// Without an item the size is 2, not 0 as for the other numeric answers nearby.
int ztrScreenHost::GetDialogSize() { return m_item ? m_item->GetDialogSize() : 2; }
bool ztrScreenHost::IsAnswered() { return m_item && m_item->IsCompleted(); }
std::uint16_t ztrScreenHost::GetDefaultTarget() {
  return m_item ? m_item->GetNextTarget() : ztrScreenDescriptor::kNoScreen;
}
bool ztrScreenHost::IsContinueEnabled() { return m_item && m_item->IsContinueEnabled(); }

zbsStatus ztrScreenHost::GoBack() {
  if (!m_item) return 0;
  m_item->GoBack();
  return 0;
}

void ztrScreenHost::GetScreenArea(RECT* rect) {
  if (m_item) m_item->GetScreenRect(rect);
  else *rect = m_view != nullptr ? m_view->GetDialogArea() : RECT{};
}

// The part of `lower` beneath the screen, starting 9 units under its bottom edge. With a screen
// bottom of 300 and a lower bottom of 500 the area runs from 309 to 500; with a lower bottom of
// 305 nothing is left and an empty rectangle is returned.
RECT ztrScreenHost::GetLowerArea(const RECT& lower) {
  RECT screen;
  GetScreenArea(&screen);
  RECT area = lower;
  area.top = screen.bottom + 9;
  if (area.top >= area.bottom) return RECT{};
  return area;
}

zbsStatus ztrScreenHost::GoToOutlineNode(ztfTreeNode* node) {
  ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
  // Null stands for the first child of the hidden root, and an outline without one gives
  // kNoInterviewNode.
  if (node == nullptr) {
    ztfTreeNode* hidden = root != nullptr ? root->GetHiddenRoot() : nullptr;
    node = hidden != nullptr && hidden->GetChildCount() != 0 ? hidden->GetChild(0) : nullptr;
    if (node == nullptr) return ztr::kNoInterviewNode;
  }
  auto* topic = dynamic_cast<ztrTopicItem*>(node);
  ztrCmdBase* base = GetCmdBaseTarget();
  // A node that is no topic item, or a missing command target, is not an error: the screen just
  // stays as it is.
  if (topic == nullptr || base == nullptr) return 0;
  return base->GoToScreen(topic->GetScreenId(), node->GetNameText().GetText(), 1);
}

ztrFilingStepHost::~ztrFilingStepHost() { m_record.reset(); }

void ztrFilingStepHost::SetStepRecord(zbsStatus status, std::uint32_t choice, const std::string& first,
                                      const std::string& second) {
  (void)status;
  // The old record is freed before the new one is made, so a failed allocation leaves no record at
  // all.
  m_record.reset();
  zbsStatus made = 0;
  m_record = zbs::New<ztrFilingStepRecord>(&made, choice, first, second);
}

bool ztrFilingStepHost::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return false;
  // GetKeyState is negative while a key is held down, so Enter combined with Shift, Ctrl or Alt is
  // left alone.
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND focus = ::GetFocus();
  char name[16] = {};
  if (focus == nullptr || ::GetClassName(focus, name, sizeof name) == 0 || strcasecmp(name, "EDIT") != 0) return false;
  HWND bar = m_view != nullptr ? m_view->GetPaneWindow() : nullptr;
  if (bar == nullptr) return false;
  const int id = ::GetDlgCtrlID(focus);
  if (id == 21396) {
    // Rewriting the key in the message itself makes later handling see Tab instead of Enter.
    msg->wParam = VK_TAB;
    ::PostMessage(bar, WM_COMMAND, 21120, static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(focus) & 0xFFFF));
  } else if (id == 21416) {
    // The first of the two controls that exists in the pane gets the command, with 21418 ahead of
    // 21419.
    if (::GetDlgItem(bar, 21418) != nullptr) ::PostMessage(bar, WM_COMMAND, 21418, 0);
    else if (::GetDlgItem(bar, 21419) != nullptr) ::PostMessage(bar, WM_COMMAND, 21419, 0);
  }
  // The message is never reported as handled, so it continues through normal processing, possibly
  // with its key changed.
  return false;
}
