// The help library's side of the field help dialog (shell/app/
// zafFieldHelpDialog.h) and its Data Source command: the dialog's view is a
// list of help topics that opens the one chosen (double-click) in the help
// window; Data Source (11202) runs the dialog with the form set's Source
// link, whose topics for a field are the field's See-also list (the topic
// each help title names for the field).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "shell/app/zafFieldHelpDialog.h"

class ztfDataObject;
class zhpMenu;

// The dialog's view: the topics in a list box; the help index's topics when
// the field has none.
class zhpTopicListView : public zafHelpView {
 public:
  static constexpr int kList = 1;

  explicit zhpTopicListView(zhpMenu* target);
  ~zhpTopicListView() override;

  // 10250 without a help target or store.
  ZBS_NODISCARD zbsStatus EnsureTopic() override;
  afxWnd* CreateViewWindow(afxWnd* parent, UINT id) override;
  void ShowTopicList(const std::vector<zafHelpTopic>& topics) override;
  void ShowDefaultTopics() override;
  // Opens topic i of the list in the help window and tells the dialog.
  ZBS_NODISCARD zbsStatus OpenTopic(int index);

  const std::vector<zafHelpTopic>& GetTopics() const { return m_topics; }
  HWND GetList() const;

 private:
  class Window;
  void Fill();

  zhpMenu* m_target;
  std::vector<zafHelpTopic> m_topics;
  std::unique_ptr<Window> m_window;
};

// The help library the shell's dialog asks for its view.
class zhpHelpLibrary : public zafHelpLibrary {
 public:
  std::unique_ptr<zafHelpView> CreateView(zbsStatus* status, afxWnd* dialog, zafDocument* document,
                                          zafHelpTopicSource* source) override;
};

// Data Source's topics: the Source link of the target's form set.
class zhpSourceTopics : public zafHelpTopicSource {
 public:
  zhpSourceTopics(zhpMenu* target, ztfDataObject* link) : m_target(target), m_link(link) {}
  std::string GetName() const override;
  ztfFormSetBase* GetFormSet() const override;
  // The field's See-also list: per help title of the set that names a
  // topic for the field, that topic ("context@title") under its heading in
  // the title (its context name when the title cannot be read); 11312 when
  // none.
  ZBS_NODISCARD zbsStatus FillFieldTopics(std::vector<zafHelpTopic>* topics, ztfFormBase* form,
                                          const zbsId8& key) override;
  static std::string TopicHeading(const std::string& title, const std::string& topic);

 private:
  zhpMenu* m_target;
  ztfDataObject* m_link;
};
