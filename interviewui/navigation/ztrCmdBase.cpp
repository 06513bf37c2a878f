/*
 * Gets an interview screen or tree node shown in the tax return it belongs to. GoToNode lets the
 * view handle a node or turns it into a screen and a return name for GoToScreen, which then shows
 * the screen here through ShowHere or leaves the return through SwitchReturn. The navigation map
 * is made in the constructor, so the maker must be installed before a command base is built. Item
 * groups take a separate path: they are filled from the map's trees, one group per form set, and
 * reused from m_groups.
 */
#include "interviewui/navigation/ztrCmdBase.h"

#include <strings.h>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/status.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/app/zafFileIO.h"
#include "shell/app/ztpInitMsgMgr.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafIniSetting.h"

namespace {

// Shared by all command bases and not owned here, so the installer must keep the maker alive while
// it is set. Replacing it leaves maps already made in place.
ztrInterviewMaker* g_maker = nullptr;

// Class ids of the nodes GoToNode tells apart.
constexpr std::uint16_t kInterviewNodeClass = 1409;
constexpr std::uint16_t kScreenNodeClass = 10112;
// The interview's screens for a node of the main return (95 for a tree of
// kind 2, else 98) and of a dependent return.
constexpr std::uint16_t kScreenNodeKind2 = 95;
constexpr std::uint16_t kScreenNode = 98;

// The gap is deliberate in effect: 2600 and 2602 to 2605 pass, 2601 does not.
bool IsItemNodeClass(std::uint16_t id) { return id == 2600 || (id >= 2602 && id <= 2605); }

const zfdFormDefBase* CurrentDefinition(ztfDocument* document) {
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  return formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
}

// Looks the target up by name on each call and answers null without a document, a target list or a
// target of the expected type, so callers must test the result.
zrnTaxReturnNavigation* Navigation(ztfDocument* document) {
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(targets->FindTarget(zrnTaxReturnNavigation::kName))
                            : nullptr;
}

}  // namespace

ztrInterviewMaker* ztrSetInterviewMaker(ztrInterviewMaker* maker) {
  ztrInterviewMaker* previous = g_maker;
  g_maker = maker;
  return previous;
}

// The order of the tests matters where ranges overlap: 10609 lies inside 10601 to 10613 and must
// be caught first to give 8 rather than 5. Screens 93, 94, 95, 98 and 99 are listed singly because
// they lie outside the five-digit ranges.
std::uint16_t ztr::StepOfScreen(std::uint16_t screen) {
  if (screen >= 10101 && screen <= 10120) return 1;
  if (screen >= 10201 && screen <= 10211) return 2;
  if (screen == 10300 || screen == 10301 || screen == 98) return 3;
  if (screen == 99 || (screen >= 10401 && screen <= 10406)) return 4;
  if (screen == 10609) return 8;
  if (screen == 93 || screen == 94 || (screen >= 10601 && screen <= 10613)) return 5;
  if (screen >= 10501 && screen <= 10550) return 6;
  if (screen == 95 || (screen >= 10701 && screen <= 10703)) return 7;
  return 0;
}

bool ztrOffersInterview(const zfdFormDefBase* definition) { return IsInterviewActive(definition); }

// A null document stands for the active tax document. The mode value is read only when the current
// definition offers the interview, so a stored value of 1 counts for nothing on a return without
// one.
bool ztrIsInterviewModeOn(ztfDocument* document) {
  if (document == nullptr) document = ztrActiveTaxDocument();
  if (document == nullptr || !ztrOffersInterview(CurrentDefinition(document))) return false;
  return GetInterviewModeValue(document) != 0;
}

ztfDocument* ztrActiveTaxDocument() {
  zafApp* app = GetAppObject();
  zafDocument* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  return document != nullptr && document->IsTaxDocument() ? dynamic_cast<ztfDocument*>(document) : nullptr;
}

ztrCmdBase* GetCmdBaseTarget() {
  ztfDocument* document = ztrActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<ztrCmdBase*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr;
}

ztrCmdBase::ztrCmdBase(zbsStatus* status, ztfDocument* document, void* second)
    : zafNamedTarget(kName), m_document(document), m_second(second) {
  // A status that is already failing ends construction here, leaving the click setting off and no
  // navigation map.
  if (*status != 0) return;
  // A local status keeps a failure of this call away from the caller's status, so construction
  // goes on.
  zbsStatus entity = 0;
  (void)GetEntityPersistentStatus(&entity, document);  // made on first access
  zafResString section;
  zafResString key;
  if (section.LoadString(kIdsMediaSection) == 0 && key.LoadString(kIdsClickKey) == 0 && section.GetLength() != 0) {
    zafIniSetting click("", section.GetText(), key.GetText(), kIdsClickDefault);
    m_mediaClick = strcasecmp(click.GetText(), "1") == 0 ? 1 : 0;
  }
  if (g_maker != nullptr) m_map = g_maker->CreateNavigationMap(this);
}

// The members then go in reverse order of declaration: m_groups before m_textSources. That order
// counts, since each group was given a raw pointer to its text source.
ztrCmdBase::~ztrCmdBase() { HideBusyDialog(); }

zbsStatus ztrCmdBase::SwitchReturn(const std::string& name, std::uint16_t screen, std::uint32_t value1,
                                   std::uint32_t value2) {
  zrnTaxReturnNavigation* navigation = Navigation(m_document);
  if (navigation == nullptr) return ztr::kUnavailable;
  auto* pending = dynamic_cast<ztpPendingActionBase*>(FindFileIO());
  // The screen has to be recorded before GoToReturn runs, because it is shown as part of the
  // return becoming current. The interview mode is also read now, while the old return is still
  // the current one.
  if (pending != nullptr) pending->Set(m_document, screen, value1, value2, ztrIsInterviewModeOn(m_document));
  zbsStatus status = 0;
  (void)navigation->GoToReturn(&status, name, true);
  // Cleared after success and failure alike, so a later switch of returns cannot pick up this
  // screen.
  if (pending != nullptr) pending->Clear();
  return status;
}

zbsStatus ztrCmdBase::ShowHere(std::uint16_t screen, std::uint32_t value1, std::uint32_t value2,
                               std::uint32_t value3, zinInterviewNode* node) {
  BeginWaitCursor();
  if (screen == ztr::kScreenStart)
    screen = m_document->IsFederalReturn() ? ztr::kScreenFederalStart : ztr::kScreenStateStart;
  zbsStatus status = 0;
  HWND main = GetThreadMainWnd();
  bool redrawOff = false;
  if (!m_view) {
    // Painting is held back only when a view must be made and the main window is visible.
    // redrawOff remembers this, so the code below restores only what was switched off here.
    if (main != nullptr && IsWindowVisible(main)) {
      SendMessage(main, WM_SETREDRAW, FALSE, 0);
      redrawOff = true;
    }
    status = OpenInterviewView();
    // A maker can answer no view without a failure status; this turns that case into an error
    // instead of a silent success.
    if (!m_view && status == 0) status = ztr::kUnavailable;
  }
  if (m_view) {
    // The mode is set before the screen is shown, and a failure to set it means no screen is
    // shown. From here this status replaces the one from opening the view.
    status = SetInterviewModeValue(1, m_document);
    if (status == 0)
      status = m_promptForm != nullptr ? m_view->ShowScreenAtField(screen)
                                       : m_view->ShowScreen(screen, value1, value2, value3, node);
  }
  if (redrawOff) {
    SendMessage(main, WM_SETREDRAW, TRUE, 0);
    // Switching redraw back on does not repaint what changed meanwhile, so the frame and its
    // children are invalidated and drawn at once.
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  EndWaitCursor();
  return status;
}

zbsStatus ztrCmdBase::GoToScreen(std::uint16_t screen, const char* name, std::uint32_t value1,
                                 std::uint32_t value2, std::uint32_t value3, int, zinInterviewNode* node) {
  if (m_document == nullptr) return ztr::kUnavailable;
  (void)SendCommandToMainWnd(ztr::kCmdCloseTopicList);
  if (!m_rootsUnlocked) {
    LockStepRoots(false);
    m_rootsUnlocked = true;
  }
  // m_primed is set only after success, so a failed Prime is tried again on the next call. Without
  // a map the step is skipped.
  if (m_primed == 0 && m_map) {
    if (zbsStatus s = m_map->Prime(); s != 0) return s;
    m_primed = 1;
  }
  zbsStatus status = 0;
  const std::string current = m_document->GetCurrentFormSetName();
  zfdFormLibrary* library = m_document->GetTaxReturn() != nullptr ? m_document->GetTaxReturn()->GetFormLibrary()
                                                                   : nullptr;
  // Names are compared without regard to case. A name the library does not know does not cause a
  // switch: it falls through to ShowHere and the screen appears in the current return.
  if (name != nullptr && name[0] != '\0' && strcasecmp(name, current.c_str()) != 0 && library != nullptr &&
      library->FindForm(name) != nullptr) {
    status = SwitchReturn(name, screen, value1, value2);
  } else if ((name == nullptr || name[0] == '\0') && !m_document->IsFederalReturn()) {
    std::string main;
    zrnTaxReturnNavigation* navigation = Navigation(m_document);
    status = navigation != nullptr ? navigation->GetMainFormSetName(&main) : ztr::kUnavailable;
    if (status == 0) status = SwitchReturn(main, screen, value1, value2);
  } else {
    status = ShowHere(screen, value1, value2, value3, node);
  }
  // ztr::kNoPart leaves the interview open; other failures close it. The command is posted, not
  // sent, so it is handled after this call has returned.
  if (status != 0 && status != ztr::kNoPart && ztrIsInterviewModeOn(m_document)) (void)PostCommandToMainWnd(ztr::kCmdLeaveInterview);
  return status;
}

zbsStatus ztrCmdBase::GoToNode(ztfTreeNode* node) {
  if (node == nullptr) return 0;
  // A negative item mode means the view has no item manager, so there is nothing that could handle
  // the node.
  if (!m_view || m_view->GetItemMode() < 0) return ztr::kNoScreen;
  const std::uint16_t classId = node->GetTypeId();
  const bool interviewMode = m_view->GetItemMode() == 1;
  if (classId == kInterviewNodeClass) {
    auto* interviewNode = static_cast<zinInterviewNode*>(node);
    if (!interviewMode) {
      (void)SendCommandToMainWnd(ztr::kCmdCloseTopicList);
      (void)m_view->HandleNode(node);
      return 0;
    }
    std::string main;
    zrnTaxReturnNavigation* navigation = Navigation(m_document);
    if (navigation != nullptr) (void)navigation->GetMainFormSetName(&main);  // empty: a dependent return's screen
    const char* nodeSet =
        interviewNode->GetFormSet() != nullptr ? interviewNode->GetFormSet()->GetName() : "";
    std::uint16_t screen = ztr::kScreenStateInterview;
    // A node of the main return gets 95 for tree kind 2 and 98 for other kinds; a node of a
    // dependent return keeps 10612.
    if (strcasecmp(main.c_str(), nodeSet) == 0)
      screen = interviewNode->GetTreeKind() == 2 ? kScreenNodeKind2 : kScreenNode;
    return GoToScreen(screen, nodeSet, 0, 0, 0, 0, interviewNode);
  }
  const std::string name = node->GetNameText().GetText();
  if (IsItemNodeClass(classId)) {
    if (interviewMode) return GoToScreen(m_view->ScreenOfNode(node), name.c_str(), 1);
    // Non-zero means the item manager took the node, and its current screen is then shown in the
    // current return.
    if (m_view->HandleNode(node) != 0)
      return GoToScreen(m_view->GetCurrentScreen(), m_document->GetCurrentFormSetName().c_str(), 1);
    return 0;
  }
  if (classId == kScreenNodeClass) {
    const std::uint16_t screen = m_view->ScreenOfNode(node);
    // For screen 10300 the first interview node below stands in for the screen node. If no child
    // is one, the loop ends and the screen is shown directly.
    if (screen == ztr::kScreenInterview) {
      for (std::uint16_t i = 0; i < node->GetChildCount(); ++i) {
        ztfTreeNode* child = node->GetChild(i);
        if (child != nullptr && child->GetTypeId() == kInterviewNodeClass) {
          (void)m_view->HandleNode(child);
          return 0;
        }
      }
    }
    return GoToScreen(screen, name.c_str(), 1);
  }
  return 0;
}

void ztrCmdBase::KeepItemGroupStates() {
  for (const std::unique_ptr<ztfItemGroup>& group : m_groups) {
    // A fresh status for each group keeps one group's failure from affecting the next, while a
    // failed GetStateEntry is still passed on to CaptureState.
    zbsStatus status = 0;
    if (group->GetEntry() == nullptr) group->GetStateEntry(&status);
    group->CaptureState(&status);
  }
}

ztfItemGroup* ztrCmdBase::GetItemGroup(ztfDocument* document, std::uint16_t item) {
  if (document == nullptr) document = m_document;
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (formSet == nullptr || !ztrOffersInterview(formSet->GetFormDefinition())) return nullptr;
  zbsStatus status = 0;
  return FindOrCreateItemGroup(&status, formSet, item);
}

ztfItemGroup* ztrCmdBase::FindOrCreateItemGroup(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t item) {
  for (const std::unique_ptr<ztfItemGroup>& group : m_groups) {
    if (group->GetFormSet() != formSet) continue;
    // A group already in the list stays there when adding the tree fails; the caller gets null and
    // a later call tries again.
    if (group->FindTree(item) == nullptr) *status = FillItemGroup(group.get(), item);
    return *status == 0 ? group.get() : nullptr;
  }
  zbsStatus made = 0;
  std::unique_ptr<ztfItemGroup> group = zbs::New<ztfItemGroup>(status, &made, formSet, std::uint16_t{0}, std::uint16_t{0});
  // The first failure wins: the second status counts only when the first is clear.
  if (*status == 0) *status = made;
  if (!group || *status != 0) return nullptr;
  *status = FillItemGroup(group.get(), item);
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfDataObjectSource> texts;
  if (g_maker != nullptr) texts = g_maker->CreateScreenTextSource(this, formSet);
  group->SetScreenTextSource(texts.get());
  // Room for the text source is reserved first, so once the group is stored, adding its source
  // cannot run out of memory. Either both are kept or neither is.
  if (zbs::Try([&] {
        m_textSources.reserve(m_textSources.size() + 1);
        m_groups.push_back(std::move(group));
        if (texts) m_textSources.push_back(std::move(texts));
      }) != zbs::kOk) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  return m_groups.back().get();
}

zbsStatus ztrCmdBase::FillItemGroup(ztfItemGroup* group, std::uint16_t item) {
  ztfFormSetBase* formSet = group->GetFormSet();
  const zfdFormDefBase* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  // A form set without a definition is treated like a state return and gets 10612.
  const std::uint16_t screen = definition != nullptr && definition->HasFlag(ztr::kFederalFlag)
                                   ? ztr::kScreenInterview
                                   : ztr::kScreenStateInterview;
  if (!m_map) return ztr::kUnavailable;
  zinInterviewTree* tree = m_map->FindItemTree(formSet, screen, item);
  if (tree == nullptr) return ztr::kUnavailable;
  group->AddTree(tree, false);
  // Asking a new group for item 1 adds tree 1 and then tree 0, so a later request for item 0 finds
  // it without the map. A missing tree 0 is no failure here.
  if (item == 1 && group->FindTree(0) == nullptr) {
    if (zinInterviewTree* whole = m_map->FindItemTree(formSet, screen, 0)) group->AddTree(whole, false);
  }
  return 0;
}

