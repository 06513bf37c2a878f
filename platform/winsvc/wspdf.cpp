// The content of a PDF page from its record: texts become glyph runs of the
// bundled faces placed at the recorded advances (so the PDF's text lies where
// the page's picture has it, and Qt's PDF writer embeds font subsets with
// their character maps), fills and lines become paths, blitted pixels
// lossless images.
#include "platform/winsvc/wspdf.h"

#include "platform/wingdi/wgqtapp.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QRegion>
#include <algorithm>
#include <string>
#include <tuple>

#include "platform/wingdi/wgfont.h"

namespace {

// Replays a recorded page into a QPainter. PaintRecordedPage moves the origin, clips to the page
// and draws the steps in recorded order, so later ones cover earlier ones; a page marked as a
// picture is drawn as one image instead. Text steps get their font from RawFonts, which asks
// FamilyOf for the family, and PaintText then sets the glyphs at recorded positions. Image steps
// take their pixels from the page's snapshots, found by the step's index.
QColor ColourOf(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb)); }

// Right and bottom lie outside a RECT, so the plain differences are the size: 10,20,110,70 gives
// 100 by 50.
QRect RectOf(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The family a recorded text is set in: the face it was realised with when
// Qt knows it, else the bundled face its LOGFONT maps to.
QString FamilyOf(const wgDrawStep& step) {
  // Keyed by face name alone and kept for the whole run, so the first step with a face settles its
  // family.
  static std::map<std::string, QString>* known = new std::map<std::string, QString>();
  auto it = known->find(step.face);
  if (it != known->end()) return it->second;
  QString face = QString::fromStdString(step.face);
  // Must come before hasFamily, which finds only families Qt already has.
  wgAddBundledFaces();
  QString family = QFontDatabase::hasFamily(face) ? face : QString::fromStdString(wgSubstituteFace(step.font));
  known->emplace(step.face, family);
  return family;
}

// Keeps one raw font for each family, size, weight and slant used. The references it returns stay
// valid as long as the object lives, since map entries do not move.
class RawFonts {
 public:
  const QRawFont& For(const wgDrawStep& step) {
    // A weight of 0 means no preference in a LOGFONT and becomes 400; others are held to the range
    // of 1 to 1000 that QFont accepts.
    int weight = step.font.lfWeight > 0 ? std::clamp<int>(step.font.lfWeight, 1, 1000) : 400;
    bool italic = step.font.lfItalic != 0;
    auto key = std::make_tuple(FamilyOf(step), step.em, weight, italic);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    QFont font(std::get<0>(key));
    font.setPixelSize(step.em);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferMatch);
    return m_fonts.emplace(key, QRawFont::fromFont(font)).first->second;
  }

 private:
  std::map<std::tuple<QString, int, int, bool>, QRawFont> m_fonts;
};

void PaintText(QPainter* painter, RawFonts* fonts, const wgDrawStep& step) {
  const QRawFont& raw = fonts->For(step);
  if (!raw.isValid()) return;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(static_cast<qsizetype>(step.text.size()));
  positions.reserve(static_cast<qsizetype>(step.text.size()));
  int x = step.x;
  for (std::size_t i = 0; i < step.text.size(); ++i) {
    char32_t c = step.text[i];
    // Control characters and characters the face has no glyph for (index 0) draw nothing, but
    // their advance still counts, so the text after them keeps its place.
    if (c >= 0x20) {
      // Looking up one character at a time keeps glyphs and recorded advances in step.
      QList<quint32> one = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
      if (!one.isEmpty() && one.front() != 0) {
        glyphs.push_back(one.front());
        positions.push_back(QPointF(x, step.baseline));
      }
    }
    // From x 100, advances 10, 12 and 9 put the glyphs at 100, 110 and 122. A missing advance
    // counts as 0.
    x += i < step.advances.size() ? step.advances[i] : 0;
  }
  if (glyphs.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  painter->setPen(ColourOf(step.colour));
  painter->drawGlyphRun(QPointF(0, 0), run);
}

void PaintLine(QPainter* painter, const wgDrawStep& step) {
  const POINT a = step.from, b = step.to;
  const int w = std::max(1, step.width), half = w / 2;
  if (a.x == b.x && a.y == b.y) return;
  if (a.y == b.y || a.x == b.x) {
    // The pixels a pen of width w covers from a up to b (b excluded).
    int x0 = std::min(a.x, b.x + (b.x < a.x ? 1 : 0)), x1 = std::max(a.x + 1, b.x + (b.x < a.x ? 1 : 0));
    // The end point is left out in either direction: from x 10 to 20 covers 10 to 19, from 20 to
    // 10 covers 11 to 20.
    int y0 = std::min(a.y, b.y + (b.y < a.y ? 1 : 0)), y1 = std::max(a.y + 1, b.y + (b.y < a.y ? 1 : 0));
    if (a.y == b.y) y1 = y0 + 1;
    if (a.x == b.x) x1 = x0 + 1;
    // The pen's width is added around that span: for y 5, x 10 to 20 and width 3 the rectangle
    // starts at 9,4 and is 12 by 3.
    painter->fillRect(QRect(x0 - half, y0 - half, x1 - x0 + w - 1, y1 - y0 + w - 1), ColourOf(step.colour));
    return;
  }
  painter->save();
  painter->setPen(QPen(ColourOf(step.colour), w, Qt::SolidLine, Qt::FlatCap));
  // Slanted lines run through pixel centres, hence the added 0.5.
  painter->drawLine(QPointF(a.x + 0.5, a.y + 0.5), QPointF(b.x + 0.5, b.y + 0.5));
  painter->restore();
}

}  // namespace

void ws::PaintRecordedPage(QPainter* painter, const RecordedPage& page, const std::uint32_t* pixels) {
  const wsPageRecord& record = page.record;
  painter->save();
  painter->translate(page.offsetX, page.offsetY);
  // Set after the translation, so the rectangle is in the page's own coordinates.
  painter->setClipRect(QRect(0, 0, record.width, record.height));
  if (record.picture) {
    if (pixels) {
      // The image only wraps the caller's pixels, so they must stay alive while it is used. Rows
      // are width times 4 bytes, and the top byte of a pixel is ignored.
      QImage image(reinterpret_cast<const uchar*>(pixels), record.width, record.height,
                   static_cast<qsizetype>(record.width) * 4, QImage::Format_RGB32);
      painter->drawImage(QRect(0, 0, record.width, record.height), image);
    }
    painter->restore();
    return;
  }
  RawFonts fonts;
  for (std::size_t i = 0; i < record.ops.size(); ++i) {
    const wgDrawStep& step = record.ops[i].step;
    if (step.clipped) {
      painter->save();
      QRegion region;
      for (const RECT& r : step.clip) region += RectOf(r);
      // Intersecting keeps the page's own clip in force, so a step's region cannot reach outside
      // the page.
      painter->setClipRegion(region, Qt::IntersectClip);
    }
    switch (step.kind) {
      case wgDrawStep::Kind::Fill: painter->fillRect(RectOf(step.rect), ColourOf(step.colour)); break;
      case wgDrawStep::Kind::Line: PaintLine(painter, step); break;
      case wgDrawStep::Kind::Text: PaintText(painter, &fonts, step); break;
      case wgDrawStep::Kind::Image: {
        // An image step without a snapshot under its index draws nothing. A snapshot is drawn at
        // its own position and size, not the step's rectangle.
        auto it = page.snapshots.find(i);
        if (it != page.snapshots.end()) {
          const Snapshot& shot = it->second;
          QImage image(reinterpret_cast<const uchar*>(shot.pixels.data()), shot.width, shot.height,
                       static_cast<qsizetype>(shot.width) * 4, QImage::Format_RGB32);
          painter->drawImage(QPoint(shot.x, shot.y), image);
        }
        break;
      }
      case wgDrawStep::Kind::Picture: break;
    }
    // Pairs with the save above under the same condition, so one step's clip does not reach the
    // next.
    if (step.clipped) painter->restore();
  }
  painter->restore();
}
