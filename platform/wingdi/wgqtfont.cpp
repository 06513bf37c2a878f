// The Qt font backend: LOGFONTs realised on the program's bundled faces,
// with Windows-style metrics (negative heights are em heights, positive
// heights cell heights) and glyphs drawn by QPainter straight into the
// surface's pixels.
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
#include <cstdlib>
#include <unistd.h>

#include "platform/wingdi/wgimpl.h"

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
bool EnsureQt() {
  static bool ready = [] {
    if (!QCoreApplication::instance()) {
      if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
      static int argc = 1;
      static char name[] = "calvarin";
      static char* argv[] = {name, nullptr};
      static QGuiApplication* app = new QGuiApplication(argc, argv);
      (void)app;
    }
    // A face file found in an earlier folder is not added again: an
    // installation ships copies of the system's files, and every file
    // added is read and indexed whole.
    QSet<QString> added;
    for (const QString& dir : FontFolders()) {
      QDir folder(dir);
      for (const QString& file : folder.entryList({"*.ttf", "*.otf"}, QDir::Files)) {
        if (added.contains(file)) continue;
        added.insert(file);
        QFontDatabase::addApplicationFont(folder.filePath(file));
      }
    }
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  }();
  return ready;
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
      if (advance == kNotMeasured) advance = m_metrics->horizontalAdvance(QChar(static_cast<char16_t>(ch)));
      return advance;
    }
    char32_t c = ch;
    return m_metrics->horizontalAdvance(QString::fromUcs4(&c, 1));
  }
  std::string FaceName() const override { return m_family.toStdString(); }

  void Draw(const wgGlyphTarget& t, int x, int y, std::u32string_view text, const int* advances,
            std::uint32_t colour) const override {
    if (!t.pixels || t.clipCount <= 0) return;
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

 private:
  QString m_family;
  QFont m_font;
  QFont m_mono;
  TEXTMETRIC m_tm;
  static constexpr int kNotMeasured = -1;
  mutable std::array<int, 256> m_latin{};
  std::unique_ptr<QFontMetrics> m_metrics;
  QRawFont m_raw;
  std::array<quint32, 256> m_latinGlyphs{};
  // The face without antialiasing, loaded at its first monochrome drawing
  // (most faces never draw on a monochrome surface).
  mutable bool m_monoLoaded = false;
  mutable QRawFont m_rawMono;
  mutable std::array<quint32, 256> m_latinMonoGlyphs{};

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
    return std::make_unique<QtFace>(lf, QString::fromStdString(wgSubstituteFace(lf)));
  }
};

}  // namespace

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
