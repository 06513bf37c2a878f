/*
 * Writes and reads the bodies of small text records and registers their three classes with the
 * persistence core. Each write lets the base class put its part first and then appends the text,
 * with a number for the numbered kinds. Each read takes the same parts in the same order, so the
 * two sides must change together. A status other than 0 skips every later read step, and a length
 * is checked before any word of the body is put.
 */
#include "returnmodel/model/zgiPersistentData.h"

#include <vector>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "foundation/zbsStreamReader.h"

// The creator slots must agree with the declared target: a form record fills the form slot, a
// field record the field slot, and the others stay null.
zccClassRecord zgiPersistentData::s_classRecord = {
    "zgiPersistentData", kClassId, zccTarget::kForm, &zccCreators<zgiPersistentData>::NoTarget, nullptr, nullptr,
    &zccCreators<zgiPersistentData>::OnForm, nullptr, nullptr};
zccClassRecord zgiFormPersistentData::s_classRecord = {
    "zgiFormPersistentData", kClassId, zccTarget::kForm, &zccCreators<zgiFormPersistentData>::NoTarget, nullptr,
    nullptr, &zccCreators<zgiFormPersistentData>::OnForm, nullptr, nullptr};
zccClassRecord zgiValuePersistentData::s_classRecord = {
    "zgiValuePersistentData", kClassId, zccTarget::kField, &zccCreators<zgiValuePersistentData>::NoTarget, nullptr,
    nullptr, nullptr, &zccCreators<zgiValuePersistentData>::OnField, nullptr};
// The registrars run during static initialization and take just the address of each record.
static zccClassRegistrar s_persistentDataRegistrar(&zgiPersistentData::s_classRecord);
static zccClassRegistrar s_formPersistentDataRegistrar(&zgiFormPersistentData::s_classRecord);
static zccClassRegistrar s_valuePersistentDataRegistrar(&zgiValuePersistentData::s_classRecord);

namespace {

// The first word of a 1703 or 1704 body that says a text and a number
// follow.
constexpr std::uint16_t kHasData = 1;

// Exactly `length` characters into the text.
ZBS_NODISCARD zbsStatus ReadChars(zbsStreamReader* reader, std::uint16_t length, zbsString* text) {
  // An empty text replaces the old one here, so no read is asked for with an empty buffer.
  if (length == 0) {
    text->Empty();
    return 0;
  }
  // The characters go through a buffer of at most 65535 bytes. The text changes only after all of
  // them have arrived, so a body cut short leaves it as it was.
  std::vector<char> bytes;
  if (const zbsStatus grown = zbs::Try([&] { bytes.resize(length); }); grown != 0) return grown;
  if (const zbsStatus read = reader->ReadBytes(bytes.data(), length); read != 0) return read;
  return text->SetText(bytes.data(), length);
}

// The text's length (or 107 when it does not fit 16 bits).
ZBS_NODISCARD zbsStatus LengthOf(const zbsString& text, std::uint16_t* length) {
  // 65535 characters still fit; 65536 would be cast to the length 0.
  if (text.GetLength() > 0xFFFF) return zbs::kWriteFailed;
  *length = static_cast<std::uint16_t>(text.GetLength());
  return 0;
}

void PutChars(zbsStream* stream, const zbsString& text) {
  if (text.GetLength() != 0) stream->PutBlock(text.GetText(), text.GetLength());
}

}  // namespace

zbsStatus zgiPersistentData::WriteBinary(zbsStream* stream) {
  zbsStatus status = zccPersistentBase::WriteBinary(stream);
  std::uint16_t length = 0;
  if (status == 0) status = LengthOf(m_text, &length);
  if (status != 0) return status;
  // The text "ab" gives the words 2 and 2, then the two characters.
  stream->PutUShort(length).PutUShort(length);
  PutChars(stream, m_text);
  return stream->GetStatus();
}

zbsStatus zgiPersistentData::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t first = 0;
  std::uint16_t length = 0;
  // The first length word is read and set aside; the second one counts.
  if (status == 0) status = reader->ReadUShort(&first);
  if (status == 0) status = reader->ReadUShort(&length);
  if (status == 0) status = ReadChars(reader, length, &m_text);
  return status;
}

bool zgiNumberedData::MatchesText(const char* text) const {
  // Null compares as an empty text, so it matches a record whose text is empty.
  return m_text.CompareNoCase(text != nullptr ? text : "") == 0;
}

zbsStatus zgiNumberedData::WriteBinary(zbsStream* stream) {
  zbsStatus status = zccPersistentBase::WriteBinary(stream);
  std::uint16_t length = 0;
  if (status == 0) status = LengthOf(m_text, &length);
  if (status != 0) return status;
  // The text "ab" with number 7 gives the word 1, the word 2, the two characters and the word 7.
  stream->PutUShort(kHasData).PutUShort(length);
  PutChars(stream, m_text);
  stream->PutUShort(m_number);
  return stream->GetStatus();
}

zbsStatus zgiNumberedData::ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) {
  zbsStatus status = zccPersistentBase::ReadBinary(reader, keep);
  std::uint16_t marker = 0;
  if (status == 0) status = reader->ReadUShort(&marker);
  // Another first word ends the body with status 0 and leaves both members untouched, which in a
  // new record means empty and 0.
  if (status != 0 || marker != kHasData) return status;
  std::uint16_t length = 0;
  std::uint16_t number = 0;
  status = reader->ReadUShort(&length);
  if (status == 0) status = ReadChars(reader, length, &m_text);
  if (status == 0) status = reader->ReadUShort(&number);
  if (status == 0) m_number = number;
  return status;
}
