/*
 * Decodes the small items of page layouts, from single bytes and words to the entry that places a
 * field on a page. The entry reads its coordinates through a reader of the layout's width, then
 * works out from its kind how the field shows and which box is marked.
 */
#include "formlib/zfdSortedEntry.h"

void zfdByteItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_value = Accept(address, end, 1) ? address[0] : 0;
}

void zfdWordItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_value = Accept(address, end, 2) ? zfdReadWord(address) : 0;
}

std::uint16_t zfdWordTable::GetAt(std::uint16_t n) const {
  zfdWordItem item;
  BindElement(n, item);
  return item.GetValue();
}

int zfdCoordReader::ReadValue(const std::uint8_t** data, std::int32_t* value) const {
  switch (m_width) {
    case 1:
      *value = **data;
      *data += 1;
      return 0;
    case 2:
      *value = zfdReadWord(*data);
      *data += 2;
      return 0;
    default:
      return static_cast<int>(m_width) - 2;
  }
}

int zfdCoordReader::ReadPair(const std::uint8_t** data, std::int32_t* first, std::int32_t* second) const {
  int result = ReadValue(data, first);
  int next = ReadValue(data, second);
  return result != 0 ? result : next;
}

void zfdSortedEntry::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  // A reader of another width reads nothing and does not move p, so the four coordinates are
  // stepped over by hand. At width 2 the value byte is at byte 8, the flags at 9, the extra byte
  // at 10 and the kind at 11.
  if (m_reader.GetWidth() == 1 || m_reader.GetWidth() == 2) {
    m_reader.ReadPair(&p, &m_left, &m_top);
    m_reader.ReadPair(&p, &m_right, &m_bottom);
  } else {
    p += 4u * m_reader.GetWidth();
  }
  m_value.Bind(p, end);
  m_rowsRunDown = p[1] & 1;
  m_scrollingPlace = (p[1] >> 1) & 1;
  m_extra = p[2];
  m_kind = p[3];
}

std::uint16_t zfdSortedEntry::GetKind(std::uint16_t valueType) const {
  if (m_kind != kKindByValueType) return m_kind;
  switch (valueType) {
    case 1:
    case 2:
    case 3: return 2;
    case 7:
    case 8:
    case 9:
    case 22: return 0;
    default: return 1;
  }
}

std::uint16_t zfdSortedEntry::GetBoxes(std::int32_t value, bool hasValue, std::uint16_t* checked) const {
  *checked = 0;
  const std::uint16_t wanted = m_value.GetValue();
  switch (m_kind) {
    case kKindCheckBox:
      if (hasValue && value == wanted) *checked = 1;
      return 1;
    case kKindChoiceBoxes:
      if (wanted == 0) return 0;  // no boxes: the value shows as text
      // With 4 boxes, value 3 marks box 3, while 0 and 5 mark none.
      if (hasValue && value >= 1 && value <= wanted) *checked = static_cast<std::uint16_t>(value);
      return wanted;
    default:
      return 0;
  }
}
