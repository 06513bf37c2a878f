/*
 * Compiles help titles from source folders and builds an index title over finished ones. For a
 * title, title.txt sets up the writer, the Markdown files are split into topics and rendered, and
 * topics and pictures go to the writer before links are checked, because a link may point to a
 * later topic. For the index, the finished titles are opened and their topic names become lists of
 * links. Problems are collected along the way, and the output is written just when there are none.
 */
#include "tools/helpc/title.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "help/titles/schema.h"
#include "help/titles/zhpTitleFile.h"
#include "help/titles/zhpTitleWriter.h"

namespace helpc {
namespace {

namespace fs = std::filesystem;

// Strips spaces and tabs alone; SplitLines has already taken off a carriage return at the line's
// end.
std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Returns the escaped text so that it can stand inside a string expression. The qualified call
// reaches the function of render.h, which appends to its argument.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  helpc::EscapeHtml(text, &out);
  return out;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t begin = text.find_first_not_of(" \t", i);
    if (begin == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t", begin);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(begin, end - begin));
    i = end;
  }
  return words;
}

// Binary mode keeps the bytes as they are, so CRLF files arrive with their carriage returns for
// SplitLines to remove. If the file cannot be opened, ok is false and the result is empty.
std::string ReadFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text that ends in a line break gives an empty last line: "a\n" becomes "a" and "". Empty text
// gives one empty line, so callers get at least one element. An element's index plus 1 is its line
// number in the file.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == text.size()) break;
    begin = end + 1;
  }
  return lines;
}

// Takes lines from up to but not including to and ends each with a line break, the last one too.
std::string Join(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += lines[i] + "\n";
  return text;
}

// A context made from a topic name: letters and digits in lower case, every
// other run as one '_'.
std::string ContextOf(const std::string& name) {
  // "Wages, salaries & tips" gives "wages_salaries_tips". Bytes outside ASCII count as separators,
  // and a name without ASCII letters or digits gives an empty context.
  std::string context;
  for (char c : name) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) {
      context += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else if (!context.empty() && context.back() != '_') {
      context += '_';
    }
  }
  while (!context.empty() && context.back() == '_') context.pop_back();
  return context;
}

// The line of a topic that holds `subject`, else its heading's.
int LineOf(const TopicSource& topic, const std::string& subject) {
  // A subject of several lines (a block of raw HTML) is found by its first.
  const std::string first = subject.substr(0, subject.find('\n'));
  if (!first.empty()) {
    for (std::size_t i = 0; i < topic.lines.size(); ++i) {
      if (topic.lines[i].find(first) != std::string::npos) return topic.line + static_cast<int>(i);
    }
  }
  return topic.line;
}

// Splits a topic's gathered lines into regions by position: heading, "fields:" lines, blank lines,
// a leading run of ">" lines as the upper region, and the rest as the body. Needs the complete
// topic, so ReadTopics calls it after its loop.
void Finish(TopicSource* topic, std::vector<Problem>* problems) {
  const std::vector<std::string>& lines = topic->lines;
  std::size_t i = 1;
  // These lines must follow the heading directly; after a blank line "fields:" is ordinary body
  // text. Several such lines add up.
  while (i < lines.size() && StartsWith(lines[i], "fields:")) {
    for (const std::string& field : Words(lines[i].substr(7))) topic->fields.push_back(field);
    ++i;
  }
  while (i < lines.size() && Trim(lines[i]).empty()) ++i;
  std::string upper;
  while (i < lines.size() && StartsWith(lines[i], ">")) {
    std::string line = lines[i].substr(1);
    // Drops one space after the '>' and leaves further indentation, which Markdown may need for
    // nested lists. With the marker gone, the region is rendered as normal text and not as a
    // quote.
    if (StartsWith(line, " ")) line.erase(0, 1);
    upper += line + "\n";
    ++i;
  }
  topic->upper = Render(upper);
  topic->body = Render(Join(lines, i, lines.size()));
  for (const Rendered* part : {&topic->upper, &topic->body}) {
    // Render knows no line numbers, so the place is found again by searching the topic for the
    // problem's subject.
    for (const auto& [text, subject] : part->problems)
      problems->push_back({topic->file, LineOf(*topic, subject), text + (subject.empty() ? "" : ": " + subject)});
  }
}

// Feeds title.txt to the writer line by line and gathers the clip names that links may use. A
// missing file is one problem, not a stop: CompileTitle goes on and can report what is wrong in
// the topics as well.
void ReadTitleText(const std::string& path, zhpTitleWriter* writer, std::set<std::string>* clips,
                   std::vector<Problem>* problems) {
  bool ok = false;
  std::string text = ReadFile(path, &ok);
  if (!ok) {
    problems->push_back({path, 0, "no title.txt: a title's caption and contents are named there"});
    return;
  }
  std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';') continue;
    // Splits at the first colon, so a value may hold colons itself.
    std::size_t colon = line.find(':');
    std::string key = colon == std::string::npos ? line : Trim(line.substr(0, colon));
    std::string value = colon == std::string::npos ? "" : Trim(line.substr(colon + 1));
    zbsStatus status = zbs::kOk;
    if (key == "caption") {
      status = writer->SetCaption(value);
    } else if (key == "contents") {
      status = writer->SetContents(value);
    } else if (key == "entry") {
      status = writer->AddEntry(value);
    } else if (key == "value") {
      // The number runs up to the first space and the rest is the text: "value: 3 Some text"
      // passes 3 and "Some text".
      std::size_t space = value.find(' ');
      int number = std::atoi(value.substr(0, space).c_str());
      status = writer->AddValue(number, space == std::string::npos ? "" : Trim(value.substr(space)));
    } else if (key == "clip") {
      if (!zhp::zhpIsPlainName(value))
        problems->push_back({path, static_cast<int>(i + 1), "a clip name that is not plain: " + value});
      // Clip names stay on this side for the link check and are not given to the writer, hence the
      // continue past the status test.
      clips->insert(value);
      continue;
    } else {
      problems->push_back({path, static_cast<int>(i + 1), "unknown key: " + key});
      continue;
    }
    if (status != zbs::kOk) problems->push_back({path, static_cast<int>(i + 1), writer->Problem()});
  }
}

}  // namespace

std::string Describe(const Problem& problem) {
  return problem.file + ":" + std::to_string(problem.line) + ": " + problem.text;
}

// The comparison is exact, including case. A new title has to be added here before links to it, a
// clip's See Also or CompileIndex will accept it.
bool IsKnownTitle(const std::string& base) {
  static const char* const kTitles[] = {"irspubs", "vidlib", "ixp", "qnap", "ixbmm", "qnabmm",
                                        "ixbcor",  "qnabcor", "Vidbmm", "vidp", "Vidbcor"};
  for (const char* title : kTitles) {
    if (base == title) return true;
  }
  return false;
}

// Cuts a file into topics at its "# " headings, then has Finish render them. Deeper headings such
// as "## " stay inside their topic.
std::vector<TopicSource> ReadTopics(const std::string& file, const std::string& text, std::vector<Problem>* problems) {
  std::vector<TopicSource> topics;
  std::vector<std::string> lines = SplitLines(text);
  std::string fence;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string trimmed = Trim(line);
    // The fence is tested before the heading, so a line such as "# comment" inside a code block
    // does not start a topic.
    if (!fence.empty()) {
      if (StartsWith(trimmed, fence)) fence.clear();
    } else if (StartsWith(trimmed, "```") || StartsWith(trimmed, "~~~")) {
      fence = trimmed.substr(0, 3);
    } else if (StartsWith(line, "# ")) {
      TopicSource topic;
      topic.file = file;
      topic.line = static_cast<int>(i + 1);
      std::string heading = Trim(line.substr(2));
      std::size_t brace = heading.rfind('{');
      if (!heading.empty() && heading.back() == '}' && brace != std::string::npos) {
        // Takes what stands between the last '{' and the closing '}'. For "Wages {#L7 #pay}" the
        // contexts are L7 and pay, and the name becomes "Wages".
        for (const std::string& word : Words(heading.substr(brace + 1, heading.size() - brace - 2))) {
          if (word.size() < 2 || word[0] != '#')
            problems->push_back({file, topic.line, "a context is written #name: " + word});
          else
            topic.contexts.push_back(word.substr(1));
        }
        heading = Trim(heading.substr(0, brace));
      }
      topic.name = heading;
      // Covers a heading without braces as well as one whose braces held no valid context.
      if (topic.contexts.empty()) topic.contexts.push_back(ContextOf(heading));
      topics.push_back(std::move(topic));
    } else if (topics.empty() && !trimmed.empty()) {
      problems->push_back({file, static_cast<int>(i + 1), "text before the first topic heading"});
      continue;
    }
    // The heading line is stored too, as lines[0]; Finish starts at index 1 and LineOf counts from
    // 0, and both depend on this.
    if (!topics.empty()) topics.back().lines.push_back(line);
  }
  for (TopicSource& topic : topics) Finish(&topic, problems);
  return topics;
}

// Goes on after most failures so that one run shows as many problems as it can. An empty result
// means the title was written to out.
std::vector<Problem> CompileTitle(const std::string& folder, const std::string& out) {
  std::vector<Problem> problems;
  zhpTitleWriter writer;
  std::set<std::string> clips;
  ReadTitleText(folder + "/title.txt", &writer, &clips, &problems);

  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".md") files.push_back(entry.path().string());
  }
  if (error) problems.push_back({folder, 0, "cannot read the folder: " + error.message()});
  // A directory is listed in no particular order; sorting fixes the order of the topics, so the
  // same sources give the same sequence.
  std::sort(files.begin(), files.end());

  std::vector<TopicSource> topics;
  for (const std::string& file : files) {
    bool ok = false;
    std::string text = ReadFile(file, &ok);
    if (!ok) problems.push_back({file, 0, "cannot read the file"});
    for (TopicSource& topic : ReadTopics(file, text, &problems)) topics.push_back(std::move(topic));
  }
  if (topics.empty()) problems.push_back({folder, 0, "a title without topics"});

  std::set<std::string> pictures;
  for (const TopicSource& topic : topics) {
    zhpTopicSource source;
    source.name = topic.name;
    source.contexts = topic.contexts;
    if (!topic.fields.empty()) {
      source.data = "fields=";
      for (std::size_t i = 0; i < topic.fields.size(); ++i) source.data += (i ? " " : "") + topic.fields[i];
    }
    source.upper = topic.upper.html;
    source.body = topic.body.html;
    // The plain text starts with the topic's name, followed by those regions that are not empty.
    source.plain = topic.name;
    for (const std::string* plain : {&topic.upper.plain, &topic.body.plain}) {
      if (!plain->empty()) source.plain += " " + *plain;
    }
    if (writer.AddTopic(source, nullptr) != zbs::kOk) problems.push_back({topic.file, topic.line, writer.Problem()});
    for (const Rendered* part : {&topic.upper, &topic.body}) {
      for (const std::string& picture : part->pictures) {
        // A picture used by several topics is added once. Failed pictures enter the set too, so a
        // missing one is reported at its first use and not again.
        if (pictures.count(picture) != 0) continue;
        bool ok = false;
        std::string bytes;
        std::string path = folder + "/" + picture;
        // is_regular_file follows symbolic links, so the second test is needed to refuse a link
        // that leads to a file elsewhere.
        if (fs::is_regular_file(path, error) && !fs::is_symlink(path, error)) bytes = ReadFile(path, &ok);
        if (!ok) {
          problems.push_back({topic.file, LineOf(topic, picture), "no picture " + picture + " in the title's folder"});
        } else if (writer.AddMedia(picture, bytes) != zbs::kOk) {
          problems.push_back({topic.file, LineOf(topic, picture), writer.Problem()});
        }
        pictures.insert(picture);
      }
    }
  }

  // Links, now that every context is known.
  for (const TopicSource& topic : topics) {
    for (const Rendered* part : {&topic.upper, &topic.body}) {
      // Field links get no check here, and for a title link the base name is checked but not the
      // context in that other title.
      for (const Link& link : part->links) {
        std::string problem;
        if ((link.kind == LinkKind::kJump || link.kind == LinkKind::kPopup) && !writer.HasContext(link.target)) {
          problem = "a link to an unknown context: " + link.target;
        } else if (link.kind == LinkKind::kTitle) {
          std::string base = link.target.substr(link.target.find('@') + 1);
          // Removes ".mvb". AddLink has made sure of that ending and of a name before it, so the
          // size cannot underflow.
          base.resize(base.size() - 4);
          if (!IsKnownTitle(base)) problem = "a link to an unknown title: " + base;
        } else if (link.kind == LinkKind::kClip && clips.count(link.clip) == 0) {
          problem = "a link to an unknown clip: " + link.clip;
        } else if (link.kind == LinkKind::kClip && !link.seeAlso.empty() && !IsKnownTitle(link.seeAlso)) {
          problem = "a clip's See Also names an unknown title: " + link.seeAlso;
        }
        if (!problem.empty()) problems.push_back({topic.file, LineOf(topic, link.href), problem});
      }
    }
  }
  if (problems.empty() && writer.Write(out) != zbs::kOk) problems.push_back({out, 0, writer.Problem()});
  return problems;
}

// Builds a contents topic that links to one part per title, and each part links to that title's
// topics. A title that cannot be read or is not known is reported and skipped, which also keeps
// the index from being written.
std::vector<Problem> CompileIndex(const std::vector<std::string>& titles, const std::string& out) {
  std::vector<Problem> problems;
  zhpTitleWriter writer;
  (void)writer.SetCaption("Tax Library Index");  // a fixed caption within the limit
  (void)writer.SetContents("index");             // a plain name, made below
  zhpTopicSource contents;
  contents.name = "Tax Library Index";
  // "TaxLibrary" is the index's home, where its Home command goes.
  contents.contexts = {"index", "TaxLibrary"};
  contents.body = "<ul>\n";
  contents.plain = contents.name;
  std::vector<zhpTopicSource> parts;
  for (const std::string& path : titles) {
    zhpTitleFile title;
    zbsStatus status = title.Open(path);
    // The base comes from the file name: "out/ixp.m13" gives "ixp", the part's context "ix_ixp"
    // and links ending in "@ixp.mvb".
    std::string base = fs::path(path).stem().string();
    std::int32_t first = 0;
    std::int32_t last = 0;
    if (status == zbs::kOk) status = title.TopicRange(&first, &last);
    std::vector<std::pair<std::string, std::string>> entries;
    // The status is part of the condition, so the first failed read ends the loop and the title is
    // refused below, together with the entries gathered so far. A first number of 0 means no
    // entries.
    for (std::int32_t n = first; status == zbs::kOk && n != 0 && n <= last; ++n) {
      std::string name;
      std::string context;
      status = title.TopicName(n, &name);
      if (status == zbs::kOk) status = title.TopicContext(n, &context);
      if (status == zbs::kOk) entries.emplace_back(name, context);
    }
    if (status != zbs::kOk || !IsKnownTitle(base)) {
      problems.push_back({path, 0, status != zbs::kOk ? "cannot read the title" : "not a known title: " + base});
      continue;
    }
    // Orders by name and then by context, comparing bytes, so capitals come before small letters.
    std::sort(entries.begin(), entries.end());
    zhpTopicSource part;
    part.name = title.Caption().empty() ? base : title.Caption();
    part.contexts = {"ix_" + base};
    part.plain = part.name;
    part.body = "<ul>\n";
    for (const auto& [name, context] : entries) {
      part.body += "<li><a href=\"title:" + context + "@" + base + ".mvb\">" + EscapeHtml(name) + "</a></li>\n";
      part.plain += " " + name;
    }
    part.body += "</ul>\n";
    contents.body += "<li><a href=\"#ix_" + base + "\">" + EscapeHtml(part.name) + "</a></li>\n";
    contents.plain += " " + part.name;
    // Parts wait here because the contents topic goes to the writer first, and its body is
    // complete only after the last title.
    parts.push_back(std::move(part));
  }
  contents.body += "</ul>\n";
  if (writer.AddTopic(contents, nullptr) != zbs::kOk) problems.push_back({out, 0, writer.Problem()});
  for (const zhpTopicSource& part : parts) {
    if (writer.AddTopic(part, nullptr) != zbs::kOk) problems.push_back({out, 0, writer.Problem()});
  }
  // The topic of Help > Help for Tax Library while the index shows.
  zhpTopicSource help;
  help.name = "Using the Tax Library Index";
  help.contexts = {"Help"};
  // The search reads the whole of what the topic shows.
  const std::string text =
      "The index lists every topic of the Tax Library's books, book by book. Click a book's name to see its "
      "topics, then a topic to read it. Go Back returns to the place you read before; Search finds the topics "
      "that hold a word.";
  help.body = "<p>" + EscapeHtml(text) + "</p>\n";
  help.plain = help.name + " " + text;
  if (writer.AddTopic(help, nullptr) != zbs::kOk) problems.push_back({out, 0, writer.Problem()});
  if (problems.empty() && writer.Write(out) != zbs::kOk) problems.push_back({out, 0, writer.Problem()});
  return problems;
}

}  // namespace helpc
