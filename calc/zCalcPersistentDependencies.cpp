#include "calc/zCalcPersistentDependencies.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "calc/zCalcFormPass.h"
#include "calc/zCalcFormSetState.h"
#include "calc/zCalcFormulaNode.h"
#include "calc/zCalcQueue.h"
#include "foundation/alloc.h"
#include "foundation/zbsPtrArray.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

zccClassRecord zCalcPersistentDependencies::s_classRecord = {
    "zCalcPersistentDependencies", kClassId, zccTarget::kForm, &zccCreators<zCalcPersistentDependencies>::NoTarget,
    nullptr, nullptr, &zccCreators<zCalcPersistentDependencies>::OnForm, nullptr, nullptr};
static zccClassRegistrar s_dependenciesRegistrar(&zCalcPersistentDependencies::s_classRecord);

zccClassRecord zCalcPersisDepHelper::s_classRecord = {
    "zCalcPersisDepHelper", kClassId, zccTarget::kFormSet, &zccCreators<zCalcPersisDepHelper>::NoTarget, nullptr,
    &zccCreators<zCalcPersisDepHelper>::OnFormSet, nullptr, nullptr, nullptr};
static zccClassRegistrar s_helperRegistrar(&zCalcPersisDepHelper::s_classRecord);

namespace {

// The form set's kind flag that asks for a recalculation from scratch.
constexpr std::uint16_t kFullRecalculation = 0x0001;
// Width codes of stored form serials.
constexpr std::uint8_t kSerial4 = 0, kSerial2 = 1, kSerial1 = 2;
// The last version with two-byte item numbers.
constexpr std::uint8_t kWideItemVersion = 3;

bool g_useSaved = true;

ztfFormSetBase* FormSetOf(ztfFormBase* form) { return form != nullptr ? form->GetFormSet() : nullptr; }

// Saved graphs are only used for a form set read as it was saved.
bool SavedGraphUsable(ztfFormSetBase* formSet) {
  if (!g_useSaved || formSet == nullptr) return false;
  if ((formSet->GetKindFlags() & kFullRecalculation) != 0) return false;
  if (IsLibraryChanged() != 0 || formSet->IsLibraryChanged() != 0) return false;
  return true;
}

zCalcFormPass* PassOf(ztfFormBase* form) {
  zCalcQueue* queue = zCalcQueue::GetInstance();
  return queue != nullptr && form != nullptr ? queue->FindFormPass(form) : nullptr;
}

zCalcPersistentDependencies* RecordOf(ztfFormBase* form) {
  zbsObArray* list = form->GetFormObjectList();
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    auto* object = dynamic_cast<zCalcPersistentDependencies*>(list->GetAt(i));
    if (object != nullptr) return object;
  }
  return nullptr;
}

void PutSerial(zbsStream* stream, std::uint8_t code, std::uint32_t serial) {
  if (code == kSerial1)
    stream->PutChar(static_cast<std::uint8_t>(serial));
  else if (code == kSerial2)
    stream->PutUShort(static_cast<std::uint16_t>(serial));
  else
    stream->PutULong(serial);
}

}  // namespace

zCalcPersistentDependencies::zCalcPersistentDependencies(zbsStatus* status, ztfFormNode* form)
    : zccPersistentBase(status, form) {
  if (*status != 0) return;
  ztfFormBase* f = Form();
  if (zCalcFormPass* pass = PassOf(f)) m_notedNodes = pass->GetNodeCount();
  ztfFormSetBase* formSet = FormSetOf(f);
  if (formSet == nullptr || formSet->FindPersistentObject(zCalcPersisDepHelper::kClassId) != nullptr) return;
  // The form set owns the helper once it is made.
  auto helper = zbs::New<zCalcPersisDepHelper>(status, status, formSet);
  if (helper && *status == 0) (void)helper.release();
}

ztfFormBase* zCalcPersistentDependencies::Form() const { return dynamic_cast<ztfFormBase*>(GetForm()); }

void zCalcPersistentDependencies::SetUseSaved(bool use) { g_useSaved = use; }
bool zCalcPersistentDependencies::GetUseSaved() { return g_useSaved; }

std::uint8_t zCalcPersistentDependencies::WidthCode(std::uint32_t highestSerial) {
  if (highestSerial < 255) return kSerial1;
  if (highestSerial < 65535) return kSerial2;
  return kSerial4;
}

zbsStatus zCalcPersistentDependencies::WriteBinary(zbsStream* stream) {
  zbsStatus status = zccPersistentBase::WriteBinary(stream);
  if (status != 0) return status;
  ztfFormBase* form = Form();
  zCalcFormPass* pass = PassOf(form);
  const bool haveGraph = pass != nullptr && (pass->GetGraphState() == zCalcFormPass::kGraphBuilt ||
                                             pass->GetGraphState() == zCalcFormPass::kGraphLinked);
  // Without a graph in memory the record holds none: reading it back finds
  // it does not fit the form and builds the graph.
  const std::uint16_t nodes = haveGraph ? pass->GetNodeCount() : 0;

  // Serials are stored as wide as the highest one written needs.
  ztfFormSetBase* formSet = FormSetOf(form);
  std::uint32_t highest = formSet != nullptr ? formSet->GetSerial() : 0;
  if (haveGraph) {
    for (ztfFormBase* depended : pass->GetDependedForms()) highest = std::max(highest, depended->GetSerial());
    for (std::uint16_t i = 0; i < nodes; ++i) {
      zCalcNodeList* other = pass->GetNodeAt(i)->GetDependents(1);
      for (std::uint16_t k = 0; k < other->GetCount(); ++k) {
        highest = std::max(highest, static_cast<zCalcFormulaNode*>(other->GetAt(k))->GetForm()->GetSerial());
      }
    }
  }
  const std::uint8_t code = WidthCode(highest);
  const std::uint8_t version = nodes > 255 ? kWideItemVersion : kVersion;
  auto putItem = [&](std::uint16_t item) {
    if (version > kWideItemVersion)
      stream->PutChar(static_cast<std::uint8_t>(item));
    else
      stream->PutUShort(item);
  };

  stream->PutChar(version).PutChar(code);
  const std::vector<std::uint16_t> none;
  const std::vector<std::uint16_t>& numbers = haveGraph ? pass->GetFormNumbers() : none;
  if (numbers.size() > 0x7FFF) return zbs::kNullItem;
  stream->PutUShort(static_cast<std::uint16_t>(2 * numbers.size()));
  for (std::uint16_t n : numbers) stream->PutUShort(n);
  const std::size_t depended = haveGraph ? pass->GetDependedForms().size() : 0;
  if (depended > 0xFFFF) return zbs::kNullItem;
  stream->PutUShort(static_cast<std::uint16_t>(depended));
  for (std::size_t i = 0; i < depended; ++i) PutSerial(stream, code, pass->GetDependedForms()[i]->GetSerial());
  stream->PutUShort(nodes);
  for (std::uint16_t i = 0; i < nodes; ++i) {
    zCalcFormulaNode* node = pass->GetNodeAt(i);
    zCalcNodeList* same = node->GetDependents(0);
    stream->PutUShort(same->GetCount());
    for (std::uint16_t k = 0; k < same->GetCount(); ++k) {
      putItem(static_cast<zCalcFormulaNode*>(same->GetAt(k))->GetItemNumber());
    }
    zCalcNodeList* other = node->GetDependents(1);
    stream->PutUShort(other->GetCount());
    for (std::uint16_t k = 0; k < other->GetCount(); ++k) {
      auto* dependent = static_cast<zCalcFormulaNode*>(other->GetAt(k));
      PutSerial(stream, code, dependent->GetForm()->GetSerial());
      putItem(dependent->GetItemNumber());
    }
    if (stream->GetStatus() != 0) break;
  }
  return stream->GetStatus();
}

void zCalcPersistentDependencies::FreeRead() {
  // Swapped out, not cleared: a record keeps no memory once resolved.
  std::vector<std::uint16_t>().swap(m_numbers);
  std::vector<std::uint32_t>().swap(m_serials);
  std::vector<std::uint8_t>().swap(m_nodeBytes);
  m_linkCount = m_sameLinks = m_otherLinks = 0;
  m_nodeCount = 0;
}

namespace {

// Item and serial widths in bytes, as types, so that the walks over node
// records are compiled for each pair.
template <int Item, int Serial>
struct Widths {
  static constexpr int kItem = Item;
  static constexpr int kSerial = Serial;
};

template <typename F>
void WithWidths(std::uint8_t item, std::uint8_t serial, F f) {
  if (item == 1) {
    if (serial == 1) return f(Widths<1, 1>{});
    if (serial == 2) return f(Widths<1, 2>{});
    return f(Widths<1, 4>{});
  }
  if (serial == 1) return f(Widths<2, 1>{});
  if (serial == 2) return f(Widths<2, 2>{});
  return f(Widths<2, 4>{});
}

// A big-endian value of W bytes at p; p steps past it.
template <int W>
std::uint32_t TakeBig(const std::uint8_t*& p) {
  std::uint32_t v = 0;
  for (int i = 0; i < W; ++i) v = v << 8 | p[i];
  p += W;
  return v;
}

// Calls visit(i, same, S, other, O) for node record i of [p, end): `same`
// holds its S item numbers, `other` its O {serial, item} entries; a false
// answer stops the walk. The records are whole (see m_nodeBytes).
template <int Item, int Serial, typename Visit>
void WalkNodes(const std::uint8_t* p, const std::uint8_t* end, Visit visit) {
  for (std::uint32_t i = 0; p != end; ++i) {
    const std::uint16_t same = static_cast<std::uint16_t>(TakeBig<2>(p));
    const std::uint8_t* sameAt = p;
    p += std::size_t{same} * Item;
    const std::uint16_t other = static_cast<std::uint16_t>(TakeBig<2>(p));
    const std::uint8_t* otherAt = p;
    p += std::size_t{other} * (Item + Serial);
    if (!visit(i, sameAt, same, otherAt, other)) return;
  }
}

}  // namespace

namespace {

// Places a node's dependents: lent as a run when the list is empty,
// appended otherwise.
zbsStatus PlaceRun(zCalcNodeList* list, zCalcFormulaNode** run, zCalcFormulaNode** end) {
  if (list->GetCount() == 0) {
    list->Lend(run, static_cast<std::uint16_t>(end - run));
    return 0;
  }
  zbsStatus status = 0;
  for (zCalcFormulaNode** p = run; status == 0 && p != end; ++p) status = list->Append(*p);
  return status;
}

// Makes the nodes of the pass (BeginRestore done) with their same-form
// dependents from the node records [p, end), as runs of `links` from its
// start (room for every dependent read), and counts the other-form entries
// in *others. Answers the end of the runs placed.
template <int Item, int Serial>
zCalcFormulaNode** MakeNodesWithSameForm(const std::uint8_t* p, const std::uint8_t* end, zCalcFormPass* pass,
                                         std::uint32_t count, zCalcFormulaNode** links, std::uint32_t* others) {
  zCalcFormulaNode* const nodes = pass->GetRestoredNodes();
  zCalcFormulaNode** cursor = links;
  std::uint32_t otherCount = 0;
  std::uint32_t i = 0;
  for (; p != end && i < count; ++i) {
    zCalcFormulaNode** run = cursor;
    for (std::uint32_t k = TakeBig<2>(p); k != 0; --k) {
      // Items are 1-based: item 0 wraps round and is skipped as well.
      const std::uint32_t index = TakeBig<Item>(p) - 1u;
      if (index < count) *cursor++ = nodes + index;
    }
    pass->AddRestoredNode(run, static_cast<std::uint16_t>(cursor - run));
    const std::uint32_t other = TakeBig<2>(p);
    otherCount += other;
    p += std::size_t{other} * (Item + Serial);
  }
  for (; i < count; ++i) pass->AddRestoredNode(nullptr, 0);
  *others = otherCount;
  return cursor;
}

// Gives the restored nodes of the pass their other-form dependents from the
// node records [p, end), as runs of the links from `cursor` on.
template <int Item, int Serial>
zbsStatus LinkOtherForms(const std::uint8_t* p, const std::uint8_t* end, zCalcFormPass* pass,
                         zCalcFormulaNode** cursor, ztfFormSetBase* formSet) {
  zCalcFormulaNode* const nodes = pass->GetRestoredNodes();
  const std::uint32_t count = pass->GetNodeCount();
  // The dependents of one node often sit on one other form: remember it.
  ztfFormBase* lastForm = nullptr;
  std::uint32_t lastSerial = 0;
  zCalcFormPass* lastPass = nullptr;
  zbsStatus status = 0;
  for (std::uint32_t i = 0; status == 0 && p != end && i < count; ++i) {
    p += std::size_t{TakeBig<2>(p)} * Item;
    const std::uint32_t other = TakeBig<2>(p);
    if (other == 0) continue;
    zCalcFormulaNode** run = cursor;
    for (std::uint32_t k = other; k != 0; --k) {
      const std::uint32_t serial = TakeBig<Serial>(p);
      const std::uint16_t item = static_cast<std::uint16_t>(TakeBig<Item>(p));
      if (lastForm == nullptr || serial != lastSerial) {
        lastSerial = serial;
        lastForm = dynamic_cast<ztfFormBase*>(formSet->FindIndexedNode(serial));
        lastPass = PassOf(lastForm);
      }
      zCalcFormulaNode* dependent = lastPass != nullptr ? lastPass->GetItemNode(item) : nullptr;
      if (dependent != nullptr) *cursor++ = dependent;
    }
    status = PlaceRun(nodes[i].GetDependents(1), run, cursor);
  }
  return status;
}

}  // namespace

std::vector<std::vector<std::uint16_t>> zCalcPersistentDependencies::GetReadSameForm() const {
  std::vector<std::vector<std::uint16_t>> lists;
  WithWidths(m_itemWidth, m_serialWidth, [&](auto w) {
    constexpr int kItem = decltype(w)::kItem;
    WalkNodes<kItem, decltype(w)::kSerial>(
        m_nodeBytes.data(), m_nodeBytes.data() + m_nodeBytes.size(),
        [&](std::uint32_t, const std::uint8_t* same, std::uint16_t count, const std::uint8_t*, std::uint16_t) {
          auto& list = lists.emplace_back();
          for (std::uint16_t k = 0; k < count; ++k) list.push_back(static_cast<std::uint16_t>(TakeBig<kItem>(same)));
          return true;
        });
  });
  return lists;
}

std::vector<std::vector<zCalcPersistentDependencies::OtherDependent>> zCalcPersistentDependencies::GetReadOtherForm()
    const {
  std::vector<std::vector<OtherDependent>> lists;
  WithWidths(m_itemWidth, m_serialWidth, [&](auto w) {
    constexpr int kItem = decltype(w)::kItem;
    constexpr int kSerial = decltype(w)::kSerial;
    WalkNodes<kItem, kSerial>(
        m_nodeBytes.data(), m_nodeBytes.data() + m_nodeBytes.size(),
        [&](std::uint32_t, const std::uint8_t*, std::uint16_t, const std::uint8_t* other, std::uint16_t count) {
          auto& list = lists.emplace_back();
          for (std::uint16_t k = 0; k < count; ++k) {
            const std::uint32_t serial = TakeBig<kSerial>(other);
            list.push_back({serial, static_cast<std::uint16_t>(TakeBig<kItem>(other))});
          }
          return true;
        });
  });
  return lists;
}

namespace {

// Reads a record's numbers in place from the stream's buffer where it holds
// them, and through the reader's typed reads where it does not (at the
// buffer's end, or for a reader with other hooks than the plain and the
// swapping one), so byte order and the end of input behave as for typed
// reads. A read after a failure or the end of input gives 0 and clears Ok.
class RecordReader {
 public:
  explicit RecordReader(zbsStreamReader* reader)
      : m_reader(reader), m_swap(reader->GetOrder() == 1) {
    const std::type_info& type = typeid(*reader);
    if (type == typeid(zbsStreamReader) || type == typeid(zbsSwapStreamReader)) m_stream = reader->GetStream();
    Window();
  }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader() { Commit(); }

  bool Ok() const { return m_ok; }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
  std::uint32_t Serial(std::uint8_t code) { return Take(code == kSerial1 ? 1 : code == kSerial2 ? 2 : 4); }
  std::uint16_t Item(std::uint8_t version) { return static_cast<std::uint16_t>(Take(version > kWideItemVersion ? 1 : 2)); }
  // Appends to `out` the whole node records (at most `count`) that lie in
  // the stream's buffer, as they stand, and adds their dependents to
  // *links; answers how many it took. Takes none for a reader of reversed
  // byte order or one read through typed reads.
  template <std::size_t itemBytes, std::size_t entryBytes>
  std::uint32_t CopyNodes(std::uint32_t count, std::vector<std::uint8_t>* out, std::uint32_t* links) {
    if (!m_ok || m_stream == nullptr || m_swap) return 0;
    if (m_p == m_end) {
      Commit();
      Window();
    }
    const std::uint8_t* q = m_p;
    std::uint32_t taken = 0;
    while (taken < count) {
      const std::size_t room = static_cast<std::size_t>(m_end - q);
      if (room < 2) break;
      const std::size_t same = std::size_t{q[0]} << 8 | q[1];
      const std::size_t at = 2 + same * itemBytes;
      if (room < at + 2) break;
      const std::size_t other = std::size_t{q[at]} << 8 | q[at + 1];
      const std::size_t size = at + 2 + other * entryBytes;
      if (room < size) break;
      q += size;
      *links += static_cast<std::uint32_t>(same + other);
      ++taken;
    }
    if (q != m_p) out->insert(out->end(), m_p, q);
    m_p = q;
    return taken;
  }
  // Hands the bytes read in place back to the stream.
  void Commit() {
    if (m_stream != nullptr && m_p != m_base) m_stream->SkipBuffered(static_cast<std::uint32_t>(m_p - m_base));
    m_base = m_p = m_end = nullptr;
  }

 private:
  void Window() {
    if (m_stream == nullptr) return;
    const std::uint8_t* data = nullptr;
    const std::uint32_t n = m_stream->GetBuffered(&data);
    m_base = m_p = data;
    m_end = data != nullptr ? data + n : nullptr;
  }
  std::uint32_t Take(int bytes) {
    if (!m_ok) return 0;
    if (m_end - m_p < bytes) {
      Commit();
      Window();
    }
    if (m_end - m_p >= bytes) {
      std::uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) v = v << 8 | m_p[m_swap ? bytes - 1 - i : i];
      m_p += bytes;
      return v;
    }
    Commit();
    std::uint32_t v = 0;
    if (bytes == 1) {
      std::uint8_t b = 0;
      m_reader->GetUChar(&b);
      v = b;
    } else if (bytes == 2) {
      std::uint16_t w = 0;
      m_reader->GetUShort(&w);
      v = w;
    } else {
      m_reader->GetULong(&v);
    }
    if (m_reader->GetStatus() != 0) m_ok = false;
    Window();
    return v;
  }

  zbsStreamReader* m_reader;
  zbsStream* m_stream = nullptr;
  bool m_swap;
  bool m_ok = true;
  const std::uint8_t* m_base = nullptr;
  const std::uint8_t* m_p = nullptr;
  const std::uint8_t* m_end = nullptr;
};

}  // namespace

zbsStatus zCalcPersistentDependencies::ReadBody(zbsStreamReader* reader, std::uint8_t version, std::uint8_t code) {
  RecordReader in(reader);
  const std::uint16_t length = in.U16();
  if (!in.Ok()) return 0;  // the stream's status is answered
  if (length % 2 != 0) return zbs::kCorrupt;
  m_numbers.reserve(length / 2);
  for (std::uint16_t i = 0; i < length / 2 && in.Ok(); ++i) m_numbers.push_back(in.U16());
  const std::uint16_t count = in.U16();
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) m_serials.push_back(in.Serial(code));
  m_nodeCount = in.U16();
  if (!in.Ok()) return 0;
  m_itemWidth = version > kWideItemVersion ? 1 : 2;
  m_serialWidth = code == kSerial1 ? 1 : code == kSerial2 ? 2 : 4;
  // Most nodes have one dependent: room for that at once.
  m_nodeBytes.reserve(std::size_t{m_nodeCount} * (4u + m_itemWidth));
  auto put = [&](std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) m_nodeBytes.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  for (std::uint32_t left = m_nodeCount; left != 0 && in.Ok();) {
    WithWidths(m_itemWidth, m_serialWidth, [&](auto w) {
      constexpr std::size_t kItem = decltype(w)::kItem;
      left -= in.template CopyNodes<kItem, kItem + decltype(w)::kSerial>(left, &m_nodeBytes, &m_linkCount);
    });
    if (left == 0 || !in.Ok()) break;
    // A record across the end of the buffer, or one read through typed
    // reads, is read value by value and stored as a copied one would be.
    const std::uint16_t same = in.U16();
    put(same, 2);
    for (std::uint16_t k = 0; k < same && in.Ok(); ++k) put(in.Item(version), m_itemWidth);
    const std::uint16_t other = in.U16();
    put(other, 2);
    for (std::uint16_t k = 0; k < other && in.Ok(); ++k) {
      put(in.Serial(code), m_serialWidth);
      put(in.Item(version), m_itemWidth);
    }
    m_linkCount += std::uint32_t{same} + other;
    --left;
  }
  return 0;
}

zbsStatus zCalcPersistentDependencies::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  ztfFormBase* form = Form();
  if (form != nullptr && !SavedGraphUsable(FormSetOf(form))) {
    *keep = 0;
    return 0;
  }
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0) return status;
  FreeRead();
  std::uint8_t version = 0;
  reader->GetUChar(&version);
  if ((status = reader->GetStatus()) != 0) return status;
  if (version < 2 || version > kVersion) return ztf::kBadObjectTag;
  std::uint8_t code = kSerial4;
  if (version >= 3) reader->GetUChar(&code);
  if ((status = reader->GetStatus()) != 0) return status;
  if (code > kSerial1) return ztf::kBadObjectTag;

  status = zbs::TryStatus([&] { return ReadBody(reader, version, code); });
  if (status == 0) status = reader->GetStatus();
  if (status != 0) {
    FreeRead();
    return status;
  }
  if (form == nullptr) return 0;
  // The nodes are made now; a record that does not fit the form is dropped
  // and the form set builds its graph instead.
  zCalcFormPass* pass = PassOf(form);
  if (pass == nullptr || pass->GetGraphState() != zCalcFormPass::kGraphNone ||
      pass->BeginRestore(m_nodeCount, std::move(m_numbers), m_linkCount) != 0) {
    FreeRead();
    *keep = 0;
    return 0;
  }
  // The nodes are made with their same-form dependents; the other forms'
  // nodes are there once every form was read (Resolve). Every dependent
  // goes into the form's link slots, each node's lists being runs of them;
  // there are as many slots as dependents read, which bounds what is placed.
  zCalcFormulaNode** links = pass->GetLinks();
  WithWidths(m_itemWidth, m_serialWidth, [&](auto w) {
    zCalcFormulaNode** end = MakeNodesWithSameForm<decltype(w)::kItem, decltype(w)::kSerial>(
        m_nodeBytes.data(), m_nodeBytes.data() + m_nodeBytes.size(), pass, m_nodeCount, links, &m_otherLinks);
    m_sameLinks = static_cast<std::uint32_t>(end - links);
  });
  return 0;
}

zbsStatus zCalcPersistentDependencies::Resolve() {
  ztfFormBase* form = Form();
  zCalcFormPass* pass = PassOf(form);
  ztfFormSetBase* formSet = FormSetOf(form);
  if (pass == nullptr || formSet == nullptr || pass->GetGraphState() != zCalcFormPass::kGraphRestored) {
    FreeRead();
    return 0;
  }
  zbsStatus status = 0;
  auto formOf = [&](std::uint32_t serial) { return dynamic_cast<ztfFormBase*>(formSet->FindIndexedNode(serial)); };
  for (std::uint32_t serial : m_serials) {
    ztfFormBase* depended = formOf(serial);
    if (depended != nullptr && (status = pass->AddDependedForm(depended)) != 0) break;
  }
  // The other-form dependents follow the same-form ones in the form's link
  // array; only the nodes that have some are visited.
  if (status == 0 && m_otherLinks != 0 && pass->GetRestoredNodes() != nullptr) {
    WithWidths(m_itemWidth, m_serialWidth, [&](auto w) {
      status = LinkOtherForms<decltype(w)::kItem, decltype(w)::kSerial>(
          m_nodeBytes.data(), m_nodeBytes.data() + m_nodeBytes.size(), pass, pass->GetLinks() + m_sameLinks, formSet);
    });
  }
  FreeRead();
  if (status == 0) pass->SetGraphLinked();
  return status;
}

zbsStatus zCalcPersisDepHelper::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  auto* formSet = dynamic_cast<ztfFormSetBase*>(GetFormSet());
  if (formSet != nullptr && !SavedGraphUsable(formSet)) {
    *keep = 0;
    return 0;
  }
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  if (status != 0 || formSet == nullptr) return status;
  // Reading the forms' records gave the form set a helper already.
  zbsObArray* list = formSet->GetPersistentObjectList();
  for (std::uint16_t i = 0; i < list->GetCount(); ++i) {
    auto* other = dynamic_cast<zCalcPersisDepHelper*>(list->GetAt(i));
    if (other != nullptr && other != this) *keep = 0;
  }
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    zCalcPersistentDependencies* record = form != nullptr ? RecordOf(form) : nullptr;
    if (record != nullptr && (status = record->Resolve()) != 0) return status;
  }
  return 0;
}

zbsStatus zCalcAttachDependencyRecords(ztfFormSetBase* formSet) {
  if (formSet == nullptr) return 0;
  for (ztfFormSetMember* member : formSet->GetFormList()) {
    auto* form = dynamic_cast<ztfFormBase*>(member);
    if (form == nullptr || PassOf(form) == nullptr || RecordOf(form) != nullptr) continue;
    zbsStatus status = 0;
    // The form owns the record once it is made.
    auto record = zbs::New<zCalcPersistentDependencies>(&status, &status, form);
    if (status != 0) return status;
    (void)record.release();
  }
  return 0;
}

zbsStatus zCalcCompleteLoadedGraph(zCalcFormSetState* state) {
  if (state == nullptr) return 0;
  bool restored = true;
  for (std::uint16_t i = 0; restored && i < state->GetPassCount(); ++i) {
    restored = state->GetPassAt(i)->GetGraphState() == zCalcFormPass::kGraphLinked;
  }
  zbsStatus status = 0;
  if (restored) {
    for (std::uint16_t i = 0; status == 0 && i < state->GetPassCount(); ++i) status = state->GetPassAt(i)->FinishRestored();
    return status;
  }
  // One form without its saved graph: the whole form set builds its graph,
  // as if each form had just been added.
  state->ResetGraphs();
  for (std::uint16_t i = 0; status == 0 && i < state->GetPassCount(); ++i) status = state->GetPassAt(i)->BuildGraph(1, 1);
  return status;
}
