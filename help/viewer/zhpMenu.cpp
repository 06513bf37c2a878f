/*
 * Decides which help applies to the form and field the user is in, keeps the Help menu items in
 * step with it, and shows help in one window per process. A target loads its store's links when
 * made and again when bound to another form set; the menu handlers then find a link by keyword and
 * ask whether it has an entry for the active position. Opening runs through OpenHelp to the free
 * functions, which raise or make the window and pass it place, link and kind by synchronous
 * messages. The form and field commands open nothing until BindFormSet has succeeded.
 */
#include "help/viewer/zhpMenu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "calc/zbsEnvironment.h"
#include "foundation/alloc.h"
#include "foundation/zbsDirectory.h"
#include "foundation/zbsPath.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "formviews/zwePageView.h"
#include "help/content/status.h"
#include "help/content/zmvLinkAction.h"
#include "platform/afx/afxCmdTarget.h"
#include "platform/afx/afxCtrl.h"
#include "platform/afx/afxFrame.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/base/status.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafMessages.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdFrame.h"

namespace {

// Shared by all targets. The handle can outlive its window, so read it through zhpGetHelpWindow,
// which tests it with IsWindow first.
HWND g_helpWindow = nullptr;

// A form-set definition with this flag offers no cross-reference.
constexpr std::int32_t kNoCrossReference = 0x800;
// The contents screen of Program Help.
constexpr const char* kContentsScreen = "Scr30100";

// Link names carry menu accelerators, so both sides of a comparison go through here: "Tax &Help"
// becomes "Tax Help". A null text gives an empty string, since constructing a std::string from
// null is undefined.
std::string WithoutAmpersands(const char* text) {
  std::string out = text != nullptr ? text : "";
  out.erase(std::remove(out.begin(), out.end(), '&'), out.end());
  return out;
}

// The store over the index folder of the program, bound to no form set.
std::unique_ptr<ztfDataObjectStore> MakeStore() {
  // Gives null when the environment, the return model or one of the folders is missing; the
  // constructor then leaves the target without help.
  zbsEnvironment* environment = zbsEnvironment::GetEnvironment();
  ztfEngine* engine = environment != nullptr ? environment->GetReturnModel() : nullptr;
  if (engine == nullptr) return nullptr;
  zbsPath program;
  zbsPath index;
  zbsStatus status = environment->GetProgramDirectory(&program);
  if (status == 0) status = environment->GetIndexDirectory(program, &index);
  if (status != 0) return nullptr;
  zbsDirectory directory(&status, index);
  auto store = zbs::New<ztfDataObjectStore>(&status, &status, directory, engine->GetFormLibrary(), nullptr);
  // A store whose construction reported an error is destroyed here with the local pointer, so the
  // caller gets either a store made with status 0 or null.
  return status == 0 ? std::move(store) : nullptr;
}

// Restores the help window's frame when it lies outside the main window,
// else brings the help window to the top.
void RaiseHelpWindow() {
  // Reads the raw handle, so callers check zhpGetHelpWindow first. The parent is compared with the
  // main window because restoring that frame would act on the whole program instead of the help
  // window.
  HWND frame = ::GetParent(g_helpWindow);
  afxWinApp* app = afxGetApp();
  HWND main = app != nullptr ? app->GetMainWnd() : nullptr;
  if (frame != nullptr && frame != main) {
    ::ShowWindow(frame, SW_RESTORE);
  } else {
    ::BringWindowToTop(g_helpWindow);
  }
}

}  // namespace

// The program links have just an update entry here, because OnCmdMsg takes their commands itself
// before the map is consulted.
AFX_BEGIN_MESSAGE_MAP(zhpMenu, zafNamedTarget)
AFX_ON_COMMAND(zhpId::kCmdTaxHelp, OnTaxHelp)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdTaxHelp, OnUpdateTaxHelp)
AFX_ON_COMMAND(zhpId::kCmdProgramHelp, OnProgramHelp)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdProgramHelp, OnUpdateProgramHelp)
AFX_ON_COMMAND(zhpId::kCmdAboutForm, OnAboutForm)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdAboutForm, OnUpdateAboutForm)
AFX_ON_COMMAND(zhpId::kCmdAboutField, OnAboutField)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdAboutField, OnUpdateAboutField)
AFX_ON_COMMAND(zhpId::kCmdFaq, OnFaq)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdFaq, OnUpdateFaq)
AFX_ON_COMMAND(zhpId::kCmdInstructions, OnInstructions)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdInstructions, OnUpdateInstructions)
AFX_ON_COMMAND(zhpId::kCmdFaqForForm, OnFaqForForm)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdFaqForForm, OnUpdateFaqForForm)
AFX_ON_COMMAND(zhpId::kCmdFaqForField, OnFaqForField)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdFaqForField, OnUpdateFaqForField)
AFX_ON_COMMAND(zhpId::kCmdContextHelp, OnContextHelp)
AFX_ON_COMMAND(zhpId::kCmdHelp, OnHelp)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdHelp, OnUpdateHelp)
AFX_ON_COMMAND(zhpId::kCmdSearch, OnSearch)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdSearch, OnUpdateSearch)
AFX_ON_COMMAND(zhpId::kCmdDataSource, OnDataSource)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zhpId::kCmdFirstProgramLink, zhpId::kCmdLastProgramLink, OnUpdateProgramLinks)
AFX_ON_UPDATE_COMMAND_UI(zhpId::kCmdDataSource, OnUpdateDataSource)
AFX_ON_COMMAND_RANGE(zhpId::kCmdFirstTitle, zhpId::kCmdLastTitle, OnTitle)
AFX_ON_UPDATE_COMMAND_UI_RANGE(zhpId::kCmdFirstTitle, zhpId::kCmdLastTitle, OnUpdateTitles)
AFX_END_MESSAGE_MAP()

zhpMenu::zhpMenu(ztfDocument* document) : zhpMenu(document, MakeStore()) {}

// m_loaded becomes true only when both the store and the link list exist. If the list cannot be
// made the store is dropped too, so that BindFormSet and the handlers see one plain state, a
// target without help.
zhpMenu::zhpMenu(ztfDocument* document, std::unique_ptr<ztfDataObjectStore> store)
    : zafNamedTarget(kName), m_document(document), m_store(std::move(store)) {
  if (m_store == nullptr) return;
  zbsStatus status = 0;
  m_links = zbs::New<ztfDataObjectList>(&status);
  if (m_links == nullptr) {
    m_store.reset();
    return;
  }
  // Means that store and list exist, not that links were found: a failed load leaves the list
  // empty and the flag set. Program Help stays enabled in that case.
  m_loaded = true;
  LoadLinks();
}

// The pane and the window are closed in the destructor body, while the store and the links are
// still alive; the members are destroyed only after it.
zhpMenu::~zhpMenu() {
  CloseTopicsPane();
  zhpCloseHelpWindow();
}

// Empties the list before the load and again after a failed one, so that no partly loaded list is
// searched.
void zhpMenu::LoadLinks() {
  if (m_links == nullptr || m_store == nullptr) return;
  m_links->Clear();
  zbsStatus status = 0;
  m_store->LoadDataObjects(&status, m_links.get());
  if (status != 0) m_links->Clear();  // a store without links offers no help
}

// Moves the target to another form set, or to none. A null form set or a failed bind leaves the
// target unbound and the titles empty, but the links loaded earlier stay, so the program links can
// still be listed.
zbsStatus zhpMenu::BindFormSet(ztfFormSetBase* formSet) {
  if (m_store == nullptr) {
    m_bound = false;
    m_loaded = false;
    return 0;
  }
  // The m_bound test matters after a failure: binding the same form set again is then tried afresh
  // instead of being taken as done.
  if (formSet != nullptr && formSet == m_store->GetFormSet() && m_bound) return 0;
  // Cleared before the windows close, because WM_CLOSE is sent synchronously and code that runs
  // during it must not see the target as bound to the old form set.
  m_bound = false;
  zhpCloseHelpWindow();
  CloseTopicsPane();
  const zbsStatus status = m_store->BindFormSet(formSet);
  m_bound = status == 0 && formSet != nullptr;
  if (status == 0 && formSet != nullptr) LoadLinks();
  m_titles.Fill(m_bound ? formSet : nullptr);
  return status;
}

void zhpMenu::CreateHelpWindow(HWND) {}

void zhpMenu::OnDataSource() { (void)ShowDataSource(); }  // a dialog that cannot run shows nothing

void zhpMenu::OnUpdateDataSource(afxCmdUI* ui) {
  ui->SetText(zafLoadText(zhpId::kTextDataSource).c_str());
  zbsStatus status = 0;
  ztfDataObject* link = m_bound ? FindHelpLink(&status, zhpId::kKeySource) : nullptr;
  // Asks with the field, so the item is greyed when the cursor is in no field that the Source link
  // has an entry for, or when the target is unbound and link is null.
  ui->Enable(link != nullptr && IsLinkAvailable(link, true) != 0);
}

std::vector<ztfDataObject*> zhpMenu::GetProgramLinks() {
  std::vector<ztfDataObject*> links;
  if (m_links == nullptr) return links;
  zbsStatus status = 0;
  // The link that the Program Help item itself stands for; it is left out below so that it does
  // not show twice in the menu. Null when no keyword matches, and then nothing is left out on its
  // account.
  ztfDataObject* main = FindHelpLink(&status, zhpId::kKeyProgram);
  // One link for each command id: 11215 - 11210 + 1 = 6.
  const std::size_t most = zhpId::kCmdLastProgramLink - zhpId::kCmdFirstProgramLink + 1;
  for (std::uint16_t i = 0; i < m_links->GetCount() && links.size() < most; ++i) {
    ztfDataObject* link = m_links->GetAt(i);
    if (link == nullptr || link == main || link->GetTypeId() != ztfDataValueObject::kClassId) continue;
    if (zbs::Try([&] { links.push_back(link); }) != 0) break;  // no room: the links listed so far
  }
  return links;
}

// Runs once per item while a menu opens, and the call for the first id does the work for all. It
// swaps the placeholder and the links of an earlier opening for the current ones, and remembers
// the menu so that OnCmdMsg can read the item texts back.
void zhpMenu::OnUpdateProgramLinks(afxCmdUI* ui) {
  auto* items = dynamic_cast<afxMenuItems*>(ui->m_pMenu);
  if (items == nullptr) {
    // Not a menu item. It can be enabled only after the links have been put in some menu, since
    // OnCmdMsg finds the link through that menu's text.
    ui->Enable(m_links != nullptr && m_linkMenu != nullptr);
    return;
  }
  const std::vector<ztfDataObject*> links = GetProgramLinks();
  // Items after the first were put in with it: they stay as they are.
  if (ui->m_nID != zhpId::kCmdFirstProgramLink || links.empty()) {
    ui->Enable(!links.empty());
    return;
  }
  HMENU menu = items->GetMenuHandle();
  m_linkMenu = menu;
  // The first id goes too, because the first link takes it over. Without this step each opening of
  // the menu would add the links again. The items taken out start at the placeholder, so its index
  // is still the right place to insert.
  for (UINT id = zhpId::kCmdFirstProgramLink; id <= zhpId::kCmdLastProgramLink; ++id)
    (void)::DeleteMenu(menu, id, MF_BYCOMMAND);  // an id not in the menu is nothing to take out
  UINT position = ui->m_nIndex;
  UINT id = zhpId::kCmdFirstProgramLink;
  for (ztfDataObject* link : links) {
    const char* text = link->GetName().GetText() != nullptr ? link->GetName().GetText() : "";
    if (!::InsertMenu(menu, position, MF_BYPOSITION | MF_STRING, id, text)) break;
    ++position;
    ++id;
  }
  // The menu's length changed under the caller's loop; with the old count the loop would stop too
  // early or run past the end.
  ui->m_nIndexMax = items->GetItemCount();
  // Enable was not called on this path. In MFC an unset mark makes the framework ask for a handler
  // and set the item's state itself, so the mark says that the state is settled.
  ui->m_bEnableChanged = true;
}

// Takes the plain commands of the program links and leaves other ids, other codes and calls with
// extra data to the base class. The link is found by the text its item shows, not by its place in
// the list.
bool zhpMenu::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  if (id < zhpId::kCmdFirstProgramLink || id > zhpId::kCmdLastProgramLink || code != CN_COMMAND || extra != nullptr)
    return zafNamedTarget::OnCmdMsg(id, code, extra, handlerInfo);
  // Asked whether the commands have a handler: this target is it.
  if (handlerInfo != nullptr) {
    static_cast<afxCmdHandlerInfo*>(handlerInfo)->target = this;
    return true;
  }
  // Holds 80 characters and the terminator. A longer name is cut in the copy, which is why the
  // match below looks for the shown text within the link's name instead of testing for equality:
  // for a name of 100 characters the first 80 are found at its start.
  char shown[81] = {};
  // False passes the command on along the route; this happens when no links were put in a menu yet
  // or the item is gone or has no text.
  if (m_linkMenu == nullptr || ::GetMenuString(m_linkMenu, id, shown, sizeof shown, MF_BYCOMMAND) <= 0) return false;
  for (ztfDataObject* link : GetProgramLinks()) {
    const char* text = link->GetName().GetText();
    if (text != nullptr && std::strstr(text, shown) != nullptr) {
      (void)OpenHelp(zhpKind::kProgram, link, nullptr);  // nothing shown is all a failed request does
      return true;
    }
  }
  return false;
}

void zhpMenu::OnSearch() { (void)OpenTopicsPane(); }  // a pane that cannot be made stays away

void zhpMenu::OnUpdateSearch(afxCmdUI* ui) { ui->Enable(m_loaded && m_bound); }

// Turns the status convention round: status 0 becomes 1 for shown, an error becomes 0.
int zhpMenu::ShowTopic(const char* name) { return zhpOpenProgramHelpTopic(this, name) == 0 ? 1 : 0; }

// Tries the keywords one at a time over the whole list, so an earlier keyword wins even when a
// later one matches a link nearer the front. For "Tax Help;;FAQ" it tries positions 0 to 7, skips
// the empty piece at 9, then tries "FAQ" from 10.
ztfDataObject* zhpMenu::FindHelpLink(zbsStatus* status, std::uint16_t keywordId) {
  if (m_links == nullptr) return nullptr;
  const std::string keywords = zafLoadText(keywordId);
  std::size_t begin = 0;
  while (begin < keywords.size()) {
    std::size_t end = keywords.find(';', begin);
    if (end == std::string::npos) end = keywords.size();
    // An empty keyword is found in any text and would return the first link, so stray or doubled
    // separators must be skipped.
    if (end > begin) {
      if (ztfDataObject* link = FindLinkByText(status, keywords.substr(begin, end - begin).c_str())) return link;
    }
    begin = end + 1;
  }
  return nullptr;
}

// Takes the first match in list order. The match is a substring one, so "FAQ" finds a link named
// "View &FAQs"; a keyword that is too short can catch an unrelated link that stands earlier.
ztfDataObject* zhpMenu::FindLinkByText(zbsStatus*, const char* keyword) {
  if (!m_loaded || m_links == nullptr) return nullptr;
  const std::string wanted = WithoutAmpersands(keyword);
  for (std::uint16_t i = 0; i < m_links->GetCount(); ++i) {
    ztfDataObject* link = m_links->GetAt(i);
    if (WithoutAmpersands(link->GetName().GetText()).find(wanted) != std::string::npos) return link;
  }
  return nullptr;
}

// Looks for the view of this document that lies inside the active MDI child. If the active child
// belongs to another document, or shows something other than a form page, the result is null.
ztfFormSetMember* zhpMenu::WorkedInForm() const {
  if (m_document == nullptr) return nullptr;
  auto* main = dynamic_cast<afxMDIFrameWnd*>(afxGetMainWnd());
  HWND child = main != nullptr && main->GetSafeHwnd() ? main->MDIGetActive() : nullptr;
  if (child == nullptr) return nullptr;
  for (afxView* window : m_document->GetFormWindows()) {
    auto* view = dynamic_cast<zwePageView*>(window);
    if (view != nullptr && view->GetSafeHwnd() && ::IsChild(child, view->GetSafeHwnd())) return view->GetForm();
  }
  return nullptr;
}

// The form can be set while the key stays blank: field 0 or a failed lock still gives help for the
// form as a whole. A null form means no position, as when the member is not a form.
zhpPosition zhpMenu::GetActivePosition() const {
  zhpPosition position;
  ztfFormSetBase* formSet = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  if (formSet == nullptr) return position;
  ztfFormSetMember* member = nullptr;
  std::uint16_t field = 0;
  std::uint16_t row = 0;
  if (formSet->GetActivePosition(&member, &field, &row) != 0 || member == nullptr) {
    // A window of the program's own is in front (the help window): the
    // form is the one of the form window active in the main frame, which
    // the user works in and comes back to.
    member = WorkedInForm();
    if (member == nullptr) return position;
    member->GetCurrentPosition(&field, &row);
  }
  position.form = ztfForm::AsForm(member);
  // The key is read only under the form's lock, and the lock is given back at once.
  if (position.form != nullptr && field != 0 && position.form->Lock() == 0) {
    position.form->GetFieldKey(field, &position.key);
    (void)position.form->Unlock();  // the key was read; the lock goes either way
  }
  return position;
}

// A screen link needs no position. The three keyed types need an active form, and are asked either
// with the field's key or for the form alone; a type outside these has no help.
int zhpMenu::IsLinkAvailable(ztfDataObject* link, bool withField) {
  if (link == nullptr) return 0;
  const std::uint16_t id = link->GetTypeId();
  if (id == ztfDataValueObject::kClassId) return 1;
  if (id != 1278 && id != 1279 && id != 1285) return 0;
  const zhpPosition position = GetActivePosition();
  if (position.form == nullptr) return 0;
  char key[zbsId8::kSize + 1] = {};
  position.key.GetText(key);
  zbsStatus status = 0;
  // The cast is unchecked and rests on the type id test above; a new id added there must belong to
  // a ztfDataKindObject.
  auto* query = static_cast<ztfDataKindObject*>(link);
  std::uint16_t answer = 0;
  // With the field the link itself is asked; without it the store is asked directly, with the
  // lookup kind that belongs to the link's type: 1285 gives kText, 1279 kTable0 and 1278 kTable1.
  if (withField) {
    answer = query->Query(&status, position.form, key);
  } else if (m_store != nullptr) {
    // The form as a whole: the store's entry test without a key.
    const std::uint16_t kind = id == 1285 ? ztfLookupKind::kText : id == 1279 ? ztfLookupKind::kTable0
                                                                             : ztfLookupKind::kTable1;
    answer = m_store->HasEntry(&status, kind, query->GetValue().GetText(), position.form, nullptr, 0);
  }
  // An error counts as no help, so a failed lookup greys the item instead of offering help that
  // cannot be shown.
  return status == 0 && answer != 0 ? 1 : 0;
}

bool zhpMenu::HasHelp(std::uint16_t keywordId, bool withField) {
  zbsStatus status = 0;
  // The form set's flag rules out its cross-reference before the links are searched, so it
  // overrides a Source link that would match.
  if (keywordId == zhpId::kKeySource && m_store != nullptr && m_store->GetFormSet() != nullptr) {
    zfdFormDefSet* set = m_store->GetFormSet()->GetFormDefinition();
    if (set != nullptr && set->HasFlag(kNoCrossReference)) return false;
  }
  ztfDataObject* link = FindHelpLink(&status, keywordId);
  return link != nullptr && IsLinkAvailable(link, withField) != 0;
}

// The store stays owned by the target; the caller must not delete it or use it after the target is
// gone.
ztfDataObjectStore* zhpMenu::AddUser() {
  ++m_users;
  return m_store.get();
}

void zhpMenu::ReleaseUser() {
  // The count is unsigned: a release without a matching AddUser would turn 0 into 65535.
  if (m_users > 0) --m_users;
}

// The contents kind is tested first and ignores the link. A screen link is opened by its own value
// as topic name and ignores the position. The rest goes to zhpShowHelp with the given place, with
// the active one, or with an empty one when the target is not bound.
zbsStatus zhpMenu::OpenHelp(std::uint16_t kind, ztfDataObject* link, const zhpPosition* position) {
  if (kind == zhpKind::kContents) return zhpOpenHelpTopic(kContentsScreen, kind, this);
  if (link != nullptr && link->GetTypeId() == ztfDataValueObject::kClassId)
    return zhpOpenHelpTopic(static_cast<ztfDataValueObject*>(link)->GetValue().GetText(), kind, this);
  zhpPosition place;
  if (position != nullptr) {
    place = *position;
  } else if (m_bound) {
    place = GetActivePosition();
  }
  return zhpShowHelp(this, kind, link, place.form, place.key);
}

void zhpMenu::OpenHelpFor(std::uint16_t kind, bool withField) {
  const std::uint16_t keyword = kind == zhpKind::kFaq ? zhpId::kKeyFaq : zhpId::kKeyTaxHelp;
  // The field is asked about for FAQ only. Tax Help for a field opens as soon as the form has Tax
  // Help, which is the same test OnUpdateAboutField uses to enable its item.
  if (!m_bound || !HasHelp(keyword, kind == zhpKind::kFaq && withField)) return;
  if (withField) {
    (void)OpenHelp(kind, nullptr, nullptr);  // nothing shown is all a failed request does
    return;
  }
  // Help for the form is the active position with the key blanked. Passing null here would make
  // OpenHelp take the active field as well.
  zhpPosition form = GetActivePosition();
  form.key.Clear();
  (void)OpenHelp(kind, nullptr, &form);  // as above
}

void zhpMenu::OnTaxHelp() {
  if (m_bound && HasHelp(zhpId::kKeyTaxHelp, false))
    (void)OpenHelp(zhpKind::kTaxHelp, nullptr, nullptr);  // nothing shown is all a failed request does
}

// The item takes the link's own name, accelerator included; when no link is found it keeps the
// text it has.
void zhpMenu::OnUpdateTaxHelp(afxCmdUI* ui) {
  zbsStatus status = 0;
  ztfDataObject* link = FindHelpLink(&status, zhpId::kKeyTaxHelp);
  if (link != nullptr) ui->SetText(link->GetName().GetText());
  ui->Enable(HasHelp(zhpId::kKeyTaxHelp, false));
}

void zhpMenu::OnProgramHelp() {
  // Goes through the application and not through OpenHelp, so neither a bound form set nor a link
  // is needed.
  if (ztfApp* app = GetTaxApp()) (void)app->ShowHelpTopic(kContentsScreen);  // 0: no topic shown, nothing to do
}

void zhpMenu::OnUpdateProgramHelp(afxCmdUI* ui) {
  zbsStatus status = 0;
  ztfDataObject* link = FindHelpLink(&status, zhpId::kKeyProgram);
  if (link != nullptr) ui->SetText(link->GetName().GetText());
  ui->Enable(m_loaded);
}

void zhpMenu::OnAboutForm() { OpenHelpFor(zhpKind::kTaxHelp, false); }
void zhpMenu::OnAboutField() { OpenHelpFor(zhpKind::kTaxHelp, true); }

void zhpMenu::OnUpdateAboutForm(afxCmdUI* ui) {
  const zhpPosition position = GetActivePosition();
  if (position.form != nullptr) {
    zbsString title;
    position.form->GetTitle(title, true, false);
    ui->SetText((zafLoadText(zhpId::kTextAbout) + title.GetText()).c_str());
  }
  ui->Enable(HasHelp(zhpId::kKeyTaxHelp, false));
}

// Gives the field number and fills the text, which is left untouched when the result is 0. The
// number is looked up again from the key, since the position carries the key alone.
std::uint16_t zhpMenu::ActiveFieldText(std::string* text) const {
  const zhpPosition position = GetActivePosition();
  zbsStatus status = 0;
  const std::uint16_t field =
      position.form != nullptr && !position.key.IsBlank() ? position.form->FindFieldNumber(position.key, &status) : 0;
  if (field != 0) {
    // The field's label, else its key.
    zbsString label;
    position.form->GetFieldLabel(label, field, 0);
    char key[zbsId8::kSize + 1] = {};
    position.key.GetText(key);
    *text = label.GetLength() != 0 ? label.GetText() : key;
    // Cuts trailing blanks: for "Wages  " the last other character is at 4, so the text is erased
    // from 5. If the text is all blanks the search gives npos, and npos + 1 is 0, which empties
    // it.
    text->erase(text->find_last_not_of(' ') + 1);
  }
  return field;
}

void zhpMenu::OnUpdateAboutField(afxCmdUI* ui) {
  std::string text;
  const std::uint16_t field = ActiveFieldText(&text);
  if (field != 0) ui->SetText((zafLoadText(zhpId::kTextAbout) + text).c_str());
  ui->Enable(field != 0 && HasHelp(zhpId::kKeyTaxHelp, false));
}

void zhpMenu::OnInstructions() {
  if (m_bound && HasHelp(zhpId::kKeyInstructions, false))
    (void)OpenHelp(zhpKind::kInstructions, nullptr, nullptr);  // nothing shown is all a failed request does
}

void zhpMenu::OnUpdateInstructions(afxCmdUI* ui) {
  if (!m_bound) {
    ui->Enable(false);
    return;
  }
  // A target without a document counts as federal; otherwise the current form set must be the
  // document's main one.
  const bool federal =
      m_document == nullptr || m_document->GetCurrentFormSetName() == m_document->GetMainFormSetName();
  ui->SetText(zafLoadText(federal ? zhpId::kTextInstructionsFederal : zhpId::kTextInstructions).c_str());
  ui->Enable(HasHelp(zhpId::kKeyInstructions, false));
}

void zhpMenu::OnFaqForForm() { OpenHelpFor(zhpKind::kFaq, false); }
void zhpMenu::OnFaqForField() { OpenHelpFor(zhpKind::kFaq, true); }

void zhpMenu::OnUpdateFaqForForm(afxCmdUI* ui) {
  const zhpPosition position = GetActivePosition();
  if (position.form != nullptr) {
    zbsString title;
    position.form->GetTitle(title, true, false);
    ui->SetText((zafLoadText(zhpId::kTextFaqForForm) + title.GetText()).c_str());
  }
  ui->Enable(HasHelp(zhpId::kKeyFaq, false));
}

void zhpMenu::OnUpdateFaqForField(afxCmdUI* ui) {
  std::string text;
  const std::uint16_t field = ActiveFieldText(&text);
  if (field != 0) ui->SetText((zafLoadText(zhpId::kTextFaqForField) + text).c_str());
  // Asks for the field's own entry, unlike the About item for a field, because OpenHelpFor makes
  // the same stricter test for FAQ.
  ui->Enable(field != 0 && HasHelp(zhpId::kKeyFaq, true));
}

void zhpMenu::OnFaq() {
  if (m_bound && HasHelp(zhpId::kKeyFaq, false))
    (void)OpenHelp(zhpKind::kFaq, nullptr, nullptr);  // nothing shown is all a failed request does
}

void zhpMenu::OnUpdateFaq(afxCmdUI* ui) {
  zbsStatus status = 0;
  ztfDataObject* link = FindHelpLink(&status, zhpId::kKeyFaq);
  if (link != nullptr) ui->SetText(link->GetName().GetText());
  ui->Enable(HasHelp(zhpId::kKeyFaq, false));
}

// The first help that applies: Tax Help for the field, FAQ for the field,
// FAQ for the form, Tax Help for the form; else Program Help.
void zhpMenu::OnContextHelp() {
  // Each test is paired with the call for the same kind and scope. On a form with FAQ for the form
  // but nothing for the field, the first two fail and the third opens it.
  if (HasHelp(zhpId::kKeyTaxHelp, true)) return OpenHelpFor(zhpKind::kTaxHelp, true);
  if (HasHelp(zhpId::kKeyFaq, true)) return OpenHelpFor(zhpKind::kFaq, true);
  if (HasHelp(zhpId::kKeyFaq, false)) return OpenHelpFor(zhpKind::kFaq, false);
  if (HasHelp(zhpId::kKeyTaxHelp, false)) return OpenHelpFor(zhpKind::kTaxHelp, false);
  OnProgramHelp();
}

// F1: FAQ for the field, Tax Help for the field, FAQ for the form, Tax
// Help for the form, Government Instructions; else Program Help.
void zhpMenu::OnHelp() {
  // Without a store F1 does nothing at all, not even Program Help.
  if (!m_loaded) return;
  if (HasHelp(zhpId::kKeyFaq, true)) return OpenHelpFor(zhpKind::kFaq, true);
  if (HasHelp(zhpId::kKeyTaxHelp, true)) return OpenHelpFor(zhpKind::kTaxHelp, true);
  if (HasHelp(zhpId::kKeyFaq, false)) return OpenHelpFor(zhpKind::kFaq, false);
  if (HasHelp(zhpId::kKeyTaxHelp, false)) return OpenHelpFor(zhpKind::kTaxHelp, false);
  // Instructions are opened directly because OpenHelpFor knows just Tax Help and FAQ, so the bound
  // test it would make stands here.
  if (m_bound && HasHelp(zhpId::kKeyInstructions, false)) {
    (void)OpenHelp(zhpKind::kInstructions, nullptr, nullptr);  // nothing shown is all a failed request does
    return;
  }
  OnProgramHelp();
}

void zhpMenu::OnUpdateHelp(afxCmdUI* ui) { ui->Enable(m_loaded); }

// Null for a window that was destroyed without the handle being reset, so callers can send
// messages to the result.
HWND zhpGetHelpWindow() { return g_helpWindow != nullptr && ::IsWindow(g_helpWindow) ? g_helpWindow : nullptr; }
void zhpSetHelpWindow(HWND window) { g_helpWindow = window; }

// Prefers the active tax document and falls back on the active document of the application. The
// list finds targets by name, so the cast confirms the type.
zhpMenu* zhpFindTarget() {
  ztfApp* app = GetTaxApp();
  zafDocument* document = app != nullptr ? app->GetActiveTaxDocument() : nullptr;
  if (document == nullptr && app != nullptr) document = app->GetActiveDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  return targets != nullptr ? dynamic_cast<zhpMenu*>(targets->FindTarget(zhpMenu::kName)) : nullptr;
}

zbsStatus zhpEnsureHelpWindow(zhpMenu* target) {
  if (target == nullptr) target = zhpFindTarget();
  if (target == nullptr || target->GetDocument() == nullptr) return zmv::kNoHelpTarget;
  afxWinApp* app = afxGetApp();
  target->CreateHelpWindow(app != nullptr ? app->GetMainWnd() : nullptr);
  // CreateHelpWindow returns nothing, so success is judged by whether a help window is now
  // registered. The base class makes none and ends in kNoHelpWindow.
  return zhpGetHelpWindow() != nullptr ? zbsStatus{0} : zmv::kNoHelpWindow;
}

// The target is used only to make the window; one that already exists is raised and reused
// whichever document asked for it.
zbsStatus zhpShowHelp(zhpMenu* target, std::uint16_t kind, ztfDataObject* link, ztfForm* form, const zbsId8& key) {
  zbsStatus status = 0;
  if (zhpGetHelpWindow() != nullptr) {
    RaiseHelpWindow();
  } else {
    status = zhpEnsureHelpWindow(target);
  }
  HWND window = zhpGetHelpWindow();
  if (status != 0 || window == nullptr) return status;
  // SendMessage returns after the window has handled the message, so the address of this local can
  // be passed. The place and the link go first, so that they are set when the last message asks
  // for the kind to be shown.
  zhpPosition position{form, key};
  ::SendMessage(window, zhpId::kMsgSetTopic, 0, reinterpret_cast<LPARAM>(&position));
  if (link != nullptr) ::SendMessage(window, zhpId::kMsgSetLink, kind, reinterpret_cast<LPARAM>(link));
  ::SendMessage(window, zhpId::kMsgShowKind, kind, 0);
  return 0;
}

namespace {

// Raises the help window or makes it (telling it the active place); the
// window, or null with the status.
HWND PrepareHelpWindow(zbsStatus* status, zhpMenu* target) {
  if (zhpGetHelpWindow() != nullptr) {
    RaiseHelpWindow();
    return zhpGetHelpWindow();
  }
  if (target == nullptr) target = zhpFindTarget();
  zhpPosition position;
  // Read before the window is made, because the new window comes to the front and the form set may
  // then report no active position.
  if (target != nullptr && target->IsBound()) position = target->GetActivePosition();
  *status = zhpEnsureHelpWindow(target);
  HWND window = zhpGetHelpWindow();
  if (*status == 0 && window != nullptr && position.form != nullptr)
    ::SendMessage(window, zhpId::kMsgSetTopic, 0, reinterpret_cast<LPARAM>(&position));
  return *status == 0 ? window : nullptr;
}

}  // namespace

zbsStatus zhpOpenHelpTopic(const char* name, std::uint16_t kind, zhpMenu* target) {
  zbsStatus status = 0;
  HWND window = PrepareHelpWindow(&status, target);
  // The window is null exactly when the status is an error or no window is registered; nothing is
  // sent then and the status tells the caller.
  if (window != nullptr) ::SendMessage(window, zhpId::kMsgShowNamed, kind, reinterpret_cast<LPARAM>(name));
  return status;
}

zbsStatus zhpOpenProgramHelpTopic(zhpMenu* target, const char* name) {
  return zhpOpenHelpTopic(name, zhpKind::kProgram, target);
}

zbsStatus zhpShowFaqEntry(zmvLinkAction* action, zhpMenu* target) {
  // Refused before a window is raised or made, so a failed request leaves the screen as it was.
  if (action == nullptr) return zbs::kNoMemory;
  zbsStatus status = 0;
  HWND window = PrepareHelpWindow(&status, target);
  if (window != nullptr) ::SendMessage(window, zhpId::kMsgShowFaq, 0, reinterpret_cast<LPARAM>(action));
  return status;
}

// Closes the window's own pop-up frame, or just the window when it sits directly in the main
// window: sending WM_CLOSE there would close the program.
void zhpCloseHelpWindow() {
  HWND window = zhpGetHelpWindow();
  if (window == nullptr) return;
  HWND frame = ::GetParent(window);
  afxWinApp* app = afxGetApp();
  HWND main = app != nullptr ? app->GetMainWnd() : nullptr;
  ::SendMessage(frame != nullptr && frame != main ? frame : window, WM_CLOSE, 0, 0);
}

// ---- Titles ------------------------------------------------------------------

namespace {

// Whether the menu shows exactly the titles: item 25890 + i the text of
// title i, and no item after the last.
bool HasTitleItems(HMENU menu, const std::vector<std::uint16_t>& listed) {
  // Runs one step past the last title to catch a leftover item. With two titles, 25890 and 25891
  // must show their texts and 25892 must be missing. The second bound stops at 25909, so a full
  // list of 20 has no item after it to test.
  for (std::size_t i = 0; i <= listed.size() && i <= zhpId::kCmdLastTitle - zhpId::kCmdFirstTitle; ++i) {
    const auto id = static_cast<UINT>(zhpId::kCmdFirstTitle + i);
    char text[128] = {};
    const bool there = ::GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
    if (i == listed.size()) return !there;
    if (!there) return false;
    ::GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    if (zafLoadText(static_cast<std::uint16_t>(listed[i] + zhpTitle::kTextOffset)) != text) return false;
  }
  return true;
}

}  // namespace

int zhpMenu::OpenTitle(std::uint16_t number, HWND window, int flag) {
  std::string path;
  return number != 0 && zhpLocateTitle(number, window, flag != 0, &path) == 0 ? 1 : 0;
}

int zhpMenu::OpenHelpTopic(const char* topic, std::uint16_t title, int) {
  // Numbers below the first title are help kinds, so they need no check against the form set's
  // titles.
  if (title < zhpKind::kFirstTitle) return zhpOpenHelpTopic(topic, title, this) == 0 ? 1 : 0;
  if (m_titles.MapTitleId(zhpTitleTable::MapTitleAlias(title)) == 0) return 0;
  // A title without a topic opens at its field topic or contents.
  if (topic == nullptr || *topic == '\0') return OpenHelp(title, nullptr, nullptr) == 0 ? 1 : 0;
  return zhpOpenHelpTopic(topic, title, this) == 0 ? 1 : 0;
}

void zhpMenu::OnTitle(UINT id) {
  // The item's distance from the first id is the index into the listed titles: 25892 opens the
  // third. The size test covers a command that arrives when the list has become shorter.
  const std::size_t at = id - zhpId::kCmdFirstTitle;
  if (at >= m_titles.GetListed().size()) return;
  const std::uint16_t title = m_titles.GetListed()[at];
  afxWinApp* app = afxGetApp();
  // A title whose file is missing was told to the user; nothing opens.
  if (OpenTitle(title, app != nullptr ? app->GetMainWnd() : nullptr, 1) != 0)
    (void)OpenHelp(title, nullptr, nullptr);  // a window that cannot be made shows nothing
}

// The call for the placeholder rebuilds the whole run of titles; calls for the other ids just
// enable or grey their item. A rebuild is skipped when the menu already shows the right titles, so
// repeated openings do not move items about.
void zhpMenu::OnUpdateTitles(afxCmdUI* ui) {
  auto* items = dynamic_cast<afxMenuItems*>(ui->m_pMenu);
  const std::vector<std::uint16_t>& listed = m_titles.GetListed();
  if (items == nullptr || ui->m_nID != zhpId::kCmdFirstTitle) {
    ui->Enable(!listed.empty() && ui->m_nID - zhpId::kCmdFirstTitle < listed.size());
    return;
  }
  HMENU menu = items->GetMenuHandle();
  if (listed.empty()) {
    // No titles: the placeholder and the separator after it go.
    (void)::DeleteMenu(menu, ui->m_nIndex, MF_BYPOSITION);  // it is there: its handler runs
    // With the placeholder gone, the item after it has moved to the same index. The result -1 for
    // no item must be ruled out first, since it has all bits set and would pass the separator
    // test.
    const UINT next = ::GetMenuState(menu, ui->m_nIndex, MF_BYPOSITION);
    if (next != static_cast<UINT>(-1) && (next & MF_SEPARATOR) != 0)
      (void)::DeleteMenu(menu, ui->m_nIndex, MF_BYPOSITION);  // as above
    ui->m_nIndexMax = items->GetItemCount();
    return;
  }
  // The titles put in before stay as they are (their update comes next).
  if (HasTitleItems(menu, listed)) {
    ui->Enable(true);
    return;
  }
  // Starts one above the first id: the placeholder itself is kept here and takes the first title's
  // text, unlike in the program links' menu.
  for (UINT id = zhpId::kCmdFirstTitle + 1; id <= zhpId::kCmdLastTitle; ++id)
    (void)::DeleteMenu(menu, id, MF_BYCOMMAND);  // an id not in the menu is nothing to take out
  // The placeholder is searched for again because earlier titles stood above it, and deleting them
  // moved it up from the index the caller gave.
  UINT position = 0;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
    if (::GetMenuItemID(menu, i) == zhpId::kCmdFirstTitle) position = static_cast<UINT>(i);
  ui->SetText(zafLoadText(static_cast<std::uint16_t>(listed[0] + zhpTitle::kTextOffset)).c_str());
  // Each further title goes above the one before it.
  UINT inserted = 0;
  // The insert position stays the same, so each new item pushes the earlier ones down. For titles
  // A, B, C with the placeholder at 3, the menu reads C, B, A from 3 on, and the placeholder ends
  // at 3 + 2 = 5.
  for (std::size_t i = 1; i < listed.size(); ++i) {
    const std::string text = zafLoadText(static_cast<std::uint16_t>(listed[i] + zhpTitle::kTextOffset));
    if (!::InsertMenu(menu, position, MF_BYPOSITION | MF_STRING, static_cast<UINT>(zhpId::kCmdFirstTitle + i),
                      text.c_str()))
      break;
    ++inserted;
  }
  // The placeholder moved down past the titles put above it.
  ui->m_nIndex = position + inserted;
  // Comes after the index is moved, since an MFC-style command UI acts on the menu item at
  // m_nIndex.
  ui->Enable(true);
  ui->m_nIndexMax = items->GetItemCount();
  ui->m_bEnableChanged = true;
}
