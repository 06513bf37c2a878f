#include "shell/product/ztpInterviewRules.h"

#include <memory>

#include "formlib/zfdFormDef.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "foundation/alloc.h"
#include "platform/afx/afxCmdTarget.h"
#include "shell/app/zafMainFrame.h"

namespace {

constexpr std::uint16_t kFirstKind = 10547;
constexpr std::uint16_t kLastKind = 10567;
constexpr std::uint16_t kTextKind = 10552;
constexpr std::uint16_t kTransferredKind = 10563;
constexpr std::uint16_t kFirstPrompt = 20508;
constexpr std::uint16_t kInvalidTextPrompt = 20531;
// Prompts of transferred values: from last year's return, from the federal
// return, from the state return.
constexpr std::uint16_t kFromLastYear = 20524;
constexpr std::uint16_t kFromFederal = 20525;
constexpr std::uint16_t kFromState = 20526;

}  // namespace

AFX_BEGIN_MESSAGE_MAP(ztpToolBarCommand, zwdToolBarCommand)
AFX_ON_UPDATE_COMMAND_UI(kZwdToolBarCommand, OnUpdateProductToggle)
AFX_END_MESSAGE_MAP()

void ztpToolBarCommand::OnUpdateProductToggle(afxCmdUI* ui) {
  OnUpdateToggle(ui);
  ui->Enable(!ztrIsInterviewModeOn(nullptr));
}

namespace {

// The command that shows and hides the main window's tool bar, in the main
// window's command chain while the tool bar lives.
std::unique_ptr<ztpToolBarCommand> g_toolBarCommand;

}  // namespace

void ztpSetToolBarCommand(zafMDIFrameWnd* frame, afxToolBar* bar) {
  if (g_toolBarCommand != nullptr && frame != nullptr) frame->GetChain().RemoveTarget(g_toolBarCommand.get());
  g_toolBarCommand.reset();
  if (frame == nullptr || bar == nullptr) return;
  zbsStatus status = 0;
  g_toolBarCommand = zbs::New<ztpToolBarCommand>(&status, bar);
  if (g_toolBarCommand != nullptr && frame->GetChain().AddTarget(g_toolBarCommand.get()) != 0) g_toolBarCommand.reset();
}

std::uint16_t ztpFieldPromptMap::GetPrompt(std::uint16_t kind, bool invalidEntry, const zfdFormDefBase* formSet) {
  if (kind < kFirstKind || kind > kLastKind) return kind;
  if (kind == kTextKind && invalidEntry) return kInvalidTextPrompt;
  if (kind == kTransferredKind) {
    if (m_transferPrompt == 0 || formSet != m_transferSet) {
      m_transferSet = formSet;
      m_transferPrompt = kFromLastYear;
      if (formSet != nullptr && formSet->HasFlag(ztr::kStateFlag)) m_transferPrompt = kFromFederal;
      else if (formSet != nullptr && formSet->HasFlag(ztr::kLocalFlag)) m_transferPrompt = kFromState;
    }
    return m_transferPrompt;
  }
  // The kinds after the transferred one have their prompts one place on.
  const std::uint16_t offset = static_cast<std::uint16_t>(kind - kFirstKind);
  return static_cast<std::uint16_t>(kFirstPrompt + offset + (kind > kTransferredKind ? 2 : 0));
}
