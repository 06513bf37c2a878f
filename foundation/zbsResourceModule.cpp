#include "foundation/zbsResourceModule.h"

#include <new>
#include <string>

#include "foundation/alloc.h"
#include "foundation/zbsResFile.h"
#include "foundation/zbsString.h"

namespace {

// Cuts a UTF-8 text after at most max characters.
void LimitCharacters(std::string* text, std::size_t max) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text->size(); ++i) {
    if ((static_cast<unsigned char>((*text)[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == max) {
      text->resize(i);
      return;
    }
    ++chars;
  }
}

}  // namespace

zbsResourceModule::zbsResourceModule() = default;

zbsResourceModule::zbsResourceModule(zbsStatus* status, const zbsPath& path) {
  if (*status != 0) return;
  *status = Open(path);
}

zbsResourceModule::~zbsResourceModule() {
  if (IsOpen() || m_library) (void)Close();  // a destructor has no one to tell
}

zbsStatus zbsResourceModule::Open(const zbsPath& path) {
  if ((zbsResourceFile::IsOpen() || m_library) && m_path.Equals(path)) return 0;
  // closing what was open cannot keep the new file from opening
  if (zbsResourceFile::IsOpen() || m_library) (void)Close();
  m_path = path;
  if (const zbsStatus named = SetPath(path)) return named;
  zbsStatus status = zbsResourceFile::Open();
  if (status != zbs::kEndOfFile && status != zbs::kCorrupt) return status;

  // Not an indexed resource file: a library.
  const std::string full = GetFullPathText();
  if (full.size() > kMaxLibraryPath) return status;
  zbsStatus made = zbs::kOk;
  auto library = zbs::New<zbsResFile>(&made);
  // Found without regard to case, as the indexed file was.
  if (!library) return made;
  if (library->ReadFile(ResolvePathCase(full)) != 0) return status;
  m_library = std::move(library);
  return 0;
}

zbsStatus zbsResourceModule::Close() {
  if (m_library) {
    m_library.reset();
    return 0;
  }
  return zbsResourceFile::Close();
}

zbsStatus zbsResourceModule::ReadRecord(zbsMemBlock* block, std::uint16_t id, std::uint16_t subId) {
  if (m_library) return zbs::kResourceNotOpen;
  return zbsResourceFile::ReadRecord(block, id, subId);
}

zbsStatus zbsResourceModule::HasRecord(std::uint16_t* found, std::uint16_t id, std::uint16_t subId) const {
  if (m_library) {
    *found = 0;
    return zbs::kResourceNotOpen;
  }
  return zbsResourceFile::HasRecord(found, id, subId);
}

std::unique_ptr<zbsString> zbsResourceModule::LoadString(std::uint16_t id, const char* insert) const {
  if (!m_library) return nullptr;
  std::string text;
  m_library->LoadString(id, &text);  // a missing id leaves the text empty
  LimitCharacters(&text, kMaxStringChars);
  zbsStatus status = 0;
  auto loaded = zbs::New<zbsString>(&status, &status, text.c_str());
  if (status != 0) return nullptr;
  if (insert == nullptr) return loaded;
  auto substituted = zbs::New<zbsString>(&status);
  if (status == 0) status = loaded->Substitute("%1", insert, *substituted);
  if (status != 0) return nullptr;
  return substituted;
}
