// The product's file commands: the File menu's commands, the file name
// proposed from the return ("1998 Smith J Tax Return.tax"), the filing
// reminder on close and the choice between the interview and the forms
// when a return shows; and ztpPendingAction, the class of the program's
// "ztfFileIO" target, which adds the pending document action.
#pragma once

#include <cstdint>
#include <string>

#include "shell/app/zafFileIO.h"
#include "shell/app/ztpInitMsgMgr.h"

// Commands of the File menu and the recent files.
inline constexpr UINT kCmdNewReturn = 10000;
inline constexpr UINT kCmdOpenReturn = 10001;
inline constexpr UINT kCmdSaveReturn = 10002;
inline constexpr UINT kCmdSaveReturnAs = 10003;
inline constexpr UINT kCmdCloseReturn = 10004;
inline constexpr UINT kCmdRecentFirst = 57616;
inline constexpr UINT kCmdRecentLast = 57619;
inline constexpr UINT kCmdSaveAndReopen = 21017;
// Messages to the main window: the interview layout, the forms layout;
// command: show the interview.
inline constexpr UINT kMsgInterviewLayout = 2326;
inline constexpr UINT kMsgFormsLayout = 2327;
inline constexpr UINT kCmdShowInterview = 21004;
// The form-set texts block: texts 6 and 7 name two fields of the main form.
inline constexpr std::uint16_t kFormSetTextsBlock = 4100;

class ztpFileIO : public ztfFileIO {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  ztpFileIO()
      : ztfFileIO(zafFileText::kFilter, zafFileText::kDefaultExtension, zafFileText::kSaveTitle,
                  zafFileText::kOpenTitle, zafFileText::kDefaultName, true) {}

  // The base's gate, then the filing reminder once when a form set of the
  // library was filed and not yet acknowledged.
  bool CloseDocument(zbsStatus* status, zafDocument* document) override;
  // "1998" + the name of the field of text 7 + the first letter of the
  // field of text 6 + " Tax Return." + "tax"; the default name without a
  // value in the first.
  std::string GetDefaultFileName(zafDocument* document) override;
  // The interview or the forms, by the return's kind and interview mode.
  void ShowDocument(zafDocument* document, bool activate) override;

  void OnNew();
  void OnOpen();
  void OnClose();
  void OnSave();
  void OnSaveAs();
  void OnRecentFile(UINT id);
  void OnSaveAndReopen();
  void OnUpdateClose(afxCmdUI* ui);
  void OnUpdateSave(afxCmdUI* ui);
};

class ztpPendingAction : public ztpFileIO, public ztpPendingActionBase {
 public:
  void ShowDocument(zafDocument* document, bool activate) override { ShowPending(document, activate); }

 protected:
  void ShowOrdinary(zafDocument* document, bool activate) override { ztpFileIO::ShowDocument(document, activate); }
  void ShowPlain(zafDocument* document, bool activate) override { ztfFileIO::ShowDocument(document, activate); }
  void GoToScreen(zafDocument* document, std::uint16_t screen, std::uint32_t value2, std::uint32_t value3) override;
};
