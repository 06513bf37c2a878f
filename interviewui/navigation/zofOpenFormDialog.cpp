/*
 * Runs one dialog with two listings: the forms of the current return, or the catalogue of forms
 * that can be opened. A behaviour object for the mode fills the shared list box, stores a pointer
 * with each line, and turns the selected line into a choice on the owner. SetMode replaces that
 * object according to the radio buttons and Refill fills the list at once, so the stored pointers
 * match the behaviour that reads them. Open stores the choice and ends the dialog; opening the
 * form is left to the owner. Notices of calculation and form removal update the list while the
 * dialog is up, and the layout figures live in the owner.
 */
#include "interviewui/navigation/zofOpenFormDialog.h"

#include <algorithm>
#include <string>

#include "calc/zCalcFormDataCache.h"
#include "formlib/zfdFormDef.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/ztfDocument.h"
#include "formviews/ztfDocumentWatcher.h"
#include "formviews/zweFormSelectDialog.h"
#include "foundation/alloc.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/znvTargets.h"
#include "interviewui/resources/ztrChildRect.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/index/ztfIndexTreeEntry.h"
#include "shell/app/ztfIdleCalc.h"
#include "shell/framework/zafResString.h"

namespace {

// Size notices that leave the layout alone: minimised, maximised, and
// hidden by another window maximised.
constexpr UINT kSizeMaxHide = 4;

// The rectangle is in the dialog's client coordinates; a missing control is skipped.
void MoveTo(HWND dialog, int id, const RECT& rect) {
  if (HWND child = ::GetDlgItem(dialog, id))
    ::MoveWindow(child, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void Offset(RECT* rect, int dx, int dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
}

// Stops the list's drawing and empties it.
void BeginFill(afxListBox& list) {
  list.SendMessage(WM_SETREDRAW, FALSE);
  list.SendMessage(LB_RESETCONTENT);
}

// Resumes the drawing and redraws at once.
void EndFill(afxListBox& list) {
  list.SendMessage(WM_SETREDRAW, TRUE);
  if (HWND window = list.GetSafeHwnd()) ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// A negative depth counts as 0, and depth 2 puts 2 * kIndent spaces in front. The text must not be
// null.
std::string Indented(int depth, const char* text) {
  return std::string(static_cast<std::size_t>(std::max(0, depth) * zof::kIndent), ' ') + text;
}

// The name a catalogue entry shows: its title, else its long title, else
// the form's name.
const char* CatalogueName(const ztfIndexTreeEntry* entry) {
  if (entry->GetSecondText().GetLength() != 0) return entry->GetSecondText().GetText();
  if (entry->GetThirdText().GetLength() != 0) return entry->GetThirdText().GetText();
  return entry->GetFirstText().GetText();
}

ztfDocument* DocumentOf(zofPerOpenForm* owner) { return owner != nullptr ? owner->GetDocument() : nullptr; }

}  // namespace

// The screens on which CanRemove refuses a removal during the interview; 96 and 97 are not among
// them.
bool zof::IsComponentScreen(std::uint16_t screen) {
  return screen == 93 || screen == 94 || screen == 95 || screen == 98 || screen == 99;
}

// --- Show My Return -------------------------------------------------------------------

void zofReturnFormList::Fill(afxListBox& list) {
  // Lists the return's forms in the order the iterator gives them, indented by parentage and
  // marked when incomplete. Each line carries its ztfFormBase pointer, which Accept, Recalculated
  // and FormRemoved rely on. The active form is selected, or the first line when that form is not
  // listed.
  ztfDocument* document = DocumentOf(m_owner);
  ztfFormBase* current = document != nullptr ? document->GetActiveForm() : nullptr;
  BeginFill(list);
  int select = 0;
  if (document != nullptr) {
    // LoadString answers non-zero on failure, and the fixed English note is used then.
    zafResString notDone;
    // no memory for the fallback: the note stays empty
    if (notDone.LoadString(zof::kIdsNotDone) != 0) (void)notDone.SetText(" (NOT DONE)");
    zbsStatus status = 0;
    zweDocumentFormList forms(&status, document);
    for (ztfFormBase* form = status == 0 ? forms.First() : nullptr; form != nullptr; form = forms.Next()) {
      // Supporting details are left out, as is a form for which AsForm answers null.
      if (form->GetKind() == zfdFormDef::kSupportingDetails) continue;
      ztfForm* shown = ztfForm::AsForm(form);
      if (shown == nullptr) continue;
      // Taken before the line is added, so the count is the index the new line will get: with four
      // lines present it is 4. This holds as long as the list box does not sort.
      if (form == current) select = list.GetCount();
      int depth = 0;
      // The depth is the number of parents above the form, so a form without a parent stands at
      // the margin.
      for (ztfFormBase* up = form->GetParent(); up != nullptr; up = up->GetParent()) ++depth;
      zbsString title;
      shown->GetTitleWithDescription(title, false);
      std::string line = Indented(depth, title.GetText());
      zbsStatus checked = 0;
      if (!shown->IsComplete(&checked)) line += notDone.GetText();
      const int index = list.AddString(line.c_str());
      if (index >= 0) (void)list.SetItemData(index, reinterpret_cast<UINT_PTR>(form));
    }
  }
  EndFill(list);
  if (list.GetCount() > 0) (void)list.SetCurSel(select);
}

// Fills the list anew, since titles and completion notes may differ after a calculation. Line
// numbers may shift, so the user's selection is found again by its form pointer. If that form is
// no longer listed, the selection made by Fill stays.
void zofReturnFormList::Recalculated(afxListBox& list) {
  const int line = list.GetCurSel();
  const UINT_PTR picked = line >= 0 ? list.GetItemData(line) : 0;
  Fill(list);
  if (picked == 0) return;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.GetItemData(i) == picked) {
      (void)list.SetCurSel(i);
      return;
    }
  }
}

// Without a selected line the owner's choice is untouched; the dialog's Accept has already cleared
// it.
void zofReturnFormList::Accept(afxListBox& list) {
  const int line = list.GetCurSel();
  if (line < 0 || m_owner == nullptr) return;
  m_owner->SetChosenForm(reinterpret_cast<ztfFormBase*>(list.GetItemData(line)));
}

void zofReturnFormList::FormRemoved(afxListBox& list, ztfFormBase* form) {
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    if (reinterpret_cast<ztfFormBase*>(list.GetItemData(i)) == form) list.SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i));
  }
}

// --- Open a Form --------------------------------------------------------------------------

zofFormCatalogList::zofFormCatalogList(zofPerOpenForm* owner) : zofFormListBehavior(owner) {}

zofFormCatalogList::~zofFormCatalogList() = default;

void zofFormCatalogList::Fill(afxListBox& list) {
  // The list is emptied first and stays empty when the catalogue cannot be
  // read: a line left from the other mode is no catalogue entry.
  BeginFill(list);
  // The entries point into the outline reached through m_hold, so they are dropped before the hold
  // is released.
  m_entries.clear();
  m_hold.reset();
  m_status = 0;
  ztfDocument* document = DocumentOf(m_owner);
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  zCalcFormDataCache* cache = m_owner != nullptr ? m_owner->GetFormDataCache() : nullptr;
  // Both the form set and the cache are needed; without either the fill ends with kBadArgument and
  // an empty list.
  if (formSet == nullptr || cache == nullptr) {
    m_status = zbs::kBadArgument;
  } else if ((m_status = cache->RunForForm(formSet)) == 0) {
    m_hold = zbs::New<zCalcFormDataHold>(&m_status, &m_status, formSet->GetFormDefinition(), cache);
    ztfFormOutline* outline = m_status == 0 && m_hold != nullptr ? m_hold->GetOutline() : nullptr;
    if (m_status == 0 && outline == nullptr) m_status = zbs::kBadArgument;
    // Room for all nodes is reserved here, where a failure becomes a status. The push_back below
    // then never has to allocate.
    if (m_status == 0 && zbs::Try([&] { m_entries.reserve(outline->GetNodeCount()); }) != 0) m_status = zbs::kNoMemory;
    for (std::uint16_t i = 0; m_status == 0 && outline != nullptr && i < outline->GetNodeCount(); ++i) {
      ztfIndexTreeEntry* entry = outline->GetNode(i);
      if (entry == nullptr) continue;
      const std::string line = Indented(entry->GetDepth(), CatalogueName(entry));
      const int index = list.AddString(line.c_str());
      // AddString answers a negative index on failure; the block after the loop then clears what
      // was listed so far.
      if (index < 0) {
        m_status = zbs::kNoMemory;
        break;
      }
      (void)list.SetItemData(index, reinterpret_cast<UINT_PTR>(entry));
      m_entries.push_back(entry);
    }
  }
  // All or nothing: a partly filled catalogue is never left in the list.
  if (m_status != 0) {
    list.SendMessage(LB_RESETCONTENT);
    m_entries.clear();
    m_hold.reset();
  }
  EndFill(list);
  if (!m_entries.empty() && m_owner != nullptr) {
    const int index = m_owner->GetCatalogIndex();
    (void)list.SetCurSel(index >= 0 && static_cast<std::size_t>(index) < m_entries.size() ? index : 0);
  }
}

// Gives an entry only when the line number is in range and the line's stored pointer equals the
// one recorded by Fill. A line that this Fill did not add therefore yields null instead of a
// misread pointer.
ztfIndexTreeEntry* zofFormCatalogList::EntryAt(const afxListBox& list, int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= m_entries.size()) return nullptr;
  auto* entry = reinterpret_cast<ztfIndexTreeEntry*>(list.GetItemData(line));
  return entry == m_entries[static_cast<std::size_t>(line)] ? entry : nullptr;
}

void zofFormCatalogList::Accept(afxListBox& list) {
  ztfIndexTreeEntry* entry = EntryAt(list, list.GetCurSel());
  if (entry != nullptr && m_owner != nullptr) m_owner->SetChosenEntry(entry);
}

// Remembers the line for the next Fill; no selection is stored as 0.
void zofFormCatalogList::SelectionChanged(afxListBox& list) {
  const int line = list.GetCurSel();
  if (m_owner != nullptr) m_owner->SetCatalogIndex(line >= 0 ? line : 0);
}

// --- the dialog ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zofOpenFormDialog, zafDialog)
AFX_ON_COMMAND(zof::kShowMyReturn, OnShowMyReturnButton)
AFX_ON_COMMAND(zof::kOpenAForm, OnOpenAFormButton)
AFX_ON_COMMAND(zof::kRemove, OnRemove)
AFX_ON_COMMAND(zof::kOpen, OnOpen)
AFX_ON_COMMAND(zof::kDone, OnDone)
AFX_ON_CONTROL(LBN_DBLCLK, zof::kList, OnDoubleClick)
AFX_ON_CONTROL(LBN_SELCHANGE, zof::kList, OnSelectionChange)
AFX_ON_MESSAGE(ZWM_FORMCALCULATED, OnFormCalculated)
AFX_ON_MESSAGE(kMsgFormRemoving, OnFormRemoved)
AFX_ON_WM_SIZE()
AFX_ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
AFX_END_MESSAGE_MAP()

zofOpenFormDialog::zofOpenFormDialog(zofPerOpenForm* owner, int mode, afxWnd* parent)
    : zafDialog(zof::kTemplate, parent), m_owner(owner), m_mode(mode) {
  // Success is remembered so that the destructor unregisters the window only if it was registered.
  if (zafApp* app = GetAppObject()) m_registered = app->RegisterWindow(this) == 0;
}

zofOpenFormDialog::~zofOpenFormDialog() {
  if (zafApp* app = GetAppObject(); app != nullptr && m_registered) app->UnregisterWindow(this);
  // Released in the destructor body, before any member such as the list is destroyed.
  m_behavior.reset();
}

// The list must be attached first, since filling it and setting the focus both go through m_list.
// Until then OnSize also does nothing.
bool zofOpenFormDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  m_list.SubclassDlgItem(zof::kList, this);
  SaveLayout();
  SelectMode(m_mode);
  ::SetFocus(m_list.GetSafeHwnd());
  return false;  // the focus is set
}

// Sets both radio buttons because SetMode reads the mode from them and gets no argument.
void zofOpenFormDialog::SelectMode(int showMyReturn) {
  ::CheckDlgButton(m_hWnd, zof::kShowMyReturn, showMyReturn != 0 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, zof::kOpenAForm, showMyReturn != 0 ? BST_UNCHECKED : BST_CHECKED);
  Refill();
}

void zofOpenFormDialog::Refill() {
  SetMode();
  if (m_behavior != nullptr) m_behavior->Fill(m_list);
}

// The old behaviour is destroyed before the new one is made. The lines in the list still belong to
// the old mode at this point, so a Fill must follow, as Refill does. Remove is always disabled for
// the catalogue, whose lines name entries and not forms of the return.
void zofOpenFormDialog::SetMode() {
  m_behavior.reset();
  zbsStatus status = 0;
  HWND remove = ::GetDlgItem(m_hWnd, zof::kRemove);
  if (::IsDlgButtonChecked(m_hWnd, zof::kOpenAForm) == BST_CHECKED) {
    m_behavior = zbs::New<zofFormCatalogList>(&status, m_owner);
    if (remove != nullptr) ::EnableWindow(remove, FALSE);
  } else {
    m_behavior = zbs::New<zofReturnFormList>(&status, m_owner);
    if (remove != nullptr) ::EnableWindow(remove, CanRemove() ? TRUE : FALSE);
  }
  // Without a behaviour nothing may stay listed that it would misread.
  if (m_behavior == nullptr) m_list.SendMessage(LB_RESETCONTENT);
}

// Removal needs the Show My Return mode. Outside the interview that is enough; during it the
// current screen decides, so screen 94 refuses and screen 96 allows.
bool zofOpenFormDialog::CanRemove() {
  if (::IsDlgButtonChecked(m_hWnd, zof::kShowMyReturn) != BST_CHECKED) return false;
  ztfDocument* document = DocumentOf(m_owner);
  if (GetInterviewModeValue(document) == 0) return true;
  std::uint16_t screen = 0;
  std::string name;
  GetInterviewScreen(&screen, &name, document);
  return !zof::IsComponentScreen(screen);
}

void zofOpenFormDialog::Accept() {
  if (m_owner == nullptr) return;
  // Both choices are cleared first, so that pressing Open with nothing selected does not pass on
  // an earlier choice.
  m_owner->SetChosenForm(nullptr);
  m_owner->SetChosenEntry(nullptr);
  if (m_behavior != nullptr) m_behavior->Accept(m_list);
}

// A template without this check box counts as unchecked.
bool zofOpenFormDialog::IsOption24008Checked() {
  HWND option = ::GetDlgItem(m_hWnd, zof::kOption24008);
  return option != nullptr && ::IsDlgButtonChecked(m_hWnd, zof::kOption24008) == BST_CHECKED;
}

// The clicked button decides the mode (the click checks it).
void zofOpenFormDialog::OnShowMyReturnButton() { SelectMode(1); }

void zofOpenFormDialog::OnOpenAFormButton() { SelectMode(0); }

// The mode and CanRemove are checked again here and not taken from the button's enabled state.
// Each later check returns before the remover is created, so a refusal changes nothing.
void zofOpenFormDialog::OnRemove() {
  ztfDocument* document = DocumentOf(m_owner);
  // Only a line of the return's forms names a form.
  if (document == nullptr || dynamic_cast<zofReturnFormList*>(m_behavior.get()) == nullptr || !CanRemove()) return;
  zbsStatus status = 0;
  if (GetEFPersistentObj(&status, document) == nullptr) return;
  if (ConfirmChangeAfterEFile(&status) == 0) return;
  const int line = m_list.GetCurSel();
  if (line < 0) return;
  auto* form = reinterpret_cast<ztfFormBase*>(m_list.GetItemData(line));
  if (form == nullptr) return;
  // The line goes when the form's removal is announced (0x852).
  zfmRemoveForm remover(document);
  (void)remover.ConfirmRemove(form, 1, std::string());
}

// The choice must be read from the list before the dialog ends. The kOpen end code is what makes
// the owner open it.
void zofOpenFormDialog::OnOpen() {
  Accept();
  EndDialog(zof::kOpen);
}

void zofOpenFormDialog::OnDoubleClick() { OnOpen(); }

void zofOpenFormDialog::OnSelectionChange() {
  if (m_behavior != nullptr) m_behavior->SelectionChanged(m_list);
}

void zofOpenFormDialog::OnDone() { EndDialog(zof::kDone); }

// Escape and the close box end with the same code as Done, so the owner opens nothing.
void zofOpenFormDialog::OnCancel() { OnDone(); }

LRESULT zofOpenFormDialog::OnFormCalculated(WPARAM, LPARAM lParam) {
  // Only the notice that the calculation queue ran empty refills.
  if (lParam == 0 && m_behavior != nullptr) m_behavior->Recalculated(m_list);
  return 0;
}

// The pointer serves to find the line; a notice without a form is ignored.
LRESULT zofOpenFormDialog::OnFormRemoved(WPARAM, LPARAM lParam) {
  auto* form = reinterpret_cast<ztfFormBase*>(lParam);
  if (form != nullptr && m_behavior != nullptr) m_behavior->FormRemoved(m_list, form);
  return 0;
}

// The first call, recognised by a list right edge of 0, records the places as they are. Later
// calls compare the window with the saved one and adjust the saved places by the difference. For a
// window 20 wider and 30 taller, the list's right edge moves by 20 and its bottom by 30, and the
// buttons move 10 right and 30 down.
void zofOpenFormDialog::SaveLayout() {
  if (m_owner == nullptr) return;
  zofSavedLayout& saved = m_owner->GetSavedLayout();
  if (saved.list.right == 0) {
    ::GetWindowRect(m_hWnd, &saved.window);
    saved.list = ztrChildClientRect(m_hWnd, zof::kList);
    saved.open = ztrChildClientRect(m_hWnd, zof::kOpen);
    saved.remove = ztrChildClientRect(m_hWnd, zof::kRemove);
    saved.done = ztrChildClientRect(m_hWnd, zof::kDone);
    return;
  }
  RECT now{};
  ::GetWindowRect(m_hWnd, &now);
  const int dx = (now.right - now.left) - (saved.window.right - saved.window.left);
  const int dy = (now.bottom - now.top) - (saved.window.bottom - saved.window.top);
  saved.window = now;
  saved.list.right += dx;
  saved.list.bottom += dy;
  for (RECT* button : {&saved.open, &saved.remove, &saved.done}) Offset(button, dx / 2, dy);
}

// Applies the saved places without changing them. Moving the window can bring another size notice,
// which OnSize ignores while m_laying is set.
void zofOpenFormDialog::ApplyLayout() {
  if (m_owner == nullptr) return;
  const zofSavedLayout& saved = m_owner->GetSavedLayout();
  if (saved.list.right == 0) return;
  ::MoveWindow(m_hWnd, saved.window.left, saved.window.top, saved.window.right - saved.window.left,
               saved.window.bottom - saved.window.top, TRUE);
  MoveTo(m_hWnd, zof::kList, saved.list);
  MoveTo(m_hWnd, zof::kOpen, saved.open);
  MoveTo(m_hWnd, zof::kRemove, saved.remove);
  MoveTo(m_hWnd, zof::kDone, saved.done);
}

void zofOpenFormDialog::OnSize(UINT type, int, int) {
  if (type == SIZE_MINIMIZED || type == SIZE_MAXIMIZED || type == kSizeMaxHide || m_list.GetSafeHwnd() == nullptr)
    return;
  // Moving the dialog to its saved place sizes it again: once is enough.
  if (m_laying) return;
  m_laying = true;
  SaveLayout();
  ApplyLayout();
  m_laying = false;
}

// Windows can ask for the limits before the controls exist, so measuring waits for the Open button
// and the defaults stand until then. A width of 0 means not yet measured; afterwards the stored
// figures are reused.
LRESULT zofOpenFormDialog::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  HWND open = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, zof::kOpen) : nullptr;
  if (m_minTrackWidth == 0 && open != nullptr) {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = nullptr;
    if (HFONT font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0))) old = SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    if (old != nullptr) SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    const int scroll = ::GetSystemMetrics(SM_CXVSCROLL);
    RECT done{};
    if (HWND button = ::GetDlgItem(m_hWnd, zof::kDone)) ::GetClientRect(button, &done);
    RECT group{};
    if (HWND box = ::GetDlgItem(m_hWnd, zof::kOptions)) ::GetWindowRect(box, &group);
    // The widest of three needs wins. With characters 6 wide, a scroll bar of 17, a Done button of
    // 75 and an options box of 150, they are 185, 242 and 167, so the minimum is 242.
    m_minTrackWidth = std::max({static_cast<int>(metrics.tmAveCharWidth) * 28 + scroll,
                                3 * (done.right - done.left) + scroll, (group.right - group.left) + scroll});
    RECT dialog{};
    RECT list{};
    ::GetWindowRect(m_hWnd, &dialog);
    if (HWND box = ::GetDlgItem(m_hWnd, zof::kList)) ::GetWindowRect(box, &list);
    // The height around the list plus three text lines: a dialog of 300 with a list of 180 and
    // text 13 high gives 300 - 180 + 39 = 159.
    m_minTrackHeight = (dialog.bottom - dialog.top) - (list.bottom - list.top) + 3 * static_cast<int>(metrics.tmHeight);
  }
  if (info != nullptr && m_minTrackWidth != 0) info->ptMinTrackSize = POINT{m_minTrackWidth, m_minTrackHeight};
  return 0;
}
