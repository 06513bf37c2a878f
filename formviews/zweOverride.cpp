/*
 * Decides whether a value may be overridden, derives the Override menu entry from the open editor,
 * and builds and shows the question asked when a recalculation meets typed text. The menu path
 * runs from zweUpdateOverrideUI through zweGetOverrideState to the editor's own answers. The
 * question is built as plain text first, so showing it is a separate step.
 */
#include "formviews/zweOverride.h"

#include <new>

#include "formviews/zweFieldEditor.h"
#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "returnmodel/model/ztfValueEntry.h"
#include "shell/framework/zafMessageBox.h"
#include "shell/framework/zafResString.h"

bool zweIsOverridable(const ztfValueEntry& entry) {
  return zweIsOverridable(entry.GetFlagWord(), entry.GetFirstOverrideLock() != 0, entry.GetSecondOverrideLock() != 0);
}

bool zweIsOverridable(std::uint16_t flags, bool firstLock, bool secondLock) {
  using namespace zweFieldFlag;
  if ((flags & (kSupportingDetails | kConverted | kOverridden | kOpenToEntry)) != 0) return false;
  // A set first lock stops a field without the calculated flag; flags 0x2 with the same lock go on
  // to the second one.
  if ((flags & kCalculated) == 0 && firstLock) return false;
  return !secondLock;
}

zweOverrideState zweGetOverrideState(zweFieldEditor* open) {
  zweOverrideState state;
  if (!open) return state;
  if (open->IsOverridable()) {
    state.enabled = true;
  } else if (open->IsOverridden()) {
    state.textId = kZweCancelOverrideText;
    state.enabled = true;
  }
  return state;
}

void zweUpdateOverrideUI(zweFieldEditor* open, afxCmdUI* ui) {
  const zweOverrideState state = zweGetOverrideState(open);
  zbsStatus status = 0;
  zafResString text(&status, state.textId);
  // If the text cannot be loaded, the entry keeps its present text but its enabled state is still
  // set.
  if (status == 0 && text.GetText()) ui->SetText(text.GetText());
  ui->Enable(state.enabled);
}

namespace {
std::string LoadText(zbsStatus* status, std::uint16_t id) {
  zafResString text(status, id);
  return *status == 0 && text.GetText() ? std::string(text.GetText()) : std::string();
}
}  // namespace

zbsStatus zweBuildCalcQuestion(const std::string& boxText, const std::string& newText, std::string* question) {
  zbsStatus status = 0;
  const zbsStatus grown = zbs::Try([&] {
    const std::string from = LoadText(&status, kZweCalcChangedFrom);
    const std::string to = LoadText(&status, kZweCalcChangedTo);
    const std::string ask = LoadText(&status, kZweCalcOverrideQuestion);
    *question = from + boxText + to + newText + ask;
  });
  // A failure caught by Try outranks a failed text load.
  return grown != zbs::kOk ? grown : status;
}

int zweAskCalcQuestion(const std::string& question) {
  zafMessageBox box(question, MB_YESNO, kZweCalcCompleteCaption);
  return box.DoModal();
}
