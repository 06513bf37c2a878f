/*
 * Turns one Markdown region into three parallel outputs, html, plain and text, and gathers its
 * links, pictures and problems in the same Rendered. Render hands md4c a set of callbacks that
 * forward to a Renderer, which md4c then calls in document order, so the outputs grow by
 * appending. Quote depth, image depth and the raw HTML flag carry context from one callback to the
 * next. Input that is refused becomes a problem beside the output and does not stop the parse, so
 * one run can report several.
 */
#include "tools/helpc/render.h"

#include <md4c.h>

#include <string_view>
#include <vector>

#include "help/titles/schema.h"

namespace helpc {

// Works byte by byte; UTF-8 sequences pass unchanged because none of their bytes equals an ASCII
// character. The quote is escaped too, since EnterSpan puts the result inside href="..." and
// src="...".
void EscapeHtml(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

// Splits the text into words, then reads options until one word is left, the clip's name. For "-S
// 320,240 Intro" the loop takes -S and its value, stops at i = 2 and accepts Intro. On false the
// clip stays empty, but seeAlso may already hold the title of an earlier -X.
bool ParseClipLink(std::string_view text, std::string* clip, std::string* seeAlso) {
  clip->clear();
  seeAlso->clear();
  std::vector<std::string_view> words;
  // The <= keeps empty words: "-F  Intro" with two spaces gives "-F", "" and "Intro", and the
  // empty word is then refused as an option.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t space = text.find(' ', at);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // Length and first digit set the range: four digits cap it at 9999, and refusing a leading 0
  // rules out 0 itself as well as 007.
  auto isSize = [](std::string_view n) {
    return !n.empty() && n.size() <= 4 && n.find_first_not_of("0123456789") == std::string_view::npos && n[0] != '0';
  };
  std::size_t i = 0;
  for (; i + 1 < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "-F") continue;
    if (i + 2 >= words.size()) return false;  // an option's value, then the name
    const std::string_view value = words[++i];
    if (word == "-S") {
      const std::size_t comma = value.find(',');
      if (comma == std::string_view::npos || !isSize(value.substr(0, comma)) || !isSize(value.substr(comma + 1)))
        return false;
    } else if (word == "-X") {
      // Without a colon the position is npos, so substr takes the whole value as the title. The
      // topic after a colon is checked but not kept.
      const std::size_t colon = value.find(':');
      const std::string_view title = value.substr(0, colon);
      if (!zhp::zhpIsPlainName(title)) return false;
      if (colon != std::string_view::npos && !zhp::zhpIsPlainName(value.substr(colon + 1))) return false;
      *seeAlso = std::string(title);
    } else {
      return false;
    }
  }
  // The test for '-' stops a lone "-F" from being taken as the clip's name.
  if (i + 1 != words.size() || !zhp::zhpIsPlainName(words[i]) || words[i][0] == '-') return false;
  *clip = std::string(words[i]);
  return true;
}

namespace {

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A form field as links name it: FORM.KEY, both plain.
bool IsFieldName(std::string_view name) {
  // The first dot needs a character on both sides, so "L7", ".L7" and "FORM." are refused.
  std::size_t dot = name.find('.');
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() && zhp::zhpIsPlainName(name);
}

// The style span, the one piece of raw HTML a topic may hold.
bool IsStyleSpan(std::string_view html) {
  if (html == "</span>") return true;
  constexpr std::string_view kOpen = "<span class=\"";
  // The 3 is one character of class name plus the closing quote and bracket. In <span class="a">
  // the opening takes 13 of 16 characters, which leaves 16 - 13 - 2 = 1 for the name.
  if (!StartsWith(html, kOpen) || html.size() < kOpen.size() + 3 || html.substr(html.size() - 2) != "\">") return false;
  return zhp::zhpIsPlainName(html.substr(kOpen.size(), html.size() - kOpen.size() - 2));
}

// Writes to a Rendered it does not own, which must outlive it. The depths start at zero, so a new
// region needs a new Renderer, as Render makes.
class Renderer {
 public:
  explicit Renderer(Rendered* out) : m_out(out) {}

  int EnterBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_DOC: break;
      case MD_BLOCK_QUOTE: Open("p"); break;
      case MD_BLOCK_UL: Open("ul"); break;
      case MD_BLOCK_OL: Open("ol"); break;
      case MD_BLOCK_LI: Open("li"); m_out->text += "- "; break;
      case MD_BLOCK_HR: m_out->html += "<br>"; break;
      case MD_BLOCK_H: Open(HeadingTag(detail)); break;
      case MD_BLOCK_CODE: Open("p"); m_out->html += "<code>"; break;
      case MD_BLOCK_HTML: m_inRawBlock = true; break;
      case MD_BLOCK_P: if (!m_inQuote()) Open("p"); break;
      case MD_BLOCK_TABLE: Open("table"); break;
      case MD_BLOCK_THEAD:
      case MD_BLOCK_TBODY: break;
      case MD_BLOCK_TR: Open("tr"); break;
      case MD_BLOCK_TH: Open("th"); break;
      case MD_BLOCK_TD: Open("td"); break;
    }
    // A quote is itself written as a p. Counting it here makes paragraphs inside it skip their own
    // p and end in <br> instead, which avoids a p within a p.
    if (type == MD_BLOCK_QUOTE) ++m_quotes;
    return 0;
  }

  int LeaveBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_DOC:
      case MD_BLOCK_HR:
      case MD_BLOCK_THEAD:
      case MD_BLOCK_TBODY: break;
      case MD_BLOCK_QUOTE: --m_quotes; Close("p"); break;
      case MD_BLOCK_UL: Close("ul"); break;
      case MD_BLOCK_OL: Close("ol"); break;
      case MD_BLOCK_LI: Close("li"); break;
      case MD_BLOCK_H: Close(HeadingTag(detail)); break;
      case MD_BLOCK_CODE: m_out->html += "</code>"; Close("p"); break;
      case MD_BLOCK_HTML:
        m_inRawBlock = false;
        // An HTML block is refused whatever it holds; the style span is accepted just as inline
        // HTML, in Text.
        m_out->problems.emplace_back("raw HTML: only a style span may be written", m_rawBlock);
        m_rawBlock.clear();
        break;
      case MD_BLOCK_P: if (!m_inQuote()) Close("p"); else m_out->html += "<br>"; break;
      case MD_BLOCK_TABLE: Close("table"); break;
      case MD_BLOCK_TR: Close("tr"); break;
      case MD_BLOCK_TH: Close("th"); break;
      case MD_BLOCK_TD: Close("td"); break;
    }
    return 0;
  }

  int EnterSpan(MD_SPANTYPE type, void* detail) {
    switch (type) {
      case MD_SPAN_EM: m_out->html += "<i>"; break;
      case MD_SPAN_STRONG: m_out->html += "<b>"; break;
      case MD_SPAN_CODE: m_out->html += "<code>"; break;
      case MD_SPAN_A: {
        const MD_ATTRIBUTE& href = static_cast<MD_SPAN_A_DETAIL*>(detail)->href;
        std::string target(href.text, href.size);
        // The anchor is written even when AddLink refuses the target. The refusal is recorded as a
        // problem, and CompileTitle writes no title while there are problems.
        AddLink(target);
        m_out->html += "<a href=\"";
        EscapeHtml(target, &m_out->html);
        m_out->html += "\">";
        break;
      }
      case MD_SPAN_IMG: {
        const MD_ATTRIBUTE& src = static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src;
        std::string name(src.text, src.size);
        if (!zhp::zhpIsPlainName(name))
          m_out->problems.emplace_back("a picture outside the title's folder", name);
        else
          m_out->pictures.push_back(name);
        m_out->html += "<img src=\"";
        EscapeHtml(name, &m_out->html);
        m_out->html += "\">";
        // A depth, not a flag, because Markdown allows an image inside another image's alternative
        // text.
        ++m_inImage;
        break;
      }
      default: m_out->problems.emplace_back("a span kind titles do not show", "");
    }
    return 0;
  }

  int LeaveSpan(MD_SPANTYPE type, void*) {
    switch (type) {
      case MD_SPAN_EM: m_out->html += "</i>"; break;
      case MD_SPAN_STRONG: m_out->html += "</b>"; break;
      case MD_SPAN_CODE: m_out->html += "</code>"; break;
      case MD_SPAN_A: m_out->html += "</a>"; break;
      case MD_SPAN_IMG: --m_inImage; break;
      default: break;
    }
    return 0;
  }

  int Text(MD_TEXTTYPE type, std::string_view text) {
    // Has to come before the switch: the text of an HTML block also arrives as MD_TEXT_HTML and
    // would otherwise be judged piece by piece as inline HTML.
    if (m_inRawBlock) {
      m_rawBlock += text;
      return 0;
    }
    // A picture's alternative text is not shown.
    if (m_inImage > 0) return 0;
    switch (type) {
      case MD_TEXT_HTML:
        if (IsStyleSpan(text))
          m_out->html += text;
        else
          m_out->problems.emplace_back("raw HTML: only a style span may be written", std::string(text));
        return 0;
      case MD_TEXT_BR: m_out->html += "<br>"; Plain(" "); m_out->text += "\n"; return 0;
      case MD_TEXT_SOFTBR: m_out->html += "\n"; Plain(" "); m_out->text += " "; return 0;
      case MD_TEXT_NULLCHAR: return 0;
      case MD_TEXT_ENTITY: m_out->html += text; Plain(" "); m_out->text += " "; return 0;
      default: EscapeHtml(text, &m_out->html); Plain(text); m_out->text += text; return 0;
    }
  }

 private:
  bool m_inQuote() const { return m_quotes > 0; }

  static const char* HeadingTag(void* detail) {
    // Levels 3 to 6 all become h3.
    unsigned level = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level;
    return level <= 1 ? "h1" : level == 2 ? "h2" : "h3";
  }

  void Open(const char* tag) {
    m_out->html += '<';
    m_out->html += tag;
    m_out->html += '>';
  }
  void Close(const char* tag) {
    m_out->html += "</";
    m_out->html += tag;
    m_out->html += ">\n";
    // Separates the words of neighbouring blocks in plain. The text gets its line break just when
    // it does not end in one, so closing an li and then its ul adds a single break.
    Plain(" ");
    if (!m_out->text.empty() && m_out->text.back() != '\n') m_out->text += '\n';
  }
  void Plain(std::string_view text) {
    // Collapses lone separators: none at the start and none after a space. Other text is appended
    // as it comes, with its own spaces.
    if (text == " " && (m_out->plain.empty() || m_out->plain.back() == ' ')) return;
    m_out->plain += text;
  }

  // Sorts a link by its prefix and stores it once its target has the right form. Refused links
  // never reach links, so CompileTitle can take targets apart without checking their form again.
  void AddLink(const std::string& href) {
    Link link;
    link.href = href;
    bool plain = false;
    if (StartsWith(href, "#")) {
      link.kind = LinkKind::kJump;
      link.target = href.substr(1);
      plain = zhp::zhpIsPlainName(link.target);
    } else if (StartsWith(href, "popup:")) {
      link.kind = LinkKind::kPopup;
      link.target = href.substr(6);
      plain = zhp::zhpIsPlainName(link.target);
    } else if (StartsWith(href, "title:")) {
      link.kind = LinkKind::kTitle;
      link.target = href.substr(6);
      std::size_t at = link.target.find('@');
      plain = at != std::string::npos && zhp::zhpIsPlainName(link.target.substr(0, at)) &&
              zhp::zhpIsPlainName(link.target.substr(at + 1)) && link.target.size() > at + 5 &&
              link.target.substr(link.target.size() - 4) == ".mvb";
    } else if (StartsWith(href, "clip:$")) {
      link.kind = LinkKind::kClip;
      // The target keeps the '$' and the options, while the parse below starts after the '$'.
      link.target = href.substr(5);
      plain = ParseClipLink(std::string_view(href).substr(6), &link.clip, &link.seeAlso);
    } else if (StartsWith(href, "field:")) {
      link.kind = LinkKind::kField;
      link.target = href.substr(6);
      plain = IsFieldName(link.target);
    } else {
      m_out->problems.emplace_back("a link of no known kind (#ctx, popup:, title:, clip:$, field:)", href);
      return;
    }
    if (!plain) {
      m_out->problems.emplace_back(link.kind == LinkKind::kClip
                                       ? "a clip link that is not options (-F, -S w,h, -X title[:topic]) and a plain name"
                                       : "a link target that is not a plain name",
                                   href);
      return;
    }
    m_out->links.push_back(std::move(link));
  }

  Rendered* m_out;
  int m_quotes = 0;
  int m_inImage = 0;
  bool m_inRawBlock = false;
  std::string m_rawBlock;
};

}  // namespace

Rendered Render(const std::string& markdown) {
  Rendered out;
  Renderer renderer(&out);
  MD_PARSER parser{};
  parser.abi_version = 0;
  // Without indented code blocks, lines indented by four spaces or more stay ordinary text; code
  // needs a fence.
  parser.flags = MD_FLAG_TABLES | MD_FLAG_NOINDENTEDCODEBLOCKS;
  parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
    return static_cast<Renderer*>(self)->EnterBlock(type, detail);
  };
  parser.leave_block = [](MD_BLOCKTYPE type, void* detail, void* self) {
    return static_cast<Renderer*>(self)->LeaveBlock(type, detail);
  };
  parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
    return static_cast<Renderer*>(self)->EnterSpan(type, detail);
  };
  parser.leave_span = [](MD_SPANTYPE type, void* detail, void* self) {
    return static_cast<Renderer*>(self)->LeaveSpan(type, detail);
  };
  parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* self) {
    return static_cast<Renderer*>(self)->Text(type, std::string_view(text, size));
  };
  // The callbacks return 0 throughout, since a nonzero result would abort the parse; a failure
  // here therefore comes from md4c itself. Trailing separators left by the last Close are trimmed
  // afterwards.
  if (md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, &renderer) != 0)
    out.problems.emplace_back("the Markdown could not be parsed", "");
  while (!out.plain.empty() && out.plain.back() == ' ') out.plain.pop_back();
  while (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
  return out;
}

}  // namespace helpc
