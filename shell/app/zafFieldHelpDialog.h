// Help on the field being edited: the dialog shows the title of the field's
// form, the field's label and the help topics of that field; choosing a
// topic opens it and closes the dialog. The topics, their display and the
// topic tables belong to the help library, which sits above the shell: it
// installs its side (zafHelpLibrary) at start-up, and the Help menu gives
// the dialog a topic source. Without a help library the dialog is not shown
// (zaf::kNotBuilt).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "shell/app/status.h"
#include "shell/framework/zafDialog.h"

class afxWnd;
class zafDocument;
class zwdHostedPane;
class ztfFormBase;
class ztfFormSetBase;

// One help topic of a list: its name (for opening it) and its title.
struct zafHelpTopic {
  std::string name;
  std::string title;
};

// What the Help menu hands the dialog: its name (the menu item's text), its
// form set, and the topics of a field of a form.
class zafHelpTopicSource {
 public:
  virtual ~zafHelpTopicSource() = default;
  virtual std::string GetName() const = 0;
  virtual ztfFormSetBase* GetFormSet() const = 0;
  // The topics of the field (form, eight-character key); a status when the
  // field has none or the list cannot be made.
  ZBS_NODISCARD virtual zbsStatus FillFieldTopics(std::vector<zafHelpTopic>* topics, ztfFormBase* form,
                                                  const zbsId8& key) = 0;
};

// The help library's text view as the dialog uses it.
class zafHelpView {
 public:
  virtual ~zafHelpView() = default;
  // Makes the view's topic object when it has none yet.
  ZBS_NODISCARD virtual zbsStatus EnsureTopic() = 0;
  // The view's window, made a visible child of the parent with the id; null
  // when it cannot be made. The view owns it.
  virtual afxWnd* CreateViewWindow(afxWnd* parent, UINT id) = 0;
  virtual void ShowTopicList(const std::vector<zafHelpTopic>& topics) = 0;
  // The help library's default list of topics.
  virtual void ShowDefaultTopics() = 0;
  // Told after the view opened a topic the user chose.
  void SetTopicOpenedNotice(std::function<void()> notice) { m_opened = std::move(notice); }

 protected:
  void TopicOpened() const {
    if (m_opened) m_opened();
  }

 private:
  std::function<void()> m_opened;
};

// The help library's services for the shell, installed once at start-up.
class zafHelpLibrary {
 public:
  virtual ~zafHelpLibrary() = default;
  // A help view for the dialog and the document over the source's topic
  // library; null with a status when it cannot be made.
  virtual std::unique_ptr<zafHelpView> CreateView(zbsStatus* status, afxWnd* dialog, zafDocument* document,
                                                  zafHelpTopicSource* source) = 0;

  // Null: no help library (not owned).
  static void Install(zafHelpLibrary* library);
  static zafHelpLibrary* Get();
};

class zafFieldHelpDialog : public zafDialog {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr std::uint16_t kTemplate = 11205;
  static constexpr int kFormTitle = 1011;
  static constexpr int kFieldLabel = 1012;
  static constexpr UINT kViewId = 1009;
  // From the help view: a topic was opened.
  static constexpr UINT kMsgTopicOpened = 2138;
  // The pane's distance from the client area's sides and from its top and
  // bottom, in pixels.
  static constexpr int kPaneInsetX = 7;
  static constexpr int kPaneInsetY = 35;

  // Without a source or an active return document the status is
  // zta::kNoHelpReturn; without a help library zaf::kNotBuilt; else the help
  // view's status (3 when it cannot be made). The form and the key of the
  // source's active field are taken here.
  zafFieldHelpDialog(zbsStatus* status, zafHelpTopicSource* source, std::uint16_t templateId = kTemplate,
                     afxWnd* parent = nullptr);
  ~zafFieldHelpDialog() override;

  bool OnInitDialog() override;
  // The form's title and the field's label, then the field's topics (the
  // library's default list when the field has none).
  void FillFieldTopics();
  ztfFormBase* GetForm() const { return m_form; }
  const zbsId8& GetFieldKey() const { return m_key; }

 protected:
  LRESULT OnTopicOpened(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  zafHelpTopicSource* m_source;
  ztfFormBase* m_form = nullptr;
  zbsId8 m_key;
  std::unique_ptr<zafHelpView> m_view;
  afxWnd* m_viewWindow = nullptr;
  zwdHostedPane* m_pane = nullptr;
};

// The Help menu's way in: the dialog runs modally when it could be made;
// the construction's status otherwise.
ZBS_NODISCARD zbsStatus zafRunFieldHelp(zafHelpTopicSource* source, afxWnd* parent = nullptr);
