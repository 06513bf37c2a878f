// The product factory: the one object through which the shell and the
// interview screens make the product's interview objects (the screen
// resource set, frames, views, controls, fonts and colours, targets and the
// command object of each screen) and map a requested screen id to the
// screen that fits the open return. It keeps no state.
//
// Of its operations, the screen resource set is made now; the interview's
// windows, targets and screen objects come with the interview screens, and
// until then each of those creations answers none. With no interview
// command base in any document, no screen id has a step, so the mappings
// answer the id they are given.
#pragma once

#include <cstdint>

#include "foundation/status.h"

class afxCmdTarget;
class afxFrameWnd;
class afxMDIChildWnd;
class afxView;
class afxWnd;
class zafDocument;
class zafNamedTarget;
class ztrResourceLibrary;
class ztrScreen;
class ztrScreenCmd;
class ztrScreenColors;
class ztrScreenComponent;
class ztrScreenFont;
class ztrScreenFontSet;

class ztpProductFactory {
 public:
  ztpProductFactory() = default;
  virtual ~ztpProductFactory() = default;
  ztpProductFactory(const ztpProductFactory&) = delete;
  ztpProductFactory& operator=(const ztpProductFactory&) = delete;

  // 0: the interview screens' resource set, initialised (its library open,
  // the application's palette and colour cube loaded from it); none when
  // any of that fails. The caller owns it.
  virtual ztrResourceLibrary* CreateScreenResources();
  // 1: the step bar's command target of the document.
  virtual zafNamedTarget* CreateStepBar(zafDocument* document);
  // 2-3: the interview view's MDI child frame; the frame that carries the
  // Back To Interview command.
  virtual afxMDIChildWnd* CreateScreenFrame(afxWnd* parent);
  virtual afxFrameWnd* CreateBackToInterviewFrame(afxWnd* parent);
  // 4-6: the interview view, the screens' tab control, the refund monitor.
  virtual afxView* CreateInterviewView();
  virtual afxWnd* CreateTabControl();
  virtual afxWnd* CreateMonitorControl(afxWnd* owner);
  // 7-9: a screen font of the size, the screens' colours, their fonts and
  // text styles.
  virtual ztrScreenFont* CreateScreenFont(int size);
  virtual ztrScreenColors* CreateScreenColors();
  virtual ztrScreenFontSet* CreateScreenFontSet();
  // 10: the id mapped by the mapper of its step (1-7); other steps: the id.
  virtual std::uint16_t MapStepScreenId(std::uint16_t id, ztrScreen* screen);
  // 11: a navigation target for the id.
  virtual zafNamedTarget* CreateNavigationTarget(afxCmdTarget* owner, std::uint16_t id);
  // 12-14: a screen component and its two subclasses.
  virtual ztrScreenComponent* CreateScreenComponent(afxWnd* owner);
  virtual ztrScreenComponent* CreateScreenComponentB(afxWnd* owner);
  virtual ztrScreenComponent* CreateScreenComponentC(afxWnd* owner);
  // 15: the return target of the id.
  virtual zafNamedTarget* CreateReturnTarget(afxCmdTarget* owner, std::uint16_t id);
  // 16: the screen object made by the creator of the id's step; other steps:
  // none.
  virtual ztrScreenCmd* CreateStepScreens(zbsStatus* status, std::uint16_t id);
  // 17-18: the topic-list view; the program-help view.
  virtual afxView* CreateTopicView(afxWnd* owner);
  virtual afxView* CreateHelpView(afxWnd* owner, afxWnd* parent);
  // 19-25: the command object of one screen of each step: Start, Import,
  // Interview, Review, State, File and Print, Finish.
  virtual ztrScreenCmd* CreateStartScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateImportScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateInterviewScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateReviewScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateStateScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateFilePrintScreens(std::uint16_t id, afxCmdTarget* owner);
  virtual ztrScreenCmd* CreateFinishScreens(std::uint16_t id, afxCmdTarget* owner);
  // 26-32: the screen id of each step that fits the open return.
  virtual std::uint16_t MapStartScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapImportScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapInterviewScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapReviewScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapStateScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapFilePrintScreenId(std::uint16_t id, ztrScreen* screen);
  virtual std::uint16_t MapFinishScreenId(std::uint16_t id, ztrScreen* screen);
};
