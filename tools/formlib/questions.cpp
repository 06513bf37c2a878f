// Compiles the question language into interview item sets: every topic
// becomes an item record (part A) and, under the same name, a named record
// (part B) whose routine holds its screens; blocks become entries of the
// named-entry table (E). The key index (D) and the item lists (F) are
// derived from the fields the screens ask, so they cannot drift from the
// questions. The set is written as the raw `itemset` source it stands for
// and compiled by the same code, which keeps both forms byte for byte alike.
#include "tools/formlib/questions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "tools/formlib/compile.h"
#include "tools/formlib/listing.h"
#include "tools/formlib/source.h"

namespace formlibtool {

namespace {

// What the translator needs of one field: its number, counted from 1 in the order of the keyed
// elements of block 1900, its value type, and the table whose range covers that number. An empty
// `table` means the field lies in no table.
struct FieldEntry {
  std::uint16_t number = 0;
  int type = 0;
  std::string table;  // the table that holds the field, if any
};

// What interviews can look up about one form. The catalogue copies it out of the parsed groups, so
// blocks added to those groups later do not disturb it. `tables` holds inclusive ranges of field
// numbers, and `labels` is keyed by field number, not by name.
struct FormEntry {
  std::string title;
  std::string setName, setNumber;  // the form's first form set
  std::map<std::string, FieldEntry> fields;
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> tables;  // key: first and last field
  std::map<std::int64_t, std::string> labels;
  bool hasChoices = false;  // block 2170
};

using Catalogue = std::map<std::string, FormEntry>;

// Reads the form's blocks in two passes, because blocks may stand in any order: the table ranges
// of block 2000 must be complete before the fields of block 1900 can be matched to them. A block
// without the expected shape is passed over silently, so its fields surface later as unknown
// names.
void ReadForm(const GroupDef& group, FormEntry* form) {
  const DefinitionDef& def = *group.definition;
  if (auto it = def.texts.find(6); it != def.texts.end()) form->title = it->second;
  if (!def.sets.empty()) form->setName = def.sets[0].name, form->setNumber = def.sets[0].number;
  for (const BlockDef& block : group.blocks) {
    if (block.items.size() != 1) continue;
    const Item& item = block.items[0];
    if (block.id == 2000 && item.kind == Item::Kind::kFixedTable) {
      for (const Element& e : item.elements)
        if (e.items.size() >= 3) form->tables[e.items[0].text] = {e.items[1].value, e.items[2].value};
    } else if (block.id == 2100 && item.kind == Item::Kind::kRecordTable) {
      for (const Element& e : item.elements)
        if (e.items.size() >= 2) form->labels[e.items[0].value] = e.items[1].text;
    } else if (block.id == 2170) {
      form->hasChoices = true;
    }
  }
  // Second pass: fields get their numbers by counting. An element that does not begin with a key
  // is skipped and takes no number, so the count follows the keyed elements alone.
  for (const BlockDef& block : group.blocks) {
    if (block.id != 1900 || block.items.size() != 1 || block.items[0].kind != Item::Kind::kFixedTable) continue;
    std::uint16_t number = 0;
    for (const Element& e : block.items[0].elements) {
      if (e.items.size() < 2 || e.items[0].kind != Item::Kind::kKey) continue;
      FieldEntry f;
      f.number = ++number;
      f.type = static_cast<int>(e.items[1].value);
      // Both ends of a range belong to the table: with a table of fields 4 to 6, numbers 4, 5 and
      // 6 get its name and 7 does not. The loop does not stop at a match, so if ranges overlapped
      // the last table by name would win.
      for (const auto& [name, range] : form->tables)
        if (f.number >= range.first && f.number <= range.second) f.table = name;
      // A repeated name keeps its first entry, yet the repeat has already used up a number, so the
      // fields after it are still counted by position.
      form->fields.emplace(e.items[0].text, f);
    }
  }
}

// Collects the forms of all files, so an interview may ask a form defined in another file. Form
// sets and short records are left out. Groups that define the same form name are read into one
// entry.
Catalogue ReadCatalogue(const std::vector<FileDef>& files) {
  Catalogue forms;
  for (const FileDef& file : files)
    for (const GroupDef& group : file.groups)
      if (group.definition && !group.definition->isSet && !group.definition->isShort)
        ReadForm(group, &forms[group.definition->name]);
  return forms;
}

// The value types whose choices must store a number; Entry checks the choice values of these
// fields with ParseNumber.
bool IsNumberType(int type) { return type == 1 || type == 10 || (type >= 13 && type <= 20); }

// Turns one interview section into raw source text. An instance serves one Run: CheckTopics fills
// the name tables, Steps and the methods under it append text and record the fields asked, and Run
// then writes the key, topic index and search parts from what was recorded. The section, the
// catalogue and the source name are held by reference and must outlive it.
class Translator {
 public:
  Translator(const std::string& source, const InterviewSection& section, const Catalogue& forms, BuildResult* result)
      : source_(source), section_(section), forms_(forms), result_(result) {}

  // The raw source of the item set (and the topic index); false after
  // reporting the first fault.
  bool Run(std::string* raw) {
    // Must come first: Steps looks blocks up in `blocks_`, which is filled only here, and a cycle
    // of parents is refused before any text is written.
    if (!CheckTopics()) return false;
    std::string out = "itemset " + std::to_string(section_.setId) + " parts";
    for (std::uint16_t id : section_.ids) out += " " + std::to_string(id);
    out += " perblock " + std::to_string(section_.perBlock) + " default " + Quote(section_.root) + "\n";
    out += "item " + Quote(section_.root) + "\n";
    if (!section_.rootTitle.empty()) out += "prompt " + Quote(section_.rootTitle) + "\n";
    out += Children("") + "end\n";
    // Named records are gathered apart from the items, because every `item` record is written
    // before the first `named` or `entry` record although both come from the same loop.
    std::string named;
    for (const TopicSource& topic : section_.topics) {
      Asked asked;
      std::string routine;
      if (!Steps(topic.steps, &topic, &routine, &asked)) return false;
      // A topic with topics under it goes on to its first child.
      if (!Children(topic.name).empty()) routine += "raw 58 byte 0\n";
      // Called after Steps, since the item record lists the numbers of the fields that Steps has
      // put into `asked`.
      out += Topic(topic, asked);
      named += "named " + Quote(topic.name) + "\n" + kLocals + "routine\n" + routine + "end\nend\n";
      // Each field on an existing copy belongs to the first topic that asks it. If topic P asks
      // field 3 of a form and Q asks it too, the emplace for Q fails, finds P and reports the
      // fault. Asking a field twice within one topic is allowed, as `asked` holds it once.
      for (const auto& [form, fields] : asked) {
        for (const auto& [field, number] : fields) {
          const auto [it, added] = keys_.emplace(std::make_pair(form, number), topic.name);
          if (!added && it->second != topic.name)
            return Fail(topic.line, form + "." + field + " is asked by the topics `" + it->second + "` and `" +
                                        topic.name + "`; a field has one question");
        }
      }
      if (!topic.copies.empty()) named += "list " + topic.copies + " items " + Quote(topic.name) + "\n";
      if (!asked.empty() && !topic.title.empty()) {
        // The index record points at a single field: the first form by name and its first field by
        // name, since both maps are sorted. This need not be the field asked first.
        const auto& [form, fields] = *asked.begin();
        std::string title;
        // An index title is plain text, so pieces that stand for a copy number are dropped: the
        // pieces \"Form \", copy, \" income\" give \"Form  income\" with both spaces kept.
        for (const auto& piece : topic.title) title += piece.copy ? std::string() : piece.text;
        index_.push_back("record text " + Quote(title) + " key " + form + " key " + fields.begin()->first + "\n");
      }
    }
    // Blocks are compiled without a topic, so their fields never bind to a topic's own copy. What
    // they ask is collected in a local `asked` and dropped: no key record is written for it and it
    // does not clash with a topic that asks the same field. The search entries still receive these
    // fields.
    for (const QuestionBlockSource& block : section_.blocks) {
      Asked asked;
      std::string routine;
      if (!Steps(block.steps, nullptr, &routine, &asked)) return false;
      named += "entry name " + Quote(block.name) + "\n" + kLocals + "routine\n" + routine + "end\nend\n";
    }
    out += named;
    // The map is sorted, so the key records come out by form name and then field number, whatever
    // the order of the questions.
    for (const auto& [key, topic] : keys_)
      out += "key " + key.first + " " + std::to_string(key.second) + " " + Quote(topic) + "\n";
    out += "end\n";
    // A topic index of 0 means that none is wanted. The block follows the `end` of the item set
    // and so lies beside it in the same group.
    if (section_.topicIndex != 0) {
      out += "block " + std::to_string(section_.topicIndex) + " table kind 0\n";
      for (const std::string& record : index_) out += record;
      out += "end\n";
    }
    if (section_.search) {
      // Field search reads block 3200 of the form set, one entry per source:
      // a short record of the form's set in a group of its own for each
      // field asked, named FORM.FIELD and titled by its question.
      for (const auto& [form, field, label] : search_) {
        // The lookup finds every form here, because a field is recorded for search only after
        // FindField has found it.
        const FormEntry& entry = forms_.at(form);
        // The leading `end` closes the group that is still open and `group` opens the next, which
        // is left open in turn. The text therefore always finishes with one open group, and
        // CompileInterviews supplies the closing `end` for it and for the file.
        out += "end\ngroup\nformset " + entry.setName + " short\nnumber " + entry.setNumber +
               "\nend\nblock 3200 data word 7 byte 1 text " + Quote(form + "." + field) + " text " + Quote(label) +
               " byte 0 byte 0\n";
      }
    }
    *raw = std::move(out);
    return true;
  }

 private:
  // Forms and the fields a topic asks, by name, with their numbers.
  using Asked = std::map<std::string, std::map<std::string, std::uint16_t>>;
  // Variable 1 of every routine receives the answer text of its screen.
  static constexpr const char* kLocals = "params word 0\nlocals word 1 byte 1 word 1 word 0\n";

  // Records a field for search once, in the order asked. If it is asked again under another label,
  // the first label stays.
  void Searchable(const std::string& form, const std::string& field, const std::string& label) {
    if (searched_.insert({form, field}).second) search_.push_back({form, field, label});
  }

  // Always returns false, so a caller can report a fault and give up in one statement.
  bool Fail(int line, const std::string& message) {
    result_->errors.push_back({source_, line, message});
    return false;
  }

  // Checks names before anything is compiled. All topics are entered first and their parents are
  // followed in a second pass, so a topic may stand before its parent in the source. Block names
  // are compared only with each other: a block may share its name with a topic.
  bool CheckTopics() {
    std::set<std::string> blocks;
    for (const TopicSource& topic : section_.topics) {
      if (topic.name == section_.root) return Fail(topic.line, "the topic `" + topic.name + "` has the root's name");
      if (!topics_.emplace(topic.name, &topic).second)
        return Fail(topic.line, "the topic `" + topic.name + "` is defined twice");
      if (!topic.copies.empty() && forms_.find(topic.copies) == forms_.end())
        return Fail(topic.copiesLine, "no form `" + topic.copies + "` in these sources");
    }
    for (const QuestionBlockSource& block : section_.blocks)
      if (!blocks.insert(block.name).second) return Fail(block.line, "the block `" + block.name + "` is defined twice");
    for (const TopicSource& topic : section_.topics) {
      // Climbs from the topic to the top, where the parent is empty. Every step must add a new
      // name, so the climb ends even on a cycle: for P under Q under P, `seen` starts with P,
      // takes Q, then refuses P. The root is not in `topics_`, so naming it as a parent counts as
      // an unknown topic.
      std::set<std::string> seen{topic.name};
      for (const TopicSource* up = &topic; !up->parent.empty();) {
        auto it = topics_.find(up->parent);
        if (it == topics_.end()) return Fail(up->parentLine, "no topic `" + up->parent + "` in this interview");
        if (!seen.insert(it->first).second)
          return Fail(topic.line, "the topic `" + topic.name + "` names itself as an ancestor");
        up = it->second;
      }
    }
    blocks_ = std::move(blocks);
    return true;
  }

  // `list2` of the topics under the parent, in source order.
  std::string Children(const std::string& parent) const {
    std::string list;
    for (const TopicSource& topic : section_.topics)
      if (topic.parent == parent) list += " " + Quote(topic.name);
    // Without children the result is an empty string and not a bare `list2`; Run relies on this to
    // tell whether a topic has topics under it.
    return list.empty() ? std::string() : "list2" + list + "\n";
  }

  // Writes the item record (part A) of a topic. The last of the five values only says whether a
  // `list1` of keywords follows, so the two must stay in step.
  std::string Topic(const TopicSource& topic, const Asked& asked) const {
    std::string out = "item " + Quote(topic.name) + " values " + std::to_string(topic.open) + " " +
                      (topic.openFirst ? "1" : "0") + " " + (topic.hidden ? "1" : "0") + " " +
                      (topic.allFields ? "1" : "0") + " " + (topic.keywords.empty() ? "0" : "1") + "\n";
    // `first` names the parent; a topic at the top level, whose parent is empty, gets the root's
    // name.
    out += "first " + Quote(topic.parent.empty() ? section_.root : topic.parent) + "\n";
    if (topic.hasHelp) out += "third " + Quote(topic.help) + "\n";
    if (!topic.copies.empty()) out += "code tableref ( elem " + topic.copies + " )\n";
    // One `numbers` record per form. The numbers follow the order of the field names, not their
    // own: fields A with number 7 and B with number 3 give `7 3`.
    for (const auto& [form, fields] : asked) {
      out += "numbers " + form;
      for (const auto& field : fields) out += " " + std::to_string(field.second);
      out += "\n";
    }
    out += "prompt";
    // A copy piece is written as a bare number, its level, while text is quoted; the quotes tell a
    // text such as \"2\" from a level.
    for (const auto& piece : topic.title) out += " " + (piece.copy ? std::to_string(piece.level) : Quote(piece.text));
    out += "\n";
    if (!topic.keywords.empty()) {
      out += "list1";
      for (const std::string& k : topic.keywords) out += " " + Quote(k);
      out += "\n";
    }
    return out + Children(topic.name) + "end\n";
  }

  // Appends the routine lines of the steps in source order. `topic` is null for the steps of a
  // block, and each method below that takes it treats null as no copy of its own.
  bool Steps(const std::vector<QuestionStepSource>& steps, const TopicSource* topic, std::string* out, Asked* asked) {
    for (const QuestionStepSource& step : steps) {
      switch (step.kind) {
        case QuestionStepSource::Kind::kNext:
          *out += "raw 56 byte 0\n";
          break;
        // Only the name is checked here, and all block names are known by now, so a block may be
        // called before its definition. The fields that the called block asks are not added to the
        // caller's `asked`.
        case QuestionStepSource::Kind::kCall:
          if (!blocks_.count(step.block)) return Fail(step.line, "no block `" + step.block + "` in this interview");
          *out += "twotext 5 0 " + Quote(step.block) + " \"\" ( )\n";
          break;
        case QuestionStepSource::Kind::kScreen:
          if (!Screen(step.screen, topic, out, asked)) return false;
          break;
      }
    }
    return true;
  }

  // Writes one screen as an optional `if`, then the `itemdef` with its subject, heading, help and
  // entries. The `if` takes no `end` of its own: the one written last closes the `itemdef`, and
  // the two in the help text close its table and its pairs.
  bool Screen(const QuestionScreenSource& screen, const TopicSource* topic, std::string* out, Asked* asked) {
    if (!screen.condition.empty()) {
      // Condition reads its lexemes and the line for its messages from an item, so the screen's
      // condition is carried in an otherwise empty one.
      QuestionItemSource shown;
      shown.line = screen.line;
      shown.condition = screen.condition;
      std::string condition;
      if (!Condition(shown, topic, &condition)) return false;
      *out += "if " + condition + "\n";
    }
    *out += "itemdef " + std::to_string(screen.mode) + " " + std::to_string(screen.page) + " " +
            std::to_string(screen.display) + " " + (screen.noNext ? "1" : "0") + "\n";
    *out += Subject(screen, topic);
    *out += "code lit text " + Quote(screen.heading) + "\n";
    if (screen.hasHelp) *out += "pairs\ntext " + Quote(screen.help) + " text \"\"\ntable kind 0\nend\nend\n";
    for (const QuestionItemSource& item : screen.items) {
      std::string entry;
      if (!Entry(item, topic, &entry, asked)) return false;
      *out += entry;
    }
    *out += "end\n";
    return true;
  }

  // The screen's subject, the form shown beside its questions: the form of
  // the first field, check box, choice or table it asks on a copy that
  // exists (the topic's own copy inside a `copies` topic). A screen that
  // asks only texts or fields of copies still to be made has none.
  static std::string Subject(const QuestionScreenSource& screen, const TopicSource* topic) {
    using Kind = QuestionItemSource::Kind;
    for (const QuestionItemSource& item : screen.items) {
      if (item.kind != Kind::kField && item.kind != Kind::kCheck && item.kind != Kind::kChoice &&
          item.kind != Kind::kTable)
        continue;
      // A copy that is still to be made cannot be shown beside the questions, so the search goes
      // on to the next item.
      if (item.newCopy) continue;
      const bool copy = topic != nullptr && topic->copies == item.form;
      return "path headpath ( elem " + item.form + (copy ? " copy" : "") + " )\n";
    }
    return std::string();
  }

  // Reports an unknown form itself and returns null, so a caller only has to return false; a
  // message of its own would repeat the fault.
  const FormEntry* FindForm(int line, const std::string& name) {
    auto it = forms_.find(name);
    if (it == forms_.end()) {
      Fail(line, "no form `" + name + "` in these sources");
      return nullptr;
    }
    return &it->second;
  }
  // Returns null after one report, whether it is the form or the field that is unknown.
  const FieldEntry* FindField(int line, const std::string& form, const std::string& field) {
    const FormEntry* f = FindForm(line, form);
    if (f == nullptr) return nullptr;
    auto it = f->fields.find(field);
    if (it == f->fields.end()) {
      Fail(line, "the form `" + form + "` has no field `" + field + "`");
      return nullptr;
    }
    return &it->second;
  }

  // The kind-7 term of a field as the item binds it.
  // A table's column takes its row from the copy path (the table sets it
  // to each row in turn).
  std::string Binding(const QuestionItemSource& item, const std::string& field, const TopicSource* topic,
                      bool column = false) const {
    // For example, row 2 of field F on form A, asked in a topic that copies A, gives `headpath
    // head F index int 2 ( elem A copy )`. Outside such a topic the `copy` after the form is
    // missing.
    std::string head = "headpath head " + field;
    if (column) head += " copy";
    // Row 0 means that no row was named; rows count from 1.
    if (item.row != 0) head += " index int " + std::to_string(item.row);
    // The index of a new copy is worked out from the form's highest copy number, the same call
    // that `copies(FORM)` compiles to, and 1. This case is taken before the topic is looked at, so
    // it also holds inside a topic that copies the form.
    if (item.newCopy)
      return head + " ( elem " + item.form + " index call 0x20001 ( call 0x50010 ( path ( elem " + item.form +
             " ) ) int 1 ) )";
    const bool copy = topic != nullptr && topic->copies == item.form;
    return head + " ( elem " + item.form + (copy ? " copy" : "") + " )";
  }

  // A paragraph of text on the page (a rich-text item).
  static std::string Paragraph(const std::string& head, const std::string& text) {
    return head + " own byte 0 term rich ( " + Quote(text) + " )\n";
  }

  // Picks the question's text: the text given in the source, else the form's label for the field
  // number, else the bare field name. An empty text given on purpose still counts as given.
  std::string Label(const QuestionItemSource& item, const FormEntry& form, const FieldEntry& field) const {
    if (item.hasText) return item.text;
    auto it = form.labels.find(field.number);
    return it != form.labels.end() ? it->second : item.field;
  }

  // Writes the one or two entries of a screen item. Texts, headings, buttons and tables return
  // from the switch; fields, check boxes and choices leave it to share the field lookup, the row
  // rules and the binding below.
  bool Entry(const QuestionItemSource& item, const TopicSource* topic, std::string* out, Asked* asked) {
    using Kind = QuestionItemSource::Kind;
    // Compiled before `head` is used, because that lambda reads the string by reference. An item
    // that becomes two entries thus carries the same condition on both, and its label disappears
    // together with its box.
    std::string condition;
    if (!item.condition.empty() && !Condition(item, topic, &condition)) return false;
    // Every question item starts a line of its own on the page (placement
    // 7: below everything placed before, at the left edge).
    auto head = [&](int type, const std::string& text) {
      return "entry " + std::to_string(type) + " numbers 7 0 0 0 0 text " + Quote(text) +
             (condition.empty() ? "" : " code " + condition);
    };
    switch (item.kind) {
      case Kind::kText:
        *out += Paragraph(head(3, ""), item.text);
        return true;
      case Kind::kHeading:  // the page's heading, which the view shows
        *out += head(5, "") + " own text " + Quote(item.text) + "\n";
        return true;
      case Kind::kButton:
        *out += head(9, "") + " own byte 0 term lit text " + Quote(item.text) + "\n";
        return true;
      case Kind::kTable: {
        const FormEntry* form = FindForm(item.line, item.form);
        if (form == nullptr) return false;
        auto table = form->tables.find(item.field);
        if (table == form->tables.end())
          return Fail(item.line, "the form `" + item.form + "` has no table `" + item.field + "`");
        const bool copy = topic != nullptr && topic->copies == item.form;
        *out += head(2, item.hasText ? item.text : "") + " group own byte 1 byte 1 byte 4 body tableref name " +
                Quote(item.field) + " ( elem " + item.form + (copy ? " copy" : "") + " )\n";
        // Each column becomes an entry within the table's group, and the `end` after the loop
        // closes the group. The columns count as asked like single fields, so they get keys and
        // search entries too.
        for (const std::string& column : item.columns) {
          const FieldEntry* field = FindField(item.line, item.form, column);
          if (field == nullptr) return false;
          // The column must lie in this very table; a field of the form outside it, or in another
          // table, is refused.
          if (field->table != item.field)
            return Fail(item.line, item.form + "." + column + " is not a column of the table `" + item.field + "`");
          // The item's own text is the heading of the table. The copy drops it, so that Label
          // falls back to each column's own label instead of repeating the heading.
          QuestionItemSource cell = item;
          cell.field = column;
          cell.hasText = false;
          const std::string label = Label(cell, *form, *field);
          const bool check =
              std::find(item.checkColumns.begin(), item.checkColumns.end(), column) != item.checkColumns.end();
          // A check column's cells are check boxes with no caption of their
          // own: the column's heading names them.
          *out += std::string(check ? "entry 12" : "entry 11") + " text " + Quote(label) + " own byte 1 term " +
                  Binding(cell, column, topic, true) + (check ? " term rich ( \"\" )\n" : "\n");
          (*asked)[item.form][column] = field->number;
          Searchable(item.form, column, label);
        }
        *out += "end\n";
        return true;
      }
      case Kind::kField:
      case Kind::kCheck:
      case Kind::kChoice:
        break;
    }
    // An unknown form leaves `field` null without a second lookup, so the fault is reported once.
    const FormEntry* form = FindForm(item.line, item.form);
    const FieldEntry* field = form != nullptr ? FindField(item.line, item.form, item.field) : nullptr;
    if (field == nullptr) return false;
    // Rows and tables must agree: a field outside tables takes no row, and a table column needs
    // one. A column on a new copy is let through without a row.
    if (item.row != 0 && field->table.empty())
      return Fail(item.line, item.form + "." + item.field + " lies in no table and has no rows");
    if (item.row == 0 && !field->table.empty() && !item.newCopy)
      return Fail(item.line, item.form + "." + item.field + " is a column of the table `" + field->table +
                                 "`: name a row (FIELD[N]) or ask the table");
    const std::string label = Label(item, *form, *field);
    // Fields on copies still to be made get no key, no number in the item record and no search
    // entry. One topic may therefore ask a field on a new copy while another asks it on existing
    // ones.
    if (!item.newCopy) {
      (*asked)[item.form][item.field] = field->number;
      Searchable(item.form, item.field, label);
    }
    const std::string binding = " own byte 1 term " + Binding(item, item.field, topic);
    if (item.kind == Kind::kCheck) {
      // The box's caption is a rich text beside it.
      *out += head(12, label) + binding + " term rich ( " + Quote(label) + " )\n";
      return true;
    }
    // An edit box or a choice shows no text of its own: its label is a line
    // of text above it, shown under the same condition.
    *out += Paragraph(head(3, ""), label);
    if (item.kind == Kind::kField) {
      *out += head(11, label) + binding + "\n";
      return true;
    }
    std::string value;
    // With `fromfield` no list is written here; it is enough that the form has a block 2170, whose
    // contents are not examined.
    if (item.fieldChoices) {
      if (!form->hasChoices)
        return Fail(item.line, "the form `" + item.form + "` has no choice lists (block 2170) for `fromfield`");
      value = " byte 4";
    } else {
      // Two parallel lists: the choice at a place in `shown` stores the value at the same place in
      // `values`, so every choice must add to both, even when its value is empty.
      std::string shown, values;
      for (const auto& choice : item.choices) {
        std::int64_t n;
        // Only the form of the value is tested and `n` is not used further; the value is written
        // as the text it was. For a number type `-3` passes and `1.5` is refused at the point. An
        // empty value is accepted.
        if (IsNumberType(field->type) && !choice.value.empty() && !ParseNumber(choice.value, &n))
          return Fail(item.line, "the choice `" + choice.shown + "` gives `" + choice.value + "`, which is not a number for " +
                                     item.form + "." + item.field);
        shown += " lit text " + Quote(choice.shown);
        values += " lit text " + Quote(choice.value);
      }
      value = " byte 1 byte 1 terms (" + shown + " ) terms (" + values + " )";
    }
    using Style = QuestionItemSource::ChoiceStyle;
    // A list stays open (13, with its display number), a drop-down is the
    // closed combo box (14), radio buttons 15.
    const int type = item.style == Style::kList ? 13 : item.style == Style::kRadio ? 15 : 14;
    // Types 13 and 15 take one more operand after the lists, of different widths; type 14 takes
    // none.
    const std::string extra = type == 13 ? " word 1" : type == 15 ? " byte 1" : "";
    *out += head(type, label) + binding + value + extra + "\n";
    return true;
  }

  // Reads decimal digits with an optional minus and writes `out` only on success. Empty text and a
  // lone minus are refused.
  static bool ParseNumber(const std::string& text, std::int64_t* out) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      v = v * 10 + (text[i] - '0');
      // Tested after every digit, so `v` stays far below the 64-bit limit however long the text
      // is. The test comes before the sign is applied, so the lowest value accepted is
      // -2147483647.
      if (v > 0x7FFFFFFF) return false;
    }
    *out = text[0] == '-' ? -v : v;
    return true;
  }

  // ---- show conditions: a small expression language over fields ----

  struct Lexeme {
    // kEnd is the default, so an empty Lexeme is the end mark that Lex adds last.
    enum class Kind { kName, kNumber, kText, kOp, kEnd } kind = Kind::kEnd;
    std::string text;
  };

  // Splits the condition into lexemes: `A.F[2]>=10` gives the name `A.F[2]`, the operator `>=` and
  // the number 10. Points and brackets belong to names, and Operand takes them apart. There is no
  // minus sign, so a negative number is refused here.
  bool Lex(const QuestionItemSource& item, std::vector<Lexeme>* out) {
    for (const QuestionToken& token : item.condition) {
      // Quoted text is taken whole and keeps its own kind, so \"and\" or \"(\" in quotes never
      // acts as a word or sign of the language.
      if (token.quoted) {
        out->push_back({Lexeme::Kind::kText, token.text});
        continue;
      }
      const std::string& s = token.text;
      for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
          std::size_t j = i;
          while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.' ||
                                  s[j] == '[' || s[j] == ']'))
            ++j;
          out->push_back({Lexeme::Kind::kName, s.substr(i, j - i)});
          i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
          std::size_t j = i;
          while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
          out->push_back({Lexeme::Kind::kNumber, s.substr(i, j - i)});
          i = j;
        } else if (c == '(' || c == ')') {
          out->push_back({Lexeme::Kind::kOp, std::string(1, c)});
          ++i;
        } else {
          // The two-character operators stand first; otherwise `<=` would match `<` and leave a
          // lone `=`, which is refused.
          static const char* const kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
          bool found = false;
          for (const char* op : kOps) {
            if (s.compare(i, std::char_traits<char>::length(op), op) == 0) {
              out->push_back({Lexeme::Kind::kOp, op});
              i += std::char_traits<char>::length(op);
              found = true;
              break;
            }
          }
          if (!found) return Fail(item.line, std::string("unexpected `") + c + "` in the condition");
        }
      }
    }
    // The end mark lets the parsing methods look at `l[at]` without a bounds check. They step only
    // past a lexeme that is not the mark, and a change here or there must keep that so.
    out->push_back({});
    return true;
  }

  // Parses by descent, loosest first: Or calls And, And calls Not, and Not calls Operand. So `A.X
  // or not A.Y and A.Z` reads as A.X or ((not A.Y) and A.Z).
  bool Condition(const QuestionItemSource& item, const TopicSource* topic, std::string* out) {
    std::vector<Lexeme> lexemes;
    if (!Lex(item, &lexemes)) return false;
    std::size_t at = 0;
    if (!Or(item, topic, lexemes, at, out)) return false;
    // Whatever the grammar could not use is a fault: in `A.X 3` the 3 is left over and named in
    // the message.
    if (lexemes[at].kind != Lexeme::Kind::kEnd)
      return Fail(item.line, "unexpected `" + lexemes[at].text + "` in the condition");
    return true;
  }

  static bool IsWordLexeme(const Lexeme& l, const char* word) { return l.kind == Lexeme::Kind::kName && l.text == word; }

  // or: the larger truth (max); and: the smaller (min); not: equal to 0.
  bool Or(const QuestionItemSource& item, const TopicSource* topic, const std::vector<Lexeme>& l, std::size_t& at,
          std::string* out) {
    if (!And(item, topic, l, at, out)) return false;
    // Repeated words nest to the left: `a or b or c` wraps the call for a and b in another call
    // with c. And does the same.
    while (IsWordLexeme(l[at], "or")) {
      ++at;
      std::string right;
      if (!And(item, topic, l, at, &right)) return false;
      *out = "call 0x2000B ( " + *out + " " + right + " )";
    }
    return true;
  }
  bool And(const QuestionItemSource& item, const TopicSource* topic, const std::vector<Lexeme>& l, std::size_t& at,
           std::string* out) {
    if (!Not(item, topic, l, at, out)) return false;
    while (IsWordLexeme(l[at], "and")) {
      ++at;
      std::string right;
      if (!Not(item, topic, l, at, &right)) return false;
      *out = "call 0x2000C ( " + *out + " " + right + " )";
    }
    return true;
  }
  bool Not(const QuestionItemSource& item, const TopicSource* topic, const std::vector<Lexeme>& l, std::size_t& at,
           std::string* out) {
    // `not` covers a whole comparison, as it calls Not again and not Operand: `not A.F == 1`
    // compares A.F with 1 and then compares that result with 0, both through 0x30005.
    if (IsWordLexeme(l[at], "not")) {
      ++at;
      std::string inner;
      if (!Not(item, topic, l, at, &inner)) return false;
      *out = "call 0x30005 ( " + inner + " int 0 )";
      return true;
    }
    if (!Operand(item, topic, l, at, out)) return false;
    static const std::map<std::string, int> kCompare = {{">", 1}, {"<", 2}, {">=", 3}, {"<=", 4}, {"==", 5}, {"!=", 6}};
    // An operator that is no comparison, such as `)`, is left in place for the caller. Only one
    // comparison is taken, so in `a < b < c` the second `<` is left over and Condition refuses it.
    if (l[at].kind != Lexeme::Kind::kOp) return true;
    auto op = kCompare.find(l[at].text);
    if (op == kCompare.end()) return true;
    ++at;
    std::string right;
    if (!Operand(item, topic, l, at, &right)) return false;
    char code[16];
    // The table's number becomes the low four hex digits: `>=` has 3 and gives 0x30003.
    std::snprintf(code, sizeof code, "0x3%04X", op->second);
    *out = std::string("call ") + code + " ( " + *out + " " + right + " )";
    return true;
  }
  // Reads a number, a text, a bracketed condition, `copies(FORM)` or a field, and moves `at` past
  // it. A field named here is looked up but not counted as asked, so a condition may test a field
  // that belongs to another topic.
  bool Operand(const QuestionItemSource& item, const TopicSource* topic, const std::vector<Lexeme>& l, std::size_t& at,
               std::string* out) {
    const Lexeme& lexeme = l[at];
    switch (lexeme.kind) {
      case Lexeme::Kind::kNumber:
        ++at;
        // Nine digits at most, so the largest number is 999999999, which fits 32 bits with a sign.
        if (lexeme.text.size() > 9) return Fail(item.line, "the number " + lexeme.text + " is too large");
        *out = "lit number " + Quote(lexeme.text);
        return true;
      case Lexeme::Kind::kText:
        ++at;
        *out = "lit text " + Quote(lexeme.text);
        return true;
      case Lexeme::Kind::kOp:
        if (lexeme.text != "(") break;
        ++at;
        // Brackets start again at Or, the loosest level, so `or` may stand inside them under an
        // `and` or a `not`.
        if (!Or(item, topic, l, at, out)) return false;
        if (l[at].kind != Lexeme::Kind::kOp || l[at].text != ")") return Fail(item.line, "`(` without `)` in the condition");
        ++at;
        return true;
      case Lexeme::Kind::kName: {
        ++at;
        // `copies` is special only before a bracket. The checks that follow look up to two lexemes
        // ahead and stop at the first mismatch, so they do not run past the end mark.
        if (lexeme.text == "copies" && l[at].kind == Lexeme::Kind::kOp && l[at].text == "(") {
          // The highest copy number of the form (0 without copies).
          if (l[at + 1].kind != Lexeme::Kind::kName || l[at + 2].kind != Lexeme::Kind::kOp || l[at + 2].text != ")")
            return Fail(item.line, "`copies` is written copies(FORM)");
          const std::string& form = l[at + 1].text;
          if (FindForm(item.line, form) == nullptr) return false;
          at += 3;
          *out = "call 0x50010 ( path ( elem " + form + " ) )";
          return true;
        }
        // The reference becomes an item with only form, field and row, so Binding writes it just
        // as it would a question: inside a topic that copies the form it means the topic's own
        // copy.
        QuestionItemSource ref;
        ref.line = item.line;
        // Splits at the first point, so `A.F[2]` gives form A and `F[2]`.
        const std::size_t dot = lexeme.text.find('.');
        if (dot == std::string::npos) return Fail(item.line, "a condition names fields as FORM.FIELD, found `" + lexeme.text + "`");
        ref.form = lexeme.text.substr(0, dot);
        ref.field = lexeme.text.substr(dot + 1);
        // For `F[2]` the bracket is at 1 and the length is 4, so one character, the 2, is read as
        // the row. The closing bracket is tested first, which keeps that length from going below
        // zero. Rows run from 1 to 65535, the range of the 16-bit `row`.
        if (const std::size_t open = ref.field.find('['); open != std::string::npos) {
          std::int64_t row = 0;
          if (ref.field.back() != ']' || !ParseNumber(ref.field.substr(open + 1, ref.field.size() - open - 2), &row) ||
              row < 1 || row > 0xFFFF)
            return Fail(item.line, "a row is written FORM.FIELD[N], found `" + lexeme.text + "`");
          ref.row = static_cast<std::uint16_t>(row);
          ref.field.resize(open);
        }
        if (FindField(item.line, ref.form, ref.field) == nullptr) return false;
        *out = Binding(ref, ref.field, topic);
        return true;
      }
      case Lexeme::Kind::kEnd:
        return Fail(item.line, "the condition ends too early");
    }
    return Fail(item.line, "unexpected `" + lexeme.text + "` in the condition");
  }

  const std::string& source_;
  const InterviewSection& section_;
  const Catalogue& forms_;
  BuildResult* result_;
  // Points into the section's topics, which must not move or change while the translator lives.
  std::map<std::string, const TopicSource*> topics_;
  std::set<std::string> blocks_;
  std::map<std::pair<std::string, std::uint16_t>, std::string> keys_;  // (form, field number): topic
  std::vector<std::string> index_;
  // Guards `search_` against repeats; the vector beside it keeps the order in which the fields
  // were asked.
  std::set<std::pair<std::string, std::string>> searched_;
  std::vector<std::tuple<std::string, std::string, std::string>> search_;  // form, field, label
};

// The set's blocks are found by number over all its sources, the first
// source first: a part of the item set that another group of the form set
// also gives would be read as the other block.
bool PartsAreFree(const std::vector<FileDef>& files, const GroupDef& group, const std::string& source,
                  const InterviewSection& section, BuildResult* result) {
  // Only groups of a form set are checked; any other group passes.
  if (!group.definition || !group.definition->isSet) return true;
  std::set<std::uint16_t> parts(std::begin(section.ids), std::end(section.ids));
  parts.insert(section.setId);
  if (section.topicIndex != 0) parts.insert(section.topicIndex);
  // An id of 0 stands for no block here, so it must not match one.
  parts.erase(0);
  for (const FileDef& other : files) {
    for (const GroupDef& g : other.groups) {
      // The interview's own group is compared as well. CompileInterviews adds the blocks of each
      // finished interview to its group, so a second interview of the set that uses the same
      // number is caught here too, and the message gives the place of the first.
      if (!g.definition || !g.definition->isSet || g.definition->name != group.definition->name) continue;
      for (const BlockDef& block : g.blocks) {
        if (parts.count(block.id) == 0) continue;
        result->errors.push_back({source, section.line,
                                  "block " + std::to_string(block.id) + " of the interview is also given by " +
                                      other.source + ":" + std::to_string(block.line) + " for the form set `" +
                                      group.definition->name + "`"});
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Compiles the interviews in source order and stops at the first fault. The blocks of interviews
// finished before it stay in their groups, so `files` is only complete when no error was added.
void CompileInterviews(std::vector<FileDef>& files, BuildResult* result) {
  const Catalogue forms = ReadCatalogue(files);
  for (FileDef& file : files) {
    // New groups wait here until the file's groups have been walked; adding them at once could
    // move the vector under the loop and leave `group` dangling.
    std::vector<GroupDef> added;  // groups of the field-search entries
    for (GroupDef& group : file.groups) {
      for (const InterviewSection& section : group.interviews) {
        if (!PartsAreFree(files, group, file.source, section, result)) return;
        std::string raw;
        if (!Translator(file.source, section, forms, result).Run(&raw)) return;
        // The wrapper opens one file and one group, and its two closing `end` lines rely on Run
        // leaving exactly one group open.
        const SourceText text{file.source, "file \"QUESTION.FL1\"\ngroup\n" + raw + "end\nend\n"};
        std::vector<FileDef> parsed;
        Diagnostic error;
        if (!ParseSource(text, &parsed, &error)) {
          // The parser's line counts in the generated text and means nothing to the user, so the
          // fault is placed at the section, with the parser's message kept.
          result->errors.push_back({file.source, section.line, "the interview does not compile: " + error.message});
          return;
        }
        // The first parsed group holds the item set and the topic index, which join the group that
        // contains the interview. They take the section's line, so later messages lead back to the
        // source.
        for (BlockDef& block : parsed[0].groups[0].blocks) {
          block.line = section.line;
          group.blocks.push_back(std::move(block));
        }
        // Groups after the first exist only when search entries were written, one for each field.
        for (std::size_t g = 1; g < parsed[0].groups.size(); ++g) {
          parsed[0].groups[g].line = section.line;
          added.push_back(std::move(parsed[0].groups[g]));
        }
      }
    }
    for (GroupDef& group : added) file.groups.push_back(std::move(group));
  }
}

}  // namespace formlibtool
