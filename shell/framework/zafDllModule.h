// A code library the program binds at run time by file name: found and
// loaded from the program's library directory, its entry points handed out
// by name, freed with the object. The bindings of the print library, the
// Internet-client library and the finance bridge derive from it; a
// resource module that is already loaded can be wrapped without loading. A
// resource-only library (a resource module file, which holds no code) is
// opened as a resource module and answered by GetModule.
#pragma once

#include <cstdint>
#include <string>

#include "platform/afx/afxCmdTarget.h"
#include "platform/winsvc/winsvc.h"

class zafDllModule : public afxCmdTarget {
 public:
  // Keeps the name and the option word, then loads.
  zafDllModule(const std::string& fileName, std::uint32_t option);
  // Borrows a module that is already there (null: the program's own
  // resource module); loads nothing and frees nothing.
  explicit zafDllModule(HINSTANCE module);
  // Copies name and option and borrows the other's library; when the other
  // holds none, loads by the name itself.
  zafDllModule(const zafDllModule& other);
  zafDllModule& operator=(const zafDllModule&) = delete;
  ~zafDllModule() override;

  // Loads the library when nothing is borrowed or loaded yet. Only the file
  // of that name in the program's library directory is loaded, by its full
  // path; a directory in the name is ignored, nothing is searched for. A
  // file that is no code library is opened as a resource-only library.
  void Load();
  // The entry point of that name; null when nothing is loaded or the
  // library has no such entry (the binding treats it as a missing function).
  FARPROC GetProc(const char* name) const;
  FARPROC GetProc(const std::string& name) const { return GetProc(name.c_str()); }
  template <typename F>
  F GetProcAs(const char* name) const {
    return reinterpret_cast<F>(GetProc(name));
  }

  bool IsLoaded() const { return m_library != nullptr || m_resourceLibrary; }
  HLIBRARY GetLibrary() const { return m_library; }
  // The borrowed resource module or the resource-only library, else null.
  HINSTANCE GetModule() const { return m_module; }
  const std::string& GetFileName() const { return m_fileName; }
  std::uint32_t GetOption() const { return m_option; }

 private:
  HLIBRARY m_library = nullptr;
  std::string m_fileName;
  HINSTANCE m_module = nullptr;
  bool m_borrowed = false;
  bool m_resourceLibrary = false;  // m_module is a resource-only library
  std::uint32_t m_option = 0;
};
