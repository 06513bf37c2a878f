/*
 * Runs a modal help dialog for the field that is active in a topic source's form set. The
 * constructor checks for a return and a help library, makes the view and records the form and
 * field key; OnInitDialog then hosts the view's window and fills in the texts and topics. Failures
 * up to the making of the view go into the caller's status and keep the dialog from running, while
 * a missing field only leads to the default topics.
 */
#include "shell/app/zafFieldHelpDialog.h"

#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/status.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafDocument.h"
#include "toolkit/zwdFrame.h"

namespace {
// Not owned; null until Install is called, and Install(nullptr) takes the library away again.
zafHelpLibrary* g_library = nullptr;

zafDocument* ActiveReturnDocument() {
  zafApp* app = GetAppObject();
  zafDocument* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  return document != nullptr && document->IsTaxDocument() ? document : nullptr;
}

// A menu text such as "&Field Help" becomes the window title "Field Help".
std::string WithoutAmpersands(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '&') out.push_back(c);
  return out;
}
}  // namespace

void zafHelpLibrary::Install(zafHelpLibrary* library) { g_library = library; }
zafHelpLibrary* zafHelpLibrary::Get() { return g_library; }

AFX_BEGIN_MESSAGE_MAP(zafFieldHelpDialog, zafDialog)
AFX_ON_MESSAGE(zafFieldHelpDialog::kMsgTopicOpened, OnTopicOpened)
AFX_ON_WM_DESTROY()
AFX_END_MESSAGE_MAP()

zafFieldHelpDialog::zafFieldHelpDialog(zbsStatus* status, zafHelpTopicSource* source, std::uint16_t templateId,
                                       afxWnd* parent)
    : zafDialog(templateId, parent), m_source(source) {
  if (*status != 0) return;
  zafDocument* document = ActiveReturnDocument();
  if (source == nullptr || document == nullptr) {
    *status = zta::kNoHelpReturn;
    return;
  }
  zafHelpLibrary* library = zafHelpLibrary::Get();
  if (library == nullptr) {
    *status = zaf::kNotBuilt;
    return;
  }
  m_view = library->CreateView(status, this, document, source);
  if (m_view == nullptr) {
    // A null view that came without a status still has to fail, or zafRunFieldHelp would run the
    // dialog.
    if (*status == 0) *status = zbs::kNoMemory;
    return;
  }
  if (*status != 0) return;
  // The notice captures this dialog, which owns the view. SendMessage is synchronous, so
  // OnTopicOpened runs before the view's call returns; without a window nothing is sent.
  m_view->SetTopicOpenedNotice([this] {
    if (m_hWnd != nullptr) ::SendMessage(m_hWnd, kMsgTopicOpened, 0, 0);
  });
  // The field the source's form set is on.
  ztfFormSetBase* formSet = source->GetFormSet();
  ztfFormSetMember* member = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  // From here on an early return leaves the status at 0: the dialog still opens, with whatever
  // form and key were found so far.
  if (formSet == nullptr || formSet->GetActivePosition(&member, &field, &row) != 0) return;
  m_form = dynamic_cast<ztfFormBase*>(member);
  if (m_form == nullptr || field == 0) return;
  if (m_form->LockDefinition() != 0) return;
  m_form->GetFieldKey(field, &m_key);
  (void)m_form->UnlockDefinition();  // giving back a held lock cannot fail
}

zafFieldHelpDialog::~zafFieldHelpDialog() = default;

bool zafFieldHelpDialog::OnInitDialog() {
  zafDialog::OnInitDialog();
  if (m_source != nullptr) ::SetWindowText(m_hWnd, WithoutAmpersands(m_source->GetName()).c_str());
  if (m_view != nullptr && m_view->EnsureTopic() == 0) {
    m_viewWindow = m_view->CreateViewWindow(this, kViewId);
    if (m_viewWindow != nullptr) {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // A client area of 400 by 300 gives {7, 35, 393, 265}.
      const RECT place{client.left + kPaneInsetX, client.top + kPaneInsetY, client.right - kPaneInsetX,
                       client.bottom - kPaneInsetY};
      zbsStatus status = 0;
      // The unique_ptr frees the pane if CreateHost fails; after success it must be released, or
      // the pane would be deleted twice.
      auto pane = zbs::New<zwdHostedPane>(&status, m_viewWindow, false);
      // The pane deletes itself when its window goes.
      if (pane != nullptr && pane->CreateHost(this, WS_CHILD | WS_VISIBLE, place, 0)) m_pane = pane.release();
    }
  }
  FillFieldTopics();
  return true;
}

void zafFieldHelpDialog::FillFieldTopics() {
  // A template without the title control skips both texts but still gets its topics.
  if (m_hWnd != nullptr && ::GetDlgItem(m_hWnd, kFormTitle) != nullptr) {
    std::string title;
    std::string label;
    if (zfdFormDef* definition = m_form != nullptr ? m_form->GetDefinition() : nullptr) {
      zbsString text;
      definition->GetLongTitle(text);
      title = text.GetText();
      if (!m_key.IsBlank() && definition->Lock() == 0) {
        zbsString name;
        if (definition->GetFieldLabelByKey(m_key, name) == 0) label = name.GetText();
        (void)definition->Unlock();  // giving back a held lock cannot fail
      }
    }
    ::SetDlgItemText(m_hWnd, kFormTitle, title.c_str());
    ::SetDlgItemText(m_hWnd, kFieldLabel, label.c_str());
  }
  if (m_view == nullptr) return;
  std::vector<zafHelpTopic> topics;
  // Without a source or form the status is made a failure, which selects the default list below.
  zbsStatus status = m_source != nullptr && m_form != nullptr ? m_source->FillFieldTopics(&topics, m_form, m_key)
                                                               : zbsStatus{zbs::kBadArgument};
  if (status == 0 && !topics.empty()) m_view->ShowTopicList(topics);
  else m_view->ShowDefaultTopics();
}

LRESULT zafFieldHelpDialog::OnTopicOpened(WPARAM, LPARAM) {
  OnOK();
  return 0;
}

// Both pointers are only borrowed and are dropped once the windows go; m_view lives on until the
// dialog object is destroyed.
void zafFieldHelpDialog::OnDestroy() {
  Default();
  m_pane = nullptr;
  m_viewWindow = nullptr;
}

zbsStatus zafRunFieldHelp(zafHelpTopicSource* source, afxWnd* parent) {
  zbsStatus status = 0;
  zafFieldHelpDialog dialog(&status, source, zafFieldHelpDialog::kTemplate, parent);
  if (status != 0) return status;
  (void)dialog.RunModal();
  return 0;
}
