/*
 * Binds a code library by its bare file name and looks up its entry points, or wraps a resource
 * module. The constructors settle whether the object owns or borrows its handles, and the
 * destructor frees what is owned. A failed load leaves both handles null, and GetProc then answers
 * null.
 */
#include "shell/framework/zafDllModule.h"

#include "platform/afx/afxWinApp.h"

zafDllModule::zafDllModule(const std::string& fileName, std::uint32_t option)
    : m_fileName(fileName), m_option(option) {
  Load();
}

zafDllModule::zafDllModule(HINSTANCE module)
    : m_module(module ? module : afxGetResourceHandle()), m_borrowed(true) {}

zafDllModule::zafDllModule(const zafDllModule& other)
    : afxCmdTarget(), m_fileName(other.m_fileName), m_option(other.m_option) {
  if (other.m_library || other.m_module) {
    m_library = other.m_library;
    m_module = other.m_module;
    m_resourceLibrary = other.m_resourceLibrary;
    // The copy frees nothing, so the object that loaded the library must outlive it.
    m_borrowed = true;
  } else {
    Load();
  }
}

zafDllModule::~zafDllModule() {
  if (m_borrowed) return;
  if (m_library) (void)FreeLibrary(m_library);  // nothing to report from a destructor
  if (m_resourceLibrary) FreeResourceModule(m_module);
}

void zafDllModule::Load() {
  if (m_borrowed || m_library || m_module || m_fileName.empty()) return;
  // The bare file name: the loader takes only the file of that name in the
  // program's library directory and never searches elsewhere.
  std::size_t cut = m_fileName.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? m_fileName : m_fileName.substr(cut + 1);
  if (bare.empty()) return;
  m_library = LoadLibrary(bare.c_str());
  // The resource-only attempt is made just for a file that is no code library; after other
  // failures everything stays null.
  if (!m_library && GetLastError() == ERROR_BAD_EXE_FORMAT) {
    m_module = wsLoadResourceLibrary(bare.c_str());
    m_resourceLibrary = m_module != nullptr;
  }
}

FARPROC zafDllModule::GetProc(const char* name) const {
  if (!m_library || !name) return nullptr;
  return GetProcAddress(m_library, name);
}
