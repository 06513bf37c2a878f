/*
 * Plays a strip of frames inside a dialog and builds a printing status dialog on it. OnInitDialog
 * turns two placeholder controls into a hosted pane and an image strip and starts a timer; each
 * tick calls NextFrame, which picks the next cell and invalidates its rectangle, and Paint copies
 * that cell to the screen through a memory bitmap. PlayThrough drives the same steps in a loop of
 * its own instead of the timer. The status dialog fills its controls from string resources through
 * zwdFormatNumbers, and its Cancel raises a flag shared by the whole program.
 */
#include "toolkit/zwdAnimatedDialog.h"

#include "platform/afx/afxWinApp.h"
#include "platform/winctl/winctl.h"
#include "platform/wingdi/wingdi.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"
#include "toolkit/zwdPicture.h"
#include "toolkit/zwdShared.h"

namespace {
// Cancel only raises this; a new print starts with it down only if the caller has passed false to
// zwdSetPrintAborted.
bool g_printAborted = false;
}  // namespace

bool zwdIsPrintAborted() { return g_printAborted; }
void zwdSetPrintAborted(bool aborted) { g_printAborted = aborted; }

zwdAnimatedDialog::zwdAnimatedDialog(std::uint16_t templateId, std::uint16_t bitmapId, int frameCount,
                                     afxWnd* parent, bool animate)
    : zafDialog(templateId, parent), m_bitmapId(bitmapId), m_frameCount(frameCount), m_animate(animate) {}

zwdAnimatedDialog::~zwdAnimatedDialog() {
  // Needed when the object goes before its window; after WM_DESTROY the flag is already false.
  if (m_timerRunning && m_hWnd && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, kAnimationTimer);
}

bool zwdAnimatedDialog::OnInitDialog() {
  EnableMenuItem(GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  m_pane = zwdPaneInPlaceOf(this, kHostedPanePlace, false);
  HWND place = ::GetDlgItem(m_hWnd, kAnimationPlace);
  if (place) {
    RECT r;
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    zbsStatus status = 0;
    if (m_bitmapId && m_frameCount > 0) {
      HINSTANCE module = afxGetResourceHandle();
      m_strip = std::make_unique<zwdImageStrip>(&status, m_bitmapId, false, 1, m_frameCount, RGB(255, 0, 255), module);
      // A strip that failed to load is dropped, so NextFrame and Paint can take a non-null m_strip
      // as usable.
      if (status != 0) m_strip.reset();
    }
    if (m_strip) m_strip->MoveTo(r.left, r.top, false);
    ::ShowWindow(place, SW_HIDE);
    if (m_animate) m_timerRunning = ::SetTimer(m_hWnd, kAnimationTimer, kAnimationPeriodMs, nullptr) != 0;
  } else {
    m_animate = false;
  }
  zafDialog::OnInitDialog();
  return true;
}

void zwdAnimatedDialog::NextFrame(bool backAndForth) {
  if (!m_strip) return;
  int last = m_frameCount - 1;
  int frame = m_strip->GetColumn();
  if (!backAndForth) {
    frame = frame >= last ? 0 : frame + 1;
  } else {
    // With 4 frames the order is 0, 1, 2, 3, 2, 1, 0, 1: the direction turns at an end before the
    // step is taken, so the end frames are not shown twice.
    if (!m_backwards && frame >= last) m_backwards = true;
    else if (m_backwards && frame <= 0) m_backwards = false;
    frame += m_backwards ? -1 : 1;
  }
  // The clamp matters for a single frame, where turning back at frame 0 gives -1.
  m_strip->SelectCell(0, std::max(0, std::min(frame, last)), false);
  RECT r = m_strip->GetRect();
  if (m_hWnd) ::InvalidateRect(m_hWnd, &r, FALSE);
}

void zwdAnimatedDialog::PlayThrough(DWORD delayMs, bool backAndForth) {
  if (!m_strip) return;
  // Starting on the last frame makes the first cyclic step land on frame 0.
  m_strip->SelectCell(0, m_frameCount - 1, false);
  int rounds = backAndForth ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    for (int step = 0; step < m_frameCount; ++step) {
      NextFrame(backAndForth);
      // Paints the frame before the pause; an invalidated rectangle alone would wait for the
      // message loop.
      if (m_hWnd) ::UpdateWindow(m_hWnd);
      wcSleep(delayMs);
    }
  }
}

void zwdAnimatedDialog::Paint() {
  PAINTSTRUCT ps;
  HDC paintDC = ::BeginPaint(m_hWnd, &ps);
  RECT strip = m_strip ? m_strip->GetRect() : RECT{};
  RECT meet;
  // Nothing is drawn when the area to repaint misses the strip.
  if (m_strip && ::IntersectRect(&meet, &strip, &ps.rcPaint)) {
    int w = strip.right - strip.left, h = strip.bottom - strip.top;
    // Both objects are kept only when both were made; otherwise the next paint tries again.
    if (!m_memory) {
      auto memory = std::make_unique<afxDC>();
      auto bitmap = std::make_unique<afxBitmap>();
      if (memory->CreateCompatibleDC(afxDC::FromHandle(paintDC)) &&
          bitmap->CreateCompatibleBitmap(paintDC, w, h)) {
        memory->SelectObject(bitmap.get());
        m_memory = std::move(memory);
        m_memoryBitmap = std::move(bitmap);
      }
    }
    if (m_memory) {
      HPALETTE palette = zwdApp::GetPaletteHandle();
      HPALETTE oldMemory = palette ? SelectPalette(m_memory->GetSafeHdc(), palette, FALSE) : nullptr;
      RECT all{0, 0, w, h};
      ::FillRect(m_memory->GetSafeHdc(), &all, GetBtnFaceBrush());
      // The offset moves the strip to the bitmap's corner: a strip at 20, 10 is drawn shifted by
      // -20, -10.
      m_strip->DrawToDC(m_memory.get(), strip, true, POINT{-strip.left, -strip.top});
      HPALETTE oldPaint = palette ? SelectPalette(paintDC, palette, FALSE) : nullptr;
      if (palette) RealizePalette(paintDC);
      ::BitBlt(paintDC, strip.left, strip.top, w, h, m_memory->GetSafeHdc(), 0, 0, SRCCOPY);
      if (palette) {
        SelectPalette(paintDC, oldPaint, FALSE);
        SelectPalette(m_memory->GetSafeHdc(), oldMemory, FALSE);
      }
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT zwdAnimatedDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kAnimationTimer) {
        NextFrame(false);
        return 0;
      }
      break;
    case WM_PAINT:
      if (m_strip) {
        Paint();
        return 0;
      }
      break;
    case WM_DESTROY:
      if (m_timerRunning) ::KillTimer(m_hWnd, kAnimationTimer);
      m_timerRunning = false;
      m_pane = nullptr;  // goes with the dialog's window
      break;
    default: break;
  }
  return zafDialog::WindowProc(message, wParam, lParam);
}

// ---- the printing status dialog ---------------------------------------------

std::string zwdFormatNumbers(const std::string& format, std::initializer_list<long> numbers) {
  std::string out;
  auto next = numbers.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A % at the very end has nothing after it and is copied. "Page %d of %ld" with 3 and 12 gives
    // "Page 3 of 12".
    if (c != '%' || i + 1 >= format.size()) {
      out.push_back(c);
      continue;
    }
    std::size_t j = i + 1;
    if (format[j] == '%') {
      out.push_back('%');
      i = j;
      continue;
    }
    if (format[j] == 'l') ++j;
    if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
      if (next != numbers.end()) out += std::to_string(*next++);
      i = j;
      continue;
    }
    out.push_back(c);  // anything else stays as it is
  }
  return out;
}

namespace {
void SetFormatted(HWND dialog, std::uint16_t formatId, int controlId, std::initializer_list<long> numbers) {
  HWND control = dialog ? ::GetDlgItem(dialog, controlId) : nullptr;
  if (!control) return;
  zbsStatus status = 0;
  zafResString format(&status, formatId);
  if (status != 0) return;
  ::SetWindowText(control, zwdFormatNumbers(format.GetText(), numbers).c_str());
}
}  // namespace

void zwdPrintStatusDialog::SetNumberText(long number, std::uint16_t formatId, int controlId) {
  if (number == 0) return;
  SetFormatted(m_hWnd, formatId, controlId, {number});
}

void zwdPrintStatusDialog::SetTwoNumberText(long first, long second, std::uint16_t formatId, int controlId) {
  SetFormatted(m_hWnd, formatId, controlId, {first, second});
}

void zwdPrintStatusDialog::OnCancel() {
  zwdSetPrintAborted(true);
  if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) ::EnableWindow(cancel, FALSE);
}
