/*
 * Shows a help clip as a still picture inside a drawn frame and plays it in a media window laid
 * over that frame. Create builds the window, the player and the controls; LoadClip then parses a
 * descriptor, sizes everything to the clip and puts the still into m_frame, which OnPaint draws.
 * Play opens the device on the first start and otherwise resumes it, while the Stop button and the
 * end of the clip both lead to StopHandling. m_playing records that the current clip has been
 * started, m_paused that it is held, and an empty m_clipPath means there is nothing to play. The
 * screen variant loads and closes clips through its window text and adds the See Also command.
 */
#include "help/view/zmvVideoWindow.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "foundation/alloc.h"
#include "help/content/status.h"
#include "help/view/zmvMediaPath.h"
#include "help/view/zmvMediaPathDialog.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "platform/winctl/winctl.h"
#include "platform/winres/winres.h"
#include "shell/app/ztfApp.h"
#include "toolkit/zafBitmapButton.h"
#include "toolkit/zwdLayout.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdSlider.h"

namespace {

// Handed to the buttons together with ZBB_TRANSPARENT as the colour their pictures treat as
// see-through.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The Windows resource type number of RCDATA (RT_RCDATA).
constexpr std::uint16_t kRcData = 10;
// The buttons' slots: Play, Stop, Pause, See Also, the three choices.
constexpr UINT kButtonIds[7] = {1000, 1001, 1002, 1007, 1008, 1009, 1010};
// The order Tab and the focus follow.
constexpr UINT kTabOrder[4] = {1000, 1002, 1001, 1007};

HINSTANCE g_resources = nullptr;

// Turns a control id into its index in m_buttons: 1002 gives 2, 1007 gives 3. An id outside the
// table gives -1, which callers must test before indexing.
int Slot(UINT id) {
  for (int i = 0; i < 7; ++i)
    if (kButtonIds[i] == id) return i;
  return -1;
}

}  // namespace

zmvVideoWindow::zmvVideoWindow(HWND owner) : m_owner(owner) {}

// A window still open here is destroyed while the members exist, because WM_DESTROY resets
// m_player. By this time a derived part is already gone, so its overrides no longer run.
zmvVideoWindow::~zmvVideoWindow() {
  if (GetSafeHwnd()) DestroyWindow();
}

void zmvVideoWindow::SetMediaPath(const std::string& path) { zmvSetMediaPathOverride(path); }
std::string zmvVideoWindow::GetMediaPathOverride() { return zmvMediaPathOverride(); }

void zmvVideoWindow::SetResources(HINSTANCE module) { g_resources = module; }

HINSTANCE zmvVideoWindow::GetResources() { return g_resources ? g_resources : afxGetResourceHandle(); }

std::string zmvVideoWindow::GetMediaPath() { return zmvMediaPathInUse(); }

// The player needs m_hWnd, so it is made after the window and before the layout. When either fails
// the half-built window is destroyed, and the caller gets the one status whatever the cause.
zbsStatus zmvVideoWindow::Create(HWND parent, int x, int y, DWORD style, UINT id) {
  if (!m_owner) m_owner = parent;
  RECT rect{x, y, x + kInitialWidth, y + kInitialHeight};
  // A window, player or layout that cannot be made counts as memory run out.
  if (!CreateEx(0, afxRegisterWndClass(0), "", style | WS_CLIPCHILDREN, rect, parent, id)) return zbs::kNoMemory;
  zbsStatus status = 0;
  m_player = zbs::New<zmvMciPlayer>(&status, m_hWnd);
  if (status == 0) status = Layout();
  if (status != 0) {
    DestroyWindow();
    return zbs::kNoMemory;
  }
  ShowWindow(SW_HIDE);
  return 0;
}

// Walks the template's records and makes the controls out of them. It returns at the first failure
// and leaves what it has made so far; Create then destroys the window.
zbsStatus zmvVideoWindow::Layout() {
  HINSTANCE module = GetResources();
  zwdLayoutReader reader(true, 0, false, nullptr);
  zbsStatus status = reader.ReadTemplate(kLayout, false, module);
  if (status != 0) return status;
  for (const zwdLayoutRecord& r : reader.records) {
    if (r.className == "VIDLAYOUT") {
      m_borderWidth = r.x;
      m_borderHeight = r.y;
    } else if (r.atom == kZwdAtomScrollBar) {
      std::span<const std::uint8_t> words;
      if ((status = wrLoadResource(module, zbsResName(kRcData), zbsResName(kBarWords), &words)) != 0) return status;
      // Seven 16-bit words are read below, so fewer than 14 bytes would be read past their end.
      if (words.size() < 14) return zmv::kNoPlace;
      // The words are stored low byte first: the bytes 0x2C 0x01 give 0x012C, or 300.
      auto word = [&](int i) { return static_cast<int>(words[2 * i] | words[2 * i + 1] << 8); };
      const zwdSlider::Layout layout{static_cast<std::uint16_t>(word(0)), word(1), word(2), word(3),
                                     word(4), word(5), word(6)};
      // Kept because GetBarRange and OnBar need the same margins to turn thumb pixels into clip
      // positions.
      m_barLeftMargin = layout.leftMargin;
      m_barRightMargin = layout.rightMargin;
      m_barThumbWidth = layout.thumbWidth;
      m_bar = zbs::New<zwdSlider>(&status);
      if (status != 0) return status;
      if ((status = m_bar->Create(r.style | WS_CHILD, r.Rect(), layout, this, 0xFFFF, module)) != 0) return status;
      m_bar->Show(false);
    } else if (r.atom == kZwdAtomButton) {
      int slot = Slot(r.id);
      // m_buttons has room only for the ids in kButtonIds; a button with another id is left out.
      if (slot < 0) continue;
      auto button = zbs::New<zafBitmapButton>(&status);
      if (status != 0) return status;
      // The same pictures serve every colour depth of ours.
      const std::uint16_t image = r.cy;
      // The record's cy has served as the picture number, so only its position is used here and
      // the rectangle is one pixel each way.
      if ((status = button->Create(r.text.c_str(), r.style | 0x40, RECT{r.x, r.y, r.x + 1, r.y + 1}, m_hWnd, r.id,
                                   image, ZBB_TRANSPARENT | ZBB_FOCUSCELL | ZBB_DISABLEDCELL, kMagenta, module)) != 0)
        return status;
      m_buttons[slot] = std::move(button);
    }
  }
  return 0;
}

// Null both for an unknown id and for a button the template did not hold, so callers test the
// result.
afxWnd* zmvVideoWindow::GetButton(UINT id) const {
  int slot = Slot(id);
  return slot < 0 ? nullptr : m_buttons[slot].get();
}

// The distance the thumb can travel: a bar 300 wide with margins of 10 and 10 and a thumb of 20
// has a range of 260. A bar narrower than its margins and thumb gives 0, which OnBar and
// OnNotifyPosition take as a reason to do nothing, since OnBar divides by it.
int zmvVideoWindow::GetBarRange() const {
  if (!m_bar || !m_bar->GetSafeHwnd()) return 0;
  RECT r{};
  ::GetWindowRect(m_bar->m_hWnd, &r);
  return std::max(0, static_cast<int>(r.right - r.left) - m_barLeftMargin - m_barRightMargin - m_barThumbWidth);
}

// Reads the button's own WS_VISIBLE bit. IsWindowVisible would also ask the parents and say no
// while the video window is hidden, as it is after Create.
bool zmvVideoWindow::IsShown(UINT id) const {
  afxWnd* button = GetButton(id);
  return button && button->GetSafeHwnd() && (::GetWindowLongPtr(button->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool zmvVideoWindow::IsUsable(UINT id) const { return IsShown(id) && ::IsWindowEnabled(GetButton(id)->m_hWnd); }

void zmvVideoWindow::SetButton(UINT id, bool enable) {
  afxWnd* button = GetButton(id);
  if (!button || !button->GetSafeHwnd()) return;
  // Through the other state first, so that the button repaints.
  ::EnableWindow(button->m_hWnd, !enable);
  ::EnableWindow(button->m_hWnd, enable);
}

// The focus stays where it is while the window is hidden, so loading or closing a clip out of
// sight does not pull it away from another window.
void zmvVideoWindow::FocusButton(UINT id) {
  afxWnd* button = GetButton(id);
  if (button && button->GetSafeHwnd() && ::IsWindowVisible(m_hWnd)) ::SetFocus(button->m_hWnd);
}

// The buttons go dead first, so a descriptor that fails to parse leaves nothing to press. The new
// spec replaces m_spec only once it has parsed. A path that cannot be built is no failure here: it
// is left empty and Prepare decides what can be shown.
zbsStatus zmvVideoWindow::LoadClip(const char* descriptor) {
  SetButton(kPlay, false);
  SetButton(kPause, false);
  SetButton(kStop, false);
  zbsStatus status = 0;
  auto spec = zbs::New<zmvClipSpec>(&status);
  if (status != 0) return status;
  if ((status = spec->Parse(descriptor)) != 0) return status;
  m_spec = std::move(spec);
  m_clipPath.clear();
  if ((status = zmvClipPath(GetMediaPath(), m_spec->MainName(), 6, &m_clipPath)) != 0) m_clipPath.clear();
  if (m_player && m_player->GetWindow()) ::ShowWindow(m_player->GetWindow(), SW_HIDE);
  // Makes the next Play open the new clip instead of resuming the device.
  m_playing = false;
  return Prepare();
}

// Sizes the frame, the window and the controls for the clip in m_spec, then shows its still.
// m_spec must be set before the call.
zbsStatus zmvVideoWindow::Prepare() {
  if (m_bar) m_bar->Show(false);
  int width = m_spec->Width(), height = m_spec->Height();
  zbsStatus status = 0;
  // A side the descriptor leaves at 0 comes from the still, and a side it gives is held to the
  // still's size. With 0 by 120 and a still of 160 by 100 the video area becomes 160 by 100.
  // Without a readable still the size cannot be known and loading fails.
  if (width == 0 || height == 0) {
    zwdDIBitmap still(&status, zmvStillPath(m_clipPath), zwdDIBitmap::kRgbColours, zwdApp::GetPaletteHandle());
    if (status != 0) return zmv::kNoPlace;
    width = width == 0 ? still.GetWidth() : std::min(width, still.GetWidth());
    height = height == 0 ? still.GetHeight() : std::min(height, still.GetHeight());
  }
  // The border lies on both sides: a 320 by 240 video with a border of 10 needs a frame of 340 by
  // 260.
  if ((status = BuildFrame(width + 2 * m_borderWidth, height + 2 * m_borderHeight)) != 0) return status;
  const int frameWidth = m_frame->GetWidth(), frameHeight = m_frame->GetHeight();
  // Taken in screen coordinates before the window is resized. The resize keeps the window's place,
  // so the left edge can still be converted to client coordinates further down.
  RECT barRect{};
  if (m_bar) ::GetWindowRect(m_bar->m_hWnd, &barRect);
  const int barHeight = barRect.bottom - barRect.top;
  SetWindowPos(nullptr, 0, 0, frameWidth, frameHeight + barHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The buttons keep their horizontal place from the template and move only vertically, to two
  // pixels below the new frame.
  for (UINT id : {kPlay, kPause, kStop}) {
    afxWnd* button = GetButton(id);
    if (!button) continue;
    RECT r{};
    ::GetWindowRect(button->m_hWnd, &r);
    POINT at{r.left, r.top};
    ::ScreenToClient(m_hWnd, &at);
    ::SetWindowPos(button->m_hWnd, nullptr, at.x, frameHeight + 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The bar ends at the frame's right edge, or at the left edge of See Also when that is shown.
  // With a frame of 340, a See Also button of 60 and the bar starting at 90, the bar becomes 280 -
  // 90 = 190 wide.
  int barRight = frameWidth;
  if (afxWnd* seeAlso = GetButton(kSeeAlso)) {
    if (m_spec->HasSeeAlso() && HasSeeAlsoCommand()) {
      RECT r{};
      ::GetWindowRect(seeAlso->m_hWnd, &r);
      const int w = r.right - r.left;
      ::SetWindowPos(seeAlso->m_hWnd, nullptr, frameWidth - w, frameHeight + 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::ShowWindow(seeAlso->m_hWnd, SW_SHOWNA);
      barRight = frameWidth - w;
    } else {
      ::ShowWindow(seeAlso->m_hWnd, SW_HIDE);
    }
  }
  if (m_bar) {
    POINT at{barRect.left, barRect.top};
    ::ScreenToClient(m_hWnd, &at);
    ::SetWindowPos(m_bar->m_hWnd, nullptr, at.x, frameHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (barRight - at.x > 0 && (status = m_bar->SetWidth(barRight - at.x)) != 0) return status;
    // There is no open clip to move through yet; Play enables the bar once the device has opened.
    m_bar->Enable(false);
    m_bar->Show(true);
  }
  return ShowStill(zmvStillPath(m_clipPath), false, false, SIZE{width, height});
}

// Draws the frame from one bitmap cut into border-sized cells. The corners come from columns 0 and
// 2, the top and bottom edges from column 1, and the left and right edges from columns 3 and 4.
// m_frame is replaced only at the end, so a failure keeps the previous frame.
zbsStatus zmvVideoWindow::BuildFrame(int width, int height) {
  zbsStatus status = 0;
  HPALETTE palette = zwdApp::GetPaletteHandle();
  auto frame = zbs::New<zwdDIBitmap>(&status, &status, width, height, palette);
  if (status != 0) return status;
  zwdDIBitmap pieces(&status, kFramePieces, zwdDIBitmap::kRgbColours, GetResources(), palette);
  if (status != 0) return status;
  const int bw = m_borderWidth, bh = m_borderHeight;
  const RECT all{0, 0, width, height};
  auto cell = [&](int column, int row) { return RECT{column * bw, row * bh, column * bw + bw, row * bh + bh}; };
  frame->BlitFrom(pieces, RECT{0, 0, bw, bh}, cell(0, 0), all, false, 0);
  frame->BlitFrom(pieces, RECT{width - bw, 0, width, bh}, cell(2, 0), all, false, 0);
  frame->BlitFrom(pieces, RECT{0, height - bh, bw, height}, cell(0, 1), all, false, 0);
  frame->BlitFrom(pieces, RECT{width - bw, height - bh, width, height}, cell(2, 1), all, false, 0);
  frame->Tile(pieces, cell(1, 0), RECT{bw, 0, width - bw, bh}, all, POINT{bw, 0}, false, 0);
  frame->Tile(pieces, cell(1, 1), RECT{bw, height - bh, width - bw, height}, all, POINT{bw, height - bh}, false, 0);
  frame->Tile(pieces, cell(3, 0), RECT{0, bh, bw, height - bh}, all, POINT{0, bh}, false, 0);
  frame->Tile(pieces, cell(4, 0), RECT{width - bw, bh, width, height - bh}, all, POINT{width - bw, bh}, false, 0);
  const RECT video{bw, bh, width - bw, height - bh};
  // A clip with a stated size gets the pattern from the block two cells wide and two high that
  // starts at column 6; otherwise the area is black.
  if (m_spec && m_spec->HasSize())
    frame->Tile(pieces, RECT{6 * bw, 0, 8 * bw, 2 * bh}, video, all, POINT{bw, bh}, false, 0);
  else
    frame->FillRect(video, RGB(0, 0, 0));
  m_frame = std::move(frame);
  return 0;
}

zbsStatus zmvVideoWindow::ShowStill(const std::string& stillPath, bool reveal, bool asMenuChoice, SIZE limit) {
  zbsStatus status = 0;
  HPALETTE palette = zwdApp::GetPaletteHandle();
  auto still = stillPath.empty() ? nullptr
                                 : zbs::New<zwdDIBitmap>(&status, &status, stillPath, zwdDIBitmap::kRgbColours, palette);
  if (asMenuChoice && (status != 0 || !still)) return zmv::kNoPlace;
  const bool hasSeeAlso = IsShown(kSeeAlso);
  if (status == 0 && still) {
    // The picture of a menu does not enable Play, since its clips start through the choices. For a
    // choice, PlayChoice calls Play next, which sets the buttons itself.
    if (!m_spec->HasMenu() && !asMenuChoice) {
      SetButton(kPlay, true);
      SetButton(kPause, false);
      SetButton(kStop, false);
      if (hasSeeAlso) SetButton(kSeeAlso, true);
    }
  } else {
    status = 0;
    const std::uint16_t fallback = m_spec->Width() == zmvClipSpec::kDefaultWidth ? kNoStillWide : kNoStill;
    still = zbs::New<zwdDIBitmap>(&status, &status, fallback, zwdDIBitmap::kRgbColours, GetResources(),
                                  palette);
    if (status != 0) return zmv::kNoPlace;
    // With the path empty, Play returns at once and StopHandling leaves the Play button disabled.
    m_clipPath.clear();
    SetButton(kPlay, false);
    SetButton(kPause, false);
    SetButton(kStop, false);
    if (hasSeeAlso) SetButton(kSeeAlso, true);
  }
  if (m_spec->Fit() && limit.cx > 0 && limit.cy > 0 &&
      (still->GetWidth() != limit.cx || still->GetHeight() != limit.cy)) {
    // F: the picture is fitted to the video area (nearest pixel).
    auto fitted = zbs::New<zwdDIBitmap>(&status, &status, static_cast<int>(limit.cx), static_cast<int>(limit.cy), palette);
    if (status != 0) return status;
    for (int y = 0; y < limit.cy; ++y)
      for (int x = 0; x < limit.cx; ++x) {
        // Each target pixel takes the source pixel at the same proportion, rounded down: for a
        // still 160 wide fitted to 320, column 319 reads 319 * 160 / 320 = 159, the last one.
        const std::uint8_t* from = still->PixelAt(x * still->GetWidth() / limit.cx, y * still->GetHeight() / limit.cy);
        if (std::uint8_t* to = fitted->PixelAt(x, y); from && to) *to = *from;
      }
    still = std::move(fitted);
  }
  // A larger picture is cropped, not scaled, and a smaller one leaves the rest of the video area
  // as the frame has it.
  const int w = std::min<int>(still->GetWidth(), limit.cx), h = std::min<int>(still->GetHeight(), limit.cy);
  const RECT dest{m_borderWidth, m_borderHeight, m_borderWidth + w, m_borderHeight + h};
  const RECT source{0, 0, w, h};
  const RECT all{0, 0, m_frame->GetWidth(), m_frame->GetHeight()};
  // Fades the picture in. UpdateWindow paints each step at once; with InvalidateRect alone the
  // steps would merge into a single later paint. The plain copy after the loop puts the full
  // picture in place.
  if (reveal) {
    for (int weight : {4, 8, 12, 16, 20}) {
      m_frame->Blend(*still, dest, source, all, false, 0, weight);
      ::InvalidateRect(m_hWnd, &dest, FALSE);
      ::UpdateWindow(m_hWnd);
    }
  }
  m_frame->BlitFrom(*still, dest, source, all, false, 0);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  m_loaded = true;
  return 0;
}

// Does nothing unless a picture has been loaded, so it may be called repeatedly. The window is
// hidden first, which keeps StopHandling from moving the focus.
void zmvVideoWindow::Close() {
  if (!m_loaded) return;
  if (m_bar) m_bar->Show(false);
  ShowWindow(SW_HIDE);
  if (m_player) m_player->Close(false);
  StopHandling();
  if (m_bar) m_bar->Enable(false);
  // The path and m_loaded are cleared last because, for a clip with a menu, StopHandling builds
  // the main path again and calls ShowStill, which sets m_loaded.
  m_clipPath.clear();
  m_loaded = false;
}

void zmvVideoWindow::ShowError() {
  std::string text = m_player ? m_player->GetErrorText() : std::string();
  ::MessageBeep(MB_ICONEXCLAMATION);
  // The backend's words are shown as they are: plain text, never a format.
  (void)::MessageBox(m_hWnd, text.c_str(), "MCI Error", MB_OK | MB_ICONEXCLAMATION);  // the box has only OK
}

// The first start of a clip finds the file, opens the device, sizes the media window and reads the
// length; a later call only sets the buttons and plays on. LoadClip and PlayChoice clear m_playing
// to ask for a fresh opening.
void zmvVideoWindow::Play() {
  if (!m_spec || m_clipPath.empty()) return;
  if (!m_playing) {
    // A clip that is not there (and not found where the user says the
    // media are) does not play; nothing else changes.
    if (!LocateClip()) return;
    m_playing = true;
    bool ok = m_player->Open(m_clipPath, zmvMciPlayer::kWindowStyle);
    HWND media = m_player->GetWindow();
    if (ok && media) {
      ::ShowWindow(media, SW_SHOW);
      SIZE source{};
      // From here a step runs only when the ones before it succeeded, so any refusal ends in the
      // one error branch below.
      ok = m_player->SetPalette(zwdApp::GetPaletteHandle()) && m_player->GetSourceSize(&source);
      // F: the clip plays fitted to the video area, else at its own size.
      if (m_spec->Fit() && m_spec->HasSize()) source = SIZE{m_spec->Width(), m_spec->Height()};
      // A clip whose size the device does not know before its first frame
      // plays at the descriptor's size, else over the still's area: a
      // window of no size would leave the still showing while it plays.
      if (ok && (source.cx <= 0 || source.cy <= 0)) {
        if (m_spec->HasSize())
          source = SIZE{m_spec->Width(), m_spec->Height()};
        else if (m_frame)
          source = SIZE{m_frame->GetWidth() - 2 * m_borderWidth, m_frame->GetHeight() - 2 * m_borderHeight};
      }
      if (ok) {
        ::SetWindowPos(media, HWND_TOP, m_borderWidth, m_borderHeight, source.cx, source.cy, SWP_NOACTIVATE);
        ok = m_player->Cue() && m_player->Stop(false);
      }
      if (ok) m_length = m_player->GetLength();
    }
    if (!ok) {
      // The still stays; Play may try again.
      ShowError();
      StopHandling();
      // When a device remains after the failure, m_playing stays set and the next Play does not
      // open the clip again.
      if (!m_player->GetDevice()) m_playing = false;
      return;
    }
    if (m_bar) m_bar->Enable(true);
  }
  SetButton(kPlay, false);
  SetButton(kStop, true);
  SetButton(kPause, true);
  // Play has just been disabled and a disabled button gets no keys, so the focus moves to Stop.
  FocusButton(kStop);
  // StopHandling hides the media window to let the still show, so starting again has to bring it
  // back.
  if (HWND media = m_player->GetWindow(); media && !::IsWindowVisible(media)) ::ShowWindow(media, SW_SHOW);
  if (!m_player->Play(false)) {
    ShowError();
    StopHandling();
    return;
  }
  // Cleared only after the device has started, since OnNotifyMode takes a stop as the clip's end
  // only while this is false.
  m_paused = false;
}

// A readable file ends the loop at once. Otherwise the part below the media path is split for the
// new folder: with the media path /media, /media/clips/a.avi gives clips and a.avi. The rebuilt
// path is tested on the next round, so the user is asked again until the file is found or the
// dialog is refused. A path outside the media path is not searched for.
bool zmvVideoWindow::LocateClip() {
  for (;;) {
    if (::access(m_clipPath.c_str(), R_OK) == 0) return true;
    const std::string media = GetMediaPath();
    if (media.empty() || m_clipPath.compare(0, media.size(), media) != 0) return false;
    const std::filesystem::path relative = std::filesystem::path(m_clipPath.substr(media.size())).relative_path();
    if (relative.empty() || !zmvAskForMedia(m_hWnd, relative.string())) return false;
    std::string moved;
    // The media path is fetched anew because the answer to the dialog may have changed it.
    if (zmvMediaFilePath(GetMediaPath(), relative.begin()->string(), relative.filename().string(), &moved) != 0)
      return false;
    m_clipPath = moved;
  }
}

// Brings the clip back to its start with the still showing. It serves the Stop button, the end of
// the clip, a failed Play and Close, so it has to cope with a missing player, device or path.
void zmvVideoWindow::StopHandling() {
  SetButton(kPlay, !m_clipPath.empty());
  SetButton(kPause, false);
  SetButton(kStop, false);
  FocusButton(kPlay);
  if (m_player && m_player->GetDevice()) {
    if (!m_player->Stop(true)) ShowError();
    if (!m_player->SeekToStart()) ShowError();
    if (m_bar && ::IsWindowVisible(m_bar->m_hWnd)) m_bar->SetPos(0, true);
  }
  // The still shows again while the clip is stopped.
  if (m_player && m_player->GetWindow()) ::ShowWindow(m_player->GetWindow(), SW_HIDE);
  // Also keeps a stop notice handled after this from running the whole sequence again through
  // OnNotifyMode.
  m_paused = true;
  // A clip with a menu returns to the menu: the device closes, m_playing is cleared so that the
  // next choice opens its own clip, and the path goes back from the choice to the main clip. Play,
  // perhaps enabled above, is disabled again.
  if (m_spec && m_spec->HasMenu()) {
    if (m_player) m_player->Close(false);
    m_playing = false;
    SetButton(kPlay, false);
    if (m_bar) m_bar->Enable(false);
    if (m_player && m_player->GetWindow()) ::ShowWindow(m_player->GetWindow(), SW_HIDE);
    m_clipPath.clear();
    if (zmvClipPath(GetMediaPath(), m_spec->MainName(), 6, &m_clipPath) != 0) m_clipPath.clear();
    // The menu picture comes back; without it the stand-in shows.
    (void)ShowStill(zmvStillPath(m_clipPath), false, false, SIZE{m_spec->Width(), m_spec->Height()});  // a picture that cannot be shown leaves the frame
  }
}

void zmvVideoWindow::Stop() { StopHandling(); }

// Switches the buttons to the paused state before asking the device, and switches them and the
// focus back when it refuses.
void zmvVideoWindow::Pause() {
  SetButton(kPlay, true);
  SetButton(kStop, true);
  SetButton(kPause, false);
  FocusButton(kPlay);
  if (m_player && m_player->IsPlaying()) {
    if (!m_player->Pause()) {
      ShowError();
      SetButton(kPlay, false);
      SetButton(kPause, true);
      SetButton(kStop, true);
      FocusButton(kPause);
    }
  } else if (!m_paused) {
    SetButton(kPlay, false);
    SetButton(kPause, true);
    SetButton(kStop, true);
    FocusButton(kPause);
  }
  m_paused = true;
}

void zmvVideoWindow::PlayChoice(int choice) {
  if (!m_spec || choice < 0 || choice >= m_spec->ChoiceCount()) return;
  std::string path;
  if (zmvClipPath(GetMediaPath(), m_spec->ChoiceClip(choice), 4, &path) != 0) return;
  SIZE limit{m_frame ? m_frame->GetWidth() - 2 * m_borderWidth : 0,
             m_frame ? m_frame->GetHeight() - 2 * m_borderHeight : 0};
  // The picture comes first: if the choice has none, the path and the playing state are still
  // those of the current clip. Only afterwards does the new path go in, and clearing m_playing
  // makes Play open it.
  if (ShowStill(zmvStillPath(path), true, true, limit) != 0) return;
  m_clipPath = path;
  m_playing = false;
  Play();
}

// Pauses a running clip, then seeks to where the thumb stands. With a left margin of 10, a range
// of 260 and a length of 1000, thumb 140 gives 130 * 1000 / 260 = 500. The far end would give 1000
// and is held to 999, the last position. The product is formed in long long because long may have
// only 32 bits.
void zmvVideoWindow::OnBar(int thumb) {
  if (!m_player || !m_player->GetDevice()) return;
  if (!m_paused) Pause();
  const long long range = GetBarRange();
  if (range <= 0 || m_length <= 0) return;
  const long long position = std::clamp<long long>(thumb - m_barLeftMargin, 0, range);
  const long long to = std::min<long long>(position * m_length / range, m_length - 1);
  (void)m_player->Seek(static_cast<long>(to));  // a seek refused leaves the clip where it was
}

// A stop counts as the end of the clip only near its end and while not paused, so the stop mode
// that follows a pause or the Stop button does not rewind it.
void zmvVideoWindow::OnNotifyMode(LPARAM mode) {
  if (mode == MCI_MODE_STOP && !m_paused && m_player && m_player->IsNearEnd()) StopHandling();
}

// The reverse of OnBar: position 500 of 1000 with a range of 260 puts the bar at 130. It acts only
// while the clip plays, so a notice does not move the thumb while the user drags it over a paused
// clip.
void zmvVideoWindow::OnNotifyPosition(LPARAM position) {
  if (!m_bar || !m_player || !m_player->IsPlaying()) return;
  const long long range = GetBarRange();
  if (range <= 0 || m_length <= 0) return;
  m_bar->SetPos(static_cast<int>(std::clamp<long long>(position, 0, m_length) * range / m_length), true);
}

// The state is checked again here because HandleMnemonic posts its command, and the button may
// have been disabled before it arrives. PlayChoice checks the choice's number itself.
void zmvVideoWindow::OnCommand(UINT id) {
  switch (id) {
    case kPlay:
      if (IsUsable(kPlay)) Play();
      break;
    case kStop:
      if (IsUsable(kStop)) Stop();
      break;
    case kPause:
      if (IsUsable(kPause)) Pause();
      break;
    case kSeeAlso:
      if (HasSeeAlsoCommand()) OnSeeAlso();
      break;
    case kChoice1:
    case kChoice1 + 1:
    case kChoice1 + 2:
      PlayChoice(static_cast<int>(id - kChoice1));
      break;
    default:
      break;
  }
}

// WM_ERASEBKGND is answered without erasing, so this has to cover the whole client area. Before
// the first clip there is no frame and the button colour fills all of it. EndPaint must follow
// BeginPaint on every path.
void zmvVideoWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc) {
    // The row of the buttons and the bar below the frame takes the
    // buttons' face colour.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    RECT below = client;
    if (m_frame) below.top = m_frame->GetHeight();
    ::FillRect(dc, &below, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  if (dc && m_frame) {
    afxDC* target = afxDC::FromHandle(dc);
    const RECT all{0, 0, m_frame->GetWidth(), m_frame->GetHeight()};
    (void)m_frame->Draw(target, all, all, all, POINT{0, 0}, false, 0);  // a frame not drawn leaves the window's back
  }
  ::EndPaint(m_hWnd, &ps);
}

// The window passes the focus on to the first usable button. Shift held down is taken as arriving
// by Shift+Tab, so the search then begins at See Also. With no usable button the focus stays on
// the window.
void zmvVideoWindow::OnSetFocus() {
  const bool backwards = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const UINT forward[4] = {kPlay, kPause, kStop, kSeeAlso};
  const UINT backward[4] = {kSeeAlso, kPause, kStop, kPlay};
  for (UINT id : backwards ? backward : forward) {
    if (IsUsable(id)) {
      ::SetFocus(GetButton(id)->m_hWnd);
      return;
    }
  }
}

bool zmvVideoWindow::HandleMnemonic(UINT character) {
  UINT id = 0;
  // Setting bit 0x20 folds capitals to small letters: 'P' (0x50) becomes 'p' (0x70).
  switch (character | 0x20) {
    case 'p':
      id = kPlay;
      break;
    case 'u':
      id = kPause;
      break;
    case 'o':
      id = kStop;
      break;
    case 'm':
      id = HasSeeAlsoCommand() ? kSeeAlso : 0;
      break;
    default:
      return false;
  }
  if (id == 0) return false;
  // A letter whose button cannot be used now is still reported as taken, so it goes no further.
  if (IsUsable(id)) ::PostMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return true;
}

void zmvVideoWindow::MoveFocus(bool backwards) {
  HWND focus = ::GetFocus();
  int at = -1;
  for (int i = 0; i < 4; ++i) {
    afxWnd* button = GetButton(kTabOrder[i]);
    if (button && button->m_hWnd == focus) at = i;
  }
  for (int step = 1; step <= 4; ++step) {
    // With no button focused, the start lies just outside the list: forwards -1 + 1 gives Play,
    // backwards 4 - 1 gives See Also. Adding 8 keeps the sum from going negative, which % would
    // turn into a negative index: from Play backwards, 0 - 1 + 8 = 7 gives 3. The fourth step
    // comes back to the starting button.
    int i = ((at < 0 ? (backwards ? 4 : -1) : at) + (backwards ? -step : step) + 8) % 4;
    if (IsUsable(kTabOrder[i])) {
      ::SetFocus(GetButton(kTabOrder[i])->m_hWnd);
      return;
    }
  }
}

bool zmvVideoWindow::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_SYSCHAR && HandleMnemonic(static_cast<UINT>(msg->wParam))) return true;
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    // Tab is taken even when no button can accept the focus, so it does not leave this window by
    // this route.
    MoveFocus((::GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return true;
  }
  return afxWnd::PreTranslateMessage(msg);
}

LRESULT zmvVideoWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        OnCommand(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased; OnPaint covers it, and erasing first would flicker.
      return 1;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_HSCROLL:
      if (m_bar && reinterpret_cast<HWND>(lParam) == m_bar->m_hWnd) {
        // The cast to short keeps the sign of the 16-bit position: 0xFFFB is -5, not 65531, and
        // OnBar then clamps it to the start.
        OnBar(static_cast<int>(static_cast<short>(HIWORD(wParam))));
        return 0;
      }
      break;
    case MCIWNDM_NOTIFYMODE:
      OnNotifyMode(lParam);
      return 0;
    case MCIWNDM_NOTIFYPOS:
      OnNotifyPosition(lParam);
      return 0;
    case WM_DESTROY:
      // The player was made with this window's handle, so it is released while that handle is
      // still valid.
      m_player.reset();
      break;
    default:
      break;
  }
  return afxWnd::WindowProc(message, wParam, lParam);
}

// ---- The screen video window ----------------------------------------------

HWND zmvScreenVideoWindow::Make(HWND parent) {
  zbsStatus status = 0;
  auto window = zbs::New<zmvScreenVideoWindow>(&status, parent);
  if (status != 0) return nullptr;
  if (window->Create(parent, 6, 6, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0xFFFF) != 0) return nullptr;
  // Set only once Create has succeeded. A failing Create destroys its window, and with the flag
  // already set PostNcDestroy would delete the object that the unique_ptr still holds.
  window->m_ownsItself = true;
  return window.release()->m_hWnd;  // the window owns itself from here on
}

LRESULT zmvScreenVideoWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    const auto* text = reinterpret_cast<const char*>(lParam);
    // The base class handles the text first and its answer is returned whether or not the clip
    // loads. A descriptor that fails closes the clip shown before it; with none loaded, Close does
    // nothing.
    LRESULT result = zmvVideoWindow::WindowProc(message, wParam, lParam);
    if (!text || !*text) {
      Close();
    } else if (LoadClip(text) != 0) {
      Close();
    }
    return result;
  }
  return zmvVideoWindow::WindowProc(message, wParam, lParam);
}

void zmvScreenVideoWindow::OnSeeAlso() {
  // Holds the clip before help opens, and does so even when the title is then not found.
  if (!IsPaused()) Pause();
  ztrHelpServices* help = ztrHelpServices::Get();
  const zmvClipSpec* spec = GetSpec();
  if (!help || !spec || !spec->HasSeeAlso()) return;
  const std::uint16_t id = help->FindHelpTitleByName(spec->SeeAlsoTitle().c_str());
  // 0 means that no title has this name. Otherwise the id goes through the alias first; the
  // aliased title is mapped once more for OpenTitle but passed as it is to OpenHelpTopic, which
  // runs only when the title has opened.
  if (id == 0) return;
  const std::uint16_t title = help->MapTitleAlias(id);
  if (help->OpenTitle(help->MapTitleId(title), m_hWnd, 1) != 0)
    (void)help->OpenHelpTopic(spec->SeeAlsoTopic().c_str(), title, 0);  // a topic not shown leaves the window as it is
}
