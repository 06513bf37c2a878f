// ztfFormSetQuery: a short-lived object answering questions about one
// form-set definition from its data blocks — the key pairs of blocks
// 4178-4189 (a form name and a field key each), two definition flags, the
// numbered texts of block 4155 and the entry tables of blocks 4156, 4157
// and 4252. Callers make one on the stack, ask and discard it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsList;
class zfdFormDefSet;
class zfdFormSetTextBlock4155;

// An entry of blocks 4156 and 4157: two keys and a text.
class zinKeyPairTextEntry : public zbsObject {
 public:
  zinKeyPairTextEntry(const zbsId8& first, const zbsId8& second) : m_first(first), m_second(second) {}
  const zbsId8& GetFirstKey() const { return m_first; }
  const zbsId8& GetSecondKey() const { return m_second; }
  zbsString& GetText() { return m_text; }
  const zbsString& GetText() const { return m_text; }

 private:
  zbsId8 m_first;
  zbsId8 m_second;
  zbsString m_text;
};

// An entry of block 4252: three texts and a number.
class ztfThreeTextEntry : public zbsObject {
 public:
  zbsString& GetText(int n) { return m_texts[n]; }
  const zbsString& GetText(int n) const { return m_texts[n]; }
  std::uint16_t GetNumber() const { return m_number; }
  void SetNumber(std::uint16_t number) { m_number = number; }

 private:
  zbsString m_texts[3];
  std::uint16_t m_number = 0;
};

class ztfFormSetQuery : public zbsObject {
 public:
  explicit ztfFormSetQuery(zfdFormDefSet* definition);
  ~ztfFormSetQuery() override;
  ztfFormSetQuery(const ztfFormSetQuery&) = delete;
  ztfFormSetQuery& operator=(const ztfFormSetQuery&) = delete;

  // Each copies the block's two keys into the buffers and answers 1 when the
  // block opened; *status gets the block's Open failure (buffers unchanged)
  // or its release status.
  std::uint16_t GetKeys4180(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4181(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4183(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4184(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4186(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4187(zbsStatus* status, zbsId8* first, zbsId8* second);
  std::uint16_t GetKeys4189(zbsStatus* status, zbsId8* first, zbsId8* second);
  // The Open failure or the release status.
  ZBS_NODISCARD zbsStatus GetKeys4178(zbsId8* first, zbsId8* second);

  // Whether block 4180 opened; a missing block is no failure.
  std::uint16_t HasKeyPair4180(zbsStatus* status);
  std::uint16_t HasFlag10000(zbsStatus* status);
  std::uint16_t HasFlag4000(zbsStatus* status);
  // Whether the given set borrows its forms from a master set (flag bit 11).
  std::uint16_t IsBorrowingSet(zbsStatus* status, const zfdFormDefSet* definition);

  // Text n of block 4155, which stays open until the query is destroyed.
  ZBS_NODISCARD zbsStatus GetText(std::uint16_t n, zbsString& text);

  // Append one new entry per record to the list (the caller owns them).
  ZBS_NODISCARD zbsStatus ReadEntries4156(zbsList* list);
  ZBS_NODISCARD zbsStatus ReadEntries4157(zbsList* list);
  ZBS_NODISCARD zbsStatus ReadEntries4252(zbsList* list);

 private:
  template <class Block>
  std::uint16_t ReadKeys(zbsStatus* status, zbsId8* first, zbsId8* second);
  template <class Block>
  ZBS_NODISCARD zbsStatus ReadKeyPairEntries(zbsList* list);

  zfdFormDefSet* m_definition;
  std::unique_ptr<zfdFormSetTextBlock4155> m_texts;
};
