#include "tools/helpc/library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

namespace helpc {
namespace {

namespace fs = std::filesystem;

// The help titles of the default form set, in the order its Help menu lists
// them.
constexpr const char* kSetTitles[] = {"irspubs", "qnap", "vidlib", "ixp"};

// The help folder's FAQ entries (faq.md) and Program Help screens
// (program/*.md): named topics of the set.
constexpr const char* kFaqFile = "faq";
constexpr const char* kProgramFolder = "program";

std::string ReadAll(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A form-library key: one to eight upper-case letters, digits or '_'.
bool IsKey(const std::string& key) {
  if (key.empty() || key.size() > 8) return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// A text as the form-library source writes it.
std::string Quoted(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The Markdown files of a folder in name order; with `forms` only those of
// forms (the FAQ file is the program's).
std::vector<std::string> HelpFiles(const std::string& folder, std::vector<Problem>* problems, bool forms = true) {
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() != ".md") continue;
    if (forms && entry.path().stem() == kFaqFile) continue;
    files.push_back(entry.path().string());
  }
  if (error) problems->push_back({folder, 0, "cannot read the folder: " + error.message()});
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<TopicSource> FormTopics(const std::string& file, std::vector<Problem>* problems) {
  bool ok = false;
  std::string text = ReadAll(file, &ok);
  if (!ok) problems->push_back({file, 0, "cannot read the file"});
  return ReadTopics(file, text, problems);
}

// A topic as one text: its heading, a blank line, its text.
std::string TopicText(const TopicSource& topic) {
  std::string text = topic.name + "\n\n" + topic.upper.text;
  if (!topic.upper.text.empty() && !topic.body.text.empty()) text += "\n";
  return text + topic.body.text;
}

// The set of one topic: its heading and its text.
void WriteSet(std::ostringstream& out, const TopicSource& topic) {
  std::string body = topic.upper.text;
  if (!body.empty() && !topic.body.text.empty()) body += "\n";
  body += topic.body.text;
  out << "      text " << Quoted(topic.name) << " text \"\"\n"
      << "      table kind 0\n"
      << "        record pair rich ( " << Quoted(topic.name) << " ) rich ( " << Quoted(body) << " )\n"
      << "      end\n";
}

}  // namespace

std::map<std::string, LibraryForm> ReadLibraryForms(const std::vector<std::string>& sources,
                                                    std::vector<Problem>* problems) {
  std::map<std::string, LibraryForm> forms;
  for (const std::string& source : sources) {
    bool ok = false;
    std::istringstream in(ReadAll(source, &ok));
    if (!ok) problems->push_back({source, 0, "cannot read the form source"});
    LibraryForm* form = nullptr;
    std::string block;  // "fields" or "labels" while inside that block
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string first;
      std::string second;
      words >> first >> second;
      if (first == "form" && !second.empty()) {
        form = &forms[second];
        form->name = second;
        block = "header";
      } else if (block == "header" && first == "set" && form->set.empty()) {
        form->set = second;
        words >> form->setNumber;
      } else if (block == "header" && first == "number" && form->number.empty()) {
        form->number = second;
      } else if (first == "block" && form != nullptr) {
        std::string kind;
        words >> kind;
        block = second == "1900" && kind == "fields" ? "fields" : second == "2100" && kind == "labels" ? "labels" : "";
      } else if (first == "end") {
        block.clear();
      } else if (block == "fields" && first == "field") {
        form->fields.push_back(second);
      } else if (block == "labels" && first == "label") {
        const int number = std::atoi(second.c_str());
        form->labelled.push_back(number);
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (open != std::string::npos && close > open) form->labels[number] = line.substr(open + 1, close - open - 1);
      }
    }
  }
  return forms;
}

std::vector<std::string> MissingHelp(const std::string& folder, const std::map<std::string, LibraryForm>& forms) {
  std::vector<Problem> ignored;
  std::set<std::string> covered;
  for (const std::string& file : HelpFiles(folder, &ignored)) {
    std::string form = fs::path(file).stem().string();
    for (const TopicSource& topic : FormTopics(file, &ignored)) covered.insert(form + "." + topic.contexts.front());
  }
  std::vector<std::string> missing;
  for (const auto& [name, form] : forms) {
    for (int number : form.labelled) {
      if (number < 1 || static_cast<std::size_t>(number) > form.fields.size()) continue;
      std::string key = name + "." + form.fields[static_cast<std::size_t>(number - 1)];
      if (covered.count(key) == 0) missing.push_back(key);
    }
  }
  return missing;
}

namespace {

// Text only: the help the store keeps shows no links or pictures.
void RequirePlainText(const TopicSource& topic, const char* what, std::vector<Problem>* problems) {
  for (const Rendered* part : {&topic.upper, &topic.body}) {
    if (!part->links.empty() || !part->pictures.empty())
      problems->push_back({topic.file, topic.line, std::string(what) + " shows text only: no links or pictures"});
  }
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The common words of keywords.txt: "words: NAME NAME..." per line (# a
// comment), each NAME a named topic or a form's or field's Tax Help (FORM,
// FORM.KEY). One name: an entry of its own; several: an entry with the
// topics under it by their titles.
void WriteKeywords(std::ostringstream& source, const std::string& folder, const std::map<std::string, std::string>& titles,
                   std::vector<Problem>* problems) {
  const std::string file = (fs::path(folder) / "keywords.txt").string();
  std::error_code error;
  if (!fs::exists(file, error)) return;
  bool ok = false;
  std::istringstream in(ReadAll(file, &ok));
  if (!ok) problems->push_back({file, 0, "cannot read the file"});
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      problems->push_back({file, number, "a keyword line is \"words: NAME...\""});
      continue;
    }
    const std::string words = line.substr(0, colon);
    std::istringstream names(line.substr(colon + 1));
    std::vector<std::string> targets;
    for (std::string name; names >> name;) {
      if (titles.count(name) == 0) {
        problems->push_back({file, number, "no topic " + name});
        continue;
      }
      targets.push_back(name);
    }
    if (targets.size() == 1) {
      source << "      triple " << Quoted(words) << " \"\" " << Quoted(targets.front()) << "\n";
    } else {
      for (const std::string& name : targets)
        source << "      triple " << Quoted(words) << " " << Quoted(titles.at(name)) << " " << Quoted(name) << "\n";
    }
  }
}

// The named topics: every context of a Program Help screen or FAQ entry
// names its text (a screen of a step not built yet shares its step's
// overview that way), and the topic index lists each topic once under its
// kind. Names are compared without regard to case, as the store looks them
// up.
void WriteNamedTopics(std::ostringstream& source, const std::string& folder, std::map<std::string, std::string>* titles,
                      std::vector<Problem>* problems) {
  struct Kind {
    const char* heading;
    std::vector<TopicSource> topics;
  };
  std::vector<Kind> kinds = {{"Program Help", {}}, {"Frequently Asked Questions", {}}};
  std::error_code error;
  const std::string programFolder = (fs::path(folder) / kProgramFolder).string();
  if (fs::is_directory(programFolder, error)) {
    for (const std::string& file : HelpFiles(programFolder, problems, false)) {
      for (TopicSource& topic : FormTopics(file, problems)) kinds[0].topics.push_back(std::move(topic));
    }
  }
  const std::string faq = (fs::path(folder) / (std::string(kFaqFile) + ".md")).string();
  if (fs::exists(faq, error)) kinds[1].topics = FormTopics(faq, problems);
  // The FAQ tab's list when the form shown has none of its own: every
  // question with its answer.
  if (!kinds[1].topics.empty()) {
    TopicSource all;
    all.file = faq;
    all.name = "Frequently Asked Questions";
    all.contexts = {"faq_all"};
    for (const TopicSource& topic : kinds[1].topics)
      all.body.text += (all.body.text.empty() ? "" : "\n") + TopicText(topic) + "\n";
    kinds[1].topics.insert(kinds[1].topics.begin(), std::move(all));
  }
  std::map<std::string, const TopicSource*> named;  // by lower-case name
  std::map<std::string, std::string> spelled;
  for (const Kind& kind : kinds) {
    for (const TopicSource& topic : kind.topics) {
      RequirePlainText(topic, "a named topic", problems);
      for (const std::string& context : topic.contexts) {
        if (!named.emplace(Lower(context), &topic).second)
          problems->push_back({topic.file, topic.line, "a second topic named " + context});
        spelled[Lower(context)] = context;
      }
    }
  }
  if (named.empty()) {
    // Nothing to list the words under: their problems are still told.
    std::ostringstream ignored;
    WriteKeywords(ignored, folder, *titles, problems);
    return;
  }
  source << "  group\n    formset FED short\n      number 1\n    end\n"
         << "    block 8001 stamp 0\n    block 8006 triples\n";
  for (const Kind& kind : kinds) {
    for (const TopicSource& topic : kind.topics) {
      source << "      triple " << Quoted(kind.heading) << " " << Quoted(topic.name) << " "
             << Quoted(topic.contexts.front()) << "\n";
      // The topic by its own title too, as a user types it.
      source << "      triple " << Quoted(topic.name) << " \"\" " << Quoted(topic.contexts.front()) << "\n";
      for (const std::string& context : topic.contexts) (*titles)[context] = topic.name;
    }
  }
  WriteKeywords(source, folder, *titles, problems);
  source << "    end\n    block 8011 data\n      word " << named.size() << "\n";
  for (const auto& [lower, topic] : named) source << "      text " << Quoted(spelled[lower]) << "\n";
  for (const auto& [lower, topic] : named) WriteSet(source, *topic);
  source << "    end\n  end\n";
}

// The help kept per form and field besides Tax Help: the FAQ entries
// (faq.md), the Government Instructions (instructions/*.md) and the notes on
// where a figure comes from (source/*.md). A topic's `fields:` lines name the
// forms (FORM) and fields (FORM.KEY) it answers. Each kind becomes one text
// container: a keyed text index (8003) under the kind's name, which the
// set's help link of that kind names, over a text record block (8100). A
// form's text is every topic that names the form or one of its fields, one
// after another; a field's text is the first topic that names the field.
struct KeyedKind {
  const char* name;    // the index's name, the value of the kind's help link
  const char* source;  // a file or a folder of the help folder
};
constexpr KeyedKind kKeyedKinds[] = {{"FAQ", "faq.md"}, {"Instructions", "instructions"}, {"Source", "source"}};

std::vector<TopicSource> KeyedTopics(const std::string& folder, const KeyedKind& kind, std::vector<Problem>* problems) {
  const fs::path path = fs::path(folder) / kind.source;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    std::vector<TopicSource> topics;
    for (const std::string& file : HelpFiles(path.string(), problems, false)) {
      for (TopicSource& topic : FormTopics(file, problems)) topics.push_back(std::move(topic));
    }
    return topics;
  }
  if (fs::exists(path, error)) return FormTopics(path.string(), problems);
  return {};
}

void WriteKeyedKind(std::ostringstream& source, const std::string& folder, const KeyedKind& kind,
                    const std::map<std::string, LibraryForm>& forms, std::vector<Problem>* problems) {
  const std::vector<TopicSource> topics = KeyedTopics(folder, kind, problems);
  // Per form: the topics naming it or its fields, and per field its first topic.
  std::map<std::string, std::vector<std::size_t>> formTopics;
  std::map<std::string, std::map<std::string, std::size_t>> fieldTopics;
  for (std::size_t t = 0; t < topics.size(); ++t) {
    const TopicSource& topic = topics[t];
    RequirePlainText(topic, "a help text kept by form", problems);
    if (kind.name != std::string("FAQ") && topic.fields.empty())
      problems->push_back({topic.file, topic.line, "no fields: line names the forms this topic is about"});
    for (const std::string& field : topic.fields) {
      const std::size_t dot = field.find('.');
      const std::string name = field.substr(0, dot);
      const std::string key = dot == std::string::npos ? std::string() : field.substr(dot + 1);
      auto form = forms.find(name);
      if (!IsKey(name) || (!forms.empty() && form == forms.end())) {
        problems->push_back({topic.file, topic.line, "no form " + name + " in the library"});
        continue;
      }
      if (!key.empty() && (!IsKey(key) || (form != forms.end() && std::find(form->second.fields.begin(),
                                                                            form->second.fields.end(), key) ==
                                                                      form->second.fields.end()))) {
        problems->push_back({topic.file, topic.line, "no field " + field + " in the library"});
        continue;
      }
      std::vector<std::size_t>& list = formTopics[name];
      if (std::find(list.begin(), list.end(), t) == list.end()) list.push_back(t);
      if (!key.empty()) fieldTopics[name].emplace(key, t);
    }
  }
  if (formTopics.empty()) return;
  // Records: each form's text, then each topic's own.
  std::vector<std::string> records;
  std::size_t groups = 0;
  std::ostringstream index;
  for (const auto& [form, list] : formTopics) {
    std::string text;
    for (std::size_t t : list) text += (text.empty() ? "" : "\n\n") + TopicText(topics[t]);
    index << "      keys " << form << "\n      word 8100 word " << records.size() << "\n      word 0\n";
    records.push_back(text);
    ++groups;
  }
  const std::size_t firstTopic = records.size();
  for (const TopicSource& topic : topics) records.push_back(TopicText(topic));
  for (const auto& [form, fields] : fieldTopics) {
    for (const auto& [key, t] : fields) {
      index << "      keys " << form << "\n      word 8100 word " << firstTopic + t << "\n      word 1 key " << key
            << " word 0\n";
      ++groups;
    }
  }
  source << "  group\n    formset FED short\n      number 1\n    end\n"
         << "    block 8001 stamp 0\n    block 8006 triples\n    end\n    block 8003 data\n      name " << Quoted(kind.name)
         << "\n      word " << groups
         << "\n"
         << index.str() << "    end\n    block 8100 table kind 0\n";
  for (const std::string& text : records) source << "      record rich ( " << Quoted(text) << " )\n";
  source << "    end\n  end\n";
}

// The entries a user types in the topic index besides the headings: every
// field topic's title and every labelled line under its form's name, every
// named topic's title, and the common words of keywords.txt ("words:
// NAME..."), each naming the topics it leads to.
std::string FormCaption(const std::string& aboutName) {
  const std::string about = "About ";
  return aboutName.rfind(about, 0) == 0 ? aboutName.substr(about.size()) : aboutName;
}

// "7 Wages, salaries" -> "7"; a label that does not open with a line
// number (a digit, then digits or letters) gives nothing.
std::string LineNumber(const std::string& label) {
  std::size_t end = 0;
  while (end < label.size() && std::isalnum(static_cast<unsigned char>(label[end]))) ++end;
  if (end == 0 || end > 4 || !std::isdigit(static_cast<unsigned char>(label[0]))) return "";
  if (end < label.size() && label[end] != ' ') return "";
  return label.substr(0, end);
}

// The topics of a title that name the fields they cover, in source order.
std::vector<TopicSource> FieldTopics(const std::string& folder, std::vector<Problem>* problems) {
  std::vector<TopicSource> topics;
  for (const std::string& file : HelpFiles(folder, problems, false)) {
    for (TopicSource& topic : FormTopics(file, problems)) {
      if (!topic.fields.empty()) topics.push_back(std::move(topic));
    }
  }
  return topics;
}

// Per title of the set that covers fields: its text block (base 5651 + i)
// of topic contexts, and per form the field -> topic block 5750 + n (n the
// title's group): a sorted fixed table of (field number, text number). A
// field's first topic in a title is the one the title gives for it.
void WriteTitleTopics(std::ostringstream& source, const std::string& titles,
                      const std::map<std::string, LibraryForm>& forms, std::vector<std::size_t>* counts,
                      std::map<std::string, std::map<std::size_t, std::map<int, std::size_t>>>* byForm,
                      std::vector<Problem>* problems) {
  counts->assign(std::size(kSetTitles), 0);
  if (titles.empty()) return;
  for (std::size_t i = 0; i < std::size(kSetTitles); ++i) {
    const std::string folder = (fs::path(titles) / kSetTitles[i]).string();
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    std::vector<TopicSource> topics = FieldTopics(folder, problems);
    if (topics.empty()) continue;
    (*counts)[i] = topics.size();
    source << "    block " << 5651 + i << " texts\n";
    for (std::size_t t = 0; t < topics.size(); ++t) {
      source << "      " << Quoted(topics[t].contexts.front()) << "\n";
      for (const std::string& field : topics[t].fields) {
        const std::size_t dot = field.find('.');
        auto form = dot == std::string::npos ? forms.end() : forms.find(field.substr(0, dot));
        int number = 0;
        if (form != forms.end()) {
          const std::vector<std::string>& keys = form->second.fields;
          auto key = std::find(keys.begin(), keys.end(), field.substr(dot + 1));
          if (key != keys.end()) number = static_cast<int>(key - keys.begin()) + 1;
        }
        if (number == 0) {
          problems->push_back({topics[t].file, topics[t].line, "no field " + field + " in the library"});
          continue;
        }
        (*byForm)[form->first][i + 1].emplace(number, t);
      }
    }
    source << "    end\n";
  }
}

void WriteFieldTopicBlocks(std::ostringstream& source, const std::map<std::string, LibraryForm>& forms,
                           const std::map<std::string, std::map<std::size_t, std::map<int, std::size_t>>>& byForm) {
  for (const auto& [name, groups] : byForm) {
    const LibraryForm& form = forms.at(name);
    source << "  group\n    form " << name << " short\n      set " << form.set << " " << form.setNumber
           << "\n      number " << form.number << "\n    end\n";
    for (const auto& [group, fields] : groups) {
      source << "    block " << 5750 + group << " fixed keyed\n";
      for (const auto& [number, text] : fields) source << "      element word " << number << " word " << text << "\n";
      source << "    end\n";
    }
    source << "  end\n";
  }
}

}  // namespace

std::vector<Problem> CompileLibrary(const std::string& folder, const std::map<std::string, LibraryForm>& forms,
                                    const std::string& out, const std::string& titles) {
  std::vector<Problem> problems;
  std::map<std::string, std::string> topicTitles;  // every topic name a keyword may lead to, with its title
  std::vector<std::size_t> titleTopics;
  std::map<std::string, std::map<std::size_t, std::map<int, std::size_t>>> fieldTopics;
  std::ostringstream titleBlocks;
  WriteTitleTopics(titleBlocks, titles, forms, &titleTopics, &fieldTopics, &problems);
  std::ostringstream source;
  source << "# Made by helpc from " << folder << ": the help of the forms' fields.\n"
         << "file \"FED/HELP.FL1\"\n";
  bool first = true;
  for (const std::string& file : HelpFiles(folder, &problems)) {
    std::string form = fs::path(file).stem().string();
    auto known = forms.find(form);
    if (!IsKey(form) || (!forms.empty() && known == forms.end())) {
      problems.push_back({file, 0, "no form " + form + " in the library"});
      continue;
    }
    const TopicSource* about = nullptr;
    std::vector<const TopicSource*> fields;
    std::set<std::string> seen;
    std::vector<TopicSource> topics = FormTopics(file, &problems);
    for (const TopicSource& topic : topics) {
      const std::string& key = topic.contexts.front();
      if (!seen.insert(key).second) {
        problems.push_back({file, topic.line, "a second topic for " + key});
      } else if (key == "about") {
        about = &topic;
      } else if (!IsKey(key) || (known != forms.end() && std::find(known->second.fields.begin(),
                                                                    known->second.fields.end(), key) ==
                                                              known->second.fields.end())) {
        problems.push_back({file, topic.line, "no field " + key + " on form " + form});
      } else {
        fields.push_back(&topic);
      }
      RequirePlainText(topic, "form help", &problems);
    }
    if (about == nullptr) {
      problems.push_back({file, 0, "no topic {#about} for the form itself"});
      continue;
    }
    source << "  group\n    formset FED short\n      number 1\n    end\n";
    // The help links of the set, once: Tax Help answers the texts of a form
    // and a field key (data object kind 6).
    if (first) {
      // Program Help is a screen link (kind 2) to the contents screen.
      // FAQ, Government Instructions and Data Source are keyed text
      // queries (kind 3) of their containers; the 1998 tax-law changes a
      // named topic of Program Help's.
      source << "    block 8000 twodata\n      record 6 \"Tax Help\" \"\"\n"
             << "      record 2 \"Program Help\" \"Scr30100\"\n"
             << "      record 3 \"&Frequently Asked Questions\" \"FAQ\"\n"
             << "      record 3 \"Government &Instructions\" \"Instructions\"\n"
             << "      record 3 \"&Data Source\" \"Source\"\n"
             << "      record 2 \"New tax laws for 1998\" \"new_tax_laws_1998\"\n    end\n";
      // The help titles the set offers (block 5800 names the groups 5500 + n
      // that carry their base names).
      source << "    block 5800 texts\n     ";
      for (std::size_t i = 0; i < std::size(kSetTitles); ++i) source << " \"" << i + 1 << "\"";
      source << "\n    end\n";
      // A title's topics about fields lie in one text block: the threshold
      // is the last text number.
      for (std::size_t i = 0; i < std::size(kSetTitles); ++i)
        source << "    block " << 5501 + i << " helpgroup " << Quoted(kSetTitles[i]) << " base " << 5651 + i
               << " thresholds " << (titleTopics[i] > 0 ? titleTopics[i] - 1 : 0) << "\n";
      source << titleBlocks.str();
    }
    // Stamp 0: the container is current (the text index has no evaluation
    // data of its own to compare with).
    first = false;
    source << "    block 8001 stamp 0\n";
    // The topic index: the form's topic, its fields' topics under it.
    source << "    block 8006 triples\n      triple " << Quoted(about->name) << " \"\" " << Quoted(form) << "\n";
    for (const TopicSource* topic : fields)
      source << "      triple " << Quoted(about->name) << " " << Quoted(topic->name) << " "
             << Quoted(form + "." + topic->contexts.front()) << "\n";
    // What a user types: the field's title, and its line by number.
    const std::string caption = FormCaption(about->name);
    topicTitles[form] = about->name;
    for (const TopicSource* topic : fields) topicTitles[form + "." + topic->contexts.front()] = topic->name + " (" + caption + ")";
    source << "      triple " << Quoted(caption) << " \"\" " << Quoted(form) << "\n";
    for (const TopicSource* topic : fields) {
      const std::string name = form + "." + topic->contexts.front();
      source << "      triple " << Quoted(topic->name + " (" + caption + ")") << " \"\" " << Quoted(name) << "\n";
      if (known == forms.end()) continue;
      const std::vector<std::string>& keys = known->second.fields;
      const int number = static_cast<int>(std::find(keys.begin(), keys.end(), topic->contexts.front()) - keys.begin()) + 1;
      auto label = known->second.labels.find(number);
      const std::string line = label != known->second.labels.end() ? LineNumber(label->second) : "";
      const char* word = topic->contexts.front().rfind("BOX", 0) == 0 ? "Box " : "Line ";
      if (!line.empty())
        source << "      triple " << Quoted(word + line + " (" + caption + ")") << " \"\" " << Quoted(name) << "\n";
    }
    source << "    end\n"
           << "    block 8010 data\n      keys " << form << "\n";
    std::ostringstream sets;
    WriteSet(sets, *about);
    source << sets.str() << "      word " << fields.size() << "\n";
    for (const TopicSource* topic : fields) {
      std::ostringstream set;
      WriteSet(set, *topic);
      source << "      keys " << topic->contexts.front() << "\n" << set.str();
    }
    source << "    end\n  end\n";
  }
  WriteNamedTopics(source, folder, &topicTitles, &problems);
  for (const KeyedKind& kind : kKeyedKinds) WriteKeyedKind(source, folder, kind, forms, &problems);
  WriteFieldTopicBlocks(source, forms, fieldTopics);
  source << "end\n";
  if (!problems.empty()) return problems;
  const std::string part = out + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file << source.str();
    if (!file.flush()) problems.push_back({out, 0, "cannot write the source"});
  }
  std::error_code error;
  if (problems.empty()) fs::rename(part, out, error);
  if (error) problems.push_back({out, 0, "cannot rename the source into place: " + error.message()});
  if (!problems.empty()) fs::remove(part, error);
  return problems;
}

}  // namespace helpc
