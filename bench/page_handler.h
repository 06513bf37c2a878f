// The question-and-answer handler of the question-page benchmarks: no
// screen component; the page's screen, dialog pane, fonts and colours are
// set by the benchmark, and the dialog area is fixed.
#pragma once

#include "interview/zinScreen.h"
#include "interviewui/view/ztrDialogPane.h"
#include "interviewui/questions/ztrQAHandler.h"
#include "interviewui/resources/ztrScreenColors.h"
#include "interviewui/resources/ztrScreenFontSet.h"

class BenchPageHandler : public ztrQAHandler {
 public:
  explicit BenchPageHandler(RECT dialog) : ztrQAHandler(nullptr), m_dialog(dialog) {}
  zinScreen* GetQuestionScreen() const override { return screen; }
  ztrDialogPane* GetDialogPane() const override { return pane; }
  const ztrScreenFontSet* GetFontSet() const override { return fonts; }
  const ztrScreenColors* GetColors() const override { return colours; }
  RECT GetDialogRect() const override { return m_dialog; }

  zinScreen* screen = nullptr;
  ztrDialogPane* pane = nullptr;
  const ztrScreenFontSet* fonts = nullptr;
  const ztrScreenColors* colours = nullptr;

 private:
  RECT m_dialog;
};
