#include "tools/helpc/library.h"

#include <algorithm>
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

std::vector<std::string> HelpFiles(const std::string& folder, std::vector<Problem>* problems) {
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".md") files.push_back(entry.path().string());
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
        block.clear();
      } else if (first == "block" && form != nullptr) {
        std::string kind;
        words >> kind;
        block = second == "1900" && kind == "fields" ? "fields" : second == "2100" && kind == "labels" ? "labels" : "";
      } else if (first == "end") {
        block.clear();
      } else if (block == "fields" && first == "field") {
        form->fields.push_back(second);
      } else if (block == "labels" && first == "label") {
        form->labelled.push_back(std::atoi(second.c_str()));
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

std::vector<Problem> CompileLibrary(const std::string& folder, const std::map<std::string, LibraryForm>& forms,
                                    const std::string& out) {
  std::vector<Problem> problems;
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
      for (const Rendered* part : {&topic.upper, &topic.body}) {
        if (!part->links.empty() || !part->pictures.empty())
          problems.push_back({file, topic.line, "form help shows text only: no links or pictures"});
      }
    }
    if (about == nullptr) {
      problems.push_back({file, 0, "no topic {#about} for the form itself"});
      continue;
    }
    source << "  group\n    formset FED short\n      number 1\n    end\n";
    // The help links of the set, once: Tax Help answers the texts of a form
    // and a field key (data object kind 6).
    if (first) {
      source << "    block 8000 twodata\n      record 6 \"Tax Help\" \"\"\n    end\n";
      // The help titles the set offers (block 5800 names the groups 5500 + n
      // that carry their base names).
      source << "    block 5800 texts\n     ";
      for (std::size_t i = 0; i < std::size(kSetTitles); ++i) source << " \"" << i + 1 << "\"";
      source << "\n    end\n";
      for (std::size_t i = 0; i < std::size(kSetTitles); ++i)
        source << "    block " << 5501 + i << " helpgroup " << Quoted(kSetTitles[i]) << " base " << 5651 + i
               << " thresholds 0\n";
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
