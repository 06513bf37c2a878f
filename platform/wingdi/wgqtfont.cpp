// The Qt font backend: LOGFONTs realised on the program's bundled faces,
// with Windows-style metrics (negative heights are em heights, positive
// heights cell heights). A face keeps the coverage of each glyph it drew
// (Qt's own rasterisation of it) and blends it into the surface's pixels
// itself, as Qt's painter blends a glyph into an opaque surface; characters
// the face lacks, and text on monochrome surfaces, are drawn by QPainter.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QRegion>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/wingdi/wgimpl.h"
#include "platform/wingdi/wgqtapp.h"

namespace {

// The folders the bundled faces are looked for in: the program's own
// "fonts" folder first, then the system's copies of the same packages.
QStringList FontFolders() {
  QStringList dirs;
  if (const char* env = std::getenv("CALVARIN_FONT_DIR")) dirs << QString::fromUtf8(env);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = '\0';
    dirs << QFileInfo(QString::fromUtf8(exe)).absolutePath() + "/fonts";
  }
  dirs << "/usr/share/fonts/truetype/liberation" << "/usr/share/fonts/truetype/liberation2"
       << "/usr/share/fonts/truetype/dejavu";
  return dirs;
}

// Qt needs an application object for fonts; the program's presentation layer
// makes one, and headless users get an offscreen one here.
bool EnsureQt() { return wgEnsureQtApplication(); }

// The bundled face files, found by the family names their name tables give
// and added to Qt's fonts by family as faces of it are asked for: every
// file added is read and indexed whole, and a start draws with a few
// families only. A file found in an earlier folder is not taken again (an
// installation ships copies of the system's files). Whatever may reach a
// family by other ways than its name (a character a face lacks, rich text,
// the list of families) first adds them all (wgAddBundledFaces).
class BundledFaces {
 public:
  BundledFaces() {
    QSet<QString> seen;
    for (const QString& dir : FontFolders()) {
      QDir folder(dir);
      for (const QString& file : folder.entryList({"*.ttf", "*.otf"}, QDir::Files)) {
        if (seen.contains(file)) continue;
        seen.insert(file);
        const std::size_t index = m_files.size();
        m_files.push_back(File{folder.filePath(file), false});
        for (const std::string& family : FamilyNames(folder.filePath(file).toStdString())) m_byFamily[family].push_back(index);
      }
    }
  }

  void AddFamily(const std::string& family) {
    if (m_allAdded) return;
    auto it = m_byFamily.find(Lower(family));
    if (it == m_byFamily.end()) return;
    for (std::size_t index : it->second) Add(m_files[index]);
  }

  // True when a file was added by it.
  bool AddAll() {
    if (m_allAdded) return false;
    m_allAdded = true;
    bool any = false;
    for (File& file : m_files) any = Add(file) || any;
    return any;
  }

 private:
  struct File {
    QString path;
    bool added = false;
  };

  static bool Add(File& file) {
    if (file.added) return false;
    file.added = true;
    QFontDatabase::addApplicationFont(file.path);
    return true;
  }

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  // The family names (name ids 1, 16 and 21, any language, in lower case)
  // of the faces of a TrueType or OpenType file or collection; none for a
  // file that is not one.
  static std::vector<std::string> FamilyNames(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    auto read = [&in](std::uint64_t at, std::size_t n, std::vector<std::uint8_t>* out) {
      out->assign(n, 0);
      in.clear();
      in.seekg(static_cast<std::streamoff>(at));
      return n == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(n)));
    };
    auto u16 = [](const std::vector<std::uint8_t>& b, std::size_t at) {
      return at + 2 <= b.size() ? static_cast<unsigned>(b[at] << 8 | b[at + 1]) : 0u;
    };
    auto u32 = [&u16](const std::vector<std::uint8_t>& b, std::size_t at) {
      return static_cast<std::uint32_t>(u16(b, at)) << 16 | u16(b, at + 2);
    };
    std::vector<std::uint8_t> head;
    if (!in || !read(0, 12, &head)) return names;
    std::vector<std::uint32_t> fonts{0};
    if (std::memcmp(head.data(), "ttcf", 4) == 0) {
      const std::uint32_t count = std::min<std::uint32_t>(u32(head, 8), 64);
      std::vector<std::uint8_t> offsets;
      if (!read(12, count * 4u, &offsets)) return names;
      fonts.clear();
      for (std::uint32_t k = 0; k < count; ++k) fonts.push_back(u32(offsets, k * 4u));
    }
    for (std::uint32_t font : fonts) {
      std::vector<std::uint8_t> directory;
      if (!read(font, 12, &directory)) continue;
      const unsigned tables = std::min(u16(directory, 4), 256u);
      if (!read(font, 12 + 16u * tables, &directory)) continue;
      for (unsigned t = 0; t < tables; ++t) {
        const std::size_t record = 12 + 16u * t;
        if (std::memcmp(directory.data() + record, "name", 4) != 0) continue;
        const std::uint32_t offset = u32(directory, record + 8);
        const std::uint32_t length = std::min<std::uint32_t>(u32(directory, record + 12), 1u << 20);
        std::vector<std::uint8_t> table;
        if (!read(offset, length, &table)) break;
        const unsigned count = u16(table, 2);
        const unsigned strings = u16(table, 4);
        for (unsigned k = 0; k < count; ++k) {
          const std::size_t at = 6 + 12u * k;
          if (at + 12 > table.size()) break;
          const unsigned platform = u16(table, at), nameId = u16(table, at + 6);
          const std::size_t size = u16(table, at + 8), start = strings + std::size_t{u16(table, at + 10)};
          if ((nameId != 1 && nameId != 16 && nameId != 21) || start + size > table.size()) continue;
          std::string name;
          if (platform == 0 || platform == 3) {
            // UTF-16, big-endian: the family names in use are ASCII.
            for (std::size_t c = start; c + 1 < start + size; c += 2)
              name.push_back(table[c] == 0 && table[c + 1] < 0x80 ? static_cast<char>(table[c + 1]) : '?');
          } else if (platform == 1) {
            name.assign(reinterpret_cast<const char*>(table.data() + start), size);
          }
          if (!name.empty()) names.push_back(Lower(name));
        }
        break;
      }
    }
    return names;
  }

  std::vector<File> m_files;
  std::map<std::string, std::vector<std::size_t>> m_byFamily;
  bool m_allAdded = false;
};

BundledFaces& Bundled() {
  static auto* faces = new BundledFaces();
  return *faces;
}

bool g_painterGlyphs = false;  // tests: every glyph through QPainter

// One glyph's coverage (0-255 a pixel, rows of width bytes) and its place
// from the pen position on the baseline.
struct GlyphMask {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
};

// The colour c over the pixel d by the coverage a (1-254), channel by
// channel (c * a + d * (255 - a)) / 255, rounded as Qt's raster engine
// rounds, so that the pixels are the ones its painter gives.
inline std::uint32_t Blend(std::uint32_t c, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t b = 255 - a;
  std::uint32_t low = (c & 0xFF00FFu) * a + (d & 0xFF00FFu) * b;
  low = ((low + ((low >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
  std::uint32_t high = ((c >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * b;
  high = (high + ((high >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
  return high | low;
}

// Blends a glyph's coverage with its top-left corner at (x, y) into the
// target, within its clip rectangles (which do not overlap).
void BlendGlyph(const wgGlyphTarget& t, int x, int y, const GlyphMask& m, std::uint32_t colour) {
  for (int i = 0; i < t.clipCount; ++i) {
    const RECT& r = t.clips[i];
    const int left = std::max<int>({x, r.left, 0});
    const int right = std::min<int>({x + m.width, r.right, t.width});
    const int top = std::max<int>({y, r.top, 0});
    const int bottom = std::min<int>({y + m.height, r.bottom, t.height});
    for (int py = top; py < bottom; ++py) {
      const std::uint8_t* cover = m.coverage.data() + static_cast<std::size_t>(py - y) * m.width - x;
      std::uint32_t* row = t.pixels + static_cast<std::size_t>(py) * t.stride;
      for (int px = left; px < right; ++px) {
        const std::uint32_t a = cover[px];
        if (a == 0) continue;
        row[px] = a == 255 ? colour : Blend(colour, row[px], a);
      }
    }
  }
}

class QtFace : public wgFontFace {
 public:
  QtFace(const LOGFONT& lf, const QString& family) : m_family(family) {
    m_font.setFamily(family);
    m_font.setStyleStrategy(QFont::PreferMatch);
    m_font.setHintingPreference(QFont::PreferFullHinting);
    int em;
    int height = std::clamp<LONG>(lf.lfHeight, -wgMaxFontPixels, wgMaxFontPixels);
    if (height < 0) {
      em = -height;
    } else {
      // A positive height is the cell height: find the em that gives it.
      QFont probe(m_font);
      probe.setPixelSize(1000);
      QFontMetricsF pm(probe);
      double cell = pm.ascent() + pm.descent();
      int h = height > 0 ? height : 16;
      em = cell > 0 ? static_cast<int>(h * 1000.0 / cell + 0.5) : h;
    }
    em = std::max(1, em);
    m_font.setPixelSize(em);
    int weight = lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : 400;
    m_font.setWeight(static_cast<QFont::Weight>(weight));
    m_font.setItalic(lf.lfItalic != 0);
    m_mono = m_font;
    m_mono.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferMatch | QFont::NoAntialias));
    QFontMetrics fm(m_font);
    m_tm.tmAscent = fm.ascent();
    m_tm.tmDescent = fm.descent();
    m_tm.tmHeight = m_tm.tmAscent + m_tm.tmDescent;
    m_tm.tmInternalLeading = std::max(0, m_tm.tmHeight - em);
    m_tm.tmExternalLeading = std::max(0, fm.leading());
    m_tm.tmAveCharWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('x')));
    m_tm.tmMaxCharWidth = std::max(1, fm.maxWidth());
    m_tm.tmWeight = weight;
    m_tm.tmItalic = lf.lfItalic;
    m_tm.tmUnderlined = lf.lfUnderline;
    m_tm.tmStruckOut = lf.lfStrikeOut;
    m_tm.tmCharSet = lf.lfCharSet;
    m_tm.tmPitchAndFamily = lf.lfPitchAndFamily;
    m_latin.fill(kNotMeasured);
    m_metrics = std::make_unique<QFontMetrics>(m_font);
    m_raw = QRawFont::fromFont(m_font);
    for (char32_t c = 0x21; c < 256; ++c) m_latinGlyphs[c] = GlyphOf(m_raw, c);
  }

  const TEXTMETRIC& Metrics() const override { return m_tm; }
  int Advance(char32_t ch) const override {
    if (ch < 0x20) return 0;
    if (ch < 256) {
      // Measured at first use: a face made for a squeezed trial of a text
      // measures a few characters only, and every measured glyph is loaded.
      int& advance = m_latin[ch];
      if (advance == kNotMeasured) {
        if (ch > 0x20 && m_latinGlyphs[ch] == 0) AllFamilies();
        advance = m_metrics->horizontalAdvance(QChar(static_cast<char16_t>(ch)));
      }
      return advance;
    }
    if (GlyphOf(m_raw, ch) == 0) AllFamilies();
    char32_t c = ch;
    return m_metrics->horizontalAdvance(QString::fromUcs4(&c, 1));
  }
  const int* KnownAdvances() const override { return m_latin.data(); }
  std::string FaceName() const override { return m_family.toStdString(); }

  void Draw(const wgGlyphTarget& t, int x, int y, std::u32string_view text, const int* advances,
            std::uint32_t colour) const override {
    if (!t.pixels || t.clipCount <= 0) return;
    if (!t.monochrome && !g_painterGlyphs && m_raw.isValid()) {
      DrawFromMasks(t, x, y, text, advances, colour);
      return;
    }
    DrawByPainter(t, x, y, text, advances, colour);
  }

 private:
  // Each character's glyph coverage blended at the position the metrics
  // gave; the characters the face lacks go to the painter afterwards.
  void DrawFromMasks(const wgGlyphTarget& t, int x, int y, std::u32string_view text, const int* advances,
                     std::uint32_t colour) const {
    const int baseline = y + m_tm.tmAscent;
    const std::uint32_t pixel = 0xFF000000u | colour;
    bool lacking = false;
    int pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char32_t c = text[i];
      if (c > 0x20) {
        const quint32 glyph = c < 256 ? m_latinGlyphs[c] : GlyphOf(m_raw, c);
        if (glyph != 0) {
          const GlyphMask& mask = Mask(glyph);
          if (mask.width > 0) BlendGlyph(t, pen + mask.left, baseline + mask.top, mask, pixel);
        } else {
          lacking = true;
        }
      }
      pen += advances[i];
    }
    if (!lacking) return;
    // Only the lacking characters, each at its place.
    std::u32string rest(text);
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const char32_t c = rest[i];
      if (c > 0x20 && (c < 256 ? m_latinGlyphs[c] : GlyphOf(m_raw, c)) != 0) rest[i] = U' ';
    }
    DrawByPainter(t, x, y, rest, advances, colour);
  }

  // The coverage of a glyph, made at its first use: as the raw font gives
  // it, placed by the glyph's bounds.
  const GlyphMask& Mask(quint32 glyph) const {
    auto found = m_masks.find(glyph);
    if (found != m_masks.end()) return found->second;
    GlyphMask& mask = m_masks[glyph];
    const QImage image = m_raw.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing).convertToFormat(QImage::Format_Alpha8);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return mask;
    const QRectF bounds = m_raw.boundingRect(glyph);
    mask.left = static_cast<int>(std::floor(bounds.x()));
    mask.top = static_cast<int>(std::floor(bounds.y()));
    mask.width = image.width();
    mask.height = image.height();
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height);
    for (int row = 0; row < mask.height; ++row)
      std::copy_n(image.constScanLine(row), mask.width, mask.coverage.data() + static_cast<std::size_t>(row) * mask.width);
    return mask;
  }

  void DrawByPainter(const wgGlyphTarget& t, int x, int y, std::u32string_view text, const int* advances,
                     std::uint32_t colour) const {
    AllFamilies();
    QImage image(reinterpret_cast<uchar*>(t.pixels), t.width, t.height, t.stride * 4, QImage::Format_RGB32);
    QPainter painter(&image);
    QRegion clip;
    for (int i = 0; i < t.clipCount; ++i)
      clip += QRect(t.clips[i].left, t.clips[i].top, t.clips[i].right - t.clips[i].left,
                    t.clips[i].bottom - t.clips[i].top);
    painter.setClipRegion(clip);
    painter.setFont(t.monochrome ? m_mono : m_font);
    painter.setPen(QColor::fromRgb(static_cast<QRgb>(colour)));
    int baseline = y + m_tm.tmAscent;
    // The characters go as one run of glyphs, each at the position the
    // metrics gave, so that what is drawn matches what was measured; a
    // character the face lacks is drawn on its own, in the face Qt falls
    // back to.
    if (t.monochrome) LoadMonochrome();
    const QRawFont& raw = t.monochrome ? m_rawMono : m_raw;
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(text.size()));
    positions.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      if (c > 0x20) {
        const quint32 glyph =
            c < 256 ? (t.monochrome ? m_latinMonoGlyphs : m_latinGlyphs)[c] : GlyphOf(raw, c);
        if (glyph != 0) {
          glyphs.push_back(glyph);
          positions.push_back(QPointF(x, baseline));
        } else {
          painter.drawText(QPoint(x, baseline), QString::fromUcs4(&c, 1));
        }
      }
      x += advances[i];
    }
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }

  // A character the face lacks is measured and drawn in a face Qt falls
  // back to, which may be any bundled face: they are all added first, and
  // the face's font and metrics made again to see them.
  void AllFamilies() const {
    if (m_allFamilies) return;
    m_allFamilies = true;
    if (!Bundled().AddAll()) return;
    m_font.setFamily(m_family);
    m_mono.setFamily(m_family);
    m_metrics = std::make_unique<QFontMetrics>(m_font);
  }

  QString m_family;
  mutable QFont m_font;
  mutable QFont m_mono;
  mutable bool m_allFamilies = false;
  TEXTMETRIC m_tm;
  static constexpr int kNotMeasured = -1;
  mutable std::array<int, 256> m_latin{};
  mutable std::unique_ptr<QFontMetrics> m_metrics;
  QRawFont m_raw;
  std::array<quint32, 256> m_latinGlyphs{};
  // The face without antialiasing, loaded at its first monochrome drawing
  // (most faces never draw on a monochrome surface).
  mutable bool m_monoLoaded = false;
  mutable QRawFont m_rawMono;
  mutable std::array<quint32, 256> m_latinMonoGlyphs{};
  mutable std::unordered_map<quint32, GlyphMask> m_masks;

  void LoadMonochrome() const {
    if (m_monoLoaded) return;
    m_rawMono = QRawFont::fromFont(m_mono);
    for (char32_t c = 0x21; c < 256; ++c) m_latinMonoGlyphs[c] = GlyphOf(m_rawMono, c);
    m_monoLoaded = true;
  }

  // The face's glyph of a character, 0 when it has none.
  static quint32 GlyphOf(const QRawFont& raw, char32_t c) {
    if (!raw.isValid()) return 0;
    QChar units[2];
    int count = 0;
    if (QChar::requiresSurrogates(c)) {
      units[0] = QChar(QChar::highSurrogate(c));
      units[1] = QChar(QChar::lowSurrogate(c));
      count = 2;
    } else {
      units[0] = QChar(static_cast<char16_t>(c));
      count = 1;
    }
    quint32 glyphs[2] = {0, 0};
    int found = 2;
    if (!raw.glyphIndexesForChars(units, count, glyphs, &found) || found < 1) return 0;
    return glyphs[0];
  }
};

class QtBackend : public wgFontBackend {
 public:
  std::unique_ptr<wgFontFace> Realise(const LOGFONT& lf) override {
    if (!EnsureQt()) return nullptr;
    const std::string family = wgSubstituteFace(lf);
    Bundled().AddFamily(family);
    return std::make_unique<QtFace>(lf, QString::fromStdString(family));
  }
};

}  // namespace

bool wgEnsureQtApplication() {
  if (!QCoreApplication::instance()) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "calvarin";
    static char* argv[] = {name, nullptr};
    // Made once and never destroyed: Qt's objects may be reached until exit.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
  }
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void wgi::SetPainterGlyphs(bool on) { g_painterGlyphs = on; }

bool wgi::EnsureQtFonts() {
  if (!EnsureQt()) return false;
  wgAddBundledFaces();
  return true;
}

void wgAddBundledFaces() {
  if (EnsureQt()) (void)Bundled().AddAll();
}

std::shared_ptr<wgFontBackend> wgQtFontBackend() {
  static std::shared_ptr<wgFontBackend> backend = std::make_shared<QtBackend>();
  return backend;
}

// fontconfig keeps its font patterns for the life of the process and frees
// them nowhere the leak checker can see; they are not leaks of this program.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT: sanitizer hook
  return "leak:libfontconfig.so\n";
}
// The leak checker's tracking of dynamic thread-local storage reads stale
// entries once Qt's plugins and the program's own libraries have been
// loaded in numbers, and then crashes at exit; it is turned off.
extern "C" const char* __lsan_default_options() {  // NOLINT: sanitizer hook
  return "print_suppressions=0:intercept_tls_get_addr=0";
}
