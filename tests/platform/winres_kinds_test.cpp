// Every resource kind read from a module compiled from tests/fixtures/res/
// gdi.rc, checked against byte strings built by hand from the layouts, and
// malformed resources refused with a status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "platform/winres/wrimages.h"
#include "platform/winres/wrtemplates.h"
#include "platform/winres/wrversion.h"

namespace {

// Builds little-endian resource bytes.
struct Bytes {
  // The bytes as they would lie in the resource; tests also patch single offsets in here to spoil
  // one field.
  std::vector<std::uint8_t> b;
  // Low byte first, and anything above 16 bits is dropped: U16(0x1234) appends 0x34, 0x12.
  // Returning the object lets a whole layout be written as one chain.
  Bytes& U16(unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    return *this;
  }
  // The low half goes first, so 0x80C800C0 becomes C0 00 C8 80.
  Bytes& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // Writes each character as a 16-bit unit and ends with a zero unit, so an empty string still
  // takes two bytes. The cast keeps a character above 0x7F from being sign-extended.
  Bytes& Sz(const std::string& ascii) {
    for (char c : ascii) U16(static_cast<unsigned char>(c));
    return U16(0);
  }
  // Pads relative to the start of b, which matches the resource's own alignment only when b holds
  // the resource from its first byte. Does nothing on an aligned length.
  Bytes& Align4() {
    while (b.size() % 4) b.push_back(0);
    return *this;
  }
};

// Loads the compiled module anew for each test and frees it afterwards, so handles and spans taken
// from it must not outlive the test body.
class WinresKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/gdi.res");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override { FreeResourceModule(module); }
  // Returns a copy of the resource's bytes for comparison with a hand-built layout. A failed load
  // is reported with EXPECT, since a gtest ASSERT cannot be used in a function that returns a
  // value.
  std::vector<std::uint8_t> Raw(const zbsResName& type, const zbsResName& name) {
    std::span<const std::uint8_t> data;
    EXPECT_EQ(wrLoadResource(module, type, name, &data), 0) << name.ToString();
    return std::vector<std::uint8_t>(data.begin(), data.end());
  }
  HINSTANCE module = nullptr;
};

}  // namespace

TEST_F(WinresKindsTest, DialogTemplateHasTheStandardLayout) {
  // DIALOG 10, 20, 200, 100 with DS_SETFONT added, caption, font, and two
  // controls whose class is given by name, each on a 4-byte boundary.
  Bytes want;
  // Style, extended style, item count, then x, y, width and height.
  want.U32(0x80C800C0).U32(0).U16(2).U16(10).U16(20).U16(200).U16(100);
  // No menu and no class, then the caption. Point size and face name follow only because the style
  // contains DS_SETFONT (0x40). The header comes to 66 bytes, so two bytes of padding put the
  // first item at 68.
  want.U16(0).U16(0).Sz("Sample").U16(8).Sz("MS Sans Serif").Align4();
  want.U32(0x50010001).U32(0).U16(5).U16(6).U16(50).U16(14).U16(1).Sz("BUTTON").Sz("&OK").U16(0).Align4();
  // The id -1 is stored as 0xFFFF in the 16-bit field. Nothing is padded after the last item, so
  // there is no Align4 here.
  want.U32(0x50000000).U32(0).U16(5).U16(30).U16(40).U16(8).U16(0xFFFF).Sz("STATIC").Sz("Name:").U16(0);
  EXPECT_EQ(Raw(zbsResType::kDialog, 100), want.b);

  wrDialogTemplate t;
  ASSERT_EQ(wrLoadDialogTemplate(module, 100, &t), 0);
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.cx, 200);
  EXPECT_EQ(t.caption, "Sample");
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.faceName, "MS Sans Serif");
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].id, 1u);
  EXPECT_EQ(t.items[0].windowClass.GetName(), "BUTTON");
  EXPECT_EQ(t.items[0].title.GetName(), "&OK");
  EXPECT_EQ(t.items[1].id, 0xFFFFu);
  EXPECT_EQ(t.items[1].y, 30);

  // The same bytes with an ordinal class and an ordinal title.
  Bytes ord;
  // Without DS_SETFONT the header stops after the empty caption, at 24 bytes, so the alignment
  // adds nothing.
  ord.U32(0x80000000).U32(0).U16(1).U16(0).U16(0).U16(10).U16(10).U16(0).U16(0).Sz("").Align4();
  // A leading 0xFFFF says that an ordinal follows instead of text, here for both the class and the
  // title.
  ord.U32(0x50000000).U32(0).U16(1).U16(2).U16(3).U16(4).U16(7).U16(0xFFFF).U16(0x82).U16(0xFFFF).U16(5600).U16(0);
  ASSERT_EQ(wrParseDialogTemplate(ord.b, &t), 0);
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_TRUE(t.items[0].windowClass.IsId());
  EXPECT_EQ(t.items[0].windowClass.GetId(), 0x82);
  EXPECT_EQ(t.items[0].title.GetId(), 5600);
  // The same t held "MS Sans Serif" from the first parse, so this also shows that parsing clears
  // what an earlier template left behind.
  EXPECT_TRUE(t.faceName.empty());
}

TEST_F(WinresKindsTest, ExtendedDialogTemplate) {
  Bytes want;
  // Version 1 and the 0xFFFF signature tell this form from the standard one. The help id comes
  // next, and the extended style precedes the style, the reverse of the standard header.
  want.U16(1).U16(0xFFFF).U32(0).U32(1).U32(0x80C800C0).U16(1).U16(0).U16(0).U16(120).U16(60);
  // The extended font block adds the weight, then two single bytes, italic and character set.
  // push_back returns nothing, so the chain has to be broken here.
  want.U16(0).U16(0).Sz("Extended").U16(9).U16(700).b.push_back(1);
  want.b.push_back(0);
  want.Sz("Arial").Align4();
  // Item ids are 32 bits wide in this form; 70000 would not survive a 16-bit field, which would
  // keep only 4464.
  want.U32(55).U32(4).U32(0x50000000).U16(1).U16(2).U16(3).U16(4).U32(70000).Sz("ZWDBUTTON").Sz("Go").U16(0);
  EXPECT_EQ(Raw(zbsResType::kDialog, 101), want.b);
  wrDialogTemplate t;
  ASSERT_EQ(wrLoadDialogTemplate(module, 101, &t), 0);
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.exStyle, 1u);
  EXPECT_EQ(t.weight, 700);
  EXPECT_EQ(t.italic, 1);
  EXPECT_EQ(t.faceName, "Arial");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].id, 70000u);
  EXPECT_EQ(t.items[0].helpId, 55u);
  EXPECT_EQ(t.items[0].exStyle, 4u);

  // Creation data follows its count directly; the next item is aligned.
  Bytes data;
  data.U16(1).U16(0xFFFF).U32(0).U32(0).U32(0).U16(2).U16(0).U16(0).U16(10).U16(10).U16(0).U16(0).Sz("").Align4();
  // The header takes 32 bytes and this item 34 up to and including its count, so the creation data
  // starts at offset 66, off the 4-byte grid. The count is in bytes.
  data.U32(0).U32(0).U32(0).U16(0).U16(0).U16(1).U16(1).U32(1).U16(0xFFFF).U16(0x80).Sz("x").U16(4);
  // The four data bytes end at 70, and two bytes of padding bring the second item to 72. A reader
  // that aligned the data or skipped this padding would misread the second id.
  data.U16(0x1234).U16(0x5678).Align4();
  data.U32(0).U32(0).U32(0).U16(0).U16(0).U16(1).U16(1).U32(2).U16(0xFFFF).U16(0x80).Sz("y").U16(0);
  ASSERT_EQ(wrParseDialogTemplate(data.b, &t), 0);
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].creationData, (std::vector<std::uint8_t>{0x34, 0x12, 0x78, 0x56}));
  EXPECT_EQ(t.items[1].id, 2u);
}

TEST_F(WinresKindsTest, MenusAndAccelerators) {
  Bytes want;
  want.U16(0).U16(0);
  // A popup entry has no id. Its children follow at once and run up to the first one carrying
  // MF_END.
  want.U16(MF_POPUP).Sz("&File");
  want.U16(0).U16(101).Sz("&Open...\tCtrl+O");
  // A separator is stored as zero flags, zero id and an empty text.
  want.U16(0).U16(0).Sz("");
  // This MF_END closes the File submenu; the one on Help closes the top level.
  want.U16(MF_GRAYED | MF_END).U16(102).Sz("E&xit");
  want.U16(MF_END).U16(103).Sz("&Help");
  EXPECT_EQ(Raw(zbsResType::kMenu, 200), want.b);

  wrMenu m;
  ASSERT_EQ(wrLoadMenu(module, 200, &m), 0);
  ASSERT_EQ(m.items.size(), 2u);
  EXPECT_TRUE(m.items[0].popup);
  ASSERT_EQ(m.items[0].children.size(), 3u);
  EXPECT_EQ(m.items[0].children[0].text, "&Open...\tCtrl+O");
  EXPECT_TRUE(m.items[0].children[1].separator);
  // MF_END only marks the end of a list in the stored bytes, so the parsed flags no longer contain
  // it.
  EXPECT_EQ(m.items[0].children[2].flags, MF_GRAYED);
  EXPECT_EQ(m.items[1].id, 103u);

  ASSERT_EQ(wrLoadMenu(module, 201, &m), 0);
  EXPECT_TRUE(m.extended);
  ASSERT_EQ(m.items.size(), 1u);
  EXPECT_EQ(m.items[0].id, 300u);
  EXPECT_EQ(m.items[0].helpId, 5u);
  ASSERT_EQ(m.items[0].children.size(), 2u);
  EXPECT_EQ(m.items[0].children[0].id, 301u);
  EXPECT_TRUE(m.items[0].children[1].separator);

  Bytes acc;
  // Each entry is four 16-bit units: flags, key, command and padding.
  acc.U16(FVIRTKEY | FCONTROL).U16('O').U16(101).U16(0);
  // The resource compiler writes "^C" as the virtual key C with Control.
  acc.U16(FVIRTKEY | FCONTROL).U16('C').U16(301).U16(0);
  // The 0x80 bit marks the last entry. The loaded table drops it, as the check of table[2].fVirt
  // below shows.
  acc.U16(0x80 | FVIRTKEY | FSHIFT | FALT).U16(0x70).U16(400).U16(0);
  EXPECT_EQ(Raw(zbsResType::kAccelerator, 300), acc.b);
  std::vector<ACCEL> table;
  ASSERT_EQ(wrLoadAccelerators(module, 300, &table), 0);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].fVirt, FVIRTKEY | FCONTROL);
  EXPECT_EQ(table[1].key, 'C');
  EXPECT_EQ(table[2].fVirt, FVIRTKEY | FSHIFT | FALT);
  EXPECT_EQ(table[2].cmd, 400);
}

TEST_F(WinresKindsTest, RawDataWaveAndVersionInformation) {
  EXPECT_EQ(Raw(zbsResType::kRcData, 400), (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4, 'a', 'b'}));
  EXPECT_EQ(Raw("WAVE", 30002), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 4, 0}));
  HRSRC found = FindResource(module, 30002, "wave");
  ASSERT_NE(found, nullptr) << "type names match without regard to case";
  EXPECT_EQ(SizeofResource(module, found), 6u);
  EXPECT_EQ(FindResource(module, 30003, "WAVE"), nullptr);

  wrVersionInfo v;
  ASSERT_EQ(wrLoadVersionInfo(module, &v), 0);
  ASSERT_TRUE(v.hasFixed);
  EXPECT_EQ(v.fixed.dwFileVersionMS, 0x00060000u);
  // Each half packs two parts of the version, the higher one in the upper 16 bits: 6 and 0 above,
  // 1998 and 12 here, which is the 6.0.1998.12 of the string table.
  EXPECT_EQ(v.fixed.dwFileVersionLS, (1998u << 16) | 12u);
  EXPECT_EQ(v.fixed.dwFileOS, 0x40004u);
  std::string text;
  EXPECT_TRUE(v.QueryString("\\StringFileInfo\\040904b0\\ProductName", &text));
  EXPECT_EQ(text, "Calvarin");
  // The block name is spelled 040904b0 above and 040904B0 here, and both must find the same table.
  EXPECT_TRUE(v.QueryString("\\StringFileInfo\\040904B0\\FileVersion", &text));
  EXPECT_EQ(text, "6.0.1998.12");
  EXPECT_FALSE(v.QueryString("\\StringFileInfo\\040904B0\\Missing", &text));
  ASSERT_EQ(v.translations.size(), 1u);
  // The language is in the low half and the code page in the high half; 1200 is 0x04B0, so the
  // pair matches the block name 040904B0.
  EXPECT_EQ(v.translations[0], 0x409u | (1200u << 16));
}

TEST_F(WinresKindsTest, BitmapsIconsAndCursors) {
  HBITMAP pic = LoadBitmap(module, 5600);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(pic, 0, 0), RGB(0, 0, 255));  // top row: 2 2 1
  EXPECT_EQ(wgGetBitmapPixel(pic, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(wgGetBitmapPixel(pic, 0, 1), RGB(0, 0, 0));
  DeleteObject(pic);
  HBITMAP rgb = LoadBitmap(module, 5601);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(wgGetBitmapPixel(rgb, 0, 0), RGB(0, 255, 0));
  DeleteObject(rgb);
  zbsStatus status = 0;
  EXPECT_EQ(LoadBitmap(module, 5602, &status), nullptr);
  EXPECT_EQ(status, 149);

  // The 32x32 image of the group is chosen over the 16x16 one.
  HICON icon = LoadIcon(module, 10, &status);
  ASSERT_NE(icon, nullptr) << status;
  SIZE size;
  ASSERT_TRUE(wgGetIconInfo(icon, &size, nullptr, nullptr));
  EXPECT_EQ(size.cx, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 32, 32, BLACKNESS);
  // Puts a known colour under a pixel that the icon leaves transparent; finding it unchanged after
  // DrawIcon proves that the pixel was skipped and not painted black.
  SetPixel(dc, 1, 0, RGB(0, 128, 0));
  DrawIcon(dc, 0, 0, icon);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 128, 0)) << "transparent pixel";
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  DestroyIcon(icon);

  HCURSOR cursor = LoadCursor(module, 20, &status);
  ASSERT_NE(cursor, nullptr) << status;
  POINT hot;
  bool isCursor = false;
  ASSERT_TRUE(wgGetIconInfo(wgIconOfCursor(cursor), &size, &hot, &isCursor));
  EXPECT_TRUE(isCursor);
  EXPECT_EQ(hot.x, 3);
  EXPECT_EQ(hot.y, 5);
  // The background is white this time because the cursor pixel checked below is black and would
  // not show on the earlier one.
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  DrawIcon(dc, 0, 0, wgIconOfCursor(cursor));
  EXPECT_EQ(GetPixel(dc, 3, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 4, 5), RGB(255, 255, 255));
  DestroyCursor(cursor);
  // GDI does not delete a bitmap that is still selected into a device context, so the old one goes
  // back in first.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(WinresStandardImagesTest, StandardIconsAndTheArrowLoadWithoutAModule) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  struct Case {
    std::uint16_t id;
    COLORREF body;  // a pixel inside the shape, off its mark
  };
  for (Case c : {Case{IDI_HAND, RGB(192, 0, 0)}, Case{IDI_QUESTION, RGB(0, 64, 192)},
                 Case{IDI_EXCLAMATION, RGB(240, 200, 0)}, Case{IDI_ASTERISK, RGB(0, 64, 192)}}) {
    SCOPED_TRACE(c.id);
    // Starts at a nonzero value so that the 0 checked below must have been written by LoadIcon.
    zbsStatus status = 1;
    HICON icon = LoadIcon(nullptr, c.id, &status);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LoadIcon(nullptr, c.id), icon) << "shared";
    PatBlt(dc, 0, 0, 32, 32, WHITENESS);
    DrawIcon(dc, 0, 0, icon);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "the corner shows through";
    EXPECT_EQ(GetPixel(dc, 8, 24), c.body);
  }
  // A destroyed standard icon is made again.
  ASSERT_TRUE(DestroyIcon(LoadIcon(nullptr, IDI_HAND)));
  // After the destruction, the next load must give a live icon and not the remembered dead handle.
  // The null arguments ask only whether the handle is valid.
  EXPECT_TRUE(wgGetIconInfo(LoadIcon(nullptr, IDI_HAND), nullptr, nullptr, nullptr));

  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // The arrow's hot spot is 0, 0, so starting at -1, -1 shows that the call filled it in.
  POINT hot{-1, -1};
  bool isCursor = false;
  ASSERT_TRUE(wgGetIconInfo(wgIconOfCursor(arrow), nullptr, &hot, &isCursor));
  EXPECT_TRUE(isCursor);
  EXPECT_EQ(hot.x, 0);
  EXPECT_EQ(hot.y, 0);
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  DrawIcon(dc, 0, 0, wgIconOfCursor(arrow));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "the tip";
  EXPECT_EQ(GetPixel(dc, 20, 2), RGB(255, 255, 255)) << "beside the arrow";

  // Other ids without a module, and icons asked as cursors, are not there.
  zbsStatus status = 0;
  EXPECT_EQ(LoadIcon(nullptr, 32517, &status), nullptr);
  EXPECT_EQ(status, zbs::kNotFound);
  EXPECT_EQ(LoadCursor(nullptr, IDI_EXCLAMATION), nullptr);  // IDI_HAND's id is the I-beam cursor's
  EXPECT_EQ(LoadIcon(nullptr, IDC_ARROW), nullptr);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST_F(WinresKindsTest, ModulesByFileNameAndTheCurrentModule) {
  // The lookup goes by file name without its directory and ignores case.
  EXPECT_EQ(GetModuleHandleByName("GDI.RES"), module);
  EXPECT_EQ(GetModuleHandleByName("other.res"), nullptr);
  EXPECT_EQ(FindResource(nullptr, 400, zbsResType::kRcData), nullptr) << "no current module yet";
  {
    // The module is current only while this scope lives. The braces end it before the check that
    // no module is current again.
    wrModuleScope scope(module);
    EXPECT_EQ(wrGetCurrentModule(), module);
    EXPECT_NE(FindResource(nullptr, 400, zbsResType::kRcData), nullptr);
    wrMenu m;
    // A null module means the current one for the template readers too, not only for FindResource.
    EXPECT_EQ(wrLoadMenu(nullptr, 200, &m), 0);
  }
  EXPECT_EQ(wrGetCurrentModule(), nullptr);
  // An entry of one module names nothing in another.
  HINSTANCE other = LoadResourceModule(CALVARIN_BUILD_DIR "/fixtures/res/shell.res");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(LoadResourceBytes(other, FindResource(module, 400, zbsResType::kRcData)).empty());
  wrSetCurrentModule(other);
  // The fixture frees only its own module, so this one is released here, on purpose while it is
  // still current.
  FreeResourceModule(other);
  EXPECT_EQ(wrGetCurrentModule(), nullptr) << "freeing the current module clears it";
}

// Every reader refuses bytes that end early or lie about their sizes.
TEST(WinresMalformedTest, TruncatedAndInconsistentResourcesGiveAStatus) {
  Bytes dialog;
  dialog.U32(0x80000040).U32(0).U16(1).U16(0).U16(0).U16(10).U16(10).U16(0).U16(0).Sz("T").U16(8).Sz("Arial").Align4();
  dialog.U32(0x50000000).U32(0).U16(1).U16(2).U16(3).U16(4).U16(7).U16(0xFFFF).U16(0x80).Sz("x").U16(0);
  wrDialogTemplate t;
  // The whole resource must parse first; otherwise the refusals below could come from some other
  // mistake in these bytes.
  ASSERT_EQ(wrParseDialogTemplate(dialog.b, &t), 0);
  // Tries every shorter length, 0 to 67 of 68 bytes. The resource ends with the item's creation
  // data count and no padding, so even the last byte is needed.
  for (std::size_t cut = 0; cut < dialog.b.size(); ++cut)
    EXPECT_EQ(wrParseDialogTemplate(std::span(dialog.b).first(cut), &t), 120) << cut;
  Bytes many = dialog;
  // Offset 8, after the two 32-bit styles, is the low byte of the item count; it goes from 1 to
  // 200.
  many.b[8] = 200;  // more items than bytes
  EXPECT_EQ(wrParseDialogTemplate(many.b, &t), 120);
  Bytes open;
  open.U32(0).U32(0).U16(0).U16(0).U16(0).U16(1).U16(1).U16(0).U16(0).U16('A');  // caption never ends
  EXPECT_EQ(wrParseDialogTemplate(open.b, &t), 120);

  Bytes menu;
  menu.U16(0).U16(0).U16(MF_POPUP).Sz("a").U16(0).U16(1).Sz("b");  // no MF_END
  wrMenu m;
  EXPECT_EQ(wrParseMenu(menu.b, &m), 120);
  Bytes deep;
  deep.U16(0).U16(0);
  for (int i = 0; i < 40; ++i) deep.U16(MF_POPUP | MF_END).Sz("p");
  EXPECT_EQ(wrParseMenu(deep.b, &m), 120) << "nesting is limited";
  Bytes version2;
  version2.U16(2).U16(0);
  EXPECT_EQ(wrParseMenu(version2.b, &m), 120);

  std::vector<ACCEL> acc;
  Bytes noEnd;
  // The only entry lacks the 0x80 end bit, so the reader runs out of data looking for another. The
  // entry already read must not be handed out either.
  noEnd.U16(1).U16('A').U16(1).U16(0);
  EXPECT_EQ(wrParseAccelerators(noEnd.b, &acc), 120);
  EXPECT_TRUE(acc.empty());

  // A DIB whose bits are shorter than its header says, a core header, a
  // colour count beyond 256 and a header size beyond the data.
  Bytes dib;
  // A 40-byte header for 4 by 2 pixels at 8 bits with two colours. Rows are multiples of 4 bytes,
  // so the bits need exactly 4 * 2 = 8 bytes after the 8-byte colour table.
  dib.U32(40).U32(4).U32(2).U16(1).U16(8).U32(0).U32(0).U32(0).U32(0).U32(2).U32(0);
  dib.U32(0).U32(0x00FFFFFF);
  for (int i = 0; i < 8; ++i) dib.b.push_back(1);
  wrPackedDib packed;
  ASSERT_EQ(wrReadPackedDib(dib.b, &packed), 0);
  EXPECT_EQ(packed.bits.size(), 8u);
  EXPECT_EQ(wrReadPackedDib(std::span(dib.b).first(dib.b.size() - 1), &packed), 120);
  Bytes core;
  core.U32(12).U16(1).U16(1).U16(1).U16(8);
  // Forms the reader does not take, this core header and the RLE data below, give status 4; sizes
  // that contradict the data give 120.
  EXPECT_EQ(wrReadPackedDib(core.b, &packed), 4);
  Bytes colours = dib;
  // Offset 32 is biClrUsed, low byte first: 0x0101 is 257.
  colours.b[32] = 0x01;
  colours.b[33] = 0x01;  // biClrUsed 257
  EXPECT_EQ(wrReadPackedDib(colours.b, &packed), 120);
  Bytes big = dib;
  big.b[0] = 200;
  EXPECT_EQ(wrReadPackedDib(big.b, &packed), 120);
  Bytes rle = dib;
  // Offset 16 is biCompression, after size, width, height, planes and bit count.
  rle.b[16] = 1;  // BI_RLE8
  EXPECT_EQ(wrReadPackedDib(rle.b, &packed), 4);

  std::vector<wrIconDirEntry> entries;
  Bytes dir;
  dir.U16(0).U16(1).U16(3);  // three entries announced, none present
  EXPECT_EQ(wrParseIconDirectory(dir.b, false, &entries), 120);
  Bytes cursorDir;
  // Type 1 means icons, and the call asks for cursors. With a count of 0, no absent entry can be
  // the cause of the refusal.
  cursorDir.U16(0).U16(1).U16(0);
  EXPECT_EQ(wrParseIconDirectory(cursorDir.b, true, &entries), 120) << "an icon group is not a cursor group";
  HICON icon;
  Bytes shortIcon;
  // An icon's header gives twice the height, 32 rows of colour and 32 of mask. No colour table or
  // pixels follow it.
  shortIcon.U32(40).U32(32).U32(64).U16(1).U16(4).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  EXPECT_EQ(wrCreateIconFromResource(shortIcon.b, false, &icon), 120);
  // The variable was never initialised, so the reader itself must set it to null on failure.
  EXPECT_EQ(icon, nullptr);
  // Cursor data starts with a 4-byte hot spot, and three bytes end inside it.
  EXPECT_EQ(wrCreateIconFromResource(std::span(shortIcon.b).first(3), true, &icon), 120);

  wrVersionInfo v;
  Bytes ver;
  ver.U16(400).U16(0).U16(0).Sz("VS_VERSION_INFO");  // length beyond the data
  EXPECT_EQ(wrParseVersionInfo(ver.b, &v), 120);
  Bytes wrongKey;
  wrongKey.U16(24).U16(0).U16(0).Sz("NOT_VERSION").Align4();
  wrongKey.b.resize(24);
  EXPECT_EQ(wrParseVersionInfo(wrongKey.b, &v), 120);
}

// Pictures authored as PNG are converted at build time to 8-bit BMP files on
// the application palette (here the three colours of gdi_pic8.bmp: black,
// red, blue; key index 2).
TEST(WinresBitmapConversionTest, PngBecomesAnEightBitBmpOnThePalette) {
  std::FILE* f = std::fopen(CALVARIN_BUILD_DIR "/fixtures/gdi/swatch.bmp", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> file(4096);
  // Shrinks the buffer to what was read, so that its size is the file's size.
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  // The subspan below needs at least 14 bytes to be valid.
  ASSERT_GT(file.size(), 14u);
  EXPECT_EQ(file[0], 'B');
  wrPackedDib dib;
  // Skips the 14-byte BMP file header; what follows it has the layout of a packed DIB.
  ASSERT_EQ(wrReadPackedDib(std::span(file).subspan(14), &dib), 0);
  EXPECT_EQ(dib.header.biBitCount, 8);
  // The picture is 3 pixels wide, so each row in the bits has a fourth, zero byte of padding.
  // Transparent pixels get the key index 2, the same index as blue.
  ASSERT_EQ(dib.colours.size(), 3u);
  EXPECT_EQ(dib.colours[1].rgbRed, 255);
  // Bottom row first: black, red, blue; top row: red, blue, transparent (key).
  EXPECT_EQ(std::vector<std::uint8_t>(dib.bits.begin(), dib.bits.end()),
            (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 2, 2, 0}));
}
