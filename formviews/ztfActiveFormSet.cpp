/*
 * Keeps the name of a return's active form set in a record attached to that return, and streams it
 * as a version, a length and the characters. Recording and looking up both go through
 * GetOrCreateActiveFormSet, so merely asking for the name can attach an empty record.
 */
#include "formviews/ztfActiveFormSet.h"

#include <algorithm>

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/zccAttach.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

zccClassRecord ztfActiveFormSet::s_classRecord = {
    "ztfActiveFormSet", kClassId, zccTarget::kReturn, &zccCreators<ztfActiveFormSet>::NoTarget,
    &zccCreators<ztfActiveFormSet>::OnReturn, nullptr, nullptr, nullptr, nullptr};
static zccClassRegistrar s_activeFormSetRegistrar(&ztfActiveFormSet::s_classRecord);

zbsStatus ztfActiveFormSet::WriteBinary(zbsStream* stream) {
  if (zbsStatus s = zccPersistentBase::WriteBinary(stream); s != 0) return s;
  stream->PutUShort(kVersion);
  stream->PutULong(static_cast<std::uint32_t>(m_name.size()));
  // An empty name is complete after its zero length, and the read loop then runs no pass.
  if (!m_name.empty()) stream->PutBlock(m_name.data(), static_cast<std::uint32_t>(m_name.size()));
  return stream->GetStatus();
}

zbsStatus ztfActiveFormSet::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t version = 0;
  std::uint32_t length = 0;
  if (status == 0) status = reader->ReadUShort(&version);
  if (status == 0) status = reader->ReadULong(&length);
  if (status != 0) return status;
  // Read in pieces, so that a damaged length cannot ask for more memory
  // than the input holds.
  std::string name;
  char chunk[256];
  // A length of 600 is asked for as 256, 256 and 88. A piece that comes back shorter is appended,
  // and the next pass asks for what is still lacking.
  while (name.size() < length) {
    zbsBlock block;
    block.length = static_cast<std::uint32_t>(std::min<std::size_t>(length - name.size(), sizeof chunk));
    block.data = chunk;
    reader->GetBlock(&block);
    // An empty piece makes no progress, so the loop must end here. The member keeps its former
    // name, as it is replaced only after the last piece.
    if (block.length == 0) return reader->Delivered();
    if (zbsStatus s = zbs::Try([&] { name.append(chunk, block.length); }); s != 0) return s;
  }
  m_name = std::move(name);
  return 0;
}

ztfActiveFormSet* GetOrCreateActiveFormSet(ztfTaxReturnBase* ret) {
  if (ret == nullptr) return nullptr;
  zbsStatus status = 0;
  return zccGetOrAttach<ztfActiveFormSet, ztfReturnNode>(&status, ret);
}

zbsStatus RecordActiveFormSet(ztfTaxReturnBase* ret, ztfFormSetBase* formSet) {
  ztfActiveFormSet* record = GetOrCreateActiveFormSet(ret);
  // A null record has two causes, told apart by whether there was a return at all.
  if (record == nullptr) return ret == nullptr ? zbs::kBadArgument : zbs::kNoMemory;
  std::string name;
  if (formSet != nullptr) {
    const zfdFormDefSet* definition = formSet->GetFormDefinition();
    // The definition's name is preferred; the form set's own name serves only when it has no
    // definition.
    name = definition != nullptr ? definition->GetName() : formSet->GetName();
  }
  return zbs::Try([&] { record->SetName(std::move(name)); });
}

std::string GetActiveFormSetName(ztfTaxReturnBase* ret) {
  const ztfActiveFormSet* record = GetOrCreateActiveFormSet(ret);
  return record != nullptr ? record->GetName() : std::string();
}
