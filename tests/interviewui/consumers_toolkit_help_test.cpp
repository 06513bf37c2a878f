// What the interview screens and printing use of the window and control
// toolkit, and of the help library through the interview's own interfaces
// (the help library sits above them). Each name below must stay declared
// where those layers look for it: a missing or renamed one fails to
// compile. Nothing runs but the check that the file was built.
#include <gtest/gtest.h>

#include <type_traits>

#include "interviewui/resources/ztrHelpServices.h"
#include "interviewui/view/ztrTextPane.h"
#include "toolkit/zwdAnimatedDialog.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdBitmapButton.h"
#include "toolkit/zwdControl.h"
#include "toolkit/zwdDockingBar.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFill.h"
#include "toolkit/zwdFlyover.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdFrameItems.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdLine.h"
#include "toolkit/zwdListBox.h"
#include "toolkit/zwdMenu.h"
#include "toolkit/zwdMonitorControl.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdTabControl.h"
#include "toolkit/zwdText.h"
#include "toolkit/zwdTextContext.h"
#include "toolkit/zwdTextStyle.h"
#include "toolkit/zwdTextView.h"
#include "toolkit/zwdView.h"

namespace toolkit_help {
// sizeof needs a complete type, so a header that only forward-declares the class stops the build
// here. The comparison itself can't be false, because a complete class has a size of at least one
// byte. These lines therefore hold no layout or size fixed, and members may be added freely.
static_assert(sizeof(zwdAnimatedDialog) > 0);
static_assert(sizeof(zwdBitmapCheckBoxButton) > 0);
static_assert(sizeof(zwdBitmapRadioButton) > 0);
static_assert(sizeof(zwdBitmapPushButton) > 0);
static_assert(sizeof(zwdOverlappedButton) > 0);
static_assert(sizeof(zwdButton) > 0);
static_assert(sizeof(zwdBitmapButton) > 0);
static_assert(sizeof(zwdControl) > 0);
static_assert(sizeof(zwdControlBar) > 0);
static_assert(sizeof(zwdDCTextContext) > 0);
static_assert(sizeof(zwdScreenTextContext) > 0);
static_assert(sizeof(zwdDraw) > 0);
static_assert(sizeof(zwdLine) > 0);
static_assert(sizeof(zwdBorder) > 0);
static_assert(sizeof(zwdFill) > 0);
static_assert(sizeof(zwdTile) > 0);
static_assert(sizeof(zwdBitmap) > 0);
static_assert(sizeof(zwdText) > 0);
static_assert(sizeof(zwdPanel) > 0);
static_assert(sizeof(zwdLayoutView) > 0);
static_assert(sizeof(zwdListBox) > 0);
static_assert(sizeof(zwdLogFont) > 0);
static_assert(sizeof(zwdMonitorControl) > 0);
static_assert(sizeof(zwdPopupMenu) > 0);
static_assert(sizeof(zwdResourceModuleGuard) > 0);
static_assert(sizeof(zwdTabControl) > 0);
static_assert(sizeof(zwdTabItem) > 0);
static_assert(sizeof(zwdTextStyle) > 0);
static_assert(sizeof(zwdView) > 0);
static_assert(sizeof(zwdTextView) > 0);
using ::AddFlyoverTool;
using ::GetSharedCursor;
using ::GetWindowFont;
using ::GetWindowsVersionKind;
using ::RemoveFlyoverTool;
// The help library's text view is built on the toolkit's text view, and
// the help calls go through the interview's interface.
static_assert(std::is_base_of_v<zwdTextView, ztrTextPane>);
// Deriving is what lets the test name protected members: a using-declaration in a derived class
// accepts public and protected names of the base but rejects private ones. The struct is never
// instantiated, so the base may be abstract or lack a default constructor. If a name is
// overloaded, every overload must be accessible.
struct Uses_zwdButton : zwdButton {
  using zwdButton::DrawItem;
  using zwdButton::HitTest;
  using zwdButton::NotifyParent;
  using zwdButton::Press;
  using zwdButton::Release;
};
struct Uses_zwdBitmapButton : zwdBitmapButton {
  using zwdBitmapButton::LoadImages;
  using zwdBitmapButton::NewBitmapItem;
  using zwdBitmapButton::SelectImage;
  using zwdBitmapButton::SetHotCursor;
  using zwdBitmapButton::ShowImage;
};
// Lookup starts in zwdBitmapPushButton and goes on to its bases, so the member may move up into a
// base class without breaking this line.
struct Uses_zwdBitmapPushButton : zwdBitmapPushButton {
  using zwdBitmapPushButton::GetImageKind;
};
struct Uses_zwdControl : zwdControl {
  using zwdControl::CreateDrawItems;
  using zwdControl::ForwardToDraw;
};
// Only names are matched here, not parameters or return types. A changed signature still compiles
// in this struct and shows up only where a caller uses it.
struct Uses_zwdDraw : zwdDraw {
  using zwdDraw::AddChild;
  using zwdDraw::EnsureBitmap;
  using zwdDraw::FindChild;
  using zwdDraw::Invalidate;
  using zwdDraw::RemoveChild;
  using zwdDraw::RemoveChildren;
  using zwdDraw::SetColor;
  using zwdDraw::SetExtent;
  using zwdDraw::SetOrigin;
  using zwdDraw::SetOwnerAndPrepare;
  using zwdDraw::SetRect;
  using zwdDraw::SetVisible;
};
struct Uses_zwdBitmap : zwdBitmap {
  using zwdBitmap::SetBitmap;
};
// A using-declaration does not ask what kind of member it names, so Set has to exist and be
// accessible but is not proved to be a function.
struct Uses_zwdLogFont : zwdLogFont {
  using zwdLogFont::Set;
};
struct Uses_zwdPopupMenu : zwdPopupMenu {
  using zwdPopupMenu::Track;
};
// No size check above names zwdTextContext. Using it as a base makes the same demand, since a base
// class must be complete.
struct Uses_zwdTextContext : zwdTextContext {
  using zwdTextContext::DrawRuns;
};
struct Uses_zwdTextStyle : zwdTextStyle {
  using zwdTextStyle::SetPaletteColor;
  using zwdTextStyle::SetText;
};
struct Uses_zwdView : zwdView {
  using zwdView::CanPasteValue;
  using zwdView::CreateAsChild;
  using zwdView::OnCmdMsg;
  using zwdView::PasteValue;
  using zwdView::PreTranslateMessage;
};
struct Uses_zwdTextView : zwdTextView {
  using zwdTextView::ClearText;
  using zwdTextView::CreateLayout;
  using zwdTextView::EnsureLayout;
  using zwdTextView::GetHotLink;
  using zwdTextView::GetLineHeight;
  using zwdTextView::GetTextHeight;
  using zwdTextView::HitTestLink;
  using zwdTextView::OpenLink;
  using zwdTextView::RaiseHelp;
  using zwdTextView::SetLayoutWidth;
  using zwdTextView::SetText;
};
// Pure virtual functions can be named like any others, so this works whether or not the interface
// implements them.
struct Uses_ztrHelpServices : ztrHelpServices {
  using ztrHelpServices::FindHelpTitleByName;
  using ztrHelpServices::LockHelpData;
  using ztrHelpServices::MapTitleAlias;
  using ztrHelpServices::MapTitleId;
  using ztrHelpServices::OpenHelpTopic;
  using ztrHelpServices::OpenTitle;
  using ztrHelpServices::UnlockHelpData;
};
}  // namespace toolkit_help

// The macro joins both names into a class name at global scope, outside toolkit_help, so the pair
// must be unique among the tests linked into the same program.
TEST(Consumers, ToolkitHelp) { SUCCEED(); }
