/*
 * Adds the forms fonts to the system for as long as the target lives and counts how many of them
 * can really be found. The constructor adds the files and the destructor takes the same files out
 * again, both telling the other windows through Broadcast. The start-up command compares the two
 * numbers from CountPresentFonts, which asks the screen's font list and not the files, so it works
 * whether or not this object installed anything.
 */
#include "shell/product/zafFontsInstalledTarget.h"

#include <cstring>

#include "platform/afx/afxWnd.h"
#include "platform/wingdi/wingdi.h"
#include "platform/winsvc/winsvc.h"
#include "foundation/zbsString.h"
#include "printing/device/zflPrinterDevice.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

const zafFontsInstalledTarget::FontFile zafFontsInstalledTarget::kFontFiles[9] = {
    {"OCR-A.FOT", "OCR-A.TTF"},       {"VOZ_P_TT.FOT", "VOZ_P_TT.TTF"}, {"VOZ_B_TT.FOT", "VOZ_B_TT.TTF"},
    {"WPVCP_TT.FOT", "WPVCP_TT.TTF"}, {"WPVCB_TT.FOT", "WPVCB_TT.TTF"}, {"WPVCI_TT.FOT", "WPVCI_TT.TTF"},
    {"VOZ_I_TT.FOT", "VOZ_I_TT.TTF"}, {"WPVM_P_T.FOT", "WPVM_P_T.TTF"}, {"VOZ_PI_T.FOT", "VOZ_PI_T.TTF"},
};

AFX_BEGIN_MESSAGE_MAP(zafFontsInstalledTarget, zafNamedTarget)
AFX_ON_COMMAND(zafFontsInstalledTarget::kCmdCheckFonts, OnCheckFonts)
AFX_END_MESSAGE_MAP()

namespace {

std::string FontPath(const std::string& folder, const char* file) {
  return folder.empty() ? std::string(file) : folder + "/" + file;
}

// The second part of the message comes with the product module; empty
// without it.
std::string ProductMessageText(std::uint16_t id) {
  zbsString text;
  return ztfLoadProductString(id, text) == 0 && text.GetText() != nullptr ? std::string(text.GetText()) : std::string();
}

}  // namespace

zafFontsInstalledTarget::zafFontsInstalledTarget(std::int16_t value, bool install, const std::string& folder)
    : zafNamedTarget(kName), m_value(value), m_folder(folder.empty() ? GetProgramDir() : folder) {
  if (!install) return;
  for (const FontFile& file : kFontFiles) (void)AddFontResource(FontPath(m_folder, file.trueType).c_str());
  // Set even when some files could not be added, so the destructor asks for the removal of all
  // nine.
  m_installed = true;
  Broadcast();
}

zafFontsInstalledTarget::~zafFontsInstalledTarget() {
  if (!m_installed) return;
  for (const FontFile& file : kFontFiles) (void)RemoveFontResource(FontPath(m_folder, file.trueType).c_str());
  Broadcast();
}

void zafFontsInstalledTarget::Broadcast() { (void)SendMessage(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

int zafFontsInstalledTarget::CountPresentFonts(int* checked) const {
  HDC screen = GetDC(nullptr);
  zflPrinterDevice device;
  device.AttachDC(screen);
  (void)device.SetDeviceResolution(10, 6);  // fixed, non-zero values: nothing to refuse
  (void)device.SetMagnification(100);  // as above
  (void)device.SetViewExtent(0, 0);  // as above
  zflPrintFontTable table;
  int present = 0;
  int count = 0;
  // A zero style ends the list.
  for (const std::uint16_t* style = table.checkList; *style != 0; ++style) {
    ++count;
    LOGFONT lf;
    // The style is already counted, so one without a font description leaves present below count
    // and reads as missing.
    if (!device.GetFormFontLogFont(*style, &lf)) continue;
    HFONT font = CreateFontIndirect(&lf);
    if (font == nullptr) continue;  // a font that cannot be made is missing
    HGDIOBJ old = SelectObject(screen, font);
    const char* sought = table.StyledName(*style);
    // The enumeration answers the callback's last value: 0 stops it at a match, 1 goes on to the
    // next face.
    const int answer = EnumFontFamilies(
        screen, lf.lfFaceName,
        [sought](const ENUMLOGFONT* elf, const TEXTMETRIC*, DWORD type, LPARAM) {
          if (type != TRUETYPE_FONTTYPE) return 0;  // any other kind counts as found
          return std::strcmp(elf->elfFullName, sought) == 0 ? 0 : 1;
        },
        0);
    if (answer == 0) ++present;
    // The old font goes back first, because a font must not be deleted while a DC has it selected.
    SelectObject(screen, old);
    DeleteObject(font);
  }
  // The device gives up the DC before its release, so it does not keep a dead handle.
  device.AttachDC(nullptr);
  ReleaseDC(nullptr, screen);
  if (checked != nullptr) *checked = count;
  return present;
}

void zafFontsInstalledTarget::OnCheckFonts() {
  int checked = 0;
  // With 8 of 9 styles present the user is asked; with an empty list 0 >= 0 returns at once.
  if (CountPresentFonts(&checked) >= checked) return;
  zafMessageBox box(zafLoadText(kMissingTextId) + ProductMessageText(kMissingMoreTextId), kMissingStyle);
  if (box.DoModal() != IDYES) return;
  // Posted, not sent, so this handler returns before the main window begins to close.
  if (afxWnd* main = afxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    PostMessage(main->GetSafeHwnd(), WM_CLOSE, 0, 0);
}
