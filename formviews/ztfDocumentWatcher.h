// The watcher of a return document: while it lives it listens to the
// return for forms being removed and tells every window of the application
// (message 0x852, lParam the form as a ztfFormBase*) so that windows
// showing the form let go of it.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/base/ztfEventHub.h"
#include "platform/wincore/wintypes.h"

class ztfTaxReturn;

// The message the windows get: wParam 0, lParam the form being removed
// (a ztfFormBase*, not the return's node of it).
inline constexpr UINT kMsgFormRemoving = 0x852;

class ztfDocumentWatcher final : public ztfEventListener {
 public:
  // Registers for the return's form-removing events; IsRegistered says
  // whether that worked.
  explicit ztfDocumentWatcher(ztfTaxReturn* ret);
  ~ztfDocumentWatcher();
  ztfDocumentWatcher(const ztfDocumentWatcher&) = delete;
  ztfDocumentWatcher& operator=(const ztfDocumentWatcher&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;
  bool IsRegistered() const { return m_registered != 0; }

 private:
  std::uint16_t m_registered = 0;
  ztfTaxReturn* m_return;
};
