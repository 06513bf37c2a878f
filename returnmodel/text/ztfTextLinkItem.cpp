/*
 * Copies, writes and reads back text items that carry a link. Each write or read first runs the
 * base class's text part, stops at a nonzero status, and then handles the link fields in the same
 * fixed order. The two directions must therefore change together, or items already written no
 * longer read back. Clone goes through the copy constructor and answers null when memory runs out.
 */
#include "returnmodel/text/ztfTextLinkItem.h"

#include <new>

#include "foundation/alloc.h"
#include "returnmodel/base/textlines.h"

namespace {

// A name from its counted text: up to eight characters, padded with blanks.
void SetName(zbsId8* name, const zbsString& text) {
  char bytes[zbsId8::kSize];
  // A three-character text gets five blanks after it; of a ten-character text the last two
  // characters are dropped.
  for (std::uint32_t i = 0; i < zbsId8::kSize; ++i) bytes[i] = i < text.GetLength() ? text.GetText()[i] : ' ';
  name->SetBytes(bytes);
}

}  // namespace

std::unique_ptr<ztfObjectItem> ztfTextLinkItem::Clone() const { return zbs::New<ztfTextLinkItem>(nullptr, *this); }

zbsStatus ztfTextLinkItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfTextItemBase::WriteText(stream)) return st;
  return PutCountedText(stream, m_link);
}

zbsStatus ztfTextLinkItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfTextItemBase::ReadText(stream)) return st;
  return GetCountedText(stream, &m_link);
}

// Needed although the class adds no data: the inherited Clone would make a plain ztfTextLinkItem,
// and the copy would answer the wrong type id.
std::unique_ptr<ztfObjectItem> ztfTextLinkItem1255::Clone() const { return zbs::New<ztfTextLinkItem1255>(nullptr, *this); }

// ---------------------------------------------------------------------------
std::unique_ptr<ztfObjectItem> ztfNumberLinkItem::Clone() const { return zbs::New<ztfNumberLinkItem>(nullptr, *this); }

// The number ends its own line, so that the next item's first number cannot
// run into it.
zbsStatus ztfNumberLinkItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfTextItem::WriteText(stream)) return st;
  return PutNumberLine(stream, m_number);
}

zbsStatus ztfNumberLinkItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfTextItem::ReadText(stream)) return st;
  return GetNumberLine(stream, &m_number);
}

// ---------------------------------------------------------------------------
ztfFormLinkItem::ztfFormLinkItem(const ztfFormLinkItem& other) : ztfTextItem(other), m_first(other.m_first) {
  if (other.m_second) m_second = zbs::New<zbsId8>(nullptr, *other.m_second);
}

std::unique_ptr<ztfObjectItem> ztfFormLinkItem::Clone() const {
  std::unique_ptr<ztfFormLinkItem> copy = zbs::New<ztfFormLinkItem>(nullptr, *this);
  // A constructor has no status to return, so a lost second name shows only by comparing the copy
  // with its source.
  if (copy && m_second && !copy->m_second) return nullptr;
  return copy;
}

zbsStatus ztfFormLinkItem::SetForms(const zbsId8& first, const zbsId8* second) {
  m_first = first;
  if (second == nullptr) {
    m_second.reset();
    return 0;
  }
  // An existing second name is overwritten in place, so a pointer from GetSecondForm stays valid
  // here but not after the reset above.
  if (!m_second) m_second = zbs::New<zbsId8>(nullptr);
  if (!m_second) return zbs::kNoMemory;
  *m_second = *second;
  return 0;
}

zbsStatus ztfFormLinkItem::WriteText(zbsStream* stream) const {
  if (const zbsStatus st = ztfTextItem::WriteText(stream)) return st;
  // the stream keeps its first failure; the last write answers it.
  (void)PutCountedText(stream, m_first.GetBytes(), zbsId8::kSize);
  if (m_second) return PutCountedText(stream, m_second->GetBytes(), zbsId8::kSize);
  // The empty text keeps the field count fixed, since ReadText always reads two names. An item
  // without a second name has a blank one once read back, and then writes eight blanks here.
  return PutCountedText(stream, "", 0);
}

// After reading, a second name is always present: blank when its text was
// empty.
zbsStatus ztfFormLinkItem::ReadText(zbsStream* stream) {
  if (const zbsStatus st = ztfTextItem::ReadText(stream)) return st;
  zbsString first;
  zbsString second;
  zbsStatus st = GetCountedText(stream, &first);
  if (st == 0) st = GetCountedText(stream, &second);
  if (st != 0) return st;
  // Allocating before either name is set leaves both old names intact on failure, though the base
  // text has already been read.
  if (!m_second) m_second = zbs::New<zbsId8>(nullptr);
  if (!m_second) return zbs::kNoMemory;
  SetName(&m_first, first);
  SetName(m_second.get(), second);
  return 0;
}
