/*
 * Runs the interview screens: it turns a screen, outline node or form field into an interview
 * node, builds that node's pages and hands them to the question handler, which shows them. The
 * entry points first call Prepare, since StartAtNode answers kNoPart without a handler. Field
 * requests also search an interview tree and may walk several pages to the one that asks for the
 * field. The base component remembers the form position it found and puts it back when destroyed.
 * The state variant caches its tree and gives up handler and trees on leaving; planning keeps its
 * handler and asks for the tree each time.
 */
#include "interviewui/questions/ztrInterviewComponent.h"

#include <cstring>

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItem.h"
#include "interview/zinScreen.h"
#include "interview/zouNodeDescription.h"
#include "interview/ztfItemGroup.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/resources/status.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/navigation/ztrTopicListBox.h"
#include "interviewui/navigation/ztrTopicRoot.h"
#include "interviewui/view/ztrView.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// Null when the command base target is not a step bar. *status is then left as it was, so callers
// must set it to 0 beforehand.
ztrStepTree* StepTree(zbsStatus* status) {
  auto* bar = dynamic_cast<ztrStepBar*>(GetCmdBaseTarget());
  return bar != nullptr ? bar->GetStepTree(status) : nullptr;
}

ztfFormSetBase* ActiveFormSet() {
  ztfDocument* document = ztrActiveTaxDocument();
  return document != nullptr ? document->GetFormSet() : nullptr;
}

// The pages of an interview sequence that starts at the node.
std::unique_ptr<ztrQAHandler::ItemList> PagesOfNode(zbsStatus* status, ztfFormSetBase* formSet,
                                                    zinInterviewNode* node) {
  // Each step reports through *status and is checked before the next one uses its result. The
  // answer is null whenever *status is not 0.
  auto description = zbs::New<zouNodeDescription>(status, status, formSet);
  if (*status != 0) return nullptr;
  description->AddNodePart(status, node);
  if (*status != 0) return nullptr;
  auto list = zbs::New<ztrQAHandler::ItemList>(status);
  if (*status != 0) return nullptr;
  if ((*status = zbs::Try([&] { *list = description->TakePages(); })) != 0) return nullptr;
  return list;
}

}  // namespace

// Only the last two characters count, and a null or shorter name gives 0. "CA" gives 67 + 27 * 65
// = 1822, while "AC" gives 65 + 27 * 67 = 1874, so the order matters, and so does the case. Two
// capital letters differ by at most 25, less than the factor 27, so no two pairs of capitals share
// a number. The unsigned casts keep bytes above 127 from counting as negative.
std::uint16_t ztr::StateNumberOfName(const char* name) {
  const std::size_t length = name != nullptr ? std::strlen(name) : 0;
  if (length < 2) return 0;
  const auto second = static_cast<unsigned char>(name[length - 2]);
  const auto last = static_cast<unsigned char>(name[length - 1]);
  return static_cast<std::uint16_t>(second + 27 * last);
}

// Searches depth first: a child is tested before its own descendants, and those before the next
// child. The root itself is never tested, so passing an interview node finds the first one below
// it.
ztfTreeNode* ztr::FirstInterviewNode(ztfTreeNode* root) {
  if (root == nullptr) return nullptr;
  for (std::uint16_t i = 0; i < root->GetChildCount(); ++i) {
    ztfTreeNode* child = root->GetChild(i);
    if (child == nullptr) continue;
    if (child->GetTypeId() == zinInterviewNode::kClassId) return child;
    if (ztfTreeNode* found = FirstInterviewNode(child)) return found;
  }
  return nullptr;
}

// ---- The federal interview --------------------------------------------------------------

ztrInterviewComponent::ztrInterviewComponent(ztrView* view, int kind)
    : ztrBaseComponent(view, kind), m_formSet(ActiveFormSet()) {
  SetValue(ztr::kComponentValue);
  SetScreenRect();
  ztfFormSetMember* member = nullptr;
  if (m_formSet != nullptr && m_formSet->GetActivePosition(&member, &m_savedField, &m_savedRow) == 0) {
    m_savedForm = dynamic_cast<ztfFormBase*>(member);
    m_savedSet = m_formSet;
    // There is a place to go back to only if the active member is a form and a field was current.
    // Otherwise the saved values stay unused.
    m_restoreField = m_savedForm != nullptr && m_savedField != 0;
  }
}

// The handler goes first, so that nothing its teardown does to the active form or field can come
// after the restored position.
ztrInterviewComponent::~ztrInterviewComponent() {
  m_handler.reset();
  RestoreSavedField();
}

// Once RestoreSavedField has run, or when nothing was saved, this answers false with a null form
// and zeros.
bool ztrInterviewComponent::GetSavedField(ztfFormBase** form, std::uint16_t* field, std::uint16_t* row) const {
  *form = m_restoreField ? m_savedForm : nullptr;
  *field = m_restoreField ? m_savedField : 0;
  *row = m_restoreField ? m_savedRow : 0;
  return m_restoreField;
}

void ztrInterviewComponent::RestoreSavedField() {
  if (!m_restoreField) return;
  // Cleared before the checks, so the restoring is tried once only, even when it finds nothing to
  // go back to.
  m_restoreField = false;
  // The form may have gone with a topic's data, or the user may be on
  // another return by now: then there is nothing to go back to.
  ztfFormSetBase* formSet = ActiveFormSet();
  if (formSet == nullptr || formSet != m_savedSet) return;
  for (std::uint16_t i = 0; i < formSet->GetFormCount(); ++i) {
    ztfFormSetMember* member = formSet->GetFormAt(i);
    // The saved pointer is only compared here. It is used once it has turned up among the set's
    // present forms, because the form may no longer exist.
    if (member != static_cast<ztfFormSetMember*>(m_savedForm)) continue;
    formSet->SetActiveForm(member);
    m_savedForm->SetCurrentField(m_savedField, m_savedRow);
    return;
  }
}

ztfItemGroup* ztrInterviewComponent::GetItemGroup() const {
  return m_handler != nullptr ? m_handler->GetItemGroup() : nullptr;
}

// Makes the handler on first use and keeps it for later calls. The handler's constructor reports
// through the same status; if it fails, the handler is dropped, so that the next call starts
// afresh and no half-made one stays behind.
zbsStatus ztrInterviewComponent::Prepare() {
  if (m_handler) return 0;
  zbsStatus status = 0;
  m_handler = zbs::New<ztrQAHandler>(&status, &status, this, GetAnswerMode());
  if (!m_handler) return zbs::kNoMemory;
  if (status != 0) m_handler.reset();
  return status;
}

std::uint16_t ztrInterviewComponent::ShowScreen(zbsStatus* status, std::uint16_t id) {
  *status = 0;
  // Fetched again at each showing, because the user may have moved to another return since the
  // component was made.
  m_formSet = ActiveFormSet();
  *status = Prepare();
  if (*status == 0) *status = ShowItem(nullptr);
  return id;
}

std::uint16_t ztrInterviewComponent::ShowStepScreen(zbsStatus* status, std::uint16_t id) {
  *status = 0;
  m_formSet = ActiveFormSet();
  *status = Prepare();
  if (*status != 0) return id;
  // Goes on where the group stood. kGroupQuestion means a page is up; a restarted group has no
  // place to go on from and begins at the first interview node; any other state is reported as
  // kCannotShow.
  const std::uint32_t state = m_handler->ShowStepPage(status);
  if (state == zin::kGroupRestarted) {
    *status = ShowItem(nullptr);
  } else if (state != zin::kGroupQuestion) {
    *status = ztr::kCannotShow;
  }
  return id;
}

std::uint16_t ztrInterviewComponent::ShowScreenForItem(zbsStatus* status, std::uint16_t id, zinInterviewNode* item) {
  *status = 0;
  m_formSet = ActiveFormSet();
  *status = Prepare();
  if (*status == 0) *status = ShowItem(item);
  return id;
}

std::uint16_t ztrInterviewComponent::ShowScreenAtPrompt(zbsStatus* status, std::uint16_t id, std::uint32_t field,
                                                         std::uint32_t row) {
  // The form of the field Guide Me goes to is the command base's while it
  // shows the screen; else the field is one of the form set's active form.
  ztfFormBase* form = nullptr;
  std::uint16_t promptField = 0;
  std::uint16_t promptRow = 0;
  // Only the form is taken from the command base. The field and row it fills in are not used;
  // those passed as arguments count.
  if (ztrCmdBase* base = GetCmdBaseTarget()) base->GetPromptField(&form, &promptField, &promptRow);
  if (form == nullptr) {
    ztfFormSetBase* formSet = ActiveFormSet();
    form = formSet != nullptr ? dynamic_cast<ztfFormBase*>(formSet->GetActiveForm()) : nullptr;
  }
  return ShowScreenAtField(status, id, form, static_cast<std::uint16_t>(field), static_cast<std::uint16_t>(row));
}

std::uint16_t ztrInterviewComponent::ShowScreenAtField(zbsStatus* status, std::uint16_t id, ztfFormBase* form,
                                                       std::uint16_t field, std::uint16_t row) {
  *status = 0;
  m_formSet = ActiveFormSet();
  *status = Prepare();
  if (*status != 0) return id;
  if (m_formSet == nullptr) {
    *status = ztf::kNoFormSet;
    return id;
  }
  zinInterviewTree* tree = GetFieldTree(status);
  if (*status != 0) return id;
  zinInterviewNode* node = nullptr;
  if (tree != nullptr && form != nullptr) {
    int found = 0;
    node = tree->FindNodeForItem(status, form, field, row, &found, true);
    if (*status != 0) return id;
  }
  // Without a node for the field, the first interview node stands in, searched below the tree's
  // host or, when it has none, below its root. StartAtField then still looks for the field from
  // there.
  if (node == nullptr && tree != nullptr)
    node = zinInterviewNode::From(ztr::FirstInterviewNode(tree->GetHost() != nullptr ? tree->GetHost()
                                                                                       : tree->GetRoot()));
  if (node == nullptr) return id;  // nothing to show: the status stays 0
  *status = StartAtField(node, StartsAtItemForField(), form, field);
  return id;
}

zinInterviewTree* ztrInterviewComponent::GetFieldTree(zbsStatus* status) {
  ztrStepTree* tree = StepTree(status);
  return tree != nullptr ? tree->GetInterviewTree(status, ztr::kScreenInterview, 1, m_formSet) : nullptr;
}

// True only while the group is under way. No group counts as restarted, so a fresh, restarted or
// finished interview goes through StartWithItems, and a running one through StartAtItem.
bool ztrInterviewComponent::StartsAtItemForField() {
  ztfItemGroup* group = GetItemGroup();
  const std::uint32_t state = group != nullptr ? group->GetState() : zin::kGroupRestarted;
  return state != zin::kGroupRestarted && state != zin::kGroupFinished;
}

// All ways of starting a page sequence end here. The page list is built anew from the node and its
// ownership passes to the handler. The form set fallback serves this call only and is not stored
// in m_formSet.
zbsStatus ztrInterviewComponent::StartAtNode(zinInterviewNode* node, bool atItem) {
  if (!m_handler) return ztr::kNoPart;
  ztfFormSetBase* formSet = m_formSet != nullptr ? m_formSet : ActiveFormSet();
  if (formSet == nullptr) return ztf::kNoFormSet;
  zbsStatus status = 0;
  std::unique_ptr<ztrQAHandler::ItemList> pages = PagesOfNode(&status, formSet, node);
  if (status != 0) return status;
  return atItem ? m_handler->StartAtItem(std::move(pages)) : m_handler->StartWithItems(std::move(pages));
}

zbsStatus ztrInterviewComponent::ShowItem(zinInterviewNode* item) {
  if (!m_handler) return ztr::kNoPart;
  // Null asks for the start of the interview: the first interview node below the topic root's
  // hidden root.
  if (item == nullptr) {
    ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
    item = zinInterviewNode::From(ztr::FirstInterviewNode(root != nullptr ? root->GetHiddenRoot() : nullptr));
  }
  if (item == nullptr) return ztr::kNoInterviewNode;
  return StartAtNode(item, false);
}

zbsStatus ztrInterviewComponent::GoToOutlineNode(ztfTreeNode* node) {
  if (!m_handler) return ztr::kNoPart;
  zinInterviewNode* item = zinInterviewNode::From(node);
  // A node that is not an interview node leads to the start of the interview instead of an error.
  // Unlike ShowItem, the start is made with atItem set.
  if (item == nullptr) {
    ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
    item = zinInterviewNode::From(ztr::FirstInterviewNode(root != nullptr ? root->GetHiddenRoot() : nullptr));
  }
  if (item == nullptr) return ztr::kNoInterviewNode;
  return StartAtNode(item, true);
}

zbsStatus ztrInterviewComponent::GoToFieldItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  // A form set already held is kept, unlike in the Show methods, which fetch it each time.
  if (m_formSet == nullptr) m_formSet = ActiveFormSet();
  if (m_formSet == nullptr) return ztf::kNoFormSet;
  if (zbsStatus status = Prepare(); status != 0) return status;
  zbsStatus status = 0;
  ztrStepTree* steps = StepTree(&status);
  // The tree is asked for directly and not through GetFieldTree, so this search does not use the
  // tree a state component has cached.
  zinInterviewTree* tree = steps != nullptr ? steps->GetInterviewTree(&status, 98, 1, m_formSet) : nullptr;
  if (status != 0) return status;
  int found = 0;
  zinInterviewNode* node = tree != nullptr && form != nullptr
                               ? tree->FindNodeForItem(&status, form, field, row, &found, true)
                               : nullptr;
  if (status != 0) return status;
  // No fallback to the first node here, unlike ShowScreenAtField: the caller learns that the field
  // has no topic.
  if (node == nullptr) return ztr::kNoInterviewNode;
  return StartAtField(node, true, form, field);
}

// Tells whether the page now in the handler has an item bound to this field of this form. The row
// is not compared, so any row of the field counts. Without a handler or a question page the answer
// is false.
bool ztrInterviewComponent::PageAsksField(ztfFormBase* form, std::uint16_t field) const {
  zinScreen* page = m_handler ? m_handler->GetQuestionScreen() : nullptr;
  for (std::uint16_t i = 0; page != nullptr && i < page->GetItemCount(); ++i) {
    ztfFieldReference* bound = page->GetItem(i) != nullptr ? page->GetItem(i)->GetBoundField() : nullptr;
    if (bound == nullptr) continue;
    zbsStatus status = 0;
    const ztfForm* asked = bound->Resolve(&status);
    // The status is tested twice because GetFieldNumber can fail after Resolve has succeeded. An
    // item whose binding cannot be read counts as not asking.
    if (status == 0 && asked == form && bound->GetFieldNumber(&status) == field && status == 0) return true;
  }
  return false;
}

// Shows the node's first page and is done if that page asks for the field or no form was given.
// Otherwise it leaves the page, advances without showing anything and shows the first page that
// does ask. If the pages or the limit run out, it starts over at the node.
zbsStatus ztrInterviewComponent::StartAtField(zinInterviewNode* node, bool atItem, ztfFormBase* form,
                                              std::uint16_t field) {
  zbsStatus status = StartAtNode(node, atItem);
  if (status != 0 || form == nullptr || PageAsksField(form, field)) return status;
  // The node is the field's topic: the pages from there on are walked
  // (unseen) to the one that asks for the field.
  if ((status = m_handler->LeavePage()) != 0) return status;
  // Counting starts at 1 because the first page has already been checked: a limit of 5 would allow
  // four advances. The limit also ends the walk when the group never reports its end.
  for (int n = 1; n < ztr::kMaxFieldSeekPages; ++n) {
    bool ended = false;
    if ((status = m_handler->Advance(&ended)) != 0) return status;
    if (ended) break;
    if (PageAsksField(form, field)) return m_handler->ShowPage();
  }
  // No page of the topic asks for it as things stand: the topic's first.
  return StartAtNode(node, atItem);
}

// Takes the page down but keeps the handler and its group, so that ReattachScreen can show the
// same page again.
zbsStatus ztrInterviewComponent::DetachScreen() { return m_handler ? m_handler->LeavePage() : 0; }
zbsStatus ztrInterviewComponent::ReattachScreen() { return m_handler ? m_handler->RedisplayPage() : 0; }

zbsStatus ztrInterviewComponent::LeaveScreen() {
  if (!m_handler) return 0;
  // The page must be left before the group's state is captured. If leaving fails, group stays null
  // below and nothing is captured.
  zbsStatus status = m_handler->LeaveForRebuild();
  // The group keeps its place in its state entry (made on first use), from
  // which the Interview step goes on later.
  ztfItemGroup* group = status == 0 ? GetItemGroup() : nullptr;
  if (group != nullptr && group->GetEntry() == nullptr) group->GetStateEntry(&status);
  if (group != nullptr) group->CaptureState(&status);
  return status;
}

bool ztrInterviewComponent::PreTranslateMessage(MSG* msg) { return m_handler && m_handler->PreTranslateMessage(msg); }

int ztrInterviewComponent::OnRecalculated() {
  if (m_handler) m_handler->OnRecalculated(m_handler->GetCurrentForm());
  return 0;
}

void ztrInterviewComponent::OnActivate(bool active) {
  if (m_handler) m_handler->OnActivate(active);
}

bool ztrInterviewComponent::OnCommandFirst(WPARAM wParam, LPARAM) {
  if (!m_handler) return false;
  const UINT command = LOWORD(wParam);
  zbsStatus status = 0;
  bool handled = false;
  const bool took = m_handler->OnCommand(&status, command, HIWORD(wParam), &handled);
  // Read after the command has run, since the command itself may have moved the group to its
  // finished state. Only a Next that was taken and succeeded ends the interview; a group already
  // finished does not end it again on other commands.
  ztfItemGroup* group = GetItemGroup();
  if (took && command == ztr::kCmdNext && status == 0 && group != nullptr &&
      group->GetState() == zin::kGroupFinished)
    OnInterviewFinished();
  return took;
}

// The page's handler comes before the component's own routing, so its targets can answer a command
// first.
bool ztrInterviewComponent::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (m_handler && m_handler->OnCmdMsg(id, code, extra, handlerInfo)) return true;
  return ztrBaseComponent::OnCmdMsg(id, code, extra, handlerInfo);
}

void ztrInterviewComponent::OnInterviewFinished() {
  m_answered = 1;
  if (m_view == nullptr) return;
  // Only the kInterview kind marks the done screen on the step tabs. State and planning components
  // share this method but not that step.
  if (ztrStepTabControl* tabs = m_view->GetTabControl(); tabs != nullptr && GetKind() == kInterview)
    tabs->OnScreenShown(ztr::kScreenInterviewDone, true);
  // The view goes on to the component's next screen (its fallback) while
  // the return is in the interview.
  if (m_view->GetSite() == nullptr || m_view->GetSite()->IsInterviewModeOn())
    m_view->PostGotoPrompt(ztr::kScreenStart, std::string());
}

void ztrInterviewComponent::OnViewResized(const RECT& rect) {
  // Must come before SetLowerRect, which measures from the bottom and left of m_screenRect.
  SetScreenRect();
  SetLowerRect(rect);
}

int ztrInterviewComponent::ShowProgramHelp() {
  if (m_view != nullptr && m_view->GetSite() != nullptr) m_view->GetSite()->PostMainCommand(ztr::kCmdContextHelp);
  return 1;
}

// A 0 from CommitFieldEdit keeps the user on the screen. Without a handler there is no edit to
// commit.
bool ztrInterviewComponent::CanLeaveScreen() { return !m_handler || m_handler->CommitFieldEdit() != 0; }

void ztrInterviewComponent::SetScreenRect() {
  // The view's dialog area serves until the pane has a window; without a view the rect is empty.
  m_screenRect = m_view != nullptr ? m_view->GetDialogArea() : RECT{};
  HWND pane = m_view != nullptr ? m_view->GetPaneWindow() : nullptr;
  if (pane == nullptr || m_view->m_hWnd == nullptr) return;
  // The client rect starts at 0,0 in the pane's own coordinates and is mapped to the view's as two
  // points. A pane of 600 by 300 whose client area starts at 10,40 in the view gives
  // 10,40,610,340.
  RECT client;
  ::GetClientRect(pane, &client);
  ::MapWindowPoints(pane, m_view->m_hWnd, reinterpret_cast<POINT*>(&client), 2);
  m_screenRect = client;
}

void ztrInterviewComponent::SetLowerRect(const RECT& screen) {
  // The area below the pane, after a gap of 9. With a screen rect of 10,40,610,340 and a view area
  // ending at 800,600 it becomes 10,349,800,600. If the view area ended at 345, the top would lie
  // below the bottom and the rect is emptied, so users never get an inverted one.
  m_lowerRect = RECT{m_screenRect.left, m_screenRect.bottom + 9, screen.right, screen.bottom};
  if (m_lowerRect.top >= m_lowerRect.bottom || m_lowerRect.left >= m_lowerRect.right) m_lowerRect = RECT{};
}

void ztrInterviewComponent::GetScreenRect(RECT* rect) {
  SetScreenRect();
  *rect = m_screenRect;
}

// Answers the rect as last computed by OnViewResized or Relayout; unlike GetScreenRect, it does
// not measure again.
void ztrInterviewComponent::GetDialogAreaRect(RECT* rect) { *rect = m_lowerRect; }

void ztrInterviewComponent::Relayout() {
  // The page's layout chose the pane's size: the component keeps it, so
  // the view's areas follow the pane and not the page's first guess.
  if (m_view != nullptr && m_view->GetPaneSize() >= 1) SetDialogSize(m_view->GetPaneSize());
  SetScreenRect();
  // Without a view both rects are empty: the top becomes 0 + 9, which is past the bottom of 0, so
  // SetLowerRect clears it.
  SetLowerRect(m_view != nullptr ? m_view->GetScreenArea() : RECT{});
}

bool ztrInterviewComponent::CanPasteValue(int) { return m_handler && m_handler->IsEditTargetAlive(); }

// Answers 0 even when there is no handler or no text and nothing was pasted. CanPasteValue is the
// call that tells whether an edit target is there.
zbsStatus ztrInterviewComponent::PasteValue(int, const char* text) {
  if (m_handler && text != nullptr) m_handler->SetEditText(text);
  return 0;
}

bool ztrInterviewComponent::GetMonitorColours(int mode, COLORREF* text, COLORREF* back) {
  // For other modes the two colours are left untouched, so the caller may use them only when the
  // answer is true.
  if (mode != 1 && mode != 2) return false;
  *text = RGB(255, 255, 255);
  *back = RGB(197, 24, 20);
  return true;
}

// ---- The state interview --------------------------------------------------------------------

ztrStateInterviewComponent::ztrStateInterviewComponent(ztrView* view, int kind) : ztrInterviewComponent(view, kind) {}

ztrStateInterviewComponent::~ztrStateInterviewComponent() = default;

// Adds the state's tree to the handler the base makes. The tree is fetched once and kept until
// LeaveScreen. If the step tree is not to be had, this still answers 0 with a null tree, and the
// next call tries again.
zbsStatus ztrStateInterviewComponent::Prepare() {
  if (zbsStatus status = ztrInterviewComponent::Prepare(); status != 0) return status;
  if (m_tree != nullptr) return 0;
  zbsStatus status = 0;
  ztrStepTree* steps = StepTree(&status);
  m_tree = steps != nullptr ? steps->GetInterviewTree(&status, GetTreeScreen(), GetTreeKind(), m_formSet) : nullptr;
  if (status != 0) return status;
  // The tree learns which state it serves from the last two letters of the form set's name; a form
  // set without a usable name gives 0.
  if (m_tree != nullptr && m_formSet != nullptr) m_tree->SetStateId(ztr::StateNumberOfName(m_formSet->GetName()));
  return 0;
}

// Null before Prepare and again after LeaveScreen. *status is not written, so callers set it to 0
// first.
zinInterviewTree* ztrStateInterviewComponent::GetFieldTree(zbsStatus*) { return m_tree; }

// Goes to the field's item in this component's own tree. It does not call Prepare itself: before
// that the cached tree is null and the answer is kNoInterviewNode.
zbsStatus ztrStateInterviewComponent::ShowTreeItem(ztfFormBase* form, std::uint16_t field, std::uint16_t row) {
  zbsStatus status = 0;
  zinInterviewTree* tree = GetFieldTree(&status);
  if (status != 0) return status;
  int found = 0;
  zinInterviewNode* node =
      tree != nullptr && form != nullptr ? tree->FindNodeForItem(&status, form, field, row, &found, true) : nullptr;
  if (status != 0) return status;
  if (node == nullptr) return ztr::kNoInterviewNode;
  return StartAtField(node, true, form, field);
}

zbsStatus ztrStateInterviewComponent::LeaveScreen() {
  // The base captures the group's place first, while handler and trees still exist. Its failure
  // does not stop the cleanup below; it is only kept as the status to return.
  zbsStatus status = ztrInterviewComponent::LeaveScreen();
  ztrTopicRoot* root = m_view != nullptr ? m_view->GetTopicRoot() : nullptr;
  // The topic root stays locked while the trees are released, and the list is refilled only after
  // the unlock.
  if (root != nullptr) root->Lock();
  // The handler goes with the trees (the next screen makes a new one).
  m_handler.reset();
  zbsStatus steps = 0;
  if (ztrStepTree* tree = StepTree(&steps); tree != nullptr && m_formSet != nullptr) {
    const zbsStatus released = tree->ReleaseInterviewTrees(m_formSet);
    // The first error wins: a failed release is reported only if leaving the page went well.
    if (status == 0) status = released;
  }
  // The pointer would otherwise outlive the released tree. Null also makes the next Prepare fetch
  // a new one.
  m_tree = nullptr;
  if (root != nullptr) root->Unlock();
  // The list shows what it had.
  if (root != nullptr && root->GetListBox() != nullptr) (void)root->GetListBox()->Refill();
  return status;
}

// ---- Planning -------------------------------------------------------------------------------

ztrPlanningComponent::ztrPlanningComponent(ztrView* view) : ztrStateInterviewComponent(view, kPlanning) {}

// Planning only makes its handler; its tree is the step tree's.
zbsStatus ztrPlanningComponent::Prepare() { return ztrInterviewComponent::Prepare(); }

// Bypasses the state version on purpose of its effect: the handler stays, no trees are released,
// and the interview can go on from the same group.
zbsStatus ztrPlanningComponent::LeaveScreen() { return ztrInterviewComponent::LeaveScreen(); }

// Asked for at each call, because planning's Prepare does not fill the cached m_tree that the
// state version would answer.
zinInterviewTree* ztrPlanningComponent::GetFieldTree(zbsStatus* status) {
  ztrStepTree* tree = StepTree(status);
  return tree != nullptr ? tree->GetInterviewTree(status, GetTreeScreen(), GetTreeKind(), m_formSet) : nullptr;
}
