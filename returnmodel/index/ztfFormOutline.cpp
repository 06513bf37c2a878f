/*
 * Turns a form-set definition into a flat outline of its forms, counts the forms of a form set
 * against it, and keeps outlines in a binary cache file. Build gathers one record per form and a
 * temporary tree of entries, merges like siblings and flattens the tree into nodes that point at
 * the records. Encode and Decode carry records and nodes to and from bytes, with a record's place
 * in name order standing in for the pointer. The file class holds those byte groups in memory
 * behind a directory: Parse fills it on opening, Store appends, Load decodes one group by
 * definition name and Save writes it all out. Records have to be sorted and numbered before
 * FindRecord or Encode is used, and nodes must go before the records they point at.
 */
#include "returnmodel/index/ztfFormOutline.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "formlib/titletemplate.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zCalcFormIndexEntry.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

namespace {

// The form's outline texts, and the form set's.
constexpr std::uint16_t kFormTextBlock = 5000, kSetTextBlock = 5002;
// Longest text a stored outline node carries (its terminator makes 256).
constexpr std::uint32_t kMaxText = ztfIndexTreeEntry::kMaxTextLength - 1;
// Bigger outline files are not read (a library has a few form sets of a few
// hundred forms each).
constexpr std::size_t kMaxFileSize = 64u << 20;

// Low byte first, whatever the machine's own order; bits above the sixteenth are dropped, so
// callers check ranges first. 713 (0x02C9) goes out as C9 02.
void Put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
// Low half first, which is the order Cursor::U32 reads the halves back in.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// A text as its 16-bit length (terminator included) and its bytes with the
// terminator; cut to what a reader takes.
void PutText(std::string& out, const char* text, std::size_t length) {
  // The cut comes before the length is written, so the count matches the bytes: a text of 300
  // characters is stored as 255 plus the terminator, with length 256.
  length = std::min<std::size_t>(length, kMaxText);
  Put16(out, static_cast<std::uint32_t>(length + 1));
  out.append(text, length);
  out.push_back('\0');
}

// Reads little-endian fields of bytes read from a file, never past their
// end: a failed read clears Ok and gives zeros.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
  bool Ok() const { return m_ok; }
  bool AtEnd() const { return m_p == m_end; }
  std::uint8_t U8() { return Need(1) ? *m_p++ : 0; }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const auto v = static_cast<std::uint16_t>(m_p[0] | m_p[1] << 8);
    m_p += 2;
    return v;
  }
  std::uint32_t U32() {
    // The low half is read in its own statement because C++ doesn't fix the order in which the two
    // operands of | are evaluated; one expression with two U16 calls could swap the halves.
    const std::uint32_t low = U16();
    return low | std::uint32_t{U16()} << 16;
  }
  // A counted text: its length counts the terminator, which must end it;
  // `limit` bounds the length.
  std::string Text(std::size_t limit) {
    // The count includes the NUL, so 0 can't be a valid length, and "AB" is stored as 3, 'A', 'B',
    // NUL. Callers pass a limit that counts the NUL too: 9 for an eight-character name.
    const std::uint16_t length = U16();
    if (length == 0 || length > limit || !Need(length) || m_p[length - 1] != '\0') {
      m_ok = false;
      return std::string();
    }
    std::string text(reinterpret_cast<const char*>(m_p), length - 1u);
    m_p += length;
    // A NUL inside the text would make c_str() users see a shorter text than the one stored, so it
    // fails the read as well.
    if (text.find('\0') != std::string::npos) m_ok = false;
    return text;
  }

 private:
  // A failure sticks: once m_ok is false each later read fails too, so callers can read several
  // fields and test Ok once. The bytes left are compared with n, since forming m_p + n could
  // itself run past the buffer.
  bool Need(std::size_t n) {
    if (!m_ok || static_cast<std::size_t>(m_end - m_p) < n) m_ok = false;
    return m_ok;
  }
  const std::uint8_t* m_p;
  const std::uint8_t* m_end;
  bool m_ok = true;
};

std::string IdText(const zbsId8& id) {
  // Room for eight characters and the terminator; the result is returned as a std::string because
  // this buffer ends with the call.
  char text[9];
  return id.GetText(text);
}

// Reads the texts of a form's or form set's text block; a definition without
// the block has empty texts.
class TextBlockReader {
 public:
  // A definition without the block ends with status 0 but m_open false, which is how Text knows to
  // return empty texts and the destructor not to close. Other open errors stay in GetStatus, which
  // callers check before reading.
  TextBlockReader(zfdFormDefBase* owner, std::uint16_t block) : m_block(owner, block) {
    m_status = m_block.Open();
    m_open = m_status == 0;
    if (m_status == zfd::kNoBlock) m_status = 0;
  }
  ~TextBlockReader() {
    if (m_open) (void)m_block.Close();  // closing after reads loses nothing
  }
  zbsStatus GetStatus() const { return m_status; }
  zbsString Text(std::uint16_t n) {
    zbsString text;
    // A missing or over-long text reads as empty.
    if (m_open) (void)m_block.GetText(n, text);
    return text;
  }

 private:
  zfdTextBlock m_block;
  zbsStatus m_status = 0;
  bool m_open = false;
};

using Entry = zCalcFormIndexEntry;
using EntryPtr = std::unique_ptr<zCalcFormIndexEntry>;

// Whether any entry below `entry` lies deeper than the outline allows: the
// root's children have depth 0.
bool TooDeep(const Entry& root) {
  // An explicit stack, because at this point the tree may be of any depth and recursion could
  // exhaust the call stack. The root starts at -1 so its children get 0; depth 25 passes and 26 is
  // refused.
  std::vector<std::pair<const Entry*, int>> stack{{&root, -1}};
  while (!stack.empty()) {
    // Copied, not bound by reference: pop_back destroys the element, and the pushes below may move
    // the vector's storage.
    const auto [entry, depth] = stack.back();
    stack.pop_back();
    if (depth > ztfFormOutline::kMaxDepth) return true;
    for (const EntryPtr& child : entry->GetChildren()) stack.emplace_back(child.get(), depth + 1);
  }
  return false;
}

// A later sibling with the first text and kind of an earlier one gives it
// its children and definition references and goes. Depth is bounded by
// TooDeep, so the recursion is too.
zbsStatus MergeSiblings(Entry* entry) {
  // Merging goes level by level: this list is finished before the calls on the children. Children
  // that came together from two merged siblings are thus compared with each other in their turn.
  // The earlier entry keeps its own name, second text and values.
  auto& children = entry->GetChildren();
  for (std::size_t i = 0; i < children.size(); ++i) {
    for (std::size_t k = i + 1; k < children.size();) {
      Entry* earlier = children[i].get();
      Entry* later = children[k].get();
      // Both kind and text must agree; two empty first texts count as equal. The std::string makes
      // this a comparison of characters rather than of pointers.
      if (later->GetKind() != earlier->GetKind() ||
          std::string(later->GetFirstText().GetText()) != earlier->GetFirstText().GetText()) {
        // k moves on only when nothing was merged; after an erase the next sibling already sits at
        // k.
        ++k;
        continue;
      }
      zbsStatus status = 0;
      for (ztfDefinitionRecord* record : later->GetDependencies()) {
        if (status == 0) status = earlier->AddDependency(record);
      }
      // Moves the children out, leaving null pointers in the later entry's list, so that entry has
      // to be erased before anything walks it.
      for (EntryPtr& grandchild : later->GetChildren()) {
        if (status == 0) status = earlier->AddFormEntry(std::move(grandchild));
      }
      if (status != 0) return status;
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  for (EntryPtr& child : children) {
    const zbsStatus status = MergeSiblings(child.get());
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

// --- definition records ------------------------------------------------------

ZBS_POOLED_NEW_DEF(ztfDefinitionRecord)

ztfDefinitionRecord::ztfDefinitionRecord(const zbsId8& name, std::uint16_t kind) : m_kind(kind) {
  SetName(IdText(name).c_str());
}

void ztfDefinitionRecord::ClearCounters() { std::fill(std::begin(m_counters), std::end(m_counters), 0); }

// Must order names just as CompareToName does: Build sorts with this one and FindRecord searches
// with the other.
int ztfDefinitionRecord::CompareRecords(const ztfDefinitionRecord* a, const ztfDefinitionRecord* b) {
  return a->GetName().Compare(b->GetName());
}

int ztfDefinitionRecord::CompareToName(const ztfDefinitionRecord* record, const zbsId8& name) {
  return record->GetName().Compare(name);
}

// --- state questions ---------------------------------------------------------

bool ztfFormStateQuestions::StateA(ztfFormBase* form) {
  // A question that fails counts as "no", as does a form that AsForm doesn't accept, so one
  // unreadable form doesn't stop the count.
  zbsStatus status = 0;
  ztfForm* f = ztfForm::AsForm(form);
  return f != nullptr && f->HasEnteredData(&status) && status == 0;
}

bool ztfFormStateQuestions::StateB(ztfFormBase* form) {
  zbsStatus status = 0;
  ztfForm* f = ztfForm::AsForm(form);
  return f != nullptr && f->IsPorSet(&status) && status == 0;
}

// Goes through the virtual IsComplete, so a subclass that overrides only that one changes this
// answer with it.
bool ztfFormStateQuestions::StateC(ztfFormBase* form) { return !IsComplete(form); }

bool ztfFormStateQuestions::IsComplete(ztfFormBase* form) {
  ztfForm* f = ztfForm::AsForm(form);
  // What AsForm doesn't accept counts as complete; with StateA and StateB false for it too,
  // CountForms passes over it.
  return f == nullptr || f->HasNoMarkedValues();
}

// --- the outline -------------------------------------------------------------

ztfFormOutline::~ztfFormOutline() = default;

// The definition pointer stays, so an outline can be cleared and decoded again under the same
// name.
void ztfFormOutline::Clear() {
  m_nodes.clear();  // nodes refer to records: gone first
  m_records.clear();
}

std::string ztfFormOutline::GetDefinitionName() const {
  return m_definition != nullptr ? std::string(m_definition->GetName()) : std::string();
}

ztfDefinitionRecord* ztfFormOutline::FindRecord(const zbsId8& name) const {
  // Finds the first record whose name is not less than the one sought; that may be a greater name
  // or the end, hence the equality test afterwards. It relies on the name order that Build sorts
  // into and Decode insists on.
  const auto at = std::lower_bound(m_records.begin(), m_records.end(), name, [](const auto& record, const zbsId8& n) {
    return ztfDefinitionRecord::CompareToName(record.get(), n) < 0;
  });
  return at != m_records.end() && (*at)->GetName() == name ? at->get() : nullptr;
}

ztfIndexTreeEntry* ztfFormOutline::FindGroup(const zbsId8& name) const {
  // Nodes with a single item are passed over even when the name fits, since only merged siblings
  // give a node several items.
  for (const auto& node : m_nodes) {
    if (node->GetItemCount() > 1 && node->HasItemNamed(name)) return node.get();
  }
  return nullptr;
}

zbsStatus ztfFormOutline::Build(zfdFormDefSet* definition) {
  Clear();
  m_definition = definition;
  if (definition == nullptr) return zbs::kNotFound;
  zbsStatus status = 0;
  zbsString setText;
  {
    // The inner scope closes the set's text block before the blocks of the single forms are
    // opened. Text 1 is preferred, with text 0 used when it is empty.
    TextBlockReader set(definition, kSetTextBlock);
    if ((status = set.GetStatus()) != 0) return status;
    setText = set.Text(1);
    if (setText.GetLength() == 0) setText = set.Text(0);
  }

  std::vector<EntryPtr> entries;
  const zbsStatus built = zbs::TryStatus([&]() -> zbsStatus {
    for (std::uint16_t i = 0; i < definition->GetFormCount(); ++i) {
      zfdFormDef* form = definition->GetForm(i);
      if (form == nullptr) return zbs::kNotFound;
      // Such a form gets neither record nor entry; CountForms skips it by the same flag.
      if (form->HasFlag(kLeftOutFlag)) continue;
      std::unique_ptr<ztfDefinitionRecord, RecordDeleter> record(
          zbs::New<ztfDefinitionRecord>(nullptr, form->GetNameText(), form->GetKind()).release());
      if (record == nullptr) return zbs::kNoMemory;
      // The raw pointer is kept because the next line empties `record`. It stays valid through the
      // later sort, which moves the owning pointers and not the records.
      ztfDefinitionRecord* made = record.get();
      m_records.push_back(std::move(record));

      TextBlockReader texts(form, kFormTextBlock);
      if ((status = texts.GetStatus()) != 0) return status;
      // A form numbered in text 8 stays out of the outline.
      if (texts.Text(8).ToLong() != 0) continue;
      EntryPtr entry = zbs::New<Entry>(nullptr);
      if (!entry) return zbs::kNoMemory;
      entry->SetName(form->GetNameText());
      entry->SetKind(form->GetKind());
      entry->SetValue(5, form->HasFlag(kApartFlag) ? 1 : 0);
      zbsString title, longTitle, further, first;
      form->GetTitle(title);
      form->GetLongTitle(longTitle);
      form->GetText8(further);
      // Without a set text the first text is the form's text 0. With one, it is expanded from the
      // pattern in text 10, and stays empty when there is no pattern.
      if (setText.GetLength() == 0) {
        first = texts.Text(0);
      } else {
        const zbsString pattern = texts.Text(10);
        if (pattern.GetLength() != 0) {
          status = ExpandTitleTemplate(first, pattern.GetText(), title.GetText(), longTitle.GetText(),
                                       setText.GetText());
        }
      }
      std::string second = longTitle.GetText();
      if (further.GetLength() != 0) second += std::string(": ") + further.GetText();
      // From here the first error is carried through the chain and returned once; it may already
      // come from the title expansion above.
      if (status == 0) status = entry->SetFirstText(first.GetText());
      if (status == 0) status = entry->SetSecondText(second.c_str());
      if (status == 0) status = entry->SetFurtherText(texts.Text(3).GetText());
      if (status != 0) return status;
      entry->SetParentName(zbsId8(texts.Text(11)));
      entry->SetOrder(static_cast<std::uint32_t>(texts.Text(4).ToLong()));
      const zbsId8 groupForm(texts.Text(5));
      entry->SetThirdKey(groupForm);
      const zbsString number = texts.Text(6);
      entry->SetValue(0, static_cast<std::uint16_t>(number.ToLong()));
      const zbsId8 numberedForm(texts.Text(7));
      entry->SetFourthKey(numberedForm);
      // Exactly one of the values 1 to 4 is set to 1. A form with a number gets 3 if text 7 names
      // no form and 4 if it does; otherwise a child or a form with no group form gets 1, the rest
      // 2. The test is on the text's length, so a number text of "0" still counts as numbered.
      if (number.GetLength() != 0) {
        entry->SetValue(numberedForm.IsBlank() ? 3 : 4, 1);
      } else if (form->GetKind() == zfdFormDef::kChild || groupForm.IsBlank()) {
        entry->SetValue(1, 1);
      } else {
        entry->SetValue(2, 1);
      }
      if ((status = entry->AddDependency(made)) != 0) return status;
      entries.push_back(std::move(entry));
    }

    // Records in name order, each knowing its place.
    std::stable_sort(m_records.begin(), m_records.end(), [](const auto& a, const auto& b) {
      return ztfDefinitionRecord::CompareRecords(a.get(), b.get()) < 0;
    });
    // These positions are what Encode writes for a node's references, so they must be given after
    // the sort and the list must not change order later.
    for (std::size_t i = 0; i < m_records.size(); ++i) m_records[i]->SetNumber(static_cast<std::uint16_t>(i));

    // The tree: attached forms under the entry their parent text names (the
    // first of that name), the rest under the root. A chain of parents that
    // comes back to an entry hangs that entry under the root.
    std::unordered_map<std::string, Entry*> byName;
    // emplace leaves an existing key alone, which is what makes the first entry of a name win.
    for (const EntryPtr& entry : entries) byName.emplace(IdText(entry->GetName()), entry.get());
    std::vector<Entry*> parents(entries.size(), nullptr);
    std::unordered_map<const Entry*, std::size_t> index;
    for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].get(), i);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i]->GetKind() != zfdFormDef::kChild) continue;
      const auto found = byName.find(IdText(entries[i]->GetParentName()));
      // An unknown parent, or an entry naming itself, leaves the link null and so puts the entry
      // under the root.
      if (found == byName.end() || found->second == entries[i].get()) continue;
      parents[i] = found->second;
      // Walks up: a loop back to this entry (or longer than the list) undoes
      // the link.
      const Entry* up = parents[i];
      // Links are checked as they are made, so the entry that would close a loop loses its link.
      // If A names B and B names A, A is linked to B first; then B's walk goes A, B, finds itself
      // and B goes under the root with A below it.
      for (std::size_t steps = 0; up != nullptr; ++steps) {
        if (up == entries[i].get() || steps > entries.size()) {
          parents[i] = nullptr;
          break;
        }
        up = parents[index[up]];
      }
    }
    Entry root;
    for (std::size_t i = 0; status == 0 && i < entries.size(); ++i) {
      Entry* parent = parents[i] != nullptr ? parents[i] : &root;
      // Only ownership moves; the entries stay where they are in memory, so the pointers in
      // `parents` remain good even for a parent that is itself attached later or has already been.
      status = parent->AddFormEntry(std::move(entries[i]));
    }
    if (status != 0) return status;
    // Has to come before the merge, which recurses once per level. Merging moves children only
    // between siblings, so levels don't change and the result still holds when depths are written
    // as bytes below.
    if (TooDeep(root)) return ztf::kOutlineTooDeep;
    if ((status = MergeSiblings(&root)) != 0) return status;

    // Pre-order into nodes.
    std::vector<std::pair<const Entry*, std::uint8_t>> stack;
    // Pushed in reverse so the first child is popped first. Root children A and B, with C below A,
    // give the nodes A, C, B with depths 0, 1, 0 and numbers 0, 1, 2.
    for (auto it = root.GetChildren().rbegin(); it != root.GetChildren().rend(); ++it) stack.emplace_back(it->get(), 0);
    std::uint16_t sequence = 0;
    while (!stack.empty()) {
      const auto [entry, depth] = stack.back();
      stack.pop_back();
      std::unique_ptr<ztfIndexTreeEntry, NodeDeleter> node(ztfIndexTreeEntry::Allocate(&status));
      if (status != 0) return status;
      // The texts shift by one place: the node's first text is the entry's name, its second the
      // entry's first text, its third the entry's second. The entries themselves end with `root`;
      // only nodes and records outlive this function.
      const std::string name = IdText(entry->GetName());
      if ((status = node->SetFirstText(name.c_str())) != 0) return status;
      if ((status = node->SetSecondText(entry->GetFirstText().GetText())) != 0) return status;
      if ((status = node->SetThirdText(entry->GetSecondText().GetText())) != 0) return status;
      node->SetDepth(depth);
      node->SetNumber(sequence++);
      for (ztfDefinitionRecord* record : entry->GetDependencies()) {
        if ((status = node->AddItem(record)) != 0) return status;
      }
      m_nodes.push_back(std::move(node));
      const auto& children = entry->GetChildren();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        stack.emplace_back(it->get(), static_cast<std::uint8_t>(depth + 1));
    }
    return 0;
  });
  // Only a lack of memory empties the outline here. After another error the records gathered so
  // far remain until the next Clear, so callers go by the status.
  if (built == zbs::kNoMemory) Clear();
  return built;
}

zbsStatus ztfFormOutline::CountForms(ztfFormSetBase* formSet, ztfFormStateQuestions* questions) {
  // Cleared before the argument is checked, so a null form set leaves zero counts rather than old
  // ones.
  for (const auto& record : m_records) record->ClearCounters();
  if (formSet == nullptr) return zbs::kNullItem;
  ztfFormStateQuestions standard;
  if (questions == nullptr) questions = &standard;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    // Members of the list that are not forms come out null and are skipped, like forms with no
    // definition.
    auto* form = dynamic_cast<ztfFormBase*>(member);
    zfdFormDef* definition = form != nullptr ? form->GetDefinition() : nullptr;
    if (definition == nullptr || definition->HasFlag(kLeftOutFlag)) continue;
    ztfDefinitionRecord* record = FindRecord(form->GetNameKey());
    if (record == nullptr) continue;
    const bool a = questions->StateA(form);
    const bool b = questions->StateB(form);
    const bool c = questions->StateC(form);
    // A form with nothing entered, B not set and no marks is not counted at all. One that has only
    // marks raises just kCounted, because C is recorded only along with B: B and C without A
    // raises kCounted, kStateB and kStateBC.
    if (!a && !b && questions->IsComplete(form)) continue;
    record->Count(ztfDefinitionRecord::kCounted);
    if (a) record->Count(ztfDefinitionRecord::kStateA);
    if (b) record->Count(ztfDefinitionRecord::kStateB);
    if (b && c) record->Count(ztfDefinitionRecord::kStateBC);
  }
  return 0;
}

zbsStatus ztfFormOutline::Encode(std::string* out) const {
  // Both counts are stored in 16 bits; a longer list would be written with a wrapped count.
  if (m_records.size() > 0xFFFF || m_nodes.size() > 0xFFFF) return zbs::kWriteFailed;
  return zbs::Try([&] {
    Put16(*out, static_cast<std::uint32_t>(m_records.size()));
    Put16(*out, static_cast<std::uint32_t>(m_nodes.size()));
    for (const auto& record : m_records) {
      const std::string name = IdText(record->GetName());
      PutText(*out, name.data(), name.size());
      Put16(*out, record->GetKind());
      Put16(*out, record->GetPosition());
    }
    for (const auto& node : m_nodes) {
      PutText(*out, node->GetFirstText().GetText(), node->GetFirstText().GetLength());
      PutText(*out, node->GetSecondText().GetText(), node->GetSecondText().GetLength());
      out->push_back(static_cast<char>(node->GetDepth()));
      Put16(*out, node->GetNumber());
      PutText(*out, node->GetThirdText().GetText(), node->GetThirdText().GetLength());
      Put16(*out, node->GetItemCount());
      // A reference is stored as the record's number, its index in the sorted list, which Decode
      // uses directly as an index.
      for (std::uint16_t i = 0; i < node->GetItemCount(); ++i) Put16(*out, node->GetItem(i)->GetNumber());
    }
  });
}

zbsStatus ztfFormOutline::Decode(const std::uint8_t* data, std::size_t size) {
  Clear();
  Cursor in(data, size);
  const std::uint16_t records = in.U16();
  const std::uint16_t nodes = in.U16();
  const zbsStatus decoded = zbs::TryStatus([&]() -> zbsStatus {
    for (std::uint16_t i = 0; in.Ok() && i < records; ++i) {
      const std::string name = in.Text(9);
      const std::uint16_t kind = in.U16();
      const std::uint16_t position = in.U16();
      // Records are stored in name order, each at its own position.
      if (!in.Ok() || position != i) break;
      std::unique_ptr<ztfDefinitionRecord, RecordDeleter> record(
          zbs::New<ztfDefinitionRecord>(nullptr, zbsId8(name.c_str()), kind).release());
      if (record == nullptr) return zbs::kNoMemory;
      record->SetNumber(position);
      // Names must strictly rise, so an equal name is refused too; FindRecord's binary search
      // depends on the order.
      if (!m_records.empty() && ztfDefinitionRecord::CompareRecords(m_records.back().get(), record.get()) >= 0) break;
      m_records.push_back(std::move(record));
    }
    if (m_records.size() != records) {
      Clear();
      return zbs::kCorrupt;
    }
    zbsStatus status = 0;
    for (std::uint16_t i = 0; in.Ok() && i < nodes; ++i) {
      const std::string name = in.Text(ztfIndexTreeEntry::kMaxTextLength);
      const std::string first = in.Text(ztfIndexTreeEntry::kMaxTextLength);
      const std::uint8_t depth = in.U8();
      const std::uint16_t number = in.U16();
      const std::string second = in.Text(ztfIndexTreeEntry::kMaxTextLength);
      const std::uint16_t references = in.U16();
      // Leaving the loop early makes m_nodes shorter than the stored count, which the final check
      // reports as kCorrupt.
      if (!in.Ok() || depth > kMaxDepth) break;
      std::unique_ptr<ztfIndexTreeEntry, NodeDeleter> node(ztfIndexTreeEntry::Allocate(&status));
      if (status != 0) return status;
      if ((status = node->SetFirstText(name.c_str())) != 0) return status;
      if ((status = node->SetSecondText(first.c_str())) != 0) return status;
      if ((status = node->SetThirdText(second.c_str())) != 0) return status;
      node->SetDepth(depth);
      node->SetNumber(number);
      for (std::uint16_t k = 0; in.Ok() && k < references; ++k) {
        const std::uint16_t position = in.U16();
        // A read past the end gives 0, which can pass this test; the Ok check below keeps that
        // false reference from being added.
        if (position >= m_records.size()) {
          Clear();
          return zbs::kCorrupt;
        }
        if (in.Ok() && (status = node->AddItem(m_records[position].get())) != 0) return status;
      }
      if (!in.Ok()) break;
      m_nodes.push_back(std::move(node));
    }
    return 0;
  });
  if (decoded == zbs::kNoMemory) Clear();
  if (decoded != 0) return decoded;
  // Bytes left over are an error as well: the group must end exactly where the directory said it
  // does.
  if (!in.Ok() || !in.AtEnd() || m_nodes.size() != nodes) {
    Clear();
    return zbs::kCorrupt;
  }
  return 0;
}

// --- the outline file ----------------------------------------------------------

zbsStatus ztfFormOutlineFile::CheckHeader(const std::uint8_t* header) {
  Cursor in(header, kHeaderSize);
  // Skips the stamp, which is not judged here; users compare it through HasStamp. The caller must
  // supply at least kHeaderSize bytes.
  in.U32();
  const std::uint16_t signature = in.U16();
  const std::uint16_t format = in.U16();
  const std::uint16_t first = in.U16();
  const std::uint16_t second = in.U16();
  if (signature != kSignature || format != kFormat) return ztf::kBadDataVersion;
  if (first != kVersion1 || second != kVersion2) return ztf::kBadSection;
  return 0;
}

ztfFormOutlineFile::ztfFormOutlineFile(zbsStatus* status, const char* path) {
  if (*status != 0) return;
  std::string bytes;
  // Kept apart from *status so that a missing file, an ordinary case for a cache, shows only in
  // GetOpenStatus.
  bool found = true;
  zbs::Try(status, [&] {
    m_path = path;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
      found = false;
      return;
    }
    char chunk[8192];
    // The last read usually comes up short and fails, yet its bytes count: for 10000 bytes the
    // reads give 8192, then 1808 with a failure, then 0, which ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
      // Stops just after the limit is passed; the surplus is what lets Parse see the file as too
      // big and refuse it.
      if (bytes.size() > kMaxFileSize) break;
    }
  });
  if (*status == 0 && !found) {
    m_openStatus = zbs::kFileNotFound;
    return;
  }
  if (*status != 0) return;
  m_openStatus = Parse(bytes);
  // The path and the open status survive Reset, so the emptied file can be filled and saved to the
  // same place.
  if (m_openStatus != 0) Reset();
}

zbsStatus ztfFormOutlineFile::Parse(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return zbs::kReadFailed;
  if (bytes.size() > kMaxFileSize) return zbs::kCorrupt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const zbsStatus header = CheckHeader(data);
  if (header != 0) return header;
  Cursor head(data, kHeaderSize);
  const std::uint32_t stamp = head.U32();
  // These two reads step over the eight bytes of signature, format and versions that CheckHeader
  // has already judged, bringing the cursor to the count at offset 12.
  head.U32();
  head.U32();
  const std::uint16_t count = head.U16();
  const std::uint32_t directory = head.U32();
  // The directory follows the last data group and ends the file.
  if (directory < kHeaderSize || directory > bytes.size()) return zbs::kCorrupt;
  Cursor in(data + directory, bytes.size() - directory);
  std::vector<ztfFormOutlineEntry> entries;
  // Where the next group must start. Groups of 100 and 50 bytes have to be listed as 18 to 118 and
  // 118 to 168, with the directory at 168; with no entries the directory must start at 18.
  std::uint32_t last = kHeaderSize;
  const zbsStatus parsed = zbs::TryStatus([&]() -> zbsStatus {
    for (std::uint16_t i = 0; i < count; ++i) {
      ztfFormOutlineEntry entry;
      entry.name = in.Text(0xFFFF);
      entry.start = in.U32();
      entry.end = in.U32();
      if (!in.Ok()) return zbs::kCorrupt;
      // Groups lie one after another between the header and the directory.
      if (entry.start != last || entry.end < entry.start || entry.end > directory) return zbs::kCorrupt;
      last = entry.end;
      entries.push_back(std::move(entry));
    }
    if (!in.AtEnd() || last != directory) return zbs::kCorrupt;
    // The header is left off, so a file offset is always kHeaderSize more than the matching index
    // into m_data.
    m_data.assign(bytes, kHeaderSize, directory - kHeaderSize);
    return 0;
  });
  if (parsed != 0) return parsed;
  // Entries and stamp are taken over only once the whole directory has passed.
  m_entries = std::move(entries);
  m_stamp = stamp;
  return 0;
}

void ztfFormOutlineFile::Reset() {
  m_stamp = 0;
  m_data.clear();
  m_entries.clear();
}

// Always appends. Load takes the first entry of a name, so a second group under a name already
// listed would not be reached; Reset first to store a definition anew.
zbsStatus ztfFormOutlineFile::Store(const ztfFormOutline& outline) {
  if (m_entries.size() >= 0xFFFF) return zbs::kWriteFailed;
  std::string group;
  zbsStatus status = outline.Encode(&group);
  if (status != 0) return status;
  // Start, end and directory offsets are 32-bit in the file, so the end of the new group has to
  // fit.
  if (kHeaderSize + m_data.size() + group.size() > 0xFFFFFFFFu) return zbs::kWriteFailed;
  // Remembered for the rollback below: m_data may have grown already when adding the entry fails.
  const std::size_t dataBefore = m_data.size();
  status = zbs::Try([&] {
    ztfFormOutlineEntry entry;
    entry.name = outline.GetDefinitionName();
    entry.start = static_cast<std::uint32_t>(kHeaderSize + m_data.size());
    entry.end = static_cast<std::uint32_t>(entry.start + group.size());
    m_data += group;
    m_entries.push_back(std::move(entry));
  });
  // An entry is only ever listed with its group's bytes in place.
  if (status != 0) m_data.resize(dataBefore);
  return status;
}

// The field order and widths must match what CheckHeader and Parse read. Entry offsets can be
// written as they are, since m_data is placed right behind the 18 header bytes.
std::string ztfFormOutlineFile::Image() const {
  std::string out;
  Put32(out, m_stamp);
  Put16(out, kSignature);
  Put16(out, kFormat);
  Put16(out, kVersion1);
  Put16(out, kVersion2);
  Put16(out, static_cast<std::uint32_t>(m_entries.size()));
  Put32(out, static_cast<std::uint32_t>(kHeaderSize + m_data.size()));
  out += m_data;
  for (const ztfFormOutlineEntry& entry : m_entries) {
    PutText(out, entry.name.data(), entry.name.size());
    Put32(out, entry.start);
    Put32(out, entry.end);
  }
  return out;
}

zbsStatus ztfFormOutlineFile::Save() {
  std::string image;
  // The image is complete before the disk is touched, so running out of memory here leaves the old
  // file as it was.
  if (const zbsStatus made = zbs::Try([&] { image = Image(); }); made != 0) return made;
  return zbsReplaceFile(m_path.c_str(), image.data(), image.size());
}

zbsStatus ztfFormOutlineFile::Load(ztfFormOutline* outline) const {
  if (outline == nullptr) return zbs::kNullItem;
  const std::string name = outline->GetDefinitionName();
  for (const ztfFormOutlineEntry& entry : m_entries) {
    if (entry.name != name) continue;
    // Parse checked every entry's bounds against the data read.
    const auto* data = reinterpret_cast<const std::uint8_t*>(m_data.data()) + (entry.start - kHeaderSize);
    return outline->Decode(data, entry.end - entry.start);
  }
  return zfd::kFieldNotFound;
}
