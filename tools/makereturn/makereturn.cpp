/*
 * Creates return files from a values text or from last year's return, and reads single values back
 * out of them. The three public functions share Session, which opens the engine, the calculation
 * queue and the name of the federal form set. MakeReturn parses the whole text into entries before
 * it opens a session; a Writer then stores them through the return model, the queue is run until
 * nothing is pending, and the save comes last. Faults travel upward as strings, an empty one
 * meaning success, so callers test each result and stop at the first message.
 */
#include "tools/makereturn/makereturn.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "formlib/status.h"
#include "foundation/status.h"
#include "foundation/zbsFileStream.h"
#include "import/engine/zcvConversion.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvTransfer.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFormSetInfo.h"

namespace makereturn {
namespace {

// One line of supporting details: a description and an amount, or a
// description whose amount is itemized in turn.
struct Detail {
  std::string text;
  // Kept as text until Writer::Store parses it by the type of the AMOUNT field.
  std::string amount;
  // The parser fills either this or amount; a list that is not empty tells StoreDetails to make a
  // further form instead of storing an amount.
  std::vector<Detail> nested;
};

// One line of the values file.
struct Entry {
  // Counted from 1, for the messages.
  int line = 0;
  std::string form;
  std::uint16_t copy = 0;
  std::string field;
  std::uint16_t row = 0;
  std::string value;
  // Tells which member holds the data: lines when true, value when false.
  bool details = false;
  std::vector<Detail> lines;
};

// A cursor over the text of one line.
class Scanner {
 public:
  // The text is held by reference, so it must outlive the scanner; a temporary string must not be
  // passed.
  explicit Scanner(const std::string& text) : m_text(text) {}
  void SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
  }
  bool AtEnd() {
    SkipBlanks();
    return m_pos >= m_text.size();
  }
  // Consumes the character on a match only. After a miss the cursor has passed the blanks but
  // still stands before the character, so another form can be tried.
  bool Take(char c) {
    SkipBlanks();
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }
  // Looks without consuming; 0 means the end of the text.
  char Peek() {
    SkipBlanks();
    return m_pos < m_text.size() ? m_text[m_pos] : 0;
  }
  // Takes letters, digits and underscores. The result is empty when something else comes next,
  // which the callers treat as a missing name.
  std::string Name() {
    SkipBlanks();
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) != 0 ||
                                     m_text[m_pos] == '_'))
      ++m_pos;
    return m_text.substr(start, m_pos - start);
  }
  // `[n]` when present; false for a bad number.
  bool Index(std::uint16_t* out) {
    // Without a bracket the call succeeds and leaves *out alone, which is how an omitted copy or
    // row keeps its initial 0.
    if (!Take('[')) return true;
    SkipBlanks();
    std::uint32_t n = 0;
    std::size_t digits = 0;
    // The test of n stops the loop at the first value beyond 16 bits, so n never exceeds 65535 *
    // 10 + 9 and cannot overflow its 32 bits. For [70000] the fifth digit makes n 70000, and the
    // range test below refuses it.
    while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])) != 0 && n <= 0xFFFF) {
      n = n * 10 + static_cast<std::uint32_t>(m_text[m_pos++] - '0');
      ++digits;
    }
    if (digits == 0 || n > 0xFFFF || !Take(']')) return false;
    *out = static_cast<std::uint16_t>(n);
    return true;
  }
  // A text in quotes with the escapes \" and \\; false when unclosed.
  bool Quoted(std::string* out) {
    if (!Take('"')) return false;
    out->clear();
    while (m_pos < m_text.size()) {
      char c = m_text[m_pos++];
      if (c == '"') return true;
      // A backslash makes the next character literal, so an escaped quote does not end the text:
      // a\"b is read as a"b. A backslash that ends the line is kept, but the text then counts as
      // unclosed.
      if (c == '\\' && m_pos < m_text.size()) c = m_text[m_pos++];
      out->push_back(c);
    }
    return false;
  }
  // Up to one of the stop characters (or the end), blanks trimmed.
  std::string Until(const char* stops) {
    // The stop character itself is not consumed; ParseDetails relies on this to find the `;` or
    // `)` with Take afterwards.
    SkipBlanks();
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && std::string(stops).find(m_text[m_pos]) == std::string::npos) ++m_pos;
    std::string word = m_text.substr(start, m_pos - start);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
    return word;
  }
  bool Keyword(const char* word) {
    SkipBlanks();
    const std::string w(word);
    if (m_text.compare(m_pos, w.size(), w) != 0) return false;
    const std::size_t after = m_pos + w.size();
    // The word must end at a blank or at the end of the text, so a value that merely begins with
    // the keyword is not mistaken for it.
    if (after < m_text.size() && m_text[after] != ' ' && m_text[after] != '\t') return false;
    m_pos = after;
    return true;
  }

 private:
  const std::string& m_text;
  std::size_t m_pos = 0;
};

// detail-list := detail (";" detail)* ; detail := TEXT (amount | "(" detail-list ")")
bool ParseDetails(Scanner& in, std::vector<Detail>* out, int depth) {
  // Bounds the recursion. The outermost list has depth 0, so nine levels of lists are accepted and
  // a tenth is refused.
  if (depth > 8) return false;
  do {
    Detail d;
    // Each pass needs a description, so a `;` with nothing after it makes the list invalid.
    if (!in.Quoted(&d.text)) return false;
    if (in.Take('(')) {
      // The inner call stops in front of the closing parenthesis, which is taken here. A list left
      // open therefore fails at this level.
      if (!ParseDetails(in, &d.nested, depth + 1) || !in.Take(')')) return false;
    } else {
      // Commas are no stop characters, so an amount such as 1,200 stays in one piece.
      d.amount = in.Until(";)");
      if (d.amount.empty()) return false;
    }
    out->push_back(std::move(d));
  } while (in.Take(';'));
  return true;
}

// "" or the fault of the line.
std::string ParseLine(const std::string& text, Entry* entry) {
  Scanner in(text);
  entry->form = in.Name();
  // The limit of eight characters is applied before Writer makes a zbsId8 of the name.
  if (entry->form.empty() || entry->form.size() > 8) return "a form name is expected";
  if (!in.Index(&entry->copy)) return "a copy number in [ ] is expected";
  if (!in.Take('.')) return "`.` and a field name are expected after the form";
  entry->field = in.Name();
  if (entry->field.empty() || entry->field.size() > 8) return "a field name is expected";
  if (!in.Index(&entry->row)) return "a row number in [ ] is expected";
  if (!in.Take('=')) return "`=` is expected after the field";
  // The keyword is tried before a plain value, so a text that starts with the word details
  // followed by a blank has to be written in quotes.
  if (in.Keyword("details")) {
    entry->details = true;
    // AtEnd catches what the list parser leaves behind: in `"a" 1)` the list ends before the
    // parenthesis, and the line is refused.
    if (!ParseDetails(in, &entry->lines, 0) || !in.AtEnd())
      return "details are `\"text\" amount` separated by `;`, an amount may be `(details)`";
    return "";
  }
  if (in.Peek() == '"') {
    if (!in.Quoted(&entry->value) || !in.AtEnd()) return "a text in quotes is expected";
    return "";
  }
  // A plain value may be empty; whether that is acceptable is left to ParseText and the field's
  // type.
  entry->value = in.Until("");
  return "";
}

// Stores entries in one form set, making forms as they are first named. It keeps a reference to
// the request and a plain pointer to the set, so both must outlive it, and it deletes neither.
class Writer {
 public:
  Writer(const Request& request, ztfFormSet* set) : m_request(request), m_set(set) {}

  std::string Apply(const Entry& entry) {
    // Remembered so that faults raised deep inside nested details still name the line of the
    // values file.
    m_line = entry.line;
    // The definition is looked up before any form is made, so a misspelt form gets its own message
    // instead of a creation status.
    zfdFormDefSet* definitions = m_set->GetFormDefinition();
    if (definitions == nullptr || definitions->Find(entry.form.c_str()) == nullptr)
      return Fault("unknown form " + entry.form);
    // An existing copy is reused, so several lines with the same form and copy number fill one
    // form; the first of them creates it.
    ztfForm* form = ztfForm::AsForm(m_set->FindForm(zbsId8(entry.form.c_str()), entry.copy));
    zbsStatus status = 0;
    if (form == nullptr) form = ztfForm::AsForm(m_set->CreateFormCopy(&status, zbsId8(entry.form.c_str()), entry.copy, 0));
    if (form == nullptr || status != 0)
      return Fault("cannot make " + entry.form + " copy " + std::to_string(entry.copy) + " (status " +
                   std::to_string(status) + ")");
    const std::uint16_t field = form->FindFieldNumber(zbsId8(entry.field.c_str()), &status);
    if (field == 0 || status != 0) return Fault("unknown field " + entry.form + "." + entry.field);
    if (entry.details) return StoreDetails(form, field, entry.row, entry.lines, entry.field);
    return Store(form, field, entry.row, entry.value, entry.field);
  }

 private:
  std::string Fault(const std::string& what) const {
    return m_request.values + ":" + std::to_string(m_line) + ": " + what;
  }

  // Converts the text by the field's own type and stores the result. The same function serves
  // plain values and the DESC and AMOUNT columns of details.
  std::string Store(ztfForm* form, std::uint16_t field, std::uint16_t row, const std::string& text,
                    const std::string& name) {
    zbsStatus status = 0;
    const std::uint8_t type = form->GetFieldType(&status, field);
    zfdValueCell* cell = status == 0 ? AllocValueCell() : nullptr;
    if (cell == nullptr) return Fault("cannot store " + name);
    cell->Init(type, 0, 0);
    zbsString parsed;
    if (parsed.SetText(text.c_str()) != 0 || cell->ParseText(type, parsed, form->GetValueHeapIndex()) != 0) {
      // The cell is freed here because it was never handed to StoreValue; after the call below
      // this function does not touch it again.
      FreeValueCell(cell);
      return Fault("`" + text + "` is no value for " + name);
    }
    status = form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
    if (status != 0) return Fault("cannot store " + name + " row " + std::to_string(row) + " (status " +
                                  std::to_string(status) + ")");
    return "";
  }

  // Makes the child form that belongs to this field and row, then fills one row for each detail.
  // It calls itself for an itemized amount, passing the child form as the new parent.
  std::string StoreDetails(ztfForm* form, std::uint16_t field, std::uint16_t row, const std::vector<Detail>& lines,
                           const std::string& name) {
    zbsStatus status = 0;
    // This year's program itemizes no line of supporting details; last
    // year's did, and its returns hold such chains: a row of details is
    // itemized by the form of its amount's type.
    zfdFormDef* definition = form->GetKind() == zfdFormDef::kSupportingDetails
                                 ? NestedDetailsForm(form, field)
                                 : FindItemizationForm(&status, form, field, row);
    // Either lookup may come back empty, for instance when NestedDetailsForm meets a type it has
    // no form for.
    if (definition == nullptr || status != 0) return Fault(name + " takes no supporting details");
    ztfForm* details = form->CreateChildFormFor(&status, definition, 0, field, row);
    if (details == nullptr || status != 0) return Fault("cannot make the supporting details of " + name);
    const std::uint16_t desc = details->FindFieldNumber(zbsId8("DESC"), &status);
    const std::uint16_t amount = details->FindFieldNumber(zbsId8("AMOUNT"), &status);
    if (desc == 0 || amount == 0) return Fault("the supporting details have no DESC and AMOUNT");
    // Detail rows count from 1, unlike a row left out in the values file, which is 0.
    std::uint16_t detailRow = 1;
    for (const Detail& d : lines) {
      // The description goes in first, then the amount or its own list. For `"Bank" ("A" 10; "B"
      // 20)` row 1 gets Bank as DESC, and a child form for AMOUNT row 1 gets A with 10 in its row
      // 1 and B with 20 in its row 2.
      std::string fault = Store(details, desc, detailRow, d.text, "DESC");
      if (fault.empty())
        fault = d.nested.empty() ? Store(details, amount, detailRow, d.amount, "AMOUNT")
                                 : StoreDetails(details, amount, detailRow, d.nested, "AMOUNT");
      // Passed on unchanged, because Store and StoreDetails have already put the file and line in
      // front.
      if (!fault.empty()) return fault;
      ++detailRow;
    }
    return "";
  }

  // Chooses the form by the type of the amount being itemized, a money amount leading to ITEM.
  // Other types, a failed type query or a missing definition give null, which the caller reports.
  zfdFormDef* NestedDetailsForm(ztfForm* form, std::uint16_t field) {
    zbsStatus status = 0;
    const char* name = nullptr;
    switch (form->GetFieldType(&status, field)) {
      case zfd::kTypeInteger: name = "ITEMI"; break;
      case zfd::kTypeMoney: name = "ITEM"; break;
      case zfd::kTypeWhole: name = "ITEMD"; break;
      default: break;
    }
    zfdFormDefSet* definitions = m_set->GetFormDefinition();
    return name != nullptr && status == 0 && definitions != nullptr ? definitions->Find(name) : nullptr;
  }

  const Request& m_request;
  ztfFormSet* m_set;
  int m_line = 0;
};

// The federal form set of the library: the one with flag 0x10000.
const char* FederalSetName(const zfdFormLibrary* library) {
  // The first set with the flag wins. The name is returned as the library's own pointer, without a
  // copy, so Session::federal should be used only while the engine lives.
  for (std::uint16_t i = 0; i < library->GetFormSetCount(); ++i) {
    const zfdFormDefSet* set = library->GetFormSet(i);
    if (set != nullptr && (set->GetFlags() & 0x10000) != 0) return set->GetName();
  }
  return nullptr;
}

// Begins with a blank so that it can be appended directly to a message.
std::string StatusText(zbsStatus status) { return " (status " + std::to_string(status) + ")"; }

// The library's engine and calculation queue, and its federal form set.
struct Session {
  // Opens things in the order they depend on each other: the queue is constructed on the engine
  // and listens to it, and the federal name comes from the engine's form library. Call it once
  // before using the members, and do not go on after a fault, since some of them may still be
  // null.
  std::string Open(const std::string& library) {
    if (RegisterDefaultTextHeap() != 0) return "the text heap cannot be registered";
    zcvRegisterPersistentClasses();
    ztfEngineConfig config;
    // The library resolves its folders from the program's folder: an
    // absolute path names the folder wherever the tool runs.
    std::error_code error;
    // The overload with an error code turns a failure into a message instead of an exception. It
    // does not check that the folder exists; opening the engine has to find that out.
    const std::filesystem::path folder = std::filesystem::absolute(library, error);
    if (error) return "the library " + library + " cannot be found";
    config.folders = {folder.string()};
    config.buildFlag = 1;
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    if (status != 0) return "the library " + library + " cannot be opened" + StatusText(status);
    queue = std::make_unique<zCalcQueue>(&status, engine.get());
    if (status != 0 || queue->Listen(engine.get()) != 0) return "the calculation queue cannot be made";
    federal = FederalSetName(engine->GetFormLibrary());
    if (federal == nullptr) return "the library " + library + " has no federal form set";
    return "";
  }
  // Declared before the queue because members are destroyed in reverse order: the queue goes
  // first, while the engine it was built on still exists.
  std::unique_ptr<ztfEngine> engine;
  std::unique_ptr<zCalcQueue> queue;
  const char* federal = nullptr;
};

// FORM[copy].FIELD[row] read from `place` into the entry; "" or the fault.
std::string ParsePlace(const std::string& place, Entry* entry) {
  // Uses the same scanner as the values file but insists that nothing follows: FORM[1].FIELD gives
  // copy 1 and row 0, while FORM.FIELD = 5 is refused.
  Scanner in(place);
  entry->form = in.Name();
  if (entry->form.empty() || !in.Index(&entry->copy) || !in.Take('.') || (entry->field = in.Name()).empty() ||
      !in.Index(&entry->row) || !in.AtEnd())
    return "`" + place + "` is no FORM[copy].FIELD[row]";
  return "";
}

// The text at `place` gets a zero byte for its last character, in the
// form's text heap where the save reads it.
std::string DamageText(ztfFormSet* set, const std::string& place) {
  Entry entry;
  std::string fault = ParsePlace(place, &entry);
  if (!fault.empty()) return fault;
  ztfForm* form = ztfForm::AsForm(set->FindForm(zbsId8(entry.form.c_str()), entry.copy));
  if (form == nullptr) return "no form " + entry.form + " to damage";
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(entry.field.c_str()), &status);
  if (field == 0 || status != 0) return "unknown field " + entry.form + "." + entry.field;
  // The text pointer obtained below is used only between Lock and Unlock.
  if (form->Lock() != 0) return "cannot damage " + place;
  ztfField* cell = form->GetField(&status, field, entry.row, false);
  const char* text = nullptr;
  if (cell != nullptr && cell->HasValue()) cell->GetValue().GetTextPointer(&text);
  // An empty text must be excluded: its length less one would wrap around to a huge index.
  const bool damaged = text != nullptr && text[0] != '\0';
  // Writes straight into the stored bytes instead of calling StoreValue, so nothing but this one
  // character changes.
  if (damaged) const_cast<char*>(text)[std::char_traits<char>::length(text) - 1] = '\0';
  // Unlock stands first in the condition so that it runs even when there was nothing to damage.
  if (form->Unlock() != 0 || !damaged) return place + " holds no text to damage";
  return "";
}

}  // namespace

// Opens the library, takes the first plain conversion offered for the federal form set and runs it
// from the last return into the new one.
std::string TransferReturn(const TransferRequest& request) {
  Session session;
  std::string fault = session.Open(request.library);
  if (!fault.empty()) return fault;
  zfdFormDefSet* definition = session.engine->GetFormLibrary()->FindForm(session.federal);
  std::vector<zcvChoice> choices;
  zbsStatus status = zcvFindChoices(definition, zcvChoiceKind::kPlain, "", &choices);
  if (status != 0 || choices.empty())
    return std::string("the library has no transfer package for ") + session.federal;
  zcvConversion conversion(&status, choices.front(), request.last, request.output, zcvFlag::kTransferMark);
  // Checked straight after construction and before Run, so an existing output gets a message of
  // its own.
  if (status == zbs::kFileExists) return request.output + " exists already";
  if (status == 0) status = conversion.Run(nullptr, true);
  // A field that is not found does not count as a failure; the transfer is still reported as done.
  if (status != 0 && status != zfd::kFieldNotFound)
    return "cannot transfer " + request.last + " into " + request.output + StatusText(status);
  return "";
}

// Loads the federal form set of a return and formats one cell of it. The place is parsed first, so
// a malformed one is reported without opening the library.
std::string ShowValue(const std::string& library, const std::string& path, const std::string& place,
                      std::string* value) {
  Entry entry;
  std::string fault = ParsePlace(place, &entry);
  if (!fault.empty()) return fault;
  Session session;
  fault = session.Open(library);
  if (!fault.empty()) return fault;
  zbsStatus status = 0;
  zbsInFileStream file(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (status != 0) return "cannot read " + path + StatusText(status);
  auto* ret = new ztfTaxReturn(&status, session.engine.get());  // the session deletes it
  ztfFormSetInfoList infos;
  zbsId8 failed;
  // Each step runs only while the status is still 0, so the first failure is carried past the
  // rest, and past the detaching, to the single test below.
  if (status == 0) status = ret->AttachFile(&file);
  if (status == 0) status = ret->LoadFromFile();
  if (status == 0) status = ret->ReadFormSetInfos(&infos);
  const ztfFormSetInfo* info = status == 0 ? infos.FindByName(session.federal) : nullptr;
  if (status == 0 && info == nullptr) status = ztf::kNoFormSetDefinition;
  if (status == 0) status = ret->LoadFormSet(info, &failed, 1);
  // Detaching has its own status so that it cannot overwrite the one from reading. It runs before
  // the returns below because the tax return outlives the local file stream.
  zbsStatus detached = 0;
  (void)ret->DetachFile(&detached);  // the file goes with this scope
  if (status != 0 && status != zfd::kFormNotFound) return "cannot read the return " + path + StatusText(status);
  auto* set = dynamic_cast<ztfFormSet*>(ret->FindFormSet(session.federal));
  ztfForm* form = set != nullptr ? ztfForm::AsForm(set->FindForm(zbsId8(entry.form.c_str()), entry.copy)) : nullptr;
  // From here on a missing form or value leaves an empty string and counts as success; a failure
  // before this point leaves the caller's string as it was.
  value->clear();
  if (form == nullptr) return "";  // no such form: no value
  status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(entry.field.c_str()), &status);
  // A field the form does not have is a fault, unlike a form that is absent from the return.
  if (field == 0 || status != 0) return "unknown field " + entry.form + "." + entry.field;
  const ztfField* cell = form->GetField(&status, field, entry.row, false);
  zbsString text;
  if (cell != nullptr && cell->HasValue() && cell->GetValue().Format(text, 3) == 0 && text.GetText() != nullptr)
    *value = text.GetText();
  return "";
}

std::string MakeReturn(const Request& request) {
  // The values first: a fault of the file makes nothing.
  std::vector<Entry> entries;
  std::istringstream lines(request.text);
  std::string text;
  // Blank and comment lines are counted too, so the numbers in messages match the file.
  for (int number = 1; std::getline(lines, text); ++number) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // A comment: `#` outside quotes.
    bool quoted = false;
    // Finds the comment by the quoting rules Scanner::Quoted follows. In `"x # y" # note` the
    // first # lies within quotes and stays, and the text is cut at the second. Inside quotes a
    // backslash skips the next character, so an escaped quote does not end the text.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && quoted) ++i;
      else if (text[i] == '"') quoted = !quoted;
      else if (text[i] == '#' && !quoted) {
        text.resize(i);
        break;
      }
    }
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    Entry entry;
    entry.line = number;
    const std::string fault = ParseLine(text, &entry);
    if (!fault.empty()) return request.values + ":" + std::to_string(number) + ": " + fault;
    entries.push_back(std::move(entry));
  }

  Session session;
  std::string fault = session.Open(request.library);
  if (!fault.empty()) return fault;
  const char* federal = session.federal;
  // The engine owns the return, the return its form set.
  zbsStatus status = 0;
  // Neither object is deleted here on any path. The status is tested after both are made.
  auto* ret = new ztfTaxReturn(&status, session.engine.get());
  auto* set = new ztfFormSet(&status, ret, federal);
  if (status != 0) return std::string("the form set ") + federal + " cannot be made";

  Writer writer(request, set);
  // Entries are stored in file order. A fault returns before the save, so no return file is
  // written.
  for (const Entry& entry : entries) {
    fault = writer.Apply(entry);
    if (!fault.empty()) return fault;
  }
  // Stored values may leave calculations pending; they are worked off until none remains, so that
  // the saved return holds the results.
  while (session.queue->CountPending(nullptr) != 0) {
    ztfFormBase* done = nullptr;
    if (session.queue->Calculate(&done, 0, 0) != 0) return "the calculation failed";
  }
  // Done after the calculations, so they have run on the undamaged text, and just before the save.
  if (!request.damage.empty()) {
    fault = DamageText(set, request.damage);
    if (!fault.empty()) return fault;
  }
  status = ret->SaveToFile(request.output.c_str(), nullptr, 1, 0);
  if (status != 0) return "cannot write " + request.output + " (status " + std::to_string(status) + ")";
  return "";
}

}  // namespace makereturn
