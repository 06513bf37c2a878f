/*
 * Finds places in the forms of a return and builds one review-tree node for each. Create picks a
 * collector by kind and loads the texts it needs; Collect then runs that collector's CollectForm
 * over the chosen forms, and each hit goes through MakeNode into one list, from which TakeNext
 * hands nodes out in the order they were made. One status is passed along the whole way: once it
 * is non-zero no further node is made, but nodes already in the list stay there. The node classes
 * carry the result, and two of them can be cloned together with the texts they own.
 */
#include "calc/zCalcReview.h"

#include <cstring>
#include <new>

#include "calc/zCalcFieldScan.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsResourceModule.h"
#include "returnmodel/model/zfdCellIterator.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// The value attribute of the fields the flagged-value collector lists.
constexpr std::uint16_t kFlaggedAttribute = 0x08;
// Field-record kind bytes the flagged-value collector looks at.
constexpr std::uint8_t kGroupHeadKind = 2;
// The flagged-value collector relies on a series being laid out by field number: the head comes
// first and its parts follow it directly.
constexpr std::uint8_t kSeriesHeadKind = 1;
constexpr std::uint8_t kSeriesPartKind = 3;

// GetText may answer null, and building a std::string from null is undefined, so null becomes an
// empty text here.
std::string TextOf(const zbsString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

// A text of the module; false when it is missing or empty.
bool LoadText(const zbsResourceModule* module, std::uint16_t id, std::string* out) {
  // A null module counts as a missing text, so a collector that needs texts cannot be created
  // without one. On every false return *out is left as it was.
  if (module == nullptr) return false;
  std::unique_ptr<zbsString> text = module->LoadString(id);
  if (!text || text->GetLength() == 0) return false;
  *out = TextOf(*text);
  return true;
}

// Answers 0 for a field without a record, which matches none of the three kinds above. The caller
// in this code holds the definition's lock around the call.
std::uint8_t FieldKind(zfdFormDef* definition, std::uint16_t field) {
  const zfdFieldRecordView record = definition->GetFieldView(field);
  return record.IsPresent() ? record.GetValueType() : 0;
}

// The entry-table collector (kind 6).
class zCalcEntryCollector : public zCalcReviewCollector {
 public:
  zCalcEntryCollector(zCalcItemMaker* maker, zCalcEntryTable* entries)
      : zCalcReviewCollector(maker), m_entries(entries) {}
  void CollectForm(zbsStatus* status, ztfForm* form) override {
    if (*status != 0 || m_entries == nullptr) return;
    zfdFormDef* definition = form->GetDefinition();
    // The lock comes before the filter is changed, so a failed lock can return at once with
    // nothing to undo. A form without a definition is still collected, just without a lock.
    if (definition != nullptr && (*status = definition->Lock()) != 0) return;
    // The filter belongs to the shared table, so the previous one has to be put back. From here to
    // the restoring call the loop may only break, not return, or later readers would see this form
    // set's entries alone.
    ztfFormSetBase* previous = m_entries->SetOwnerFilter(form->GetFormSet());
    // The count holds for the filter just set, and the indexes used below run over the filtered
    // entries, so it must be read after SetOwnerFilter.
    const std::uint16_t count = m_entries->GetEntryCount();
    for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
      ztfFormBase* owner = nullptr;
      std::uint16_t field = 0;
      std::uint16_t row = 0;
      if ((*status = m_entries->GetEntryPlace(i, &owner, &field, &row)) != 0) break;
      // The filter narrows the table to the form set, not to the form. With entries on forms A, B
      // and A, collecting A makes nodes for the first and third and passes over the second.
      if (owner != form) continue;
      zbsString text;
      if ((*status = m_entries->GetEntryText(i, 1, text)) != 0) break;
      MakeNode(status, form, 1, field, row, TextOf(text), 0);
    }
    m_entries->SetOwnerFilter(previous);
    if (definition != nullptr) (void)definition->Unlock();  // pairs the lock; the collection's status stands
  }

 private:
  zCalcEntryTable* m_entries;
};

// The flagged-value collector (kind 7).
class zCalcFlaggedValueCollector : public zCalcReviewCollector {
 public:
  zCalcFlaggedValueCollector(zCalcItemMaker* maker, std::string text)
      : zCalcReviewCollector(maker), m_text(std::move(text)) {}
  void CollectForm(zbsStatus* status, ztfForm* form) override {
    if (*status != 0) return;
    zfdFormDef* definition = form->GetDefinition();
    if (definition == nullptr) return;
    zfdCellIterator cells(form, 0, kFlaggedAttribute, 0, 0);
    std::uint16_t field = 0;
    std::uint16_t row = 0;
    // The walk's own status is kept apart from *status so that a failure in MakeNode ends the loop
    // without being overwritten by the next step. Field 0 marks the end of the cells.
    for (zbsStatus walk = cells.FirstKeys(&field, &row); *status == 0; walk = cells.NextKeys(&field, &row)) {
      if (walk != 0) {
        *status = walk;
        break;
      }
      if (field == 0) break;
      // The lock is held for one cell at a time and covers only the reads of the definition. Both
      // the skip and the report path go through the single unlock below.
      if ((*status = definition->Lock()) != 0) break;
      bool skip = FieldKind(definition, field) == kGroupHeadKind;
      if (!skip) {
        // A part of a check series: back over the other parts to its head.
        std::uint16_t before = static_cast<std::uint16_t>(field - 1);
        while (before >= 1 && FieldKind(definition, before) == kSeriesPartKind) --before;
        // Suppresses the parts so that a series is reported through its head. With field 10 a head
        // and 11 and 12 parts, field 12 steps back over 11, stops at 10 and is skipped. Head 10
        // itself looks at field 9 and is reported unless that leads to another head. For field 1
        // the start is 0, so the loop does not run and nothing is skipped.
        skip = before >= 1 && FieldKind(definition, before) == kSeriesHeadKind;
      }
      zbsString label;
      const zbsStatus labelled = skip ? zbsStatus{0} : definition->GetFieldLabel(field, label);
      (void)definition->Unlock();  // pairs the lock above
      if (skip) continue;
      // A label that cannot be read is no reason to lose the place: the node is made with an empty
      // label, and the error is not passed on.
      if (labelled != 0) label.Empty();
      MakeNode(status, form, 0, field, row, zcalc::FormatText(m_text, {TextOf(label)}), 1);
    }
  }

 private:
  std::string m_text;
};

// The entry-rule collector (kind 8).
class zCalcEntryRuleCollector : public zCalcReviewCollector {
 public:
  zCalcEntryRuleCollector(zCalcItemMaker* maker, std::string tooLong, std::string badCharacters)
      : zCalcReviewCollector(maker), m_tooLong(std::move(tooLong)), m_badCharacters(std::move(badCharacters)) {}
  void CollectForm(zbsStatus* status, ztfForm* form) override {
    if (*status != 0) return;
    // The scan reports its own set-up failure through status, which the loop condition tests
    // before the first FindNext.
    zCalcFieldScan scan(status, form, 0);
    zCalcFieldMatch match;
    zbsId8 name;
    zbsId8 key;
    std::uint16_t row = 0;
    while (*status == 0 && scan.FindNext(status, &name, &key, &row, &match) == 1) {
      std::string text;
      std::uint16_t length = 0;
      std::uint16_t maximum = 0;
      // One entry can break both rules and still gets a single node. With length 12, maximum 10
      // and a character that is not allowed, the text is the too-long message, two spaces, then
      // the character message; with only one fault there is no separator.
      if (match.GetNumbers(&length, &maximum)) {
        text = zcalc::FormatText(m_tooLong, {std::to_string(length), std::to_string(maximum)});
      }
      zbsString characters;
      if (match.GetText(&characters)) {
        if (!text.empty()) text += "  ";
        text += zcalc::FormatText(m_badCharacters, {TextOf(characters)});
      }
      MakeNode(status, form, 2, scan.GetField(), row, text, 0);
    }
  }

 private:
  std::string m_tooLong;
  std::string m_badCharacters;
};

// The empty collector (kind 9).
class zCalcEmptyCollector : public zCalcReviewCollector {
 public:
  zCalcEmptyCollector(zCalcItemMaker* maker, std::string text) : zCalcReviewCollector(maker), m_text(std::move(text)) {}
  // Makes no nodes and leaves the status alone, so a run of this collector succeeds with a pending
  // count of 0.
  void CollectForm(zbsStatus*, ztfForm*) override {}

 private:
  std::string m_text;
};

}  // namespace

// --- texts -------------------------------------------------------------------------------------

std::string zcalc::FormatText(const std::string& pattern, const std::vector<std::string>& arguments) {
  // Arguments are used up in the order the conversions appear; the letter or digit does not select
  // one, and numbers arrive already turned into text. For example "%u of %u, 100%%" with "12" and
  // "10" gives "12 of 10, 100%". Surplus arguments are ignored, and a conversion with no argument
  // left yields nothing.
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // A lone "%" at the very end has no conversion to look at and is copied as it stands; the size
    // test also keeps the next read in range.
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      continue;
    }
    const char conversion = pattern[i + 1];
    if (conversion == '%') {
      out += '%';
      ++i;
    } else if (conversion == 's' || conversion == 'u' || conversion == 'd' || conversion == '1' || conversion == '2') {
      if (next < arguments.size()) out += arguments[next++];
      ++i;
    } else {
      // For an unknown conversion only the "%" is copied and i is not advanced, so the following
      // character is handled as ordinary text in the next round: "%x" stays "%x".
      out += c;
    }
  }
  return out;
}

// --- zouNode2603 -------------------------------------------------------------------------------

zouNode2603::zouNode2603(zbsStatus* status, std::uint16_t code, std::uint32_t reviewKind, ztfFormSetBase* formSet,
                         std::uint32_t formSerial, std::uint16_t field, std::uint16_t row,
                         std::unique_ptr<ztfObjectList> texts, std::unique_ptr<zinDisplayText> displayText,
                         std::uint16_t checkNumber)
    : ztfLocatorNode(status, code, reviewKind, formSet, formSerial, field, row, 0, 0, std::move(texts),
                     std::move(displayText)),
      m_checkNumber(checkNumber) {
  NameByTexts(status);
}

// Null when the node carries no object or one of another type, so callers must be ready for a node
// without a display text.
zinDisplayText* zouNode2603::GetDisplayText() const { return dynamic_cast<zinDisplayText*>(GetObject()); }

namespace {

// Clones of a node's text list and display text (null for none); false
// with the status when one cannot be made.
bool CloneTexts(zbsStatus* status, const ztfObjectList* texts, const zinDisplayText* display,
                std::unique_ptr<ztfObjectList>* textsCopy, std::unique_ptr<zinDisplayText>* displayCopy) {
  if (*status != 0) return false;
  if (texts != nullptr) {
    *textsCopy = texts->Clone();
    // The list's Clone takes no status, so a null result is the only sign of failure and is turned
    // into one here. On a later failure the finished copy is still owned by the caller's pointer
    // and is freed with it.
    if (!*textsCopy) *status = zbs::kNoMemory;
  }
  if (*status == 0 && display != nullptr) {
    *displayCopy = display->Clone(status);
    if (*status == 0 && !*displayCopy) *status = zbs::kNoMemory;
  }
  return *status == 0;
}

}  // namespace

// A mismatch found here answers -1 whichever node is asked, so that value means different, not
// smaller. The type test also turns away objects of a derived type that the cast would accept.
int zouNode2603::Compare(const zbsObject* other) const {
  const auto* node = dynamic_cast<const zouNode2603*>(other);
  if (node == nullptr || node->GetTypeId() != kTypeId || node->m_checkNumber != m_checkNumber) return -1;
  return ztfLocatorNode::Compare(other);
}

std::unique_ptr<zouNode2603> zouNode2603::Clone(zbsStatus* status) const {
  std::unique_ptr<ztfObjectList> texts;
  std::unique_ptr<zinDisplayText> item;
  if (!CloneTexts(status, GetObjectList(), GetDisplayText(), &texts, &item)) return nullptr;
  // The constructor reports into its own status while zbs::New gets the caller's. Both have to be
  // checked: the object may exist and still have failed to set itself up, and then it is dropped
  // and its status passed on.
  zbsStatus made = 0;
  auto copy = zbs::New<zouNode2603>(status, &made, GetKind(), GetMark(), GetFormSet(), GetNodeKey(), GetFirst(),
                                    GetSecond(), std::move(texts), std::move(item), m_checkNumber);
  if (!copy) return nullptr;
  if (made != 0) {
    *status = made;
    return nullptr;
  }
  // The constructor receives no marks, so they are carried over separately.
  copy->CopyMarksFrom(*this);
  return copy;
}

// --- zCalcNode2604 ----------------------------------------------------------------------------

zCalcNode2604::zCalcNode2604(zbsStatus* status, std::uint16_t kind, const zbsString& name, std::uint16_t recordNumber)
    : ztfItemNode(status, kind), m_recordNumber(recordNumber) {
  SetName(status, name);
}

// The record number is part of a group's identity: two groups that the base comparison finds equal
// still differ when their record numbers do.
int zCalcNode2604::Compare(const zbsObject* other) const {
  const auto* node = dynamic_cast<const zCalcNode2604*>(other);
  if (node == nullptr || node->m_recordNumber != m_recordNumber) return -1;
  return ztfItemNode::Compare(other);
}

// --- zCalcNode2602 ----------------------------------------------------------------------------

zCalcNode2602::zCalcNode2602(zbsStatus* status, std::uint16_t kind, std::uint32_t mark, ztfFormSetBase* formSet,
                             std::uint32_t formSerial, std::uint16_t field, std::uint16_t row,
                             std::unique_ptr<ztfObjectList> texts, std::unique_ptr<zinDisplayText> item,
                             const zbsString* topic, std::vector<std::uint16_t> numbers, std::uint32_t value,
                             std::uint16_t word)
    : ztfLocatorNode(status, kind, mark, formSet, formSerial, field, row, 0, 0, std::move(texts), std::move(item)),
      m_numbers(std::move(numbers)),
      m_value(value),
      m_word(word) {
  // The base class may already have failed, and then neither the topic nor the name is set up.
  if (*status != 0) return;
  if (topic != nullptr) {
    // The node keeps its own copy of the topic, so the caller's string need not outlive the call.
    // The assignment waits for the status because the allocation may have failed.
    m_topic = zbs::New<zbsString>(status);
    if (*status == 0) *m_topic = *topic;
  }
  NameByTexts(status);
}

zinDisplayText* zCalcNode2602::GetDisplayText() const { return dynamic_cast<zinDisplayText*>(GetObject()); }

int zCalcNode2602::Compare(const zbsObject* other) const {
  const auto* node = dynamic_cast<const zCalcNode2602*>(other);
  if (node == nullptr || node->GetTypeId() != kTypeId) return -1;
  // A node with a topic never equals one without. Past this test both have one or neither has, so
  // testing one pointer is enough below.
  if ((m_topic == nullptr) != (node->m_topic == nullptr)) return -1;
  if (m_topic != nullptr) {
    const char* a = m_topic->GetText() != nullptr ? m_topic->GetText() : "";
    const char* b = node->m_topic->GetText() != nullptr ? node->m_topic->GetText() : "";
    if (std::strcmp(a, b) != 0) return -1;
    // The numbers, value and word take part only when both nodes have a topic; nodes without one
    // are told apart by the locator comparison alone.
    if (m_numbers != node->m_numbers || m_value != node->m_value || m_word != node->m_word) return -1;
  }
  return ztfLocatorNode::Compare(other);
}

std::unique_ptr<zCalcNode2602> zCalcNode2602::Clone(zbsStatus* status) const {
  std::unique_ptr<ztfObjectList> texts;
  std::unique_ptr<zinDisplayText> item;
  if (!CloneTexts(status, GetObjectList(), GetDisplayText(), &texts, &item)) return nullptr;
  std::vector<std::uint16_t> numbers;
  // Copying a vector allocates and can throw, so it is done inside zbs::Try and the status is
  // tested before the copy is used.
  zbs::Try(status, [&] { numbers = m_numbers; });
  if (*status != 0) return nullptr;
  zbsStatus made = 0;
  auto copy = zbs::New<zCalcNode2602>(status, &made, GetKind(), GetMark(), GetFormSet(), GetNodeKey(), GetFirst(),
                                      GetSecond(), std::move(texts), std::move(item), m_topic.get(),
                                      std::move(numbers), m_value, m_word);
  if (!copy) return nullptr;
  if (made != 0) {
    *status = made;
    return nullptr;
  }
  // The constructor names the copy by its texts; this replaces that with the name the source has
  // now, which may have been set since.
  copy->SetName(status, GetNameText());
  copy->CopyMarksFrom(*this);
  if (*status != 0) return nullptr;
  return copy;
}

// --- zCalcReviewCollector ----------------------------------------------------------------------

zCalcReviewCollector::~zCalcReviewCollector() = default;

std::unique_ptr<zCalcReviewCollector> zCalcReviewCollector::Create(zbsStatus* status, std::uint16_t kind,
                                                                   zCalcEntryTable* entries, zCalcItemMaker* maker,
                                                                   const zbsResourceModule* texts) {
  if (*status != 0) return nullptr;
  std::string first;
  std::string second;
  std::unique_ptr<zCalcReviewCollector> made;
  switch (kind) {
    case zcalc::kEntryCollector: made = zbs::New<zCalcEntryCollector>(status, maker, entries); break;
    case zcalc::kFlaggedValueCollector:
      if (!LoadText(texts, zcalc::kFlaggedValueText, &first)) break;
      made = zbs::New<zCalcFlaggedValueCollector>(status, maker, first);
      break;
    case zcalc::kEntryRuleCollector:
      if (!LoadText(texts, zcalc::kTooLongText, &first) || !LoadText(texts, zcalc::kBadCharactersText, &second)) {
        break;
      }
      made = zbs::New<zCalcEntryRuleCollector>(status, maker, first, second);
      break;
    case zcalc::kEmptyCollector:
      if (!LoadText(texts, zcalc::kEmptyListText, &first)) break;
      made = zbs::New<zCalcEmptyCollector>(status, maker, first);
      break;
    default: break;
  }
  // A missing text and an unknown kind both leave the switch with no object and a clear status,
  // and get their error here. A status already set by zbs::New is kept.
  if (!made && *status == 0) *status = zbs::kNoMemory;
  return made;
}

void zCalcReviewCollector::Collect(zbsStatus* status, ztfFormSetBase* formSet, std::uint16_t code,
                                   zCalcReferenceList* references) {
  if (*status != 0) {
    // The list is emptied even when nothing is collected, so the caller finds it consumed on every
    // path.
    if (references != nullptr) references->clear();
    return;
  }
  // MakeNode stamps this code on each node. Nodes of earlier runs are not cleared, so one
  // collector can gather several runs, each with its own code.
  m_code = code;
  if (references != nullptr && !references->empty()) {
    for (auto& reference : *references) {
      // Moving the reference out means it is destroyed at the end of this round, whatever the
      // result. A form named by two references is collected twice.
      std::unique_ptr<ztfFormReference> taken = std::move(reference);
      ztfForm* form = taken->Resolve(status);
      if (*status == 0 && form != nullptr) CollectForm(status, form);
      if (*status != 0) break;
    }
    references->clear();
    return;
  }
  if (formSet == nullptr) return;
  // The list may change while forms are collected: walk a copy.
  std::vector<ztfFormSetMember*> forms;
  zbs::Try(status, [&] { forms = formSet->GetFormList(); });
  if (*status != 0) return;
  for (ztfFormSetMember* member : forms) {
    // Members of the set that AsForm does not recognise as forms are passed over without an error.
    if (ztfForm* form = ztfForm::AsForm(member)) CollectForm(status, form);
    if (*status != 0) break;
  }
}

std::unique_ptr<ztfTreeNode> zCalcReviewCollector::TakeNext(zbsStatus* status) {
  if (*status != 0 || m_taken >= m_nodes.size()) return nullptr;
  // The emptied slot stays in the vector and only m_taken advances, so with three nodes made and
  // two taken the pending count is 1. A set status answers null without using up a node.
  return std::move(m_nodes[m_taken++]);
}

void zCalcReviewCollector::MakeNode(zbsStatus* status, ztfForm* form, std::uint32_t reviewKind, std::uint16_t field,
                                    std::uint16_t row, const std::string& text, std::uint16_t checkNumber) {
  if (*status != 0) return;
  auto texts = zbs::New<ztfObjectList>(status);
  if (*status != 0) return;
  texts->SetFormSet(form->GetFormSet());
  zbsString composed;
  if ((*status = composed.SetText(text.c_str())) != 0) return;
  texts->AppendText(status, composed, false, false, false);
  if (*status != 0) return;
  std::unique_ptr<zinDisplayText> item;
  // Without a maker, or when the maker answers null, the node is made with no display text.
  if (m_maker != nullptr) {
    item = m_maker->MakeItem(status, form->GetNameKey());
    if (*status != 0) return;
  }
  zbsStatus made = 0;
  // The node records the form by its serial number and not by pointer.
  auto node = zbs::New<zouNode2603>(status, &made, m_code, reviewKind, form->GetFormSet(), form->GetSerial(), field,
                                    row, std::move(texts), std::move(item), checkNumber);
  if (!node) return;
  if (made != 0) {
    *status = made;
    return;
  }
  // Growing the list can throw; the node is then still held by a smart pointer and is freed,
  // leaving the list as it was.
  zbs::Try(status, [&] { m_nodes.push_back(std::move(node)); });
}
