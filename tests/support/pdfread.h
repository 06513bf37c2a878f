// Reads a PDF file back as a viewer sees it: its pages, their sizes and the
// words of their text with their boxes (poppler), pictures of its pages,
// and the filters of the images it holds.
#pragma once

#include <string>
#include <vector>

struct PdfWord {
  std::string text;  // UTF-8
  double left = 0, top = 0, right = 0, bottom = 0;  // points from the page's top-left corner
  std::string font;  // the font of its first letter as the file names it ("LiberationSans-Bold")
};

struct PdfPage {
  double width = 0;  // points
  double height = 0;
  std::vector<PdfWord> words;
  std::string text;  // the page's text as a viewer copies it
};

// False when the file cannot be read as a PDF.
bool ReadPdf(const std::string& path, std::vector<PdfPage>* pages);

// A part of page `page` (from 0) as a viewer draws it at `dpi` dots an
// inch: `width` by `height` pixels from (x, y), antialiased, saved as a PNG
// file. False when the page cannot be read, drawn or saved.
bool RenderPdfPage(const std::string& path, int page, double dpi, int x, int y, int width, int height,
                   const std::string& png);

// The /Filter of every image object in the file's bytes, in file order
// ("DCTDecode" is a JPEG, "FlateDecode" lossless).
std::vector<std::string> PdfImageFilters(const std::string& path);
