// zefText: a text of a reply. A reply made from an acknowledgement file
// refers to the file's bytes, which its list keeps (see zefAckFileLoader);
// every other text holds its own characters, short ones in place. Copying
// a text always makes one that holds its own characters, so a reply copied
// out of its list (kept by the return) outlives the list.
//
// Making or assigning an owning text throws std::bad_alloc as std::string
// does (texts are set within zbs::Try).
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

class zefText {
 public:
  zefText() = default;
  zefText(std::string_view text) { Own(text); }    // NOLINT: takes texts as std::string does
  zefText(const char* text) { Own(text); }         // NOLINT: as above
  zefText(const std::string& text) { Own(text); }  // NOLINT: as above
  zefText(const zefText& other) { Own(other.view()); }
  zefText(zefText&& other) noexcept { Take(other); }
  ~zefText() {
    if (m_form == kHeap) delete[] Pointer();
  }

  zefText& operator=(const zefText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }
  zefText& operator=(zefText&& other) noexcept {
    if (this != &other) {
      this->~zefText();
      Take(other);
    }
    return *this;
  }
  zefText& operator=(std::string_view text) { return assign(text); }
  zefText& operator=(const char* text) { return assign(text); }
  zefText& operator=(const std::string& text) { return assign(text); }

  // A text that refers to characters the caller keeps for its lifetime.
  static zefText Refer(std::string_view text) {
    zefText made;
    made.SetReferred(text);
    return made;
  }
  // The same in place of what this text held. Loaders set their texts this
  // way: no text is made elsewhere and moved in.
  void SetReferred(std::string_view text) noexcept {
    if (m_form == kHeap) delete[] Pointer();
    SetPointer(text.data());
    m_size = static_cast<std::uint32_t>(text.size());
    m_form = kReferred;
  }

  // Holds a copy of `text` (which may be part of this text).
  zefText& assign(std::string_view text) {
    zefText made(text);
    *this = std::move(made);
    return *this;
  }
  void clear() { *this = zefText(); }

  std::string_view view() const { return {data(), m_size}; }
  operator std::string_view() const { return view(); }  // NOLINT: reads as a std::string_view
  std::string str() const { return std::string(view()); }
  const char* data() const { return m_form == kInPlace ? m_bytes : Pointer(); }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  char operator[](std::size_t i) const { return data()[i]; }
  char front() const { return data()[0]; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + m_size; }

  friend bool operator==(const zefText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& out, const zefText& text) { return out << text.view(); }

 private:
  // Where the characters are: in the text itself (at most kInPlaceSize),
  // on the heap (held by the text) or elsewhere (referred to).
  enum Form : std::uint8_t { kInPlace, kHeap, kReferred };
  static constexpr std::size_t kInPlaceSize = 11;

  void Own(std::string_view text) {
    if (text.size() <= kInPlaceSize) {
      if (!text.empty()) std::memcpy(m_bytes, text.data(), text.size());
      m_form = kInPlace;
    } else {
      char* held = new char[text.size()];
      std::memcpy(held, text.data(), text.size());
      SetPointer(held);
      m_form = kHeap;
    }
    m_size = static_cast<std::uint32_t>(text.size());
  }

  // Takes the characters of `other`, which is left empty.
  void Take(zefText& other) {
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    m_size = other.m_size;
    m_form = other.m_form;
    other.m_size = 0;
    other.m_form = kInPlace;
  }

  // The pointer of a held or referred text is kept in the first bytes.
  const char* Pointer() const {
    const char* at = nullptr;
    std::memcpy(&at, m_bytes, sizeof at);
    return at;
  }
  void SetPointer(const char* at) { std::memcpy(m_bytes, &at, sizeof at); }

  char m_bytes[kInPlaceSize];
  Form m_form = kInPlace;
  std::uint32_t m_size = 0;
};

static_assert(sizeof(zefText) == 16, "a reply holds many texts: keep them small");
