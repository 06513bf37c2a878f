/*
 * Carries out the form commands of a return window: removing a form, picking a line, opening or
 * removing supporting details, and drilling from a field to the form behind it. Command targets
 * find their form through the document or the editor view, check whether they can run, and hand
 * the choice to a modal dialog or the move to a field drill. A removal goes from the question
 * through ConfirmRemove to RemoveForm, and the dialogs read the form in question back from the
 * remover while it waits. Windows must go before the forms they show, and pointers needed
 * afterwards are fetched before a form is deleted.
 */
#include "formviews/zfmFormCommands.h"

#include <cstdio>
#include <set>

#include "formlib/zfdFormDef.h"
#include "formviews/status.h"
#include "formviews/ztfDocument.h"
#include "formviews/zweEditorHost.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdTreeCtrl.h"

namespace {

// The return document a form window shows. A view's framework document is
// set only while it routes a verb, so the window's owner is asked.
ztfDocument* TaxDocumentOf(zweEditorHost* view) {
  zafDocument* owner = view != nullptr ? view->GetHostDocument() : nullptr;
  return owner != nullptr && owner->IsTaxDocument() ? static_cast<ztfDocument*>(owner) : nullptr;
}

// The first "%s" or "%1" of the format replaced by the text.
std::string FormatWith(const std::string& format, const std::string& text) {
  // "%s" is looked for first, and "%1" counts only when there is no "%s". Both marks are two
  // characters long, hence the + 2: "Remove %s?" with "Form A" has the mark at 7 and gives "Remove
  // Form A?". The inserted text is not searched again, so a title that itself holds "%s" stays
  // whole.
  for (const char* mark : {"%s", "%1"}) {
    const std::size_t at = format.find(mark);
    if (at != std::string::npos) return format.substr(0, at) + text + format.substr(at + 2);
  }
  return format;
}

// What Select Line lists for a field: its label, or for a field without
// one its place in the list ("Line 3").
std::string LineCaption(const char* label, std::size_t place) {
  // An empty label counts as none, so a list line is not left blank.
  if (label != nullptr && *label != '\0') return label;
  return "Line " + std::to_string(place);
}

// Tells every window that the form's windows should repaint; sent, so that
// the form is still there when the windows look at it.
void RepaintFormWindows(ztfFormBase* form) {
  if (zafApp* app = GetAppObject())
    app->BroadcastMessage(kZfmMsgRepaintForm, 0, reinterpret_cast<LPARAM>(ztfForm::AsForm(form)), 0);
}

// The frame that carries a form window.
void DestroyFormWindow(ztfDocument* document, ztfFormBase* form) {
  // Closes at most one window for the form. It returns right after the destruction, so the loop
  // does not go on over a window list that the destruction may have changed.
  if (document == nullptr) return;
  for (afxView* window : document->GetFormWindows()) {
    auto* view = dynamic_cast<zweEditorHost*>(window);
    // Passes over windows that are not editor views, that show another form, or that have no
    // window handle to destroy.
    if (view == nullptr || view->GetHostForm() != ztfForm::AsForm(form) || window->GetSafeHwnd() == nullptr) continue;
    // When the view sits directly in a frame, the frame is destroyed and Windows takes the view
    // down with it as its child. Destroying the view alone would leave an empty frame behind.
    afxWnd* frame = afxWnd::FromHandlePermanent(::GetParent(window->GetSafeHwnd()));
    if (frame != nullptr && dynamic_cast<afxFrameWnd*>(frame) != nullptr)
      frame->DestroyWindow();
    else
      window->DestroyWindow();
    return;
  }
}

void DestroyDescendantWindows(ztfDocument* document, ztfFormBase* form) {
  // Counts down on an unsigned index: the test comes before the decrement, so a form without
  // children ends the loop at once, and with 3 children the indexes are 2, 1, 0.
  for (std::uint16_t i = form->GetChildCount(); i-- > 0;) {
    ztfFormBase* child = form->GetChildAt(i);
    DestroyDescendantWindows(document, child);
    DestroyFormWindow(document, child);
  }
}

// A form without a parent is at depth 0, its child at 1, its grandchild at 2. The removal tree
// uses this as the level of an item.
int Depth(ztfFormBase* form) {
  int depth = 0;
  for (ztfFormBase* up = form->GetParent(); up != nullptr; up = up->GetParent()) ++depth;
  return depth;
}

}  // namespace

// Call this while the form and its children still exist: the walk reads the child list from the
// form itself. It leaves the forms alone and closes only their windows.
void zfmDestroyFormWindows(ztfDocument* document, ztfFormBase* form) {
  if (form == nullptr) return;
  DestroyDescendantWindows(document, form);
  DestroyFormWindow(document, form);
}

// Menus and static texts take a single "&" as the mark of an access key and do not draw it. "Rent
// & Lease" becomes "Rent && Lease", which shows with one "&".
std::string zfmLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '&') out.push_back('&');
  }
  return out;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmRemoveForm, zafNamedTarget)
AFX_ON_COMMAND(kZfmCmdRemoveForm, OnRemove)
AFX_ON_UPDATE_COMMAND_UI(kZfmCmdRemoveForm, OnUpdateRemove)
AFX_END_MESSAGE_MAP()

zfmRemoveForm::zfmRemoveForm(ztfDocument* document) : zafNamedTarget("zfmRemoveForm"), m_document(document) {}

// Answers the document's active form only when one of its editor windows shows it, so the Remove
// command is off for an active form that has no window.
ztfFormBase* zfmRemoveForm::ActiveForm() const {
  if (m_document == nullptr) return nullptr;
  for (afxView* window : m_document->GetFormWindows()) {
    auto* view = dynamic_cast<zweEditorHost*>(window);
    if (view != nullptr && view->GetHostForm() == ztfForm::AsForm(m_document->GetActiveForm())) return view->GetHostForm();
  }
  return nullptr;
}

void zfmRemoveForm::OnRemove() {
  // Flags 1 makes ConfirmRemove ask before it removes, and prompt 0 selects the dialogs without a
  // prompt line.
  if (ztfFormBase* form = ActiveForm()) RemoveFormAsk(form, 1, 0);
}

void zfmRemoveForm::OnUpdateRemove(afxCmdUI* ui) {
  ztfFormBase* form = ActiveForm();
  std::string title;
  if (form != nullptr) {
    zbsString text;
    form->GetTitle(text, false, false);
    // The title goes into a menu text, so its "&" must be doubled. With no form the title stays
    // empty and the item is disabled below.
    title = zfmLiteral(text.GetText());
  }
  ui->SetText(FormatWith(zafLoadText(kIdsRemoveMenuText), title).c_str());
  ui->Enable(form != nullptr);
}

bool zfmRemoveForm::RemoveFormAsk(ztfFormBase* form, std::uint16_t flags, std::uint16_t promptId) {
  // An empty prompt is more than a missing text: the dialogs choose their template by it.
  return ConfirmRemove(form, flags, promptId != 0 ? zafLoadText(promptId) : std::string());
}

// The dialogs get this object and ask it for the form, so m_form has to be set before the call.
// Being virtual, it lets a derived class answer in place of the dialogs.
INT_PTR zfmRemoveForm::RunConfirmation(bool tree, const std::string& prompt) {
  if (tree) {
    zfmRemoveFormsDialog dialog(this, prompt);
    return dialog.RunModal();
  }
  zfmRemoveFormDialog dialog(this, prompt);
  return dialog.RunModal();
}

// With flags other than 0 the removal state is tested in a fixed order: reason bit 1 refuses with
// a message, then the ask flag shows the plain question, then reason bit 8 shows the tree. Reasons
// 9 therefore refuse, since bit 1 is tested before bit 8. If none applies, nothing is shown and
// the form stays.
bool zfmRemoveForm::ConfirmRemove(ztfFormBase* form, std::uint16_t flags, const std::string& prompt) {
  if (form == nullptr) return false;
  // Held only for the length of this call, so that the confirmation dialogs can read the form
  // through GetAskedForm.
  m_form = form;
  bool remove = flags == 0;
  if (!remove) {
    bool ask = false;
    std::uint16_t reasons = 0;
    form->GetRemovalState(&ask, &reasons);
    if ((reasons & 1) != 0) {
      zafMessageBox box(zafLoadText(kIdsCannotRemove), MB_OK | MB_ICONEXCLAMATION, kIdsCannotRemoveCaption);
      box.DoModal();
    } else if (ask) {
      remove = RunConfirmation(false, prompt) == IDYES;
    } else if ((reasons & 8) != 0) {
      remove = RunConfirmation(true, prompt) == IDYES;
    }
  }
  // True needs both the consent and a status of 0 from RemoveForm; a deletion that reports an
  // error answers false.
  const bool removed = remove && RemoveForm(form) == 0;
  // Cleared because the form may be gone by now and the pointer must not outlive it.
  m_form = nullptr;
  if (m_document != nullptr) {
    // The dialog and the destroyed windows may have taken the keyboard focus, so it goes back to
    // the document's current window, after a refusal or a No as well.
    if (zafWindowObject* current = m_document->GetCurrentWindow()) {
      if (afxWnd* window = current->GetWnd(); window != nullptr && window->GetSafeHwnd() != nullptr)
        ::SetFocus(window->GetSafeHwnd());
    }
  }
  return removed;
}

// The order of steps matters here: the windows go first, while the forms they show still exist,
// then the document lets go of the form, and the deletion comes last.
zbsStatus zfmRemoveForm::RemoveForm(ztfFormBase* form) {
  if (form == nullptr) return zbs::kBadArgument;
  zfmDestroyFormWindows(m_document, form);
  // Fetched before the deletion, because the form cannot be asked for its parent afterwards. Other
  // kinds of form leave this null, and no parent is repainted.
  ztfFormBase* parent = form->GetKind() == zfdFormDef::kSupportingDetails ? form->GetParent() : nullptr;
  // Without this the document would still name the deleted form as its active one.
  if (m_document != nullptr && m_document->GetActiveForm() == form) m_document->SetActiveForm(nullptr);
  zbsStatus status = 0;
  form->Delete(&status);
  // Runs whatever status the deletion gave, so the parent's windows redraw what is there now.
  if (parent != nullptr) RepaintFormWindows(parent);
  return status;
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmRemoveFormDialog, zafDialog)
AFX_ON_COMMAND(IDYES, OnYes)
AFX_ON_COMMAND(IDNO, OnNo)
AFX_END_MESSAGE_MAP()

zfmRemoveFormDialog::zfmRemoveFormDialog(zfmRemoveForm* asking, const std::string& prompt)
    : zafDialog(prompt.empty() ? kZfmRemoveTemplate : kZfmRemovePromptTemplate), m_asking(asking), m_prompt(prompt) {}

bool zfmRemoveFormDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  if (ztfFormBase* form = m_asking != nullptr ? m_asking->GetAskedForm() : nullptr) {
    zbsString title;
    form->GetTitleWithDescription(title, false);
    // The title lands in a static text, which would swallow a single "&".
    const std::string text = FormatWith(zafLoadText(kIdsRemoveQuestion), zfmLiteral(title.GetText()));
    SetDlgItemText(m_hWnd, 1002, text.c_str());
  }
  // The constructor picked the template by the same test, so control 1001 is filled only in the
  // dialog made for a prompt.
  if (!m_prompt.empty()) SetDlgItemText(m_hWnd, 1001, m_prompt.c_str());
  // Enter answers No.
  if (HWND no = ::GetDlgItem(m_hWnd, IDNO)) {
    ::SendMessage(m_hWnd, DM_SETDEFID, IDNO, 0);
    ::SetFocus(no);
  }
  // False tells the dialog manager that the focus was set here. With true it would move the focus
  // to its own default control and undo the focus on No.
  return false;
}

void zfmRemoveFormDialog::OnYes() { EndDialog(IDYES); }
void zfmRemoveFormDialog::OnNo() { EndDialog(IDNO); }

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmRemoveFormsDialog, zafDialog)
AFX_ON_COMMAND(1003, OnRemoveListed)
AFX_ON_COMMAND(1005, OnExpand)
AFX_ON_COMMAND(1006, OnCollapse)
AFX_ON_COMMAND(1007, OnShowSelected)
AFX_ON_NOTIFY(TVN_SELCHANGED, 1004, OnSelChanged)
AFX_ON_NOTIFY(TVN_ITEMEXPANDING, 1004, OnItemExpanding)
AFX_END_MESSAGE_MAP()

zfmRemoveFormsDialog::zfmRemoveFormsDialog(zfmRemoveForm* asking, const std::string& prompt)
    : zafDialog(prompt.empty() ? kZfmRemoveTreeTemplate : kZfmRemoveTreePromptTemplate),
      m_asking(asking),
      m_prompt(prompt) {}

// Defined here, where zwdTreeCtrl is a complete type. The header only declares that class, and the
// unique_ptr member could not delete it there.
zfmRemoveFormsDialog::~zfmRemoveFormsDialog() = default;

bool zfmRemoveFormsDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  auto tree = std::make_unique<zwdTreeCtrl>(0, 0);
  // If the tree cannot be attached, m_tree stays null and the dialog opens without a list. The
  // handlers that use the tree test for this.
  if (!tree->SubclassDlgItem(1004, this)) return true;
  m_tree = std::move(tree);
  if (ztfFormBase* form = m_asking != nullptr ? m_asking->GetAskedForm() : nullptr) {
    zbsString title;
    form->GetTitleWithDescription(title, false);
    // The asked form goes in at its own depth, which need not be 0: a child of a top form starts
    // at level 1 and its children at level 2. The item data carries the form pointer for
    // OnShowSelected. Titles keep a single "&" here, since a tree view draws it as it is.
    HTREEITEM root = m_tree->InsertItemAtLevel(Depth(form), title.GetText(), -1, -1, false,
                                               reinterpret_cast<LPARAM>(form));
    // Every form removed with it, each at its depth below its parent.
    auto walk = [&](auto& self, ztfFormBase* at) -> void {
      // Each form is added before its own children, so an item follows its parent in the order of
      // levels. The lambda gets itself as an argument because it cannot name itself inside its own
      // body.
      for (std::uint16_t i = 0; i < at->GetChildCount(); ++i) {
        ztfFormBase* child = at->GetChildAt(i);
        zbsString text;
        child->GetTitle(text, false, false);
        m_tree->InsertItemAtLevel(Depth(child), text.GetText(), -1, -1, false, reinterpret_cast<LPARAM>(child));
        self(self, child);
      }
    };
    walk(walk, form);
    // Selecting the root makes the tree report a selection change, and OnSelChanged then sets the
    // Expand and Collapse buttons for it. m_tree has to be set by then.
    if (root != nullptr) m_tree->SelectItem(root);
  }
  if (!m_prompt.empty()) SetDlgItemText(m_hWnd, 1001, m_prompt.c_str());
  // Disabled as well as hidden, because the access key of a hidden but enabled button can still
  // press it.
  if (HWND show = ::GetDlgItem(m_hWnd, 1007)) {
    ::EnableWindow(show, false);
    ::ShowWindow(show, SW_HIDE);
  }
  return true;
}

// Ends with the same answer as Yes in the plain dialog, so ConfirmRemove can treat both dialogs
// alike.
void zfmRemoveFormsDialog::OnRemoveListed() { EndDialog(IDYES); }

// At most one of the two buttons is enabled, and neither for an item without children.
void zfmRemoveFormsDialog::UpdateButtons(bool hasChildren, bool expanded) {
  HWND expand = ::GetDlgItem(m_hWnd, 1005), collapse = ::GetDlgItem(m_hWnd, 1006);
  // Read before the buttons change, since a disabled window cannot keep the focus.
  const bool focusExpand = ::GetFocus() == expand, focusCollapse = ::GetFocus() == collapse;
  ::EnableWindow(expand, hasChildren && !expanded);
  ::EnableWindow(collapse, hasChildren && expanded);
  // Pressing Expand disables the very button that was pressed. The focus moves to its counterpart
  // so that the keyboard still works, and the user can go back and forth with the same key.
  if (focusExpand && hasChildren && expanded) ::SetFocus(collapse);
  if (focusCollapse && hasChildren && !expanded) ::SetFocus(expand);
}

void zfmRemoveFormsDialog::ExpandSelected(bool expand) {
  if (m_tree == nullptr) return;
  HTREEITEM item = m_tree->GetSelectedItem();
  if (item == nullptr) return;
  m_tree->Expand(item, expand ? TVE_EXPAND : TVE_COLLAPSE);
  // A tree view reports an expansion asked for by message only the first time an item is expanded,
  // so the buttons are set here and do not wait for OnItemExpanding. True stands for children, as
  // the buttons are enabled only for an item that has some.
  UpdateButtons(true, expand);
}

void zfmRemoveFormsDialog::OnExpand() { ExpandSelected(true); }
void zfmRemoveFormsDialog::OnCollapse() { ExpandSelected(false); }

void zfmRemoveFormsDialog::OnShowSelected() {
  if (m_tree == nullptr || m_asking == nullptr || m_asking->GetDocument() == nullptr) return;
  HTREEITEM item = m_tree->GetSelectedItem();
  // The item data is the form pointer stored when the tree was filled. It stays valid while the
  // question is open, because the removal starts only after the dialog has ended.
  auto* form = item != nullptr ? reinterpret_cast<ztfFormBase*>(m_tree->GetItemData(item)) : nullptr;
  if (form != nullptr) (void)m_asking->GetDocument()->ShowForm(form, 0, 0);  // a form that cannot show stays away
}

void zfmRemoveFormsDialog::OnSelChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  if (m_tree == nullptr) return;
  HTREEITEM item = m_tree->GetSelectedItem();
  HWND tree = m_tree->GetSafeHwnd();
  // Asks the control itself for a first child and, below, for the expanded state. With no item
  // selected both come out false and both buttons are disabled.
  const bool children =
      item != nullptr && ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)) != 0;
  TVITEM state{};
  state.mask = TVIF_STATE;
  state.hItem = item;
  state.stateMask = TVIS_EXPANDED;
  const bool expanded = item != nullptr && ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&state)) != 0 &&
                        (state.state & TVIS_EXPANDED) != 0;
  UpdateButtons(children, expanded);
}

void zfmRemoveFormsDialog::OnItemExpanding(NMHDR* header, LRESULT* result) {
  *result = 0;
  auto* view = reinterpret_cast<NMTREEVIEW*>(header);
  // The buttons describe the selected item, so opening or closing another branch with the mouse
  // must not change them.
  if (m_tree == nullptr || view->itemNew.hItem != m_tree->GetSelectedItem()) return;
  // This notice comes before the item changes, so the new state is taken from the announced
  // action. Reading the item's state here would still give the old one.
  const bool expanding = view->action == TVE_EXPAND;
  ::EnableWindow(::GetDlgItem(m_hWnd, 1005), !expanding);
  ::EnableWindow(::GetDlgItem(m_hWnd, 1006), expanding);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zweSelectLineDialog, zafDialog)
AFX_ON_CONTROL(LBN_DBLCLK, zweSelectLineDialog::kList, OnOK)
AFX_END_MESSAGE_MAP()

zweSelectLineDialog::zweSelectLineDialog(zweEditorHost* view) : zafDialog(kZfmSelectLineTemplate), m_view(view) {}

// Walks the view's tab order from its first field. Having no list, no form or no first field
// counts as nothing to do and gives 0, so the dialog opens empty; only a line that cannot be added
// is an error.
zbsStatus zweSelectLineDialog::Fill() {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (list == nullptr || m_view == nullptr || m_view->GetHostForm() == nullptr) return 0;
  std::uint16_t first = 0, firstRow = 0;
  if (m_view->FindFirstField(&first, &firstRow, false) != 0) return 0;
  ztfForm* form = m_view->GetHostForm();
  zfdFormDef* definition = form->GetDefinition();
  std::set<std::uint16_t> listed;
  std::uint16_t field = first, row = firstRow;
  // The walk normally ends when the view finds no next field, wraps round, or comes back to the
  // start. The limit of 0x20000 (131072) steps ends a walk that circles without meeting its first
  // position again.
  for (std::uint32_t guard = 0; guard < 0x20000; ++guard) {
    // A field with several rows is met once per row but listed only the first time, so its entry
    // keeps the row met first.
    if (listed.insert(field).second) {
      zbsString label;
      // The label is read only under the definition's lock. If there is no definition or the lock
      // fails, the label stays empty and the caption falls back to the place.
      if (definition != nullptr && definition->Lock() == 0) {
        (void)definition->GetFieldLabel(field, label);  // a field without a label shows its place
        (void)definition->Unlock();  // giving back held locks cannot fail
      }
      // The line's caption alone: where it goes rides in the item data.
      const std::string line = LineCaption(label.GetText(), listed.size());
      // The index returned is used for the item data because a sorted list box need not add at the
      // end. Field 5 at row 2 is stored there as 0x00050002.
      const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      // The list box answers its errors with negative numbers, including the one for lack of
      // space.
      if (at < 0) return zbs::kNoMemory;
      // The place rides in the item data: the label may hold tabs and ":".
      ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                    static_cast<LPARAM>((static_cast<std::uint32_t>(field) << 16) | row));
    }
    std::uint16_t next = 0, nextRow = 0;
    bool found = false, wrapped = false;
    if (m_view->FindNextField(&next, &nextRow, field, row, false, &found, &wrapped) != 0 || !found || wrapped) break;
    if (next == first && nextRow == firstRow) break;
    field = next;
    row = nextRow;
  }
  return 0;
}

bool zweSelectLineDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kList);
  if (Fill() != 0) {
    // A list that could not be filled completely is not offered; the caller sees a cancelled
    // dialog.
    EndDialog(IDCANCEL);
    return true;
  }
  std::uint16_t field = 0, row = 0;
  if (m_view != nullptr) m_view->GetCurrentField(&field, &row);
  const LRESULT count = ::SendMessage(list, LB_GETCOUNT, 0, 0);
  // The first line is the choice when the current field is not in the list.
  LRESULT chosen = 0;
  for (LRESULT i = 0; i < count; ++i) {
    const auto data = static_cast<std::uint32_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // Compares the field alone. The entry holds the first row met, so comparing the row too would
    // miss the current field when the cursor is in a later row.
    if ((data >> 16) == field) {
      chosen = i;
      break;
    }
  }
  if (count > 0) ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  return true;
}

void zweSelectLineDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, kList);
  const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  // With no line selected the dialog stays open. A double click on the list also comes here
  // through the message map.
  if (at < 0) return;
  const auto data = static_cast<std::uint32_t>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  // Undoes the packing done in Fill: 0x00050002 gives field 5 and row 2. Both are kept in members
  // because the caller reads them after the dialog has closed.
  m_field = static_cast<std::uint16_t>(data >> 16);
  m_row = static_cast<std::uint16_t>(data & 0xFFFF);
  EndDialog(IDOK);
}

AFX_BEGIN_MESSAGE_MAP(zfmCmdSelectField, zafNamedTarget)
AFX_ON_COMMAND(kZfmCmdSelectLine, OnSelectLine)
AFX_ON_UPDATE_COMMAND_UI(kZfmCmdSelectLine, OnUpdateSelectLine)
AFX_END_MESSAGE_MAP()

zfmCmdSelectField::zfmCmdSelectField(zweEditorHost* view) : zafNamedTarget("zfmCmdSelectField"), m_view(view) {}

zbsStatus zfmCmdSelectField::SelectLine() {
  if (m_view == nullptr) return 0;
  auto dialog = zbs::New<zweSelectLineDialog>(nullptr, m_view);
  if (dialog == nullptr) return zbs::kNoMemory;
  // Cancelling is not an error, so it gives 0 just like a view that is missing.
  if (dialog->RunModal() != IDOK) return 0;
  return m_view->SelectFieldAt(dialog->GetField(), dialog->GetRow(), true, false);
}

void zfmCmdSelectField::OnSelectLine() { (void)SelectLine(); }  // a line that cannot be selected is left

void zfmCmdSelectField::OnUpdateSelectLine(afxCmdUI* ui) {
  ztfDocument* document = TaxDocumentOf(m_view);
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  // Starts enabled, also for a window without a return. The command goes off only for a form set
  // owned by another one or for a definition with flag 4096.
  bool enable = true;
  if (formSet != nullptr) {
    const zfdFormDefSet* definition = formSet->GetFormDefinition();
    if (formSet->GetOwnerFormSet() != nullptr || (definition != nullptr && (definition->GetFlags() & 4096) != 0))
      enable = false;
  }
  ui->Enable(enable);
}

// ---------------------------------------------------------------------------
AFX_BEGIN_MESSAGE_MAP(zfmEditItemization, zafNamedTarget)
AFX_ON_COMMAND(kZfmCmdSupportingDetails, OnPrompt)
AFX_END_MESSAGE_MAP()

zfmEditItemization::zfmEditItemization(zweEditorHost* view, ztfDocument* document)
    : zafNamedTarget("zfmEditItemization"), m_view(view), m_document(document) {}

// The view's form and its current field come first. The return's active position is used only when
// there is no view or the view has no form.
ztfFormBase* zfmEditItemization::FindDetails() const {
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0, row = 0;
  if (m_view != nullptr && m_view->GetHostForm() != nullptr) {
    form = m_view->GetHostForm();
    if (form->GetCurrentField(&field, &row) != 0) return nullptr;
  } else if (m_document != nullptr && m_document->GetFormSet() != nullptr) {
    ztfFormSetMember* member = nullptr;
    if (m_document->GetFormSet()->GetActivePosition(&member, &field, &row) != 0) return nullptr;
    // The active member may be something other than a form; the cast then gives null and there are
    // no details to find.
    form = dynamic_cast<ztfFormBase*>(member);
  }
  if (form == nullptr) return nullptr;
  zbsStatus status = 0;
  ztfFormBase* details = form->FindSupportingDetails(field, row, &status);
  return status == 0 ? details : nullptr;
}

INT_PTR zfmEditItemization::RunChoice() {
  zafDialog dialog(kZfmDetailsTemplate);
  return dialog.RunModal();
}

INT_PTR zfmEditItemization::Prompt() {
  ztfFormBase* details = FindDetails();
  // Without details no question is shown, and the answer is the same as for a cancelled one.
  if (details == nullptr) return IDCANCEL;
  const INT_PTR answer = RunChoice();
  if (answer == 1000 && m_document != nullptr) (void)m_document->ShowForm(details, 0, 0);  // none: nothing shows
  if (answer == 1001) RemoveDetails(details);
  return answer;
}

// Looks up the document's own remover by name, so the text must match the name that zfmRemoveForm
// gives itself in its constructor. Without a document or such a target nothing is removed.
void zfmEditItemization::RemoveDetails(ztfFormBase* details) {
  auto* remover = m_document != nullptr && m_document->GetTargets() != nullptr
                      ? dynamic_cast<zfmRemoveForm*>(m_document->GetTargets()->FindTarget("zfmRemoveForm"))
                      : nullptr;
  // Flags 0 skips the confirmation, since the user has already chosen removal in the prompt.
  // ConfirmRemove is virtual, so a derived remover still has its say.
  if (remover != nullptr) remover->ConfirmRemove(details, 0, std::string());
}

void zfmEditItemization::OnPrompt() { (void)Prompt(); }

// ---------------------------------------------------------------------------
ztfFieldCommandBase::ztfFieldCommandBase(const char* name, zweEditorHost* view) : zafNamedTarget(name), m_view(view) {}

// All four outputs are set even when the answer is false. Run depends on this to tell a missing
// document from a missing form. Field 0 means no field.
bool ztfFieldCommandBase::GetFieldContext(ztfDocument** document, ztfForm** form, std::uint16_t* field,
                                          std::uint16_t* row) const {
  *document = TaxDocumentOf(m_view);
  *form = m_view != nullptr ? m_view->GetHostForm() : nullptr;
  *field = 0;
  *row = 0;
  if (*form != nullptr && (*form)->GetCurrentField(field, row) != 0) *field = *row = 0;
  return *document != nullptr && *form != nullptr && *field != 0;
}

zbsStatus ztfFieldCommandBase::Run(std::uint16_t mode) {
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  // The answer is passed over on purpose: the two tests below turn the partial result into a
  // status of their own.
  GetFieldContext(&document, &form, &field, &row);
  if (document == nullptr) return zwe::kNoDocument;
  if (form == nullptr) return zfd::kFormNotFound;
  std::unique_ptr<ztfFormOpener> opener = document->CreateFormOpener();
  if (opener == nullptr) return zbs::kNoMemory;
  ztfFieldDrill drill(opener.get(), form, field, nullptr, row);
  zbsStatus status = 0;
  std::uint16_t targetField = 0, targetRow = 0;
  ztfForm* target = drill.Resolve(&status, &targetField, &targetRow, mode);
  // The opener is needed only to resolve the target and is given up before the document shows
  // anything.
  opener.reset();
  // The status goes back unchanged, and the caller has to be ready for a null target together with
  // status 0.
  if (target == nullptr) return status;
  // Linking changes the form the user is on, so its windows are repainted and the target is not
  // brought up.
  if (mode == ztfDrill::kReferenced) {
    RepaintFormWindows(form);
    return status;
  }
  return document->ShowForm(target, targetField, targetRow);
}

AFX_BEGIN_MESSAGE_MAP(ztfFieldDelvixTarget, zafNamedTarget)
AFX_ON_COMMAND(kZfmCmdDelvix, OnDelvix)
AFX_ON_UPDATE_COMMAND_UI(kZfmCmdDelvix, OnUpdateDelvix)
AFX_END_MESSAGE_MAP()

ztfFieldDelvixTarget::ztfFieldDelvixTarget(zweEditorHost* view) : ztfFieldCommandBase("ztfFieldDelvixTarget", view) {}

bool ztfFieldDelvixTarget::CanRun(std::string* text) {
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  if (!GetFieldContext(&document, &form, &field, &row)) return false;
  zbsStatus status = 0;
  // A field without a linked source stops here, before the more specific question of which form
  // definition it leads to.
  if (GetFieldDrillInfo(&status, ztfDrill::kLinked, form, field, row) == 0 || status != 0) return false;
  std::uint16_t exists = 0;
  zfdFormDef* target = GetFieldDrillDefinition(&status, &exists, form, field, row);
  if (target == nullptr) return false;
  // The title is handed out before the flag test below, so a caller can get the name of a form
  // even when the answer is false.
  if (text != nullptr) {
    zbsString title;
    target->GetTitle(title);
    *text = title.GetText();
  }
  // A target definition with flag 0x4000 exists but cannot be gone to, so the command is disabled.
  return !target->HasFlag(0x4000);
}

void ztfFieldDelvixTarget::OnDelvix() {
  // Checked again here, because the current field may have changed since the menu item was last
  // updated.
  if (CanRun(nullptr)) (void)Run(ztfDrill::kLinked);  // a form that cannot be reached stays away
}

void ztfFieldDelvixTarget::OnUpdateDelvix(afxCmdUI* ui) { ui->Enable(CanRun(nullptr)); }

AFX_BEGIN_MESSAGE_MAP(ztfFieldDynamicLinkTarget, zafNamedTarget)
AFX_ON_COMMAND(kZfmCmdLinkField, OnLink)
AFX_ON_UPDATE_COMMAND_UI(kZfmCmdLinkField, OnUpdateLink)
AFX_END_MESSAGE_MAP()

ztfFieldDynamicLinkTarget::ztfFieldDynamicLinkTarget(zweEditorHost* view)
    : ztfFieldCommandBase("ztfFieldDynamicLinkTarget", view) {}

// Needs only a reference on the field; it looks up no target definition and leaves the text
// argument untouched.
bool ztfFieldDynamicLinkTarget::CanRun(std::string*) {
  ztfDocument* document = nullptr;
  ztfForm* form = nullptr;
  std::uint16_t field = 0, row = 0;
  if (!GetFieldContext(&document, &form, &field, &row)) return false;
  zbsStatus status = 0;
  return GetFieldDrillInfo(&status, ztfDrill::kReferenced, form, field, row) != 0 && status == 0;
}

void ztfFieldDynamicLinkTarget::OnLink() {
  if (CanRun(nullptr)) (void)Run(ztfDrill::kReferenced);  // a link that cannot be made leaves the field
}

void ztfFieldDynamicLinkTarget::OnUpdateLink(afxCmdUI* ui) { ui->Enable(CanRun(nullptr)); }

// ---------------------------------------------------------------------------
int zweFieldDrill::Run() {
  // The view must still show the form this drill was made for, as the field is read from the view
  // but resolved against that form. 0 means that the drill was not handled.
  if (m_view == nullptr || m_view->GetHostForm() != m_form || m_form == nullptr) return 0;
  ztfDocument* document = TaxDocumentOf(m_view);
  if (document == nullptr) return 0;
  std::uint16_t field = 0, row = 0;
  m_view->GetCurrentField(&field, &row);
  std::unique_ptr<ztfFormOpener> opener = document->CreateFormOpener();
  if (opener == nullptr) return 0;
  ztfFieldDrill drill(opener.get(), m_form, field, nullptr, row);
  zbsStatus status = 0;
  std::uint16_t targetField = 0, targetRow = 0;
  ztfForm* target = drill.Resolve(&status, &targetField, &targetRow, ztfDrill::kAll);
  // An opener in link mode links the form reached instead of showing it.
  const bool linking = opener->IsLinkMode();
  // The link mode had to be read before this line, since the opener is gone afterwards.
  opener.reset();
  if (target != nullptr && !linking) {
    (void)document->ShowForm(target, targetField, targetRow);  // a form that cannot show stays away
    return 1;
  }
  // The message appears only for a form that was not found, and only when the document's form set
  // flag is off. Other failures pass silently, and the drill still counts as handled.
  if (!document->HasFormSetFlag2() && status == zfd::kFormNotFound) {
    zafMessageBox box(zafLoadText(kIdsNotInThisVersion), MB_OK);
    box.DoModal();
  } else if (linking && status == 0) {
    RepaintFormWindows(m_form);  // the windows show the new link
  }
  return 1;
}

// ---------------------------------------------------------------------------
std::uint16_t GetFieldKindLabel(std::uint16_t valueType, std::uint16_t subType, std::uint32_t fieldFlags,
                                std::uint32_t secondFlags, bool editable, bool drill) {
  // The label is built in layers, each replacing the one before: first the value type, then not
  // editable, then drill, and last the flags. Only the low byte of the type counts, so 0x0105 is
  // type 5 and starts as 10549.
  constexpr std::uint16_t kNone = 10568, kDelvix = 10547, kCalculated = 10559;
  const std::uint16_t type = valueType & 0xFF;
  std::uint16_t result = kNone;
  // Types outside 1 to 21, and type 21 with a sub type other than 1 to 3, keep 10568 at this
  // stage.
  if (type >= 1 && type <= 3) result = 10548;
  else if (type == 4) result = 10551;
  else if (type == 5) result = 10549;
  else if (type == 6) result = 10550;
  else if (type == 7) result = 10552;
  else if (type == 8) result = 10553;
  else if (type == 9) result = 10554;
  else if (type >= 10 && type <= 20) result = 10555;
  else if (type == 21) result = subType == 1 ? 10556 : subType == 2 ? 10557 : subType == 3 ? 10558 : kNone;
  if (!editable) result = kCalculated;
  if (drill) result = kDelvix;
  // The first match wins, so the order is the ranking: field flags 0xA0 hold both 0x80 and 0x20
  // and give 10561, not 10562. These flags also override the calculated and drill labels set
  // above, and type 22 comes before drill. Flag 2 counts only without 0x1000: an editable type 5
  // field without drill becomes 10559 with flags 2 but stays 10549 with 0x1002.
  if ((secondFlags & 0x10) != 0) result = 10560;
  else if ((fieldFlags & 0x80) != 0) result = 10561;
  else if ((fieldFlags & 0x200) != 0) result = 10604;
  else if ((fieldFlags & 0x400) != 0) result = 10605;
  else if ((fieldFlags & 0x20) != 0) result = 10562;
  else if ((fieldFlags & 4) != 0) result = 10563;
  else if ((fieldFlags & 8) != 0) result = 10564;
  else if ((fieldFlags & 0x10) != 0) result = 10565;
  else if (type == 22) result = 10566;
  else if (drill) result = kDelvix;
  else if ((fieldFlags & 2) != 0 && (fieldFlags & 0x1000) == 0) result = kCalculated;
  if (result == kNone && drill) result = kDelvix;
  return result;
}
