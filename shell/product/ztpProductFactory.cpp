/*
 * Builds the windows, components and screen commands of the interview and decides which screen an
 * asked id leads to. An id goes through two stages: the mapping functions replace it by the
 * variant that fits the return, using facts gathered from the document, and the creating functions
 * then classify the id and make the command object of its class. Both stages take the step from
 * the document's interview command base, and without one no step screen is made. Objects are
 * handed out as raw pointers released from their owners, with null for failure.
 */
#include "shell/product/ztpProductFactory.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string_view>

#include "efile/filing/zcmEFileCmd.h"
#include "formlib/zfdFormDef.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsString.h"
#include "interview/ztrEntities.h"
#include "interviewui/navigation/znvEnteredData.h"
#include "interviewui/navigation/zrnTaxReturnNavigation.h"
#include "interviewui/navigation/ztrCmdBase.h"
#include "interviewui/navigation/ztrPriorYearReturns.h"
#include "interviewui/questions/ztrInterviewComponent.h"
#include "interviewui/questions/ztrReviewComponent.h"
#include "interviewui/resources/ztrScreenResources.h"
#include "interviewui/steps/ztrFinishScreens.h"
#include "interviewui/steps/ztrHelpScreens.h"
#include "interviewui/steps/ztrImportScreens.h"
#include "interviewui/steps/ztrPrintStepCmd.h"
#include "interviewui/steps/ztrReviewScreens.h"
#include "interviewui/steps/ztrStartScreens.h"
#include "interviewui/steps/ztrStateScreens.h"
#include "interviewui/steps/ztrStepScreens.h"
#include "interviewui/view/ztrBackToInterviewFrame.h"
#include "interviewui/view/ztrFaqView.h"
#include "interviewui/view/ztrInterviewFrame.h"
#include "interviewui/view/ztrNavItem.h"
#include "interviewui/view/ztrRefundMonitorControl.h"
#include "interviewui/view/ztrScreenHost.h"
#include "interviewui/view/ztrStepBar.h"
#include "interviewui/view/ztrTopicView.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "shell/product/ztpDocument.h"

// The frame of a form window (the window given is the view it shows).
afxFrameWnd* ztpProductFactory::CreateBackToInterviewFrame(afxWnd* parent) {
  // The cast is the check: a parent that is null or not a zwdView gets no frame.
  auto* view = dynamic_cast<zwdView*>(parent);
  if (view == nullptr) return nullptr;
  zbsStatus status = 0;
  return zbs::New<ztrBackToInterviewFrame>(&status, view).release();
}

ztrResourceLibrary* ztpProductFactory::CreateScreenResources() {
  zbsStatus status = 0;
  return ztrScreenResources::Create(&status).release();
}

afxMDIChildWnd* ztpProductFactory::CreateScreenFrame(afxWnd* parent) {
  ztrScreenResources* resources = ztrScreenResources::Get();
  auto* main = dynamic_cast<afxMDIFrameWnd*>(parent);
  // The frame needs both an MDI main window as parent and the loaded screen resources, so either
  // one missing ends here, before anything is allocated.
  if (main == nullptr || resources == nullptr) return nullptr;
  zbsStatus status = 0;
  auto* frame = zbs::New<ztrInterviewFrame>(&status, resources).release();
  if (frame == nullptr) return nullptr;
  if (!frame->Create(nullptr, "Interview", WS_CHILD | WS_OVERLAPPEDWINDOW, afxFrameWnd::rectDefault, main)) {
    delete frame;
    return nullptr;
  }
  return frame;
}

ztrView* ztpProductFactory::CreateInterviewView(zafDocument* document, ztrViewSite* site, std::uint16_t layout) {
  zbsStatus status = 0;
  return zbs::New<ztrView>(&status, document, this, site, layout).release();
}
// The topic list of an interview view.
afxView* ztpProductFactory::CreateTopicView(afxWnd* owner) {
  auto* view = dynamic_cast<ztrView*>(owner);
  if (view == nullptr) return nullptr;
  zbsStatus status = 0;
  return zbs::New<ztrTopicView>(&status, view).release();
}

ztrRefundMonitorControl* ztpProductFactory::CreateMonitorControl(ztrView* view) {
  return zbs::New<ztrRefundMonitorControl>(nullptr, view).release();
}

ztrFaqView* ztpProductFactory::CreateHelpView(ztrView* view, const zwdLogFont& font) {
  return zbs::New<ztrFaqView>(nullptr, view, font).release();
}

namespace {

// Both ends belong to the range: 10119 lies in 10117 to 10119.
bool InRange(std::uint16_t id, std::uint16_t first, std::uint16_t last) { return id >= first && id <= last; }

// Ids 10112 to 10115 are one place with several faces. In a return without entries, 10112 becomes
// 10115 when last year's returns were found and 10113 when not. With entries and transferred data
// it becomes 10114; with entries but no transferred data the id stays as asked.
std::uint16_t MapStart(std::uint16_t id, const ztpScreenFacts& facts) {
  if (id == 10101 || id == 10102 || id == 10104 || InRange(id, 10117, 10119)) return 10102;
  if (id == 10106 || id == 10116) return 10106;
  if (InRange(id, 10112, 10115)) {
    if (!facts.hasEnteredData) return facts.priorYearFound ? 10115 : 10113;
    // When the user is already on 10114, asking again moves on to 10106 instead of showing the
    // same screen once more.
    if (facts.hasTransferredData) return facts.askingScreen == 10114 ? 10106 : 10114;
  }
  return id;
}

// The step starts on the choice of the finance program when the personal
// one's schedule file is installed: the bridge library stands for both
// programs, so the business program's import page (whose Continue asks for
// a book at once) would otherwise greet every return.
std::uint16_t MapImport(std::uint16_t id, const ztpScreenFacts& facts) {
  // The tests run in order of precedence: a special return wins over the schedule files, and the
  // tax schedule wins over the business one when both are installed. The result must not be mapped
  // a second time: 10201 of a special return gives 10202, which another pass would turn into
  // 10203.
  if (id == 10201) {
    if (facts.specialReturn) return 10202;
    if (facts.taxScheduleFound) return 10203;
    return facts.businessScheduleFound ? 10205 : 10210;
  }
  if (id == 10202) return 10203;
  if (id == 10204 || id == 10205) return 10205;
  return id;
}

std::uint16_t MapReview(std::uint16_t id, const ztpScreenFacts& facts) {
  // 10401 is shown only when the document has form set flag 2; otherwise the step opens on 10402.
  // For 10402 and 10403 it does not matter which was asked, as the kind of return decides.
  if (id == 10401) return facts.formSetFlag2 ? id : 10402;
  if (id == 10402 || id == 10403) return facts.specialReturn ? 10403 : 10402;
  return id;
}

std::uint16_t MapState(std::uint16_t id, const ztpScreenFacts& facts) {
  // This test comes first and covers every id of the step: with no state in the return, even 10611
  // leads to 10604 or 10605. The rules below can thus count on at least one state.
  if (facts.stateCount == 0) return facts.specialReturn ? 10604 : 10605;
  if (InRange(id, 10601, 10603)) return facts.specialReturn ? 10602 : 10603;
  // These two are for a return without states. Once it has one, they lead to 10601, which is given
  // as it is and not passed through the rule above.
  if (id == 10604 || id == 10605) return 10601;
  // One state gives 10607, two or more give 10608, whichever of the two was asked.
  if (id == 10607 || id == 10608) return facts.stateCount == 1 ? 10607 : 10608;
  if (id == 10610 || id == 10612) return 93;
  return id;
}

std::uint16_t MapFilePrint(std::uint16_t id, const ztpScreenFacts& facts) {
  if (!InRange(id, 10501, 10503)) return id;
  // A return that may be filed electronically is offered the filing
  // buttons, whichever return it is; the others print and mail.
  if (!facts.efileAvailable) return 10503;
  return facts.specialReturn ? 10502 : 10501;
}

std::uint16_t MapFinish(std::uint16_t id, const ztpScreenFacts& facts) {
  // Only a return with planner forms, or a special one, sees 10701 and 10702; for the others both
  // lead straight to 10703.
  if ((id == 10701 || id == 10702) && !facts.hasPlannerForm && !facts.specialReturn) return 10703;
  return id;
}

// One row of a step's screen-class table: ids first..last make the class,
// with the id given (kSame), a fixed id, or none (0).
constexpr std::uint16_t kSame = 0xFFFF;
// Both ends of first..last belong to the row. The letter is only a key that the creating functions
// compare to choose a C++ class.
struct ClassRow {
  std::uint16_t step;
  std::uint16_t first;
  std::uint16_t last;
  const char* letter;
  std::uint16_t id;
};
// Class N has no row because its id depends on the return; ClassifyScreen settles it before the
// search. No two rows of a step overlap, so their order does not matter now, but the first match
// would win if they did. A new letter also needs a branch in the creating function of its step, or
// its ids get the general screen command.
constexpr ClassRow kScreenClasses[] = {
    {1, 10101, 10102, "A", kSame}, {1, 10104, 10104, "A", kSame}, {1, 10117, 10119, "A", kSame},
    {1, 10106, 10106, "B", kSame}, {1, 10116, 10116, "B", kSame}, {1, 10109, 10109, "C", kSame},
    {1, 10112, 10112, "D", 0},     {1, 10113, 10113, "E", 0},     {1, 10114, 10114, "F", 0},
    {1, 10115, 10115, "G", 0},     {2, 10202, 10202, "H", kSame}, {2, 10204, 10204, "H", kSame},
    {2, 10208, 10211, "H", kSame}, {2, 10203, 10203, "I", kSame}, {2, 10205, 10207, "I", kSame},
    {3, 10300, 10301, "J", 10301}, {4, 10401, 10401, "K", kSame}, {4, 10402, 10403, "L", kSame},
    {4, 10404, 10404, "M", kSame}, {5, 10601, 10603, "O", kSame}, {5, 10604, 10605, "P", kSame},
    {5, 10606, 10606, "Q", kSame}, {5, 10607, 10607, "R", 0},     {5, 10608, 10608, "S", 0},
    {5, 10611, 10611, "T", kSame}, {5, 10613, 10613, "U", 0},     {6, 10501, 10503, "V", kSame},
    {6, 10504, 10504, "W", kSame}, {6, 10512, 10512, "W", kSame}, {6, 10520, 10520, "W", kSame},
    {6, 10511, 10511, "X", 0},     {6, 10525, 10525, "Y", kSame}, {6, 10544, 10544, "Z", kSame},
    {6, 10545, 10545, "AA", kSame}, {7, 10701, 10701, "AB", 0},   {7, 10702, 10702, "AC", 0},
    {7, 10703, 10703, "AD", 0},
};

}  // namespace

// Works on the given facts alone and looks nothing up. GatherScreenFacts leaves out the prior-year
// and schedule-file facts, so a caller mapping step 1 or 2 has to fill those in first, as
// MapStartScreenId and MapImportScreenId do.
std::uint16_t ztpProductFactory::MapScreenId(std::uint16_t step, std::uint16_t id, const ztpScreenFacts& facts) {
  switch (step) {
    case 1: return MapStart(id, facts);
    case 2: return MapImport(id, facts);
    case 4: return MapReview(id, facts);
    case 5: return MapState(id, facts);
    case 6: return MapFilePrint(id, facts);
    case 7: return MapFinish(id, facts);
    default: return id;  // the Interview step and screens of no step keep their id
  }
}

// Gives the class letter and the id to make the screen with. Step 3 with 10300 gives J and 10301;
// step 1 with 10113 gives E and 0, meaning the class needs no id; an id in no row comes back
// unchanged with an empty letter. For class N the kind of return picks the id, so 10405 of an
// ordinary return becomes 10406.
ztpScreenClass ztpProductFactory::ClassifyScreen(std::uint16_t step, std::uint16_t id, bool specialReturn) {
  if (step == 4 && (id == 10405 || id == 10406)) return {"N", static_cast<std::uint16_t>(specialReturn ? 10405 : 10406)};
  for (const ClassRow& row : kScreenClasses) {
    if (row.step == step && InRange(id, row.first, row.last)) return {row.letter, row.id == kSame ? id : row.id};
  }
  return {"", id};
}

// Kind 1 is hosted by ztrFilingStepHost and kind 2 by ztrScreenHost, see CreateNavigationTarget.
// The gaps are part of the rule: 10524, 10526, 10541 and 10543 to 10545 lie among the filing ids
// but are kind 2.
int ztpProductFactory::NavigationTargetKind(std::uint16_t id) {
  if (InRange(id, 10520, 10523) || id == 10525 || InRange(id, 10527, 10540) || id == 10542 || id == 10546) return 1;
  return 2;
}

// The small ids go with the screens of their step: 95 with the Finish screens as kind 4, 93 and 94
// with the State screens as kind 5. Everything else is kind 2.
int ztpProductFactory::ReturnTargetKind(std::uint16_t id) {
  if (InRange(id, 10701, 10703) || id == 95) return 4;
  if (InRange(id, 10601, 10613) || id == 93 || id == 94) return 5;
  return 2;
}

// The view may be null, as IsSpecialReturn passes it; the asking screen then keeps its default.
// Without a document or form set the facts gathered so far are returned, and the others keep their
// defaults.
ztpScreenFacts ztpProductFactory::GatherScreenFacts(ztrView* view) {
  ztpScreenFacts facts;
  if (view != nullptr) facts.askingScreen = view->GetCurrentScreen();
  ztfDocument* document = ztrScreenTaxDocument(view);
  ztfFormSetBase* formSet = document != nullptr ? document->GetFormSet() : nullptr;
  if (formSet == nullptr) return facts;
  zbsString special;
  // The form set's name is compared without regard to case. The string must load and must not be
  // empty, so a product that leaves it blank has no special return.
  facts.specialReturn = ztfLoadProductString(kIdsSpecialReturn, special) == 0 && special.GetLength() != 0 &&
                        strcasecmp(special.GetText(), formSet->GetName()) == 0;
  facts.hasEnteredData = znvHasEnteredData(formSet);
  facts.hasTransferredData = znvHasTransferredData(formSet);
  facts.formSetFlag2 = document->HasFormSetFlag2();
  // Only the product's own document class knows about planner forms; for another document the fact
  // keeps its default.
  if (auto* product = dynamic_cast<ztpDocument*>(document)) facts.hasPlannerForm = product->HasPlannerForm();
  // The filing commands' own test, as the File menu asks it: the interview
  // is active and the return's filing check passes (its "file
  // electronically" choice among them).
  if (zcmEFileServices* filing = zcmGetEFileServices())
    facts.efileAvailable = filing->IsInterviewActive() && filing->CanFile();
  zafTargetList* targets = document->GetTargets();
  if (auto* navigation = targets != nullptr ? dynamic_cast<zrnTaxReturnNavigation*>(
                                                  targets->FindTarget(zrnTaxReturnNavigation::kName))
                                            : nullptr) {
    std::string main;
    std::vector<zfdFormDefBase*> states;
    // The count is held in 16 bits, so it is capped before the cast; 65536 states would otherwise
    // wrap to 0, which MapState takes for a return without states. If the name or the list cannot
    // be had, the count keeps its default.
    if (navigation->GetMainFormSetName(&main) == 0 && navigation->LoadStateList(main, &states) == 0)
      facts.stateCount = static_cast<std::uint16_t>(std::min<std::size_t>(states.size(), 0xFFFF));
  }
  return facts;
}

// A screen's step comes from the document's interview command base; with
// none there is no step, so the id stays and no step's screen is made.
std::uint16_t ztpProductFactory::MapStepScreenId(std::uint16_t id, ztrView* screen) {
  ztrCmdBase* base = GetCmdBaseTarget();
  // The case numbers are steps, not the hundreds of the ids: step 5 is State with the 106xx ids,
  // and step 6 is File and Print with the 105xx ids. CreateStepScreens uses the same numbering.
  switch (base != nullptr ? base->GetStepOfScreen(id) : 0) {
    case 1: return MapStartScreenId(id, screen);
    case 2: return MapImportScreenId(id, screen);
    case 3: return MapInterviewScreenId(id, screen);
    case 4: return MapReviewScreenId(id, screen);
    case 5: return MapStateScreenId(id, screen);
    case 6: return MapFilePrintScreenId(id, screen);
    case 7: return MapFinishScreenId(id, screen);
    default: return id;
  }
}

ztrNavItem* ztpProductFactory::CreateStepScreens(zbsStatus* status, std::uint16_t id, ztrScreenHost* owner) {
  ztrCmdBase* base = GetCmdBaseTarget();
  ztrScreenCmd* made = nullptr;
  switch (base != nullptr ? base->GetStepOfScreen(id) : 0) {
    case 1: made = CreateStartScreens(id, owner); break;
    case 2: made = CreateImportScreens(id, owner); break;
    case 3: made = CreateInterviewScreens(id, owner); break;
    case 4: made = CreateReviewScreens(id, owner); break;
    case 5: made = CreateStateScreens(id, owner); break;
    case 6: made = CreateFilePrintScreens(id, owner); break;
    case 7: made = CreateFinishScreens(id, owner); break;
    // An id of no step is not an error: the answer is null and the status stays untouched.
    default: return nullptr;
  }
  // The creating functions keep their own status to themselves and answer null, so a missing
  // screen is reported as lack of memory unless the caller's status already holds an error.
  if (made == nullptr && *status == zbs::kOk) *status = zbs::kNoMemory;
  return made;
}

namespace {

// A screen command object of the class, made with the id its class is
// made with (10300 is made as 10301; classes that know their id keep the
// id asked for); none when it cannot be made.
template <class T>
ztrScreenCmd* MakeScreen(std::uint16_t step, std::uint16_t id, ztrScreenHost* owner, bool special = false) {
  const ztpScreenClass made = ztpProductFactory::ClassifyScreen(step, id, special);
  zbsStatus status = 0;
  // A class id of 0 falls back to the id asked for, so 10701 of class AB is made with 10701, while
  // 10300 of class J is made with 10301.
  std::unique_ptr<T> item = zbs::New<T>(&status, owner, made.id != 0 ? made.id : id);
  // On an error the item stays in its unique_ptr and is freed here; only a sound one is released
  // to the caller.
  return status == 0 ? item.release() : nullptr;
}

// The general screen command, for the ids whose class is not built here.
ztrScreenCmd* MakeStepScreen(std::uint16_t step, std::uint16_t id, ztrScreenHost* owner, bool special) {
  return MakeScreen<ztrScreenCmd>(step, id, owner, special);
}

// The Interview, Review and State screens of their own classes (by the
// class table's letters); the others of those steps as MakeStepScreen.
ztrScreenCmd* MakeClassScreen(std::uint16_t step, std::uint16_t id, ztrScreenHost* owner, bool special) {
  // The id is classified here to choose the type and again in MakeScreen to choose the id, so both
  // must get the same special flag. A letter without a branch falls through to the general
  // command.
  const ztpScreenClass made = ztpProductFactory::ClassifyScreen(step, id, special);
  const std::string letter = made.letter;
  if (letter == "J") return MakeScreen<ztrInterviewEntryScreenCmd>(step, id, owner, special);
  if (letter == "K") return MakeScreen<ztrReviewStartScreenCmd>(step, id, owner, special);
  if (letter == "L") return MakeScreen<ztrReviewChoiceScreenCmd>(step, id, owner, special);
  if (letter == "M") return MakeScreen<ztrReviewNoteScreenCmd>(step, id, owner, special);
  if (letter == "N") return MakeScreen<ztrReviewOffersScreenCmd>(step, id, owner, special);
  if (letter == "O") return MakeScreen<ztrStateStartScreenCmd>(step, id, owner, special);
  if (letter == "P") return MakeScreen<ztrStateOrderScreenCmd>(step, id, owner, special);
  if (letter == "Q") return MakeScreen<ztrStateListScreenCmd>(step, id, owner, special);
  if (letter == "R") return MakeScreen<ztrStateDoneScreenCmd>(step, id, owner, special);
  if (letter == "S") return MakeScreen<ztrStateNextScreenCmd>(step, id, owner, special);
  if (letter == "T") return MakeScreen<ztrStateFormsScreenCmd>(step, id, owner, special);
  if (letter == "U") return MakeScreen<ztrStateUpdateScreenCmd>(step, id, owner, special);
  return MakeStepScreen(step, id, owner, special);
}

bool IsSpecialReturn(ztpProductFactory* factory) { return factory->GatherScreenFacts(nullptr).specialReturn; }

// Compares the text and the whole of it: "A" must not match "AA" or "AB", and equal literals need
// not share an address.
bool IsClass(const ztpScreenClass& made, const char* letter) { return strcmp(made.letter, letter) == 0; }

}  // namespace

// The Start step's video-library (B) and on-line services (C) screens have
// classes of their own.
ztrScreenCmd* ztpProductFactory::CreateStartScreens(std::uint16_t id, ztrScreenHost* owner) {
  const ztpScreenClass made = ClassifyScreen(1, id, false);
  if (IsClass(made, "A")) return MakeScreen<ztrStartScreenCmd>(1, id, owner);
  if (IsClass(made, "D")) return MakeScreen<ztrNewReturnScreenCmd>(1, id, owner);
  if (IsClass(made, "E")) return MakeScreen<ztrTransferStartScreenCmd>(1, id, owner);
  if (IsClass(made, "F")) return MakeScreen<ztrTransferScreenCmd>(1, id, owner);
  if (IsClass(made, "G")) return MakeScreen<ztrPriorYearReturnsScreenCmd>(1, id, owner);
  // These two are made without MakeScreen; their table rows keep the id asked for, so passing it
  // directly gives the same result.
  if (IsClass(made, "B")) return zbs::New<ztrVideoLibraryScreenCmd>(nullptr, owner, id).release();
  if (IsClass(made, "C")) return zbs::New<ztrOnlineScreenCmd>(nullptr, owner, id).release();
  return MakeStepScreen(1, id, owner, false);
}
ztrScreenCmd* ztpProductFactory::CreateImportScreens(std::uint16_t id, ztrScreenHost* owner) {
  // 10201 is in no row, since MapImport always replaces it; asked for here directly, it would get
  // the general command.
  const ztpScreenClass made = ClassifyScreen(2, id, false);
  if (IsClass(made, "H")) return MakeScreen<ztrImportScreenCmd>(2, id, owner);
  if (IsClass(made, "I")) return MakeScreen<ztrImportStepScreenCmd>(2, id, owner);
  return MakeStepScreen(2, id, owner, false);
}
ztrScreenCmd* ztpProductFactory::CreateInterviewScreens(std::uint16_t id, ztrScreenHost* owner) {
  return MakeClassScreen(3, id, owner, false);
}
ztrScreenCmd* ztpProductFactory::CreateReviewScreens(std::uint16_t id, ztrScreenHost* owner) {
  // Finding out whether the return is special gathers all the screen facts, the state list
  // included, so it is done only for the two ids whose class depends on it.
  return MakeClassScreen(4, id, owner, (id == 10405 || id == 10406) && IsSpecialReturn(this));
}
ztrScreenCmd* ztpProductFactory::CreateStateScreens(std::uint16_t id, ztrScreenHost* owner) {
  return MakeClassScreen(5, id, owner, false);
}
ztrScreenCmd* ztpProductFactory::CreateFilePrintScreens(std::uint16_t id, ztrScreenHost* owner) {
  zbsStatus status = 0;
  std::unique_ptr<ztrScreenCmd> item;
  // This step chooses by id instead of by letter. The groups repeat rows V to AA of the class
  // table, so a change to one has to be made in the other as well.
  if (InRange(id, 10501, 10503)) item = zbs::New<ztrPrintStartScreenCmd>(&status, owner, id);
  else if (id == 10504 || id == 10512 || id == 10520) item = zbs::New<ztrPrintStepCmd>(&status, owner, id);
  else if (id == 10511) item = zbs::New<ztrPrintResumeScreenCmd>(&status, owner, id);
  else if (id == 10525) item = zbs::New<ztrFilingChoiceScreenCmd>(&status, owner, id);
  else if (id == 10544) item = zbs::New<ztrStatePrintScreenCmd>(&status, owner, id);
  else if (id == 10545) item = zbs::New<ztrStateFormsPrintScreenCmd>(&status, owner, id);
  else return MakeStepScreen(6, id, owner, false);
  return status == 0 ? item.release() : nullptr;
}
ztrScreenCmd* ztpProductFactory::CreateFinishScreens(std::uint16_t id, ztrScreenHost* owner) {
  // The three Finish rows carry id 0, so each screen is made with the id asked for.
  const ztpScreenClass made = ClassifyScreen(7, id, false);
  if (IsClass(made, "AB")) return MakeScreen<ztrFinishScreenCmd>(7, id, owner);
  if (IsClass(made, "AC")) return MakeScreen<ztrPlannerPrintScreenCmd>(7, id, owner);
  if (IsClass(made, "AD")) return MakeScreen<ztrExitScreenCmd>(7, id, owner);
  return MakeStepScreen(7, id, owner, false);
}

ztrBaseComponent* ztpProductFactory::CreateScreenComponent(ztrView* view) {
  zbsStatus status = 0;
  return zbs::New<ztrInterviewComponent>(&status, view).release();
}
ztrBaseComponent* ztpProductFactory::CreateScreenComponentB(ztrView* view) {
  zbsStatus status = 0;
  return zbs::New<ztrStateInterviewComponent>(&status, view).release();
}
ztrBaseComponent* ztpProductFactory::CreateScreenComponentC(ztrView* view) {
  zbsStatus status = 0;
  return zbs::New<ztrPlanningComponent>(&status, view).release();
}

ztrStepTabControl* ztpProductFactory::CreateTabControl(ztrView* view) {
  ztfDocument* document = ztrActiveTaxDocument();
  zafTargetList* targets = document != nullptr ? document->GetTargets() : nullptr;
  // The control works on the step bar the active document already has, registered under the
  // command base's name. It makes no bar itself, so before CreateStepBar's result is among the
  // targets the answer is null.
  auto* bar = targets != nullptr ? dynamic_cast<ztrStepBar*>(targets->FindTarget(ztrCmdBase::kName)) : nullptr;
  if (bar == nullptr) return nullptr;
  zbsStatus status = 0;
  return zbs::New<ztrStepTabControl>(&status, view, bar).release();
}

// The facts that cost a search are found only for the ids that ask them:
// last year's returns for 10112-10115 of a return without entries, the
// schedule files for 10201 of an ordinary return.
std::uint16_t ztpProductFactory::MapStartScreenId(std::uint16_t id, ztrView* screen) {
  // Gathering comes first because hasEnteredData decides whether the search is needed. For 10113
  // in an empty return, a find turns the answer into 10115.
  ztpScreenFacts facts = GatherScreenFacts(screen);
  if (InRange(id, 10112, 10115) && !facts.hasEnteredData) facts.priorYearFound = FindPriorYearReturns(nullptr, false) != 0;
  return MapScreenId(1, id, facts);
}
std::uint16_t ztpProductFactory::MapImportScreenId(std::uint16_t id, ztrView* screen) {
  ztpScreenFacts facts = GatherScreenFacts(screen);
  if (id == 10201 && !facts.specialReturn) {
    ztrImportStepServices* services = ztrImportStepServices::Get();
    // Without the services or a source both schedule facts are false, and 10201 then leads to
    // 10210.
    ztrImportSource* source = services != nullptr ? services->FindImportSource(ztrScreenTaxDocument(screen)) : nullptr;
    facts.businessScheduleFound = source != nullptr && source->HasBusinessScheduleFile();
    facts.taxScheduleFound = source != nullptr && source->HasTaxScheduleFile();
  }
  return MapScreenId(2, id, facts);
}
// Interview ids are not varied by the return. The one change in this step, 10300 to 10301, happens
// when the screen is made.
std::uint16_t ztpProductFactory::MapInterviewScreenId(std::uint16_t id, ztrView*) { return id; }
std::uint16_t ztpProductFactory::MapReviewScreenId(std::uint16_t id, ztrView* screen) {
  return MapScreenId(4, id, GatherScreenFacts(screen));
}
std::uint16_t ztpProductFactory::MapStateScreenId(std::uint16_t id, ztrView* screen) {
  return MapScreenId(5, id, GatherScreenFacts(screen));
}
std::uint16_t ztpProductFactory::MapFilePrintScreenId(std::uint16_t id, ztrView* screen) {
  return MapScreenId(6, id, GatherScreenFacts(screen));
}
std::uint16_t ztpProductFactory::MapFinishScreenId(std::uint16_t id, ztrView* screen) {
  return MapScreenId(7, id, GatherScreenFacts(screen));
}

// The step bar of the document: its interview command base with the step
// commands; planning mode when its main return has planner forms.
zafNamedTarget* ztpProductFactory::CreateStepBar(zafDocument* document) {
  auto* tax = dynamic_cast<ztfDocument*>(document);
  if (tax == nullptr) return nullptr;
  auto* product = dynamic_cast<ztpDocument*>(document);
  const bool planning = product != nullptr && product->HasPlannerForm();
  zbsStatus status = 0;
  // The status goes in twice, once for the allocation and once as the bar's own argument, so a bar
  // that was made but could not set itself up is caught by the test below and freed.
  std::unique_ptr<ztrStepBar> bar = zbs::New<ztrStepBar>(&status, &status, tax, planning);
  return status == 0 ? bar.release() : nullptr;
}

ztrBaseComponent* ztpProductFactory::CreateNavigationTarget(ztrView* view, std::uint16_t id) {
  if (view == nullptr) return nullptr;
  zbsStatus status = 0;
  // The kind is worked out from the id here, so the caller need not ask for it first.
  if (NavigationTargetKind(id) == 1) return zbs::New<ztrFilingStepHost>(&status, view).release();
  return zbs::New<ztrScreenHost>(&status, view, int{ztrBaseComponent::kScreenHost}).release();
}

// The review components; the screen to come back to from the Review
// screens (and the state review 10613) is recorded first, so that leaving
// them returns where the user was.
ztrBaseComponent* ztpProductFactory::CreateReturnTarget(ztrView* view, std::uint16_t id) {
  ztfDocument* document = ztrActiveTaxDocument();
  if (document == nullptr) return nullptr;
  RecordReviewReturnScreen(document);
  zbsStatus status = 0;
  // Only 94 gets the state review; every other id, 93 among them, gets the ordinary review
  // component.
  if (id == 94) return zbs::New<ztrStateReviewComponent>(&status, view).release();
  return zbs::New<ztrReviewComponent>(&status, view).release();
}

void ztpProductFactory::RecordReviewReturnScreen(ztfDocument* document) {
  std::uint16_t current = 0;
  std::string name;
  GetInterviewScreen(&current, &name, document);
  // From any other screen nothing is recorded, and whatever was recorded earlier stands.
  if (!InRange(current, 10401, 10406) && current != 10613) return;
  // The form set recorded differs along with the screen. From 10613 the way back is 10607 in the
  // current form set; from a Review screen such as 10402 it is 10404 in the main one, even if
  // another form set is current.
  if (current == 10613) {
    (void)SetInterviewScreen3(10607, document->GetCurrentFormSetName().c_str());  // kept in the return's status
  } else {
    (void)SetInterviewScreen3(10404, document->GetMainFormSetName().c_str());  // kept in the return's status
  }
}
