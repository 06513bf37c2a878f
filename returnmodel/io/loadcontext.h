// The load context: the one process-wide record that tells every reader of a
// return file which file header is being read, whether the form library
// changed since the file was saved, and whether the readers keep calculated
// values. The return's loaders set it before reading a form set; the readers
// of form sets, forms, value tables and name tables consult it instead of
// having these values passed down. Unguarded: the program has one thread.
#pragma once

#include <cstdint>

// The data version this program writes. Readers compare the version of the
// file being read with it to recognise older files.
inline constexpr std::uint8_t kReturnDataVersion = 10;

// What the load context needs of the header of the file being read; the
// return file's header class implements it.
class ztfLoadHeader {
 public:
  // The data version byte of the file.
  virtual std::uint8_t GetDataVersion() const = 0;

 protected:
  ~ztfLoadHeader() = default;
};

// Sets all three members. The header must stay alive until it is cleared.
void SetLoadContext(const ztfLoadHeader* header, std::uint16_t libraryChanged,
                    std::uint16_t keepCalculated);
// The data version of the form-set record being read, which the readers of
// its forms see in place of the header's; 0 gives the header's back. Set
// while a header is set; cleared with it.
void SetLoadRecordDataVersion(std::uint16_t version);
// Forgets the header only.
void ClearLoadContextHeader();
// All three members 0.
void ClearLoadContext();
// Whether a header is set.
bool IsLoadContextSet();
// The data version of the header being read; without a header, the version
// this program writes.
std::uint8_t GetLoadDataVersion();
// The data version byte of the return file being read (GetLoadDataVersion).
inline std::uint8_t GetReturnDataVersion() { return GetLoadDataVersion(); }
// Non-zero when the form library changed since the file was saved.
std::uint16_t IsLibraryChanged();
// 1 when calculated values are re-keyed with the others after a library
// change.
std::uint16_t IsKeepCalculated();

// Sets the load context for the time of a scope and gives the one it found
// back at its end: a reader run outside a file's load (a kept record turned
// into this program's form while saving, say) sees the header it is given.
class ztfLoadContextScope {
 public:
  ztfLoadContextScope(const ztfLoadHeader* header, std::uint16_t libraryChanged, std::uint16_t keepCalculated);
  ~ztfLoadContextScope();
  ztfLoadContextScope(const ztfLoadContextScope&) = delete;
  ztfLoadContextScope& operator=(const ztfLoadContextScope&) = delete;

 private:
  const ztfLoadHeader* m_header;
  std::uint16_t m_libraryChanged;
  std::uint16_t m_keepCalculated;
  std::uint16_t m_recordVersion;
};
