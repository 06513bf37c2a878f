/*
 * Builds the topic tree of each interview step from the application's menu resources and hangs
 * interview trees below some topics. GetStepRoot makes a root on first request and fills it
 * through BuildStepMenu; ReadStepMenu turns the resource entries into nodes, and KeepMenuEntry
 * drops those that do not suit the return. Steps 5 and 8 repeat a menu for each state form set,
 * while steps 3 and 7 may add an interview tree. Roots and trees are owned and cached here, and
 * the listener drops a form set's trees when the return reports its destruction.
 */
#include "interviewui/navigation/ztrStepTree.h"

#include <cctype>
#include <span>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "foundation/alloc.h"
#include "foundation/bytereader.h"
#include "foundation/zbsString.h"
#include "interview/zinInterviewTree.h"
#include "interview/ztrEntities.h"
#include "interviewui/resources/resids.h"
#include "interviewui/resources/status.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/navigation/ztrTopicItem.h"
#include "platform/afx/afxWinApp.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

// Stands where the next entry's screen id would be.
constexpr std::uint16_t kEndOfMenu = 0xFFFF;
// Flags of a form-set definition.
constexpr std::int32_t kFederalFlag = 0x10000;
constexpr std::int32_t kInterviewFlag = 0x1;
constexpr std::int32_t kOtherSoftwareFlag = 128;
constexpr std::int32_t kImportFlag = 512;
constexpr std::int32_t kLedgroveFlag = 8;
constexpr std::int32_t kStateReviewFlag = 0x20000;

// Topics of the menus the filters know.
constexpr std::uint16_t kFinish = 10701, kPlannerForms = 10702, kBusinessK1 = 10512, kOtherSoftware = 10211,
                        kImportBoth = 10202, kImportLedgrove = 10204, kStateEFile = 10528, kInterview = 10300,
                        kReview = 10401, kStateReview = 10613;
constexpr std::uint16_t kStateInterviewMenu = 21009, kStateMenu = 21008, kStateReviewMenu = 21010;

const zfdFormDefSet* Definition(ztfFormSetBase* formSet) { return formSet ? formSet->GetFormDefinition() : nullptr; }
bool HasFlag(ztfFormSetBase* formSet, std::int32_t flag) {
  const zfdFormDefSet* definition = Definition(formSet);
  return definition && definition->HasFlag(flag);
}
std::string NameOf(ztfFormSetBase* formSet) {
  return formSet && formSet->GetName() ? std::string(formSet->GetName()) : std::string();
}
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char is required because tolower is undefined for negative values, which
  // a plain char above 127 may have.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A string of the module; empty when it has none.
std::string LoadText(HINSTANCE module, std::uint16_t id) {
  std::string text;
  if (module) LoadResourceText(module, id, &text);
  return text;
}

// The menus are read from the application's own resources.
HINSTANCE MenuModule() {
  zwdResourceModuleGuard guard(static_cast<HINSTANCE>(nullptr));
  // The handle is fetched before the guard is destroyed, so it is the one in force under the
  // guard.
  return afxGetResourceHandle();
}

}  // namespace

// Only the first "%s" is replaced and the text is inserted as it is, so a percent sign in a title
// does no harm. "%s Return" with "Ohio" gives "Ohio Return".
std::string ztrFormatCaption(const std::string& caption, const std::string& text) {
  std::size_t at = caption.find("%s");
  if (at == std::string::npos) return caption;
  return caption.substr(0, at) + text + caption.substr(at + 2);
}

ztrStepTree::ztrStepTree(zbsStatus* status, ztrStepTreeHost* host) : m_host(host) {
  if (*status) return;
  std::span<const std::uint8_t> data;
  if ((*status = wrLoadResource(MenuModule(), zbsResType::kRcData, ZTR_IDR_TOPIC_HEADER, &data))) {
    *status = ztr::kUnavailable;
    return;
  }
  zbsByteReader reader(data);
  std::string name;
  // The leading text is not used, but it must be read to reach the number behind it, which every
  // topic item is later made with.
  if (!reader.ZeroText(&name) || !reader.U16(&m_tableValue)) *status = ztr::kUnavailable;
}

ztrStepTree::~ztrStepTree() {
  // Interview trees were made with pointers to a root and one of its topics, so they go before the
  // roots.
  m_trees.clear();
  m_roots.clear();
}

ztrTopicRoot* ztrStepTree::GetStepRoot(zbsStatus* status, std::uint16_t step, ztfFormSetBase* formSet) {
  if (*status) return nullptr;
  // Roots are cached by step alone. The form set matters only for the first build, and later calls
  // with another one get the same root.
  for (auto& root : m_roots)
    if (root->GetStep() == step) return root.get();
  auto root = zbs::New<ztrTopicRoot>(status, status, m_host->GetReturn(), step);
  if (*status) return nullptr;
  ztrTopicRoot* made = root.get();
  // The root joins the list before its menu is built, and the pop_back on failure relies on it
  // still being the last entry. The raw pointer stays good because the vector moves only the
  // owning pointers, not the roots.
  if ((*status = zbs::Try([&] { m_roots.push_back(std::move(root)); }))) return nullptr;
  made->Lock();
  // Anything but a federal form set, such as a state's or null, is replaced by the main form set.
  ztfFormSetBase* builtFor = HasFlag(formSet, kFederalFlag) ? formSet : m_host->GetMainFormSet();
  zbsStatus built = BuildStepMenu(step, made, builtFor);
  made->Unlock();
  if (built) {
    // A step whose menu cannot be read has no root.
    m_roots.pop_back();
    *status = built;
    return nullptr;
  }
  return made;
}

zbsStatus ztrStepTree::BuildStepMenu(std::uint16_t step, ztrTopicRoot* root, ztfFormSetBase* formSet) {
  // Indexed by step, with an unused entry for 0: step 1 reads 21000 and step 7 reads 21006.
  static constexpr std::uint16_t kMenus[] = {0, 21000, 21001, 21002, 21003, 21004, 21005, 21006};
  if (step == 8) return BuildStateReviewMenus(kStateReviewMenu, root);
  // An unknown step is no error: it gets a root without topics, which is cached like the others.
  if (step < 1 || step > 7) return 0;
  if (zbsStatus status = ReadStepMenu(kMenus[step], root, formSet)) return status;
  // The state menus are added after the entries the step has in common.
  if (step == 5) return BuildStateMenus(root);
  // The interview and the planner hang their interview trees under their
  // topic; a return without the guided interview has none, and a tree that
  // cannot be built leaves the topic without one.
  zbsStatus tree = 0;
  if (step == 3 && HasFlag(formSet, kInterviewFlag))
    (void)GetInterviewTreeFor(&tree, root, kInterviewKind, kInterview, formSet);
  if (step == 7 && m_host->IsPlanningMode()) (void)GetInterviewTreeFor(&tree, root, kPlanningKind, kFinish, formSet);
  // Lack of memory is the one tree failure that fails the step, and GetStepRoot then discards the
  // root.
  return tree == zbs::kNoMemory ? tree : 0;
}

// Each entry is a 16-bit screen id, a zero-terminated caption and a 16-bit level. Level 0 is a top
// topic, level 1 hangs under the last top, and anything deeper under the last level 1 entry.
// Levels 0, 1, 2, 2, 1 therefore give one top with two children, the first of which has two of its
// own.
zbsStatus ztrStepTree::ReadStepMenu(std::uint16_t id, ztrTopicRoot* root, ztfFormSetBase* formSet,
                                    const std::string& title) {
  std::span<const std::uint8_t> data;
  if (wrLoadResource(MenuModule(), zbsResType::kRcData, id, &data)) return ztr::kUnavailable;
  zbsByteReader reader(data);
  zbsString formSetName;
  // Each item carries the form set's name, which lets FindScreenItem tell apart the same screen of
  // two states.
  if (zbsStatus status = formSetName.SetText(NameOf(formSet).c_str())) return status;
  ztfTreeNode* lastTop = nullptr;
  ztfTreeNode* lastSecond = nullptr;
  for (;;) {
    std::uint16_t screenId = 0, level = 0;
    if (!reader.U16(&screenId)) return ztr::kUnavailable;
    // This is the only successful end; data that runs out before the mark is reported as
    // unavailable.
    if (screenId == kEndOfMenu) return 0;
    std::string caption;
    if (!reader.ZeroText(&caption) || !reader.U16(&level)) return ztr::kUnavailable;
    if (!title.empty() && (zbs::Try([&] { caption = ztrFormatCaption(caption, title); })))
      return zbs::kNoMemory;
    // A dropped entry does not move lastTop or lastSecond, so kept entries after it hang under the
    // topic before it.
    if (!KeepMenuEntry(screenId, level, formSet, &caption)) continue;
    ztfTreeNode* parent = level == 0 ? nullptr : level == 1 ? lastTop : lastSecond;
    if (level > 0 && !parent) continue;  // nothing to hang it under
    zbsStatus status = 0;
    auto item = zbs::New<ztrTopicItem>(&status, &status, formSetName, m_tableValue, screenId);
    zbsString text;
    if (status == 0) status = text.SetText(caption.c_str());
    if (status == 0) item->SetName(&status, text);
    if (status == 0) item->SetOpen(&status, true);
    if (status) continue;  // an entry whose item cannot be made is skipped
    ztrTopicItem* made = item.release();
    if (root->AddChildNode(made, parent) != 0 && !made->GetParentNode()) continue;
    if (level == 0) {
      lastTop = made;
      // Clearing this keeps a deeper entry from landing under a child of the previous top; it is
      // skipped until a new level 1 entry appears.
      lastSecond = nullptr;
    } else if (level == 1) {
      lastSecond = made;
    }
  }
}

bool ztrStepTree::KeepMenuEntry(std::uint16_t screenId, std::uint16_t level, ztfFormSetBase* formSet,
                                std::string* caption) {
  const zfdFormDefSet* definition = Definition(formSet);
  // Without a definition every entry is refused, so a null form set yields an empty menu and not
  // an error.
  if (!definition) return false;
  switch (screenId) {
    case kFinish:
      // The top entry stays in both modes and only changes its caption for planning; deeper
      // entries with this id are for planning alone.
      if (level == 0) {
        if (m_host->IsPlanningMode()) {
          zbsStatus status = 0;
          zafResString planning(&status, static_cast<std::uint16_t>(ZTR_IDS_PLANNING));
          if (status == 0 && planning.GetLength() > 0) *caption = planning.GetText();
        }
        return true;
      }
      return m_host->IsPlanningMode();
    case kPlannerForms:
      return m_host->IsPlanningMode();
    case kBusinessK1:
      return m_host->IsBusinessReturn();
    case kOtherSoftware:
      return definition->HasFlag(kOtherSoftwareFlag);
    case kImportBoth:
      // The heading always stays. Below it, this entry and kImportLedgrove exclude each other:
      // with the import flag set, kLedgroveFlag decides which one is shown, and without it neither
      // is.
      return level == 0 || (definition->HasFlag(kImportFlag) && definition->HasFlag(kLedgroveFlag));
    case kImportLedgrove:
      return definition->HasFlag(kImportFlag) && !definition->HasFlag(kLedgroveFlag);
    case 10523:
    case 10525:
    case 10527:
    case kStateEFile:
    case 10538: {
      ztrScreenResources* resources = ztrScreenResources::Get();
      std::string filed = LoadText(resources ? resources->GetModule() : nullptr, ZTR_IDS_LIBRARY_FORM_SET);
      // These topics belong to the one form set named by the module's string, so a missing string
      // hides them all.
      if (filed.empty() || !EqualNoCase(NameOf(formSet), filed)) return false;
      if (screenId != kStateEFile) return true;
      // The state paperwork needs a state named by the e-file status that
      // the library knows and a stored filing reply for it.
      ztrEntityDocument* document = m_host->GetEntityDocument();
      std::string state = document ? GetEFileStatusText(document) : std::string();
      zfdFormLibrary* library = definition->GetLibrary();
      ztrEntityServices* services = ztrGetEntityServices();
      if (state.empty() || !library || !library->FindForm(state.c_str()) || !services || !document) return false;
      // The reply itself is not needed; a status of 0 is the proof that one is stored.
      zbsStatus status = 0;
      (void)services->FindEFileReply(&status, document->GetReturn(), state);
      return status == 0;
    }
    default:
      return true;
  }
}

// States follow the host's order, and those without a definition are passed over. The first menu
// that fails ends the loop, and GetStepRoot then drops the whole root.
zbsStatus ztrStepTree::BuildStateMenus(ztrTopicRoot* root) {
  for (ztfFormSetBase* state : m_host->GetStateFormSets()) {
    zfdFormDefSet* definition = state ? state->GetFormDefinition() : nullptr;
    if (!definition) continue;
    zbsString title;
    definition->GetTitle(title);
    std::uint16_t menu = definition->HasFlag(kInterviewFlag) ? kStateInterviewMenu : kStateMenu;
    if (zbsStatus status = ReadStepMenu(menu, root, state, title.GetText())) return status;
  }
  return 0;
}

// Unlike BuildStateMenus, this uses the same menu for each state, whether or not it has an
// interview.
zbsStatus ztrStepTree::BuildStateReviewMenus(std::uint16_t id, ztrTopicRoot* root) {
  for (ztfFormSetBase* state : m_host->GetStateFormSets()) {
    zfdFormDefSet* definition = state ? state->GetFormDefinition() : nullptr;
    if (!definition) continue;
    zbsString title;
    definition->GetTitle(title);
    if (zbsStatus status = ReadStepMenu(id, root, state, title.GetText())) return status;
  }
  return 0;
}

zinInterviewTree* ztrStepTree::GetInterviewTree(zbsStatus* status, std::uint16_t screenId, std::uint32_t kind,
                                                ztfFormSetBase* formSet) {
  if (*status) return nullptr;
  if (!formSet) formSet = m_host->GetMainFormSet();
  if (!formSet) return nullptr;
  // Trees are matched by kind and form-set name, not by pointer, so another object of the same
  // name finds the same tree.
  auto cached = [&]() -> zinInterviewTree* {
    for (auto& tree : m_trees)
      if (tree->GetKind() == kind && NameOf(tree->GetFormSet()) == NameOf(formSet)) return tree.get();
    return nullptr;
  };
  if (zinInterviewTree* tree = cached()) return tree;
  // Kind 0 only looks in the cache. Null with a status of 0 means there is no such tree, not that
  // something failed.
  if (kind == 0) return nullptr;
  ztrTopicRoot* root = GetStepRoot(status, m_host->GetStepOfScreen(screenId), formSet);
  if (!root) return nullptr;
  // Building the root for step 3 or 7 may already have made this tree, so the cache is asked again
  // before another is made.
  if (zinInterviewTree* tree = cached()) return tree;
  return GetInterviewTreeFor(status, root, kind, screenId, formSet);
}

zinInterviewTree* ztrStepTree::GetInterviewTreeFor(zbsStatus* status, ztrTopicRoot* root, std::uint32_t kind,
                                                   std::uint16_t screenId, ztfFormSetBase* formSet) {
  if (*status || !root) return nullptr;
  if (!formSet) formSet = m_host->GetMainFormSet();
  if (!formSet) return nullptr;
  for (auto& tree : m_trees)
    if (tree->GetKind() == kind && NameOf(tree->GetFormSet()) == NameOf(formSet)) return tree.get();
  // The topic must already be in the root, which is why BuildStepMenu reads the menu before asking
  // for a tree.
  ztrTopicItem* topic = root->FindScreenItem(screenId, NameOf(formSet).c_str());
  if (!topic) return nullptr;
  root->Lock();
  auto tree = zbs::New<zinInterviewTree>(status, status, formSet, kind, root, topic, -1);
  // Unlocking comes before the status check so that a failed build does not leave the root locked.
  root->Unlock();
  if (*status) return nullptr;
  zinInterviewTree* made = tree.get();
  if ((*status = zbs::Try([&] { m_trees.push_back(std::move(tree)); }))) return nullptr;
  return made;
}

zbsStatus ztrStepTree::ReleaseInterviewTrees(ztfFormSetBase* formSet) {
  if (!formSet) formSet = m_host->GetMainFormSet();
  // The name is copied and trees of every kind under it are dropped. The step roots and their
  // topics stay.
  std::string name = NameOf(formSet);
  std::erase_if(m_trees, [&](const std::unique_ptr<zinInterviewTree>& tree) { return NameOf(tree->GetFormSet()) == name; });
  return 0;
}

// The roots and their topics are kept, not rebuilt. A failure to clear one current node is ignored
// so that the remaining roots are still reset.
void ztrStepTree::ResetRoots() {
  for (auto& root : m_roots) {
    root->SetStep(root->GetStep());
    zbsStatus status = 0;
    root->SetCurrentNode(&status, nullptr);
  }
}

// Pair this with UnlockRoots over the same set of roots; a root first made in between would be
// unlocked without this lock.
void ztrStepTree::LockRoots() {
  for (auto& root : m_roots) root->Lock();
}

void ztrStepTree::UnlockRoots() {
  for (auto& root : m_roots) root->Unlock();
}

void ztrStepTree::PruneReviewTopic(zbsStatus* status) {
  if (*status) return;
  ztfFormSetBase* main = m_host->GetMainFormSet();
  if (!main) return;
  ztrTopicRoot* root = GetStepRoot(status, 4, main);
  if (!root) return;
  // The flag of the main form set decides which of two topics holds its review.
  std::uint16_t topicId = HasFlag(main, kStateReviewFlag) ? kStateReview : kReview;
  ztrTopicItem* topic = root->FindScreenItem(topicId);
  if (!topic) return;
  std::string name = NameOf(main);
  for (std::uint16_t i = 0; i < topic->GetChildCount(); ++i) {
    ztfTreeNode* review = topic->GetChild(i);
    // The main form set's entry is recognised by its visible name, exact in case, and only the
    // first match is pruned.
    if (std::string(review->GetNameText().GetText()) != name) continue;
    // Going from the end keeps the remaining indexes right as children are removed. The index is
    // signed so that it can reach -1, which also covers an entry without children.
    for (int c = review->GetChildCount() - 1; c >= 0 && *status == 0; --c) {
      ztfTreeNode* child = review->GetChild(c);
      // Topic items come from the menu and stay; only other kinds of node are removed.
      if (child->IsKindOf(ztrTopicItem::kTypeId)) continue;
      review->RemoveChild(status, child);
      // A child that still has a parent was not detached and belongs to the tree; deleting it
      // would leave the parent with a dangling pointer.
      if (!child->GetParentNode()) delete child;
    }
    return;
  }
}

ztrFormSetListener::ztrFormSetListener(zbsStatus* status, ztfTaxReturn* ret, ztrStepTree* tree) : m_tree(tree) {
  if (*status || !ret) return;
  if ((*status = ret->AddListener(ztfEventKind::kFormSetDestroyed, this))) return;
  // Set only once the registration has succeeded, so the destructor removes nothing that was never
  // added. The return must outlive the listener.
  m_return = ret;
}

ztrFormSetListener::~ztrFormSetListener() {
  if (m_return) (void)m_return->RemoveListener(ztfEventKind::kFormSetDestroyed, this);  // nothing to report to
}

zbsStatus ztrFormSetListener::OnEvent(ztfChangeEvent* event) {
  if (!event || event->GetKind() != ztfEventKind::kFormSetDestroyed || !m_tree) return 0;
  auto* formSet = dynamic_cast<ztfFormSetBase*>(event->GetFormSet());
  // The null check matters, because ReleaseInterviewTrees takes null to mean the main form set and
  // would drop its trees. The form set must still be alive here, as its name is read.
  return formSet ? m_tree->ReleaseInterviewTrees(formSet) : 0;
}
