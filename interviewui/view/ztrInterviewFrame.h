// The interview's window: a tool MDI child (ztrChildFrame) that tells the
// main frame it is the interview child while it exists, and the interview
// frame that centres the interview view in it at the view's layout width
// and paints the background pattern around it, lined up with the main
// window's corner.
#pragma once

#include "interviewui/resources/ztrResourceLibrary.h"
#include "toolkit/zwdBitmap.h"
#include "toolkit/zwdToolMDIChild.h"

// The main frame as the interview frame sees it; installed by the
// application at start-up. Without it nothing is registered.
class ztrMainFrameLink {
 public:
  virtual ~ztrMainFrameLink() = default;
  virtual void SetInterviewChild(afxMDIChildWnd* frame) = 0;
  virtual void ClearInterviewChild(afxMDIChildWnd* frame) = 0;
};
// Installs the link (null removes it); answers the previous one.
ztrMainFrameLink* ztrSetMainFrameLink(ztrMainFrameLink* link);

class ztrChildFrame : public zwdToolMDIChild {
  AFX_DECLARE_MESSAGE_MAP()

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
};

class ztrInterviewFrame : public ztrChildFrame {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The background comes from the resource set's first key (image 5627).
  explicit ztrInterviewFrame(const ztrResourceLibrary* resources);

  // The width the view keeps (its layout's); 0 keeps the view's own.
  void SetViewWidth(int width) { m_viewWidth = width; }
  // Where the view goes in a client area of that width: centred, never
  // left of 0, the full height.
  static RECT PlaceView(int clientWidth, int clientHeight, int viewWidth);

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(HDC dc);

 private:
  const ztrResourceLibrary* m_resources;
  int m_viewWidth = 0;
  zwdDraw m_root;
  zwdTile m_tile;
};
