// The product's "Form Errors" window: the error list of the form views with
// the interview's look. Layout 21003 of the program's resources (the icon,
// the header text and the list); a button bar across the top with "&Print"
// and "&Close" and the window's caption; the list follows the window's
// size inside the layout's margins; the background is the interview's
// tile with a panel around the list. The header counts the errors, or says
// that calculations are still pending.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formviews/zweErrorSummary.h"

class ztrButtonBar;

class znvFormErrorsView : public zweErrorSummaryView {
  AFX_DECLARE_DYNAMIC(znvFormErrorsView)
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kLayout = 21003;
  static constexpr std::uint16_t kMenu = 11301;
  // Header texts: pending calculations, one error, several errors (%d);
  // none is the error list's own text.
  static constexpr std::uint16_t kIdsPending = 21513;
  static constexpr std::uint16_t kIdsOneError = 21512;
  static constexpr std::uint16_t kIdsSomeErrors = 21511;
  // The bar's pictures and tool tips (navigation resource library).
  static constexpr std::uint16_t kPrintBitmap = 103;
  static constexpr std::uint16_t kCloseBitmap = 105;
  static constexpr std::uint16_t kButtonTable = 103;
  static constexpr std::uint16_t kPrintTip = 330;
  static constexpr std::uint16_t kCloseTip = 329;
  static constexpr std::uint16_t kListTip = 282;

  znvFormErrorsView(zbsStatus* status, zweErrorSummaryView** slot, zafDocument* owner, znvErrorSummary* snapshot);
  ~znvFormErrorsView() override;

  bool OnLayoutLoaded() override;
  void UpdateHeader() override;
  // The header's text for the count of errors and pending calculations.
  static std::string HeaderText(int errors, std::uint16_t pending);
  // The bar across the top, the list inside the margins (never below 0).
  void Arrange(int cx, int cy);

  ztrButtonBar* GetButtonBar() const { return m_bar; }
  // The error last chosen in the list (-1 none).
  int GetSelectedError() const { return m_selectedError; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(HDC dc);
  void OnListChange();

 private:
  ztrButtonBar* m_bar = nullptr;  // a control bar: it goes with its window
  bool m_captionSet = false;
  int m_selectedError = -1;
};
