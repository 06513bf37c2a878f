/*
 * Inspects PDF files in two independent ways. Page text, word boxes and pictures come from
 * poppler, which parses the document; image filters come from a plain search of the raw bytes,
 * without poppler. Each call opens the file afresh, so no state is shared and the order of calls
 * is free.
 */
#include "tests/support/pdfread.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <regex>

namespace {
std::string Utf8(const poppler::ustring& text) {
  poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}
}  // namespace

// Pages from an earlier call are dropped once the document opens; if a later page fails, the ones
// already read stay in the vector although the result is false.
bool ReadPdf(const std::string& path, std::vector<PdfPage>* pages) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc || doc->is_locked()) return false;
  pages->clear();
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) return false;
    PdfPage out;
    poppler::rectf box = page->page_rect();
    out.width = box.width();
    out.height = box.height();
    // The font option is needed for get_font_name below to have a name to give.
    for (const poppler::text_box& word : page->text_list(poppler::page::text_list_include_font)) {
      poppler::rectf b = word.bbox();
      out.words.push_back(PdfWord{Utf8(word.text()), b.left(), b.top(), b.right(), b.bottom(), word.get_font_name(0)});
    }
    // An empty rectangle stands for the whole page.
    out.text = Utf8(page->text(poppler::rectf(), poppler::page::physical_layout));
    pages->push_back(std::move(out));
  }
  return true;
}

bool RenderPdfPage(const std::string& path, int page, double dpi, int x, int y, int width, int height,
                   const std::string& png) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc || doc->is_locked() || page < 0 || page >= doc->pages()) return false;
  std::unique_ptr<poppler::page> p(doc->create_page(page));
  if (!p) return false;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  const poppler::image image = renderer.render_page(p.get(), dpi, dpi, x, y, width, height);
  return image.is_valid() && image.save(png, "png");
}

std::vector<std::string> PdfImageFilters(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> filters;
  // An image object: "n 0 obj << ... /Subtype /Image ... >> stream"; its
  // dictionary lies between "obj" and "stream".
  std::regex image(R"(/Subtype\s*/Image\b)");
  std::regex filter(R"(/Filter\s*\[?\s*/(\w+))");
  for (std::size_t at = bytes.find("/Subtype"); at != std::string::npos; at = bytes.find("/Subtype", at + 1)) {
    // "/Subtype/Image" takes 14 of the 24 characters, leaving room for white space between the
    // names and for the character that ends the word.
    std::string head = bytes.substr(at, 24);
    std::smatch kind;
    if (!std::regex_search(head, kind, image) || kind.position(0) != 0) continue;
    // The leading space keeps the "obj" of an earlier "endobj" from matching.
    std::size_t start = bytes.rfind(" obj", at);
    std::size_t end = bytes.find("stream", at);
    if (start == std::string::npos || end == std::string::npos) continue;
    std::string dict = bytes.substr(start, end - start);
    std::smatch m;
    // An array gives its first filter: "/Filter [/ASCII85Decode /DCTDecode]" yields
    // "ASCII85Decode".
    filters.push_back(std::regex_search(dict, m, filter) ? m[1].str() : std::string("none"));
  }
  return filters;
}
