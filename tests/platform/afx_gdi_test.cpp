/*
 * Checks who owns a GDI handle in the afx wrapper classes, and which device contexts and work area
 * the platform layer gives out. Ownership is judged from outside the wrappers: a test keeps the
 * raw handle, lets the wrapper go, and asks GetObjectType, where 0 means the object no longer
 * exists. The window context test swaps in a provider that records each request, and the work area
 * test swaps in a hook that it puts back at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/afx/afxDC.h"
#include "platform/afx/afxGdi.h"
#include "platform/wintest/wtFixture.h"

namespace {

using Lines = std::vector<std::string>;

class AfxGdiTest : public wtWindowTest {};

TEST_F(AfxGdiTest, ObjectsOwnTheirHandlesUntilDetached) {
  // Both raw handles outlive the block below, whose end runs the two wrappers' destructors: the
  // brush must go with its owner, while the detached pen must survive.
  HGDIOBJ kept = nullptr;
  HGDIOBJ deleted = nullptr;
  {
    afxBrush owner;
    ASSERT_TRUE(owner.CreateSolidBrush(RGB(1, 2, 3)));
    deleted = owner.GetSafeHandle();
    afxPen detached;
    ASSERT_TRUE(detached.CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    kept = detached.Detach();
    EXPECT_EQ(detached.GetSafeHandle(), nullptr);
  }
  EXPECT_EQ(GetObjectType(deleted), 0u);
  EXPECT_EQ(GetObjectType(kept), OBJ_PEN);
  // Attaching takes the handle over and deletes the one held before.
  afxPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_SOLID, 2, RGB(9, 9, 9)));
  // Read before Attach, since the wrapper holds only the new handle afterwards.
  HGDIOBJ first = pen.GetSafeHandle();
  EXPECT_TRUE(pen.Attach(kept));
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(pen.GetSafeHandle(), kept);
  EXPECT_FALSE(afxFont().CreateFontIndirect(nullptr));
}

TEST_F(AfxGdiTest, TemporaryObjectsNeverDeleteTheirHandles) {
  // Made without a wrapper, so the test itself owns the font and deletes it at the end.
  HFONT font = CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  ASSERT_NE(font, nullptr);
  afxFont* temp = afxFont::FromHandle(font);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(afxFont::FromHandle(font), temp);  // one object per handle
  EXPECT_EQ(afxFont::FromHandle(nullptr), nullptr);
  LOGFONT lf;
  ASSERT_GT(temp->GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfHeight, 12);
  // The pointer in temp is dead from here on; only the raw handle may still be used.
  afxGdiObject::DeleteTempMap();
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  DeleteObject(font);
}

TEST_F(AfxGdiTest, SelectionAnswersThePreviousObjectAndTheDcGoesWithItsObject) {
  HDC raw = nullptr;
  {
    afxDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    raw = dc.GetSafeHdc();
    afxBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(4, 3, 1, 32, nullptr));
    afxBitmap* old = dc.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    EXPECT_NE(old->GetSafeHandle(), bitmap.GetSafeHandle());
    RECT rc{0, 0, 4, 3};
    dc.FillSolidRect(&rc, RGB(10, 20, 30));
    // Column 3, row 2 is the last pixel of the 4 by 3 bitmap, as the rectangle's right and bottom
    // edges are exclusive.
    EXPECT_EQ(GetPixel(raw, 3, 2), RGB(10, 20, 30));
    // Locals go in reverse order, so the bitmap is destroyed before the DC. It has to be selected
    // out first, because GDI does not delete a bitmap that a DC still holds.
    EXPECT_EQ(dc.SelectObject(old), afxBitmap::FromHandle(bitmap));
    EXPECT_EQ(afxDC::FromHandle(raw)->GetSafeHdc(), raw);
    afxDC::DeleteTempMap();
    EXPECT_EQ(GetObjectType(raw), OBJ_MEMDC);  // the temporary left the DC alone
  }
  EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST_F(AfxGdiTest, WindowDcScopesGiveTheirContextsBack) {
  WNDCLASS wc;
  wc.lpszClassName = "GdiScopes";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindowEx(0, "GdiScopes", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr,
                          nullptr);
  ASSERT_NE(w, nullptr);
  // Handles what the creation left pending before the recording provider is in place.
  Pump();
  Lines calls;
  // Only a value to recognize; nothing is drawn on it.
  HDC fake = reinterpret_cast<HDC>(std::uintptr_t{0x4560});
  wcDCProvider provider;
  provider.get = [&](HWND, bool whole) {
    calls.push_back(whole ? "get window" : "get client");
    return fake;
  };
  provider.release = [&](HWND, HDC dc) { calls.push_back(dc == fake ? "release" : "release other"); };
  provider.erase = [](HWND, HDC, HBRUSH, const RECT&) { return true; };
  wcSetDCProvider(provider);
  { afxClientDC dc(w); EXPECT_EQ(dc.GetSafeHdc(), fake); }
  { afxWindowDC dc(w); EXPECT_EQ(dc.GetSafeHdc(), fake); }
  // Gives the paint scope an update region: the whole client area, hence the right edge of 50 in
  // rcPaint.
  InvalidateRect(w, nullptr, FALSE);
  { afxPaintDC dc(w); EXPECT_EQ(dc.GetSafeHdc(), fake); EXPECT_EQ(dc.m_ps.rcPaint.right, 50); }
  EXPECT_EQ(calls, (Lines{"get client", "release", "get window", "release", "get client", "release"}));
  DestroyWindow(w);
}

TEST_F(AfxGdiTest, WorkAreaComesFromTheHostElseTheWholeScreen) {
  RECT rc{};
  EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(rc, (RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  wcWorkAreaHook old = wcSetWorkAreaHook([](RECT* area) {
    *area = RECT{0, 24, 1024, 740};
    return true;
  });
  EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(rc, (RECT{0, 24, 1024, 740}));
  // A host without an answer, or an empty one, leaves the whole screen.
  wcSetWorkAreaHook([](RECT* area) {
    *area = RECT{};
    return true;
  });
  // The hook answers true here, so it is the empty rectangle alone that makes the call fall back
  // to the screen.
  EXPECT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0));
  EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_FALSE(SystemParametersInfo(0x0031, 0, &rc, 0));
  wcSetWorkAreaHook(std::move(old));
}

}  // namespace
