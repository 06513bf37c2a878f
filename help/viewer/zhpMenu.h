// The help target of a return document ("zhpMenu"): it serves the Help menu
// and the help items of the context menus, finds the help links of the
// help store that apply to the active form and field, and opens help by
// sending the help-window messages (zhpId) to the one help window of the
// process. zhpLibraryMenu (zhpLibraryMenu.h) is the target the documents
// make: its help window is the library viewer.
//
// Other code opens help through the free functions below or by finding the
// document's target by its name and calling it (ztfApp::ShowHelpTopic).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "help/content/resids.h"
#include "help/view/zhpTitleTable.h"
#include "interviewui/resources/ztrHelpTitles.h"
#include "platform/wincore/wincore.h"
#include "returnmodel/index/ztfDataObject.h"
#include "shell/app/ztfApp.h"
#include "shell/framework/zafNamedTarget.h"

class afxCmdUI;
class ztfDataObjectStore;
class ztfDocument;
class ztfForm;
class ztfFormSetBase;
class ztfFormSetMember;
class zmvLinkAction;
class zhpTopicsPane;

// The form and field help is about (a blank key: the form as a whole).
struct zhpPosition {
  ztfForm* form = nullptr;
  zbsId8 key;
};

class zhpMenu : public zafNamedTarget, public ztfHelpTopics, public ztrHelpTitles {
  AFX_DECLARE_MESSAGE_MAP()

 public:
  static constexpr const char* kName = "zhpMenu";

  // Makes the store over the index folder and loads its help links; a
  // store that cannot be made leaves the target without help.
  explicit zhpMenu(ztfDocument* document);
  // A target over a store made by the caller (the tests' library).
  zhpMenu(ztfDocument* document, std::unique_ptr<ztfDataObjectStore> store);
  ~zhpMenu() override;

  // Opens help of the kind: kind 6 the contents screen, a screen link its
  // screen, otherwise the link's help for the position (none: the active
  // one) in the help window.
  ZBS_NODISCARD virtual zbsStatus OpenHelp(std::uint16_t kind, ztfDataObject* link, const zhpPosition* position);
  // Binds the store to the form set (none: unbinds), closing the help
  // window first; the links are loaded again for a form set.
  ZBS_NODISCARD zbsStatus BindFormSet(ztfFormSetBase* formSet) override;
  // Opens the help window; the base has none.
  virtual void CreateHelpWindow(HWND parent);

  // Commands 11210-11215 (the program links shown in the Help menu) open
  // the link whose text the item shows; the rest is routed as usual.
  bool OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // The program links: every screen link but Program Help's own, in list
  // order, at most six.
  std::vector<ztfDataObject*> GetProgramLinks();

  // ztfHelpTopics: the Program Help topic of the name.
  int ShowTopic(const char* name) override;

  // The titles the bound form set offers.
  const zhpTitleTable& GetTitles() const { return m_titles; }
  // ztrHelpTitles: the id the form set opens for a title; 1 when the
  // title's file is there (with flag, a missing one is told to the user);
  // a title's topic (empty: its field topic or contents) in the help window.
  std::uint16_t MapTitleId(std::uint16_t id) override { return m_titles.MapTitleId(id); }
  int OpenTitle(std::uint16_t number, HWND window, int flag) override;
  int OpenHelpTopic(const char* topic, std::uint16_t title, int flag) override;
  // The menus' titles (25890-25909): the placeholder 25890 keeps the first
  // listed title and the others go above it, so that the titles show in
  // ascending order of ids; without titles the placeholder and its
  // separator go. Each item of the Help menu opens its title in the help
  // window (the help window's own File menu shows them the same way).
  void OnUpdateTitles(afxCmdUI* ui);

  // The link a keyword string finds: its keywords (split at ';') in order.
  ztfDataObject* FindHelpLink(zbsStatus* status, std::uint16_t keywordId);
  // The first link whose text, without '&', holds the keyword (without
  // '&'); case counts.
  ztfDataObject* FindLinkByText(zbsStatus* status, const char* keyword);
  // 1 when the link has help now: a screen link always, a keyed link for
  // the document's active form (and field, with withField).
  int IsLinkAvailable(ztfDataObject* link, bool withField);
  // Whether the kind's link exists and applies (withField: to the field).
  bool HasHelp(std::uint16_t keywordId, bool withField);

  ztfDataObjectStore* AddUser();
  void ReleaseUser();
  ztfDataObjectStore* GetStore() const { return m_store.get(); }
  ztfDocument* GetDocument() const { return m_document; }
  bool IsLoaded() const { return m_loaded; }
  bool IsBound() const { return m_bound; }
  const ztfDataObjectList* GetLinks() const { return m_links.get(); }
  // The active form and its current field's key (none: null form); while
  // no form is active (the help window in front), the form of the main
  // frame's active form window and its current field.
  zhpPosition GetActivePosition() const;
  // The form the main frame's active form window shows; null for none.
  ztfFormSetMember* WorkedInForm() const;

  // Tax Help (1) or FAQ (5) for the active field (withField) or form.
  void OpenHelpFor(std::uint16_t kind, bool withField);

  // Search for Help: raises the Help Topics pane, or makes it floating in
  // a frame of its own. 25422 when the target is not bound, 10250 without
  // a store, 3 when the window cannot be made.
  ZBS_NODISCARD zbsStatus OpenTopicsPane();
  zhpTopicsPane* GetTopicsPane() const { return m_topicsPane; }
  // Closes the Help Topics pane when there is one.
  void CloseTopicsPane();
  // Data Source: the field help dialog over the Source link (keyword
  // 11265) for the active field; 11312 without the link or without its
  // help for the field, else the dialog's status.
  ZBS_NODISCARD zbsStatus ShowDataSource();

 protected:
  void OnTaxHelp();
  void OnUpdateTaxHelp(afxCmdUI* ui);
  void OnProgramHelp();
  void OnUpdateProgramHelp(afxCmdUI* ui);
  void OnAboutForm();
  void OnAboutField();
  void OnUpdateAboutForm(afxCmdUI* ui);
  void OnUpdateAboutField(afxCmdUI* ui);
  void OnFaq();
  void OnUpdateFaq(afxCmdUI* ui);
  void OnInstructions();
  void OnUpdateInstructions(afxCmdUI* ui);
  void OnFaqForForm();
  void OnUpdateFaqForForm(afxCmdUI* ui);
  void OnFaqForField();
  void OnUpdateFaqForField(afxCmdUI* ui);
  // The active field's label (else its key) and number; 0 without one.
  std::uint16_t ActiveFieldText(std::string* text) const;
  void OnContextHelp();
  void OnHelp();
  void OnUpdateHelp(afxCmdUI* ui);
  void OnSearch();
  void OnUpdateSearch(afxCmdUI* ui);
  void OnDataSource();
  void OnUpdateDataSource(afxCmdUI* ui);
  // Puts the program links in the menu at the placeholder 11210 (first
  // taking out those put there before); a greyed placeholder without any.
  void OnUpdateProgramLinks(afxCmdUI* ui);
  void OnTitle(UINT id);

  ztfDocument* m_document;
  std::unique_ptr<ztfDataObjectStore> m_store;
  std::unique_ptr<ztfDataObjectList> m_links;
  bool m_loaded = false;
  bool m_bound = false;
  std::uint16_t m_users = 0;
  zhpTopicsPane* m_topicsPane = nullptr;
  HMENU m_linkMenu = nullptr;  // the menu the program links were last put in
  zhpTitleTable m_titles;

 private:
  void LoadLinks();
};

// The help window of the process (none: null); the help window sets it.
HWND zhpGetHelpWindow();
void zhpSetHelpWindow(HWND window);

// The free functions of the help window: each finds the active document's
// target when given none. 25424 without a target or document, 25422 when
// no help window could be made.
ZBS_NODISCARD zbsStatus zhpEnsureHelpWindow(zhpMenu* target);
ZBS_NODISCARD zbsStatus zhpShowHelp(zhpMenu* target, std::uint16_t kind, ztfDataObject* link, ztfForm* form,
                                    const zbsId8& key);
ZBS_NODISCARD zbsStatus zhpOpenHelpTopic(const char* name, std::uint16_t kind, zhpMenu* target);
ZBS_NODISCARD zbsStatus zhpOpenProgramHelpTopic(zhpMenu* target, const char* name);
ZBS_NODISCARD zbsStatus zhpShowFaqEntry(zmvLinkAction* action, zhpMenu* target);
void zhpCloseHelpWindow();
// The help target of the active tax document; null without one.
zhpMenu* zhpFindTarget();
