// The frame of a form window in the product: the form windows' MDI child
// frame with a button bar across its top whose caption is the form's
// title. The bar's first button (21008) closes the form window (when it is
// the last MDI child the interview is asked back first); the second
// (21009), present only when the return offers the interview, goes back to
// the interview.
#pragma once

#include <cstdint>

#include "formviews/zwePageView.h"

class ztrButtonBar;

class ztrBackToInterviewFrame : public zweFormChildFrame {
  AFX_DECLARE_DYNAMIC(ztrBackToInterviewFrame)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr UINT kCmdClose = 21008;
  static constexpr UINT kCmdBackToInterview = 21009;
  // The buttons' pictures {bitmap, image table} and tool tips in the
  // navigation resource library.
  static constexpr std::uint16_t kCloseImages = 100;
  static constexpr std::uint16_t kCloseTable = 103;
  static constexpr std::uint16_t kCloseTip = 328;
  static constexpr std::uint16_t kBackImages = 1062;
  static constexpr std::uint16_t kBackTable = 1062;
  static constexpr std::uint16_t kBackTip = 21535;

  explicit ztrBackToInterviewFrame(zwdView* view);
  ~ztrBackToInterviewFrame() override;

  // The bar's caption becomes the view's title.
  void UpdateCaption();
  ztrButtonBar* GetButtonBar() const { return m_bar; }

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnSize(UINT kind, int cx, int cy);
  void OnCloseForm();
  void OnBackToInterview();
  LRESULT OnRetitle(WPARAM, LPARAM);

 private:
  // Owned by its window (the bar deletes itself when its window goes).
  ztrButtonBar* m_bar = nullptr;
  bool m_registered = false;
};
