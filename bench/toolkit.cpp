// The drawing base at screen size: an 800 x 600 draw tree of 200 items
// (tiles, keyed pictures, text images) painted in full, the same tree cached
// in an off-screen image and repainted clean, DIB tiling and blending over
// 800 x 600, and 10,000 measurements of one font description.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afxDC.h"
#include "platform/afx/afxWinApp.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winres/winres.h"
#include "toolkit/zwdDraw.h"
#include "toolkit/zwdFont.h"
#include "toolkit/zwdShared.h"
#include "toolkit/zwdTextImage.h"

namespace {

// The size is shared by the surface, the tree and the DIBs. BuildTree's grid fits inside it: the
// last cell starts at x 720, y 570, and no item in a cell is wider than 76 or taller than 24.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class TileItem : public zwdDraw {
 public:
  TileItem(zafResourceKey key, RECT rect) : m_key(key) { SetRect(rect); }
  void Draw(zwdDrawContext& context) override {
    // The item's rectangle is converted for the context, and the pattern is anchored at its top
    // left corner, so the tiles start there wherever the item lies.
    RECT area = ToContextCoords(context, GetRect());
    (void)context.TileImage(area, RECT{0, 0, 16, 16}, m_key, nullptr, POINT{area.left, area.top});
  }

 private:
  zafResourceKey m_key;
};

class PictureItem : public zwdDraw {
 public:
  PictureItem(zafResourceKey key, POINT at) : m_key(key) { SetRect(RECT{at.x, at.y, at.x + 16, at.y + 16}); }
  void Draw(zwdDrawContext& context) override {
    (void)context.DrawResourceImageTransparent(ToContextCoords(context, GetRect()), RECT{0, 0, 16, 16}, m_key,
                                               RGB(255, 255, 255));
  }

 private:
  zafResourceKey m_key;
};

class TextItem : public zwdDraw {
 public:
  // The rectangle is read through m_image because the parameter is empty after the move; the image
  // must not be null.
  explicit TextItem(std::unique_ptr<zwdTextImage> image) : m_image(std::move(image)) { SetRect(m_image->GetRect()); }
  void Draw(zwdDrawContext& context) override {
    RECT r = ToContextCoords(context, GetRect());
    // The image keeps a position of its own, so it is moved to the converted one before drawing.
    m_image->MoveTo(r.left, r.top, false);
    context.DrawImageObject(r, m_image.get());
  }

 private:
  std::unique_ptr<zwdTextImage> m_image;
};

// The program's resources (bitmap 5600, a 16 x 16 picture of the palette)
// made current, the palette installed and the metrics read.
struct Setup {
  // Order matters: the module supplies the palette, and the palette has to be in place before the
  // colour table is computed from it.
  Setup() {
    wgInstallWindowDCs();
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    InitSystemMetrics();
    zwdGetDrawOptions().Reset();
    (void)zwdApp::LoadPalette(5600, module);
    // One entry for each 12-bit colour, 4 bits a channel. Multiplying by 17 spreads 0 to 15 over 0
    // to 255: index 0xF80 gives red 15 * 17 = 255, green 8 * 17 = 136 and blue 0.
    std::vector<std::uint8_t> table(4096);
    for (int i = 0; i < 4096; ++i)
      table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
          GetNearestPaletteIndex(zwdApp::GetPaletteHandle(), RGB((i >> 8) * 17, ((i >> 4) & 15) * 17, (i & 15) * 17)));
    zwdApp::SetColorIndexTable(table);
    font = CreateFont(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  }
  HINSTANCE module;
  HFONT font;
};
Setup& Once() {
  static Setup setup;
  return setup;
}

struct Surface {
  Surface() {
    (void)dc.CreateCompatibleDC(nullptr);
    (void)bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    // A new memory DC holds a 1 x 1 bitmap, so without this selection there would be no room to
    // paint on.
    dc.SelectObject(&bitmap);
  }
  afxDC dc;
  afxBitmap bitmap;
};

// 200 items: a tiled background, then rows of small tiles, keyed pictures
// and text images.
void BuildTree(zwdDraw* root) {
  Setup& s = Once();
  zafResourceKey key(5600, s.module, 0, nullptr);
  root->SetRect(RECT{0, 0, kWidth, kHeight});
  (void)root->AddChild(new TileItem(key, RECT{0, 0, kWidth, kHeight}), true);
  // Starts at 1 because the background counts as the first of the 200. Cells are 80 x 30 in rows
  // of ten: item 199 lands at x 720, y 570. The remainder by 3 gives 66 tiles, 67 pictures and 66
  // text images.
  for (int i = 1; i < 200; ++i) {
    int x = (i % 10) * 80, y = (i / 10) * 30;
    zwdDraw* item = nullptr;
    switch (i % 3) {
      case 0: item = new TileItem(key, RECT{x, y, x + 64, y + 24}); break;
      case 1: item = new PictureItem(key, POINT{x + 4, y + 4}); break;
      default: {
        zbsStatus status = 0;
        auto image = std::make_unique<zwdTextImage>(&status, "Line " + std::to_string(i), RECT{x, y, x + 76, y + 20},
                                                    s.font, DT_LEFT | DT_TOP | DT_SINGLELINE, zwdFontBitmap::kShadow);
        (void)image->SetColors(RGB(255, 255, 0), RGB(0, 0, 0), false);
        item = new TextItem(std::move(image));
      }
    }
    (void)root->AddChild(item, true);
  }
}

void BM_FullPaint(benchmark::State& state) {
  Surface surface;
  zwdDraw root;
  BuildTree(&root);
  for (auto _ : state) root.DrawInto(&surface.dc, RECT{0, 0, kWidth, kHeight});
}
BENCHMARK(BM_FullPaint)->Unit(benchmark::kMillisecond);

void BM_CachedRepaint(benchmark::State& state) {
  Surface surface;
  zwdDraw root;
  BuildTree(&root);
  root.SetOffscreenMode(2);
  // This untimed first paint fills the off-screen image, so that the loop measures repaints of an
  // unchanged tree.
  root.DrawInto(&surface.dc, RECT{0, 0, kWidth, kHeight});
  for (auto _ : state) root.DrawInto(&surface.dc, RECT{0, 0, kWidth, kHeight});
}
BENCHMARK(BM_CachedRepaint)->Unit(benchmark::kMillisecond);

void BM_DibTile(benchmark::State& state) {
  Setup& s = Once();
  zbsStatus status = 0;
  zwdDIBitmap target(&status, kWidth, kHeight, nullptr);
  // The 16 x 16 tile goes across 50 times and down 37.5 times, so the bottom row is cut in half.
  zwdDIBitmap tile(&status, 5600, zwdDIBitmap::kRgbColours, s.module, nullptr);
  if (status) state.SkipWithError("no tile");
  for (auto _ : state)
    target.Tile(tile, RECT{0, 0, 16, 16}, RECT{0, 0, kWidth, kHeight}, RECT{0, 0, kWidth, kHeight}, POINT{0, 0}, false, 0);
}
BENCHMARK(BM_DibTile)->Unit(benchmark::kMillisecond);

void BM_DibBlend(benchmark::State& state) {
  Once();
  zbsStatus status = 0;
  zwdDIBitmap target(&status, kWidth, kHeight, nullptr);
  zwdDIBitmap source(&status, kWidth, kHeight, nullptr);
  source.FillRect(RECT{0, 0, kWidth, kHeight}, RGB(255, 0, 0));
  if (status) state.SkipWithError("no DIB");
  for (auto _ : state)
    target.Blend(source, RECT{0, 0, kWidth, kHeight}, RECT{0, 0, kWidth, kHeight}, RECT{0, 0, kWidth, kHeight},
                 false, 0, 16);
}
BENCHMARK(BM_DibBlend)->Unit(benchmark::kMillisecond);

// One iteration makes 10,000 calls, so a reported time of 1 ms means 100 ns a measurement.
void BM_FontMeasure10000(benchmark::State& state) {
  Once();
  zwdLogFont description;
  description.Set("Arial", 12, false);
  SIZE size;
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(description.MeasureText("Adjusted gross income", &size));
}
BENCHMARK(BM_FontMeasure10000)->Unit(benchmark::kMillisecond);

}  // namespace
