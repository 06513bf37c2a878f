/*
 * Runs the windows of a final review: a dialog records which reviews are picked, and a layout view
 * then shows one item at a time under a picture for its kind. The walker holds the position in the
 * reviews; the view asks it for the next or previous text, hands that to the text pane and calls
 * UpdateTitle, which brings buttons, name, title and banner in line. The view's at-end flag must
 * be set before UpdateTitle runs, because the buttons, the banner and the jump to a form depend on
 * it. Links in the pane lead back to the document, which shows the form they name. The factories
 * at the end build these pieces and settle who deletes what when a step fails.
 */
#include "formviews/zweFinalReview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>

#include "formviews/status.h"
#include "formviews/zrvChoice.h"
#include "formviews/ztfDocument.h"
#include "formviews/ztfDocumentTargets.h"
#include "formviews/zweReviewList.h"
#include "foundation/alloc.h"
#include "platform/afx/afxDC.h"
#include "platform/winctl/winctl.h"
#include "printing/device/zflPrintSession.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zwdShared.h"
#include "platform/winres/wrimages.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/framework/status.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdTabStrip.h"

namespace ids = zweFinalReviewIds;

namespace {

// "R,G,B" as a colour; magenta when the text is not three numbers.
COLORREF ParseColour(const std::string& text) {
  int parts[3] = {255, 0, 255};
  std::istringstream in(text);
  std::string part;
  // Each part keeps its low 8 bits, so "300,0,12" gives 44, 0, 12, and a part without digits reads
  // as 0. Parts after the third are ignored.
  int n = 0;
  while (n < 3 && std::getline(in, part, ',')) parts[n++] = std::atoi(part.c_str()) & 0xFF;
  // The count of parts decides: "255,0" stops at n = 2 and gives magenta, whatever was read so
  // far.
  if (n != 3) return RGB(255, 0, 255);
  return RGB(parts[0], parts[1], parts[2]);
}

// The text pane's border and its colour.
constexpr int kPaneBorder = 5;
constexpr COLORREF kPaneBorderColour = RGB(128, 128, 128);

}  // namespace

// ---- the choices dialog

AFX_BEGIN_MESSAGE_MAP(zweReviewChoicesDialog, zafDialog)
AFX_ON_COMMAND_RANGE(ids::kFirstChoice, ids::kLastChoice, OnCheck)
AFX_END_MESSAGE_MAP()

zweReviewChoicesDialog::zweReviewChoicesDialog(zweFinalReviewWalker* walker)
    : zafDialog(ids::kChoicesTemplate), m_walker(walker) {}

// Fills the boxes from the walker: each takes its review's name and the state held in the choice.
// A null walker counts as no reviews, so every box is hidden and OK stays disabled.
bool zweReviewChoicesDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  // The check boxes stand in a sunken pane of the toolkit, in the frame's place.
  (void)zwdPaneInPlaceOf(this, ids::kChoiceFrame, false);
  const std::uint16_t count = m_walker != nullptr ? m_walker->GetReviewCount() : 0;
  const zrvChoice* choice = m_walker != nullptr ? m_walker->GetChoice() : nullptr;
  for (int id = ids::kFirstChoice; id <= ids::kLastChoice; ++id) {
    HWND box = ::GetDlgItem(m_hWnd, id);
    if (box == nullptr) continue;
    // A box's control id gives its review: 1003 is index 3. With three reviews that is one past
    // the last, so the box is hidden.
    const auto index = static_cast<std::uint16_t>(id - ids::kFirstChoice);
    if (index >= count) {
      ::ShowWindow(box, SW_HIDE);
      continue;
    }
    ::SetWindowText(box, m_walker->GetReviewName(index).GetText());
    ::SendMessage(box, BM_SETCHECK, choice != nullptr && choice->IsSelected(index) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // This comes after the loop because AnyChecked reads the boxes themselves, not the choice.
  if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::EnableWindow(ok, AnyChecked());
  return true;
}

// Looks no further than the walker's review count, so hidden boxes have no say. With no reviews
// the answer is false.
bool zweReviewChoicesDialog::AnyChecked() const {
  const std::uint16_t count = m_walker != nullptr ? m_walker->GetReviewCount() : 0;
  for (int id = ids::kFirstChoice; id <= ids::kLastChoice && id - ids::kFirstChoice < count; ++id) {
    HWND box = ::GetDlgItem(m_hWnd, id);
    if (box != nullptr && ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED) return true;
  }
  return false;
}

void zweReviewChoicesDialog::OnCheck(UINT) {
  if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::EnableWindow(ok, AnyChecked());
}

// Writes the boxes back into the walker's choice. The old selection is cleared first, because
// Select is called for checked boxes alone and an unchecked review would otherwise stay picked.
// The dialog closes even when there is no choice to write to.
void zweReviewChoicesDialog::OnOK() {
  zrvChoice* choice = m_walker != nullptr ? m_walker->GetChoice() : nullptr;
  if (choice != nullptr) {
    choice->ClearSelection();
    for (int id = ids::kFirstChoice; id <= ids::kLastChoice; ++id) {
      const auto index = static_cast<std::uint16_t>(id - ids::kFirstChoice);
      HWND box = ::GetDlgItem(m_hWnd, id);
      if (index < m_walker->GetReviewCount() && box != nullptr && ::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED)
        choice->Select(index);
    }
  }
  EndDialog(IDOK);
}

// ---- the text pane

AFX_BEGIN_MESSAGE_MAP(zweReviewTextPane, zwdTextView)
AFX_ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
AFX_ON_WM_SIZE()
AFX_ON_WM_LBUTTONDOWN()
AFX_END_MESSAGE_MAP()

// The text stands the margin off the pane's edges: drawn there, and a point
// of the pane is that much further from the text's corner.
void zweReviewTextPane::PaintText(HDC dc, const RECT& clip) {
  // The background is painted before the origin moves, since the clip is in pane coordinates and
  // the margin must be painted too.
  PaintBackground(dc, clip);
  zwdTextContext* layout = GetLayout();
  if (layout == nullptr) return;
  // Keeps the origin the DC came with, so that it can be put back after drawing for whoever uses
  // the DC next.
  POINT old{};
  ::OffsetViewportOrgEx(dc, kMargin, kMargin, &old);
  ::SetBkMode(dc, TRANSPARENT);
  // The clip is turned into text coordinates by taking off the margin, and not below 0: a clip
  // from 3 to 107 asks for the text from 0 to 100.
  layout->DrawRuns(dc, std::max<LONG>(0, clip.top - kMargin), clip.bottom - kMargin,
                   std::max<LONG>(0, clip.left - kMargin), clip.right - kMargin, m_linkColour);
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

ztfTextLink* zweReviewTextPane::LinkAt(POINT client) const {
  // The reverse of the shift in PaintText: the pane's point (7, 7) is the text's (0, 0). Both must
  // use the same margin, or clicks miss the links as drawn.
  return HitTestLink(POINT{client.x - kMargin, client.y - kMargin});
}

void zweReviewTextPane::OnLButtonDown(UINT, POINT point) {
  if (ztfTextLink* link = LinkAt(point)) OpenLink(link);
}

bool zweReviewTextPane::Create(afxWnd* parent, const RECT& rect, UINT id) {
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent != nullptr ? parent->GetSafeHwnd() : nullptr,
                  id);
}

// Wraps the string in an object list so that plain and styled texts go through the same layout. If
// a step fails the pane is cleared, while m_text still holds the string asked for.
void zweReviewTextPane::SetText(const std::string& text) {
  m_text = text;
  zbsStatus status = 0;
  auto list = zbs::New<ztfObjectList>(&status);
  zbsString plain;
  if (list != nullptr) status = plain.SetText(text.c_str());
  if (list != nullptr && status == 0) list->AppendText(&status, plain, false, false, false);
  if (list == nullptr || status != 0 || zwdTextView::SetText(std::move(list)) != 0) ClearText();
  FitText();
}

void zweReviewTextPane::SetText(const ztfObjectList& text) {
  zbsString composed;
  // The composed text is stored before the copy is tried, because the plain fallback below shows
  // it. If composing fails, the stored text is empty.
  m_text = text.ComposeText(composed) == 0 ? std::string(composed.GetText()) : std::string();
  std::unique_ptr<ztfObjectList> copy = text.Clone();
  // A text that cannot be copied or laid out shows plain.
  if (copy == nullptr || zwdTextView::SetText(std::move(copy)) != 0) {
    SetText(std::string(m_text));
    return;
  }
  FitText();
}

// The text gets the client width less a margin on both sides: 300 pixels leave 286. A pane
// narrower than both margins gives 0, not a negative width.
void zweReviewTextPane::OnSize(UINT, int cx, int) {
  (void)SetLayoutWidth(std::max(0, cx - 2 * kMargin));  // a layout that cannot be redone keeps the old one
}

// Lays the new text out to the pane's present width and repaints all of it. Without a window it
// does nothing; OnSize sets the width once there is one.
void zweReviewTextPane::FitText() {
  RECT client{};
  if (GetSafeHwnd() != nullptr && ::GetClientRect(m_hWnd, &client))
    (void)SetLayoutWidth(std::max<int>(0, client.right - 2 * kMargin));  // as above
  if (GetSafeHwnd() != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT zweReviewTextPane::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  // Scroll bars, borders and other windows keep their usual cursor; this code decides just for the
  // pane's own client area, and when there is a layout to test.
  if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != m_hWnd || GetLayout() == nullptr)
    return Default();
  // WM_SETCURSOR carries no position, so the pointer is read in screen coordinates and converted
  // for LinkAt.
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  // The arrow stands in both when no link is under the pointer and when the hand cursor cannot be
  // had.
  HCURSOR hand = LinkAt(point) != nullptr ? GetSharedCursor() : nullptr;
  ::SetCursor(hand != nullptr ? hand : LoadCursor(nullptr, IDC_ARROW));
  // TRUE ends the handling, so the cursor just set is not replaced by the default one.
  return TRUE;
}

// The type id is compared before each static_cast, which checks nothing itself. A link of another
// type is ignored.
void zweReviewTextPane::OpenLink(ztfTextLink* link) {
  if (link == nullptr) return;
  if (link->GetTypeId() == ztfLineLink::kClassId) {
    const ztfTableLine* line = static_cast<ztfLineLink*>(link)->GetLine();
    if (line != nullptr) GoToFieldReference(line->GetReference().GetText());
  } else if (link->GetTypeId() == ztfTextTargetLink::kClassId) {
    const std::string topic = static_cast<ztfTextTargetLink*>(link)->GetTarget().GetText();
    if (ztfApp* app = GetTaxApp(); app != nullptr && !topic.empty())
      (void)app->ShowHelpTopic(topic.c_str());  // without help nothing shows
  }
}

// Resolves the reference against the document's form set, opens the form if it is missing, then
// looks up the field number and shows it. Any step that fails leaves the screen as it was.
void zweReviewTextPane::GoToFieldReference(const std::string& reference) {
  if (m_document == nullptr || m_document->GetFormSet() == nullptr || reference.empty()) return;
  zbsStatus status = 0;
  ztfFieldReference field(&status, m_document->GetFormSet(), reference.c_str());
  if (status != 0) return;
  ztfForm* form = field.Resolve(&status);
  if (form == nullptr) form = OpenMissingForm(field);
  if (form == nullptr) return;
  // Resolve may have left an error here for a form that has since been opened. It is cleared so
  // that the test below speaks for the field number alone.
  status = 0;
  const std::uint16_t number = field.GetFieldNumber(&status);
  if (status == 0) (void)m_document->ShowForm(form, number, field.GetRow());  // a form that cannot show says so
}

ztfForm* zweReviewTextPane::OpenMissingForm(ztfFieldReference& field) {
  // The document's form opener finds or makes the form (its parents first),
  // asking what opening a form by hand asks; a cancel or a form the
  // library does not know opens nothing.
  auto* formSet = dynamic_cast<ztfFormSet*>(m_document->GetFormSet());
  zbsStatus found = 0;
  zfdFormDef* definition = field.FindFormDefinition(&found);
  zbsId8 key;
  std::uint16_t copy = 0;
  // GetLastComponent stands last so that it is reached only with a definition in hand. It fills in
  // the copy number that the opener is given.
  if (formSet == nullptr || definition == nullptr || found != 0 || field.GetLastComponent(&key, &copy) != 0)
    return nullptr;
  std::unique_ptr<ztfFormOpener> opener = m_document->CreateFormOpener();
  if (opener == nullptr || opener->Open(formSet, definition, nullptr, copy) != 0) return nullptr;
  zbsStatus status = 0;
  // The opener goes away on return, and the form comes back as a bare pointer that this pane does
  // not own.
  ztfForm* form = opener->GetSelectedForm(&status);
  return status == 0 ? form : nullptr;
}

// ---- the final review window

AFX_BEGIN_MESSAGE_MAP(zweFinalReviewView, zwdLayoutView)
AFX_ON_COMMAND(ids::kNext, OnNext)
AFX_ON_COMMAND(IDOK, OnNext)
AFX_ON_UPDATE_COMMAND_UI(ids::kNext, OnUpdateNext)
AFX_ON_COMMAND(ids::kPrevious, OnPrevious)
AFX_ON_UPDATE_COMMAND_UI(ids::kPrevious, OnUpdatePrevious)
AFX_ON_COMMAND(ids::kGoToError, OnGoToError)
AFX_ON_UPDATE_COMMAND_UI(ids::kGoToError, OnUpdateGoToError)
AFX_ON_COMMAND(ids::kRecheck, OnRecheck)
AFX_ON_COMMAND(ids::kPrint, OnPrint)
AFX_ON_UPDATE_COMMAND_UI(ids::kPrint, OnUpdatePrint)
AFX_ON_COMMAND(ids::kClose, OnCloseCommand)
AFX_ON_COMMAND(ids::kFloatOrDock, OnFloatOrDock)
AFX_ON_UPDATE_COMMAND_UI(ids::kFloatOrDock, OnUpdateFloatOrDock)
AFX_ON_MESSAGE(ids::kMsgReturnActivation, OnReturnActivation)
AFX_ON_WM_SIZE()
AFX_ON_WM_ERASEBKGND()
AFX_ON_WM_PAINT()
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

zweFinalReviewView::zweFinalReviewView(zbsStatus* status, zrvCmd* command, ztfDocument* owner)
    : zwdLayoutView(owner, ids::kLayout, ids::kContextMenu, nullptr, false, true),
      m_command(command),
      m_document(owner),
      m_transparent(ParseColour(zafLoadText(ids::kTransparentText))) {
  // The status goes in as well as out: after an earlier failure no walker is made.
  if (*status != 0) return;
  if (command != nullptr) m_walker = command->GetFactories().makeWalker(status, owner);
  // The other methods use m_walker without testing it, so a null one must come out as a failure.
  // MakeWindow then deletes the view before anything calls it.
  if (m_walker == nullptr && *status == 0) *status = zwe::kNoReview;
}

// Covers a view deleted before it had a window. After OnDestroy or ForgetCommand the pointer is
// null, so the command is not told again.
zweFinalReviewView::~zweFinalReviewView() {
  if (m_command != nullptr) m_command->ForgetWindow(this);
}

void zweFinalReviewView::OnDestroy() {
  if (m_command != nullptr) m_command->ForgetWindow(this);
  // Cleared so that the destructor does not call the command a second time.
  m_command = nullptr;
  Default();
}

void zweFinalReviewView::OnStaticRecord(const zwdLayoutRecord& r) {
  // Just the review's name becomes an embossed label; other static records take the general route.
  if (r.id != ids::kName) {
    OnLayoutRecord(r);
    return;
  }
  auto name = zbs::New<zwdEmbossedLabel>(nullptr, true, true);
  // The name may stay null here or below, which is why its users test m_name first.
  if (name == nullptr) return;
  name->SetColors(RGB(0, 0, 0), ::GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255), RGB(128, 128, 128), false);
  if (!name->CreateEx(0, "STATIC", r.text.c_str(), r.style | WS_CHILD, r.Rect(), m_hWnd, r.id)) return;
  m_name = std::move(name);
}

// The banner record creates no window: its rectangle is kept and OnPaint draws there. The text
// record becomes a pane inside a bordered host, made by the command's factory.
bool zweFinalReviewView::OnLayoutRecord(const zwdLayoutRecord& r) {
  if (r.className == "RVBANNER") {
    m_banner = r.Rect();
    return true;
  }
  if (r.className == "RVHELPTEXTVIEW") {
    if (m_command == nullptr) return false;
    afxWnd* host = nullptr;
    afxWnd* pane = m_command->GetFactories().makeTextPane(this, r.Rect(), &host);
    // The view keeps plain pointers, since the pane deletes itself when its window goes. A
    // factory's pane of another type gives null and the record fails.
    m_pane = dynamic_cast<zweReviewTextPane*>(pane);
    if (m_pane != nullptr) m_pane->SetDocument(m_document);
    // OnSize stretches this outer window, not the pane inside it.
    m_host = host;
    return m_pane != nullptr;
  }
  return zwdLayoutView::OnLayoutRecord(r);
}

bool zweFinalReviewView::RecordPlacements() {
  // Cleared first, so recording again does not add to the old entries.
  m_placements.clear();
  return RecordChildPlacements();
}

bool zweFinalReviewView::OnLayoutLoaded() {
  zwdLayoutView::OnLayoutLoaded();
  (void)RecordPlacements();
  (void)NextItem();  // the first item, or the end text
  // NextItem has to run before this: through UpdateTitle it loads the banner picture and gives
  // m_banner that picture's size. The height would otherwise still be the layout's.
  const int bannerHeight = m_banner.bottom - m_banner.top;
  LOGFONT font{};
  // Two thirds of the banner's height, centred on it below: a banner 48 high gives a font and
  // label 32 high, set 8 below the banner's top.
  font.lfHeight = bannerHeight * 2 / 3;
  font.lfWeight = 699;
  font.lfCharSet = ANSI_CHARSET;
  std::string face = zafLoadText(ids::kNameFace);
  if (face.empty()) face = "Arial";
  // The face name is cut to the LOGFONT field and always ends in a null, however long the loaded
  // text is.
  snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", face.c_str());
  m_nameFont = zbs::New<afxFont>(nullptr);
  // The font is a member because WM_SETFONT hands over a handle without copying the font, which
  // must last as long as the label uses it.
  if (m_name != nullptr && m_nameFont != nullptr && m_nameFont->CreateFontIndirect(&font)) {
    ::SendMessage(m_name->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_nameFont->GetSafeHandle()), 0);
    // The label's place in the layout becomes its gap from the banner: a left edge of 10 with the
    // banner ending at 120 puts it at 130.
    RECT place{};
    ::GetWindowRect(m_name->m_hWnd, &place);
    POINT corner{place.left, place.top};
    ::ScreenToClient(m_hWnd, &corner);
    ::MoveWindow(m_name->m_hWnd, m_banner.right + corner.x, m_banner.top + (bannerHeight - font.lfHeight) / 2,
                 place.right - place.left, font.lfHeight, TRUE);
  }
  UpdateTitle();
  return true;
}

void zweFinalReviewView::ShowText(const std::string& text) {
  if (m_pane != nullptr) m_pane->SetText(text);
}

// Shows the walker's next item, or the end text once the walker says it is at the end. With
// neither, the pane keeps its text. The flag is cleared first, so a restart from the end page
// works too.
zbsStatus zweFinalReviewView::NextItem() {
  m_atEnd = 0;
  if (m_pane == nullptr) return zwe::kNoReview;
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> text = m_walker->NextItemText(&status);
  if (text != nullptr && status == 0) {
    m_pane->SetText(*text);
  } else {
    if (!m_walker->IsAtEnd()) return 0;
    std::string end = zafLoadText(ids::kEndText);
    // The closing sentence is optional: if it cannot be loaded, the end text stands alone.
    zbsString closing;
    if (ztfLoadProductString(ids::kEndClosing, closing) == 0) end += closing.GetText();
    ShowText(end);
    // Set before UpdateTitle, which reads it to disable Next and choose the banner.
    m_atEnd = 1;
  }
  UpdateTitle();
  return status;
}

zbsStatus zweFinalReviewView::PreviousItem() {
  // The walker and the window each keep an end mark, and both must be cleared together or they
  // disagree on where the walk stands.
  if (m_atEnd != 0) {
    m_walker->ClearAtEnd();
    m_atEnd = 0;
  }
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> text = m_walker->PreviousItemText(&status);
  if (text == nullptr) return status;
  if (m_pane == nullptr) return zwe::kNoReview;
  m_pane->SetText(*text);
  UpdateTitle();
  return status;
}

void zweFinalReviewView::ShowFirstItem() {
  if (m_walker->Start() != 0) m_walker->ClearAtEnd();  // none picked: the walk ends at once below
  (void)NextItem();  // an item that cannot be shown ends the walk on the page
}

afxWnd* zweFinalReviewView::GetReviewFrame() const { return GetParentFrame(); }

bool zweFinalReviewView::IsDocked() { return GetSafeHwnd() != nullptr && IsTopLevelChildFrame(this); }

// Brings everything around the text in line with the walk; the step methods and FloatOrDock call
// it after a change. Without a window it does nothing.
void zweFinalReviewView::UpdateTitle() {
  if (GetSafeHwnd() == nullptr) return;
  // The buttons follow the walk.
  const struct {
    UINT id;
    bool on;
  } states[] = {{ids::kNext, m_atEnd == 0},
                {ids::kPrevious,
                 m_atEnd != 0 || m_walker->CanGoBack() || [&] {
                   std::uint16_t index = 0;
                   return m_walker->PreviousSelected(&index);
                 }()},
                {ids::kGoToError, CanGoToError()},
                {ids::kPrint, CanPrintItem()}};
  for (const auto& state : states) {
    if (HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(state.id))) ::EnableWindow(button, state.on);
  }
  std::uint16_t index = 0;
  const bool named = m_walker->GetCurrentReviewIndex(true, &index);
  const std::string review = named ? m_walker->GetReviewName(index).GetText() : "";
  // A docked view has no title bar of its own, so the label carries the review's name. A floating
  // one puts it in the frame's title and hides the label.
  if (IsDocked()) {
    if (m_name != nullptr) {
      ::SetWindowText(m_name->m_hWnd, review.c_str());
      ::ShowWindow(m_name->m_hWnd, m_atEnd != 0 ? SW_HIDE : SW_SHOW);
    }
  } else {
    std::string title = GetCaption();
    // The name is put in by text replacement, not by formatting, so a percent sign in it is
    // harmless: "%s - Final Review" with "Errors" reads "Errors - Final Review".
    const std::size_t at = title.find("%s");
    if (at != std::string::npos) title.replace(at, 2, review);
    if (afxFrameWnd* frame = GetParentFrame()) ::SetWindowText(frame->GetSafeHwnd(), title.c_str());
    if (m_name != nullptr) ::ShowWindow(m_name->m_hWnd, SW_HIDE);
  }
  // UpdateBanner also returns 0 when the picture is unchanged, so the jump happens for each new
  // item with a form, not just when the kind changes. It is posted, so the current step finishes
  // before a form is shown.
  if (UpdateBanner() == 0 && CanGoToError()) {
    // The form of the new item shows behind the window.
    if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
      ::PostMessage(m_hWnd, WM_COMMAND, ids::kGoToError, 0);
  }
}

zbsStatus zweFinalReviewView::UpdateBanner() {
  std::uint16_t id = ids::kTipBanner;
  // The end shares the tip's picture but has a kind of its own, which also differs from the
  // initial 0xFFFFFFFF that means nothing has been loaded.
  std::uint32_t kind = 0xFFFFFFFEU;  // the end
  if (m_atEnd == 0) {
    kind = m_walker->GetCurrentKind();
    id = kind == 2 ? ids::kErrorBanner : kind == 1 ? ids::kMissingBanner : ids::kTipBanner;
  }
  // Both tests matter: after a failure below, the kind is already recorded but the bitmap is null,
  // so the next call tries again.
  if (m_bitmap != nullptr && kind == m_bannerKind) return 0;
  ::InvalidateRect(m_hWnd, &m_banner, TRUE);
  m_bitmap.reset();
  zbsStatus status = 0;
  auto bitmap = zbs::New<zwdPicture>(nullptr, &status, id, afxGetResourceHandle());
  if (bitmap == nullptr) return zbs::kNoMemory;
  if (status != 0) return status;
  m_bitmap = std::move(bitmap);
  m_bannerId = id;
  m_bannerKind = kind;
  // The corner stays and the size follows the picture. The old rectangle was invalidated with
  // erasing before this, so a smaller picture leaves no strip of the larger one.
  m_banner.right = m_banner.left + m_bitmap->GetWidth();
  m_banner.bottom = m_banner.top + m_bitmap->GetHeight();
  // The buffer is replaced only when a picture exceeds it in width or height: after one of 200 by
  // 50, one of 100 by 40 reuses it.
  if (m_memory == nullptr || m_memory->GetWidth() < m_bitmap->GetWidth() ||
      m_memory->GetHeight() < m_bitmap->GetHeight()) {
    afxClientDC client(m_hWnd);
    zbsStatus made = 0;
    auto memory = std::unique_ptr<zwdMemoryDC>(
        zbs::New<zwdMemoryDC>(nullptr, &made, &client, m_bitmap->GetWidth(), m_bitmap->GetHeight()).release());
    if (memory == nullptr || made != 0) {
      // Tried again at the next paint: the window may not take a
      // compatible bitmap while it is being made.
      m_bitmap.reset();
      return memory == nullptr ? zbsStatus{zbs::kNoMemory} : made;
    }
    m_memory = std::move(memory);
  }
  DrawBanner();
  ::InvalidateRect(m_hWnd, &m_banner, FALSE);
  return 0;
}

void zweFinalReviewView::DrawBanner() {
  if (m_memory == nullptr || m_bitmap == nullptr) return;
  // The whole buffer is filled, not just the picture's part, because it can still hold an earlier
  // picture and the transparent pixels must show the face colour.
  RECT all{0, 0, m_memory->GetWidth(), m_memory->GetHeight()};
  ::FillRect(m_memory->GetSafeHdc(), &all, ::GetSysColorBrush(COLOR_BTNFACE));
  (void)m_bitmap->DrawAt(m_memory.get(), 0, 0, true, m_transparent);  // a picture that cannot draw leaves the face  // a picture that cannot draw leaves the face
}

// Only the presence of a form counts; the field and row are fetched because the call needs
// somewhere to put them.
bool zweFinalReviewView::CanGoToError() {
  if (m_atEnd != 0) return false;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  return m_walker->GetCurrentLocation(&form, &field, &row) == 0 && form != nullptr;
}

void zweFinalReviewView::OnNext() {
  // Needed although the button is disabled at the end: IDOK is mapped here too, with no update
  // handler, and NextItem would clear the end flag and walk on.
  if (m_atEnd != 0) return;
  BeginWaitCursor();
  (void)NextItem();  // a walk that failed stays where it was
  EndWaitCursor();
}

void zweFinalReviewView::OnUpdateNext(afxCmdUI* ui) { ui->Enable(m_atEnd == 0); }

void zweFinalReviewView::OnPrevious() { (void)PreviousItem(); }  // nothing before: nothing changes

// The same three conditions as the button in UpdateTitle: stepping back from the end, within the
// walk, or to an earlier picked review. Change both places together.
void zweFinalReviewView::OnUpdatePrevious(afxCmdUI* ui) {
  std::uint16_t index = 0;
  ui->Enable(m_atEnd != 0 || m_walker->CanGoBack() || m_walker->PreviousSelected(&index));
}

void zweFinalReviewView::OnGoToError() {
  // UpdateTitle posts this command, so the walk may have moved by the time it runs. The state is
  // asked for again instead of being taken from then.
  if (m_atEnd != 0 || m_document == nullptr) return;
  ztfFormBase* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (m_walker->GetCurrentLocation(&form, &field, &row) != 0 || form == nullptr) return;
  (void)m_document->ShowForm(form, field, row);  // a form that cannot show says so itself
}

void zweFinalReviewView::OnUpdateGoToError(afxCmdUI* ui) { ui->Enable(CanGoToError()); }

void zweFinalReviewView::OnRecheck() { ShowFirstItem(); }

bool zweFinalReviewView::CanPrintItem() const { return m_atEnd == 0 && m_walker->GetCurrentLocator() != nullptr; }

void zweFinalReviewView::OnUpdatePrint(afxCmdUI* ui) { ui->Enable(CanPrintItem()); }

void zweFinalReviewView::OnPrint() { (void)PrintItem(); }  // a print that fails says so in the print's own messages

// Prints a fresh copy of the text from the walker, whose ownership passes to the session, and not
// what the pane has laid out. Nothing to print counts as success.
zbsStatus zweFinalReviewView::PrintItem() {
  if (!CanPrintItem()) return 0;
  zbsStatus status = 0;
  std::unique_ptr<ztfObjectList> text = m_walker->CurrentItemText(&status);
  if (text == nullptr || status != 0) return status;
  afxFrameWnd* frame = GetSafeHwnd() != nullptr ? GetParentFrame() : nullptr;
  const std::string title = frame != nullptr ? frame->GetWindowText() : std::string();
  // Declared before the session, which is given its address, so it is destroyed after the session.
  zbsString caption(&status, title.c_str());
  if (status != 0) return status;
  zflFormsPrintSession session(std::move(text), ids::kPrintDialog, ids::kPrintAnimation, ids::kPrintFrames);
  session.SetTitle(&caption);
  return session.Print(title.c_str(), GetSafeHwnd());
}

void zweFinalReviewView::OnCloseCommand() {
  // A floating view goes with its own frame. When docked, the parent frame is not the view's own,
  // so the view alone is destroyed.
  if (afxFrameWnd* frame = GetParentFrame(); frame != nullptr && !IsTopLevelChildFrame(this))
    frame->DestroyWindow();
  else
    DestroyWindow();
}

// The title is updated whether or not the move worked, since the name changes between label and
// title bar.
zbsStatus zweFinalReviewView::FloatOrDock(std::uint16_t alignment) {
  zbsStatus status = zwdLayoutView::FloatOrDock(alignment);
  if (status == zaf::kFrameNotPlaced) ::MessageBeep(0);
  UpdateTitle();
  return status;
}

void zweFinalReviewView::OnFloatOrDock() { (void)FloatOrDock(kZwdDockTop); }  // a beep tells of no room

void zweFinalReviewView::OnUpdateFloatOrDock(afxCmdUI* ui) { ui->SetCheck(IsDocked() ? 1 : 0); }

LRESULT zweFinalReviewView::OnReturnActivation(WPARAM wParam, LPARAM) {
  if (wParam == 0) OnCloseCommand();
  return 0;
}

void zweFinalReviewView::OnSize(UINT, int cx, int cy) {
  Default();
  // A minimised window reports no size, and placing the children by it would be pointless.
  if (cx <= 0 || cy <= 0) return;
  for (const zwdWindowPlacement& p : m_placements) {
    if (p.window == nullptr || !::IsWindow(p.window)) continue;
    // OnLayoutLoaded has put the name beside the banner; the right-edge rule below would pull it
    // away.
    if (m_name != nullptr && p.window == m_name->m_hWnd) continue;
    RECT r{};
    ::GetWindowRect(p.window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // The text host takes the room between its margins: with cx 500, left 10 and a right margin of
    // 90 it is 400 wide.
    if (m_host != nullptr && p.window == m_host->GetSafeHwnd()) {
      ::MoveWindow(p.window, p.left, p.top, std::max(0, cx - p.rightMargin - p.left),
                   std::max(0, cy - p.bottomMargin - p.top), TRUE);
      continue;
    }
    // Buttons keep their distance to the right edge, and those below the
    // pane to the bottom edge.
    const int x = cx - p.rightMargin - width;
    // Judged by the original layout, not the current size. With a layout 300 high and a host
    // margin of 40, the host ends at 260, so a button at 270 is below it. If that button is 20
    // high with a margin of 10, a window 400 high puts it at 370.
    bool below = false;
    for (const zwdWindowPlacement& h : m_placements) {
      if (m_host != nullptr && h.window == m_host->GetSafeHwnd()) below = p.top >= m_layoutSize.cy - h.bottomMargin;
    }
    const int y = below ? cy - p.bottomMargin - height : p.top;
    ::MoveWindow(p.window, x, y, width, height, TRUE);
  }
}

BOOL zweFinalReviewView::OnEraseBkgnd(HDC dc) {
  // The banner is cut out of the erasing because OnPaint covers it, which avoids a flicker. The DC
  // is saved so that this clipping does not last into later drawing.
  const int saved = ::SaveDC(dc);
  ::ExcludeClipRect(dc, m_banner.left, m_banner.top, m_banner.right, m_banner.bottom);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::RestoreDC(dc, saved);
  return 1;
}

void zweFinalReviewView::OnPaint() {
  // Done before the paint DC is made, so that the areas UpdateBanner invalidates belong to this
  // paint and do not cause another.
  if (m_memory == nullptr) (void)UpdateBanner();  // without a banner the face shows
  // Made even when there is no banner to copy: beginning the paint validates the window, and
  // without it Windows would keep sending WM_PAINT.
  afxPaintDC dc(m_hWnd);
  if (m_memory == nullptr) return;
  // The paint area clips the copy.
  ::BitBlt(dc, m_banner.left, m_banner.top, m_banner.right - m_banner.left, m_banner.bottom - m_banner.top,
           m_memory->GetSafeHdc(), 0, 0, SRCCOPY);
}

bool zweFinalReviewView::PreTranslateMessage(MSG* msg) {
  // A right click on a child opens the view's context menu instead. Returning true below keeps the
  // click from the child.
  if (msg->message == WM_RBUTTONDOWN && msg->hwnd != m_hWnd && ::IsChild(m_hWnd, msg->hwnd)) {
    // The coordinates are read as signed, since they can be negative, and go to screen coordinates
    // because WM_CONTEXTMENU expects those.
    POINT at{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    ::ClientToScreen(msg->hwnd, &at);
    ::PostMessage(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(at.x, at.y));
    return true;
  }
  return zwdLayoutView::PreTranslateMessage(msg);
}

// ---- the command's default factories

namespace {

// A walker that was made but reports a failure is dropped, so the caller does not get a half-made
// one along with an error.
std::unique_ptr<zweFinalReviewWalker> MakeWalker(zbsStatus* status, ztfDocument* document) {
  ztfFormSetBase* formSet = document != nullptr ? document->FindFormSet() : nullptr;
  auto walker = zbs::New<zweFinalReviewWalker>(status, status, nullptr, formSet);
  if (walker != nullptr && *status != 0) walker.reset();
  return walker;
}

// The status stays here; the caller learns of a failure from the pointer alone.
std::unique_ptr<zafDialog> MakeChoices(zweFinalReviewWalker* walker) {
  zbsStatus status = 0;
  return zbs::New<zweReviewChoicesDialog>(&status, walker);
}

// Builds the view first and then its floating frame, and shows the frame last. Until the frame
// exists nothing else owns the two, so each failing step deletes what was made before it.
zrvReviewWindow* MakeWindow(zbsStatus* status, zrvCmd* command, ztfDocument* document) {
  auto* view = zbs::New<zweFinalReviewView>(nullptr, status, command, document).release();
  if (view == nullptr) {
    *status = zbs::kNoMemory;
    return nullptr;
  }
  if (*status != 0) {
    delete view;
    return nullptr;
  }
  auto* frame = static_cast<zwdFrame*>(view->CreateFloatingFrame());
  if (frame == nullptr ||
      !frame->CreateFrameWindow(afxFrameWnd::rectDefault, nullptr, nullptr, kZwdPopupFrameStyle, nullptr)) {
    delete frame;
    delete view;
    *status = zbs::kNoMemory;
    return nullptr;
  }
  // The view is tied to the frame once the frame has a window, and before it is shown.
  view->SetHostWindow(frame);
  frame->ShowWindow(SW_SHOW);
  return view;
}

// Makes the pane, then the bordered host around it, which takes the given rectangle. The host is
// handed out only on success, so the caller's pointer stays as it was after a failure.
afxWnd* MakeTextPane(afxWnd* parent, const RECT& rect, afxWnd** host) {
  auto* pane = zbs::New<zweReviewTextPane>(nullptr).release();
  if (pane == nullptr) return nullptr;
  if (!pane->Create(parent, RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, zweFinalReviewIds::kPane)) {
    // Without a window there is no PostNcDestroy to delete the pane, so it is deleted directly.
    delete pane;
    return nullptr;
  }
  auto* bordered = zbs::New<zwdBorderedHost>(nullptr, pane, kPaneBorder, kPaneBorderColour, true).release();
  if (bordered == nullptr || !bordered->CreateHost(parent, WS_CHILD | WS_VISIBLE, rect, 65535)) {
    delete bordered;
    // The pane has a window by now and deletes itself as that window is destroyed; a delete as
    // well would free it twice.
    pane->DestroyWindow();
    return nullptr;
  }
  *host = bordered;
  return pane;
}

}  // namespace

// The table is built at the first call and lasts for the rest of the program, so the reference can
// be kept.
const zrvFactories& zrvDefaultFactories() {
  static const zrvFactories factories{&MakeWalker, &MakeChoices, &MakeWindow, &MakeTextPane};
  return factories;
}
