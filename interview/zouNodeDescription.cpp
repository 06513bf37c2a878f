/*
 * Builds the pages for a topic opened in the outline and keeps them in m_pages until TakePages
 * hands them over. Interview nodes and named topics become answer item sets that start at a
 * locator; review nodes go through BuildPage, which fills an action item set step by step.
 * BuildPage gets the field from MakeFieldReference and lets AddInput choose the control from the
 * field's record. The Add methods do nothing when status is already set, so calls can follow each
 * other and the first error is kept. A page is appended after it is complete, so a failure in the
 * middle of building one leaves no partial page behind.
 */
#include "interview/zouNodeDescription.h"

#include <new>

#include "calc/zCalcReview.h"
#include "formlib/status.h"
#include "formlib/zfdBlockItem.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFieldDirectory.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdTableBlock.h"
#include "foundation/alloc.h"
#include "interview/status.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinNodeLocator.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// Form kind of a supporting-details form.
constexpr std::uint16_t kDetailsFormKind = 8;
// Field record kinds (the record's kind byte).
constexpr std::uint8_t kRecordNone = 0;
constexpr std::uint8_t kRecordChoiceList = 1;
constexpr std::uint8_t kRecordChoiceGroup = 2;
constexpr std::uint8_t kRecordCheckBox = 3;
constexpr std::uint8_t kRecordNoInput = 23;
// Field attribute flags.
constexpr std::uint32_t kEntryField = 0x0080;
// AddInput tests this flag before the record kind, so a field that has it gets action 7 whatever
// its kind.
constexpr std::uint32_t kChoiceField = 0x0100;
// Keeps BuildPage from adding an input even when the field's kind or entry flag would allow one.
constexpr std::uint32_t kNoPageInput = 0x0400;
// The value type of a field that refers to another form.
constexpr std::uint8_t kReferenceType = 22;
// Page styles.
constexpr std::uint8_t kStylePlain = 1;
constexpr std::uint8_t kStyleRule = 3;
constexpr std::uint8_t kStyleInput = 6;
constexpr std::uint8_t kStyleNumbered = 7;
// Button captions.
constexpr std::uint16_t kCaptionYes = 2600;
constexpr std::uint16_t kCaptionNo = 2601;
constexpr std::uint16_t kCaptionDone = 2602;
constexpr std::uint16_t kCaptionConfirm = 2607;
constexpr std::uint16_t kCaptionCancel = 2608;

// A text of the product resource module; 3 when it is missing.
bool LoadText(zbsStatus* status, std::uint16_t id, std::string* text) {
  if (*status != 0) return false;
  zbsString loaded;
  // A load that reports success but yields no text counts as a failure too, because a null pointer
  // must not be assigned to a std::string.
  if (ztfLoadProductString(id, loaded) != 0 || loaded.GetText() == nullptr) {
    *status = zbs::kNoMemory;
    return false;
  }
  zbs::Try(status, [&] { *text = loaded.GetText(); });
  return *status == 0;
}

// A text list holding the texts, for the form set.
std::unique_ptr<ztfObjectList> TextList(zbsStatus* status, ztfFormSetBase* formSet,
                                        const std::vector<std::string>& texts) {
  // A text that fails on the way discards the whole list. Callers pass the result straight into an
  // action call and look at status afterwards, so a failure has to be read from status.
  if (*status != 0) return nullptr;
  auto list = zbs::New<ztfObjectList>(status);
  if (!list) return nullptr;
  list->SetFormSet(formSet);
  for (const std::string& text : texts) {
    zbsString one;
    if ((*status = one.SetText(text.c_str())) != 0) return nullptr;
    list->AppendText(status, one, false, false, false);
    if (*status != 0) return nullptr;
  }
  return list;
}

// The field's record kind, value type and attribute flags; false past the
// definition's fields.
struct FieldRecord {
  std::uint8_t type = 0;
  std::uint8_t kind = 0;
  std::uint32_t attributes = 0;
};
// The values are copied to out before the unlock, so the caller holds no lock when it uses them.
// Without a record, out keeps what it had, so the result must be tested before out is read;
// AddInput's loops reuse one FieldRecord and depend on that test.
bool ReadField(zfdFormDef* definition, std::uint16_t field, FieldRecord* out) {
  if (definition == nullptr || definition->Lock() != 0) return false;
  // Field 0 stands for no field: it gets an empty view and the function returns false, with the
  // unlock below still done.
  const zfdFieldRecordView record = field != 0 ? definition->GetFieldView(field) : zfdFieldRecordView();
  if (record.IsPresent()) {
    out->type = record.GetValueType();
    out->kind = record.GetDisplayKind();
    out->attributes = record.GetOptions();
  }
  (void)definition->Unlock();  // a lookup: nothing to report
  return record.IsPresent();
}

// The width in characters of a field's entries: the length its limits
// record gives (block 2160), else 11 for the formatted numbers of types 8
// and 9 (the length their editing allows), else 20 characters.
constexpr std::uint16_t kDefaultDisplayWidth = 20;
constexpr std::uint16_t kFormattedNumberWidth = 11;
std::uint16_t DisplayWidth(zfdFormDef* definition, std::uint16_t field, std::uint8_t type) {
  zfdOptionalValuesBlock limits(definition);
  if (limits.Open() == 0) {
    zfdOptionalValuesRecord record;
    std::int16_t length = 0;
    // A record counts only when it is found, delivers a length and that length is positive; a
    // length of 0 or less falls through to the defaults.
    const bool found = limits.FindByKey(field, record) == 0 && record.GetC(&length) != 0 && length > 0;
    (void)limits.Close();  // closing after a read loses nothing
    if (found) return static_cast<std::uint16_t>(length);
  }
  return type == 8 || type == 9 ? kFormattedNumberWidth : kDefaultDisplayWidth;
}

// The input of an entry field is its display width plus 3 characters, at
// most 50. It travels as the input action's placement argument (the action
// keeps only a placement and a style); the layout leaves an item with a
// placement code above 9 where the one before it ended.
constexpr std::uint16_t kInputMargin = 3;
constexpr std::uint16_t kWidestInput = 50;
std::int32_t InputWidth(zfdFormDef* definition, std::uint16_t field, std::uint8_t type) {
  // Type 8 without a limits record gives 11 + 3 = 14, another type without one gives 20 + 3 = 23,
  // and a recorded length of 60 gives 63, which is cut to 50.
  const std::uint32_t width = DisplayWidth(definition, field, type) + std::uint32_t{kInputMargin};
  return static_cast<std::int32_t>(width < kWidestInput ? width : kWidestInput);
}

// A label that can't be read becomes an empty text, not an error, so the choice or check box it
// belongs to still appears and later choices keep their positions.
std::string Label(zfdFormDef* definition, std::uint16_t field) {
  zbsString label;
  if (definition->GetFieldLabel(field, label) != 0 || label.GetText() == nullptr) return std::string();
  return label.GetText();
}

}  // namespace

// The form set is held as a plain pointer and is not deleted here, so it must live as long as
// pages are being added. A null form set sets the status only if no earlier error is there.
zouNodeDescription::zouNodeDescription(zbsStatus* status, ztfFormSetBase* formSet) : m_formSet(formSet) {
  if (*status == 0 && formSet == nullptr) *status = zbs::kBadArgument;
}

zouNodeDescription::~zouNodeDescription() = default;

std::vector<std::unique_ptr<zinItemSet>> zouNodeDescription::TakePages() {
  // Swapping with an empty vector leaves m_pages empty, ready for more Add calls.
  std::vector<std::unique_ptr<zinItemSet>> pages;
  pages.swap(m_pages);
  return pages;
}

void zouNodeDescription::Append(zbsStatus* status, std::unique_ptr<zinItemSet> page) {
  // Callers build the page in the argument of this call. Since status is a pointer, the test here
  // already sees an error from that build, and the page is freed with the parameter.
  if (*status != 0 || !page) return;
  zbs::Try(status, [&] { m_pages.push_back(std::move(page)); });
}

void zouNodeDescription::AddNodePart(zbsStatus* status, zinInterviewNode* node) {
  if (*status != 0) return;
  if (node == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  std::unique_ptr<zinNodeLocator> start = zinNodeItemPosition::MakeLocator(status, *node);
  if (*status != 0) return;
  // The last argument is false here and true in AddNodeEntry, whose sequence is kept inside its
  // topic.
  Append(status, zbs::New<zinAnswerItemSet>(status, status, m_formSet, std::move(start), false));
}

void zouNodeDescription::AddNodeEntry(zbsStatus* status, zCalcNode2602* node) {
  if (*status != 0) return;
  if (node == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  const zbsString* topic = node->GetTopic();
  if (node->GetObjectList() != nullptr) {
    // Without a topic the page gets no captions. With one, word 0 gives the Yes and No pair (1)
    // and any other word the Done button (2). The 1 passed as noInput below keeps an input off
    // this page.
    const int buttons = topic == nullptr ? 0 : (node->GetWord() == 0 ? 1 : 2);
    Append(status, BuildPage(status, node, 1, buttons));
  }
  // The text page, if there is one, is already appended, so it comes before the sequence and stays
  // in m_pages even if the sequence fails.
  if (*status != 0 || topic == nullptr) return;
  auto start = zbs::New<zinNodeLocator>(status);
  if (!start) return;
  start->SetName(topic->GetText() != nullptr ? topic->GetText() : "");
  // Each number goes to the same index in the locator; the first index that is refused ends the
  // loop and the sequence is not added.
  for (std::uint16_t i = 0; i < node->GetCount() && *status == 0; ++i) *status = start->SetCopyAt(i, node->GetNumberAt(i));
  if (*status != 0) return;
  // The values don't map by a fixed offset: 2 becomes tree kind 1, 3 becomes 2 and 4 becomes 0.
  // Other values leave the locator's kind as it was created.
  switch (node->GetValue()) {
    case 2: start->SetTreeKind(1); break;
    case 3: start->SetTreeKind(2); break;
    case 4: start->SetTreeKind(0); break;
    default: break;
  }
  Append(status, zbs::New<zinAnswerItemSet>(status, status, m_formSet, std::move(start), true));
}

void zouNodeDescription::AddItemSetPart(zbsStatus* status, ztfLocatorNode* node) {
  if (*status != 0) return;
  if (node == nullptr) {
    *status = zbs::kBadArgument;
    return;
  }
  // Nodes of other types have no check number and pass 0, which allows an input. A non-zero number
  // suppresses it and can also become the screen mode.
  const auto* place = dynamic_cast<const zouNode2603*>(node);
  Append(status, BuildPage(status, node, place != nullptr ? place->GetCheckNumber() : 0, 0));
}

void zouNodeDescription::AddSummaryPage(zbsStatus* status, const std::string& text, char mode,
                                        const ztfFieldReference* field) {
  if (*status != 0) return;
  std::uint16_t modeText = 0;
  // The mode is checked before anything is loaded, so an unknown character fails without building
  // a page.
  switch (mode) {
    case ';': modeText = zou::kSummaryOther; break;
    case '<': modeText = zou::kSummaryBelow; break;
    case '>': modeText = zou::kSummaryAbove; break;
    default: *status = zbs::kBadArgument; return;
  }
  std::string title, line, confirm, cancel;
  // The four texts are loaded before the page is made; the first one missing ends the chain and
  // leaves its status.
  if (!LoadText(status, zou::kSummaryTitle, &title) || !LoadText(status, modeText, &line) ||
      !LoadText(status, kCaptionConfirm, &confirm) || !LoadText(status, kCaptionCancel, &cancel))
    return;
  auto page = zbs::New<zinActionItemSet>(status);
  if (!page) return;
  zbs::Try(status, [&] { page->SetPageText(title); });
  if (*status != 0) return;
  if (field != nullptr) page->SetFieldReference(status, field);
  // The actions go in as mode line, rule, text, confirm and cancel. Errors gather in status and
  // are checked once after the last of them.
  page->AddAction2(status, TextList(status, m_formSet, {line}), 0, 0, kStylePlain);
  page->AddAction6(status, 0, kStyleRule);
  page->AddAction2(status, TextList(status, m_formSet, {text}), 0, 0, kStyleInput);
  page->AddAction3(status, confirm, 0);
  page->AddAction3(status, cancel, 0);
  if (*status != 0) return;
  Append(status, std::move(page));
}

std::unique_ptr<ztfFieldReference> zouNodeDescription::MakeFieldReference(zbsStatus* status, ztfLocatorNode* node) {
  // Null can come back with status still 0, when the node is null or its target is not a form.
  // Callers have to tell that from a failure by status.
  if (*status != 0 || node == nullptr) return nullptr;
  ztfForm* form = ztfForm::AsForm(node->FindTarget());
  if (form == nullptr) return nullptr;
  std::uint16_t field = node->GetFirst();
  std::uint16_t row = node->GetSecond();
  // Supporting details stand for the field they detail.
  if (form->GetKind() == kDetailsFormKind) {
    if (ztfForm* parent = ztfForm::AsForm(form->GetParent())) {
      // Field and row are read from the details form before form is switched to the parent. If the
      // parent is not a form, the details form and the node's own field stay in use.
      field = form->GetParentField();
      row = form->GetParentRow();
      form = parent;
    }
  }
  zfdFormDef* definition = form->GetDefinition();
  if (definition != nullptr && (definition->GetFlags() & zou::kEntryFormPages) != 0) {
    // The page names the form set's entry form, made when missing.
    zfdFormDefSet* set = m_formSet->GetFormDefinition();
    // Stays blank when there is no definition set or its block doesn't open.
    zbsId8 entryName;
    if (set != nullptr) {
      zfdTextBlock block(set, 7000);
      if (block.Open() == 0) {
        entryName = block.GetId(0);
        (void)block.Close();  // closing after a read loses nothing
      }
    }
    ztfForm* entry = ztfForm::AsForm(m_formSet->FindForm(entryName, 0));
    // Nothing is created for a blank name or when m_formSet is not a ztfFormSet; entry then stays
    // null and ends as kFormNotFound.
    if (entry == nullptr && !entryName.IsBlank()) {
      if (auto* owner = dynamic_cast<ztfFormSet*>(m_formSet)) entry = ztfForm::AsForm(owner->CreateFormCopy(status, entryName, 0, 0));
    }
    // An error from creating the form is returned as it is, before the general not-found status
    // could replace it.
    if (*status != 0) return nullptr;
    if (entry == nullptr) {
      *status = zfd::kFormNotFound;
      return nullptr;
    }
    // This reference names the form alone; the node's field and row are not carried over to the
    // entry form.
    ztfFormReference target(status, entry);
    return zbs::New<ztfFieldReference>(status, status, target);
  }
  FieldRecord record;
  // The head of a choice group is passed over for the record after it: a head at field 12 gives a
  // reference to field 13, with the same row.
  if (ReadField(definition, field, &record) && record.kind == kRecordChoiceGroup) ++field;
  ztfFormReference target(status, form);
  auto reference = zbs::New<ztfFieldReference>(status, status, target);
  if (!reference) return nullptr;
  // The record is read again because field may just have moved. For a field in a table, or field
  // 0, the reference stays at form level; a field whose record can't be read is still tried, and
  // SetFieldByNumber decides.
  const bool inTable = ReadField(definition, field, &record) && (record.attributes & zfdFieldDirectory::kInTable) != 0;
  if (!inTable && field != 0) *status = reference->SetFieldByNumber(field, row);
  if (*status != 0) return nullptr;
  return reference;
}

void zouNodeDescription::AddInput(zbsStatus* status, zinActionItemSet* page, ztfForm* form, std::uint16_t field,
                                  const ztfFieldReference& reference) {
  if (*status != 0) return;
  zfdFormDef* definition = form->GetDefinition();
  FieldRecord record;
  // An unknown field adds no input and sets no error.
  if (!ReadField(definition, field, &record)) return;
  if ((record.attributes & kChoiceField) != 0) {
    page->AddAction7(status, &reference, 0, kStyleInput);
    return;
  }
  switch (record.kind) {
    case kRecordChoiceList: {
      // An empty choice, then the label of every check-box record after it.
      auto texts = zbs::New<std::vector<std::string>>(status);
      if (!texts) return;
      zbs::Try(status, [&] {
        // Position 0 is the empty choice, so position k holds the label of field + k: a list at
        // field 10 followed by check boxes 11 and 12 gives three texts.
        texts->push_back(std::string());
        FieldRecord next;
        // The run ends at the first record that isn't a check box. The test n > field ends it when
        // the 16-bit counter wraps from 65535 to 0.
        for (std::uint16_t n = static_cast<std::uint16_t>(field + 1);
             n > field && ReadField(definition, n, &next) && next.kind == kRecordCheckBox; ++n)
          texts->push_back(Label(definition, n));
      });
      if (*status != 0) return;
      page->AddAction8(status, &reference, std::move(texts), 0, kStyleInput);
      return;
    }
    case kRecordChoiceGroup: {
      // One check box per check-box record after the group's head.
      FieldRecord next;
      for (std::uint16_t n = static_cast<std::uint16_t>(field + 1);
           *status == 0 && n > field && ReadField(definition, n, &next) && next.kind == kRecordCheckBox; ++n) {
        // Each box needs its own field number, so it works on a copy; the passed reference
        // supplies the form and the row.
        ztfFieldReference box(reference);
        if ((*status = box.SetFieldByNumber(n, reference.GetRow())) != 0) return;
        page->AddAction5(status, &box, TextList(status, m_formSet, {Label(definition, n)}), 0, kStyleInput);
      }
      return;
    }
    case kRecordCheckBox:
      page->AddAction5(status, &reference, TextList(status, m_formSet, {Label(definition, field)}), 0, kStyleInput);
      return;
    // BuildPage can get here when a record has the entry flag but one of these two kinds. The
    // status then makes it drop the whole page.
    case kRecordNone:
    case kRecordNoInput: *status = zin::kFieldWithoutInput; return;
    default:
      // An entry field: an edit box a little wider than the field's entries.
      page->AddAction4(status, &reference, InputWidth(definition, field, record.type), kStyleInput);
      return;
  }
}

std::unique_ptr<zinActionItemSet> zouNodeDescription::BuildPage(zbsStatus* status, ztfLocatorNode* node,
                                                                std::uint16_t noInput, int buttons) {
  if (*status != 0) return nullptr;
  auto page = zbs::New<zinActionItemSet>(status);
  if (!page) return nullptr;
  // The mark picks both the title and the screen mode. Marks 0, 1 and 2 give modes 3, 4 and 5;
  // with a larger mark the mode is noInput itself, which is 1 for pages from AddNodeEntry.
  const std::uint32_t reviewKind = node->GetMark();
  // 1. The page text.
  std::string text;
  // Titles by review kind are for 2603 nodes, where a mark other than 1 or 2 takes the kind 0
  // title. Other nodes show their own name, or an empty title without one.
  if (node->GetTypeId() == zouNode2603::kTypeId) {
    const std::uint16_t id = reviewKind == 1 ? zou::kReviewKind1Title
                             : reviewKind == 2 ? zou::kReviewKind2Title
                                               : zou::kReviewKind0Title;
    if (!LoadText(status, id, &text)) return nullptr;
  } else if (node->GetNameText().GetText() != nullptr) {
    text = node->GetNameText().GetText();
  }
  page->SetPageText(text);
  // 2. The screen mode.
  page->SetScreenMode(reviewKind <= 2 ? static_cast<std::uint16_t>(3 + reviewKind) : noInput);
  // 3. The field concerned.
  ztfForm* form = ztfForm::AsForm(node->FindTarget());
  // Stays null when the target is not a form; step 7 then adds no input.
  std::unique_ptr<ztfFieldReference> reference;
  if (form != nullptr) {
    reference = MakeFieldReference(status, node);
    if (*status != 0) return nullptr;
    page->SetFieldReference(status, reference.get());
  }
  // 4. Its display text.
  if (auto* display = dynamic_cast<zinDisplayText*>(node->GetObject())) {
    // The page gets its own copy and the node keeps the original. A null copy without an error is
    // turned into kNoMemory.
    std::unique_ptr<zinDisplayText> copy(display->Clone(status));
    if (*status == 0 && !copy) *status = zbs::kNoMemory;
    page->SetDisplayText(status, std::move(copy));
  }
  // 5 and 6. The number, the text and a rule.
  std::uint16_t numberFlag = 0;
  const std::uint16_t number = node->GetPair(&numberFlag);
  // Without a number the text is plain; with one it is numbered, or input style when the number's
  // flag is set.
  std::uint8_t style = kStylePlain;
  if (number != 0) {
    page->AddAction9(status, number, 1);
    style = numberFlag != 0 ? kStyleInput : kStyleNumbered;
  }
  std::unique_ptr<ztfObjectList> texts;
  if (node->GetObjectList() != nullptr) {
    // Cloned so the page can own its texts. A node without a list still gets the text action
    // below, with a null list.
    texts = node->GetObjectList()->Clone();
    if (!texts && *status == 0) *status = zbs::kNoMemory;
  }
  page->AddAction2(status, std::move(texts), 0, 0, style);
  page->AddAction6(status, 0, kStyleRule);
  // 7. An input for the field.
  if (form != nullptr && noInput == 0 && reference) {
    FieldRecord record;
    // Read from the node and not from the reference: for a choice group the reference already
    // names the first check box, while AddInput needs the head's record to find the run.
    const std::uint16_t field = node->GetFirst();
    const bool known = ReadField(form->GetDefinition(), field, &record);
    // The field must be an entry field, a choice list or a choice group, and none of the
    // exclusions may apply. The table and entry-form exclusions go with MakeFieldReference, which
    // leaves the field out of the reference in those cases.
    const bool takesInput = known &&
                            ((record.attributes & kEntryField) != 0 || record.kind == kRecordChoiceList ||
                             record.kind == kRecordChoiceGroup) &&
                            (record.attributes & kNoPageInput) == 0 && record.type != kReferenceType &&
                            (record.attributes & zfdFieldDirectory::kInTable) == 0 &&
                            (form->GetDefinition()->GetFlags() & zou::kEntryFormPages) == 0;
    if (takesInput) AddInput(status, page.get(), form, field, *reference);
  }
  // 8. The buttons.
  std::string caption;
  // Flag 1 is set for 0 and 2 but not for the Yes and No pair.
  switch (buttons) {
    case 0: page->SetFlag1(); break;
    case 1:
      if (LoadText(status, kCaptionYes, &caption)) page->AddAction3(status, caption, 0);
      if (LoadText(status, kCaptionNo, &caption)) page->AddAction3(status, caption, 0);
      break;
    case 2:
      if (LoadText(status, kCaptionDone, &caption)) page->AddAction3(status, caption, 0);
      page->SetFlag1();
      break;
    default: break;
  }
  // 9. The default buttons.
  if (m_withoutDefaultButtons == 0) {
    // The member is read while the page is built, so SetWithoutDefaultButtons has to be called
    // before the pages it should affect are added. Summary pages don't look at it.
    page->SetFlag2();
    page->SetFlag3();
  }
  // Errors from the steps above end here: the page is destroyed and the caller appends nothing.
  if (*status != 0) return nullptr;
  return page;
}
