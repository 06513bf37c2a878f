/*
 * Steps through interview questions, keeps the answers given on the way, and stores and restores
 * that state as text lines. zinItemSet holds the answers and an index that is -1 when none is
 * current; its stepping relies on the virtual calls that make an answer and return to one.
 * zinAnswerItemSet runs an item manager from a start locator through an interview tree, while
 * zinActionItemSet shows one page built from a list of actions. Read and Write have to keep the
 * same line order. Answers are read after the set, because reading the set clears them.
 */
#include "interview/zinItemSet.h"

#include <cstring>
#include <new>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/status.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinInterviewNode.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinNodeItemPosition.h"
#include "interview/zinNodeLocator.h"
#include "interview/zinTextItems.h"
#include "interview/ztfItemGroup.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/base/ztfStreamBuffer.h"

namespace {

// A character item (the style, the screen mode, a kind) and its line end.
void PutCharLine(zbsStream* stream, std::uint8_t c) {
  stream->PutByte(c);
  stream->PutByte(10);
}

// Returns false with a status when no character arrived. The stream's own status is preferred; a
// missing character that the stream does not report as an error becomes kReadFailed. SkipLine then
// passes over the line end that PutCharLine wrote.
bool GetCharLine(zbsStatus* status, zbsStream* stream, std::uint8_t* c) {
  if (*status != 0) return false;
  stream->GetChar(c);
  if (!stream->LastGetDelivered()) {
    *status = stream->GetStatus() != 0 ? stream->GetStatus() : zbs::kReadFailed;
    return false;
  }
  stream->SkipLine();
  return true;
}

// 1 and the field reference's text form, or 0.
void WriteReference(zbsStatus* status, zbsStream* stream, ztfFieldReference* reference) {
  if (*status != 0) return;
  zin::PutNumberLine(stream, reference != nullptr ? 1 : 0);
  if (reference != nullptr) reference->WriteText(status, stream);
}

// Null has two meanings: a stored flag of 0, with the status still clear, or a failure, with the
// status set. Callers have to look at the status, not only at the pointer.
std::unique_ptr<ztfFieldReference> ReadReference(zbsStatus* status, zbsStream* stream, ztfFormSetBase* formSet) {
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &flag) || flag == 0) return nullptr;
  std::unique_ptr<ztfFieldReference> reference = zbs::New<ztfFieldReference>(status, status, formSet);
  if (*status != 0) return nullptr;
  reference->ReadText(status, stream);
  if (*status != 0) return nullptr;
  // The key is a run of kSize bytes without a line end of its own, followed by the row as a number
  // line. The extra zero byte ends the buffer as a string. A blank key stands for a reference
  // without a field, so SetField is not called for it.
  char key[zbsId8::kSize + 1] = {};
  for (std::size_t i = 0; i < zbsId8::kSize; ++i) key[i] = static_cast<char>(stream->GetByte());
  std::uint16_t row = 0;
  if (!zin::GetNumberLine(status, stream, &row)) return nullptr;
  const zbsId8 field(key);
  if (!field.IsBlank()) *status = reference->SetField(field, row);
  return *status == 0 ? std::move(reference) : nullptr;
}

std::unique_ptr<ztfFieldReference> CopyReference(zbsStatus* status, const ztfFieldReference* reference) {
  if (*status != 0 || reference == nullptr) return nullptr;
  return zbs::New<ztfFieldReference>(status, *reference);
}

// Two missing references are equal, and a missing one differs from a present one. Two present ones
// have to agree in text, field key and row.
bool SameReference(const ztfFieldReference* a, const ztfFieldReference* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a->GetText(), b->GetText()) == 0 && a->GetFieldKey() == b->GetFieldKey() &&
         a->GetRow() == b->GetRow();
}

// A missing list, a list that cannot be composed and one without text all give the empty string,
// so zinActionList::SameOwn takes them as equal.
std::string ListText(const ztfObjectList* list) {
  zbsString text;
  if (list == nullptr || list->ComposeText(text) != 0 || text.GetText() == nullptr) return std::string();
  return text.GetText();
}

// A missing list is written as an empty one, so the format needs no flag for it. ReadList then
// gives back a list object and not null.
void WriteList(zbsStatus* status, zbsStream* stream, const ztfObjectList* list) {
  if (*status != 0) return;
  if (list == nullptr) {
    ztfObjectList empty;
    *status = empty.WriteText(stream);
    return;
  }
  *status = list->WriteText(stream);
}

std::unique_ptr<ztfObjectList> ReadList(zbsStatus* status, zbsStream* stream, ztfFormSetBase* formSet) {
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(status);
  if (*status != 0) return nullptr;
  *status = list->ReadText(stream, formSet);
  return *status == 0 ? std::move(list) : nullptr;
}

}  // namespace

// --- actions -----------------------------------------------------------------------------------

zinAction::zinAction(std::uint16_t kind) : m_kind(kind) {}
zinAction::~zinAction() = default;

// Keeps a copy, so the caller's reference need not outlive the action. A null reference clears the
// one held.
void zinAction::SetFieldReference(zbsStatus* status, const ztfFieldReference* reference) {
  if (*status != 0) return;
  m_reference = CopyReference(status, reference);
}

// The kind has to be compared before SameOwn is called, because the overrides cast other to their
// own class without a check. zinNewAction ties each kind to one class, so equal kinds make the
// cast fit.
bool zinAction::IsEqual(const zinAction& other) const {
  return m_kind == other.m_kind && m_placement == other.m_placement &&
         SameReference(m_reference.get(), other.m_reference.get()) && SameOwn(other);
}

void zinAction::WriteBase(zbsStatus* status, zbsStream* stream) const {
  WriteReference(status, stream, m_reference.get());
  if (*status != 0) return;
  zin::PutNumberLine(stream, static_cast<std::uint16_t>(m_placement));
  *status = stream->GetStatus();
}

// The members are assigned only after the placement line has been read, so a failure there leaves
// the old reference and placement.
void zinAction::ReadBase(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  std::unique_ptr<ztfFieldReference> reference = ReadReference(status, stream, formSet);
  std::uint16_t placement = 0;
  if (!zin::GetNumberLine(status, stream, &placement)) return;
  m_reference = std::move(reference);
  m_placement = placement;
}

void zinAction::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  ReadBase(status, formSet, stream);
}

void zinAction::Write(zbsStatus* status, zbsStream* stream) const { WriteBase(status, stream); }

zinActionList::zinActionList(std::uint16_t kind, std::unique_ptr<ztfObjectList> list, std::uint16_t number,
                             std::uint8_t style)
    : zinActionStyle(kind, style), m_list(std::move(list)), m_number(number) {}

zinActionList::~zinActionList() = default;

bool zinActionList::SameOwn(const zinAction& other) const {
  const auto& o = static_cast<const zinActionList&>(other);
  return zinActionStyle::SameOwn(other) && m_number == o.m_number && ListText(m_list.get()) == ListText(o.m_list.get());
}

// Writes the list first, then the number, then the style and the base lines. The number line
// exists for kind 2 only. Read makes the same test, and one line more or less would shift
// everything after it.
void zinActionList::Write(zbsStatus* status, zbsStream* stream) const {
  WriteList(status, stream, m_list.get());
  if (*status != 0) return;
  if (GetKind() == 2) zin::PutNumberLine(stream, m_number);
  zinActionStyle::Write(status, stream);
}

void zinActionList::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  std::unique_ptr<ztfObjectList> list = ReadList(status, stream, formSet);
  std::uint16_t number = 0;
  // Kind 5 has no number line, so its number becomes 0.
  if (GetKind() == 2 && !zin::GetNumberLine(status, stream, &number)) return;
  if (*status != 0) return;
  m_list = std::move(list);
  m_number = number;
  zinActionStyle::Read(status, formSet, stream);
}

// The placement is fixed at 3 here, which is why AddAction3 takes none. A later Read replaces it
// with the stored value.
zinAction3::zinAction3(const std::string& caption, std::uint8_t style)
    : zinActionStyle(3, style), m_caption(caption) {
  SetPlacement(3);
}

bool zinAction3::SameOwn(const zinAction& other) const {
  const auto& o = static_cast<const zinAction3&>(other);
  return zinActionStyle::SameOwn(other) && m_caption == o.m_caption;
}

void zinAction3::Write(zbsStatus* status, zbsStream* stream) const {
  zin::WriteStateText(status, stream, m_caption);
  zinActionStyle::Write(status, stream);
}

void zinAction3::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  std::string caption;
  if (!zin::ReadStateText(status, stream, &caption)) return;
  m_caption.swap(caption);
  zinActionStyle::Read(status, formSet, stream);
}

bool zinActionStyle::SameOwn(const zinAction& other) const {
  return m_style == static_cast<const zinActionStyle&>(other).m_style;
}

// The common tail of the list, caption and text actions: they write their own lines first and then
// call this for the style character, the reference and the placement. Read follows the same order.
void zinActionStyle::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  PutCharLine(stream, m_style);
  WriteBase(status, stream);
}

void zinActionStyle::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  if (!GetCharLine(status, stream, &m_style)) return;
  ReadBase(status, formSet, stream);
}

zinAction8::zinAction8(std::unique_ptr<std::vector<std::string>> texts, std::uint8_t style)
    : zinActionStyle(8, style), m_texts(std::move(texts)) {}

bool zinAction8::SameOwn(const zinAction& other) const {
  const auto& o = static_cast<const zinAction8&>(other);
  if (!zinActionStyle::SameOwn(other) || (m_texts == nullptr) != (o.m_texts == nullptr)) return false;
  return m_texts == nullptr || *m_texts == *o.m_texts;
}

void zinAction8::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_texts ? 1 : 0);
  if (m_texts) {
    zin::PutNumberLine(stream, static_cast<std::uint16_t>(m_texts->size()));
    for (const std::string& text : *m_texts) zin::WriteStateText(status, stream, text);
  }
  zinActionStyle::Write(status, stream);
}

void zinAction8::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &flag)) return;
  std::unique_ptr<std::vector<std::string>> texts;
  if (flag != 0) {
    std::uint16_t count = 0;
    if (!zin::GetNumberLine(status, stream, &count)) return;
    texts = zbs::New<std::vector<std::string>>(status);
    // The status test also covers a failed allocation of the vector: the loop body is then not
    // entered and the null pointer is not used.
    for (std::uint16_t i = 0; i < count && *status == 0; ++i) {
      std::string text;
      if (!zin::ReadStateText(status, stream, &text)) return;
      zbs::Try(status, [&] {
        texts->push_back(std::move(text));
      });
    }
  }
  if (*status != 0) return;
  m_texts = std::move(texts);
  zinActionStyle::Read(status, formSet, stream);
}

bool zinAction9::SameOwn(const zinAction& other) const {
  return m_number == static_cast<const zinAction9&>(other).m_number;
}

// The number stands where kinds 2 to 8 write their style character; this action has no style to
// store.
void zinAction9::Write(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_number);
  WriteBase(status, stream);
}

void zinAction9::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  if (!zin::GetNumberLine(status, stream, &m_number)) return;
  ReadBase(status, formSet, stream);
}

// Makes an empty action for Read to fill. A kind outside 2 to 9 gives null without a status, so
// the caller can tell it from a failed allocation by the status.
std::unique_ptr<zinAction> zinNewAction(zbsStatus* status, std::uint16_t kind) {
  if (*status != 0) return nullptr;
  switch (kind) {
    case 2:
    case 5: return zbs::New<zinActionList>(status, kind, nullptr, std::uint16_t{0}, std::uint8_t{0});
    case 3: return zbs::New<zinAction3>(status, std::string(), std::uint8_t{0});
    case 4:
    case 6:
    case 7: return zbs::New<zinActionStyle>(status, kind, std::uint8_t{0});
    case 8: return zbs::New<zinAction8>(status, nullptr, std::uint8_t{0});
    case 9: return zbs::New<zinAction9>(status, std::uint16_t{0});
    default: return nullptr;
  }
}

// --- zinItemSet -------------------------------------------------------------------------------

zinItemSet::zinItemSet() = default;
zinItemSet::~zinItemSet() = default;

// Only the position goes back. The answers stay, so AddAnswer can carry their texts over when the
// same steps are taken again.
int zinItemSet::Reset(zbsStatus*) {
  m_index = -1;
  return 1;
}

zinAnswer* zinItemSet::GetCurrentAnswer() const {
  return m_index >= 0 ? GetAnswerAt(static_cast<std::uint16_t>(m_index)) : nullptr;
}

// Keeps the index on the same answer when an earlier one goes, and moves it to the previous answer
// when the current one goes. At index 3, removing 1 gives 2, removing 3 also gives 2, and removing
// 5 leaves 3. Removing 0 at index 0 gives -1.
void zinItemSet::RemoveAnswerAt(std::uint16_t i) {
  if (i >= m_answers.size()) return;
  m_answers.erase(m_answers.begin() + i);
  if (m_index >= static_cast<std::int16_t>(i)) --m_index;
}

void zinItemSet::RemoveFirstAnswer() {
  if (m_answers.empty()) return;
  m_answers.erase(m_answers.begin());
  --m_index;
}

// Keeps the answers from 0 to the index: at index 2 of five answers three remain, and at -1 none.
void zinItemSet::TrimAfterCurrent() {
  const std::size_t keep = m_index < 0 ? 0 : static_cast<std::size_t>(m_index) + 1;
  while (m_answers.size() > keep) m_answers.pop_back();
}

// Puts a new answer at the current index. An answer already there is replaced but hands on its
// text, so a step repeated after going back still has what was entered. With no answer at the
// index, the new one goes to the end.
void zinItemSet::AddAnswer(zbsStatus* status) {
  if (*status != 0) return;
  std::unique_ptr<zinAnswer> answer = NewAnswer(status);
  if (*status != 0) return;
  if (!answer) {
    *status = zbs::kNoMemory;
    return;
  }
  if (m_index >= 0 && static_cast<std::size_t>(m_index) < m_answers.size()) {
    answer->SetText(m_answers[m_index]->GetText());
    m_answers[m_index] = std::move(answer);
    return;
  }
  zbs::Try(status, [&] {
    m_answers.push_back(std::move(answer));
  });
}

// Moves only from -1 to 0. At a later index it renews the current answer in place, unlike
// StepAndAdd.
void zinItemSet::AdvanceAndAdd(zbsStatus* status) {
  if (m_index < 0) m_index = 0;
  AddAnswer(status);
}

// The step comes first, so AddAnswer works on the next place. With two answers and index 1 it
// appends number 2; with index 0 it replaces number 1 and keeps that answer's text.
void zinItemSet::StepAndAdd(zbsStatus* status) {
  ++m_index;
  AddAnswer(status);
}

// Begins with the current answer and goes back until one can be restored. kNoSavedState means only
// that this answer cannot be used, so it is cleared and the one before is tried; success or
// another status ends the search. If none can be restored, the index ends at -1 with a clear
// status.
void zinItemSet::StepBack(zbsStatus* status) {
  while (*status == 0 && m_index >= 0) {
    zinAnswer* answer = GetCurrentAnswer();
    if (answer == nullptr) {
      --m_index;
      continue;
    }
    GoToAnswer(status, *answer);
    if (*status != zin::kNoSavedState) return;
    *status = 0;
    --m_index;
  }
}

// Works like StepBack but begins with the answer before the current one and does not go below
// index 0. From index 3, with no saved state at 2, it goes on to 1. At index 0 or -1 nothing
// happens.
void zinItemSet::StepBackOne(zbsStatus* status) {
  while (*status == 0 && m_index > 0) {
    --m_index;
    zinAnswer* answer = GetCurrentAnswer();
    if (answer == nullptr) continue;
    GoToAnswer(status, *answer);
    if (*status != zin::kNoSavedState) return;
    *status = 0;
  }
}

// Without a next answer the result is 1; otherwise IsAtAnswer compares the next answer with the
// place where the set stands now.
int zinItemSet::IsNextAnswerHere() {
  if (m_index < 0 || static_cast<std::size_t>(m_index) + 1 >= m_answers.size()) return 1;
  return IsAtAnswer(*m_answers[m_index + 1]);
}

// Returns 1 only when an initialized answer gets a different text. The comparison has to come
// before SetText, which replaces the old text.
int zinItemSet::SetCurrentAnswerText(const std::string& text) {
  zinAnswer* answer = GetCurrentAnswer();
  if (answer == nullptr) return 0;
  const int changed = answer->IsInitialized() && answer->GetText() != text ? 1 : 0;
  answer->SetText(text);
  return changed;
}

std::string zinItemSet::GetCurrentAnswerText() const {
  const zinAnswer* answer = GetCurrentAnswer();
  return answer != nullptr ? answer->GetText() : std::string();
}

std::string zinItemSet::GetLastAnswerText() const {
  return m_answers.empty() ? std::string() : m_answers.back()->GetText();
}

void zinItemSet::ForgetAllStates() {
  for (auto& answer : m_answers) answer->ForgetState();
}

// At index 1 of four answers the states of 2 and 3 are dropped; at -1 the states of all are.
void zinItemSet::ForgetStatesAfterCurrent() {
  for (std::size_t i = m_index < 0 ? 0 : static_cast<std::size_t>(m_index) + 1; i < m_answers.size(); ++i)
    m_answers[i]->ForgetState();
}

void zinItemSet::Clear() {
  m_answers.clear();
  m_index = -1;
  m_kind = 0;
}

void zinItemSet::WriteKind(zbsStatus* status, zbsStream* stream) const {
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_kind);
  *status = stream->GetStatus();
}

// Clears the set before reading, so answers restored earlier would be lost. ReadAnswers therefore
// has to follow Read.
void zinItemSet::ReadKind(zbsStatus* status, zbsStream* stream) {
  Clear();
  std::uint16_t kind = 0;
  if (zin::GetNumberLine(status, stream, &kind)) m_kind = static_cast<std::uint8_t>(kind);
}

int zinItemSet::Read(zbsStatus* status, ztfFormSetBase*, zbsStream* stream) {
  ReadKind(status, stream);
  return *status == 0 ? 1 : 0;
}

void zinItemSet::Write(zbsStatus* status, zbsStream* stream) { WriteKind(status, stream); }

// Null without a status means that this set makes no answers of that class; ReadAnswers turns it
// into kBadObjectTag. zinAnswerItemSet extends this with class 1405.
std::unique_ptr<zinAnswer> zinItemSet::MakeAnswer(zbsStatus* status, std::uint16_t classId) {
  if (classId == zinAnswer1404::kClassId) return zbs::New<zinAnswer1404>(status);
  return nullptr;
}

void zinItemSet::WriteAnswers(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return;
  // An index of -1 is written as 65535, and the cast to a signed 16-bit value in ReadAnswers turns
  // it back into -1.
  zin::PutNumberLine(stream, static_cast<std::uint16_t>(m_index));
  zin::PutNumberLine(stream, GetCount());
  for (const auto& answer : m_answers) {
    zin::PutNumberLine(stream, answer->GetTypeId());
    answer->Write(status, stream);
    if (*status != 0) return;
  }
  *status = stream->GetStatus();
}

// Returns 1 when at least one answer could be used or none was stored. The result is 0 after a
// failure and also when every stored answer was dropped; only the status tells these two apart.
int zinItemSet::ReadAnswers(zbsStatus* status, zbsStream* stream) {
  if (*status != 0) return 0;
  m_answers.clear();
  std::uint16_t index = 0;
  std::uint16_t count = 0;
  if (!zin::GetNumberLine(status, stream, &index) || !zin::GetNumberLine(status, stream, &count)) return 0;
  m_index = static_cast<std::int16_t>(index);
  std::uint16_t dropped = 0;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t classId = 0;
    if (!zin::GetNumberLine(status, stream, &classId)) return 0;
    if (classId != zinAnswer1404::kClassId && classId != zinAnswer1405::kClassId) {
      *status = ztf::kBadObjectTag;
      return 0;
    }
    std::unique_ptr<zinAnswer> answer = MakeAnswer(status, classId);
    if (*status != 0) return 0;
    if (!answer) {
      *status = ztf::kBadObjectTag;
      return 0;
    }
    const int usable = answer->Read(status, stream);
    if (*status != 0) return 0;
    // An answer that was read without an error but cannot be used is left out, and the loop goes
    // on with the next class id.
    if (usable == 0) {
      ++dropped;
      continue;
    }
    zbs::Try(status, [&] {
      m_answers.push_back(std::move(answer));
    });
    if (*status != 0) return 0;
  }
  // Dropped answers shorten the list, so an index past its end moves back by their number. With
  // five stored, index 4 and two dropped, three remain and 4 becomes 2.
  if (dropped != 0 && m_index >= static_cast<std::int16_t>(m_answers.size())) {
    m_index = static_cast<std::int16_t>(m_index - dropped);
    if (m_index < -1) m_index = -1;
  }
  // Bounds an index that still lies past the end: 7 with three answers becomes 2, and 0 with an
  // empty list becomes -1.
  if (m_index >= static_cast<std::int16_t>(m_answers.size())) m_index = static_cast<std::int16_t>(m_answers.size()) - 1;
  return !m_answers.empty() || count == 0 ? 1 : 0;
}

// --- zinAnswerItemSet --------------------------------------------------------------------------

zinAnswerItemSet::zinAnswerItemSet() = default;

// Takes over the start locator without looking up its node. The trees are reached through the
// owner group, so SetOwner has to come before Reset can find the start.
zinAnswerItemSet::zinAnswerItemSet(zbsStatus*, ztfFormSetBase* formSet, std::unique_ptr<zinNodeLocator> start,
                                   bool withLocator)
    : m_formSet(formSet), m_start(std::move(start)), m_withLocator(withLocator ? 1 : 0) {
  m_manager.SetOwner(formSet);
}

zinAnswerItemSet::~zinAnswerItemSet() = default;

void zinAnswerItemSet::SetOwner(ztfItemGroup* group) {
  zinItemSet::SetOwner(group);
  m_manager.SetItemGroup(group);
}

// Answers of class 1405 need a tree to find their nodes in. That is the current tree or, when
// there is none, the tree the start locator names, with kind 0 for a locator that carries no kind.
// Other classes go to the base.
std::unique_ptr<zinAnswer> zinAnswerItemSet::MakeAnswer(zbsStatus* status, std::uint16_t classId) {
  if (classId == zinAnswer1405::kClassId) {
    // The answers of a sequence that entered topics of other trees name
    // nodes of those trees too.
    zinInterviewTree* tree = GetCurrentTree();
    std::vector<zinInterviewTree*> others;
    if (GetOwner() != nullptr) {
      if (tree == nullptr && m_start) tree = GetOwner()->FindTree(m_start->HasTreeKind() ? m_start->GetTreeKind() : 0);
      zbs::Try(status, [&] {
        for (std::uint32_t kind : {0u, 1u, 2u})
          if (zinInterviewTree* other = GetOwner()->FindTree(kind); other != nullptr && other != tree)
            others.push_back(other);
      });
      if (*status != 0) return nullptr;
    }
    return zbs::New<zinAnswer1405>(status, tree, std::move(others));
  }
  return zinItemSet::MakeAnswer(status, classId);
}

// Gives null without a status when there is no start, no owner or no tree of the kind, so callers
// have to test the node as well as the status.
zinInterviewNode* zinAnswerItemSet::FindStartNode(zbsStatus* status) {
  if (*status != 0 || !m_start || GetOwner() == nullptr) return nullptr;
  zinInterviewTree* tree = GetOwner()->FindTree(m_start->HasTreeKind() ? m_start->GetTreeKind() : 0);
  return tree != nullptr ? tree->FindNodeByNameAndPath(status, *m_start) : nullptr;
}

// Looks up the tree itself and does not use FindStartNode, because DeleteTopicData is called on
// the tree and needs the node too. A missing start, owner, tree or node gives kNoScreenTree.
void zinAnswerItemSet::DeleteData(zbsStatus* status) {
  if (*status != zbs::kOk) return;
  if (!m_start || GetOwner() == nullptr) {
    *status = zin::kNoScreenTree;
    return;
  }
  zinInterviewTree* tree = GetOwner()->FindTree(m_start->HasTreeKind() ? m_start->GetTreeKind() : 0);
  zinInterviewNode* node = tree != nullptr ? tree->FindNodeByNameAndPath(status, *m_start) : nullptr;
  if (*status != zbs::kOk) return;
  if (node == nullptr) {
    *status = zin::kNoScreenTree;
    return;
  }
  // The tree cannot be null here: without a tree the node is null too, and that case has returned
  // above.
  tree->DeleteTopicData(status, node);
}

// A result of 0 with a clear status means that the start node was not found. The manager and the
// position have been reset by then, while the stored answers stay.
int zinAnswerItemSet::Reset(zbsStatus* status) {
  SetKind(0);
  m_manager.Reset();
  zinItemSet::Reset(status);
  zinInterviewNode* node = FindStartNode(status);
  if (*status != 0 || node == nullptr) return 0;
  StartAt(status, node, 0);
  return *status == 0 ? 1 : 0;
}

// The kind argument goes to the manager, and only when it is not 0. The set's own kind becomes 0
// after a good start, so the next Advance runs on without handing over an answer.
void zinAnswerItemSet::StartAt(zbsStatus* status, zinInterviewNode* node, std::uint8_t kind) {
  if (*status != 0) return;
  m_manager.Reset();
  m_manager.SetOwner(m_formSet);
  if (kind != 0) m_manager.SetResumeKind(kind);
  m_manager.Start(status, node, m_withLocator != 0);
  if (*status == 0) SetKind(0);
}

// The kind left by the last stop decides whether the answer is used: it is handed to the manager
// only at a question. A confirmed manager first resumes at its saved record, and Run follows when
// that gives 0. The stop reached here becomes the set's kind for the next call.
std::uint16_t zinAnswerItemSet::Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) {
  if (*status != 0) return zcalc::kRunError;
  if (GetKind() == zin::kRecordQuestion) {
    // A copy renumbered while the question was shown: the answer goes to the
    // copy the topic stands for now, not to the number it had.
    m_manager.RefreshCopyPath(status);
    m_manager.SetAnswerText(status, answer);
  }
  std::uint16_t result = 0;
  std::uint8_t stopped = 0;
  if (m_manager.IsConfirmed() != 0) result = m_manager.ResumeAtSavedRecord(status, &stopped);
  // Cleared whether or not the resume worked, so one confirmation serves one call.
  m_manager.ClearConfirmation();
  if (*status != 0) return zcalc::kRunError;
  if (result == 0) result = m_manager.Run(status, &stopped);
  SetKind(stopped);
  if (kind != nullptr) *kind = stopped;
  return result;
}

// Showing the question sets the kind, so that the next Advance takes the answer to it.
int zinAnswerItemSet::BuildScreen(zbsStatus* status, bool) {
  const int shown = m_manager.AskAtSavedQuestion(status, true, false);
  if (shown != 0) SetKind(zin::kRecordQuestion);
  return shown;
}

// An answer of another class counts as not being here, and so does a manager that has no top
// position.
int zinAnswerItemSet::IsAtAnswer(const zinAnswer& answer) {
  if (answer.GetTypeId() != zinAnswer1405::kClassId) return 0;
  zinItemPosition now;
  if (!m_manager.GetTopPosition(&now)) return 0;
  return static_cast<const zinAnswer1405&>(answer).GetPosition().IsEqual(now) ? 1 : 0;
}

// The first status is for the allocation and the second goes to the constructor, which takes its
// content from this set. A failure there discards the answer.
std::unique_ptr<zinAnswer> zinAnswerItemSet::NewAnswer(zbsStatus* status) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinAnswer1405> answer = zbs::New<zinAnswer1405>(status, status, *this);
  if (*status != 0) return nullptr;
  return answer;
}

void zinAnswerItemSet::DescribeSet(zbsStatus* status, std::string* text) {
  zbsString described;
  m_manager.Describe(status, described);
  if (*status == 0) *text = described.GetText() != nullptr ? described.GetText() : "";
}

zbsStatus zinAnswerItemSet::GetVariable(std::uint8_t entry, zCalcScriptValue* out, std::uint16_t slot) {
  return m_manager.GetVariable(entry, out, slot);
}

zbsStatus zinAnswerItemSet::SetVariable(std::uint8_t entry, const zCalcScriptValue& value, std::uint16_t slot) {
  return m_manager.SetVariable(entry, value, slot);
}

// The locator is cloned before anything changes, so a failed clone leaves the set as it was. After
// a later failure the new start is already in place and the manager has been reset.
void zinAnswerItemSet::CopyStartFrom(zbsStatus* status, const zinAnswerItemSet& other) {
  if (*status != 0) return;
  std::unique_ptr<zinNodeLocator> start = other.m_start ? other.m_start->Clone(status) : nullptr;
  if (*status != 0) return;
  m_formSet = other.m_formSet;
  m_withLocator = other.m_withLocator;
  m_start = std::move(start);
  SetKind(0);
  zinInterviewNode* node = FindStartNode(status);
  if (node != nullptr && node == m_manager.GetTemporaryNode()) (void)m_manager.ReleaseTemporaryNode();
  m_manager.Reset();
  // The lookup itself worked but found no node, which is reported as kNothingToAsk. If the lookup
  // failed, its status stays and StartAt does nothing.
  if (*status == 0 && node == nullptr) {
    *status = zin::kNothingToAsk;
    return;
  }
  StartAt(status, node, 0);
}

// Replaces node by other in the two places that can refer to it, the start locator and the
// manager, and returns 1 if either changed. The new locator is made before the old one is given
// up, so a failure keeps the old start.
int zinAnswerItemSet::RebindNode(zbsStatus* status, zinInterviewNode* node, zinInterviewNode* other) {
  if (*status != 0 || node == nullptr || other == nullptr || node == other) return 0;
  int changed = 0;
  if (FindStartNode(status) == node && *status == 0) {
    std::unique_ptr<zinNodeLocator> start = zinNodeItemPosition::MakeLocator(status, *other);
    if (*status != 0) return 0;
    m_start = std::move(start);
    changed = 1;
  }
  if (*status != 0) return 0;
  if (m_manager.RebindNode(node, other)) changed = 1;
  return changed;
}

// The set's kind has to follow the manager's, because Advance decides by it whether an answer is
// expected.
void zinAnswerItemSet::Restart(zbsStatus* status, bool askAgain) {
  m_manager.Restart(status, askAgain);
  SetKind(m_manager.GetLastKind());
}

// Reporting kNoSavedState for an answer of another class makes StepBack and StepBackOne pass over
// it to an earlier one.
void zinAnswerItemSet::GoToAnswer(zbsStatus* status, zinAnswer& answer) {
  if (*status != 0) return;
  if (answer.GetTypeId() != zinAnswer1405::kClassId) {
    *status = zin::kNoSavedState;
    return;
  }
  static_cast<zinAnswer1405&>(answer).Restore(status, *this);
}

// Removes answers whose node is no longer in its tree. A node counts as present when it is found
// from the tree's root or from its host; a missing node, tree or root counts as gone. Answers of
// other classes stay, and RemoveAnswerAt corrects the index.
void zinAnswerItemSet::PruneAnswers() {
  auto& answers = Answers();
  // Runs from the end, so that a removal shifts only entries that have already been looked at.
  for (std::size_t i = answers.size(); i-- > 0;) {
    if (answers[i]->GetTypeId() != zinAnswer1405::kClassId) continue;
    const zinItemPosition& position = static_cast<const zinAnswer1405&>(*answers[i]).GetPosition();
    zinInterviewTree* tree = position.GetOwner();
    const bool alive = position.GetNode() != nullptr && tree != nullptr && tree->GetRoot() != nullptr &&
                       (tree->GetRoot()->IsAncestorOf(position.GetNode(), true) != nullptr ||
                        (tree->GetHost() != nullptr && tree->GetHost()->IsAncestorOf(position.GetNode(), true) != nullptr));
    if (!alive) RemoveAnswerAt(static_cast<std::uint16_t>(i));
  }
}

// Prunes first, so that IsUnder is asked only about answers whose node is still in its tree. A
// failure ends the loop, and the answers removed before it stay removed.
void zinAnswerItemSet::PruneAnswersUnder(zbsStatus* status, zinInterviewNode* node) {
  PruneAnswers();
  auto& answers = Answers();
  for (std::size_t i = answers.size(); i-- > 0 && *status == 0;) {
    if (answers[i]->GetTypeId() != zinAnswer1405::kClassId) continue;
    if (static_cast<const zinAnswer1405&>(*answers[i]).IsUnder(status, node) != 0)
      RemoveAnswerAt(static_cast<std::uint16_t>(i));
  }
}

// The kind is written twice, as a number line and as a character line. Read uses the first and
// discards the second, but both are needed for the lines to match. A missing start is written as
// an empty locator, so no flag is needed for it.
void zinAnswerItemSet::Write(zbsStatus* status, zbsStream* stream) {
  WriteKind(status, stream);
  if (*status != 0) return;
  PutCharLine(stream, GetKind());
  if (m_start) {
    m_start->Write(status, stream);
  } else {
    zinNodeLocator empty;
    empty.Write(status, stream);
  }
  if (*status != 0) return;
  zin::PutNumberLine(stream, m_withLocator);
  m_manager.WriteState(status, stream);
}

// The kind and the answers are replaced at once, the start and its flag only after their lines
// have been read. A set written without a start has an empty locator afterwards, not null. The
// result is the manager's own verdict on its state, or 0 on failure.
int zinAnswerItemSet::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  m_formSet = formSet;
  ReadKind(status, stream);
  std::uint8_t again = 0;
  if (!GetCharLine(status, stream, &again)) return 0;
  std::unique_ptr<zinNodeLocator> start = zbs::New<zinNodeLocator>(status);
  if (*status != 0) return 0;
  start->Read(status, stream);
  std::uint16_t flag = 0;
  if (!zin::GetNumberLine(status, stream, &flag)) return 0;
  m_start = std::move(start);
  m_withLocator = flag;
  const std::uint8_t kind = GetKind();
  const int usable = m_manager.ReadState(status, formSet, stream);
  SetKind(kind);
  return *status == 0 ? usable : 0;
}

// Pruning changes the set itself, its count and index included, so that no answer is stored for a
// node that has left its tree.
void zinAnswerItemSet::WriteAnswers(zbsStatus* status, zbsStream* stream) {
  PruneAnswers();
  zinItemSet::WriteAnswers(status, stream);
}

// --- zinActionItemSet --------------------------------------------------------------------------

zinActionItemSet::zinActionItemSet() = default;
zinActionItemSet::~zinActionItemSet() = default;

// Actions, page members and the last answer text stay, so the same page can be shown again.
int zinActionItemSet::Reset(zbsStatus* status) {
  zinItemSet::Reset(status);
  SetKind(0);
  return 1;
}

void zinActionItemSet::SetOwner(ztfItemGroup* group) {
  zinItemSet::SetOwner(group);
  m_screen.SetScreenOwner(group);
}

// One page makes two steps. The first call, at kind 0, ignores the answer and reports the page as
// ready; the next one stores the answer and reports the end. A further call without Reset stores
// its answer and reports the end again.
std::uint16_t zinActionItemSet::Advance(zbsStatus* status, const std::string& answer, std::uint8_t* kind) {
  if (*status != 0) return zcalc::kRunError;
  if (GetKind() == 0) {
    SetKind(zin::kRecordQuestion);
    if (kind != nullptr) *kind = zin::kRecordQuestion;
    return zcalc::kRunItemReady;
  }
  zbs::Try(status, [&] {
    m_answerText = answer;
  });
  if (*status != 0) return zcalc::kRunError;
  SetKind(zin::kRecordEnd);
  if (kind != nullptr) *kind = zin::kRecordEnd;
  return zcalc::kRunFinished;
}

// Returns 0 for the Yes or Done text, and for an empty answer on a page without buttons, which are
// the actions of kind 3. Another text gives 1, and so does an empty answer when there is a button.
// A product string that cannot be loaded takes no part in the comparison.
int zinActionItemSet::IsSkipNext() {
  zbsString yes;
  zbsString done;
  const bool haveYes = ztfLoadProductString(zin::kTextButtonYes, yes) == 0 && yes.GetText() != nullptr;
  const bool haveDone = ztfLoadProductString(zin::kTextButtonDone, done) == 0 && done.GetText() != nullptr;
  if ((haveYes && m_answerText == yes.GetText()) || (haveDone && m_answerText == done.GetText())) return 0;
  if (m_answerText.empty()) {
    bool buttons = false;
    for (const auto& action : m_actions) buttons = buttons || action->GetKind() == 3;
    if (!buttons) return 0;
  }
  return 1;
}

// The screen gets a clone of the help text, because m_display is still needed for Write and for
// the next build.
void zinActionItemSet::ApplyPage(zbsStatus* status) {
  if (*status != 0) return;
  *status = m_screen.SetHeading(m_pageText.c_str());
  m_screen.SetMode(m_screenMode);
  if (m_reference) m_screen.SetSubjectCopy(status, *m_reference);
  m_screen.SetNextFlag(m_flags[0]);
  m_screen.SetDoneFlag(m_flags[1]);
  m_screen.SetPrintFlag(m_flags[2]);
  if (*status == 0 && m_display) {
    std::unique_ptr<zinDisplayText> copy(m_display->Clone(status));
    if (*status == 0 && copy == nullptr) *status = zbs::kNoMemory;
    if (*status == 0) m_screen.SetHelpText(std::move(copy));
  }
}

// The members are the source and the screen is derived from them. It is emptied and built again,
// so a new page property has to be kept in a member and handed over in ApplyPage as well as in its
// setter. After a failure no further items are added.
int zinActionItemSet::BuildScreen(zbsStatus* status, bool) {
  if (*status != 0) return 0;
  m_screen.Reset();
  ApplyPage(status);
  for (const auto& action : m_actions) AddItemForAction(status, *action);
  return *status == 0 ? 1 : 0;
}

// Turns one action into a screen item. The casts rely on the kind, which zinNewAction and the
// AddAction calls pair with the class. Kinds 4, 5, 7 and 8 also pass on the action's field and the
// owner. A kind outside 2 to 9 adds nothing and sets no status.
void zinActionItemSet::AddItemForAction(zbsStatus* status, const zinAction& action) {
  if (*status != 0) return;
  zinItemLayout layout;
  layout.placement = action.GetPlacement();
  const ztfFieldReference* field = action.GetFieldReference();
  zinItemOwner* owner = GetOwner();
  // Kinds 2 to 6 give the item their style as its control style.
  const std::uint16_t kind = action.GetKind();
  if (kind >= 2 && kind <= 6) layout.style = static_cast<const zinActionStyle&>(action).GetStyle();
  // A clone of the object list of kinds 2 and 5 (null without one).
  const auto cloneList = [&](const zinActionList& list) {
    std::unique_ptr<ztfObjectList> clone;
    if (list.GetList() != nullptr) {
      clone = list.GetList()->Clone();
      if (clone == nullptr) *status = zbs::kNoMemory;
    }
    return clone;
  };
  std::unique_ptr<zinItem> item;
  switch (kind) {
    case 2: {
      const auto& list = static_cast<const zinActionList&>(action);
      std::unique_ptr<ztfObjectList> text = cloneList(list);
      // A null list is valid when the action has none, so only the status shows that cloning
      // failed.
      if (*status != 0) return;
      item = zbs::New<zinItem1413>(status, layout, std::move(text), list.GetNumber());
      break;
    }
    case 3:
      item = zbs::New<zinItem1421>(status, status, layout, static_cast<const zinAction3&>(action).GetCaption().c_str(),
                                   std::uint16_t{1});
      break;
    case 4: item = zbs::New<zinItem1415>(status, status, true, field, layout, owner); break;
    case 5: {
      std::unique_ptr<ztfObjectList> caption = cloneList(static_cast<const zinActionList&>(action));
      if (*status != 0) return;
      std::unique_ptr<zinItem1416> box = zbs::New<zinItem1416>(status, status, true, field, layout, owner);
      if (box) box->SetCaption(std::move(caption));
      item = std::move(box);
      break;
    }
    case 6: item = zbs::New<zinItem1428>(status, layout); break;
    case 7:
      // The style is kept with the action; the list takes the placement only.
      item = zbs::New<zinItem1418>(status, status, true, field, zin::kChoiceFieldList, layout, owner);
      break;
    case 8: {
      std::unique_ptr<zinItem1420> choice =
          zbs::New<zinItem1420>(status, status, true, field, zin::kChoiceTexts, layout, owner);
      const std::vector<std::string>* texts = static_cast<const zinAction8&>(action).GetTexts();
      // Without texts no choice lists are built here. A failure while they are copied or built is
      // caught by the status test after the switch, so the item does not reach the screen.
      if (choice && *status == 0 && texts != nullptr) {
        zinTextList list;
        zbs::Try(status, [&] {
          list.reserve(texts->size());
          for (const std::string& text : *texts) list.emplace_back(status, text.c_str());
        });
        choice->BuildChoiceLists(status, list, nullptr);
      }
      item = std::move(choice);
      break;
    }
    case 9:
      item = zbs::New<zinItem1427>(status, layout, static_cast<const zinAction9&>(action).GetNumber());
      break;
    default: return;
  }
  if (*status != 0) return;
  *status = m_screen.AddItem(std::move(item));
}

std::unique_ptr<zinAnswer> zinActionItemSet::NewAnswer(zbsStatus* status) { return zbs::New<zinAnswer1404>(status); }

std::unique_ptr<zinAnswer> zinActionItemSet::MakeAnswer(zbsStatus* status, std::uint16_t classId) {
  return zinItemSet::MakeAnswer(status, classId);
}

void zinActionItemSet::DescribeSet(zbsStatus* status, std::string* text) {
  if (*status != 0) return;
  *text = "N/A - Starter Stage";
}

void zinActionItemSet::SetPageText(const std::string& text) {
  m_pageText = text;
  // A heading the screen cannot keep now (no memory) is given to it again
  // when the page is built for showing.
  (void)m_screen.SetHeading(m_pageText.c_str());
}

void zinActionItemSet::SetScreenMode(std::uint16_t mode) {
  m_screenMode = mode;
  m_screen.SetMode(mode);
}

void zinActionItemSet::SetFlag1() {
  m_flags[0] = 1;
  m_screen.SetNextFlag(1);
}

void zinActionItemSet::SetFlag2() {
  m_flags[1] = 1;
  m_screen.SetDoneFlag(1);
}

void zinActionItemSet::SetFlag3() {
  m_flags[2] = 1;
  m_screen.SetPrintFlag(1);
}

void zinActionItemSet::SetFieldReference(zbsStatus* status, const ztfFieldReference* reference) {
  if (*status != 0) return;
  // The copy is complete before the old reference is given up, so a failure keeps the old one.
  std::unique_ptr<ztfFieldReference> copy = CopyReference(status, reference);
  if (*status != 0) return;
  m_reference = std::move(copy);
  if (m_reference) m_screen.SetSubjectCopy(status, *m_reference);
}

// Takes over the text and gives the screen a clone of it. Null removes the help text from both.
// When cloning fails, m_display already holds the new text.
void zinActionItemSet::SetDisplayText(zbsStatus* status, std::unique_ptr<zinDisplayText> text) {
  if (*status != 0) return;
  m_display = std::move(text);
  if (!m_display) {
    m_screen.SetHelpText(nullptr);
    return;
  }
  std::unique_ptr<zinDisplayText> copy(m_display->Clone(status));
  if (*status == 0 && copy == nullptr) *status = zbs::kNoMemory;
  if (*status == 0) m_screen.SetHelpText(std::move(copy));
}

// The common end of the AddAction calls. With a status already set, the action is destroyed and
// nothing is added; a null action with a clear status becomes kNoMemory. The item goes to the
// screen first, so an action whose item cannot be made is not stored.
void zinActionItemSet::Append(zbsStatus* status, std::unique_ptr<zinAction> action) {
  if (*status != 0) return;
  if (!action) {
    *status = zbs::kNoMemory;
    return;
  }
  AddItemForAction(status, *action);
  if (*status != 0) return;
  zbs::Try(status, [&] {
    m_actions.push_back(std::move(action));
  });
}

void zinActionItemSet::AddAction2(zbsStatus* status, std::unique_ptr<ztfObjectList> list, std::int32_t placement,
                                  std::uint16_t number, std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinActionList>(status, std::uint16_t{2}, std::move(list), number, style);
  if (action) action->SetPlacement(placement);
  Append(status, std::move(action));
}

void zinActionItemSet::AddAction3(zbsStatus* status, const std::string& caption, std::uint8_t style) {
  Append(status, zbs::New<zinAction3>(status, caption, style));
}

// A failed copy of the reference sets the status, which makes Append drop the action and not add
// it without its field.
void zinActionItemSet::AddAction4(zbsStatus* status, const ztfFieldReference* reference, std::int32_t placement,
                                  std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinActionStyle>(status, std::uint16_t{4}, style);
  if (action) {
    action->SetPlacement(placement);
    action->SetFieldReference(status, reference);
  }
  Append(status, std::move(action));
}

// Shares its class with kind 2. The number is a fixed 0, because kind 5 neither writes nor reads
// one.
void zinActionItemSet::AddAction5(zbsStatus* status, const ztfFieldReference* reference,
                                  std::unique_ptr<ztfObjectList> list, std::int32_t placement, std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinActionList>(status, std::uint16_t{5}, std::move(list), std::uint16_t{0}, style);
  if (action) {
    action->SetPlacement(placement);
    action->SetFieldReference(status, reference);
  }
  Append(status, std::move(action));
}

// Takes no field, since the item made for kind 6 gets the layout alone.
void zinActionItemSet::AddAction6(zbsStatus* status, std::int32_t placement, std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinActionStyle>(status, std::uint16_t{6}, style);
  if (action) action->SetPlacement(placement);
  Append(status, std::move(action));
}

void zinActionItemSet::AddAction7(zbsStatus* status, const ztfFieldReference* reference, std::int32_t placement,
                                  std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinActionStyle>(status, std::uint16_t{7}, style);
  if (action) {
    action->SetPlacement(placement);
    action->SetFieldReference(status, reference);
  }
  Append(status, std::move(action));
}

// Takes over the texts, which may be null. The style is stored with the action but does not reach
// the item's layout, which takes a style only for kinds 2 to 6.
void zinActionItemSet::AddAction8(zbsStatus* status, const ztfFieldReference* reference,
                                  std::unique_ptr<std::vector<std::string>> texts, std::int32_t placement,
                                  std::uint8_t style) {
  std::unique_ptr<zinAction> action = zbs::New<zinAction8>(status, std::move(texts), style);
  if (action) {
    action->SetPlacement(placement);
    action->SetFieldReference(status, reference);
  }
  Append(status, std::move(action));
}

// Takes neither style nor field: the item made for kind 9 uses only the placement and the number.
void zinActionItemSet::AddAction9(zbsStatus* status, std::uint16_t number, std::int32_t placement) {
  std::unique_ptr<zinAction> action = zbs::New<zinAction9>(status, number);
  if (action) action->SetPlacement(placement);
  Append(status, std::move(action));
}

// Read depends on this order: kind, answer text, page text, mode, reference, three flags, the help
// text behind a line of 0 or 1, then the action count and the actions. Each action follows its
// kind, because Read needs the kind to choose the class that reads the rest.
void zinActionItemSet::Write(zbsStatus* status, zbsStream* stream) {
  WriteKind(status, stream);
  zin::WriteStateText(status, stream, m_answerText);
  zin::WriteStateText(status, stream, m_pageText);
  if (*status != 0) return;
  // The mode takes a single byte, so values from 0 to 255 come back unchanged.
  PutCharLine(stream, static_cast<std::uint8_t>(m_screenMode));
  WriteReference(status, stream, m_reference.get());
  if (*status != 0) return;
  for (std::uint16_t flag : m_flags) zin::PutNumberLine(stream, flag);
  zin::PutNumberLine(stream, m_display ? 1 : 0);
  if (m_display) *status = m_display->WriteText(stream);
  if (*status != 0) return;
  zin::PutNumberLine(stream, GetActionCount());
  for (const auto& action : m_actions) {
    zin::PutNumberLine(stream, action->GetKind());
    action->Write(status, stream);
    if (*status != 0) return;
  }
  *status = stream->GetStatus();
}

// The page is collected in locals and moved into the set at the end, so a failure on the way
// leaves the old texts, flags and actions. The screen, the kind and the answers have been cleared
// by then.
int zinActionItemSet::Read(zbsStatus* status, ztfFormSetBase* formSet, zbsStream* stream) {
  m_screen.Reset();
  m_formSet = formSet;
  ReadKind(status, stream);
  std::string answer;
  std::string page;
  std::uint8_t mode = 0;
  if (!zin::ReadStateText(status, stream, &answer) || !zin::ReadStateText(status, stream, &page) ||
      !GetCharLine(status, stream, &mode))
    return 0;
  std::unique_ptr<ztfFieldReference> reference = ReadReference(status, stream, formSet);
  std::uint16_t flags[3] = {0, 0, 0};
  for (std::uint16_t& flag : flags)
    if (!zin::GetNumberLine(status, stream, &flag)) return 0;
  std::uint16_t hasDisplay = 0;
  if (!zin::GetNumberLine(status, stream, &hasDisplay)) return 0;
  std::unique_ptr<zinDisplayText> display;
  if (hasDisplay != 0) {
    display = zbs::New<zinDisplayText>(status);
    if (*status != 0) return 0;
    *status = display->ReadText(stream, formSet);
    if (*status != 0) return 0;
  }
  std::uint16_t count = 0;
  if (!zin::GetNumberLine(status, stream, &count)) return 0;
  std::vector<std::unique_ptr<zinAction>> actions;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t kind = 0;
    if (!zin::GetNumberLine(status, stream, &kind)) return 0;
    std::unique_ptr<zinAction> action = zinNewAction(status, kind);
    if (*status != 0) return 0;
    // An unknown kind has to end the read, because the number of lines that belong to it is not
    // known and the next action could not be found.
    if (!action) {
      *status = zbs::kNoMemory;
      return 0;
    }
    action->Read(status, formSet, stream);
    if (*status != 0) return 0;
    zbs::Try(status, [&] {
      actions.push_back(std::move(action));
    });
    if (*status != 0) return 0;
  }
  m_answerText.swap(answer);
  m_pageText.swap(page);
  m_screenMode = mode;
  m_reference = std::move(reference);
  // A stored nonzero value becomes 1, the same value that the setters give the flags.
  for (int i = 0; i < 3; ++i) m_flags[i] = flags[i] != 0 ? 1 : 0;
  m_display = std::move(display);
  m_actions.swap(actions);
  // The screen follows the page read, as it follows each setter.
  return BuildScreen(status, false);
}
