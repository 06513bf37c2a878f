/*
 * Runs the pane that searches the form set's help topics and displays or prints the one picked.
 * The constructor reads the keyword index through a store taken from the help target; the layout
 * callbacks then build and fill the list, each item carrying its entry's number. Typing moves the
 * selection and picking rewrites the typed text. Display and PrintTopic first turn the selected
 * entry into a topic name, then close the pane unless it is to stay open.
 */
#include "help/viewer/zhpTopicsPane.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "calc/zCalcReview.h"
#include "foundation/alloc.h"
#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "help/content/resids.h"
#include "help/content/status.h"
#include "help/viewer/zhpMenu.h"
#include "help/view/zmvTopicPrintJob.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "printing/jobs/zhpTopicsFoundDialog.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/index/ztfIndexFile.h"
#include "returnmodel/text/ztfObjectList.h"
#include "shell/framework/status.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdListBox.h"
#include "toolkit/zwdFrame.h"

namespace {

// The keyword index (section 3) of one index container's file.
zbsStatus ReadTopicIndex(ztfIndexContainer* container, ztfKeywordIndex* index) {
  ztfIndexFile& file = container->GetIndexFile();
  zbsStatus status = file.Open(ztfIndexFile::kRead);
  if (status == 0) {
    status = file.ReadSection(3, [&](zbsStream* stream) {
      zbsStatus read = 0;
      index->Read(&read, stream);
      return read;
    });
  }
  (void)file.Close();  // closing after a read loses nothing
  return status;
}

std::string Text(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The help kind an index entry's topics open as: the Program Help and FAQ
// headings by their keywords, every other entry a form's Tax Help.
std::uint16_t KindOf(const ztfKeywordTopic& entry) {
  // Matched by substring, Program Help first: a keyword that holds both heading texts opens as
  // Program Help.
  const std::string title = Text(entry.GetKeyword());
  if (title.find(zafLoadText(zhpId::kKeyProgram)) != std::string::npos) return zhpKind::kProgram;
  if (title.find(zafLoadText(zhpId::kKeyFaq)) != std::string::npos) return zhpKind::kFaq;
  return zhpKind::kTaxHelp;
}

// The help kind of a topic an entry of words or titles leads to, by its
// name: an FAQ entry ("faq_..."), a form's or field's Tax Help ("F1040",
// "F1040.L7": keys in capitals), else a Program Help topic.
std::uint16_t KindOfName(const std::string& name) {
  // "faq_all" gives an FAQ entry, "F1040.L7" Tax Help, and "Scr30100" Program Help because of its
  // small letters; so does an empty name.
  if (name.rfind("faq_", 0) == 0) return zhpKind::kFaq;
  const bool key = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
  return key ? zhpKind::kTaxHelp : zhpKind::kProgram;
}

// A heading's kind holds for all its sub-entries; the topic's name decides only for other entries.
std::uint16_t KindOf(const ztfKeywordTopic& entry, const std::string& name) {
  const std::uint16_t kind = KindOf(entry);
  return kind != zhpKind::kTaxHelp ? kind : KindOfName(name);
}

// What the Topics Found dialog offers for an entry: its own topic first
// when it has one, then its sub-entries.
class EntryChoices : public zhpTopicList {
 public:
  explicit EntryChoices(const ztfKeywordTopic& entry) {
    // An entry with its own topic and two sub-entries gives three choices, its own at index 0.
    if (entry.GetText().GetLength() != 0) m_items.push_back({Text(entry.GetKeyword()), Text(entry.GetText())});
    for (std::uint16_t i = 0; i < entry.GetSubCount(); ++i)
      m_items.push_back({Text(entry.GetSub(i)->GetKeyword()), Text(entry.GetSub(i)->GetText())});
  }
  std::uint16_t GetCount() const override { return static_cast<std::uint16_t>(m_items.size()); }
  std::string GetText(std::uint16_t i) const override { return i < m_items.size() ? m_items[i].first : ""; }
  std::string GetName(std::uint16_t i) const override { return i < m_items.size() ? m_items[i].second : ""; }

 private:
  std::vector<std::pair<std::string, std::string>> m_items;
};

}  // namespace

zbsStatus zhpLoadTopicIndex(ztfDataObjectStore* store, ztfKeywordIndex* index) {
  // Cleared before anything can fail, so entries of an earlier load do not survive an error.
  index->Clear();
  if (store == nullptr || store->GetPrimary() == nullptr) return zmv::kNoPlace;
  zbsStatus status = ReadTopicIndex(store->GetPrimary(), index);
  if (status == 0 && store->GetSecondary() != nullptr) {
    // Read into an index of its own, so a failed read leaves the primary's entries unmixed, though
    // the load still fails.
    ztfKeywordIndex more;
    status = ReadTopicIndex(store->GetSecondary(), &more);
    if (status == 0) status = index->Merge(more);
  }
  return status;
}

// Tries the name as a named topic first and composes Tax Help only when the store answers
// kNothingFound; another status goes back at once.
void zhpAppendTopicText(zbsStatus* status, ztfDataObjectStore* store, const char* name, ztfObjectList* list) {
  if (*status != 0) return;
  if (store == nullptr || name == nullptr || *name == '\0') {
    *status = ztf::kNothingFound;
    return;
  }
  store->AppendTextByName(status, name, list, nullptr);
  if (*status != ztf::kNothingFound) return;
  // A form's or field's Tax Help: "FORM" or "FORM.KEY".
  const std::string topic = name;
  // "F1040.L7" has its dot at 5, giving form "F1040" and key "L7". Without a dot the whole name is
  // the form and the key stays empty.
  const std::size_t dot = topic.find('.');
  const std::string form = topic.substr(0, dot);
  const std::string key = dot == std::string::npos ? std::string() : topic.substr(dot + 1);
  // A part longer than an id cannot match; the status is still kNothingFound and goes back as
  // that.
  if (form.empty() || form.size() > zbsId8::kSize || key.size() > zbsId8::kSize) return;
  *status = 0;
  std::unique_ptr<zinDisplayText> text =
      store->FindDisplayTextByKey(status, form.c_str(), key.empty() ? nullptr : key.c_str());
  if (*status != 0) return;
  std::unique_ptr<ztfObjectList> composed = text != nullptr ? text->Compose(zinDisplayText::kEntries) : nullptr;
  if (composed == nullptr || composed->GetCount() == 0) {
    *status = ztf::kNothingFound;
    return;
  }
  list->AppendList(status, *composed, 0);
}

// ---------------------------------------------------------------------------

AFX_BEGIN_MESSAGE_MAP(zhpTopicsPane, zwdLayoutView)
AFX_ON_WM_SIZE()
AFX_ON_WM_SETFOCUS()
AFX_ON_CONTROL(EN_CHANGE, zhpTopicsPane::kEdit, OnEditChange)
AFX_ON_CONTROL(LBN_SELCHANGE, zhpTopicsPane::kList, OnListSelect)
AFX_ON_CONTROL(LBN_DBLCLK, zhpTopicsPane::kList, OnDisplay)
AFX_ON_COMMAND(zhpTopicsPane::kDisplay, OnDisplay)
AFX_ON_COMMAND(zhpTopicsPane::kPrint, OnPrint)
AFX_ON_COMMAND(zhpTopicsPane::kClose, OnCloseCommand)
AFX_ON_COMMAND(zhpTopicsPane::kDock, OnDock)
AFX_ON_COMMAND(zhpTopicsPane::kCut, OnCut)
AFX_ON_COMMAND(zhpTopicsPane::kCopy, OnCopy)
AFX_ON_COMMAND(zhpTopicsPane::kPaste, OnPaste)
AFX_ON_UPDATE_COMMAND_UI(zhpTopicsPane::kDisplay, OnUpdateDisplay)
AFX_ON_UPDATE_COMMAND_UI(zhpTopicsPane::kPrint, OnUpdateDisplay)
AFX_END_MESSAGE_MAP()

zhpTopicsPane::zhpTopicsPane(zbsStatus* status, zhpTopicsPane** slot, zhpMenu* menu, zafDocument* document)
    : zwdLayoutView(document, kLayout, kContextMenu, nullptr, false, true), m_slot(slot), m_menu(menu) {
  // Set before any check, so the slot names the pane even when construction fails; deleting that
  // pane clears it.
  if (m_slot != nullptr) *m_slot = this;
  if (*status != 0) return;
  if (m_menu == nullptr || !m_menu->IsBound()) {
    *status = zmv::kNoHelpWindow;
    return;
  }
  // Paired with ReleaseUser in the destructor, which calls it only when a store was received, so a
  // later failure here still gives the use back.
  m_store = m_menu->AddUser();
  if (m_store == nullptr) {
    *status = zmv::kNoPlace;
    return;
  }
  *status = zhpLoadTopicIndex(m_store, &m_index);
  if (*status == 0) m_listBox = zbs::New<zwdOwnerDrawListBox>(status, kContextMenu, nullptr);
}

zhpTopicsPane::~zhpTopicsPane() {
  if (m_slot != nullptr && *m_slot == this) *m_slot = nullptr;
  if (m_store != nullptr && m_menu != nullptr) m_menu->ReleaseUser();
}

afxFrameWnd* zhpTopicsPane::CreateFrame(int) { return zbs::New<zwdCenteredFrame>(nullptr, this, true).release(); }

// Null before the pane's window exists and when the list could not be made, so callers must test
// it.
HWND zhpTopicsPane::GetList() const { return m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, kList) : nullptr; }

bool zhpTopicsPane::OnLayoutRecord(const zwdLayoutRecord& record) {
  if (record.id != kList) return zwdLayoutView::OnLayoutRecord(record);
  if (m_listBox == nullptr ||
      !m_listBox->CreateEx(record.exStyle, "LISTBOX", "", record.style, record.Rect(), m_hWnd, record.id)) {
    m_listBox.reset();
    return false;
  }
  // In template order, as the base places the others.
  ::SetWindowPos(m_listBox->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (HFONT font = GetChildFont()) m_listBox->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return true;
}

// The list is filled before UpdateControls, which reads its selection. Returns false when the
// focus went to the typing box, true when it was left alone.
bool zhpTopicsPane::OnLayoutLoaded() {
  zwdLayoutView::OnLayoutLoaded();
  if (HWND list = GetList()) {
    RECT r;
    ::GetWindowRect(list, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    // Margins are taken against the layout's size, the base OnSize uses again: in a layout 300
    // high a list ending at 250 has a bottom margin of 50.
    const SIZE size = GetLayoutSize();
    m_listPlacement = zwdWindowPlacement{list, a.x, a.y, size.cx - b.x, size.cy - b.y};
  }
  RecordChildPlacements();
  (void)FillList();  // a list that cannot be filled stays empty and disabled
  UpdateCaption();
  const bool any = GetList() != nullptr && ::SendMessage(GetList(), LB_GETCOUNT, 0, 0) > 0;
  if (!any) {
    if (HWND list = GetList()) ::EnableWindow(list, FALSE);
    if (HWND edit = ::GetDlgItem(m_hWnd, kEdit)) ::EnableWindow(edit, FALSE);
  }
  UpdateControls();
  // The typing box takes the keys, not the default button.
  HWND edit = ::GetDlgItem(m_hWnd, kEdit);
  if (edit == nullptr || !::IsWindowEnabled(edit)) return true;
  ::SetFocus(edit);
  return false;
}

void zhpTopicsPane::OnSetFocus(HWND old) {
  HWND focus = ::GetFocus();
  if (focus != nullptr && ::IsChild(m_hWnd, focus)) return;
  HWND edit = ::GetDlgItem(m_hWnd, kEdit);
  if (edit != nullptr && ::IsWindowEnabled(edit)) {
    ::SetFocus(edit);
    return;
  }
  zwdLayoutView::OnSetFocus(old);
}

// Redrawing is off during the fill, so a failed item breaks out of the loop instead of returning
// and skipping the line that turns it on.
zbsStatus zhpTopicsPane::FillList() {
  HWND list = GetList();
  if (list == nullptr) return zmv::kNoPlace;
  ::SendMessage(list, WM_SETREDRAW, 0, 0);
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  zbsStatus status = 0;
  for (std::uint16_t i = 0; i < m_index.GetCount(); ++i) {
    const std::string title = Text(m_index.GetTopic(i)->GetKeyword());
    // A sorting list box may insert the item elsewhere, so the entry's number goes with it as data
    // and GetSelectedEntry reads it back.
    const LRESULT item = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
    if (item < 0) {
      status = zbs::kNoMemory;
      break;
    }
    ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
  }
  ::SendMessage(list, WM_SETREDRAW, 1, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  // A fill cut short selects nothing. LB_SETCURSEL sends no LBN_SELCHANGE, so the caller must
  // update the buttons.
  if (status == 0 && ::SendMessage(list, LB_GETCOUNT, 0, 0) > 0) ::SendMessage(list, LB_SETCURSEL, 0, 0);
  return status;
}

// Must run after each change between floating and docked. A docked pane returns early, so it does
// not retitle the frame it sits in.
void zhpTopicsPane::UpdateCaption() {
  UpdateControls();
  HWND keep = ::GetDlgItem(m_hWnd, kKeepOpen);
  if (IsTopLevelChildFrame(this)) {
    if (keep != nullptr) ::ShowWindow(keep, SW_HIDE);
    return;
  }
  if (keep != nullptr) ::ShowWindow(keep, SW_SHOW);
  if (afxFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
    frame->SetWindowText(zcalc::FormatText(GetCaption(), {afxGetAppTitle()}).c_str());
}

const ztfKeywordTopic* zhpTopicsPane::GetSelectedEntry() const {
  HWND list = GetList();
  if (list == nullptr) return nullptr;
  const LRESULT selected = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  if (selected < 0) return nullptr;
  const LRESULT data = ::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  if (data < 0 || data >= m_index.GetCount()) return nullptr;
  return m_index.GetTopic(static_cast<std::uint16_t>(data));
}

// Without sub-entries the entry's own topic is given at once; with even one the dialog asks. An
// answer other than OK, or an empty name, is kCancelled, which keeps the callers from closing the
// pane.
zbsStatus zhpTopicsPane::GetSelectedTopicName(std::string* name) {
  const ztfKeywordTopic* entry = GetSelectedEntry();
  if (entry == nullptr) return zmv::kNoPlace;
  if (entry->GetSubCount() == 0) {
    *name = Text(entry->GetText());
    return name->empty() ? zmv::kNoPlace : zbsStatus{0};
  }
  EntryChoices choices(*entry);
  zhpTopicsFoundDialog dialog(zhpTopicsFoundDialog::kTemplate, this, &choices);
  if (dialog.DoModal() != IDOK || dialog.GetChosenName().empty()) return zbs::kCancelled;
  *name = dialog.GetChosenName();
  return 0;
}

// The kind depends on the name, so the name comes first. After ClosePane only the local status is
// used, as the pane's window is gone.
zbsStatus zhpTopicsPane::Display() {
  std::string name;
  zbsStatus status = GetSelectedTopicName(&name);
  if (status == 0) status = zhpOpenHelpTopic(name.c_str(), KindOf(*GetSelectedEntry(), name), m_menu);
  if (status == 0 && !KeepOpen()) ClosePane();
  return status;
}

zbsStatus zhpTopicsPane::PrintTopic() {
  std::string name;
  zbsStatus status = GetSelectedTopicName(&name);
  if (status != 0 || m_store == nullptr) return status != 0 ? status : zmv::kNoPlace;
  auto list = zbs::New<ztfObjectList>(&status);
  if (list == nullptr) return status;
  list->SetFormSet(m_store->GetFormSet());
  zhpAppendTopicText(&status, m_store, name.c_str(), list.get());
  if (status != 0) return status;
  // The print bears the selected entry's title even when a sub-entry was chosen in the dialog.
  const ztfKeywordTopic* entry = GetSelectedEntry();
  const std::string title = entry != nullptr ? Text(entry->GetKeyword()) : name;
  zbsString caption(&status, title.c_str());
  if (status != 0) return status;
  zflFormsPrintSession session(std::move(list), kPrintDialog, kPrintAnimation, kPrintFrames);
  session.SetTitle(&caption);
  status = session.Print(title.c_str(), GetSafeHwnd());
  if (status == 0) zhpOfferPrintedTopic(session.GetPrintedFile(), this);
  if (status == 0 && !KeepOpen()) ClosePane();
  return status;
}

// A text that no item begins with leaves the selection where it was.
void zhpTopicsPane::SearchTyped() {
  HWND list = GetList();
  HWND edit = ::GetDlgItem(m_hWnd, kEdit);
  if (list == nullptr || edit == nullptr) return;
  char typed[256] = {};
  ::GetWindowText(edit, typed, sizeof typed);
  const std::size_t length = std::strlen(typed);
  // With item 4 selected and a letter added, the search starts after item 3 and tests item 4
  // first, so a selection that still fits stays. A shorter text searches from the top, to reach
  // earlier matches again.
  const LRESULT selected = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  // LB_SELECTSTRING searches after the start item: -1 searches from the top.
  const LRESULT start = selected < 0 || length < m_typedLength ? -1 : selected - 1;
  ::SendMessage(list, LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(typed));
  m_typedLength = length;
}

// A hosted pane goes with its host window; without one it destroys its own. Callers must not use
// the pane afterwards.
void zhpTopicsPane::ClosePane() {
  afxWnd* host = GetHostWindow();
  if (host != nullptr && host->GetSafeHwnd() != nullptr)
    host->DestroyWindow();
  else
    DestroyWindow();
}

zbsStatus zhpTopicsPane::FloatOrDock(std::uint16_t alignment) {
  const zbsStatus status = zwdLayoutView::FloatOrDock(alignment);
  if (status == zaf::kFrameNotPlaced) MessageBeep(MB_ICONINFORMATION);
  UpdateCaption();
  return status;
}

void zhpTopicsPane::OnSize(UINT type, int cx, int cy) {
  zwdLayoutView::OnSize(type, cx, cy);
  // Until OnLayoutLoaded has recorded the list's placement there are no margins to work from, so
  // earlier size messages stop here.
  if (type == SIZE_MINIMIZED || m_listPlacement.window == nullptr || cx <= 0 || cy <= 0) return;
  const int listBottom = GetLayoutSize().cy - m_listPlacement.bottomMargin;
  for (const zwdWindowPlacement& p : GetPlacements()) {
    if (p.window == m_listPlacement.window || !::IsWindow(p.window)) continue;
    RECT r;
    ::GetWindowRect(p.window, &r);
    int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // With left 10 and right margin 90, a client width of 400 makes the box 300 wide; a very
    // narrow window gives 0, not a negative width.
    if (::GetDlgCtrlID(p.window) == kEdit) {
      ::MoveWindow(p.window, p.left, p.top, std::max(0, cx - p.left - p.rightMargin), height, TRUE);
      continue;
    }
    // Keep This Open lies under the list, at its left edge.
    const int x = ::GetDlgCtrlID(p.window) == kKeepOpen ? p.left : cx - p.rightMargin - width;
    // A control that began above the list's bottom keeps its top; one below keeps its distance
    // from the lower edge. Bottom margin 16 and height 24 give y 360 in a window 400 high.
    const int y = p.top < listBottom ? p.top : cy - p.bottomMargin - height;
    ::MoveWindow(p.window, x, y, width, height, TRUE);
  }
  const zwdWindowPlacement& l = m_listPlacement;
  ::SetWindowPos(l.window, nullptr, 0, 0, std::max(0, cx - l.left - l.rightMargin),
                 std::max(0, cy - l.top - l.bottomMargin), SWP_NOMOVE | SWP_NOZORDER);
}

void zhpTopicsPane::OnEditChange() { SearchTyped(); }

void zhpTopicsPane::OnListSelect() {
  if (const ztfKeywordTopic* entry = GetSelectedEntry()) {
    if (HWND edit = ::GetDlgItem(m_hWnd, kEdit)) {
      const std::string title = Text(entry->GetKeyword());
      ::SetWindowText(edit, title.c_str());
      // Kept in step with the text in the box: after a title of 6 letters a backspace gives 5,
      // which SearchTyped sees as shortened.
      m_typedLength = title.size();
    }
  }
  UpdateControls();
}

void zhpTopicsPane::OnDisplay() { (void)Display(); }    // a failed Display leaves the pane open
void zhpTopicsPane::OnPrint() { (void)PrintTopic(); }   // a print that fails says so in its own messages
void zhpTopicsPane::OnCloseCommand() { ClosePane(); }
void zhpTopicsPane::OnDock() { (void)FloatOrDock(kZwdDockBottom); }  // no room: it beeped and stays

void zhpTopicsPane::OnUpdateDisplay(afxCmdUI* ui) { ui->Enable(HasSelection()); }

void zhpTopicsPane::OnCut() { SendToEdit(WM_CUT); }
void zhpTopicsPane::OnCopy() { SendToEdit(WM_COPY); }
void zhpTopicsPane::OnPaste() { SendToEdit(WM_PASTE); }

// Without the focus in the typing box the command does nothing.
void zhpTopicsPane::SendToEdit(UINT message) {
  HWND edit = ::GetDlgItem(m_hWnd, kEdit);
  if (edit != nullptr && ::GetFocus() == edit) ::SendMessage(edit, message, 0, 0);
}

// A missing box counts as unchecked; a box hidden in a docked pane still counts by its state.
bool zhpTopicsPane::KeepOpen() const {
  HWND keep = ::GetDlgItem(m_hWnd, kKeepOpen);
  return keep != nullptr && ::SendMessage(keep, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool zhpTopicsPane::HasSelection() const {
  HWND list = GetList();
  return list != nullptr && ::SendMessage(list, LB_GETCOUNT, 0, 0) > 0 && ::SendMessage(list, LB_GETCURSEL, 0, 0) >= 0;
}

void zhpTopicsPane::UpdateControls() {
  const bool enabled = HasSelection();
  if (HWND display = ::GetDlgItem(m_hWnd, kDisplay)) ::EnableWindow(display, enabled);
  if (HWND print = ::GetDlgItem(m_hWnd, kPrint)) ::EnableWindow(print, enabled);
}

// The help target opens and closes its pane here, beside the pane.
zbsStatus zhpMenu::OpenTopicsPane() {
  // One pane at a time: an existing one has its frame brought to the front.
  if (m_topicsPane != nullptr) {
    if (afxFrameWnd* frame = m_topicsPane->GetParentFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr)
      ::BringWindowToTop(frame->GetSafeHwnd());
    return 0;
  }
  zbsStatus status = 0;
  // A null pane means no memory for the object, while status holds what its constructor met. The
  // constructor fills m_topicsPane through the slot and the destructor clears it, so the deletes
  // below leave no stale pointer.
  auto* pane = zbs::New<zhpTopicsPane>(nullptr, &status, &m_topicsPane, this, m_document).release();
  if (pane == nullptr) return zbs::kNoMemory;
  if (status != 0) {
    delete pane;
    return status;
  }
  auto* frame = static_cast<zwdFrame*>(pane->CreateFloatingFrame());
  if (frame == nullptr ||
      !frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr)) {
    delete frame;
    delete pane;
    return zbs::kNoMemory;
  }
  pane->SetHostWindow(frame);
  pane->UpdateCaption();
  frame->ShowWindow(SW_SHOW);
  return 0;
}

void zhpMenu::CloseTopicsPane() {
  // The pane's destructor clears m_topicsPane, so it is not cleared here.
  if (m_topicsPane != nullptr) m_topicsPane->ClosePane();
}
