// The whole framework.
#pragma once

#include "platform/afx/afxBars.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxDialog.h"
#include "platform/afx/afxDoc.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxObject.h"
#include "platform/afx/afxSheet.h"
#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"
