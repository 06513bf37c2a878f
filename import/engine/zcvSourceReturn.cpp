/*
 * Keeps the forms of a source return in memory and moves form sets between them and a return file.
 * A return lists its form sets, and each set owns its forms in one flat list, detail forms
 * included, while the parent links between forms give the nesting. Sets add themselves to the
 * return's list when constructed and take themselves out when destroyed, and the clean-up here
 * rests on that. Reading needs an attached stream first; writing runs pending calculations before
 * the first byte goes out.
 */
#include "import/engine/zcvSourceReturn.h"

#include <algorithm>

#include "calc/zCalcQueue.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdConversionBlocks.h"
#include "foundation/alloc.h"
#include "foundation/zbsFileStream.h"
#include "returnmodel/base/status.h"

// ---------------------------------------------------------------------------
// zcvSourceFormSet

zcvSourceFormSet::zcvSourceFormSet(zbsStatus* status, zfdFormDefBase* definition, std::uint16_t programId,
                                   zcvSourceReturn* ret)
    : m_return(ret), m_programId(programId) {
  if (*status != 0) return;
  // Joining comes before the names are opened, so a set that fails further down is already in the
  // list. Deleting it is enough to take it out again.
  if (m_return != nullptr) {
    *status = zbs::Try([&] { m_return->m_sets.push_back(this); });
    if (*status != 0) {
      m_return = nullptr;  // never joined
      return;
    }
  }
  if (definition == nullptr) {
    *status = zbs::kNotFound;
    return;
  }
  *status = m_names.Open(definition, zfdConversion::kSourceNames, zfdConversion::kSourceNames2, programId);
}

zcvSourceFormSet::~zcvSourceFormSet() {
  // Children first: a form's children are forms of the list as well.
  m_forms.clear();
  // The names may never have been opened, as when the constructor stopped early, so Close runs
  // only on an open table.
  if (m_names.GetOpenCount() != 0) m_names.Close();
  if (m_return != nullptr) std::erase(m_return->m_sets, this);
}

zbsStatus zcvSourceFormSet::Rename(const char* name) {
  return zbs::Try([&] { m_name = name != nullptr ? name : ""; });
}

ztfFormSetMember* zcvSourceFormSet::CreateForm(zbsStatus* status) {
  std::unique_ptr<zcvSourceForm> form = zbs::New<zcvSourceForm>(status, this);
  if (form == nullptr) {
    if (*status == 0) *status = zbs::kNoMemory;
    return nullptr;
  }
  zcvSourceForm* made = form.get();
  *status = zbs::Try([&] { m_forms.push_back(std::move(form)); });
  // If the list cannot grow, push_back throws before it moves from `form`, which then still owns
  // the object and deletes it on return.
  return *status == 0 ? made : nullptr;
}

ztfTaxReturnBase* zcvSourceFormSet::GetReturn() const { return m_return; }

// Key and serial must both match. Unlike FindForm, this search does not test the parent, so it
// finds detail forms too.
ztfFormSetMember* zcvSourceFormSet::FindFormMatching(const zbsId8& nameKey, std::uint32_t serial) const {
  for (const auto& form : m_forms) {
    if (form->GetSerial() == serial && form->GetNameKey() == nameKey) return form.get();
  }
  return nullptr;
}

// Detail forms are passed over, so one that shares the name index and copy number of a top-level
// form is not returned in its place.
zcvSourceForm* zcvSourceFormSet::FindForm(std::uint16_t nameIndex, std::uint16_t copy) const {
  for (const auto& form : m_forms) {
    if (form->GetNameIndex() == nameIndex && form->GetCopyNumber() == copy && form->GetParent() == nullptr)
      return form.get();
  }
  return nullptr;
}

std::uint16_t zcvSourceFormSet::GetHighestCopy(std::uint16_t nameIndex) const {
  std::uint16_t highest = 0;
  for (const auto& form : m_forms) {
    if (form->GetNameIndex() == nameIndex && form->GetParent() == nullptr)
      highest = std::max(highest, form->GetCopyNumber());
  }
  return highest;
}

zcvSourceForm* zcvSourceFormSet::NewForm(zbsStatus* status, std::uint16_t nameIndex) {
  if (*status != 0) return nullptr;
  const zfdNameTableEntry* entry = m_names.GetEntry(nameIndex);
  if (entry == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  // A single form is copy 0; copies count on from the highest.
  const std::uint16_t copy =
      entry->kind == zfdFormDef::kSingle ? 0 : static_cast<std::uint16_t>(GetHighestCopy(nameIndex) + 1);
  auto* form = static_cast<zcvSourceForm*>(CreateForm(status));
  if (form == nullptr) return nullptr;
  // The form is already in m_forms here, so a failure has to go through DeleteForm to take it out
  // of the list.
  if ((*status = form->TakeNameIndex(nameIndex)) != 0) {
    DeleteForm(form);
    return nullptr;
  }
  form->SetCopyNumber(copy);
  return form;
}

// A null result with status 0 means the form is missing and `create` was false. With copies 1 and
// 2 present, asking for copy 0 finds nothing and makes copy 3; asking for copy 5 makes 3 and
// renumbers it to 5, so the next new form becomes 6.
zcvSourceForm* zcvSourceFormSet::FindOrCreateForm(zbsStatus* status, std::uint16_t nameIndex, std::uint16_t copy,
                                                  bool create) {
  if (*status != 0) return nullptr;
  if (zcvSourceForm* found = FindForm(nameIndex, copy)) return found;
  if (!create) return nullptr;
  zcvSourceForm* made = NewForm(status, nameIndex);
  if (made != nullptr && copy != 0) made->SetCopyNumber(copy);
  return made;
}

zbsStatus zcvSourceFormSet::Write(zbsStream* stream) {
  if (stream == nullptr && m_return != nullptr) stream = m_return->GetAttachedFile();
  if (stream == nullptr) return ztf::kNotAttached;
  // What is still to be calculated is calculated first.
  if (zCalcQueue* queue = zCalcQueue::GetInstance()) {
    ztfFormBase* done = nullptr;
    const zbsStatus st = queue->Calculate(&done, 1, 1);
    // A failed calculation ends the call before anything is written to the stream.
    if (st != 0) return st;
  }
  zbsStatus st = WriteBinary(stream, 0, 0, 0, 0, ztfRecordType::kOwn);
  if (st == 0) {
    // The status is read after the flush, so an error that shows only then is still reported.
    stream->Sync();
    st = stream->GetStatus();
  }
  return st;
}

// Children go first, from the last one back. Each recursive call makes the parent forget that
// child, which is what lets the loop end. The parent is told before the erase, because the erase
// frees the form.
void zcvSourceFormSet::DeleteForm(zcvSourceForm* form) {
  if (form == nullptr) return;
  while (form->GetChildCount() != 0) DeleteForm(form->GetChildAt(static_cast<std::uint16_t>(form->GetChildCount() - 1)));
  if (zcvSourceForm* parent = form->GetParent()) parent->ForgetChild(form);
  const auto found = std::find_if(m_forms.begin(), m_forms.end(), [form](const auto& f) { return f.get() == form; });
  if (found != m_forms.end()) m_forms.erase(found);
}

// ---------------------------------------------------------------------------
// zcvSourceReturn

zcvSourceReturn::zcvSourceReturn(zbsStatus* status, ztfEngine* engine, zfdFormDefBase* target,
                                 std::uint16_t programId)
    : ztfTaxReturnBase(status, engine), m_target(target), m_programId(programId) {}

// The sets are deleted in the body because their destructors still need m_sets. Taking the back
// anew on each turn keeps the loop valid while the list shrinks.
zcvSourceReturn::~zcvSourceReturn() {
  zbsStatus ignored = 0;
  (void)DetachFile(&ignored);  // the stream is the caller's; none attached is no fault here
  // Each form set leaves the list as it goes.
  while (!m_sets.empty()) delete m_sets.back();
}

zcvSourceFormSet* zcvSourceReturn::CreateFormSet(zbsStatus* status) {
  if (*status != 0) return nullptr;
  // The form set joins the list as it is made; one that failed leaves it
  // again as the pointer deletes it.
  std::unique_ptr<zcvSourceFormSet> set = zbs::New<zcvSourceFormSet>(status, status, m_target, m_programId, this);
  if (set == nullptr && *status == 0) *status = zbs::kNoMemory;
  if (*status != 0) return nullptr;
  // The list has held the set since its constructor ran, so the pointer just gives up its claim.
  return set.release();
}

zbsStatus zcvSourceReturn::Attach(zbsStream* stream) {
  const zbsStatus st = AttachFile(stream);
  return st == zbs::kEndOfFile ? ztf::kBadDataVersion : st;
}

zcvSourceFormSet* zcvSourceReturn::ReadFormSet(zbsStatus* status, const ztfFormSetInfo* info) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zcvSourceFormSet> set = zbs::New<zcvSourceFormSet>(status, status, m_target, m_programId, this);
  if (set == nullptr && *status == 0) *status = zbs::kNoMemory;
  if (*status != 0) return nullptr;
  zbsId8 failed;
  zbsStatus st = ReadFormSetRecord(info, set.get(), &failed);
  // A form whose key the set does not know, a form of another kind than
  // stored, or a form that could not be made: the rest of the set reads.
  if (st == zfd::kFieldNotFound || st == zfd::kFormNotFound || st == ztf::kWrongKind) st = 0;
  // These four statuses reach the caller unchanged; any other failure left here becomes
  // kBadSection.
  if (st == ztf::kBadDataVersion || st == ztf::kBadRecordTag || st == zbs::kNoMemory || st == ztf::kNotAttached) {
    *status = st;
  } else if (st != 0) {
    // Anything else a record can do wrong is damage of the file.
    *status = ztf::kBadSection;
  }
  // On failure the pointer deletes the partly read set, which thereby leaves the return's list.
  if (*status != 0) return nullptr;
  return set.release();
}

std::uint16_t zcvFileHasFormSet(ztfEngine* engine, const char* path, const char* formSetName) {
  if (engine == nullptr || path == nullptr || formSetName == nullptr) return 0;
  zbsStatus st = 0;
  zbsInFileStream file(&st, path, zbsStream::kBinary | zbsStream::kInput);
  if (st != 0) return 0;
  // No target definition is needed, since only the form-set descriptors are read and no form set
  // is made. Declared after `file`, the return is destroyed first, so its destructor can still
  // detach from a live stream on an early exit.
  zcvSourceReturn ret(&st, engine, nullptr, 0);
  if (st != 0 || ret.Attach(&file) != 0) return 0;
  ztfFormSetInfoList infos;
  const bool found = ret.ReadFormSetInfos(&infos) == 0 && infos.FindByName(formSetName) != nullptr;
  (void)ret.DetachFile(&st);  // attached just above
  return found ? 1 : 0;
}
