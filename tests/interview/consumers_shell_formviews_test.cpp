// What the toolkit, shell and form views layers use of the return model, the calculation engine
// and the interview engine. Each name below must stay declared where those
// layers look for it: a missing or renamed one fails to compile. Nothing
// runs but the check that the file was built.
#include <gtest/gtest.h>

#include <type_traits>

#include "calc/zCalcQueue.h"
#include "calc/ztfConditionSet.h"
#include "interview/zinFieldSearch.h"
#include "interview/zinInterviewList.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/navigation/ztfCopySelector.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfFieldLocator.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/model/ztfTableBase.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfTextLayout.h"
#include "returnmodel/base/ztfTreeNode.h"
#include "returnmodel/model/ztfValueEntry.h"

namespace shell_formviews {
// Compile-time checks that hold the headers above to what the user interface layers need, in three
// forms. A sizeof assertion rejects a class that is only forward declared, so its header must
// supply the full definition. A using-declaration at namespace scope needs a global function of
// that name, and one inside a derived struct needs a member that the named class has or inherits.
// The probe structs are never instantiated, so their bases may be abstract or lack a default
// constructor.
static_assert(sizeof(zccPersistentBase) > 0);
static_assert(sizeof(zinFieldMatch) > 0);
static_assert(sizeof(zinFieldSearch) > 0);
static_assert(sizeof(ztfCopySelector) > 0);
static_assert(sizeof(ztfEventHub) > 0);
static_assert(sizeof(ztfField) > 0);
static_assert(sizeof(ztfFieldDrill) > 0);
static_assert(sizeof(ztfFieldLocator) > 0);
static_assert(sizeof(ztfForm) > 0);
static_assert(sizeof(ztfFormBase) > 0);
static_assert(sizeof(ztfFormIterator) > 0);
static_assert(sizeof(ztfFormOpener) > 0);
static_assert(sizeof(ztfFormReference) > 0);
static_assert(sizeof(ztfFormSet) > 0);
static_assert(sizeof(ztfFormSetBase) > 0);
static_assert(sizeof(ztfItemGroup) > 0);
static_assert(sizeof(ztfObjectList) > 0);
static_assert(sizeof(ztfTable) > 0);
static_assert(sizeof(ztfTaxReturn) > 0);
static_assert(sizeof(ztfTaxReturnBase) > 0);
static_assert(sizeof(ztfTextItem) > 0);
static_assert(sizeof(ztfTextLayout) > 0);
static_assert(sizeof(ztfTreeIteratorEx) > 0);
static_assert(sizeof(ztfTreeNode) > 0);
using ::ConfirmChangeAfterEFile;
using ::FindReferencedForm;
using ::GetEFPersistentObj;
using ::GetFieldDrillInfo;
using ::GetInterviewModeValue;
using ::GetInterviewModeValue1;
using ::GetInterviewModeValue2;
using ::GetInterviewScreen;
using ::SetInterviewModeValue;
using ::SetInterviewModeValue1;
using ::SetInterviewScreen;
using ::SetInterviewScreen3;
// Deriving lets the using-declarations reach protected members as well as public ones; a private
// overload would be rejected. They name whole overload sets, so a changed parameter list or return
// type still compiles here and shows up only at the real call sites. The base must also not be
// final.
struct Uses_zCalcQueue : zCalcQueue {
  using zCalcQueue::Calculate;
  using zCalcQueue::CountPending;
  using zCalcQueue::SetStopTest;
};
static_assert(sizeof(zinInterviewList) > 0);
struct Uses_zinInterviewList : zinInterviewList {
  using zinInterviewList::Add;
  using zinInterviewList::Remove;
  using zinInterviewList::UpdateAll;
};
// This class has no sizeof assertion of its own: a base class must be complete, so the base clause
// already demands the full definition.
struct Uses_ztfValueEntry : ztfValueEntry {
  using ztfValueEntry::Bind;
  using ztfValueEntry::IsEnterable;
  using ztfValueEntry::Replace;
  using ztfValueEntry::Store;
  using ztfValueEntry::TypeCharacter;
};
// The table handles under the form views' names.
static_assert(std::is_same_v<ztfTableLocator, ztfTableEntry>);
// is_same_v accepts only the identical type, so a wrapper or a derived class would not do.
// Together with the assertion above it makes ztfTableLocator and ztfTableInstance one type, which
// means functions cannot be overloaded on the difference between them.
static_assert(std::is_same_v<ztfTableInstance, ztfTableEntry>);
static_assert(std::is_same_v<ztfCellLocator, ztfTableCellReference>);
struct Uses_zccPersistentBase : zccPersistentBase {
  using zccPersistentBase::Attach;
  using zccPersistentBase::SetTargetModified;
};
struct Uses_zinFieldSearch : zinFieldSearch {
  using zinFieldSearch::GetMatch;
};
// Both condition classes are checked only through their probes, the node for evaluating and the
// set for creating nodes.
struct Uses_ztfConditionNode : ztfConditionNode {
  using ztfConditionNode::Evaluate;
};
struct Uses_ztfConditionSet : ztfConditionSet {
  using ztfConditionSet::CreateNode;
};
struct Uses_ztfCopySelector : ztfCopySelector {
  using ztfCopySelector::Check;
  using ztfCopySelector::GetParentSelector;
  using ztfCopySelector::GetCandidateTitle;
  using ztfCopySelector::GetName;
  using ztfCopySelector::GetSelectedTitle;
};
struct Uses_ztfField : ztfField {
  using ztfField::FormatText;
  using ztfField::GetFlags;
};
struct Uses_ztfFieldDrill : ztfFieldDrill {
  using ztfFieldDrill::GetTargetForm;
};
// Member lookup starts at ztfFormBase and goes on to its bases. Moving one of these functions up
// into a base keeps this compiling, while moving it down into a derived form breaks it, because
// callers holding a ztfFormBase could no longer reach it.
struct Uses_ztfFormBase : ztfFormBase {
  using ztfFormBase::FindChildForm;
  using ztfFormBase::GetCopyName;
  using ztfFormBase::GetCurrentField;
  using ztfFormBase::GetTitle;
  using ztfFormBase::GetTitleWithDescription;
  using ztfFormBase::SetCurrentField;
};
struct Uses_ztfFormOpener : ztfFormOpener {
  using ztfFormOpener::GetSelectedForm;
  using ztfFormOpener::Open;
};
struct Uses_ztfFormSetBase : ztfFormSetBase {
  using ztfFormSetBase::FindForm;
  using ztfFormSetBase::FindIndexedNode;
  using ztfFormSetBase::FindPersistentObject;
  using ztfFormSetBase::GetActiveForm;
  using ztfFormSetBase::GetActivePosition;
  using ztfFormSetBase::GetFormDefinition;
  using ztfFormSetBase::GetOwnerFormSet;
  using ztfFormSetBase::SetActiveForm;
};
struct Uses_ztfObjectList : ztfObjectList {
  using ztfObjectList::Add;
  using ztfObjectList::Clone;
};
// FindPersistentObject and GetActivePosition are also checked on ztfFormSetBase. The two probes
// are independent, so removing either function from one class fails here even if the other class
// still has it.
struct Uses_ztfTaxReturn : ztfTaxReturn {
  using ztfTaxReturn::FindFormSet;
  using ztfTaxReturn::FindPersistentObject;
  using ztfTaxReturn::GetActivePosition;
  using ztfTaxReturn::ReadFormSetInfos;
  using ztfTaxReturn::SetActiveFormSet;
};
struct Uses_ztfTaxReturnBase : ztfTaxReturnBase {
  using ztfTaxReturnBase::ClearModified;
  using ztfTaxReturnBase::LoadFromFile;
  using ztfTaxReturnBase::SetModified;
};
struct Uses_ztfTextLayout : ztfTextLayout {
  using ztfTextLayout::FindRunInRect;
  using ztfTextLayout::HitTest;
};
struct Uses_ztfTextRun : ztfTextRun {
  using ztfTextRun::GetFlags;
  using ztfTextRun::GetRect;
  using ztfTextRun::GetText;
};
struct Uses_ztfTreeNode : ztfTreeNode {
  using ztfTreeNode::SetMark;
};
// Named on ztfFormBase by these layers; declared on the concrete form.
struct Uses_ztfForm_AsFormBase : ztfForm {
  using ztfForm::CreateChildForm;
  using ztfForm::FindField;
  using ztfForm::GetValueCellByName;
};
}  // namespace shell_formviews

// Gives the test runner one case to report for this file. It passes unconditionally, since a
// failed check above would already have stopped the build.
TEST(Consumers, ShellFormviews) { SUCCEED(); }
