/*
 * Lets the field help dialog list help topics and open the chosen one. zhpHelpLibrary finds the
 * document's help target and makes a zhpTopicListView for it, which copies topics into m_topics
 * and mirrors them in a list box. A double-click passes the row number to OpenTopic, so rows and
 * m_topics must stay in the same order. zhpSourceTopics supplies the topics of a field, written as
 * "context@title", the form OpenTopic takes apart again. ShowDataSource connects the two by
 * running the dialog with the Source link.
 */
#include "help/viewer/zhpFieldHelp.h"

#include <algorithm>

#include "formlib/zfdTableBlock.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "foundation/zbsString.h"
#include "help/content/resids.h"
#include "help/content/status.h"
#include "help/titles/zhpTitleFile.h"
#include "help/view/zhpTitleTable.h"
#include "help/viewer/zhpMenu.h"
#include "help/viewer/zhpTopicsPane.h"
#include "platform/afx/afxWinApp.h"
#include "platform/afx/afxWnd.h"
#include "platform/winctl/winctl.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/ztfDataObject.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"

// The view's window: a list box filling it, whose double-click opens a topic.
class zhpTopicListView::Window : public afxWnd {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  // The view owns this window, so the raw pointer back to it stays valid as long as the window
  // object does.
  explicit Window(zhpTopicListView* view) : m_view(view) {}

 protected:
  void OnSize(UINT, int cx, int cy) {
    // The list box is made after this window, so a size message that arrives earlier finds no list
    // and is ignored.
    if (HWND list = ::GetDlgItem(m_hWnd, kList)) ::MoveWindow(list, 0, 0, std::max(0, cx), std::max(0, cy), TRUE);
  }
  void OnOpen() {
    HWND list = ::GetDlgItem(m_hWnd, kList);
    // LB_GETCURSEL answers -1 when no row is selected, the same value used here for a missing
    // list, so one test covers both.
    const LRESULT selected = list != nullptr ? ::SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
    if (selected >= 0) (void)m_view->OpenTopic(static_cast<int>(selected));  // nothing shown is all a failure does
  }

 private:
  zhpTopicListView* m_view;
};

AFX_BEGIN_MESSAGE_MAP(zhpTopicListView::Window, afxWnd)
AFX_ON_WM_SIZE()
AFX_ON_CONTROL(LBN_DBLCLK, zhpTopicListView::kList, OnOpen)
AFX_END_MESSAGE_MAP()

zhpTopicListView::zhpTopicListView(zhpMenu* target) : m_target(target) {}

zhpTopicListView::~zhpTopicListView() {
  // The parent may already have destroyed the window along with its children, so the handle is
  // checked first.
  if (m_window != nullptr && m_window->GetSafeHwnd() != nullptr) m_window->DestroyWindow();
}

zbsStatus zhpTopicListView::EnsureTopic() {
  return m_target != nullptr && m_target->GetStore() != nullptr ? zbsStatus{0} : zmv::kNoPlace;
}

afxWnd* zhpTopicListView::CreateViewWindow(afxWnd* parent, UINT id) {
  // A second call returns the window already made and ignores the new parent and id.
  if (parent == nullptr || m_window != nullptr) return m_window.get();
  zbsStatus status = 0;
  auto window = zbs::New<Window>(&status, this);
  if (window == nullptr) return nullptr;
  // The size is only a start value: OnSize stretches the list whenever the window is resized.
  const RECT place{0, 0, 10, 10};
  if (!window->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, place, parent->GetSafeHwnd(), id)) return nullptr;
  HWND list = ::CreateWindowEx(0, "LISTBOX", "",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                                   LBS_NOINTEGRALHEIGHT,
                               0, 0, 10, 10, window->GetSafeHwnd(), reinterpret_cast<HMENU>(kList), nullptr);
  if (list == nullptr) {
    // The window is not yet in m_window, so the destructor would not reach it; it has to be
    // destroyed here.
    window->DestroyWindow();
    return nullptr;
  }
  ::SendMessage(list, WM_SETFONT, ::SendMessage(parent->GetSafeHwnd(), WM_GETFONT, 0, 0), 0);
  // Fill finds the list through m_window, so the window must be stored first. Topics set before
  // the window existed appear now.
  m_window = std::move(window);
  Fill();
  return m_window.get();
}

HWND zhpTopicListView::GetList() const {
  return m_window != nullptr && m_window->GetSafeHwnd() != nullptr ? ::GetDlgItem(m_window->GetSafeHwnd(), kList)
                                                                    : nullptr;
}

void zhpTopicListView::ShowTopicList(const std::vector<zafHelpTopic>& topics) {
  if (zbs::Try([&] { m_topics = topics; }) != 0) m_topics.clear();  // no room: an empty list
  Fill();
}

void zhpTopicListView::ShowDefaultTopics() {
  m_topics.clear();
  ztfKeywordIndex index;
  // A missing target or an index that cannot be loaded still ends in Fill, which removes the rows
  // of the earlier list.
  if (m_target == nullptr || zhpLoadTopicIndex(m_target->GetStore(), &index) != 0) {
    Fill();
    return;
  }
  auto text = [](const zbsString& s) { return std::string(s.GetText() != nullptr ? s.GetText() : ""); };
  const zbsStatus status = zbs::Try([&] {
    for (std::uint16_t i = 0; i < index.GetCount(); ++i) {
      const ztfKeywordTopic* entry = index.GetTopic(i);
      // An entry without text gets no row of its own, but its sub-entries are still listed: an
      // empty entry with two sub-entries adds two rows.
      if (entry->GetText().GetLength() != 0) m_topics.push_back({text(entry->GetText()), text(entry->GetKeyword())});
      for (std::uint16_t k = 0; k < entry->GetSubCount(); ++k)
        m_topics.push_back({text(entry->GetSub(k)->GetText()), text(entry->GetSub(k)->GetKeyword())});
    }
  });
  if (status != 0) m_topics.clear();  // no room: an empty list
  Fill();
}

void zhpTopicListView::Fill() {
  HWND list = GetList();
  if (list == nullptr) return;
  ::SendMessage(list, LB_RESETCONTENT, 0, 0);
  // The list box is made without LBS_SORT, so row i is m_topics[i]. Stopping at the first failed
  // row keeps that match for the rows already added; skipping one would shift those after it.
  for (const zafHelpTopic& topic : m_topics)
    if (::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(topic.title.c_str())) < 0) break;
}

zbsStatus zhpTopicListView::OpenTopic(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_topics.size()) return zmv::kNoPlace;
  const std::string& name = m_topics[static_cast<std::size_t>(index)].name;
  zbsStatus status = 0;
  // The last '@' separates the parts, so a context may contain one itself: "a@b@c" opens topic
  // "a@b" in title "c".
  if (const std::size_t at = name.rfind('@'); at != std::string::npos) {
    // A topic of a help title ("context@title") opens in that title.
    const std::string title = name.substr(at + 1);
    const std::uint16_t id = zhpFindHelpTitleByName(title.c_str());
    // OpenHelpTopic reports success as nonzero, the reverse of the status codes here, so its
    // answer is converted. Title id 0 means the name is not known.
    status = id != 0 && m_target != nullptr && m_target->OpenHelpTopic(name.substr(0, at).c_str(), id, 0) != 0
                 ? zbsStatus{0}
                 : zbsStatus{zmv::kNoPlace};
  } else {
    status = zhpOpenHelpTopic(name.c_str(), zhpKind::kCurrent, m_target);
  }
  // The dialog is told only after a topic has really opened.
  if (status == 0) TopicOpened();
  return status;
}

std::unique_ptr<zafHelpView> zhpHelpLibrary::CreateView(zbsStatus* status, afxWnd*, zafDocument* document,
                                                        zafHelpTopicSource*) {
  // Each step gives null if the one before did, so a document of another kind or one without a
  // help target ends in the single test below.
  auto* tax = dynamic_cast<ztfDocument*>(document);
  zafTargetList* targets = tax != nullptr ? tax->GetTargets() : nullptr;
  auto* target = targets != nullptr ? dynamic_cast<zhpMenu*>(targets->FindTarget(zhpMenu::kName)) : nullptr;
  if (target == nullptr) {
    *status = zmv::kNoHelpTarget;
    return nullptr;
  }
  return zbs::New<zhpTopicListView>(status, target);
}

// The heading of a title's topic, as the help window shows it; empty when
// the title or the topic cannot be read.
std::string zhpSourceTopics::TopicHeading(const std::string& title, const std::string& topic) {
  const std::uint16_t id = zhpFindHelpTitleByName(title.c_str());
  const std::string path = id != 0 ? zhpBuildTitlePath(id) : std::string();
  zhpTitleFile file;
  if (path.empty() || file.Open(path) != 0) return std::string();
  std::uint32_t address = 0;
  std::int32_t number = 0;
  std::string heading;
  // Each lookup needs the result of the one before: context name to address, address to topic
  // number, number to heading. The first failure ends the chain.
  if (file.ContextAddress(topic, &address) != 0 || file.TopicOfAddress(address, &number) != 0 ||
      file.TopicName(number, &heading) != 0)
    return std::string();
  return heading;
}

std::string zhpSourceTopics::GetName() const {
  // A null text is replaced by "", because a std::string must not be built from a null pointer.
  return m_link != nullptr && m_link->GetName().GetText() != nullptr ? m_link->GetName().GetText() : "";
}

ztfFormSetBase* zhpSourceTopics::GetFormSet() const {
  return m_target != nullptr && m_target->GetStore() != nullptr ? m_target->GetStore()->GetFormSet() : nullptr;
}

zbsStatus zhpSourceTopics::FillFieldTopics(std::vector<zafHelpTopic>* topics, ztfFormBase* form, const zbsId8& key) {
  ztfFormSetBase* set = GetFormSet();
  auto* field = dynamic_cast<ztfForm*>(form);
  if (set == nullptr || field == nullptr || field->GetDefinition() == nullptr) return ztf::kNothingFound;
  zbsStatus status = 0;
  // Field number 0 counts as not found, even when the status is good.
  const std::uint16_t number = field->FindFieldNumber(key, &status);
  if (status != 0 || number == 0) return ztf::kNothingFound;
  zfdHelpTopics groups(set->GetFormDefinition());
  zbsList names;
  status = groups.ListGroupNames(names);
  // An error in status ends the loop, while a title that has no topic for the field is merely
  // skipped.
  for (std::uint16_t i = 0; status == 0 && i < names.GetCount(); ++i) {
    const auto* name = static_cast<zbsString*>(names.GetAt(i));
    const std::string title = name->GetText() != nullptr ? name->GetText() : "";
    zfdHelpTopics topicsOf(set->GetFormDefinition(), title.c_str());
    zbsString context;
    if (topicsOf.GetFieldHelpText(field->GetDefinition(), number, context) != 0 || context.GetLength() == 0)
      continue;  // this title names no topic for the field
    const std::string topic = context.GetText();
    const std::string heading = TopicHeading(title, topic);
    // The name is written in the form OpenTopic splits: context "Intro" in title "Guide" becomes
    // "Intro@Guide". Without a heading the row shows "Intro".
    status = zbs::Try([&] { topics->push_back({topic + "@" + title, heading.empty() ? topic : heading}); });
  }
  // The strings in the list are freed here for success and failure alike, so do not return from
  // inside the loop.
  names.DeleteAll();
  // The test looks at the caller's whole vector, so entries it held before the call also count as
  // found.
  if (status == 0 && topics->empty()) status = ztf::kNothingFound;
  return status;
}

// The help target runs Data Source here, beside the topics it shows.
zbsStatus zhpMenu::ShowDataSource() {
  zbsStatus status = 0;
  // An unbound target leaves link null with a good status, so the answer is kNothingFound; an
  // error from FindHelpLink is passed on as it is.
  ztfDataObject* link = m_bound ? FindHelpLink(&status, zhpId::kKeySource) : nullptr;
  if (status != 0) return status;
  if (link == nullptr || IsLinkAvailable(link, true) == 0) return ztf::kNothingFound;
  // The source lives on the stack and holds raw pointers to this target and the link, so it is
  // valid only until this function returns.
  zhpSourceTopics source(this, link);
  afxWinApp* app = afxGetApp();
  // FromHandlePermanent finds only a window object that already exists and makes no temporary one,
  // so parent may be null.
  afxWnd* parent = app != nullptr && app->GetMainWnd() != nullptr ? afxWnd::FromHandlePermanent(app->GetMainWnd())
                                                                  : nullptr;
  return zafRunFieldHelp(&source, parent);
}
