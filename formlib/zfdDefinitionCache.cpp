/*
 * Loads a library folder's cache file into sorted tables of files, sets and forms, turns those
 * tables back into bytes, and hashes them into a stamp. The loading constructor reads the whole
 * file into memory, has Parse fill the tables through a bounds-checked reader, and then takes the
 * stamp. Encode walks the same tables in the same field order, so it and Parse must change
 * together. Write saves the encoded bytes and takes the stamp again, while Restamp hashes an
 * encoding whose times are zeroed. Sources point to files by table position, which makes the order
 * of the file table part of the data.
 */
#include "formlib/zfdDefinitionCache.h"

#include <algorithm>
#include <cstring>

#include "foundation/doserror.h"
#include "foundation/zbsDirEntry.h"
#include "foundation/zbsFile.h"
#include "formlib/littleendian.h"

namespace {

constexpr char kSignature[4] = {'F', 'F', 'C', '2'};
constexpr std::uint8_t kFormatTag[4] = {0x13, 0x06, 0x18, 0x1D};
// The record sizes are sums of the fields Encode puts, and Parse's offsets rely on them: 2+13+4 =
// 19 for a file, 15+2+4+2+2+2+2 = 29 for a set, 8+2+4+2+2+2+2+2 = 24 for a form and 2+2+2 = 6 for
// a source.
constexpr std::size_t kFileEntrySize = 19;
constexpr std::size_t kSetRecordSize = 29;
constexpr std::size_t kFormRecordSize = 24;
constexpr std::size_t kSourceSize = 6;

// The first n characters of a name, for the orders of the set and form tables.
int ComparePrefix(const std::string& a, const std::string& b, std::size_t n) {
  // strncmp stops at a NUL, so shorter names compare whole. With n = 8, "FORMA0001" and
  // "FORMA0002" compare equal.
  return std::strncmp(a.c_str(), b.c_str(), n);
}

// A name stored in n bytes, NUL-padded and not necessarily terminated.
std::string FixedName(const std::uint8_t* p, std::size_t n) {
  // The scan is bounded by n because a name that fills its field has no NUL after it.
  std::size_t length = 0;
  while (length < n && p[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(p), length);
}

// Appends exactly n bytes whatever the name's length, so the fields after it keep their offsets:
// with n = 8, "ABC" gives 3 letters and 5 NULs, and a longer name is cut to 8.
void PutFixedName(std::string& out, const std::string& name, std::size_t n) {
  const std::size_t length = std::min(name.size(), n);
  out.append(name, 0, length);
  out.append(n - length, '\0');
}

// Reads the cache bytes in order; every read checks what is left.
class Reader {
 public:
  // Only points into the caller's bytes, which must outlive the reader.
  Reader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
  bool Has(std::size_t n) const { return static_cast<std::size_t>(m_end - m_p) >= n; }
  // Moves on without a check of its own: call Has with the same n, or a total that covers it,
  // first.
  const std::uint8_t* Take(std::size_t n) {
    const std::uint8_t* at = m_p;
    m_p += n;
    return at;
  }

 private:
  const std::uint8_t* m_p;
  const std::uint8_t* m_end;
};

zbsStatus ReadSources(Reader& in, std::uint16_t count, std::uint16_t fileCount,
                      std::vector<zfdCacheSource>* sources) {
  if (count > zfdDefinitionCache::kMaxSources) return zfd::kTooManySources;
  if (!in.Has(std::size_t{count} * kSourceSize)) return zbs::kReadFailed;
  // Reserving comes after both checks, so a damaged count cannot ask for more entries than the
  // file has bytes for.
  sources->reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* p = in.Take(kSourceSize);
    zfdCacheSource source{zfdLittle::Get16(p), zfdLittle::Get16(p + 2), zfdLittle::Get16(p + 4)};
    // A source must name a file of this cache.
    if (source.fileIndex >= fileCount) return zbs::kCorrupt;
    sources->push_back(source);
  }
  return zbs::kOk;
}

zbsStatus PutSources(std::string& out, const std::vector<zfdCacheSource>& sources) {
  // Callers have already put the count, cut to 16 bits, before this check. That does no harm
  // because a failure here makes Encode drop all its output.
  if (sources.size() > zfdDefinitionCache::kMaxSources) return zfd::kTooManySources;
  for (const zfdCacheSource& s : sources) {
    zfdLittle::Put16(out, s.fileIndex);
    zfdLittle::Put16(out, s.group);
    zfdLittle::Put16(out, s.first);
  }
  return zbs::kOk;
}

}  // namespace

// --- packed times ----------------------------------------------------------------------

std::uint32_t zfdPackFileTime(std::time_t time) {
  // Example: midnight on 1 January 2000 gives 100 x 12 + 0 = 1200 months, 1200 x 32 + 1 = 38401
  // days, and 38401 x 86400 = 3317846400. A time that cannot be converted packs to 0.
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return 0;
  // Unsigned arithmetic: the value wraps modulo 2^32 from 2029 on.
  std::uint32_t v = static_cast<std::uint32_t>(local.tm_year) * 12u + static_cast<std::uint32_t>(local.tm_mon);
  v = v * 32u + static_cast<std::uint32_t>(local.tm_mday);
  return v * 86400u + static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

std::time_t zfdUnpackFileTime(std::uint32_t v) {
  std::tm local{};
  local.tm_sec = static_cast<int>(v % 60);
  local.tm_min = static_cast<int>(v / 60 % 60);
  local.tm_hour = static_cast<int>(v / 3600 % 24);
  // A packed month always has 32 day slots, so the mask takes the day out: 38401 & 31 = 1. The
  // divisors below follow from this: 32 x 86400 = 2764800 seconds a month, and 12 times that,
  // 33177600, a year.
  local.tm_mday = static_cast<int>(v / 86400 & 31);
  local.tm_mon = static_cast<int>(v / 2764800 % 12);
  local.tm_year = static_cast<int>(v / 33177600);
  // A negative value lets mktime work out whether daylight saving applies, since the packed form
  // does not keep it.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// --- entries ---------------------------------------------------------------------------------

zfdCacheFileEntry::zfdCacheFileEntry(const std::string& name, std::uint32_t packedTime)
    : m_name(name.substr(0, kNameSize)), m_packedTime(packedTime) {}

zbsStatus zfdCacheSetEntry::AddFormEntry(std::unique_ptr<zfdCacheFormEntry> form) {
  // The limit keeps the count within the 16 bits that GetFormCount and the file record give it.
  if (m_forms.size() >= 0xFFFF) return zbs::kCapacity;
  // upper_bound puts an entry after those that compare equal, so forms with the same first eight
  // characters stay in the order they were added, also when a written file is read back.
  auto at = std::upper_bound(m_forms.begin(), m_forms.end(), form, [](const auto& a, const auto& b) {
    return ComparePrefix(a->name, b->name, 8) < 0;
  });
  m_forms.insert(at, std::move(form));
  return zbs::kOk;
}

// --- the cache ---------------------------------------------------------------------------------

namespace {

// FNV-1a, 32 bits.
std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::uint16_t zfdDefinitionCache::CheckOf(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t hash = Fnv1a(data, size);
  // Folds the hash's two halves together. Equal halves, as in 0x12341234, give 0, which is stored
  // as 1 because 0 in a file entry means that the check is not known.
  const auto check = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
  return check != 0 ? check : 1;
}

void zfdDefinitionCache::Restamp() {
  std::string bytes;
  // Tables that cannot be encoded get stamp 0, the same as a cache that was never loaded.
  if (Encode(&bytes, false) != zbs::kOk) {
    m_stamp = 0;
    return;
  }
  m_stamp = Fnv1a(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool zfdDefinitionCache::HasUncheckedFile() const {
  return std::any_of(m_files.begin(), m_files.end(), [](const auto& file) { return file->GetCheck() == 0; });
}

zfdDefinitionCache::zfdDefinitionCache(zbsStatus* status, const std::string& path) {
  if (*status != zbs::kOk) return;
  zbsFile file(status, path.c_str());
  if (*status != zbs::kOk) return;
  *status = file.Open(zbsFile::kRead, true);
  // Returns before Restamp, so a missing file leaves the stamp at 0.
  if (*status == zbs::kFileNotFound || *status == zbs::kPathNotFound) {
    *status = zbs::kOk;
    return;
  }
  if (*status != zbs::kOk) return;
  const std::uint32_t size = file.GetSize();
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t count = 0;
  zbsStatus read = size ? file.ReadExact(bytes.data(), size, &count) : zbs::kOk;
  (void)file.Close();  // a file only read: closing it loses nothing
  // An end-of-file status still counts as success when all the expected bytes arrived.
  if (read != zbs::kOk && !(read == zbs::kEndOfFile && count == size)) {
    *status = zbs::kReadFailed;
    return;
  }
  *status = Parse(bytes.data(), bytes.size());
  if (*status != zbs::kOk) {
    // Parse fills the tables as it goes, so a failure part way leaves entries behind. Clearing
    // them gives the caller an empty cache along with the error.
    m_files.clear();
    m_sets.clear();
    return;
  }
  Restamp();
}

zbsStatus zfdDefinitionCache::Parse(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  // Data shorter than the signature or the tag, an empty file included, counts as corrupt. Only
  // from the file count on does a shortage give kReadFailed.
  if (!in.Has(4) || std::memcmp(in.Take(4), kSignature, 4) != 0) return zbs::kCorrupt;
  if (!in.Has(4) || std::memcmp(in.Take(4), kFormatTag, 4) != 0) return zbs::kCorrupt;
  if (!in.Has(2)) return zbs::kReadFailed;
  const std::uint16_t fileCount = zfdLittle::Get16(in.Take(2));
  m_files.reserve(fileCount);
  for (std::uint16_t i = 0; i < fileCount; ++i) {
    if (!in.Has(kFileEntrySize)) return zbs::kReadFailed;
    const std::uint8_t* p = in.Take(kFileEntrySize);
    std::string name = FixedName(p + 2, zfdCacheFileEntry::kNameSize);
    // Sources refer to entries by their stored position: the stored table
    // must already be in the order the cache keeps, so that it is appended.
    if (name.empty()) return zbs::kCorrupt;
    // Equal neighbouring names pass; only a step backwards is refused.
    if (!m_files.empty() && std::strcmp(m_files.back()->GetName().c_str(), name.c_str()) > 0) return zbs::kCorrupt;
    // The packed time starts at 15, after the 2-byte check and the 13-byte name.
    m_files.push_back(std::make_unique<zfdCacheFileEntry>(name, zfdLittle::Get32(p + 15)));
    m_files.back()->SetCheck(zfdLittle::Get16(p));
  }
  if (!in.Has(2)) return zbs::kReadFailed;
  const std::uint16_t setCount = zfdLittle::Get16(in.Take(2));
  for (std::uint16_t s = 0; s < setCount; ++s) {
    if (!in.Has(kSetRecordSize)) return zbs::kReadFailed;
    const std::uint8_t* p = in.Take(kSetRecordSize);
    auto set = std::make_unique<zfdCacheSetEntry>();
    set->name = FixedName(p, 15);
    set->number = zfdLittle::Get16(p + 15);
    set->flags = static_cast<std::int32_t>(zfdLittle::Get32(p + 17));
    set->recordId = zfdLittle::Get16(p + 21);
    set->rangeFlag = zfdLittle::Get16(p + 23);
    const std::uint16_t sourceCount = zfdLittle::Get16(p + 25);
    const std::uint16_t formCount = zfdLittle::Get16(p + 27);
    // A set's own sources come before its form records, so they must be taken first for the reader
    // to stand at the first form.
    zbsStatus status = ReadSources(in, sourceCount, fileCount, &set->sources);
    if (status != zbs::kOk) return status;
    for (std::uint16_t f = 0; f < formCount; ++f) {
      if (!in.Has(kFormRecordSize)) return zbs::kReadFailed;
      const std::uint8_t* q = in.Take(kFormRecordSize);
      auto form = std::make_unique<zfdCacheFormEntry>();
      form->name = FixedName(q, 8);
      form->number = zfdLittle::Get16(q + 8);
      form->flags = static_cast<std::int32_t>(zfdLittle::Get32(q + 10));
      form->recordId = zfdLittle::Get16(q + 14);
      form->kind = zfdLittle::Get16(q + 16);
      form->maxCopies = zfdLittle::Get16(q + 18);
      form->rangeFlag = zfdLittle::Get16(q + 20);
      status = ReadSources(in, zfdLittle::Get16(q + 22), fileCount, &form->sources);
      if (status == zbs::kOk) status = set->AddFormEntry(std::move(form));
      if (status != zbs::kOk) return status;
    }
    // The set joins the table only once all its forms are read, so m_sets never holds a half-read
    // set.
    status = AddSetEntry(std::move(set));
    if (status != zbs::kOk) return status;
  }
  return zbs::kOk;
}

zbsStatus zfdDefinitionCache::AddFileEntry(const std::string& name, std::uint32_t packedTime, std::uint16_t* index) {
  if (!zfdCacheFileEntry::FitsName(name)) return zbs::kBadArgument;
  if (m_files.size() >= 0xFFFF) return zbs::kCapacity;
  auto entry = std::make_unique<zfdCacheFileEntry>(name, packedTime);
  auto at = std::upper_bound(m_files.begin(), m_files.end(), entry, [](const auto& a, const auto& b) {
    return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
  });
  at = m_files.insert(at, std::move(entry));
  // The insert leaves the sources alone: with "A" and "C" stored, adding "B" returns 1 and moves
  // "C" to 2, so a source that held 1 for "C" now means "B". Add all files before recording
  // indexes. The index pointer may be null.
  if (index) *index = static_cast<std::uint16_t>(at - m_files.begin());
  return zbs::kOk;
}

std::int32_t zfdDefinitionCache::FindFileEntry(const std::string& name) const {
  auto at = std::lower_bound(m_files.begin(), m_files.end(), name, [](const auto& a, const std::string& key) {
    return std::strcmp(a->GetName().c_str(), key.c_str()) < 0;
  });
  // lower_bound gives the first name not less than the key, so equality must still be tested. It
  // relies on the strcmp order that AddFileEntry and Parse keep, and finds the first of equal
  // names.
  if (at == m_files.end() || (*at)->GetName() != name) return -1;
  return static_cast<std::int32_t>(at - m_files.begin());
}

zbsStatus zfdDefinitionCache::AddSetEntry(std::unique_ptr<zfdCacheSetEntry> set) {
  if (m_sets.size() >= 0xFFFF) return zbs::kCapacity;
  auto at = std::upper_bound(m_sets.begin(), m_sets.end(), set, [](const auto& a, const auto& b) {
    return ComparePrefix(a->name, b->name, 15) < 0;
  });
  m_sets.insert(at, std::move(set));
  return zbs::kOk;
}

// Builds into a local string and hands it over only at the end, so on failure *bytes keeps its old
// content.
zbsStatus zfdDefinitionCache::Encode(std::string* bytes, bool withTimes) const {
  std::string out(kSignature, 4);
  out.append(reinterpret_cast<const char*>(kFormatTag), 4);
  zfdLittle::Put16(out, static_cast<std::uint32_t>(m_files.size()));
  for (const auto& file : m_files) {
    zfdLittle::Put16(out, file->GetCheck());
    PutFixedName(out, file->GetName(), zfdCacheFileEntry::kNameSize);
    // Zeroed times keep their four bytes, so both encodings have the same length and layout.
    zfdLittle::Put32(out, withTimes ? file->GetPackedTime() : 0);
  }
  zfdLittle::Put16(out, static_cast<std::uint32_t>(m_sets.size()));
  for (const auto& set : m_sets) {
    PutFixedName(out, set->name, 15);
    zfdLittle::Put16(out, set->number);
    zfdLittle::Put32(out, static_cast<std::uint32_t>(set->flags));
    zfdLittle::Put16(out, set->recordId);
    zfdLittle::Put16(out, set->rangeFlag);
    zfdLittle::Put16(out, static_cast<std::uint32_t>(set->sources.size()));
    zfdLittle::Put16(out, set->GetFormCount());
    zbsStatus status = PutSources(out, set->sources);
    if (status != zbs::kOk) return status;
    for (std::uint16_t f = 0; f < set->GetFormCount(); ++f) {
      const zfdCacheFormEntry* form = set->GetFormEntry(f);
      PutFixedName(out, form->name, 8);
      zfdLittle::Put16(out, form->number);
      zfdLittle::Put32(out, static_cast<std::uint32_t>(form->flags));
      zfdLittle::Put16(out, form->recordId);
      zfdLittle::Put16(out, form->kind);
      zfdLittle::Put16(out, form->maxCopies);
      zfdLittle::Put16(out, form->rangeFlag);
      zfdLittle::Put16(out, static_cast<std::uint32_t>(form->sources.size()));
      status = PutSources(out, form->sources);
      if (status != zbs::kOk) return status;
    }
  }
  *bytes = std::move(out);
  return zbs::kOk;
}

zbsStatus zfdDefinitionCache::Write(const std::string& path) {
  std::string bytes;
  zbsStatus status = Encode(&bytes);
  if (status != zbs::kOk) return status;
  // Every user of the program reads the cache an installation wrote.
  status = zbsReplaceFile(path.c_str(), bytes.data(), bytes.size(), true);
  if (status != zbs::kOk) return status;
  // Reached only after the file has been replaced, so a failed write leaves the old stamp in
  // place.
  Restamp();
  return zbs::kOk;
}
