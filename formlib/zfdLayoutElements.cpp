/*
 * Decodes the elements of a compiled page layout from raw block bytes and walks the lines of its
 * texts. Every Bind checks that the bytes it needs lie before `end` and only then reads them.
 * Where an element has coordinates they come first, so ReadCoords moves a pointer past them and
 * the remaining fields are read from where it stops. The text element also keeps a cursor, which
 * Bind resets and NextLine moves on.
 */
#include "formlib/zfdLayoutElements.h"

void zfdLayoutElement::ReadCoords(const std::uint8_t** p, std::int32_t* values, int n) const {
  for (int i = 0; i < n; ++i) {
    values[i] = 0;
    // A failed ReadValue leaves the value at 0, and the pointer is moved here so that the fields
    // after the coordinates are still read at the right offset.
    if (m_reader.ReadValue(p, &values[i]) != 0) *p += GetWidth();
  }
}

void zfdLayoutElement2000::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  std::int32_t v[2];
  ReadCoords(&p, v, 2);
  m_x = v[0], m_y = v[1];
  m_number = zfdReadWord(p);
}

std::uint32_t zfdLayoutElement2001::GetSize() const {
  return 6u + 2u * std::uint32_t{GetPixelHeight()} * GetWordsPerRow();
}

void zfdLayoutElement2001::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Fits(address, end, 6)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  // The size is worked out from `address`, because GetSize reads through the element's own
  // binding, which is not set yet. A width of 20 and a height of 3 give 2 words per row and 6 + 2
  // x 3 x 2 = 18 bytes.
  const std::uint32_t rows = zfdReadWord(address + 4);
  const std::uint32_t words = (zfdReadWord(address + 2) + 15u) / 16u;
  Accept(address, end, 6u + 2u * rows * words);
}

void zfdLayoutElement2002::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  std::int32_t v[3];
  ReadCoords(&p, v, 3);
  m_x = v[0], m_y = v[1], m_length = v[2];
  m_style = p[0];
  m_flags = p[1];
  m_extra = p[2];
}

void zfdLayoutElement2004::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) {
    m_code = 5;
    return;
  }
  const std::uint8_t* p = address;
  std::int32_t v[4];
  ReadCoords(&p, v, 4);
  m_x = v[0], m_y = v[1], m_cx = v[2], m_cy = v[3];
  // A byte of 0x35 is kept as 0x30, the top and left edges.
  m_style = p[0] & 0xF0;
  m_code = p[1];
}

void zfdSortedEntry2008::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  std::int32_t v[5];
  ReadCoords(&p, v, 5);
  m_x = v[0], m_y = v[1], m_cx = v[2], m_cy = v[3], m_gap = v[4];
  m_field = zfdReadWord(p);
  m_first = zfdReadWord(p + 2);
  m_last = zfdReadWord(p + 4);
  m_flags = p[6];
  m_section = p[7];
}

int zfdSortedEntry2008::Compare(const zbsObject* other) const {
  const auto* entry = dynamic_cast<const zfdSortedEntry2008*>(other);
  if (entry == nullptr) return 1;
  return m_field < entry->m_field ? -1 : (m_field > entry->m_field ? 1 : 0);
}

void zfdLayoutElement2009::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  std::int32_t v[4];
  ReadCoords(&p, v, 4);
  m_x = v[0], m_y = v[1], m_cx = v[2], m_cy = v[3];
}

// The length and the line cursor are reset first, so an item bound again starts at its first line
// and a failed Bind leaves an empty text. A length byte of 0 followed by the word 300 gives a
// prefix of 6 and a size of 306.
void zfdLayoutText2010::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  m_length = 0;
  m_prefix = 4;
  StartLines();
  if (!Fits(address, end, 4)) {
    Accept(nullptr, nullptr, 0);
    return;
  }
  std::uint16_t length = address[3];
  std::uint8_t prefix = 4;
  if (length == 0) {
    if (!Fits(address, end, 6)) {
      Accept(nullptr, nullptr, 0);
      return;
    }
    length = zfdReadWord(address + 4);
    prefix = 6;
  }
  if (Accept(address, end, std::uint32_t{prefix} + length)) {
    m_length = length;
    m_prefix = prefix;
  }
}

std::uint16_t zfdLayoutText2010::GetLineCount() const {
  if (!m_address) return 0;
  if (IsOneLine()) return 1;
  std::uint16_t count = 1;
  const std::uint8_t* text = m_address + m_prefix;
  for (std::uint32_t i = 0; i < m_length; ++i) {
    if (text[i] == 0) {
      ++count;
      // Skipped because an attribute byte may itself be 0 and would then be counted as a line end.
      ++i;  // the next line's attribute byte
    }
  }
  return count;
}

// The returned text points into the bound bytes and has no terminator of its own, so callers must
// use the length.
bool zfdLayoutText2010::NextLine(const char** text, std::uint16_t* length, zfdByteItem& attribute) {
  if (!m_address || m_done) return false;
  const std::uint8_t* base = m_address + m_prefix;
  if (m_attributeAt == kFirstAttribute) {
    attribute.Bind(m_address, m_address + 1);
  } else if (m_attributeAt >= 0) {
    attribute.Bind(base + m_attributeAt, base + m_length);
  } else {
    attribute.Unbind();  // a text that ends in its 0 byte: the last line has no attribute
  }
  std::uint32_t stop = m_next;
  // A one-line text runs to its full length, with any 0 bytes inside it kept as text.
  if (IsOneLine()) {
    stop = m_length;
  } else {
    while (stop < m_length && base[stop] != 0) ++stop;
  }
  *text = reinterpret_cast<const char*>(base + m_next);
  *length = static_cast<std::uint16_t>(stop - m_next);
  if (stop >= m_length) {
    m_done = true;
  } else {
    // For the six bytes A B 0 12 C D the first line stops at 2, the next attribute is at 3 and the
    // next line at 4. For A B 0 nothing follows, so one more, empty line comes without an
    // attribute.
    m_attributeAt = stop + 1 < m_length ? static_cast<std::int32_t>(stop + 1) : kNoAttribute;
    m_next = stop + 2 < m_length ? stop + 2 : m_length;
  }
  return true;
}

void zfdSectionPairItem::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, 4)) {
    // A pair that does not fit counts as kind 0 with height 0, so it adds nothing to a sum of
    // heights.
    m_height = m_kind = 0;
    return;
  }
  m_height = zfdReadWord(address);
  m_kind = zfdReadWord(address + 2);
}

void zfdSortedEntry2015::Bind(const std::uint8_t* address, const std::uint8_t* end) {
  if (!Accept(address, end, GetSize())) return;
  const std::uint8_t* p = address;
  std::int32_t v[5];
  ReadCoords(&p, v, 5);
  m_x = v[0], m_y = v[1], m_cx = v[2], m_cy = v[3], m_band = v[4];
  m_key = zfdReadWord(p);
}

// Orders by key alone; an object of another type makes this entry the greater one.
int zfdSortedEntry2015::Compare(const zbsObject* other) const {
  const auto* entry = dynamic_cast<const zfdSortedEntry2015*>(other);
  if (entry == nullptr) return 1;
  return m_key < entry->m_key ? -1 : (m_key > entry->m_key ? 1 : 0);
}
