#include "platform/afx/afxCmdTarget.h"

namespace {
afxWinApp* g_app = nullptr;
HINSTANCE g_resources = nullptr;
}  // namespace

bool afxCmdTarget::OnCmdMsg(UINT, int, void*, void*) { return false; }

afxWinApp::afxWinApp() {
  if (!g_app) g_app = this;
}

afxWinApp::~afxWinApp() {
  if (g_app == this) g_app = nullptr;
}

afxWinApp* afxGetApp() { return g_app; }

HINSTANCE afxGetResourceHandle() {
  if (g_resources) return g_resources;
  return g_app ? g_app->m_instance : nullptr;
}

void afxSetResourceHandle(HINSTANCE module) { g_resources = module; }
