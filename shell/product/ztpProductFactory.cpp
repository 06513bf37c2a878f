#include "shell/product/ztpProductFactory.h"

#include "interviewui/ztrScreenResources.h"

ztrResourceLibrary* ztpProductFactory::CreateScreenResources() {
  zbsStatus status = 0;
  return ztrScreenResources::Create(&status).release();
}

// The interview's windows, targets and screen objects come with the
// interview screens: until then none is made.
zafNamedTarget* ztpProductFactory::CreateStepBar(zafDocument*) { return nullptr; }
afxMDIChildWnd* ztpProductFactory::CreateScreenFrame(afxWnd*) { return nullptr; }
afxFrameWnd* ztpProductFactory::CreateBackToInterviewFrame(afxWnd*) { return nullptr; }
afxView* ztpProductFactory::CreateInterviewView() { return nullptr; }
afxWnd* ztpProductFactory::CreateTabControl() { return nullptr; }
afxWnd* ztpProductFactory::CreateMonitorControl(afxWnd*) { return nullptr; }
ztrScreenFont* ztpProductFactory::CreateScreenFont(int) { return nullptr; }
ztrScreenColors* ztpProductFactory::CreateScreenColors() { return nullptr; }
ztrScreenFontSet* ztpProductFactory::CreateScreenFontSet() { return nullptr; }
zafNamedTarget* ztpProductFactory::CreateNavigationTarget(afxCmdTarget*, std::uint16_t) { return nullptr; }
ztrScreenComponent* ztpProductFactory::CreateScreenComponent(afxWnd*) { return nullptr; }
ztrScreenComponent* ztpProductFactory::CreateScreenComponentB(afxWnd*) { return nullptr; }
ztrScreenComponent* ztpProductFactory::CreateScreenComponentC(afxWnd*) { return nullptr; }
zafNamedTarget* ztpProductFactory::CreateReturnTarget(afxCmdTarget*, std::uint16_t) { return nullptr; }
afxView* ztpProductFactory::CreateTopicView(afxWnd*) { return nullptr; }
afxView* ztpProductFactory::CreateHelpView(afxWnd*, afxWnd*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateStartScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateImportScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateInterviewScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateReviewScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateStateScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateFilePrintScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }
ztrScreenCmd* ztpProductFactory::CreateFinishScreens(std::uint16_t, afxCmdTarget*) { return nullptr; }

// A screen's step comes from the document's interview command base; with
// none there is no step, so the id stays and no step's screen is made.
std::uint16_t ztpProductFactory::MapStepScreenId(std::uint16_t id, ztrScreen*) { return id; }
ztrScreenCmd* ztpProductFactory::CreateStepScreens(zbsStatus*, std::uint16_t) { return nullptr; }

// The per-step mappings need the return's interview state, which comes with
// the interview screens; until then a screen id maps to itself.
std::uint16_t ztpProductFactory::MapStartScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapImportScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapInterviewScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapReviewScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapStateScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapFilePrintScreenId(std::uint16_t id, ztrScreen*) { return id; }
std::uint16_t ztpProductFactory::MapFinishScreenId(std::uint16_t id, ztrScreen*) { return id; }
