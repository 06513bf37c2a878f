// The text item (type 6): shows the text of a text style with its font,
// colours, format, shadow and highlight. What it painted is kept in a
// painter: the plain painter draws through the context's DrawText; the
// image painter keeps a rendered text image between paints, so a move only
// moves the image. An optional text source hands the item its text piece by
// piece.
#pragma once

#include <memory>
#include <string>

#include "toolkit/zwdDraw.h"
#include "toolkit/zwdTextImage.h"
#include "toolkit/zwdTextSource.h"
#include "toolkit/zwdTextStyle.h"

class zwdText;

class zwdTextPainter {
 public:
  explicit zwdTextPainter(zwdText* item) : m_item(item) {}
  virtual ~zwdTextPainter() = default;
  zwdTextPainter(const zwdTextPainter&) = delete;
  zwdTextPainter& operator=(const zwdTextPainter&) = delete;
  // Draws the style's text in the rectangle (the item's parent coordinates).
  virtual void Draw(zwdDrawContext& context, const RECT& rect);

 protected:
  zwdText* m_item;
};

class zwdTextImagePainter : public zwdTextPainter {
 public:
  using zwdTextPainter::zwdTextPainter;
  void Draw(zwdDrawContext& context, const RECT& rect) override;
  // The kept rendering (tests look at it); null before the first draw.
  zwdTextImage* GetImage() const { return m_image.get(); }
  // How often the text was rendered anew.
  int GetRenderCount() const { return m_renders; }

 private:
  std::unique_ptr<zwdTextImage> m_image;
  int m_renders = 0;
  SIZE m_size{-1, -1};
  std::string m_text;
  bool m_double = false;
};

class zwdText : public zwdDraw {
 public:
  // Owns a new default style.
  zwdText();
  // Owns a new style of the text in the font.
  zwdText(const RECT& rect, const std::string& text, const zwdLogFont& font);
  // Draws the caller's style, which it does not own.
  zwdText(const RECT& rect, zwdTextStyle* style);
  // Draws what the source hands out; owns a transparent style.
  zwdText(const RECT& rect, zwdTextSource* source);
  ~zwdText() override;

  // A new size drops the painter; a move keeps it.
  void SetRect(const RECT& rect) override;
  // True for a transparent back mode (of the default style without one).
  bool IsTransparent() const override;
  void Draw(zwdDrawContext& context) override;
  virtual void DrawStyled(zwdDrawContext& context, const RECT& rect);
  // The cached painter, else a new one for the context; null without a
  // style.
  virtual zwdTextPainter* CreatePainter(zwdDrawContext& context);

  // The item's size for its style (prepared for the item and measured, plus
  // the shadow and highlight offsets); false when measuring fails. When the
  // size differs, the right and bottom edges move to fit and the answer is
  // true.
  bool FitToStyle(SIZE* size);
  // FitToStyle with the old and new areas invalidated and the subtree
  // marked dirty.
  bool UpdateLayout();

  zwdTextStyle* GetStyle() const { return m_style; }
  // The style, else the program's default one.
  zwdTextStyle& GetStyleOrDefault() const { return m_style ? *m_style : zwdGetDefaultTextStyle(); }
  zwdTextSource* GetSource() const { return m_source; }
  zwdTextPainter* GetPainter() const { return m_painter.get(); }
  void DropPainter() { m_painter.reset(); }

 private:
  void Own(std::unique_ptr<zwdTextStyle> style);

  zwdTextStyle* m_style = nullptr;
  bool m_ownsStyle = false;
  zwdTextSource* m_source = nullptr;
  std::unique_ptr<zwdTextPainter> m_painter;
};
