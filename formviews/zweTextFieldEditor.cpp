/*
 * Edits one form field at a time in an edit box laid over it, with at most one side button beside
 * the box. CreateWindows makes the box and its buttons once; OpenOnField then moves the box from
 * field to field: it binds m_entry, reads the entry span, fits the box and loads the text. Show
 * picks the button from that state, so it has to come after, and Commit hands the text on through
 * the box. Box and button look up each other's position through the editor to share one grey strip
 * along the right and bottom.
 */
#include "formviews/zweTextFieldEditor.h"

#include <algorithm>
#include <new>

#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfAllocationCmdTarget.h"
#include "formviews/zweDLTHandler.h"
#include "formviews/zweFormRenderer.h"
#include "formviews/zweEditorHost.h"
#include "formviews/zweOverride.h"
#include "foundation/alloc.h"
#include "platform/winres/wrimages.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdFlyover.h"

namespace {

constexpr UINT kDetailsImage = 10001;
constexpr UINT kDelvixImage = 10002;
constexpr UINT kAllocationImage = 10010;
constexpr std::uint16_t kDetailsTip = 10607;
constexpr std::uint16_t kDelvixTip = 10608;
constexpr std::uint16_t kAllocationTip = 10610;
constexpr std::uint16_t kNoTip = 0xFFFF;
constexpr std::uint16_t kDetailsSpan = 4;  // the least entry span that takes details

void FillLine(HDC dc, int left, int top, int right, int bottom, int colour) {
  RECT r{left, top, right, bottom};
  ::FillRect(dc, &r, ::GetSysColorBrush(colour));
}

}  // namespace

zweSideButtonKind zweChooseSideButton(const zweSideButtonFacts& facts) {
  // The allocation button comes first and does not depend on iconButtons. An allocatable field
  // that fails here gets no button at all from the next line.
  if (facts.allocationOn && facts.allocatable) return zweSideButtonKind::kAllocation;
  if (!facts.iconButtons || facts.allocatable) return zweSideButtonKind::kNone;
  const bool q = facts.delvixSource && !facts.suppressDetails;
  // A field that may take details gets the details button with a span of 4 and none with a span of
  // 3. Where both q and d hold, the Delvix button wins, unless the field allows allocation: then
  // the details button is tried instead.
  const bool d = facts.mayTakeDetails && facts.entrySpan >= kDetailsSpan;
  if (q && !facts.allocationAllowed) return zweSideButtonKind::kDelvix;
  if (d && !facts.supportingForm) return zweSideButtonKind::kDetails;
  return zweSideButtonKind::kNone;
}

zweSideButtonKind zweChooseDisplaySideButton(const zweDisplayButtonFacts& facts) {
  zweSideButtonKind kind = zweSideButtonKind::kNone;
  if (facts.iconButtons) {
    // With icon buttons on, a details total comes first. Otherwise a field without a Delvix source
    // shows details if it may take them outside a supporting form, and one with a source shows the
    // split button on a split statement and the Delvix button elsewhere.
    if (facts.detailsTotal) kind = zweSideButtonKind::kDetails;
    else if (!facts.delvixSource)
      kind = facts.mayTakeDetails && !facts.supportingForm ? zweSideButtonKind::kDetails : zweSideButtonKind::kNone;
    else kind = facts.splitStatement ? zweSideButtonKind::kSplit : zweSideButtonKind::kDelvix;
  }
  // Reached with icon buttons off as well, so a split statement has its button regardless of that
  // setting; a field that may take details gets it here only while allocation is on and the field
  // is allocatable.
  if (kind == zweSideButtonKind::kNone &&
      (facts.splitStatement || (facts.mayTakeDetails && facts.allocationOn && facts.allocatable)))
    kind = zweSideButtonKind::kSplit;
  return kind;
}

// ---- side buttons ------------------------------------------------------------------

zweFieldSideButton::~zweFieldSideButton() {
  if (m_image) ::DeleteObject(m_image);
  if (GetSafeHwnd()) DestroyWindow();
}

bool zweFieldSideButton::CreateButton(const char* caption, UINT id, afxWnd* parent) {
  RECT none{0, 0, 0, 0};
  // The window is made empty and hidden; in the editor PlaceSideButton gives it its size and
  // ShowSideButton makes it visible. Its id is the command a click sends to the parent.
  if (!CreateEx(0, "BUTTON", caption, WS_CHILD | BS_OWNERDRAW, none, parent ? parent->GetSafeHwnd() : nullptr, id))
    return false;
  m_image = ::LoadBitmap(afxGetResourceHandle(), zbsResName(static_cast<std::uint16_t>(m_imageId)));
  if (m_tipId != kNoTip) AddFlyoverTool(m_hWnd, m_tipId, nullptr, kZwdAnyTool, kZwdTipWrap, nullptr, 500, nullptr, nullptr);
  return true;
}

void zweFieldSideButton::DrawFace(HDC dc, int x, int y, int width, int height, bool pressed) {
  const int r = x + width, b = y + height;
  // A raised face has light lines at the top and left and dark ones at the bottom and right, two
  // deep; pressed, the dark ones go to the top and left. The order of the fills matters at the
  // corners: the bottom and right lines come later and take the shared pixels.
  const int outerTL = pressed ? COLOR_BTNTEXT : COLOR_BTNFACE;
  const int innerTL = pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  const int innerBR = pressed ? COLOR_BTNFACE : COLOR_BTNSHADOW;
  const int outerBR = pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT;
  FillLine(dc, x, y, r, y + 1, outerTL);
  FillLine(dc, x, y, x + 1, b, outerTL);
  FillLine(dc, x + 1, y + 1, r - 1, y + 2, innerTL);
  FillLine(dc, x + 1, y + 1, x + 2, b - 1, innerTL);
  FillLine(dc, x + 1, b - 2, r - 1, b - 1, innerBR);
  FillLine(dc, r - 2, y + 1, r - 1, b - 1, innerBR);
  FillLine(dc, x, b - 1, r, b, outerBR);
  FillLine(dc, r - 1, y, r, b, outerBR);
  FillLine(dc, x + 2, y + 2, r - 2, b - 2, COLOR_BTNFACE);
  // The picture loses two pixels on each side to the bevel, so a face 20 wide leaves 16; pressed,
  // it moves one pixel right and down with its size unchanged.
  const int shift = pressed ? 1 : 0;
  DrawImage(dc, x + 2 + shift, y + 2 + shift, r - 2 + shift, b - 2 + shift);
}

void zweFieldSideButton::DrawImage(HDC dc, int left, int top, int right, int bottom) {
  const int w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return;
  BITMAP info{};
  if (!m_image || ::GetObject(m_image, sizeof info, &info) == 0) {
    // Without its picture the button shows its letter.
    char caption[8] = {};
    ::GetWindowText(m_hWnd, caption, sizeof caption);
    RECT r{left, top, right, bottom};
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF colour = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawText(dc, caption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetTextColor(dc, colour);
    ::SetBkMode(dc, mode);
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ old = ::SelectObject(memory, m_image);
  // A picture that fits is centred unscaled: 12 by 10 in a room of 16 by 16 lands 2 right and 3
  // down. One too wide or too high is stretched to the room, which may change its proportions.
  if (info.bmWidth <= w && info.bmHeight <= h) {
    ::BitBlt(dc, left + (w - info.bmWidth) / 2, top + (h - info.bmHeight) / 2, info.bmWidth, info.bmHeight, memory, 0,
             0, SRCCOPY);
  } else {
    ::StretchBlt(dc, left, top, w, h, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void zweFieldSideButton::DrawItem(DRAWITEMSTRUCT* item) {
  const RECT& r = item->rcItem;
  DrawFace(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, (item->itemState & ODS_SELECTED) != 0);
}

void zweEditSideButton::DrawItem(DRAWITEMSTRUCT* item) {
  const RECT& r = item->rcItem;
  // The frame is one pixel larger than the item at the right and bottom, so only its top and left
  // lines fall inside; the face fills the rest from one pixel in.
  RECT frame{r.left, r.top, r.right + 1, r.bottom + 1};
  ::FrameRect(item->hDC, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  DrawFace(item->hDC, r.left + 1, r.top + 1, r.right - r.left - 1, r.bottom - r.top - 1,
           (item->itemState & ODS_SELECTED) != 0);
}

// Takes the widths from the edit box, so that button and box carry strips of one size. The placed
// rectangle must be in the parent's coordinates, as the box is mapped to them before the button's
// left edge is compared with the box's middle. Answers false, with the outputs untouched, when the
// box, the button or the parent has no window.
bool zweEditSideButton::GetStrips(const RECT& placed, int* right, int* bottom, bool* onRight) const {
  zweFieldEdit* edit = m_editor ? m_editor->GetEdit() : nullptr;
  HWND box = edit ? edit->GetSafeHwnd() : nullptr;
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (!box || !parent) return false;
  RECT r;
  ::GetWindowRect(box, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  *right = edit->GetRightBorder();
  *bottom = edit->GetBottomBorder();
  *onRight = placed.left >= r.left + (r.right - r.left) / 2;
  return true;
}

LRESULT zweEditSideButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      const LRESULT result = zweFieldSideButton::WindowProc(message, wParam, lParam);
      int right = 0, bottom = 0;
      bool onRight = false;
      // The parameter points to a RECT or to NCCALCSIZE_PARAMS, which begins with the window
      // rectangle, so one cast serves both forms. What is cut off here stays outside the client
      // area and is what PaintStrips fills.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r && GetStrips(*r, &right, &bottom, &onRight)) {
        if (onRight) r->right = std::max(r->left, r->right - right);
        r->bottom = std::max(r->top, r->bottom - bottom);
      }
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = zweFieldSideButton::WindowProc(message, wParam, lParam);
      PaintStrips();
      return result;
    }
    default: break;
  }
  return zweFieldSideButton::WindowProc(message, wParam, lParam);
}

void zweEditSideButton::PaintStrips() {
  RECT placed;
  ::GetWindowRect(m_hWnd, &placed);
  const int w = placed.right - placed.left, h = placed.bottom - placed.top;
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&placed), 2);
  int right = 0, bottom = 0;
  bool onRight = false;
  if (!GetStrips(placed, &right, &bottom, &onRight)) return;
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  auto* grey = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  if (onRight) {
    RECT strip{w - right, right, w, h};
    ::FillRect(dc, &strip, grey);
  }
  // Right of the box the bottom strip begins at 0 and joins the strip of the box; at the left it
  // is the outermost piece and starts indented.
  RECT strip{onRight ? 0 : bottom, h - bottom, w, h};
  ::FillRect(dc, &strip, grey);
  ::ReleaseDC(m_hWnd, dc);
}

// ---- the edit box ------------------------------------------------------------------

zweFieldEdit::zweFieldEdit(zweTextFieldEditor* editor)
    : m_editor(editor),
      m_rightBorder(::GetSystemMetrics(SM_CXFRAME) - 1),
      m_bottomBorder(::GetSystemMetrics(SM_CYFRAME) - 1),
      m_rightInset(m_rightBorder),
      m_bottomInset(m_bottomBorder) {}

zweFieldEdit::~zweFieldEdit() {
  if (GetSafeHwnd()) DestroyWindow();
}

ztfValueEntry* zweFieldEdit::GetValueEntry() { return m_editor ? &m_editor->GetValueEntry() : nullptr; }

LRESULT zweFieldEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Escape takes back what was typed into the field before the form
      // window hears of it; in a field left as it was it goes on there.
      if (wParam == VK_ESCAPE && ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 &&
          ::GetKeyState(VK_MENU) >= 0 && RevertEdit())
        return 0;
      // The form window sees every key first.
      if (HWND parent = ::GetParent(m_hWnd)) {
        if (::SendMessage(parent, kZweMsgFieldKey, wParam, lParam)) return 0;
        // A plain Tab or Enter the form window did not take had the field's
        // commit refused or told about: its message stays shown (the edit
        // itself does nothing with these keys, and every other key takes
        // the message away).
        if ((wParam == VK_TAB || wParam == VK_RETURN) && ::GetKeyState(VK_CONTROL) >= 0 &&
            ::GetKeyState(VK_MENU) >= 0)
          return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (::GetCapture()) ::ReleaseCapture();
      if (m_editor) (void)m_editor->Activate();  // a field without a drill stays as it is
      return 0;
    case WM_RBUTTONDOWN: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(m_hWnd, &at);
      if (m_editor) m_editor->ShowContextMenu(at.x, at.y);
      return 0;
    }
    // DLGC_WANTALLKEYS makes a dialog's key handling leave Tab, Enter and Escape to this box,
    // which the WM_KEYDOWN case above relies on.
    case WM_GETDLGCODE: return zweEditControl::WindowProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_NCCALCSIZE: {
      const LRESULT result = zweEditControl::WindowProc(message, wParam, lParam);
      // The insets come off after the control has taken its own border; in a box smaller than the
      // insets the rectangle collapses to zero size rather than turning negative.
      if (auto* r = reinterpret_cast<RECT*>(lParam)) {
        r->left += m_leftInset;
        r->top += m_topInset;
        r->right -= m_rightInset;
        r->bottom -= m_bottomInset;
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
      }
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = zweEditControl::WindowProc(message, wParam, lParam);
      PaintStrips();
      return result;
    }
    default: break;
  }
  return zweEditControl::WindowProc(message, wParam, lParam);
}

void zweFieldEdit::PaintStrips() {
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const zweSideButtonKind shown = m_editor ? m_editor->GetShownButton() : zweSideButtonKind::kNone;
  // The side button carries part of the strip: with one at the right, the box leaves out its right
  // strip; with one at the left, its bottom strip starts at 0 to meet the button's.
  bool buttonRight = false, buttonLeft = false;
  if (shown != zweSideButtonKind::kNone) {
    RECT button;
    zweFieldSideButton* side = m_editor->GetSideButton(shown);
    if (side && side->GetSafeHwnd()) {
      ::GetWindowRect(side->GetSafeHwnd(), &button);
      buttonRight = button.left >= r.left + w / 2;
      buttonLeft = !buttonRight;
    }
  }
  auto* grey = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  if (!buttonRight) {
    RECT strip{w - m_rightBorder, m_rightBorder, w, h};
    ::FillRect(dc, &strip, grey);
  }
  RECT bottom{buttonLeft ? 0 : m_bottomBorder, h - m_bottomBorder, w, h};
  ::FillRect(dc, &bottom, grey);
  ::ReleaseDC(m_hWnd, dc);
}

zbsStatus zweFieldEdit::ApplyFieldFont() {
  zweFieldEditorHost* formEditor = m_editor ? m_editor->GetFormEditor() : nullptr;
  zweFormRenderer* renderer = formEditor ? formEditor->GetRenderer() : nullptr;
  HWND parent = GetSafeHwnd() ? ::GetParent(m_hWnd) : nullptr;
  if (!renderer || !parent) return zbs::kNotSupported;
  LOGFONT logFont{};
  std::int32_t line = 0;
  HDC dc = ::GetDC(parent);
  zbsStatus status = renderer->GetFieldEditFont(dc, &logFont, &line);
  ::ReleaseDC(parent, dc);
  if (status != 0) return status;
  auto font = zbs::New<afxFont>(nullptr);
  if (!font || !font->CreateFontIndirect(&logFont)) return zbs::kNoMemory;
  // The control gets the new font while the old one is still held in m_font; the old font may go
  // only once the control has stopped using it, and a failure above leaves it in place.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), 1);
  HDC own = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(own, font->GetSafeHandle());
  ::GetTextMetrics(own, &m_metrics);
  ::SelectObject(own, old);
  ::ReleaseDC(m_hWnd, own);
  m_font = std::move(font);  // the previous font goes now
  m_lineWidth = line;
  return zbs::kOk;
}

zbsStatus zweFieldEdit::FitToField() {
  RECT r;
  zbsStatus status = m_editor ? m_editor->GetFieldRect(&r) : zbs::kNotSupported;
  if (status != 0) return status;
  // The box lies on the field's own rectangle, its borders inside it: a
  // box grown past it covered the next field or ran off the form. Only a
  // font taller than the field (a field drawn smaller than its text) makes
  // it taller, by halves above and below.
  RECT box = r;
  // A field 20 high with 25 needed has an excess of 5: half is 3, so the top goes up 3 and the
  // bottom down 2. The metrics are those ApplyFieldFont stored, so that has to run first.
  const int needed = m_metrics.tmHeight + m_metrics.tmInternalLeading;
  const int excess = needed - (r.bottom - r.top);
  if (excess > 0) {
    const int half = (excess + 1) / 2;
    box.top -= half;
    box.bottom += excess - half;
  }
  MoveWindow(box, true);
  return zbs::kOk;
}

// ---- the editor --------------------------------------------------------------------

zweTextFieldEditor::zweTextFieldEditor(zweFieldEditorHost* formEditor) : zweFieldEditor(formEditor) {}

zweTextFieldEditor::~zweTextFieldEditor() {
  // The windows go while the editor is still whole, because they can call back into it while being
  // destroyed; the buttons go first, as they look for the box.
  m_details.reset();
  m_delvix.reset();
  m_allocation.reset();
  m_edit.reset();
}

std::unique_ptr<zweFieldEdit> zweTextFieldEditor::CreateEditWindow() { return zbs::New<zweFieldEdit>(nullptr, this); }

zbsStatus zweTextFieldEditor::CreateWindows(afxWnd* parent) {
  // Works once per editor: whatever an earlier call made, even one that failed halfway, makes a
  // second call answer kNotSupported.
  if (m_edit || m_details || m_delvix || m_allocation) return zbs::kNotSupported;
  m_edit = CreateEditWindow();
  m_details = zbs::New<zweEditSideButton>(nullptr, this, kDetailsImage, kDetailsTip);
  m_delvix = zbs::New<zweEditSideButton>(nullptr, this, kDelvixImage, kDelvixTip);
  m_allocation = zbs::New<zweEditSideButton>(nullptr, this, kAllocationImage, kAllocationTip);
  if (!m_edit || !m_details || !m_delvix || !m_allocation) return zbs::kNoMemory;
  RECT none{0, 0, 0, 0};
  if (!m_edit->CreateEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, none,
                        parent ? parent->GetSafeHwnd() : nullptr, kZweTextEditorId))
    return zbs::kNotSupported;
  if (!m_details->CreateButton("I", kZweCmdDetails, parent) || !m_delvix->CreateButton("Q", kZweCmdDelvix, parent) ||
      !m_allocation->CreateButton("T", kZweCmdAllocation, parent))
    return zbs::kNotSupported;
  return zbs::kOk;
}

zbsStatus zweTextFieldEditor::OpenOnField(ztfTableCellLocator* table, std::uint16_t field, std::uint16_t row) {
  if (!m_edit || !m_edit->GetSafeHwnd() || !m_formEditor) return zbs::kNotSupported;
  // Order matters from here: field and row are bound before ReadEntrySpan uses them, and the text
  // is put in only when the box has its font and size. An error returns early with the binding
  // already changed.
  Bind(table, nullptr, field, row);
  zbsString text;
  zbsStatus status = m_entry.Bind(text, &m_formEditor->GetLocator(), field, row);
  if (status != 0) return status;
  status = ReadEntrySpan(&m_entrySpan);
  if (status != 0) return status;
  // A Relayout asked for while the editor was closed is made up now, with a new font; otherwise
  // the font of an earlier open serves and only position and size change.
  if (m_needsFit) {
    status = Relayout(true);
  } else {
    if (!m_edit->GetFieldFont()) status = m_edit->ApplyFieldFont();
    if (status == 0) status = m_edit->FitToField();
  }
  if (status != 0) return status;
  m_edit->SetText(text.GetText(), 0, -1);
  m_edit->SetMargins(1, 1);
  // Sent for entries without a limit too: the box is reused and would otherwise keep the limit of
  // the field before.
  m_edit->LimitText(m_entry.HasLimit() ? m_entry.GetLimit() : 0);
  return zbs::kOk;
}

zbsStatus zweTextFieldEditor::CheckAfterCalculation(bool* reload) {
  *reload = false;
  if (m_field == 0 || !m_edit || !m_edit->GetSafeHwnd() || !m_formEditor) return zbs::kOk;
  // Bound as the open bound it.
  zbsString text;
  const zbsStatus status = m_entry.Bind(text, &m_formEditor->GetLocator(), m_field, m_row);
  if (status != 0) return status;
  const auto ask = [](const std::string& question) { return zweAskCalcQuestion(question); };
  // The decision compares the text in the box with the newly bound one. A reload is only reported
  // through the flag and is left to the caller; keep leaves the box alone.
  switch (zweDecideAfterCalculation(m_entry.IsEnterable(), IsModified(), zweIsOverridable(m_entry),
                                    m_edit->GetWindowText(), text.GetText(), ask)) {
    case zweAfterCalc::kKeep: break;
    case zweAfterCalc::kReload: *reload = true; break;
    // The typed text stays and is stored with the mark at the next commit.
    case zweAfterCalc::kOverride: m_entry.GetBinding().SetOverride(true); break;
  }
  return zbs::kOk;
}

bool zweTextFieldEditor::GetEditorRect(RECT* rect) {
  if (!zweFieldEditor::GetEditorRect(rect)) return false;
  if (zweFieldSideButton* button = GetSideButton(m_shown)) {
    if (button->GetSafeHwnd() && (button->GetStyle() & WS_VISIBLE)) {
      RECT b;
      ::GetWindowRect(button->GetSafeHwnd(), &b);
      ::UnionRect(rect, rect, &b);
    }
  }
  return true;
}

// Each step from host to view, document and target list may be missing and then gives null; so
// does a target of that name with another class, through the dynamic_cast.
ztfAllocationCmdTarget* zweAllocationTargetOf(zweFieldEditorHost* formEditor) {
  zweEditorHost* view = formEditor ? formEditor->GetView() : nullptr;
  zafDocument* document = view ? view->GetHostDocument() : nullptr;
  zafTargetList* targets = document ? document->GetTargets() : nullptr;
  return targets ? dynamic_cast<ztfAllocationCmdTarget*>(targets->FindTarget(ztfAllocationCmdTarget::kName)) : nullptr;
}

bool zweTextFieldEditor::IsAllocatable() { return AllowsAllocation() && IsAllocationOn(); }

bool zweTextFieldEditor::AllowsAllocation() {
  if (!m_formEditor || m_field == 0) return false;
  zbsStatus status = 0;
  zfdFormDef* definition = m_formEditor->GetLocator().GetFormDefinition(&status);
  // The field view is read only under the lock, and its answer is copied out before Unlock. A
  // failure up to here counts as not allowing allocation.
  if (!definition || status != 0 || definition->Lock() != 0) return false;
  const bool allows = definition->GetFieldView(m_field).AllowsAllocation();
  (void)definition->Unlock();  // the lock above succeeded
  return allows;
}

bool zweTextFieldEditor::IsAllocationOn() {
  ztfAllocationCmdTarget* target = zweAllocationTargetOf(m_formEditor);
  return target != nullptr && target->IsOn();
}

bool zweTextFieldEditor::SuppressesDetailsButton() {
  zweDLTHandler* handler = m_formEditor ? m_formEditor->GetTableHandler() : nullptr;
  return handler != nullptr && handler->SuppressesDetailsButton();
}

zbsStatus zweTextFieldEditor::ReadEntrySpan(std::uint16_t* span) {
  *span = 0;
  if (!m_spanReader) {
    zbsStatus made = 0;
    m_spanReader = zbs::New<ztfFieldSpanReader>(&made);
    if (!m_spanReader) return made;
  }
  zbsStatus status = 0;
  zfdFormDef* definition = m_formEditor ? m_formEditor->GetLocator().GetFormDefinition(&status) : nullptr;
  if (status != 0) return status;
  return m_spanReader->Bind(span, definition, m_field, m_row);
}

zweFieldSideButton* zweTextFieldEditor::GetSideButton(zweSideButtonKind kind) const {
  switch (kind) {
    case zweSideButtonKind::kDetails: return m_details.get();
    case zweSideButtonKind::kDelvix: return m_delvix.get();
    case zweSideButtonKind::kAllocation: return m_allocation.get();
    default: return nullptr;
  }
}

zweSideButtonFacts zweTextFieldEditor::GetSideButtonFacts() {
  zweSideButtonFacts facts;
  facts.iconButtons = ztpIconButtons() != 0;
  ztfFieldBinding& binding = m_entry.GetBinding();
  facts.delvixSource = binding.HasLinkedForm();
  facts.suppressDetails = m_table != nullptr && SuppressesDetailsButton();
  facts.mayTakeDetails = binding.OffersSupportingDetails();
  facts.entrySpan = m_entrySpan;
  // This fact asks for permission and for allocation being on, allocationAllowed for permission
  // alone; the choice needs both, since permission by itself already rules out the Delvix button.
  facts.allocatable = IsAllocatable();
  facts.allocationAllowed = AllowsAllocation();
  facts.supportingForm = IsSupportingDetailsForm();
  facts.allocationOn = IsAllocationOn();
  return facts;
}

void zweTextFieldEditor::ShowSideButton(zweSideButtonKind kind) {
  // Set before the button is placed: moving the box repaints its strips, and PaintStrips asks
  // GetShownButton.
  m_shown = kind;
  zweFieldSideButton* button = GetSideButton(kind);
  if (!button || !button->GetSafeHwnd() || !m_edit) return;
  PlaceSideButton(button);
  button->ShowWindow(SW_SHOW);
}

void zweTextFieldEditor::PlaceSideButton(zweFieldSideButton* button) {
  HWND edit = m_edit->GetSafeHwnd();
  HWND parent = edit != nullptr ? ::GetParent(edit) : nullptr;
  RECT field;
  if (parent != nullptr && GetFieldRect(&field) == 0) {
    // The button takes its room from the edit box, inside the field.
    RECT box;
    ::GetWindowRect(edit, &box);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&box), 2);
    // With field and box ending at 200 and a wanted button ending at 218, the box is cut by 18 to
    // end at 182. A button left of the box pushes the box's left edge in the same way. The box
    // keeps at least one pixel of width.
    const RECT wanted = ComputeButtonRect(edit);
    if (wanted.right > field.right && wanted.left >= box.left) {
      box.right = std::max(box.left + 1, static_cast<int>(box.right - (wanted.right - field.right)));
    } else if (wanted.left < field.left) {
      box.left = std::min(box.right - 1, static_cast<int>(box.left + (field.left - wanted.left)));
    }
    ::MoveWindow(edit, box.left, box.top, box.right - box.left, box.bottom - box.top, 1);
  }
  button->MoveWindow(ComputeButtonRect(edit), true);
}

void zweTextFieldEditor::Show(bool show) {
  if (!show) {
    for (auto* window : {static_cast<afxWnd*>(m_edit.get()), static_cast<afxWnd*>(m_details.get()),
                         static_cast<afxWnd*>(m_delvix.get()), static_cast<afxWnd*>(m_allocation.get())})
      if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
    m_shown = zweSideButtonKind::kNone;
    return;
  }
  if (!m_edit || !m_edit->GetSafeHwnd()) return;
  m_edit->ShowWindow(SW_SHOW);
  const zweSideButtonKind kind = zweChooseSideButton(GetSideButtonFacts());
  for (zweSideButtonKind other : {zweSideButtonKind::kDetails, zweSideButtonKind::kDelvix,
                                  zweSideButtonKind::kAllocation})
    if (other != kind)
      if (zweFieldSideButton* button = GetSideButton(other))
        if (button->GetSafeHwnd()) button->ShowWindow(SW_HIDE);
  m_shown = zweSideButtonKind::kNone;
  if (kind != zweSideButtonKind::kNone) ShowSideButton(kind);
}

zbsStatus zweTextFieldEditor::Relayout(bool isOpen) {
  if (!isOpen) {
    // Nothing is measured while the editor is closed; OpenOnField sees the mark and calls back
    // with true.
    m_needsFit = 1;
    return zbs::kOk;
  }
  if (!m_edit || !m_edit->GetSafeHwnd()) return zbs::kNotSupported;
  zbsStatus status = m_edit->ApplyFieldFont();
  if (status == 0) status = m_edit->FitToField();
  if (status != 0) return status;
  m_edit->SetMargins(1, 1);
  // FitToField has given the box the whole field again, so a shown button must take its room anew.
  if (zweFieldSideButton* button = GetSideButton(m_shown))
    if (button->GetSafeHwnd()) PlaceSideButton(button);
  m_needsFit = 0;
  return zbs::kOk;
}

zbsStatus zweTextFieldEditor::GetFieldRect(RECT* rect) {
  if (!m_edit || !m_edit->GetSafeHwnd()) return zbs::kNotSupported;
  return GetRendererFieldRect(::GetParent(m_edit->GetSafeHwnd()), rect);
}

int zweTextFieldEditor::Commit(zbsStatus* status) {
  *status = 0;
  if (!m_edit || !m_edit->GetSafeHwnd()) {
    *status = zbs::kNotSupported;
    return 0;
  }
  // Code 0 means the text was taken. With a failing status the user is told nothing here: the
  // answer is 1 or 0 by the code alone, and the caller must look at the status as well.
  const int code = m_edit->Commit(status);
  if (*status != 0) return code == 0 ? 1 : 0;
  if (code == 0) return 1;
  // A text that is not a ZIP code was stored: without reports the commit
  // succeeded; with them the editor stays once to tell the user.
  if (code == ztf::kInputNotZipCode && !GetReportErrors()) return 1;
  if (GetReportErrors()) m_edit->ShowEntryError(code);
  return 0;
}

bool zweTextFieldEditor::CanAccept(int format) {
  if (format != 1 || m_field == 0) return false;
  const std::uint8_t type = m_entry.GetFormat().type;
  // Supporting details hold the field's value: typing cannot replace it.
  return m_entry.IsEnterable() && !m_entry.GetBinding().HasSupportingDetails() && type >= 10 && type <= 20;
}

zbsStatus zweTextFieldEditor::Accept(int format, const char* text) {
  // A refused text is no error: the call answers kOk and leaves the box as it was.
  if (!CanAccept(format) || !m_edit || !m_edit->GetSafeHwnd()) return zbs::kOk;
  ::SetWindowText(m_edit->GetSafeHwnd(), text ? text : "");
  m_edit->SetSel(0, -1);
  // Setting the text clears the edit control's modified mark, so it is set by hand; without it the
  // new text would pass for unchanged.
  m_edit->SetModify(true);
  Show(true);
  return zbs::kOk;
}
