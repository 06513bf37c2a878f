// Rich text: Qt's text document lays the HTML out; the drawing walks its
// lines and draws each run of characters with ExtTextOut at the layout's
// positions, so the DC (a window's store or a printer page) sees text steps.
#include "platform/wingdi/wgrichtext.h"

#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFragment>
#include <QtGui/QTextLayout>
#include <QtGui/QTextList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>

#include "platform/wingdi/wgimpl.h"

namespace {

// Raised as the last step of wgCreateRichText and lowered in wgDestroyRichText, so a create that
// returns null leaves the count alone.
int g_live = 0;

// A picture name the document may ask its owner for: a plain name, never a
// path or an address.
bool IsPlainName(const QString& name) {
  if (name.isEmpty() || name.size() > 255 || name == "." || name == "..") return false;
  for (QChar c : name) {
    char16_t u = c.unicode();
    // Tested by code unit against ASCII alone, so accented letters, "/", "\", ":" and "%" all fail
    // here.
    bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
              u == '-' || u == '.';
    if (!ok) return false;
  }
  // A dot must stand somewhere after the first character: "logo.png" passes, "logo" and ".png" do
  // not.
  return name.contains(QChar('.')) && !name.startsWith(QChar('.'));
}

// Pictures are measured here, never by Qt's own image handler, which loads a
// picture its document does not give from the file of that name. Nothing is
// drawn here: the document's drawing draws pictures through the DC.
class PictureHandler : public QObject, public QTextObjectInterface {
 public:
  // Each side is settled by itself: the size given in the HTML wins, else the picture's own pixels
  // count, and no proportion is kept. A 40 x 20 picture with only width 80 set measures 80 x 20. A
  // picture that could not be loaded counts as 0 x 0, so only sizes given in the HTML leave room
  // for it. DrawPicture must follow the same rule.
  QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
    QTextImageFormat image = format.toImageFormat();
    QImage picture = doc->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    qreal w = image.width() > 0 ? image.width() : picture.width();
    qreal h = image.height() > 0 ? image.height() : picture.height();
    return QSizeF(w, h);
  }
  void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}
  // What Qt's interface cast asks (moc would write this).
  void* qt_metacast(const char* name) override {
    // With two base classes, the interface part lies at another address than the QObject part. The
    // static_cast moves the pointer there; handing back plain this would make Qt call through the
    // wrong table.
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
      return static_cast<QTextObjectInterface*>(this);
    return QObject::qt_metacast(name);
  }
};

// The document: every resource it asks for goes through loadResource, which
// answers only the owner's pictures by plain name.
class Document : public QTextDocument {
 public:
  explicit Document(wgRichPictureFn pictures) : m_pictures(std::move(pictures)) {
    // Nothing falls through to a provider that could read a file.
    setResourceProvider([](const QUrl&) { return QVariant(); });
    // Done before any HTML is set, so the first layout already measures its pictures with
    // PictureHandler in place of the built-in handler.
    documentLayout()->registerHandler(QTextFormat::ImageObject, &m_handler);
  }

 protected:
  // Each refusal is an invalid QVariant, which the document treats as a resource it does not have.
  // Style sheets and any other type but images end at the first test, as do all requests when the
  // owner gave no callback.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource || !m_pictures) return QVariant();
    if (!name.scheme().isEmpty() || !name.host().isEmpty() || name.hasQuery() || name.hasFragment())
      return QVariant();
    QString path = name.path();
    if (!IsPlainName(path)) return QVariant();
    std::string bytes;
    if (!m_pictures(path.toStdString(), &bytes)) return QVariant();
    QImage image;
    // The picture's format is recognised from the bytes, not from the name's ending. Bytes that do
    // not decode count as no picture.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
      return QVariant();
    return image;
  }

 private:
  wgRichPictureFn m_pictures;
  // The layout holds this object by address, so it lives inside the document and not in the
  // constructor.
  PictureHandler m_handler;
};

// Only converts UTF-8 to a QString; every character goes into the style sheet as it stands. Class
// names have passed the character check of wgRichTextSetClassColour before they come here.
QString Escaped(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Qt marks paragraph ends with U+2029, line breaks with U+2028 and pictures with U+FFFC. The first
// two become "\n" and the third vanishes, so offsets in the result are not document positions.
std::string Utf8(const QString& text) {
  QString t = text;
  t.replace(QChar::ParagraphSeparator, QChar('\n'));
  t.replace(QChar::LineSeparator, QChar('\n'));
  t.remove(QChar::ObjectReplacementCharacter);
  QByteArray b = t.toUtf8();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

COLORREF ToColorref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

// One document: the HTML and settings a layout is made from, the Qt document holding the result,
// and the state used only for drawing. What depends on the text (anchors, Length, Clamp) has
// meaning only once parsed is true, which is why the public functions go through Live first.
struct wgRichTextObj {
  std::unique_ptr<Document> doc;
  // Kept for the object's whole life, because each new zoom or class colour parses it again.
  std::string html;
  wgRichTextFonts fonts;
  std::string bodyFamily, codeFamily;  // the faces the layout and the drawing use
  std::map<std::string, COLORREF> classColours;
  // Until wgRichTextLayout is called, a query lays the text out at this one pixel, breaking lines
  // wherever they can break.
  int width = 1;
  int zoom = 100;
  bool parsed = false;  // the HTML is parsed at the first layout or query
  // Document positions in either order, equal when nothing is selected. Code that needs a range
  // takes their min and max.
  int anchorEnd = 0, activeEnd = 0;
  // Filled by wgRichTextSetHighlights, which leaves each range inside the text, in order and not
  // empty. Ranges may overlap each other.
  std::vector<wgRichRange> highlights;
  COLORREF highlightFill = RGB(255, 255, 255), highlightInk = 0;
  COLORREF ink = CLR_INVALID;  // one colour for all text, else the text's own
  // Rebuilt by each Parse in text order. They hold positions, not pixels, so a new width leaves
  // them valid.
  std::vector<wgRichAnchor> anchors;
  // Fonts made for drawing, by (family, pixels, weight, italic).
  std::map<std::tuple<std::string, int, int, bool>, HFONT> drawFonts;

  // A font must not be selected in a DC when it is deleted; DrawRun and DrawMarker put the DC's
  // earlier font back for that reason.
  ~wgRichTextObj() {
    for (auto& [key, font] : drawFonts) DeleteObject(font);
  }

  // Qt counts the separator that ends the last paragraph too: "abc" has a characterCount of 4 and
  // a Length of 3.
  int Length() const { return std::max(0, doc->characterCount() - 1); }
  // Length() itself is allowed: it is the caret place after the last character, where no character
  // stands.
  int Clamp(int p) const { return std::clamp(p, 0, Length()); }

  QString StyleSheet() const {
    // Rounded to whole pixels, in long long so that the product cannot overflow: 13 at 128 % is
    // (1664 + 50) / 100 = 17. Parse computes the base font's size by the same formula, and the two
    // must stay equal.
    int em = std::max(1, static_cast<int>((static_cast<long long>(fonts.em) * zoom + 50) / 100));
    // Percentages are taken of the already zoomed and rounded em. With em 13, h1 gets (1950 + 50)
    // / 100 = 20px, h2 16px and h3 14px; nothing falls below 1px.
    auto px = [&](int percent) { return QString::number(std::max(1, (em * percent + 50) / 100)) + "px"; };
    // All six values go in through one arg call, so a "%1" inside a face name is not taken for a
    // marker.
    QString css = QString("body { font-family: \"%1\"; font-size: %2; }\n"
                          "h1 { font-size: %3; } h2 { font-size: %4; } h3 { font-size: %5; }\n"
                          "h4, h5, h6 { font-size: %2; }\n"
                          "code, pre, tt { font-family: \"%6\"; font-size: %2; }\n"
                          "table { border-width: 0; }\n")
                      .arg(Escaped(bodyFamily), px(100), px(150), px(125), px(110), Escaped(codeFamily));
    // Each channel is padded to two hex digits, without which the colour would lose digits: RGB(0,
    // 10, 255) gives "#000aff".
    for (const auto& [name, colour] : classColours)
      css += QString(".%1 { color: #%2%3%4; }\n")
                 .arg(Escaped(name))
                 .arg(GetRValue(colour), 2, 16, QChar('0'))
                 .arg(GetGValue(colour), 2, 16, QChar('0'))
                 .arg(GetBValue(colour), 2, 16, QChar('0'));
    return css;
  }

  // Parses the HTML under the current style sheet and lays it out.
  void Parse() {
    int em = std::max(1, static_cast<int>((static_cast<long long>(fonts.em) * zoom + 50) / 100));
    QFont base{QString::fromStdString(bodyFamily)};
    base.setPixelSize(em);
    doc->setDefaultFont(base);
    // Qt applies the default style sheet only while HTML is being set, so it must come before
    // setHtml. A changed rule does not reach text already in the document, hence the full Parse
    // for each zoom or colour change.
    doc->setDefaultStyleSheet(StyleSheet());
    // Qt's own margin would move the text in from the corner and add to the reported size.
    doc->setDocumentMargin(0);
    // The width first, so that the text is laid out once, at its width.
    doc->setTextWidth(width);
    doc->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    parsed = true;
    anchors.clear();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        QTextFragment f = it.fragment();
        QTextCharFormat cf = f.charFormat();
        // Named targets without an href are anchors to Qt as well; they are not links and are left
        // out.
        if (!cf.isAnchor() || cf.anchorHref().isEmpty()) continue;
        std::string href = cf.anchorHref().toStdString();
        // A link with mixed formatting comes as several fragments. Adjoining ones with the same
        // href are joined, so [4, 8) and [8, 12) become one anchor [4, 12). A link running into
        // the next paragraph stays two, as the separator between them takes a position.
        if (!anchors.empty() && anchors.back().end == f.position() && anchors.back().href == href)
          anchors.back().end = f.position() + f.length();
        else
          anchors.push_back({f.position(), f.position() + f.length(), href});
      }
    anchorEnd = Clamp(anchorEnd);
    activeEnd = Clamp(activeEnd);
  }

  // The colour a format's text is drawn in: the ink when one is set.
  COLORREF TextColour(const QTextCharFormat& format) const {
    if (ink != CLR_INVALID) return ink;
    return format.foreground().style() == Qt::NoBrush ? RGB(0, 0, 0) : ToColorref(format.foreground().color());
  }

  // Line places are relative to their block. Adding this point turns them into document
  // coordinates.
  QPointF Origin(const QTextBlock& block) const { return doc->documentLayout()->blockBoundingRect(block).topLeft(); }

  // Returns a font owned by this object, made once for each key; callers select it and must not
  // delete it. Underline is in neither the key nor the LOGFONT, since DrawRun fills it itself.
  HFONT DrawFont(const QFont& font) {
    std::string family = font.family().toStdString();
    // pixelSize() is -1 for a font sized in points. Those are converted at 96 dots an inch: 12 pt
    // gives 16 pixels.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : std::max(1, static_cast<int>(std::lround(font.pointSizeF() * 96 / 72)));
    auto key = std::make_tuple(family, pixels, font.weight(), font.italic());
    auto it = drawFonts.find(key);
    if (it != drawFonts.end()) return it->second;
    LOGFONT lf;
    // A negative height asks for the character height, which is what Qt's pixel size means. A
    // positive one would be the cell height and give smaller letters than the layout measured.
    lf.lfHeight = -pixels;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", family.c_str());
    HFONT made = CreateFontIndirect(&lf);
    drawFonts.emplace(key, made);
    return made;
  }

  // In these four, x and y are the DC place of the document's top-left corner and origin is the
  // block's place inside the document. DrawPicture alone gets finished DC coordinates.
  void DrawLine(HDC dc, const QTextBlock& block, const QTextLine& line, QPointF origin, int x, int y);
  void DrawRun(HDC dc, const QTextBlock& block, const QTextLine& line, QPointF origin, int x, int y, int start,
               int end, const QTextCharFormat& format, COLORREF colour);
  void DrawPicture(HDC dc, const QTextImageFormat& format, int left, int baseline);
  void DrawMarker(HDC dc, const QTextBlock& block, QPointF origin, int x, int y);
};

namespace {

// The document, parsed (at its width so far) before anything is asked of it.
wgRichTextObj* Live(HRICHTEXT text) {
  // A null handle comes back as null, so callers check the handle and get the parsing done in one
  // test.
  if (text && !text->parsed) text->Parse();
  return text;
}

// Halves go away from zero: 2.5 gives 3. Edges are rounded from full layout coordinates, not from
// widths, so two neighbours that share an edge get the same pixel.
int Round(qreal v) { return static_cast<int>(std::lround(v)); }

// The ranges of [start, end) split at the ends of the given ranges.
void SplitPoints(const std::vector<wgRichRange>& ranges, int start, int end, std::vector<int>* points) {
  // Only ends strictly inside count, the caller having put in start and end itself: for [10, 20)
  // the range [5, 14) adds just 14. The points come unsorted and may repeat.
  for (const wgRichRange& r : ranges) {
    if (r.start > start && r.start < end) points->push_back(r.start);
    if (r.end > start && r.end < end) points->push_back(r.end);
  }
}

bool Inside(const std::vector<wgRichRange>& ranges, int p) {
  for (const wgRichRange& r : ranges)
    if (p >= r.start && p < r.end) return true;
  return false;
}

}  // namespace

// Draws the document positions [start, end), which must lie on this line and share one format and
// colour. Subtracting bp gives the offsets inside the block that block.text() and cursorToX
// expect. The y passed on is a baseline, so the DC must be in the TA_BASELINE mode that
// wgRichTextDraw sets.
void wgRichTextObj::DrawRun(HDC dc, const QTextBlock& block, const QTextLine& line, QPointF origin, int x, int y,
                            int start, int end, const QTextCharFormat& format, COLORREF colour) {
  const int bp = block.position();
  const QString text = block.text();
  const int baseline = y + Round(origin.y() + line.y() + line.ascent());
  HGDIOBJ old = SelectObject(dc, DrawFont(format.font()));
  SetTextColor(dc, colour);
  // ASCII characters (spaces too, so printed text keeps its words apart)
  // go out in runs with the layout's advances; any other character alone at
  // its own place, since the advances of ExtTextOut count bytes.
  std::string ascii;
  std::vector<int> dx;
  int groupX = 0, nextX = 0;
  auto flush = [&] {
    if (!ascii.empty()) ExtTextOut(dc, groupX, baseline, 0, nullptr, ascii.data(), static_cast<int>(ascii.size()), dx.data());
    ascii.clear();
    dx.clear();
  };
  for (int p = start; p < end;) {
    QChar c = text.at(p - bp);
    // A surrogate pair is one character in two units and must be converted to UTF-8 as a whole.
    int units = (c.isHighSurrogate() && p + 1 < end) ? 2 : 1;
    int x0 = x + Round(origin.x() + line.cursorToX(p - bp));
    // Both edges are rounded from the layout's own place, so errors do not add up along the line.
    // Characters 6.4 wide from 0 start at 0, 6, 13 and 19, with advances of 6, 7 and 6.
    int x1 = x + Round(origin.x() + line.cursorToX(p + units - bp));
    p += units;
    // In right-to-left text the end lies left of the start; such a character cannot join a group
    // of forward advances and takes the path below.
    if (c.unicode() < 0x80 && c.unicode() >= 0x20 && x1 >= x0) {
      if (!ascii.empty() && x0 != nextX) flush();
      if (ascii.empty()) groupX = x0;
      ascii += static_cast<char>(c.unicode());
      dx.push_back(x1 - x0);
      nextX = x1;
      continue;
    }
    // The waiting group goes out first, so the DC receives the text in reading order of the
    // positions.
    flush();
    // These have no glyph to draw. Their width is not lost, because the next character starts at
    // its own layout place.
    if (c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c.isSpace() || c.unicode() < 0x20)
      continue;
    // p has already moved past the character, so its start is p - units.
    QByteArray bytes = text.mid(p - units - bp, units).toUtf8();
    // For right-to-left characters x0 is the right edge; TA_LEFT needs the left one.
    ExtTextOut(dc, std::min(x0, x1), baseline, 0, nullptr, bytes.constData(), static_cast<int>(bytes.size()), nullptr);
  }
  flush();
  if (format.fontUnderline()) {
    int x0 = x + Round(origin.x() + line.cursorToX(start - bp));
    int x1 = x + Round(origin.x() + line.cursorToX(end - bp));
    // A twelfth of the ascent, at least one pixel: an ascent of 12 gives 1, and 30 gives 2.5,
    // rounded to 3.
    int thickness = std::max(1, Round(line.ascent() / 12));
    RECT under{std::min(x0, x1), baseline + 1, std::max(x0, x1), baseline + 1 + thickness};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &under, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old);
}

// Draws the picture with its bottom edge on the baseline. When the document has no such picture
// nothing is drawn, and any room its HTML sizes took stays empty.
void wgRichTextObj::DrawPicture(HDC dc, const QTextImageFormat& format, int left, int baseline) {
  QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
  QImage image = v.value<QImage>();
  if (image.isNull()) return;
  // The same choice as in PictureHandler::intrinsicSize. If the two differed, the picture would
  // overlap the text or leave a gap.
  int w = format.width() > 0 ? Round(format.width()) : image.width();
  int h = format.height() > 0 ? Round(format.height()) : image.height();
  // Transparent parts show white, as on paper.
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    // The painter has its own scope so that it has finished with flat before the pixels are read.
    QPainter p(&flat);
    p.drawImage(0, 0, image);
  }
  BITMAPINFO info;
  info.bmiHeader.biWidth = flat.width();
  // A negative height means the rows run from the top down, as QImage stores them; a positive one
  // would turn the picture upside down.
  info.bmiHeader.biHeight = -flat.height();
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biPlanes = 1;
  std::vector<std::uint32_t> px(static_cast<std::size_t>(flat.width()) * static_cast<std::size_t>(flat.height()));
  for (int row = 0; row < flat.height(); ++row) {
    const QRgb* line = reinterpret_cast<const QRgb*>(flat.constScanLine(row));
    std::copy(line, line + flat.width(), px.begin() + static_cast<std::ptrdiff_t>(row) * flat.width());
  }
  StretchDIBits(dc, left, baseline - h, w, h, 0, 0, flat.width(), flat.height(), px.data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
}

// A list marker is not part of the block's text, so drawing the lines never reaches it. Blocks
// outside a list return at once.
void wgRichTextObj::DrawMarker(HDC dc, const QTextBlock& block, QPointF origin, int x, int y) {
  QTextList* list = block.textList();
  if (!list || block.layout()->lineCount() == 0) return;
  QTextLine first = block.layout()->lineAt(0);
  QTextListFormat::Style style = list->format().style();
  // The three bullet styles map to fixed characters; for numbered and lettered lists Qt works out
  // the item's text from its place in the list.
  QString marker = style == QTextListFormat::ListCircle   ? QString(QChar(0x25E6))
                   : style == QTextListFormat::ListSquare ? QString(QChar(0x25AA))
                   : style == QTextListFormat::ListDisc   ? QString(QChar(0x2022))
                                                          : list->itemText(block);
  QTextCharFormat cf = block.charFormat();
  HGDIOBJ old = SelectObject(dc, DrawFont(cf.font()));
  SetTextColor(dc, TextColour(cf));
  QByteArray bytes = marker.toUtf8();
  SIZE size{};
  // Measured after the font is selected, since the extent and the average width belong to the DC's
  // current font.
  GetTextExtentPoint32(dc, bytes.constData(), static_cast<int>(bytes.size()), &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The marker ends one average character before the text, so "9." and "10." line up at their
  // right edge. With text at 40, an average width of 6 and a marker 14 wide, right is 34 and
  // drawing starts at 20.
  int right = x + Round(origin.x() + first.x()) - tm.tmAveCharWidth;
  ExtTextOut(dc, right - size.cx, y + Round(origin.y() + first.y() + first.ascent()), 0, nullptr, bytes.constData(),
             static_cast<int>(bytes.size()), nullptr);
  SelectObject(dc, old);
}

// Draws one line in layers: highlight fills, selection fill, then text and pictures. The order
// matters, as a later fill would cover the text, and the selection must win where it meets a
// highlight.
void wgRichTextObj::DrawLine(HDC dc, const QTextBlock& block, const QTextLine& line, QPointF origin, int x, int y) {
  const int bp = block.position();
  const int ls = bp + line.textStart(), le = ls + line.textLength();
  const int top = y + Round(origin.y() + line.y());
  // Rounded from the layout's bottom edge, not as top plus a rounded height, so the fills of
  // touching lines meet without a gap or an overlap.
  const int bottom = y + Round(origin.y() + line.y() + line.height());
  int selStart = std::min(anchorEnd, activeEnd), selEnd = std::max(anchorEnd, activeEnd);
  std::vector<wgRichRange> selection;
  // Held as a list of none or one, so that fill, SplitPoints and Inside serve the selection and
  // the highlights alike.
  if (selStart < selEnd) selection.push_back({selStart, selEnd});
  auto fill = [&](const std::vector<wgRichRange>& ranges, COLORREF colour) {
    HBRUSH brush = nullptr;
    for (const wgRichRange& r : ranges) {
      int a = std::max(r.start, ls), b = std::min(r.end, le);
      if (a >= b) continue;
      int x0 = x + Round(origin.x() + line.cursorToX(a - bp)), x1 = x + Round(origin.x() + line.cursorToX(b - bp));
      // Made at the first range that meets the line, so most calls without highlights or selection
      // create no brush.
      if (!brush) brush = CreateSolidBrush(colour);
      RECT rc{std::min(x0, x1), top, std::max(x0, x1), bottom};
      FillRect(dc, &rc, brush);
    }
    if (brush) DeleteObject(brush);
  };
  fill(highlights, highlightFill);
  fill(selection, GetSysColor(COLOR_HIGHLIGHT));
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    QTextFragment f = it.fragment();
    // A fragment may run over several lines; only its part on this line is drawn now.
    int a = std::max(f.position(), ls), b = std::min(f.position() + f.length(), le);
    if (a >= b) continue;
    QTextCharFormat cf = f.charFormat();
    if (cf.isImageFormat()) {
      int left = x + Round(origin.x() + line.cursorToX(a - bp));
      DrawPicture(dc, cf.toImageFormat(), left, y + Round(origin.y() + line.y() + line.ascent()));
      continue;
    }
    // Cuts the fragment wherever the colour can change. A fragment [10, 30) with highlight [14,
    // 20) and selection [18, 40) gives the points 10, 14, 18, 20, 30: own colour up to 14,
    // highlight ink up to 18, selection colour from there on.
    std::vector<int> points{a, b};
    SplitPoints(highlights, a, b, &points);
    SplitPoints(selection, a, b, &points);
    std::sort(points.begin(), points.end());
    // Ranges with a common end give the same point twice, which would make an empty piece.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    COLORREF own = TextColour(cf);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      int s = points[i], e = points[i + 1];
      // No range begins or ends inside a piece, so its first position decides for all of it. The
      // ink set for the whole text is part of own, so it gives way to both other colours.
      COLORREF colour = Inside(selection, s) ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Inside(highlights, s) ? highlightInk : own;
      DrawRun(dc, block, line, origin, x, y, s, e, cf, colour);
    }
  }
}

HRICHTEXT wgCreateRichText(std::string_view html, wgRichPictureFn pictures, const wgRichTextFonts& fonts) {
  // Checked before any object is made, because the Document needs Qt's fonts to be ready.
  if (!wgi::EnsureQtFonts()) return nullptr;
  auto text = std::make_unique<wgRichTextObj>();
  text->doc = std::make_unique<Document>(std::move(pictures));
  // Trailing white space would become a space after the last word.
  while (!html.empty() && (html.back() == '\n' || html.back() == ' ' || html.back() == '\r' || html.back() == '\t'))
    html.remove_suffix(1);
  text->html.assign(html);
  text->fonts = fonts;
  LOGFONT lf;
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", fonts.body.c_str());
  // The substituted name goes into both the style sheet and the drawing fonts. If they used
  // different faces, the letters would not fit the positions the layout measured.
  text->bodyFamily = wgSubstituteFace(lf);
  std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", fonts.code.c_str());
  // Set only after the body face is resolved, so the fixed pitch applies to the code face alone.
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  text->codeFamily = wgSubstituteFace(lf);
  ++g_live;
  // Nothing is parsed yet. The caller owns the object and ends it with wgDestroyRichText.
  return text.release();
}

BOOL wgDestroyRichText(HRICHTEXT text) {
  if (!text) return 0;
  delete text;
  --g_live;
  return 1;
}

int wgRichTextLiveCount() { return g_live; }

BOOL wgRichTextSetClassColour(HRICHTEXT text, const char* className, COLORREF colour) {
  if (!text || !className || !*className) return 0;
  // The name is pasted into a style rule, where a space or "{" would change the rule's meaning.
  // The cast is needed because isalnum is undefined for negative char values.
  for (const char* c = className; *c; ++c)
    if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-')) return 0;
  text->classColours[className] = colour;
  // Before the first layout the colour is just stored, so setting several colours first costs a
  // single parse.
  if (text->parsed) text->Parse();
  return 1;
}

BOOL wgRichTextSetInk(HRICHTEXT text, COLORREF colour) {
  if (!text) return 0;
  // Read only while drawing, so no new layout is needed.
  text->ink = colour;
  return 1;
}

BOOL wgRichTextLayout(HRICHTEXT text, int width, int zoomPercent) {
  // Refused values change nothing: the earlier width, zoom and layout stay.
  if (!text || width < 1 || zoomPercent < 10 || zoomPercent > 1000) return 0;
  bool zoomed = zoomPercent != text->zoom;
  bool widened = width != text->width;
  text->width = width;
  text->zoom = zoomPercent;
  // Parse reads the width and zoom stored just above. A new width alone only breaks the lines
  // again, leaving the text, the anchors and the selection as they are.
  if (!text->parsed || zoomed) text->Parse();  // the zoom is in the style sheet's sizes
  else if (widened) text->doc->setTextWidth(width);
  return 1;
}

BOOL wgRichTextSize(HRICHTEXT text, SIZE* size) {
  if (!Live(text) || !size) return 0;
  QSizeF s = text->doc->documentLayout()->documentSize();
  // Rounded up so that a part of a pixel is not cut off: 199.2 gives 200.
  size->cx = static_cast<LONG>(std::ceil(s.width()));
  size->cy = static_cast<LONG>(std::ceil(s.height()));
  return 1;
}

int wgRichTextLength(HRICHTEXT text) { return Live(text) ? text->Length() : 0; }

BOOL wgRichTextPlainText(HRICHTEXT text, std::string* utf8) {
  if (!Live(text) || !utf8) return 0;
  *utf8 = Utf8(text->doc->toPlainText());
  return 1;
}

BOOL wgRichTextDraw(HRICHTEXT text, HDC dc, int x, int y, const RECT* area) {
  if (!Live(text) || !dc) return 0;
  // The highlight and selection fills lie under the text, and an opaque background would paint
  // over them.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  COLORREF oldColour = GetTextColor(dc);
  for (QTextBlock b = text->doc->begin(); b.isValid(); b = b.next()) {
    QTextLayout* layout = b.layout();
    if (!layout || !b.isVisible()) continue;
    QPointF origin = text->Origin(b);
    QRectF box = text->doc->documentLayout()->blockBoundingRect(b);
    // Skips and does not stop, because in a table the next block may stand beside this one and not
    // below it. The area is in document pixels, so x and y play no part here.
    if (area && (box.bottom() < area->top || box.top() > area->bottom)) continue;
    // Drawn whenever the block meets the area, even if its first line does not.
    text->DrawMarker(dc, b, origin, x, y);
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine line = layout->lineAt(i);
      qreal top = origin.y() + line.y();
      if (area && (top + line.height() < area->top || top > area->bottom)) continue;
      text->DrawLine(dc, b, line, origin, x, y);
    }
  }
  SetTextColor(dc, oldColour);
  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldMode);
  return 1;
}

namespace {

// The line holding a position, with its block; false past the text.
bool LineOf(const wgRichTextObj* t, int position, QTextBlock* block, QTextLine* line) {
  *block = t->doc->findBlock(t->Clamp(position));
  // The position is clamped before the lookup, so one past the end finds the last block.
  if (!block->isValid() || !block->layout()) return false;
  *line = block->layout()->lineForTextPosition(t->Clamp(position) - block->position());
  return line->isValid();
}

}  // namespace

BOOL wgRichTextLineAt(HRICHTEXT text, int y, int* position, int* top) {
  if (!Live(text) || !position || !top) return 0;
  int p = text->doc->documentLayout()->hitTest(QPointF(0, std::max(0, y)), Qt::FuzzyHit);
  // Without a hit, a place at or above the top means the start and any other the end of the text.
  if (p < 0) p = y <= 0 ? 0 : text->Length();
  QTextBlock b;
  QTextLine l;
  if (!LineOf(text, p, &b, &l)) {
    *position = 0;
    *top = 0;
    return 1;
  }
  *position = b.position() + l.textStart();
  *top = Round(text->Origin(b).y() + l.y());
  return 1;
}

BOOL wgRichTextLineTop(HRICHTEXT text, int position, int* top) {
  if (!Live(text) || !top) return 0;
  QTextBlock b;
  QTextLine l;
  // Unlike wgRichTextLineAt, this fails when no line is found and leaves *top as it was.
  if (!LineOf(text, position, &b, &l)) return 0;
  *top = Round(text->Origin(b).y() + l.y());
  return 1;
}

BOOL wgRichTextHitTest(HRICHTEXT text, POINT point, wgRichHit* hit) {
  if (!Live(text) || !hit) return 0;
  QPointF pt(point.x, point.y);
  QAbstractTextDocumentLayout* layout = text->doc->documentLayout();
  int exact = layout->hitTest(pt, Qt::ExactHit);
  // The exact hit is negative when the point is off the text; the fuzzy one gives the nearest
  // position, so position is useful in margins too.
  int fuzzy = layout->hitTest(pt, Qt::FuzzyHit);
  *hit = wgRichHit{};
  hit->position = fuzzy >= 0 ? fuzzy : (point.y <= 0 ? 0 : text->Length());
  hit->overText = exact >= 0 && exact < text->Length();
  if (hit->overText) {
    // The character under the point, not the caret place beside it.
    QTextBlock b = text->doc->findBlock(exact);
    QTextLine l = b.layout() ? b.layout()->lineForTextPosition(exact - b.position()) : QTextLine();
    int under = exact;
    if (l.isValid()) {
      // The hit is the nearest caret place, which for the right half of a character is the place
      // after it. If character 7 spans 50 to 60, a point at 57 gives 8; place 8 is at 60, right of
      // the point, so the character under it is 7. At 52 the hit is 7 and stays.
      qreal x0 = text->Origin(b).x() + l.cursorToX(exact - b.position());
      if (x0 > point.x && exact > b.position()) under = exact - 1;
    }
    // Uses the width of the text and not of the page, so the blank rest of a line is not over
    // text. With no line the empty rectangle contains no point.
    QRectF lineBox = l.isValid() ? QRectF(text->Origin(b) + QPointF(l.x(), l.y()), QSizeF(l.naturalTextWidth(), l.height())) : QRectF();
    hit->overText = lineBox.contains(pt) && text->doc->characterAt(under) != QChar::ParagraphSeparator;
    for (std::size_t i = 0; hit->overText && i < text->anchors.size(); ++i)
      if (under >= text->anchors[i].start && under < text->anchors[i].end) hit->anchor = static_cast<int>(i);
  }
  return 1;
}

BOOL wgRichTextAnchors(HRICHTEXT text, std::vector<wgRichAnchor>* anchors) {
  if (!Live(text) || !anchors) return 0;
  *anchors = text->anchors;
  return 1;
}

BOOL wgRichTextSetSelection(HRICHTEXT text, int anchor, int active) {
  if (!Live(text)) return 0;
  text->anchorEnd = text->Clamp(anchor);
  text->activeEnd = text->Clamp(active);
  return 1;
}

BOOL wgRichTextGetSelection(HRICHTEXT text, int* anchor, int* active) {
  if (!Live(text) || !anchor || !active) return 0;
  *anchor = text->anchorEnd;
  *active = text->activeEnd;
  return 1;
}

BOOL wgRichTextSelectWord(HRICHTEXT text, int position) {
  if (!Live(text)) return 0;
  // The word of the character at the position, not of the caret place
  // before it (which would take the word ending there).
  QTextCursor c(text->doc.get());
  c.setPosition(text->Clamp(position));
  c.select(QTextCursor::WordUnderCursor);
  // Tests the position as given, not clamped, so one outside the text selects nothing. In "one
  // two", 4 selects [4, 7), while 3 is the space and only puts the caret there.
  bool isWord = position >= 0 && position < text->Length() && text->doc->characterAt(position).isLetterOrNumber() &&
                c.hasSelection();
  if (!isWord) {
    text->anchorEnd = text->activeEnd = text->Clamp(position);
    return 1;
  }
  text->anchorEnd = c.selectionStart();
  text->activeEnd = c.selectionEnd();
  return 1;
}

BOOL wgRichTextMoveSelection(HRICHTEXT text, wgRichMove move, bool extend) {
  if (!Live(text)) return 0;
  // Indexed by the value of wgRichMove, so the order must match that enum entry for entry.
  static constexpr QTextCursor::MoveOperation kOps[] = {
      QTextCursor::Left,          QTextCursor::Right,       QTextCursor::PreviousWord, QTextCursor::NextWord,
      QTextCursor::Up,            QTextCursor::Down,        QTextCursor::StartOfLine,  QTextCursor::EndOfLine,
      QTextCursor::Start,         QTextCursor::End};
  QTextCursor c(text->doc.get());
  // Setting the anchor end first and then moving with KeepAnchor rebuilds the selection with its
  // direction.
  c.setPosition(text->anchorEnd);
  c.setPosition(text->activeEnd, QTextCursor::KeepAnchor);
  QTextCursor::MoveMode mode = extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  if (!extend && c.hasSelection() && (move == wgRichMove::Left || move == wgRichMove::Right)) {
    // A selection collapses to its side, as in an edit control.
    int p = move == wgRichMove::Left ? c.selectionStart() : c.selectionEnd();
    text->anchorEnd = text->activeEnd = p;
    return 1;
  }
  // A move that is not possible, such as Left at the start, leaves the cursor in place, and the
  // call still returns 1.
  c.movePosition(kOps[static_cast<int>(move)], mode);
  text->anchorEnd = text->Clamp(c.anchor());
  text->activeEnd = text->Clamp(c.position());
  return 1;
}

BOOL wgRichTextSelectedText(HRICHTEXT text, std::string* utf8) {
  if (!Live(text) || !utf8) return 0;
  QTextCursor c(text->doc.get());
  c.setPosition(text->anchorEnd);
  c.setPosition(text->activeEnd, QTextCursor::KeepAnchor);
  *utf8 = Utf8(c.selectedText());
  return 1;
}

BOOL wgRichTextRangeRects(HRICHTEXT text, int start, int end, std::vector<RECT>* rects) {
  if (!Live(text) || !rects) return 0;
  rects->clear();
  start = text->Clamp(start);
  end = text->Clamp(end);
  if (start > end) std::swap(start, end);
  if (start == end) return 1;
  // Starts at the block holding start and stops at the first block that begins at or after end.
  for (QTextBlock b = text->doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
    QTextLayout* layout = b.layout();
    if (!layout) continue;
    QPointF origin = text->Origin(b);
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine l = layout->lineAt(i);
      int ls = b.position() + l.textStart(), le = ls + l.textLength();
      int a = std::max(start, ls), e = std::min(end, le);
      // Also skips empty paragraphs, whose line has no characters, so they give no rectangle.
      if (a >= e) continue;
      int x0 = Round(origin.x() + l.cursorToX(a - b.position())), x1 = Round(origin.x() + l.cursorToX(e - b.position()));
      rects->push_back(RECT{std::min(x0, x1), Round(origin.y() + l.y()), std::max(x0, x1), Round(origin.y() + l.y() + l.height())});
    }
  }
  return 1;
}

BOOL wgRichTextFind(HRICHTEXT text, std::string_view word, int from, int* start, int* end) {
  if (!Live(text) || !start || !end || word.empty()) return 0;
  QString w = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
  // Case is ignored because FindCaseSensitively is not passed. The search runs forward to the end
  // of the text and does not start over; passing the returned end as from finds the next match.
  QTextCursor c = text->doc->find(w, text->Clamp(from), QTextDocument::FindWholeWords);
  if (c.isNull() || !c.hasSelection()) return 0;
  *start = c.selectionStart();
  *end = c.selectionEnd();
  return 1;
}

BOOL wgRichTextSetHighlights(HRICHTEXT text, const std::vector<wgRichRange>& ranges, COLORREF fill, COLORREF ink) {
  if (!Live(text)) return 0;
  text->highlights.clear();
  for (wgRichRange r : ranges) {
    // In a text of length 50, {60, 40} is clamped to {50, 40} and turned round to {40, 50}; {50,
    // 70} becomes empty and is dropped.
    r.start = text->Clamp(r.start);
    r.end = text->Clamp(r.end);
    if (r.start > r.end) std::swap(r.start, r.end);
    if (r.start < r.end) text->highlights.push_back(r);
  }
  text->highlightFill = fill;
  text->highlightInk = ink;
  return 1;
}
