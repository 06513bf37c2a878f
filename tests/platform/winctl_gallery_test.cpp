// A gallery: one dialog with each control, drawn with the bundled fonts
// under the offscreen Qt platform and written to the build tree as
// "platform_gallery.png" for people to look at. Only coarse facts are
// checked here; the picture is not compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/wintest/wtFixture.h"
#include "platform/winres/winres.h"

namespace {

// Puts the Qt font backend in place of the process-wide one for the length of a test, so the
// picture shows real glyphs, and restores the previous one so that other tests in the process keep
// their metrics.
class Gallery : public wtWindowTest {
 protected:
  // Qt chooses its platform when its application starts, so the variable is set once for the
  // suite, ahead of the first SetUp that asks for the Qt backend.
  static void SetUpTestSuite() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
  void SetUp() override {
    previous = wgGetFontBackend();
    wgSetFontBackend(wgQtFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
  }
  void TearDown() override {
    // The base class finishes first, while the Qt backend is still in place.
    wtWindowTest::TearDown();
    wgSetFontBackend(previous);
  }
  std::shared_ptr<wgFontBackend> previous;
};

// Two 16x16 pictures (a folder and a page) on a magenta background.
HBITMAP Pictures() {
  // The strip is two 16-pixel cells side by side: the folder covers x 1 to 14 of the first, the
  // page x 19 to 28, which is 3 to 12 within the second. The caller owns the bitmap returned.
  HBITMAP strip = CreateBitmap(32, 16, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, strip);
  RECT all{0, 0, 32, 16};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, magenta);
  HBRUSH folder = CreateSolidBrush(RGB(230, 190, 60));
  RECT f{1, 4, 15, 14};
  FillRect(dc, &f, folder);
  HBRUSH page = CreateSolidBrush(RGB(255, 255, 255));
  RECT p{19, 1, 29, 15};
  FillRect(dc, &p, page);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(dc, &f, black);
  FrameRect(dc, &p, black);
  // The bitmap leaves the device context before that is deleted, so that it is free to be selected
  // elsewhere.
  SelectObject(dc, old);
  DeleteDC(dc);
  for (HBRUSH b : {magenta, folder, page, black}) DeleteObject(b);
  return strip;
}

TEST_F(Gallery, OneDialogWithEachControlIsWrittenAsAPicture) {
  HINSTANCE module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/controls.res");
  ASSERT_NE(module, nullptr);
  HWND dlg = CreateDialogParam(module, 340, nullptr, [](HWND, UINT msg, WPARAM, LPARAM l) -> INT_PTR {
    if (msg != WM_DRAWITEM) return 0;
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    HBRUSH b = CreateSolidBrush(RGB(0, 96, 160));
    FillRect(d->hDC, &d->rcItem, b);
    DeleteObject(b);
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, RGB(255, 255, 255));
    RECT r = d->rcItem;
    DrawText(d->hDC, "Owner-drawn", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return 1;
  }, 0);
  ASSERT_NE(dlg, nullptr);
  HWND list = GetDlgItem(dlg, 345);
  int tab = 56;
  SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
  for (const char* s : {"Wages\t35,000", "Interest\t1,250", "Dividends\t410", "Capital gain\t2,900",
                        "IRA distributions\t0", "Pensions\t0"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  HWND combo = GetDlgItem(dlg, 346);
  for (const char* s : {"Single", "Married filing jointly", "Head of household"})
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 1, 0);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 99;
  si.nPage = 20;
  // With a range to 99 and a page of 20 the highest position is 99 - 20 + 1 = 80, so 30 leaves the
  // thumb between the ends.
  si.nPos = 30;
  SetScrollInfo(GetDlgItem(dlg, 347), SB_CTL, &si, 1);
  HWND tree = GetDlgItem(dlg, 348);
  HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 2, 0);
  HBITMAP strip = Pictures();
  // The strip is cut into 16-pixel images and the result is the index of the first, 0 in an empty
  // list. Magenta becomes the mask. The list copies the pixels, so the strip can go at once.
  EXPECT_EQ(ImageList_AddMasked(images, strip, RGB(255, 0, 255)), 0);
  DeleteObject(strip);
  SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  auto insert = [&](HTREEITEM parent, const char* text, int image) {
    TVINSERTSTRUCT ins;
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.iImage = ins.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
  };
  HTREEITEM federal = insert(TVI_ROOT, "Form 1040", 0);
  insert(federal, "Schedule A", 1);
  HTREEITEM b = insert(federal, "Schedule B", 1);
  insert(TVI_ROOT, "State return", 0);
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(federal));
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
  HWND tabs = GetDlgItem(dlg, 349);
  for (const char* t : {"Federal", "State", "Local"}) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(t);
    // Index 9 lies past the tabs present, so each one goes to the end and the array's order is
    // kept.
    SendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
  }
  CheckDlgButton(dlg, 343, BST_CHECKED);
  CheckDlgButton(dlg, 344, BST_CHECKED);
  ShowWindow(dlg, SW_SHOWNORMAL);
  SetFocus(GetDlgItem(dlg, 341));

  HBITMAP shot = wxCaptureWindow(dlg);
  ASSERT_NE(shot, nullptr);
  const char* path = CALVARIN_BUILD_DIR "/platform_gallery.png";
  EXPECT_TRUE(wgSaveBitmapPng(shot, path));
  int w = 0, h = 0;
  wgBitmapPixels(shot, &w, &h, nullptr);
  RECT wr;
  GetWindowRect(dlg, &wr);
  // The capture covers caption and borders too, so its size is that of the window rectangle, not
  // of the client area.
  EXPECT_EQ(w, wr.right - wr.left);
  EXPECT_EQ(h, wr.bottom - wr.top);
  // The face of the dialog, an edit's white inside, the caption's colour.
  POINT client{0, 0};
  ClientToScreen(dlg, &client);
  // Screen positions become picture positions by subtracting the window's left or top; cx is thus
  // the width of the left border.
  int cx = client.x - wr.left;
  EXPECT_EQ(wgGetBitmapPixel(shot, cx + 2, h - 8), GetSysColor(COLOR_BTNFACE));
  RECT edit;
  GetWindowRect(GetDlgItem(dlg, 341), &edit);
  EXPECT_EQ(wgGetBitmapPixel(shot, edit.right - wr.left - 3, edit.top - wr.top + 2), RGB(255, 255, 255));
  EXPECT_EQ(wgGetBitmapPixel(shot, w / 2, 6), GetSysColor(COLOR_ACTIVECAPTION));
  DeleteObject(shot);
  DestroyWindow(dlg);
  // A tree view does not own its image list, so the list is destroyed here, after the dialog whose
  // tree draws from it.
  ImageList_Destroy(images);
  FreeResourceModule(module);
}

}  // namespace
