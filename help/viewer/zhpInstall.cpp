#include "help/viewer/zhpInstall.h"

#include <memory>

#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "help/content/resids.h"
#include "help/viewer/zhpFieldHelp.h"
#include "help/viewer/zhpMenu.h"
#include "help/viewer/zhpReviewIndex.h"
#include "help/view/zhpTitleTable.h"
#include "help/view/zmvBookmarks.h"
#include "help/view/zmvSearch.h"
#include "help/content/zmvLinkAction.h"
#include "help/view/zmvVideoDialog.h"
#include "help/view/zmvVideoWindow.h"
#include "interviewui/navigation/ztrTopicSearch.h"
#include "interviewui/resources/ztrHelpServices.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/text/ztfObjectList.h"

namespace {

// What the interview asks of the help: help topics and titles in the help
// window, the title table of the active document's help target, and its
// store.
class HelpServices final : public ztrHelpServices {
 public:
  std::uint16_t FindHelpTitleByName(const char* name) override { return zhpFindHelpTitleByName(name); }
  int OpenHelpTopic(const char* topic, std::uint16_t title, int flag) override {
    zhpMenu* target = zhpFindTarget();
    if (target == nullptr || (topic == nullptr && title < zhpKind::kFirstTitle)) return 0;
    return target->OpenHelpTopic(topic, title, flag);
  }
  void* LockHelpData() override {
    zhpMenu* target = zhpFindTarget();
    if (target == nullptr || target->GetStore() == nullptr) return nullptr;
    m_locked = target;
    return target->AddUser();
  }
  void UnlockHelpData() override {
    if (m_locked != nullptr && m_locked == zhpFindTarget()) m_locked->ReleaseUser();
    m_locked = nullptr;
  }
  std::uint16_t MapTitleAlias(std::uint16_t id) override { return zhpTitleTable::MapTitleAlias(id); }
  std::uint16_t MapTitleId(std::uint16_t id) override {
    zhpMenu* target = zhpFindTarget();
    return target != nullptr ? target->MapTitleId(id) : 0;
  }
  int OpenTitle(std::uint16_t number, HWND window, int flag) override {
    zhpMenu* target = zhpFindTarget();
    return target != nullptr ? target->OpenTitle(number, window, flag) : 0;
  }
  // The interview's text bubble is the screen video window: its text is a
  // clip descriptor.
  HWND CreateTextBubble(HWND pane) override { return zmvScreenVideoWindow::Make(pane); }
  // The video dialog, modeless, at the place in the owner's client area.
  int PlayVideo(const char* clip, HWND owner, POINT position, SIZE size) override {
    if (clip == nullptr || *clip == '\0') return 0;
    POINT corner = position;
    if (owner != nullptr) ::ClientToScreen(owner, &corner);
    const RECT place{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
    return zmvVideoDialog::OpenModeless(afxWnd::FromHandle(owner), clip, place) ? 1 : 0;
  }
  // The FAQ entry of the key: its text under the caption.
  std::unique_ptr<ztfObjectList> LoadFaqText(const char* key, const char* caption) override {
    zhpMenu* target = zhpFindTarget();
    ztfDataObjectStore* store = target != nullptr ? target->GetStore() : nullptr;
    if (store == nullptr || key == nullptr || *key == '\0') return nullptr;
    zbsStatus status = 0;
    auto list = zbs::New<ztfObjectList>(&status);
    if (list == nullptr) return nullptr;
    list->SetFormSet(store->GetFormSet());
    if (caption != nullptr && *caption != '\0') {
      zbsString heading;
      status = heading.SetText(caption);
      if (status == 0) list->AppendText(&status, heading, true, true, false);
    }
    const std::uint16_t before = list->GetCount();
    store->AppendTextByName(&status, key, list.get(), nullptr);
    return status == 0 && list->GetCount() > before ? std::move(list) : nullptr;
  }

 private:
  zhpMenu* m_locked = nullptr;
};

// Named-topic links show their topic as an FAQ entry of the help window.
class TopicShower final : public zmvTopicShower {
 public:
  std::uint16_t ShowNamedTopic(zbsStatus* status, const char* name, std::uint8_t, std::uint16_t,
                               std::intptr_t) override {
    *status = zhpOpenHelpTopic(name, zhpKind::kFaq, nullptr);
    return *status == 0 ? 1 : 0;
  }
};

HelpServices g_services;
TopicShower g_shower;
zhpReviewIndex g_reviewIndex;
zhpHelpLibrary g_library;

std::unique_ptr<afxListBox> MakeFoundTopicList() { return std::make_unique<zmvFoundTopicListBox>(); }

}  // namespace

void zhpInstallHelp() {
  // The bookmark record a return keeps.
  zmvRegisterBookmarkClass();
  // Services a test put in first stay.
  if (ztrHelpServices::Get() == nullptr) ztrHelpServices::Install(&g_services);
  (void)zmvSetTopicShower(&g_shower);  // the one before is the start-up's none
  // The Review step's topics: the form set's reviews.
  if (ztrGetReviewIndex() == nullptr) (void)ztrSetReviewIndex(&g_reviewIndex);
  // The field help dialog's view.
  if (zafHelpLibrary::Get() == nullptr) zafHelpLibrary::Install(&g_library);
  // The video window's layout and pictures: the program's resources, the
  // current module at start-up.
  zmvVideoWindow::SetResources(afxGetResourceHandle());
  // The interview's topic search lists its results with where they were found.
  const ztrResultListMaker before = ztrSetResultListMaker(&MakeFoundTopicList);
  if (before != nullptr) (void)ztrSetResultListMaker(before);  // a test's own maker stays
}

void zhpRemoveHelp() {
  if (ztrHelpServices::Get() == &g_services) ztrHelpServices::Install(nullptr);
  zmvTopicShower* previous = zmvSetTopicShower(nullptr);
  if (previous != &g_shower) (void)zmvSetTopicShower(previous);  // a shower someone else installed stays
  if (ztrGetReviewIndex() == &g_reviewIndex) (void)ztrSetReviewIndex(nullptr);
  if (zafHelpLibrary::Get() == &g_library) zafHelpLibrary::Install(nullptr);
  zmvVideoWindow::SetResources(nullptr);
  const ztrResultListMaker maker = ztrSetResultListMaker(nullptr);
  if (maker != &MakeFoundTopicList) (void)ztrSetResultListMaker(maker);  // another maker stays
}
