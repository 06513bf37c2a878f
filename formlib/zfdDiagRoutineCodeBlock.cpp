#include "formlib/zfdDiagRoutineCodeBlock.h"

#include <new>

#include "formlib/blockversion.h"
#include "formlib/status.h"
#include "foundation/alloc.h"

// --- routine entries ---------------------------------------------------------------

zfdDiagRoutineEntry::~zfdDiagRoutineEntry() = default;

void zfdDiagRoutineEntry::DropParts() {
  m_termTable.reset();
  m_path.reset();
  m_twoText.reset();
  m_termPair.reset();
  m_textSet.reset();
  m_partsSize = 0;
  m_numberA = 0;
  m_numberB = 0;
}

namespace {

// Reads a present word at *at and steps over it: false when it does not fit.
bool ReadPresent(const std::uint8_t** at, const std::uint8_t* end, bool* present) {
  if (*at > end || end - *at < 2) return false;
  *present = zfdReadWord(*at) == 1;
  *at += 2;
  return true;
}

// Makes a part (when present), binds it at *at and steps over it: false
// when it cannot be made or does not fit.
template <class Part, class Prepare>
bool BindPart(bool present, const std::uint8_t** at, const std::uint8_t* end, std::unique_ptr<Part>* part,
              Prepare prepare) {
  if (!present) return true;
  *part = zbs::New<Part>(nullptr);
  if (!*part) return false;
  prepare(**part);
  (*part)->Bind(*at, end);
  if (!(*part)->IsBound()) return false;
  *at += (*part)->GetSize();
  return true;
}

}  // namespace

void zfdDiagRoutineEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  DropParts();
  const auto nothing = [](auto&) {};
  const std::uint8_t* at = address;
  bool present = false;
  bool ok = address != nullptr && end != nullptr && ReadPresent(&at, end, &present) &&
            BindPart(present, &at, end, &m_termTable, nothing) && ReadPresent(&at, end, &present) &&
            BindPart(present, &at, end, &m_path, nothing);
  if (ok && end - at >= 4) {
    m_numberA = zfdReadWord(at);
    m_numberB = zfdReadWord(at + 2);
    at += 4;
  } else {
    ok = false;
  }
  ok = ok && ReadPresent(&at, end, &present) && BindPart(present, &at, end, &m_twoText, nothing) &&
       BindPart(true, &at, end, &m_termPair, nothing) && ReadPresent(&at, end, &present) &&
       BindPart(present, &at, end, &m_textSet, [this](zfdTextPairSet& set) { set.SetOwner(m_form); });
  if (ok) {
    zfdNamedEntryItem::Bind(at, end);
    ok = zfdNamedEntryItem::IsBound();
  }
  if (!ok) {
    DropParts();
    zfdNamedEntryItem::Bind(nullptr, nullptr);
    return;
  }
  m_partsSize = static_cast<std::uint32_t>(at - address);
}

// --- the routine code block ----------------------------------------------------------

zfdDiagRoutineCodeBlock::zfdDiagRoutineCodeBlock()
    : zfdDiagBlock(nullptr, kBlockId, zfdVersion::kProcedureCode, zfdVersion::kProcedureCodeName) {}

zfdDiagRoutineCodeBlock::~zfdDiagRoutineCodeBlock() { UnbindAll(); }

void zfdDiagRoutineCodeBlock::UnbindAll() {
  m_first.Unbind();
  m_second.Unbind();
}

zbsStatus zfdDiagRoutineCodeBlock::BindPayload(const std::uint8_t* payload, const std::uint8_t* end) {
  UnbindAll();
  if (end - payload < 4) return zbs::kCorrupt;
  m_first.Bind(PayloadAt(payload, end, zfdReadWord(payload)), end);
  m_second.Bind(PayloadAt(payload, end, zfdReadWord(payload + 2)), end);
  if (!m_first.IsBound() || !m_second.IsBound()) {
    UnbindAll();
    return zbs::kCorrupt;
  }
  return zbs::kOk;
}

zbsStatus zfdDiagRoutineCodeBlock::Close() {
  UnbindAll();
  return zfdDiagBlock::Close();
}

bool zfdDiagRoutineCodeBlock::BindFirst(std::uint16_t n, zfdBlockItem& item) const {
  m_first.BindRecord(n, item);
  return item.IsBound();
}

bool zfdDiagRoutineCodeBlock::BindSecond(std::uint16_t n, zfdBlockItem& item) const {
  m_second.BindRecord(n, item);
  return item.IsBound();
}

// --- lookup by name ------------------------------------------------------------------

zfdDiagRoutineFinder::~zfdDiagRoutineFinder() { CloseRoutines(); }

void zfdDiagRoutineFinder::CloseRoutines() {
  if (m_routines.IsOpen()) (void)m_routines.Close();  // giving back a held block cannot fail
}

std::unique_ptr<zfdNamedEntryItem> zfdDiagRoutineFinder::Find(zbsStatus* status, zfdFormDefBase* form,
                                                              std::uint16_t n, bool first, const char* name) {
  if (*status != zbs::kOk) return nullptr;
  // The index is read afresh for every lookup and closed on every way out,
  // so a lookup never searches the index of another code block.
  if (m_index.IsOpen()) (void)m_index.Close();
  m_index.Retarget(form, n);
  zbsStatus result = m_index.Open();
  if (result != zbs::kOk) {
    *status = result;
    return nullptr;
  }
  auto fail = [&](zbsStatus code) -> std::unique_ptr<zfdNamedEntryItem> {
    (void)m_index.Close();  // giving back a held block cannot fail
    *status = code;
    return nullptr;
  };

  std::uint16_t record = 0;
  const bool listed = first ? m_index.FindFirst(name, &record) : m_index.FindSecond(name, &record);
  if (!listed) return fail(zfd::kRoutineNotFound);

  // The routine code block stays open while lookups stay with its form and
  // number.
  if (!m_routines.IsOpen() || m_routineForm != form || m_routineNumber != n) {
    m_routines.Retarget(form, n);
    m_routineForm = form;
    m_routineNumber = n;
    ++m_routineOpens;
    result = m_routines.Open();
    if (result != zbs::kOk) return fail(result);
  }

  std::unique_ptr<zfdNamedEntryItem> item;
  if (first) {
    item = zbs::New<zfdNamedEntryItem>(nullptr);
  } else {
    item = zbs::New<zfdDiagRoutineEntry>(nullptr, form);
  }
  if (!item) return fail(zbs::kNoMemory);
  const bool bound = first ? m_routines.BindFirst(record, *item) : m_routines.BindSecond(record, *item);
  if (!bound) return fail(zfd::kNoBlock);

  result = m_index.Close();
  if (result != zbs::kOk) {
    *status = result;
    return nullptr;
  }
  return item;
}
