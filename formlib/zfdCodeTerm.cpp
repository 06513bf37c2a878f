/*
 * Measures and binds terms that carry no length of their own. A term's Bind reads the kind byte,
 * creates the matching body and lets it measure the bytes that follow; bodies do the same for the
 * terms and tables inside them, so the recursion passes through zfdCodeTerm::Bind. An item takes
 * its bounds from Accept, and a failed Bind ends in Accept with null bounds, which leaves it
 * unbound. Accessors find nested parts again from the bound address and the sizes kept by Bind, so
 * Bind must succeed before they give anything useful.
 */
#include "formlib/zfdCodeTerm.h"

#include <new>
#include <string>

#include "formlib/zfdTermKind9Body.h"
#include "foundation/alloc.h"

namespace {

// Nesting depth of the term being bound. The program runs on one thread; the
// counter is per thread all the same so that tools may measure in parallel.
thread_local int t_termDepth = 0;

// Counting in the constructor and destructor keeps the depth balanced on every return path of
// Bind.
class DepthGuard {
 public:
  DepthGuard() { ++t_termDepth; }
  ~DepthGuard() { --t_termDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  // The guard has already counted its own term, so with a limit of 256 the 256th nested term still
  // passes and the 257th is refused.
  bool TooDeep() const { return t_termDepth > kMaxTermDepth; }
};

// Size of a ten-byte head followed, when its flag byte is 1, by an index
// term; 0 when the head or the term does not fit before the end.
std::uint32_t HeadWithIndexSize(const std::uint8_t* address, const std::uint8_t* end,
                                std::size_t flagAt) {
  // The order of the pointers is tested before the subtraction, so the difference is never
  // negative when compared with 10.
  if (address == nullptr || end == nullptr || end < address || end - address < 10) return 0;
  if (address[flagAt] != 1) return 10;
  // The index term can itself hold path elements, which lead back here; the depth limit in
  // zfdCodeTerm::Bind ends that recursion. A kind-5 index term takes 1 + 2 bytes, so the whole is
  // 13.
  zfdCodeTerm term(address + 10, end);
  return term.IsBound() ? 10 + term.GetSize() : 0;
}

// Binds a record table of the kind and measures it; unbinds the table when a
// part of it does not fit.
bool BindMeasured(zfdRecordTable& table, const std::uint8_t* address, const std::uint8_t* end,
                  zfdBlockItem& item, std::uint32_t* size) {
  // Measuring works on a table of its own, so the caller's table is bound only once all its
  // records are known to fit, and an earlier binding does not survive a failure.
  if (!zfdMeasureTable(address, end, table.GetKind(), item, size)) {
    table.Unbind();
    return false;
  }
  table.Bind(address, end);
  return true;
}

// Copying by length gives Set a zero-terminated string, whether or not the counted bytes contain a
// zero.
void SetIdFromText(const zfdCountedText& text, zbsId8* name) {
  std::string chars(text.GetText() ? text.GetText() : "", text.GetLength());
  // The identifier takes at most eight characters, up to a zero byte.
  name->Set(chars.c_str());
}

}  // namespace

// Writes the size only on success, so callers set theirs to zero beforehand and keep that zero on
// failure.
bool zfdMeasureTable(const std::uint8_t* address, const std::uint8_t* end, std::int32_t kind,
                     zfdBlockItem& item, std::uint32_t* size) {
  zfdRecordTable table(kind);
  table.Bind(address, end);
  if (!table.IsBound()) return false;
  const std::uint16_t count = table.GetCount();
  // The first record starts after the 16-bit count and the index. With no records this is already
  // the end, so an empty table measures 2.
  const std::uint8_t* after = address + 2 + std::uint32_t{count} * table.IndexEntrySize();
  table.StartWalk();
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!table.Next(item)) return false;
    // Records have no stored length; the item's own measurement tells where each one ends.
    after = item.GetAddress() + item.GetSize();
  }
  *size = static_cast<std::uint32_t>(after - address);
  return true;
}

// --- zfdCodeTerm ---------------------------------------------------------------

void zfdCodeTerm::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // An unbound term answers 1, not 0, so callers must test IsBound before they add the size.
  m_size = 1;
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t kind = address[0];
  // Unknown kinds are accepted here too, as a single byte, and do not count towards the depth.
  if (!HasBody(kind)) {
    Accept(address, end, 1);
    return;
  }
  // Lives until Bind returns, so terms bound inside body->Bind count on top of this one.
  DepthGuard guard;
  std::unique_ptr<zfdBlockItem> body = guard.TooDeep() ? nullptr : CreateBody(kind);
  if (body) body->Bind(address + 1, end);
  if (!body || !body->IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // For kind 4 this is 1 + 5 = 6, the step to whatever follows the term.
  m_size = 1 + body->GetSize();
  Accept(address, end, m_size);
}

// The item's class is not checked against the kind; the caller picks it by GetKind. The item gets
// the term's outer end, not the end of the term itself.
bool zfdCodeTerm::BindBody(zfdBlockItem& item) const {
  if (!IsBound()) {
    item.Unbind();
    return false;
  }
  item.Bind(m_address + 1, m_end);
  return item.IsBound();
}

// Must agree with HasBody: a kind listed there but not here gets a null body, and its terms stay
// unbound.
std::unique_ptr<zfdBlockItem> zfdCodeTerm::CreateBody(std::uint8_t kind) {
  switch (kind) {
    case 1: return zbs::New<zfdTermListBody>(nullptr);
    case 2: return zbs::New<zfdTermKind2Body>(nullptr);
    case 3: return zbs::New<zfdTextTermBody>(nullptr);
    case 4: return zbs::New<zfdTermKind4Body>(nullptr);
    case 5: return zbs::New<zfdTermKind5Body>(nullptr);
    case 6: return zbs::New<zfdTermTableBody>(nullptr);
    case 7: return zbs::New<zfdTermKind7Body>(nullptr);
    case 8: return zbs::New<zfdTermKind8Body>(nullptr);
    case 9: return zbs::New<zfdTermKind9Body>(nullptr);
    case 10: return zbs::New<zfdTermKind10Body>(nullptr);
    case 51: return zbs::New<zfdTermKind51Body>(nullptr);
    default: break;
  }
  return nullptr;
}

// --- bodies ----------------------------------------------------------------------

void zfdTermListBody::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_tableSize = 0;
  // Scratch item that measures each argument in turn; the walk later uses the caller's item.
  zfdCodeTerm term;
  if (!Fits(address, end, 4) || !BindMeasured(m_table, address + 4, end, term, &m_tableSize)) {
    m_table.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Added in 64 bits so that the sum cannot wrap before Accept checks it.
  Accept(address, end, 4 + std::uint64_t{m_tableSize});
}

void zfdTextTermBody::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_literalType = 0;
  m_text.Bind(Fits(address, end, 1) ? address + 1 : nullptr, end);
  if (!m_text.IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Set only after the text has bound, because GetLiteralType answers it without testing IsBound.
  m_literalType = address[0];
  Accept(address, end, 1 + std::uint64_t{m_text.GetSize()});
}

// Bodies that differ only in their words compare equal. Bytes 3 and 200 give a difference of -197,
// answered as -1.
int zfdTermKind4Body::Compare(const zbsObject* other) const {
  auto* body = dynamic_cast<const zfdTermKind4Body*>(other);
  if (body == nullptr) return zbsObject::Compare(other);
  const int d = int{GetByte()} - int{body->GetByte()};
  return (d > 0) - (d < 0);
}

// The flag is byte 0 and the name lies in bytes 2 to 9, so an index term starts at byte 10.
void zfdTermKind10Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 0;
  const std::uint32_t size = HeadWithIndexSize(address, end, 0);
  if (size == 0) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  if (Accept(address, end, size)) m_size = size;
}

void zfdTermKind10Body::GetName(zbsId8* name) const {
  if (IsBound()) {
    name->SetBytes(m_address + 2);
  } else {
    name->Clear();
  }
}

// Without an index the term is left as it was, so the caller must test the answer before using it.
bool zfdTermKind10Body::BindIndexTerm(zfdCodeTerm& term) const {
  if (!HasIndex()) return false;
  term.Bind(m_address + 10, m_end);
  return true;
}

void zfdTermTableBody::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_tableSize = 0;
  // Records of this table are path elements without a kind byte, so a kind-10 body measures them
  // directly.
  zfdTermKind10Body element;
  if (!BindMeasured(m_table, address, end, element, &m_tableSize)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, m_tableSize);
}

// Ten bytes like a path element, but in another order: name first, flag last at byte 9. The two
// classes cannot stand in for each other.
void zfdTermKind7Head::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_size = 0;
  const std::uint32_t size = HeadWithIndexSize(address, end, 9);
  if (size == 0) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  if (Accept(address, end, size)) m_size = size;
}

void zfdTermKind7Head::GetName(zbsId8* name) const {
  if (IsBound()) {
    name->SetBytes(m_address);
  } else {
    name->Clear();
  }
}

bool zfdTermKind7Head::BindIndexTerm(zfdCodeTerm& term) const {
  if (!IsBound() || m_address[9] != 1) return false;
  term.Bind(m_address + 10, m_end);
  return true;
}

void zfdTermKind7Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_headSize = 0;
  m_tableSize = 0;
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // Any non-zero byte announces a head, while the index flags count only when they are exactly 1.
  if (address[0] != 0) {
    zfdTermKind7Head head;
    head.Bind(address + 1, end);
    if (!head.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_headSize = head.GetSize();
  }
  zfdTermKind10Body element;
  // The path starts after the head. A head without index and an empty path give 1 + 10 + 2 = 13
  // bytes.
  if (!zfdMeasureTable(address + 1 + m_headSize, end, zfdRecordTable::kPlain, element, &m_tableSize)) {
    m_headSize = m_tableSize = 0;
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, 1 + std::uint64_t{m_headSize} + m_tableSize);
}

// When the body is bound but has no head, the item keeps its earlier binding; only the returned
// byte tells the difference.
std::uint8_t zfdTermKind7Body::BindHead(zfdBlockItem& item) const {
  if (!IsBound()) {
    item.Unbind();
    return 0;
  }
  if (m_address[0] != 0) item.Bind(m_address + 1, m_end);
  return m_address[0];
}

void zfdTermKind7Body::BindPath(zfdBlockItem& item) const {
  item.Bind(IsBound() ? m_address + 1 + m_headSize : nullptr, m_end);
}

// Sections follow the two flag bytes in fixed order, and an absent one adds 0. No name, a kind-5
// index term and an empty path make 2 + 0 + 3 + 2 = 7 bytes, with the path at offset 5.
void zfdTermKind8Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_nameSize = m_termSize = m_tableSize = 0;
  if (!Fits(address, end, 2)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t* at = address + 2;
  if (address[0] != 0) {
    zfdCountedText name(at, end);
    if (!name.IsBound()) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_nameSize = name.GetSize();
    at += m_nameSize;
  }
  if (address[1] != 0) {
    zfdCodeTerm term(at, end);
    if (!term.IsBound()) {
      m_nameSize = 0;
      Accept(nullptr, nullptr, 0);
      return;
    }
    m_termSize = term.GetSize();
    at += m_termSize;
  }
  zfdTermKind10Body element;
  if (!zfdMeasureTable(at, end, zfdRecordTable::kPlain, element, &m_tableSize)) {
    m_nameSize = m_termSize = m_tableSize = 0;
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, 2 + std::uint64_t{m_nameSize} + m_termSize + m_tableSize);
}

// Leaves the name unchanged when the answer is 0.
std::uint8_t zfdTermKind8Body::GetName(zbsId8* name) const {
  if (!IsBound()) return 0;
  if (m_address[0] != 0) SetIdFromText(zfdCountedText(m_address + 2, m_end), name);
  return m_address[0];
}

std::uint8_t zfdTermKind8Body::BindIndexTerm(zfdCodeTerm& term) const {
  if (!IsBound()) {
    term.Unbind();
    return 0;
  }
  if (m_address[1] != 0) term.Bind(m_address + 2 + m_nameSize, m_end);
  return m_address[1];
}

void zfdTermKind8Body::BindPath(zfdBlockItem& item) const {
  item.Bind(IsBound() ? m_address + 2 + m_nameSize + m_termSize : nullptr, m_end);
}

void zfdTermKind51Body::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  // Cleared first because most sub-kinds set neither the text nor the table, and a rebound item
  // must not show those of its previous term.
  m_subKind = 0;
  m_size = 0;
  m_text.Unbind();
  m_table.Unbind();
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  const std::uint8_t subKind = address[0];
  const std::uint8_t* sub = address + 1;
  std::uint32_t subSize = 0;
  // Starts true so that a sub-kind without a sub-body is accepted with its one byte.
  bool bound = true;
  switch (subKind) {
    case 1: {
      // Used only for its size; BindSubBody gives callers the contents.
      zfdTermKind4Body body;
      body.Bind(sub, end);
      bound = body.IsBound();
      subSize = body.GetSize();
      break;
    }
    case 2: {
      zfdTermListBody body;
      body.Bind(sub, end);
      bound = body.IsBound();
      subSize = body.GetSize();
      break;
    }
    case 3:
    case 4:
      m_text.Bind(sub, end);
      bound = m_text.IsBound();
      subSize = m_text.GetSize();
      break;
    case 5:
    case 6:
    case 7: {
      m_text.Bind(sub, end);
      zfdCodeTerm term;
      std::uint32_t tableSize = 0;
      // The table begins right after the text, so it is tried only when the text has bound.
      bound = m_text.IsBound() && BindMeasured(m_table, sub + m_text.GetSize(), end, term, &tableSize);
      subSize = m_text.GetSize() + tableSize;
      break;
    }
    default: break;
  }
  // The text may have bound before the table failed, so both are released.
  if (!bound || !Accept(address, end, 1 + std::uint64_t{subSize})) {
    m_text.Unbind();
    m_table.Unbind();
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_subKind = subKind;
  m_size = 1 + subSize;
}

bool zfdTermKind51Body::BindSubBody(zfdBlockItem& item) const {
  item.Bind(IsBound() ? m_address + 1 : nullptr, m_end);
  return item.IsBound();
}

// --- items built from terms ----------------------------------------------------

void zfdTermPair::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_first.reset();
  m_second.reset();
  if (address == nullptr || end == nullptr || address > end) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  m_first = zbs::New<zfdCodeTerm>(nullptr);
  if (m_first) m_first->Bind(address, end);
  // When the first term is missing, the second is tried at the same address.
  const std::uint32_t firstSize = m_first && m_first->IsBound() ? m_first->GetSize() : 0;
  m_second = zbs::New<zfdCodeTerm>(nullptr);
  if (m_second) m_second->Bind(address + firstSize, end);
  // The pair is there only when both of its terms are.
  if (!m_first || !m_first->IsBound() || !m_second || !m_second->IsBound()) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  Accept(address, end, GetSize());
}

// Does not depend on the pair being bound: a kind-5 term with nothing valid after it leaves the
// pair unbound, yet the size is 3.
std::uint32_t zfdTermPair::GetSize() const {
  std::uint32_t size = 0;
  if (m_first && m_first->IsBound()) size += m_first->GetSize();
  if (m_second && m_second->IsBound()) size += m_second->GetSize();
  return size;
}

void zfdOptionalTermTable::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_tableSize = 0;
  m_table.Unbind();
  if (!Fits(address, end, 1)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // A zero flag is a complete item of one byte. With a table holding one kind-5 term the size is 1
  // + 2 + 3 = 6.
  if (address[0] != 0) {
    zfdCodeTerm term;
    if (!BindMeasured(m_table, address + 1, end, term, &m_tableSize)) {
      Accept(nullptr, nullptr, 0);
      return;
    }
  }
  Accept(address, end, 1 + std::uint64_t{m_tableSize});
}
