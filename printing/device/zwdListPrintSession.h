// Printing a numbered list box (toolkit/zwdListBox.h) through a print
// session on the application's printer: the list print job paginates the
// rows at the printer's width and draws each page under its header.
#pragma once

#include <cstdint>

#include "printing/device/zflPrintSession.h"
#include "toolkit/zwdListBox.h"

class zwdListPrintSession : public zflPrintSession {
 public:
  // The status dialog's template, frame bitmap and frame count as for any
  // print session (the error list passes 8005, 8000 and 6).
  zwdListPrintSession(zwdListPrintJob* job, std::uint32_t dialogTemplate, std::uint32_t animation,
                      std::uint32_t frames);

 protected:
  ZBS_NODISCARD zbsStatus BeginPrinting(HDC dc, zflPrintInfo* info) override;
  ZBS_NODISCARD zbsStatus PrintPage(HDC dc, zflPrintInfo* info) override;
  void EndPrinting(HDC dc, zflPrintInfo* info) override;

 private:
  zwdListPrintJob* m_job;
  bool m_begun = false;
};

// The list printer the program installs for the toolkit's lists: each list
// print runs a session with the job's status dialog and animation.
class zwdListSessionPrinter final : public zwdListPrinter {
 public:
  ZBS_NODISCARD zbsStatus PrintList(zwdListPrintJob* job, const char* documentName, HWND parent) override;
};

// The one printer of lists the program installs.
zwdListSessionPrinter& zwdGetListSessionPrinter();
