/*
 * Gives the main frame its title and opens a file dropped on it. The window accepts drops from its
 * creation until its destruction; OnDropFiles takes the first name, asks before going on when
 * several files were dropped, and hands the name to OpenDocument. The title pattern and the
 * question both come from ProductText.
 */
#include "shell/app/ztfMainFrame.h"

#include <string>

#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "shell/app/zafFileIO.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

constexpr std::uint16_t kTitlePatternId = 10512;
constexpr std::uint16_t kSeveralFilesId = 20504;
constexpr std::uint16_t kOpenCaptionId = 9004;

// The product module's string when it is open, else the program's.
std::string ProductText(std::uint16_t id) {
  zafResString text;
  if (HINSTANCE product = GetModuleHandleByName("TPRW98.DLL")) {
    zwdResourceModuleGuard guard(product);
    if (text.LoadString(id) != 0) return std::string();
  }
  // The guard's scope has ended before this second load. It serves a closed product module or an
  // empty product string; a load that fails in the product has already returned an empty text.
  if (text.GetLength() == 0 && text.LoadString(id) != 0) return std::string();
  return text.GetText();
}

}  // namespace

AFX_IMPLEMENT_DYNAMIC(ztfMainFrame, zafMainFrame)

AFX_BEGIN_MESSAGE_MAP(ztfMainFrame, zafMainFrame)
AFX_ON_WM_CREATE()
AFX_ON_WM_DESTROY()
AFX_ON_MESSAGE(WM_DROPFILES, OnDropFiles)
AFX_END_MESSAGE_MAP()

void ztfMainFrame::GetTitleText(zbsString& out) { FormatTitle(out, ProductText(kTitlePatternId).c_str()); }

int ztfMainFrame::OnCreate(CREATESTRUCT* cs) {
  if (zafMDIFrameWnd::OnCreate(cs) != 0) return -1;
  ::DragAcceptFiles(m_hWnd, TRUE);
  return 0;
}

void ztfMainFrame::OnDestroy() {
  ::DragAcceptFiles(m_hWnd, FALSE);
  zafMainFrame::OnDestroy();
}

LRESULT ztfMainFrame::OnDropFiles(WPARAM wParam, LPARAM) {
  auto drop = reinterpret_cast<HDROP>(wParam);
  const UINT count = ::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  std::string name;
  if (count > 0) {
    // The name's own length: no fixed limit cuts a long path.
    const UINT length = ::DragQueryFile(drop, 0, nullptr, 0);
    // The length leaves out the closing zero: a name of 8 characters needs 9, and the 8 reported
    // as copied trim the string back.
    name.resize(length + 1);
    const UINT got = ::DragQueryFile(drop, 0, name.data(), length + 1);
    name.resize(got);
  }
  ::DragFinish(drop);
  // The name is a copy, so the drop handle is already released on every path from here.
  if (name.empty()) return 0;
  if (count > 1) {
    std::string text = ProductText(kSeveralFilesId);
    // Without the text, the box still shows the bare name.
    if (text.empty()) text = "%1";
    if (auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
    zafMessageBox box(text, MB_OKCANCEL | MB_ICONINFORMATION);
    if (box.DoModal() != IDOK) return 0;
  }
  zafFileIOBase* files = FindFileIO();
  if (!files) return 0;
  zbsStatus status = 0;
  zafDocument* opened = nullptr;
  (void)files->OpenDocument(&status, &opened, name.c_str());
  if (status != 0) files->ShowFileStatus(status, kOpenCaptionId);
  return 0;
}
