/*
 * Edits a form field whose value is picked from a set of choices, through an owner-drawn drop-down
 * laid over the field. The editor binds the field's entry and owns a container window, which owns
 * the combo box and receives its notifications. The list shows descriptions while a parallel array
 * holds the keys, so the selected index leads to the text that is stored. A confirmed choice
 * passes from the container to the list's commit and on to the editor's store. The field must be
 * bound before the list is fitted and filled.
 */
#include "formviews/zweListFieldEditor.h"

#include <algorithm>
#include <new>

#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweOverride.h"
#include "foundation/alloc.h"
#include "foundation/clock.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

namespace {

constexpr COLORREF kSelectedBack = RGB(0, 0, 255);
constexpr COLORREF kSelectedText = RGB(255, 255, 255);

int Border(int metric) { return ::GetSystemMetrics(metric); }

// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  HWND parent = ::GetParent(window);
  if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// ---- the drop-down list ---------------------------------------------------------

zweFieldList::zweFieldList(zweListFieldEditor* editor, zweListContainer* container)
    : m_editor(editor), m_container(container) {}

// The window goes before the font because the combo box keeps using the font handle it was given
// for as long as it exists.
zweFieldList::~zweFieldList() {
  if (GetSafeHwnd()) DestroyWindow();
  if (m_font) ::DeleteObject(m_font);
}

void zweFieldList::ApplyFieldFont() {
  // The field's font at the window's zoom, as the renderer's text context
  // draws the printed value and the edit box shows it.
  zweFieldEditorHost* formEditor = m_editor ? m_editor->GetFormEditor() : nullptr;
  zweFormRenderer* renderer = formEditor ? formEditor->GetRenderer() : nullptr;
  HWND container = m_container ? m_container->GetSafeHwnd() : nullptr;
  HWND parent = container ? ::GetParent(container) : nullptr;
  // Leaving early keeps whatever font was there before. While there has been none at all, DrawItem
  // paints nothing.
  if (!renderer || !parent) return;
  LOGFONT logFont{};
  std::int32_t line = 0;
  HDC dc = ::GetDC(parent);
  const zbsStatus status = renderer->GetFieldEditFont(dc, &logFont, &line);
  ::ReleaseDC(parent, dc);
  if (status != 0) return;
  HFONT font = ::CreateFontIndirect(&logFont);
  if (!font) return;
  if (m_font) ::DeleteObject(m_font);
  m_font = font;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
}

// Needs the font set beforehand, since the line height measured here gives both the box height and
// m_itemHeight, which OnDropDown later uses to size the list.
zbsStatus zweFieldList::FitToField() {
  if (!GetSafeHwnd() || !m_container->GetSafeHwnd()) return zbs::kNotSupported;
  RECT r;
  const zbsStatus status = m_editor->GetFieldRect(&r);
  if (status != 0) return status;
  TEXTMETRIC tm{};
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
  ::GetTextMetrics(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int h = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
  m_itemHeight = h;
  // The box lies inside the field: as wide as the field (a box grown to the
  // right covered the field's own labels, such as "Single" beside the
  // filing-status boxes) and as tall as the choice's line, at the field's
  // top. Only a line taller than the field makes it taller, by halves above
  // and below; the list that drops down takes the room it needs.
  const int cyBorder = Border(SM_CYBORDER);
  const int needed = h + 2 * cyBorder + 4;
  RECT box{r.left, r.top, r.right, r.top + needed};
  const int excess = needed - (r.bottom - r.top);
  if (excess > 0) {
    // The odd pixel goes above the field. With a line of 16 and a border of 1, needed is 22; over
    // a field 19 high the excess is 3, so the box starts 2 above and ends 1 below, which makes 22
    // again.
    const int half = (excess + 1) / 2;
    box.top = r.top - half;
    box.bottom = r.bottom + (excess - half);
  }
  // Index -1 sets the height of the closed box's selection field, and index 0 the height shared by
  // the entries of the drop-down.
  SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h);
  SendMessage(CB_SETITEMHEIGHT, 0, h);
  m_container->MoveWindow(box, true);
  // Redrawing is off during the move so that the box is not painted halfway; the two Invalidate
  // calls below then repaint container and list together.
  SendMessage(WM_SETREDRAW, 0, 0);
  ::MoveWindow(m_hWnd, 0, 0, box.right - box.left, box.bottom - box.top, 0);
  SendMessage(WM_SETREDRAW, 1, 0);
  m_container->Invalidate(true);
  Invalidate(true);
  return zbs::kOk;
}

// Fills the list and m_keys in step, so that index i means the same choice in both; Commit depends
// on this. m_initial becomes the index that stands for the stored value, or -1 when nothing was
// selected for it.
zbsStatus zweFieldList::LoadChoices(const zbsString& valueText) {
  SendMessage(CB_RESETCONTENT);
  m_keys.clear();
  m_initial = -1;
  zbsStatus status = zbs::kOk;
  const ztfFieldChoiceView& choices = m_editor->GetEntry().GetChoices();
  bool emptyKey = false;
  std::string remembered;
  bool found = false;
  const std::uint16_t count = choices.GetCount();
  for (std::uint16_t i = 0; i < count && status == 0; ++i) {
    zbsString description, key;
    status = choices.ReadChoice(i, description, key);
    if (status != 0) break;
    if (key.GetLength() == 0) emptyKey = true;
    // The first choice whose key equals the value wins, so a repeated key further down does not
    // change the selection.
    if (!found && key == valueText.GetText()) {
      remembered = description.GetText();
      found = true;
    }
    status = zbs::Try([&] { m_keys.emplace_back(key.GetText()); });
    if (status != 0) break;
    const int added = AddString(description.GetText());
    if (added == CB_ERR || added == CB_ERRSPACE) status = zbs::kNotSupported;
  }
  // An empty value is looked up only if some choice has an empty key. Otherwise the list stays
  // without a selection, as the reset at the top left it.
  if (status == 0 && (valueText.GetLength() != 0 || emptyKey)) {
    // The remembered description is selected from the start of the list.
    const LRESULT index = found ? SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(remembered.c_str()))
                                : CB_ERR;
    m_initial = index == CB_ERR ? -1 : static_cast<int>(index);
    if (index == CB_ERR) SetCurSel(-1);
  }
  m_prefix.clear();
  return status;
}

std::string zweFieldList::GetChoiceText(int index) {
  std::string text;
  if (index < 0 || index >= GetCount()) return text;
  const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length <= 0) return text;
  // CB_GETLBTEXT writes a terminating null after the text, so the buffer is one longer than the
  // reported length and is cut back afterwards.
  text.resize(static_cast<std::size_t>(length) + 1);
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string zweFieldList::GetShownText(int index) {
  if (index >= 0 && index < GetCount()) return GetChoiceText(index);
  // A value that no choice has shows as it is stored: the field is not
  // shown empty while it holds something.
  return m_editor->GetValueText().GetText();
}

void zweFieldList::MeasureItem(MEASUREITEMSTRUCT* item) {
  // No height is known until FitToField has run, and the combo box asks for one while it is being
  // created; the size it proposes stands until then.
  if (m_itemHeight > 0) item->itemHeight = static_cast<UINT>(m_itemHeight);
}

void zweFieldList::DrawItem(DRAWITEMSTRUCT* item) {
  if (!m_font) return;
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const int index = static_cast<int>(item->itemID);
  // An entry of the opened drop-down shows its description, and so does the
  // closed box its choice's.
  const std::string text = item->rcItem.left == 0 ? GetChoiceText(index) : GetShownText(index);
  const COLORREF oldText = ::SetTextColor(dc, selected ? kSelectedText : RGB(0, 0, 0));
  const COLORREF oldBack = ::SetBkColor(dc, selected ? kSelectedBack : RGB(255, 255, 255));
  HGDIOBJ oldFont = ::SelectObject(dc, m_font);
  const int indent = item->rcItem.left == 0 ? 2 : 0;
  ::ExtTextOut(dc, item->rcItem.left + indent, item->rcItem.top, ETO_CLIPPED | ETO_OPAQUE, &item->rcItem,
               text.c_str(), static_cast<UINT>(text.size()), nullptr);
  ::SelectObject(dc, oldFont);
  if (selected && (item->itemState & ODS_FOCUS)) ::DrawFocusRect(dc, &item->rcItem);
  if (selected) {
    ::SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
  }
}

bool zweFieldList::AskOverride() {
  zafMessageBox box(zafLoadText(kZweOverrideCalculatedList), MB_YESNO | MB_ICONQUESTION);
  return box.DoModal() == IDYES;
}

// Returns 1 when the caller may go on and 0 when the choice was refused. With a status pointer a
// failed or rejected store also gives 0; without one the result is 1 even then, and the outcome
// must be read from m_stored. Having no selection counts as nothing to store, not as a failure.
int zweFieldList::Commit(zbsStatus* status, bool ask) {
  if (status) *status = 0;
  const int selection = GetCurSel();
  if (selection < 0 || static_cast<std::size_t>(selection) >= m_keys.size()) return 1;
  const std::string key = m_keys[static_cast<std::size_t>(selection)];
  ztfValueEntry& entry = m_editor->GetEntry();
  // The question is put only when a field that cannot be entered had a recognised choice and a
  // different one was picked. Picking the same entry again therefore changes nothing and asks
  // nothing.
  if (ask && !entry.IsEnterable() && m_initial >= 0 && selection != m_initial) {
    if (!AskOverride()) return 0;
    SetCurSel(selection);
    entry.GetBinding().SetOverride(true);
  }
  // The entry is asked afresh because the override set just above can change the answer. A field
  // that still takes no input is left alone and does not hold up the caller.
  if (!entry.IsEnterable()) return 1;
  int code = 0;
  const zbsStatus stored = m_editor->StoreText(key, &code);
  m_stored = stored == 0 && code == 0;
  if (m_stored) m_editor->SetDirty(false);
  if (status) {
    *status = stored;
    return stored == 0 && code == 0 ? 1 : 0;
  }
  return 1;
}

// Widens the container and sizes the drop-down before it shows. The selection and the container's
// rectangle are saved first, because CloseUp uses both to undo what happens while the list is
// open.
void zweFieldList::OnDropDown() {
  m_container->SaveSelection(GetCurSel());
  HWND container = m_container->GetSafeHwnd();
  HWND form = container ? ::GetParent(container) : nullptr;
  if (!form) return;
  // The widest description in the list's font.
  int widest = 0;
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(i));
    if (length <= 0) continue;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(length), &size);
    widest = std::max(widest, static_cast<int>(size.cx) + 12);
  }
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);

  RECT screen;
  ::GetWindowRect(container, &screen);
  const int containerHeight = screen.bottom - screen.top;
  const int itemHeight = std::max(1, m_itemHeight);
  // The list is cut by whole lines until it is below the larger of the two spaces, above or below
  // the box. For 50 lines of 16 and a container 22 high, full is 800 + 1 + 22 + 2 = 825; on a
  // screen 768 high with the box ending at 668 the room is 668, so ten lines go and the height is
  // 665. The loop's second test stops it from shrinking the list to the container's own height.
  const int full = count * itemHeight + Border(SM_CYBORDER) + containerHeight + 2;
  const int room = std::max(static_cast<int>(Border(SM_CYSCREEN) - screen.bottom), static_cast<int>(screen.bottom));
  int height = full;
  while (height >= room && height - itemHeight > containerHeight) height -= itemHeight;
  const bool scrolls = height < full;
  int width = std::max(static_cast<int>(screen.right - screen.left),
                       widest + 2 * Border(SM_CXBORDER) + Border(SM_CXVSCROLL) + 6);
  // A shortened list needs a scroll bar, so its width is added to keep the widest description
  // readable.
  if (scrolls) width += Border(SM_CXVSCROLL);

  const RECT before = RectInParent(container);
  m_container->RememberRect(before);
  RECT wide{before.left, before.top, before.left + width, before.bottom};
  RECT formClient;
  ::GetClientRect(form, &formClient);
  // For a box from 300 to 400 that needs a width of 180 in a form 450 wide, the right edge would
  // fall at 480, so the box runs from 220 to 400 instead.
  if (wide.right > formClient.right) {
    // Grow to the left: the right edge stays where it was.
    wide.right = before.right;
    wide.left = before.right - width;
  }
  m_container->MoveWindow(wide, true);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ValidateRect(form, &wide);
}

void zweFieldList::OnCloseUp() { m_container->CloseUp(); }

void zweFieldList::OnSelEndOk() {
  // Commit has several exits that never touch m_stored. Without this reset, the success of an
  // earlier choice would make a refused one look stored.
  m_stored = false;
  (void)Commit(nullptr, true);  // a refusal keeps the saved selection for the close
  if (m_stored) m_container->KeepSelection();
}

// Returns false only when the user declines the override. A store that fails or is rejected still
// returns true and leaves the selection and the dirty mark as they were.
bool zweFieldList::ClearField() {
  ztfValueEntry& entry = m_editor->GetEntry();
  if (!entry.IsEnterable()) {
    if (!AskOverride()) return false;
    entry.GetBinding().SetOverride(true);
  }
  int code = 0;
  if (m_editor->StoreText("", &code) != 0 || code != 0) return true;
  m_editor->SetDirty(false);
  SetCurSel(-1);
  Invalidate(true);
  if (IsDropped()) {
    m_container->SendMessage(WM_COMMAND, MAKEWPARAM(kZweFieldListId, CBN_SELENDOK),
                             reinterpret_cast<LPARAM>(m_hWnd));
    SendMessage(CB_SHOWDROPDOWN, 0);
  }
  return true;
}

// Returns true when the key is used up and must not reach the combo box. The form window is the
// container's parent, two levels above the list, and answers non-zero for a key it handled.
bool zweFieldList::OnKeyDown(UINT key) {
  HWND container = m_container->GetSafeHwnd();
  HWND form = container ? ::GetParent(container) : nullptr;
  auto toView = [&]() { return form && ::SendMessage(form, kZweMsgFieldKey, key, 0) != 0; };
  if (key == VK_DELETE) {
    (void)ClearField();
    return false;
  }
  if (IsDropped()) {
    switch (key) {
      case VK_TAB:
      case VK_LEFT:
      case VK_RIGHT: return toView();
      case VK_RETURN: {
        // The list's own Enter confirms the highlighted choice
        // (CBN_SELENDOK to the container) and closes the drop-down.
        Default();
        (void)toView();
        return true;
      }
      // While the list is open, Up, Down and the remaining keys belong to it, so they move the
      // highlight and not the form's current field.
      default: return false;
    }
  }
  // Closed: Up, Down and every other key go to the view first.
  return toView();
}

// Letters typed quickly build up a prefix: "s" then "i" looks for "si", while after a pause "i"
// starts a new search. The search begins below the current entry and wraps round, so repeating a
// first letter after a pause steps through the entries that share it. The result is only marked
// dirty here and is stored by the editor's Commit.
void zweFieldList::OnTypedCharacter(char c) {
  const DWORD now = zbsGetTickCount();
  if (now - m_lastTick >= m_prefixTimeout) m_prefix.clear();
  m_lastTick = now;
  m_prefix.push_back(c);
  SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(GetCurSel()), reinterpret_cast<LPARAM>(m_prefix.c_str()));
  m_editor->SetDirty(true);
}

LRESULT zweFieldList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (OnKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_CHAR:
      // Printable characters end here, because the combo box's own first-letter search would
      // otherwise move the selection a second time.
      if (wParam >= 0x20 && wParam < 0x7F) {
        OnTypedCharacter(static_cast<char>(wParam));
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      // The first click may have left the mouse captured by the list; the capture is given up
      // before activation can move the focus or open another window.
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      (void)m_editor->Activate();  // a field that cannot be edited keeps its value
      return 0;
    case WM_RBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(&p);
      m_editor->ShowContextMenu(p.x, p.y);
      return 0;
    }
    // Swallowed because default handling of this message would raise a second context menu request
    // after the one served on the press.
    case WM_RBUTTONUP: return 0;
    // Asking for all keys keeps a dialog's keyboard handling from taking Tab, Enter and the arrows
    // before OnKeyDown sees them.
    case WM_GETDLGCODE: return afxComboBox::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    default: break;
  }
  return afxComboBox::WindowProc(message, wParam, lParam);
}

// ---- the container ----------------------------------------------------------------

zweListContainer::~zweListContainer() {
  // The windows are destroyed while m_list still exists, since messages sent during the
  // destruction are passed to it.
  if (GetSafeHwnd()) DestroyWindow();
}

zbsStatus zweListContainer::CreateContainer(HWND parent) {
  RECT r{0, 0, 0, 0};
  // The list is made inside this call, by the WM_CREATE handler, whose -1 makes the creation fail.
  // A null list afterwards is therefore reported as lack of memory.
  if (!CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPCHILDREN, r, parent, kZweListContainerId))
    return m_list ? zbs::kNotSupported : zbs::kNoMemory;
  return m_list && m_list->GetSafeHwnd() ? zbs::kOk : zbs::kNotSupported;
}

// Undoes the drop-down: the saved selection returns unless a stored choice asked to be kept, and
// restoring is switched on again for the next opening. An empty saved rectangle means there is no
// widening to take back.
void zweListContainer::CloseUp() {
  zweFieldList* list = m_list.get();
  if (!list) return;
  if (m_restore) list->SetCurSel(m_saved);
  m_restore = 1;
  if (m_savedRect.right > m_savedRect.left) {
    MoveWindow(m_savedRect, true);
    m_savedRect = RECT{0, 0, 0, 0};
  }
  RECT client;
  GetClientRect(&client);
  ::MoveWindow(list->GetSafeHwnd(), 0, 0, client.right, client.bottom, 1);
  Invalidate(true);
}

LRESULT zweListContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      m_list = zbs::New<zweFieldList>(nullptr, m_editor, this);
      if (!m_list) return -1;
      RECT r{0, 0, 0, 0};
      // Without a sort style the entries keep the order in which they were added, which is what
      // keeps them in line with m_keys. CBS_HASSTRINGS makes the owner-drawn box hold the texts,
      // so reading and searching them by message works.
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS |
                          CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
      if (!m_list->CreateEx(0, "ComboBox", "", style, r, m_hWnd, kZweFieldListId)) return -1;
      return 0;
    }
    case WM_SETFOCUS:
      if (m_list && m_list->GetSafeHwnd()) ::SetFocus(m_list->GetSafeHwnd());
      return 0;
    case WM_COMMAND:
      if (m_list && LOWORD(wParam) == kZweFieldListId) {
        switch (HIWORD(wParam)) {
          case CBN_DROPDOWN: m_list->OnDropDown(); return 0;
          case CBN_CLOSEUP: m_list->OnCloseUp(); return 0;
          case CBN_SELENDOK: m_list->OnSelEndOk(); return 0;
          default: return 0;
        }
      }
      break;
    default: break;
  }
  return afxWnd::WindowProc(message, wParam, lParam);
}

// ---- the editor ---------------------------------------------------------------------

zweListFieldEditor::zweListFieldEditor(zweFieldEditorHost* formEditor) : zweFieldEditor(formEditor) {}

// The container goes first, while the rest of the editor is still whole, because the list holds a
// pointer back to it.
zweListFieldEditor::~zweListFieldEditor() { m_container.reset(); }

zbsStatus zweListFieldEditor::CreateWindows(afxWnd* parent) {
  m_container = zbs::New<zweListContainer>(nullptr, this);
  if (!m_container) return zbs::kNoMemory;
  return m_container->CreateContainer(parent ? parent->GetSafeHwnd() : nullptr);
}

afxWnd* zweListFieldEditor::GetFocusWindow() { return GetList(); }

zbsStatus zweListFieldEditor::BindEntry(zbsString& text) {
  // A table's locator takes precedence over the form editor's; with neither, the field cannot be
  // reached and binding is refused.
  ztfFieldLocator* locator = m_table ? m_table : (m_formEditor ? &m_formEditor->GetLocator() : nullptr);
  if (!locator) return zbs::kNotSupported;
  return m_entry.Bind(text, locator, m_field, m_row);
}

// The order matters: binding supplies the value and the choices, fitting needs the bound field's
// rectangle, and loading selects the entry for m_text. A field without choices is refused before
// anything is laid out.
zbsStatus zweListFieldEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  Bind(table, nullptr, field, row);
  m_dirty = 0;
  zbsStatus status = BindEntry(m_text);
  if (status != 0) return status;
  zweFieldList* list = GetList();
  if (!m_entry.HasChoices() || !list || !list->GetSafeHwnd()) return zbs::kNotSupported;
  if (m_needsFit) {
    status = Relayout(true);
  } else {
    // The font must be there before FitToField measures it, and is made only once while no new
    // layout is due.
    if (!list->GetFont()) list->ApplyFieldFont();
    status = list->FitToField();
  }
  if (status != 0) return status;
  return list->LoadChoices(m_text);
}

void zweListFieldEditor::Show(bool show) {
  zweFieldList* list = GetList();
  if (list && list->GetSafeHwnd()) list->ShowWindow(show ? SW_SHOW : SW_HIDE);
  if (m_container && m_container->GetSafeHwnd()) m_container->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// With no open field there is no rectangle to fit, so the work is only noted in m_needsFit and
// done by the next OpenOnField. The note stays if fitting fails, so it is tried again.
zbsStatus zweListFieldEditor::Relayout(bool isOpen) {
  if (!isOpen || m_field == 0) {
    m_needsFit = 1;
    return zbs::kOk;
  }
  zweFieldList* list = GetList();
  if (!list) return zbs::kNotSupported;
  list->ApplyFieldFont();
  const zbsStatus status = list->FitToField();
  if (status == 0) m_needsFit = 0;
  return status;
}

zbsStatus zweListFieldEditor::GetFieldRect(RECT* rect) {
  HWND parent = m_container ? ::GetParent(m_container->GetSafeHwnd()) : nullptr;
  return GetRendererFieldRect(parent, rect);
}

int zweListFieldEditor::Commit(zbsStatus* status) {
  *status = 0;
  zweFieldList* list = GetList();
  // Only a changed selection is written. The override question is not asked on this path, so a
  // field that takes no input is passed over silently.
  if (m_dirty && list && list->GetCurSel() >= 0) return list->Commit(status, false);
  return 1;
}

// Puts the new text through the entry's own replacement rules, applies the resulting edit to a
// copy and stores that copy. m_text takes the result last, so a failed or rejected store does not
// put the refused text there.
zbsStatus zweListFieldEditor::StoreText(const std::string& text, int* code) {
  *code = 0;
  ztfEditAction action;
  zbsStatus status = 0;
  zbsString inserted(&status, text.c_str());
  if (status != 0) return status;
  status = m_entry.Replace(m_text, 0, m_text.GetLength(), inserted, action);
  if (status != 0) return status;
  zbsString result;
  if ((status = result.SetText(m_text.GetText(), m_text.GetLength())) != 0) return status;
  if (action.apply) {
    if ((status = result.DeleteRange(action.start, action.end)) != 0) return status;
    if ((status = result.Insert(action.replacement, action.start)) != 0) return status;
  }
  status = m_entry.Store(result, code);
  if (status != 0) return status;
  // Code 5 is treated as accepted: callers see 0, and m_text is updated as after a plain success.
  if (*code == 5) *code = 0;
  if (*code == 0) status = m_text.SetText(result.GetText(), result.GetLength());
  return status;
}

// Binds again into a separate text so the old and new values can be compared. If neither value nor
// keys changed, the list is left alone and a pending selection survives; otherwise it is refilled
// here, which is why reload stays false.
zbsStatus zweListFieldEditor::CheckAfterCalculation(bool* reload) {
  *reload = false;
  if (m_field == 0) return zbs::kOk;
  const std::uint16_t dirty = m_dirty;
  zweFieldList* list = GetList();
  zbsString text;
  const zbsStatus status = BindEntry(text);
  m_dirty = dirty;
  if (status != 0) return status;
  bool changed = !(text == m_text);
  if (list && !changed) {
    const ztfFieldChoiceView& choices = m_entry.GetChoices();
    // Comparing the counts first also keeps the loop below inside the list's key array.
    changed = choices.GetCount() != list->GetKeys().size();
    for (std::uint16_t i = 0; !changed && i < choices.GetCount(); ++i)
      changed = choices.GetChoices()[i].value != list->GetKeys()[i];
  }
  if (!changed) return zbs::kOk;
  if (zbsStatus s = m_text.SetText(text.GetText(), text.GetLength()); s != 0) return s;
  return list ? list->LoadChoices(m_text) : zbs::kOk;
}

bool zweListFieldEditor::IsOverridable() { return zweIsOverridable(m_entry); }

bool zweListFieldEditor::IsOverridden() { return m_entry.GetBinding().IsOverridden(); }

// Switching the override off stores an empty text and drops the pending choice if that succeeds.
// The list is then reloaded whatever the outcome, so that its selection follows m_text again.
void zweListFieldEditor::SetOverride(bool on) {
  m_entry.GetBinding().SetOverride(on);
  if (on) {
    m_dirty = 1;  // the shown choice is stored with the mark when the editor closes
    return;
  }
  int code = 0;
  if (StoreText("", &code) == 0) m_dirty = 0;
  // a list that cannot be loaded shows no choices; the value stays
  if (zweFieldList* list = GetList()) (void)list->LoadChoices(m_text);
}
