/*
 * Runs compiled rule routines record by record and hands out the review items they make one at a
 * time. Prepare must come first, since it opens the routine blocks; then NextItem with two names,
 * or StartNode, pushes the first frame and sets m_running. From there NextItem drains an open
 * collector before it lets the base context's Run read further records, and Run works through
 * EvaluateRecord, which calls, returns, groups or leaves an item in m_pending. The frames say
 * where reading goes on after a return, while m_start and m_group decide where an item hangs and
 * whether the tree or m_pendingOwned answers for its memory. At the end, a small adapter lets
 * condition nodes drive the same machinery as their script.
 */
#include "calc/zCalcScriptContext.h"

#include <new>
#include <string>

#include "calc/zCalcFrames.h"
#include "calc/zCalcRuleReferences.h"
#include "formlib/status.h"
#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdDiagRoutineCodeBlock.h"
#include "formlib/zfdEvalRecord.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdKeyedTextBlock.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdReviewRecord.h"
#include "foundation/alloc.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// The kind of starting node whose items say so in their 16-bit value.
constexpr std::uint16_t kDescribingNodeKind = 2;
// The block number items and collectors carry without a starting node.
constexpr std::uint16_t kNoStartingBlock = 0xFFFF;

// Gives the number that identifies the starting node's routine: StartNode opens the block with
// this index, and items, groups and collectors are stamped with it. A null node, or one of neither
// type tested here, gives 0xFFFF.
std::uint16_t StartingBlock(const ztfItemNode* node) {
  if (node == nullptr) return kNoStartingBlock;
  if (const auto* group = dynamic_cast<const zCalcNode2604*>(node)) return group->GetRecordNumber();
  if (const auto* condition = dynamic_cast<const ztfConditionNode*>(node)) return condition->GetNumber();
  return kNoStartingBlock;
}

// A node carries a question when it names a field to answer.
bool CarriesQuestion(const ztfTreeNode* item) {
  const auto* locator = dynamic_cast<const ztfLocatorNode*>(item);
  return locator != nullptr && locator->GetFirst() != 0;
}

}  // namespace

// The evaluator gets a pointer back to this object, through which its count functions reach the
// node, item and review counts kept here.
zCalcScriptContext::zCalcScriptContext() { m_evaluator.SetOwningContext(this); }

zCalcScriptContext::zCalcScriptContext(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition,
                                       zCalcEntryTable* entries, zCalcItemMaker* maker, std::uint16_t routineMode)
    : zCalcScriptContext() {
  Prepare(status, owner, definition, entries, maker, routineMode);
}

zCalcScriptContext::~zCalcScriptContext() { Clear(); }

// Deletes the pending item only while the context owns it. An item grouped under m_start belongs
// to its parent node, so deleting it here would leave a dangling child in the tree.
void zCalcScriptContext::ClearPending() {
  if (m_pendingOwned) delete m_pending;
  m_pending = nullptr;
  m_pendingOwned = false;
}

// Ends a run but keeps the item counts, the routine word and the routine result. Only Prepare
// zeroes those, so the counts add up over several routines started by name on one prepared
// context.
void zCalcScriptContext::Clear() {
  // The qualified call matters: a plain Reset would dispatch to this class's override, which calls
  // Clear again without end. It also comes before the frames are freed, because Bind gave the base
  // a raw pointer to the innermost one.
  zCalcEvalContext::Reset();
  m_frames.clear();
  m_collector.reset();
  ClearPending();
  m_start = nullptr;
  m_group = nullptr;
  m_running = 0;
}

void zCalcScriptContext::Reset() { Clear(); }

void zCalcScriptContext::Prepare(zbsStatus* status, ztfFormSetBase* owner, zfdFormDefBase* definition,
                                 zCalcEntryTable* entries, zCalcItemMaker* maker, std::uint16_t routineMode) {
  // The old run is dropped even when the status passed in already holds an error, so a failed
  // Prepare never leaves frames or a pending item of the previous owner behind.
  Clear();
  m_questionItems = 0;
  m_otherItems = 0;
  m_routineWord = 0;
  m_routineResult.Release();
  if (*status == 0) *status = m_routineResult.Allocate(1);
  if (*status != 0) return;
  SetOwner(owner);
  m_entries = entries;
  m_maker = maker;
  m_routineMode = routineMode;
  // A module given earlier through SetTextModule is kept, over repeated calls of Prepare too; the
  // product strings only fill the gap.
  if (m_texts == nullptr) m_texts = ztfGetProductStrings();
  // A form's own definition can be passed to run the form's routines; without one the form set's
  // definition supplies them.
  if (definition == nullptr && owner != nullptr) definition = owner->GetFormDefinition();
  m_blocks.Open(status, owner, definition);
  m_evaluator.SetOwningContext(this);
  m_evaluator.Bind(owner, nullptr);
}

void zCalcScriptContext::GetRoutineResult(zCalcScriptValue* out) const {
  if (m_routineMode != 0) {
    out->CopyFrom(m_routineResult);
    return;
  }
  out->Release();
  (void)out->Allocate(1);  // one empty slot; a failed allocation leaves the value empty all the same
}

// --- records --------------------------------------------------------------------------------

std::unique_ptr<zfdKindedRecord> zCalcScriptContext::CreateRecord(std::uint8_t kind) {
  // The handlers called from EvaluateRecord static_cast their record without a check, so the type
  // made for a kind here must be the one its handler casts to. A new kind needs an entry in both
  // switches.
  switch (kind) {
    case 5:
    case 51: return zbs::New<zfdTwoTextTableItem>(nullptr, kind);
    case 100: return zbs::New<zfdWordRecord>(nullptr);
    case 103:
    case 105:
    case 107:
    case 110: return zbs::New<zfdPathListRecord>(nullptr, kind);
    case 108: return zbs::New<zfdTextTermRecord>(nullptr);
    case 109: return zbs::New<zfdKindOnlyRecord>(nullptr);
    default: return zCalcEvalContext::CreateRecord(kind);
  }
}

std::uint16_t zCalcScriptContext::EvaluateRecord(zbsStatus* status, zfdKindedRecord& record) {
  if (*status != 0) return zcalc::kRunError;
  // Kinds 5, 51, 108 and 109 answer 0 and report trouble through the status alone. MakeItem and
  // StartCollector can answer kRunItemReady, which tells NextItem that m_pending holds an item.
  switch (record.GetKind()) {
    case 3: return Return(status);
    case 5:
    case 51: Call(status, record); return 0;
    case 100: return MakeItem(status, record);
    case 103:
    case 105:
    case 107:
    case 110: return StartCollector(status, record);
    case 108: OpenGroup(status, record); return 0;
    case 109: CloseGroup(status); return 0;
    default: return zCalcEvalContext::EvaluateRecord(status, record);
  }
}

// --- routines -------------------------------------------------------------------------------

void zCalcScriptContext::Rebind(zbsStatus* status, zCalcEntry2606* frame, std::uint16_t offset) {
  // Finds the frame's block again from its descriptor, since a frame keeps no walker of its own
  // while a callee runs. Kind 1 is opened by index; otherwise the block is looked up by names,
  // with a flag telling kind 2, the plain routine, from kind 3, the diagnostic one.
  if (*status != 0) return;
  std::unique_ptr<zfdNamedEntryItem> owned;
  const zfdNamedEntryItem* entry = nullptr;
  const zCalcFrameDescriptor& descriptor = frame->GetDescriptor();
  if (descriptor.kind == 1) {
    entry = m_blocks.OpenBlockByIndex(status, descriptor.index);
  } else {
    owned = m_blocks.OpenBlockByNames(status, descriptor.kind == 2, descriptor.first, descriptor.second);
    entry = owned.get();
  }
  if (*status != 0) return;
  auto walker = zbs::New<zfdRecordWalker>(status);
  if (*status != 0) return;
  if (entry == nullptr || !entry->BindAtHeaderOffset(*walker)) {
    *status = zbs::kCorrupt;
    return;
  }
  Bind(std::move(walker), frame);
  // The fresh walker stands at the start of the records, so skipping the saved offset puts it just
  // where the caller stopped to make its call.
  SkipBytes(offset);
}

void zCalcScriptContext::PushFrame(zbsStatus* status, std::unique_ptr<zCalcEntry2606> frame,
                                   const zfdNamedEntryItem& entry) {
  // Callers fill the frame and come here without testing the status in between; this check is what
  // keeps a frame whose Enter or Reset failed off the stack.
  if (*status != 0) return;
  auto walker = zbs::New<zfdRecordWalker>(status);
  if (*status != 0) return;
  if (!entry.BindAtHeaderOffset(*walker)) {
    *status = zbs::kCorrupt;
    return;
  }
  // The raw pointer is taken before the frame moves into the vector. It stays good when the vector
  // grows, because only the unique_ptr changes place and not the frame it points to.
  zCalcEntry2606* raw = frame.get();
  zbs::Try(status, [&] { m_frames.push_back(Frame{std::move(frame), 0}); });
  if (*status != 0) return;
  Bind(std::move(walker), raw);
}

bool zCalcScriptContext::EnterByNames(zbsStatus* status, const zbsString& first, const zbsString& second,
                                      const zCalcFieldList* arguments, bool quiet) {
  if (*status != 0) return false;
  const char* a = first.GetText() != nullptr ? first.GetText() : "";
  const char* b = second.GetText() != nullptr ? second.GetText() : "";
  // Lookup results go into a local status, so that a miss in the first lookup does not stop the
  // second. The two not-found codes mean a miss; any other error is passed on and ends the search.
  zbsStatus st = 0;
  if (std::unique_ptr<zfdDiagRoutineEntry> named = m_blocks.FindBlock(&st, a, b)) {
    auto frame = zbs::New<zCalcEntry2607>(status);
    if (*status != 0) return false;
    frame->SetRoutineSource(&m_blocks);
    zCalcFrameDescriptor descriptor;
    // The descriptor kind, 3 here and 2 for the plain routine below, must agree with the test in
    // Rebind, or a return into this frame would look the block up in the wrong way.
    descriptor.SetByNames(3, first, second);
    frame->SetDescriptor(descriptor);
    frame->Enter(status, *named, arguments);
    PushFrame(status, std::move(frame), *named);
    return *status == 0;
  }
  if (st != 0 && st != zfd::kRoutineNotFound && st != zcalc::kBlockNameNotFound) {
    *status = st;
    return false;
  }
  st = 0;
  if (std::unique_ptr<zfdNamedEntryItem> plain = m_blocks.FindBlockAlt(&st, a, b)) {
    auto frame = zbs::New<zCalcEntry2606>(status);
    if (*status != 0) return false;
    frame->SetRoutineSource(&m_blocks);
    zCalcFrameDescriptor descriptor;
    descriptor.SetByNames(2, first, second);
    frame->SetDescriptor(descriptor);
    frame->Reset(status, *plain, arguments, nullptr);
    PushFrame(status, std::move(frame), *plain);
    return *status == 0;
  }
  if (st != 0 && st != zfd::kRoutineNotFound && st != zcalc::kBlockNameNotFound) {
    *status = st;
    return false;
  }
  // A call record passes quiet as false and fails on an unknown routine. NextItem passes true, so
  // an unknown name there gives null with the status still 0.
  if (!quiet) *status = zfd::kRoutineNotFound;
  return false;
}

void zCalcScriptContext::Call(zbsStatus* status, zfdKindedRecord& base) {
  auto& record = static_cast<zfdTwoTextTableItem&>(base);
  zCalcFieldList arguments;
  if ((*status = arguments.SetCount(record.GetCount())) != 0) return;
  record.StartWalk();
  // The arguments are evaluated while the caller's frame is still bound, so their terms see the
  // caller's values. A term list shorter than the record's count is treated as corrupt data.
  for (std::uint16_t i = 0; i < record.GetCount() && *status == 0; ++i) {
    zfdCodeTerm term;
    if (record.Next(term) == 0) {
      *status = zbs::kCorrupt;
      return;
    }
    zCalcScriptValue value;
    EvaluateCode(term, status, &value);
    arguments.SetAt(i, value);
  }
  zbsString first;
  zbsString second;
  if (*status == 0) *status = record.GetTexts(first, second);
  if (*status != 0) return;
  // A call without a code block name stays in the caller's code block.
  if (first.GetLength() == 0 && !m_frames.empty()) first = m_frames.back().frame->GetDescriptor().first;
  // The offset must be saved before EnterByNames, because PushFrame binds the context to the
  // callee's walker and the caller's read position is then lost. Return hands this value to
  // Rebind.
  if (!m_frames.empty()) m_frames.back().returnOffset = GetReadOffset();
  EnterByNames(status, first, second, &arguments, false);
}

std::uint16_t zCalcScriptContext::Return(zbsStatus* status) {
  // With one frame left there is no caller to go back to. In routine mode positional value 0 and
  // the first word are kept as the outcome and the run is finished; otherwise the base context
  // handles the return as an ordinary kind 3 record.
  if (m_frames.size() <= 1) {
    if (m_routineMode != 0 && !m_frames.empty()) {
      zCalcEntry2606* frame = m_frames.back().frame.get();
      frame->GetPositional(0, m_routineResult);
      m_routineWord = frame->GetFirstWord();
      return zcalc::kRunFinished;
    }
    return zCalcEvalContext::EvaluateRecord(status, *std::make_unique<zfdKindedRecord>(3));
  }
  // The callee's frame is moved out rather than destroyed with the pop, because its positional
  // value 0 is still to be read as the result.
  std::unique_ptr<zCalcEntry2606> done = std::move(m_frames.back().frame);
  m_frames.pop_back();
  zCalcScriptValue result;
  done->GetPositional(0, result);
  Frame& caller = m_frames.back();
  Rebind(status, caller.frame.get(), caller.returnOffset);
  if (*status != 0) return zcalc::kRunError;
  // The callee's result becomes the caller's routine result.
  caller.frame->SetPositional(0, result);
  caller.frame->SetResultFlag(1);
  return 0;
}

// --- items and collectors ------------------------------------------------------------------------

void zCalcScriptContext::Count(const ztfTreeNode* item) {
  // Each item is counted once, when NextItem answers it, in one of two counters that
  // GetStoredCount serves to the evaluator.
  if (CarriesQuestion(item)) {
    ++m_questionItems;
  } else {
    ++m_otherItems;
  }
}

void zCalcScriptContext::Group(zbsStatus* status, ztfTreeNode* item) {
  if (*status != 0 || m_start == nullptr) return;
  // The starting node's options pass to the item.
  auto* node = dynamic_cast<ztfItemNode*>(item);
  if (m_start->HasOption(ztfItemOption::kMarkItems)) item->SetMark(status, 1);
  // The question option passes only to an item that names a field to answer, and the first such
  // item also clears kOption0 and kOption1 on the starting node.
  if (node != nullptr && CarriesQuestion(item) && m_start->HasOption(ztfItemOption::kQuestion)) {
    node->SetOption(ztfItemOption::kQuestion, true);
    m_start->SetOption(ztfItemOption::kOption0 | ztfItemOption::kOption1, false);
  }
  if (node != nullptr && m_start->HasOption(ztfItemOption::kIncludeItems)) node->SetOption(ztfItemOption::kIncluded, true);
  if (*status != 0) return;
  // The innermost open group takes the item; with no group open it hangs directly under the
  // starting node.
  ztfTreeNode* parent = m_group != nullptr ? m_group : m_start;
  parent->AddChild(status, item);
}

std::uint16_t zCalcScriptContext::MakeItem(zbsStatus* status, zfdKindedRecord& base) {
  const auto& record = static_cast<const zfdWordRecord&>(base);
  // The parts of an item live in a diagnostic routine's frame. In a plain routine the frame is a
  // bare zCalcEntry2606, the cast gives null and the record is refused as a bad argument.
  auto* frame = m_frames.empty() ? nullptr : dynamic_cast<zCalcEntry2607*>(m_frames.back().frame.get());
  if (frame == nullptr || frame->GetTermPair() == nullptr) {
    *status = zbs::kBadArgument;
    return zcalc::kRunError;
  }
  // The condition first: an item whose condition fails is not made.
  if (zfdOptionalTermTable* conditions = frame->GetTermTable(); conditions != nullptr && conditions->GetCount() != 0) {
    zfdCodeTerm condition;
    // Only the first term of the table is evaluated. A missing or empty table, or one whose walk
    // yields no term, puts no condition on the item.
    conditions->StartWalk();
    if (conditions->Next(condition) != 0 && !EvaluateCondition(condition, status)) return 0;
    if (*status != 0) return zcalc::kRunError;
  }
  zCalcScriptValue textValue;
  zbsString text;
  if (const zfdCodeTerm* term = frame->GetTermPair()->GetFirst(); term != nullptr) {
    EvaluateCode(*term, status, &textValue);
    textValue.GetSlotText(status, 1, text);
  }
  std::uint32_t value = 0;
  if (const zfdCodeTerm* term = frame->GetTermPair()->GetSecond(); term != nullptr && *status == 0) {
    zCalcScriptValue v;
    EvaluateCode(*term, status, &v);
    value = static_cast<std::uint32_t>(v.GetSlotNumber(1));
  }
  // The field concerned.
  ztfForm* form = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (frame->GetPath() != nullptr && *status == 0) {
    ztfFieldReference reference(status, GetOwner());
    ResolveFieldBody(status, *frame->GetPath(), &reference);
    form = *status == 0 ? reference.Resolve(status) : nullptr;
    if (form != nullptr && *status == 0) {
      field = reference.GetFieldNumber(status);
      row = reference.GetRow();
    }
  }
  // The topic to go to and its copy numbers.
  std::vector<std::uint16_t> numbers;
  zbsString topic;
  bool hasTopic = false;
  if (zfdTwoTextTableItem* table = frame->GetTwoTextTable(); table != nullptr && *status == 0) {
    if ((*status = table->GetFirstText(topic)) != 0) return zcalc::kRunError;
    hasTopic = topic.GetLength() != 0;
    table->StartWalk();
    for (std::uint16_t i = 0; i < table->GetCount() && *status == 0; ++i) {
      zfdCodeTerm term;
      // A list that ends early just gives fewer copy numbers here, whereas Call treats a short
      // argument list as corrupt.
      if (table->Next(term) == 0) break;
      zCalcScriptValue n;
      EvaluateCode(term, status, &n);
      zbs::Try(status, [&] { numbers.push_back(static_cast<std::uint16_t>(n.GetSlotNumber(1))); });
    }
  }
  if (*status != 0) return zcalc::kRunError;
  auto texts = zbs::New<ztfObjectList>(status);
  if (*status != 0) return zcalc::kRunError;
  texts->SetFormSet(GetOwner());
  texts->AppendText(status, text, false, false, false);
  std::unique_ptr<zinDisplayText> item;
  if (m_maker != nullptr && form != nullptr && *status == 0) item = m_maker->MakeItem(status, form->GetNameKey());
  if (*status != 0) return zcalc::kRunError;
  const std::uint16_t describing = m_start != nullptr && m_start->GetKind() == kDescribingNodeKind ? 1 : 0;
  // Two results are kept apart: status receives a failed allocation from New, while made receives
  // what the node's constructor reports. Both must be good before the node is used.
  zbsStatus made = 0;
  auto node = zbs::New<zCalcNode2602>(status, &made, StartingBlock(m_start), record.GetNumber(), GetOwner(),
                                      form != nullptr ? form->GetSerial() : ztfLocatorNode::kNoKey, field, row,
                                      std::move(texts), std::move(item), hasTopic ? &topic : nullptr,
                                      std::move(numbers), value, describing);
  if (!node) return zcalc::kRunError;
  if (made != 0) {
    *status = made;
    return zcalc::kRunError;
  }
  // An earlier item that nobody fetched is freed here if the context still owns it, before its
  // pointer is overwritten.
  ClearPending();
  if (m_start != nullptr) {
    Group(status, node.get());
    if (*status != 0) return zcalc::kRunError;
    // Once Group has succeeded the parent node owns the item, so the unique_ptr lets go and
    // m_pendingOwned stays false. Had Group failed, the unique_ptr would still delete the node.
    m_pending = node.release();
  } else {
    m_pending = node.release();
    m_pendingOwned = true;
  }
  return zcalc::kRunItemReady;
}

std::uint16_t zCalcScriptContext::StartCollector(zbsStatus* status, zfdKindedRecord& base) {
  auto& record = static_cast<zfdPathListRecord&>(base);
  std::uint16_t kind = 0;
  switch (record.GetKind()) {
    case 103: kind = zcalc::kEntryCollector; break;
    case 105: kind = zcalc::kFlaggedValueCollector; break;
    case 107: kind = zcalc::kEntryRuleCollector; break;
    default: kind = zcalc::kEmptyCollector; break;
  }
  // Record 107 is passed over without an error when the list is not wanted, and the routine
  // carries on with its next record.
  if (kind == zcalc::kEntryRuleCollector && !RecordListWanted(status)) return *status != 0 ? zcalc::kRunError : 0;
  zCalcReferenceList references;
  // Prepare bound the evaluator without a source. The paths are resolved against the code being
  // run now, so the present source is bound first.
  m_evaluator.Bind(GetOwner(), GetSource());
  for (std::uint16_t i = 0; i < record.GetCount() && *status == 0; ++i) {
    zfdTermTableBody path;
    if ((*status = record.BindPath(i, path)) != 0) break;
    auto reference = zbs::New<ztfFormReference>(status, status, GetOwner());
    if (*status != 0) break;
    BuildFormReference(status, m_evaluator, path, reference.get(), false);
    zbs::Try(status, [&] { references.push_back(std::move(reference)); });
  }
  if (*status != 0) return zcalc::kRunError;
  m_collector = zCalcReviewCollector::Create(status, kind, m_entries, m_maker, m_texts);
  if (*status != 0) return zcalc::kRunError;
  m_collector->Collect(status, GetOwner(), StartingBlock(m_start), &references);
  if (*status != 0) return zcalc::kRunError;
  // Only the first result is taken now; the others wait in m_collector, and NextItem fetches them
  // before it runs more code. For three results, the first comes through m_pending and the other
  // two straight from NextResult.
  ztfTreeNode* first = NextResult(status);
  if (*status != 0) return zcalc::kRunError;
  // When nothing was found, NextResult has already dropped the collector, and 0 lets the routine
  // go on.
  if (first == nullptr) return 0;
  ClearPending();
  m_pending = first;
  m_pendingOwned = m_start == nullptr;
  return zcalc::kRunItemReady;
}

bool zCalcScriptContext::RecordListWanted(zbsStatus* status) {
  ztfFormSetBase* owner = GetOwner();
  zfdFormDefSet* definition = owner != nullptr ? owner->GetFormDefinition() : nullptr;
  if (definition == nullptr) return false;
  zfdKeyPairBlock4180 names(definition);
  const zbsStatus opened = names.Open();
  // A definition without this block, or with an empty one, is a normal case and means the list is
  // not wanted; other errors are reported.
  if (opened == zfd::kNoBlock || opened == zfd::kNoData) return false;
  if (opened != 0) {
    *status = opened;
    return false;
  }
  zbsId8 formKey;
  zbsId8 fieldKey;
  names.GetKeys(&formKey, &fieldKey);
  (void)names.Close();  // the keys are copied out
  ztfForm* form = ztfForm::AsForm(owner->FindFormByName(formKey));
  if (form == nullptr) return false;
  // The form is locked only around the field lookup, so each path after a successful lock must
  // reach the Unlock below.
  if ((*status = form->Lock()) != 0) return false;
  zbsStatus lookup = 0;
  const bool has = form->FindField(&lookup, fieldKey, 0, false) != nullptr;
  (void)form->Unlock();  // pairs the lock above
  return has;
}

ztfTreeNode* zCalcScriptContext::NextResult(zbsStatus* status) {
  // Loops because a result can be dropped: a condition node that evaluates to false is deleted at
  // the end of its pass and the next one is tried. Results of other types pass untested. An
  // exhausted collector is released, so later calls answer null at once.
  while (*status == 0 && m_collector) {
    std::unique_ptr<ztfTreeNode> node = m_collector->TakeNext(status);
    if (*status != 0) return nullptr;
    if (!node) {
      m_collector.reset();
      return nullptr;
    }
    if (auto* condition = dynamic_cast<ztfConditionNode*>(node.get()); condition != nullptr) {
      if (!condition->Evaluate(status, false)) {
        if (*status != 0) return nullptr;
        continue;
      }
    }
    if (m_start == nullptr) return node.release();
    // After grouping, the pointer handed out is only a view of a node its parent owns; without a
    // starting node, ownership goes to the caller.
    Group(status, node.get());
    if (*status != 0) return nullptr;
    return node.release();
  }
  return nullptr;
}

void zCalcScriptContext::OpenGroup(zbsStatus* status, zfdKindedRecord& base) {
  // Groups exist only under a starting node. In a routine started by name this record does
  // nothing, and its items come out ungrouped.
  if (m_start == nullptr) return;
  auto& record = static_cast<zfdTextTermRecord&>(base);
  zbsString name;
  if (const zfdTextTermBody* text = record.GetTextBody(); text != nullptr) {
    if ((*status = text->GetText().AssignTo(name)) != 0) return;
  }
  std::uint16_t number = 0;
  if (const zfdCodeTerm* term = record.GetTerm(); term != nullptr) {
    zCalcScriptValue value;
    EvaluateCode(*term, status, &value);
    if (*status != 0) return;
    number = static_cast<std::uint16_t>(value.GetSlotNumber(1));
  }
  zbsStatus made = 0;
  auto group = zbs::New<zCalcNode2604>(status, &made, StartingBlock(m_start), name, number);
  if (!group) return;
  if (made != 0) {
    *status = made;
    return;
  }
  // A group opened inside another becomes its child, so groups nest to the depth the records give.
  ztfTreeNode* parent = m_group != nullptr ? m_group : m_start;
  parent->AddChild(status, group.get());
  if (*status != 0) return;
  // The parent node owns the group from here on; m_group is only a pointer to where new items go.
  m_group = group.release();
}

void zCalcScriptContext::CloseGroup(zbsStatus* status) {
  if (m_start == nullptr || m_group == nullptr) return;
  ztfTreeNode* group = m_group;
  ztfTreeNode* parent = group->GetParentNode();
  // A group that received no items is taken out of its parent and deleted, so no empty heading
  // stays in the tree. The parent pointer was fetched first because the group may be gone
  // afterwards.
  if (group->GetChildCount() == 0 && parent != nullptr) {
    parent->RemoveChild(status, group);
    if (*status != 0) return;
    delete group;
  }
  // Steps out one level. With a condition node as start and group B inside group A, closing B
  // makes A current again; closing A finds a parent that is no group, so m_group becomes null and
  // items hang under m_start.
  m_group = dynamic_cast<zCalcNode2604*>(parent);
}

// --- the routine's items ----------------------------------------------------------------------------

ztfTreeNode* zCalcScriptContext::NextItem(zbsStatus* status, const char* first, const char* second,
                                          const zCalcFieldList* arguments) {
  if (*status != 0) return nullptr;
  // Clearing also forgets any starting node, so the items of a routine started by name are never
  // grouped.
  Clear();
  zbsString a;
  zbsString b;
  if ((*status = a.SetText(first != nullptr ? first : "")) != 0) return nullptr;
  if ((*status = b.SetText(second != nullptr ? second : "")) != 0) return nullptr;
  if (!EnterByNames(status, a, b, arguments, true)) return nullptr;
  m_running = 1;
  return NextItem(status);
}

ztfTreeNode* zCalcScriptContext::NextItem(zbsStatus* status) {
  if (*status != 0) return nullptr;
  ztfTreeNode* answer = NextResult(status);
  // More code is run only when the collector has nothing left and the routine has not ended.
  if (answer == nullptr && *status == 0 && m_running != 0) {
    ClearPending();
    std::uint8_t kind = 0;
    const std::uint16_t result = Run(status, &kind);
    if (result == zcalc::kRunItemReady && m_pending != nullptr) {
      answer = m_pending;
      // Ownership passes to the caller here; leaving the pointer set would let the next
      // ClearPending delete an item already handed out.
      m_pending = nullptr;
      m_pendingOwned = false;
    }
  }
  if (answer == nullptr) {
    // A null answer, whether from the routine's end or from an error, stops the run for good; only
    // a new start sets m_running again.
    m_running = 0;
  } else {
    Count(answer);
  }
  return answer;
}

void zCalcScriptContext::StartNode(zbsStatus* status, ztfItemNode* node) {
  if (*status != 0) return;
  Clear();
  const std::uint16_t block = StartingBlock(node);
  const zfdNamedEntryItem* entry = m_blocks.OpenBlockByIndex(status, block);
  if (*status != 0) return;
  if (entry == nullptr) {
    *status = zfd::kRoutineNotFound;
    return;
  }
  auto frame = zbs::New<zCalcEntry2608>(status);
  if (*status != 0) return;
  frame->SetRoutineSource(&m_blocks);
  zCalcFrameDescriptor descriptor;
  descriptor.SetByIndex(block);
  frame->SetDescriptor(descriptor);
  zCalcFieldList none;
  frame->Enter(status, *entry, &none);
  PushFrame(status, std::move(frame), *entry);
  if (*status != 0) return;
  // Set only after every step has succeeded, and after Clear, which would wipe it. The pointer is
  // not owned, so the node must outlive the run.
  m_start = node;
  m_running = 1;
}

// --- count functions ----------------------------------------------------------------------------------

bool zCalcScriptContext::CountNodeLocators(std::uint16_t state, std::uint16_t* count) {
  // Only a start that is a condition node has marks to count; false tells the evaluator there is
  // no such node.
  auto* node = dynamic_cast<ztfConditionNode*>(m_start);
  if (node == nullptr) return false;
  *count = node->CountMarked(state);
  return true;
}

bool zCalcScriptContext::IsNodeFlagged(std::uint16_t first, std::uint16_t second) {
  const auto* node = dynamic_cast<const ztfConditionNode*>(m_start);
  return node != nullptr && node->IsFlagged(first, second != 0);
}

zbsStatus zCalcScriptContext::CountReviewEntries(std::uint16_t kind, ztfForm* form, std::uint16_t* count) {
  *count = 0;
  zbsStatus status = 0;
  // A collector of its own is used, so a count asked for in the middle of a routine does not
  // disturb the results still waiting in m_collector.
  std::unique_ptr<zCalcReviewCollector> collector =
      zCalcReviewCollector::Create(&status, kind, m_entries, m_maker, m_texts);
  if (status != 0) return status;
  collector->CollectOne(&status, form, zcalc::kCountCode);
  if (status != 0) return status;
  // The count is capped instead of wrapping: 70000 pending entries are reported as 65535, where a
  // bare cast would give 4464.
  const std::size_t n = collector->GetPendingCount();
  *count = static_cast<std::uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  return 0;
}

// --- condition nodes ------------------------------------------------------------------------------------

namespace {

// The script of a condition node: a script context started at the node.
class zCalcConditionScript : public ztfConditionScript {
 public:
  zCalcConditionScript(zCalcEntryTable* entries, zCalcItemMaker* maker, zbsObject* place)
      : m_entries(entries), m_maker(maker), m_place(place) {}

  // The place may be a form set or a form. A form brings both its set and its own definition; for
  // a form set the definition stays null and the context falls back on the set's.
  void Prepare(zbsStatus* status, ztfConditionNode* node) override {
    if (*status != 0) return;
    ztfFormSetBase* owner = dynamic_cast<ztfFormSetBase*>(m_place);
    zfdFormDefBase* definition = nullptr;
    if (auto* form = dynamic_cast<ztfForm*>(m_place); form != nullptr) {
      owner = form->GetFormSet();
      definition = form->GetDefinition();
    }
    if (owner == nullptr) {
      *status = ztf::kNoScriptContext;
      return;
    }
    m_context.Prepare(status, owner, definition, m_entries, m_maker, 0);
    // StartNode has to follow Prepare, which opens the blocks it searches. If Prepare failed,
    // StartNode sees the status and returns.
    m_context.StartNode(status, node);
  }
  // Condition scripts bypass NextItem, the only place that counts items, so the context's two
  // counters stay at the zero Prepare gave them.
  ztfTreeNode* NextPending(zbsStatus* status) override { return m_context.NextResult(status); }
  std::uint8_t RunStep(zbsStatus* status) override {
    std::uint8_t kind = 0;
    const std::uint16_t result = m_context.Run(status, &kind);
    // A yielded item already hangs under the node.
    return static_cast<std::uint8_t>(result);
  }

 private:
  zCalcScriptContext m_context;
  zCalcEntryTable* m_entries;
  zCalcItemMaker* m_maker;
  zbsObject* m_place;
};

}  // namespace

void zCalcInstallConditionScripts(zCalcEntryTable* entries, zCalcItemMaker* maker, bool remove) {
  if (remove) {
    ztfConditionNode::SetScriptFactory(nullptr);
    return;
  }
  // The factory holds plain copies of both pointers and passes them to each script it makes, so
  // the entry table and the maker must live until the factory is removed and the last script is
  // gone.
  ztfConditionNode::SetScriptFactory([entries, maker](zbsStatus* status, const ztfConditionItem*, zbsObject* first,
                                                      zbsObject*) -> std::unique_ptr<ztfConditionScript> {
    auto script = zbs::New<zCalcConditionScript>(status, entries, maker, first);
    return script;
  });
}
