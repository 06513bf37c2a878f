// Typing into Form 1040's window over the default library's return: a digit
// typed into an amount field from WM_CHAR to the painted edit box, and Tab
// after an amount is typed: the commit, the calculation drained, the form's
// values repainted and the next field's editor open.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/zCalcQueue.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zwePageView.h"
#include "formviews/zweTextFieldEditor.h"
#include "tests/support/form_scene.h"

namespace {

using benchscene::Scene;
using benchscene::TheScene;

// The field is selected with SendMessage, which returns only after the view has handled the
// message, so the editor can be fetched right away. The result is null when the view has no form
// editor or when the open editor is not a text field editor.
zweTextFieldEditor* OpenOn(zweFormView* view, ztfForm* form, const char* name) {
  zbsStatus status = 0;
  const std::uint16_t field = form->FindFieldNumber(zbsId8(name), &status);
  ::SendMessage(view->m_hWnd, kZweMsgSelectField, field, 0);
  zweFormEditor* editor = view->GetFormEditor();
  return editor ? dynamic_cast<zweTextFieldEditor*>(editor->GetOpenEditor()) : nullptr;
}

void DigitTypedToThePaintedBox(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  zweFormView* view = scene.Open(form);
  zweTextFieldEditor* editor = OpenOn(view, form, "L11");
  if (!editor) {
    state.SkipWithError("no text editor on line 11");
    return;
  }
  HWND box = editor->GetEdit()->m_hWnd;
  int typed = 0;
  for (auto _ : state) {
    // The box holds at most eight digits. Before a ninth it is emptied with the clock stopped, so
    // the measured keystrokes meet texts of zero to seven digits and not an ever longer one.
    if (typed == 8) {
      state.PauseTiming();
      editor->GetEdit()->SetText("", 0, 0);
      typed = 0;
      state.ResumeTiming();
    }
    ::SendMessage(box, WM_CHAR, '7', 0);
    ::UpdateWindow(box);
    ++typed;
  }
  editor->GetEdit()->SetText("", 0, 0);
  ::DestroyWindow(::GetParent(view->m_hWnd));
}
BENCHMARK(DigitTypedToThePaintedBox)->Unit(benchmark::kMicrosecond);

void TabAfterAnAmount(benchmark::State& state) {
  Scene& scene = TheScene();
  ztfForm* form = scene.Form1040();
  zweFormView* view = scene.Open(form);
  std::int32_t amount = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    zweTextFieldEditor* editor = OpenOn(view, form, "L11");
    if (!editor) {
      state.SkipWithError("no text editor on line 11");
      break;
    }
    editor->GetEdit()->SetText("", 0, 0);
    // The amount is raised before it is typed, so the first pass enters 1001 and the next 1002,
    // and Tab has a different amount to commit on every pass. The typing itself is not timed.
    for (char c : std::to_string(++amount)) editor->GetEdit()->SendMessage(WM_CHAR, static_cast<unsigned char>(c));
    state.ResumeTiming();
    view->OnFieldKey(VK_TAB);
    // Tab may leave calculations pending. They are run here one call at a time, and each form
    // handed back is announced to the view before the next call. A status other than 0 ends the
    // draining early.
    while (scene.ret->queue->CountPending(nullptr) != 0) {
      ztfFormBase* done = nullptr;
      if (scene.ret->queue->Calculate(&done, 0, 0) != 0) break;
      if (done) ::SendMessage(view->m_hWnd, kZweMsgFormCalculated, 0, reinterpret_cast<LPARAM>(done));
    }
    ::UpdateWindow(view->m_hWnd);
  }
  ::DestroyWindow(::GetParent(view->m_hWnd));
}
BENCHMARK(TabAfterAnAmount)->Unit(benchmark::kMillisecond);

}  // namespace
