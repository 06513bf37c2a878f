// Markdown of one topic region into the HTML subset of a title, its plain
// text and its links, in one pass over md4c's callbacks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helpc {

// What a link's target names (docs/formats.md, "Help titles").
enum class LinkKind { kJump, kPopup, kTitle, kClip, kField };

struct Link {
  LinkKind kind = LinkKind::kJump;
  std::string target;  // the context, "ctx@base.mvb", "$clip" or "FORM.KEY"
  std::string href;    // as written
  // A clip link: the clip's name and the base name of its See Also title
  // (empty without -X).
  std::string clip;
  std::string seeAlso;
};

// Reads a clip link's text after "clip:$": options, then the clip's plain
// name, one space between: -F (fit), -S width,height (1-9999 each), -X
// title[:topic] (plain names). False for anything else (a menu clip, -M,
// is not written by hand).
bool ParseClipLink(std::string_view text, std::string* clip, std::string* seeAlso);

struct Rendered {
  std::string html;
  std::string plain;
  // The plain text with a line break after each block, "- " before list
  // items: the form field help of the library shows it.
  std::string text;
  std::vector<Link> links;
  std::vector<std::string> pictures;
  // Problems, each with the text it is about (the caller finds its line).
  std::vector<std::pair<std::string, std::string>> problems;
};

// Appends text with &, <, > and " written as entities.
void EscapeHtml(std::string_view text, std::string* out);

// Renders Markdown text; problems are raw HTML other than a style span, a
// link of no known kind, a target or picture that is not a plain name.
Rendered Render(const std::string& markdown);

}  // namespace helpc
