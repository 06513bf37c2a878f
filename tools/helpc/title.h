// helpc's title compiler: a source folder of Markdown topics into a title
// file, and the Tax Library Index title from other titles' topic names.
//
// A source folder holds title.txt (caption, contents context, information
// list entries), the topic files (*.md, read in name order, one topic per
// "# " heading) and the pictures they show. docs/help.md gives the syntax.
#pragma once

#include <string>
#include <vector>

#include "tools/helpc/render.h"

namespace helpc {

struct Problem {
  std::string file;
  int line = 0;
  std::string text;
};

// "file:line: text".
std::string Describe(const Problem& problem);

// One topic as read from its file.
struct TopicSource {
  std::string file;
  int line = 0;  // of its heading
  std::string name;
  std::vector<std::string> contexts;
  std::vector<std::string> fields;
  std::vector<std::string> lines;  // the topic's source lines, heading first
  Rendered upper;
  Rendered body;
};

// The base names of the help titles a link may name.
bool IsKnownTitle(const std::string& base);

// Reads the topics of one Markdown file (problems are added).
std::vector<TopicSource> ReadTopics(const std::string& file, const std::string& text, std::vector<Problem>* problems);

// Compiles the source folder into the title file out. Returns the problems;
// the title is written only when there are none.
std::vector<Problem> CompileTitle(const std::string& folder, const std::string& out);

// Writes the index title out: a contents topic and one topic per title,
// listing each title's topics by name with links into it.
std::vector<Problem> CompileIndex(const std::vector<std::string>& titles, const std::string& out);

}  // namespace helpc
