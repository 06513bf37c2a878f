// What the interview screens and printing layers use of the return model, the calculation engine
// and the interview engine. Each name below must stay declared where those
// layers look for it: a missing or renamed one fails to compile. Nothing
// runs but the check that the file was built.
#include <gtest/gtest.h>

#include "calc/zCalcFormDataCache.h"
#include "calc/zCalcQueue.h"
#include "calc/zflFormsPrintRequest.h"
#include "calc/ztfConditionSet.h"
#include "interview/zinChoiceItems.h"
#include "interview/zinFieldItems.h"
#include "interview/zinFieldSearch.h"
#include "interview/zinInterviewTree.h"
#include "interview/zinItemSet.h"
#include "interview/zinPCMStateList.h"
#include "interview/zinScreenLayout.h"
#include "interview/zinTextItems.h"
#include "interview/zouOutline.h"
#include "interview/zouOutlineBlockAccess.h"
#include "interview/ztfItemGroup.h"
#include "interview/ztrEntities.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/index/zinDisplayText.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfFieldCursor.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/navigation/ztfFormOpener.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/text/ztfItemNode.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/model/ztfTableBase.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfTextLayout.h"
#include "returnmodel/base/ztfTreeNode.h"

namespace interviewui_printing {
// Turns missing names into compile errors for the screen and printing layers. The static_asserts
// demand complete classes, the global usings demand declared names, and the derived structs demand
// members that a derived class can reach. The named namespace lets structs such as Uses_ztfForm
// exist with another member list in another source file: in one shared namespace the two
// definitions would break the one-definition rule. The checks do not depend on each other, and
// none of the classes is instantiated.
static_assert(sizeof(zccPersistentBase) > 0);
static_assert(sizeof(zinFieldSearch) > 0);
static_assert(sizeof(zinInterviewTree) > 0);
static_assert(sizeof(zinItemSet) > 0);
static_assert(sizeof(zinPCMStateList) > 0);
static_assert(sizeof(zouNavigationOutline) > 0);
static_assert(sizeof(zouOutlineBlockFile) > 0);
static_assert(sizeof(zouOutlineIterator) > 0);
static_assert(sizeof(ztfConditionSet) > 0);
static_assert(sizeof(ztfFieldReference) > 0);
static_assert(sizeof(ztfFormBase) > 0);
static_assert(sizeof(ztfFormIterator) > 0);
static_assert(sizeof(ztfFormReference) > 0);
static_assert(sizeof(ztfFormSetQuery) > 0);
static_assert(sizeof(ztfItemGroup) > 0);
static_assert(sizeof(ztfTableBase) > 0);
static_assert(sizeof(ztfTaxReturn) > 0);
static_assert(sizeof(ztfTextLayout) > 0);
static_assert(sizeof(ztfTreeIterator) > 0);
static_assert(sizeof(ztfTreeIteratorEx) > 0);
static_assert(sizeof(ztfTreeNode) > 0);
static_assert(sizeof(ztrEntityEFPersistentObj) > 0);
static_assert(sizeof(ztrEntityPersistentStatus) > 0);
using ::AddVisitedTopic;
using ::ConfirmChangeAfterEFile;
using ::GetEFPersistentObj;
using ::GetEFileState;
using ::GetEFileStatusText;
using ::GetInterviewModeValue;
using ::GetInterviewScreen;
using ::GetInterviewScreen1;
using ::GetInterviewScreen2;
using ::GetInterviewStartName;
using ::SetInterviewModeValue;
using ::SetInterviewScreen;
using ::SetInterviewScreen1;
using ::SetInterviewScreen2;
using ::SetInterviewScreen3;
using ::SetInterviewStartName;
using ::SetInterviewStatusExtra;
using ::SetInterviewStatusFlag;
using ::TestInterviewStatusFlag;
// This compiles even if the base has pure virtual functions or no default constructor, because no
// object of the struct is made.
struct Uses_zCalcFormDataCache : zCalcFormDataCache {
  using zCalcFormDataCache::RunForForm;
};
using ::IsInterviewActive;
// No header above is named after the numbered item classes. They arrive through those headers all
// the same, so splitting or trimming one can break these structs.
struct Uses_zinItem1416 : zinItem1416 {
  using zinItem1416::GetItemCheckState;
  using zinItem1416::SetItemCheckState;
};
// The choice list tests show that GetItemValueCount gives the position of the selected entry, and
// that CollectItemEntries gives that position while adding the texts. A change in that meaning
// passes here, where just the names are checked.
struct Uses_zinItem1417 : zinItem1417 {
  using zinItem1417::CollectItemEntries;
  using zinItem1417::GetItemValueCount;
  using zinItem1417::SetItemValueIndex;
};
struct Uses_zinItem1421 : zinItem1421 {
  using zinItem1421::PressButtonItem;
};
struct Uses_zinScreenLayout : zinScreenLayout {
  using zinScreenLayout::GetEngineButtonCaption;
  using zinScreenLayout::GetEngineButtonKind;
};
struct Uses_zCalcQueue : zCalcQueue {
  using zCalcQueue::CountPending;
};
struct Uses_zccClassRecord : zccClassRecord {
  using zccClassRecord::Register;
};
// Clone is also asked of ztfObjectList below; each lookup starts at its own class, so both have to
// keep the name.
struct Uses_zinDisplayText : zinDisplayText {
  using zinDisplayText::Clone;
};
struct Uses_zinFieldSearch : zinFieldSearch {
  using zinFieldSearch::GetMatch;
};
struct Uses_zinInterviewTree : zinInterviewTree {
  using zinInterviewTree::DeleteTopicData;
};
struct Uses_zinItemSet : zinItemSet {
  using zinItemSet::DeleteData;
};
struct Uses_zouOutline : zouOutline {
  using zouOutline::CountOutlineNodes;
  using zouOutline::GetCurrentIndex;
  using zouOutline::GetOutlineNodeAt;
  using zouOutline::IndexOfNode;
  using zouOutline::SetCurrentNode;
};
struct Uses_zouOutlineIterator : zouOutlineIterator {
  using zouOutlineIterator::First;
  using zouOutlineIterator::Next;
};
// ztfConditionNode has no static_assert; deriving from it is what demands the complete class.
struct Uses_ztfConditionNode : ztfConditionNode {
  using ztfConditionNode::Evaluate;
  using ztfConditionNode::GetCount;
  using ztfConditionNode::IsFlagged;
};
struct Uses_ztfConditionSet : ztfConditionSet {
  using ztfConditionSet::CreateNode;
};
struct Uses_ztfField : ztfField {
  using ztfField::FormatText;
  using ztfField::GetFlags;
};
struct Uses_ztfFieldCursor : ztfFieldCursor {
  using ztfFieldCursor::MoveNext;
};
// SetField and SetFieldByNumber are separate names and both must stay; merging them into overloads
// of one name would fail here.
struct Uses_ztfFieldReference : ztfFieldReference {
  using ztfFieldReference::GetValueCell;
  using ztfFieldReference::SetField;
  using ztfFieldReference::SetFieldByNumber;
};
struct Uses_ztfForm : ztfForm {
  using ztfForm::HasEntries;
  using ztfForm::IsComplete;
  using ztfForm::IsPrintable;
};
// A member moved down from ztfFormBase into a derived class is not found here; moved up into one
// of its bases, it still is.
struct Uses_ztfFormBase : ztfFormBase {
  using ztfFormBase::GetCopyName;
  using ztfFormBase::GetCurrentField;
  using ztfFormBase::GetTitle;
  using ztfFormBase::GetTitleWithDescription;
  using ztfFormBase::SetCurrentField;
};
struct Uses_ztfFormOpener : ztfFormOpener {
  using ztfFormOpener::Open;
};
struct Uses_ztfFormReference : ztfFormReference {
  using ztfFormReference::AppendForm;
  using ztfFormReference::AppendFormOf;
  using ztfFormReference::Resolve;
  using ztfFormReference::ResolveOrCreate;
};
struct Uses_ztfFormSet : ztfFormSet {
  using ztfFormSet::WriteTextExport;
};
struct Uses_ztfFormSetBase : ztfFormSetBase {
  using ztfFormSetBase::FindForm;
  using ztfFormSetBase::GetActiveForm;
  using ztfFormSetBase::GetActivePosition;
  using ztfFormSetBase::GetFormDefinition;
};
// With no using inside, this asks just that ztfFormSetQuery can serve as a base: complete and not
// final.
struct Uses_ztfFormSetQuery : ztfFormSetQuery {
};
struct Uses_ztfItemGroup : ztfItemGroup {
  using ztfItemGroup::GetState;
  using ztfItemGroup::Reset;
};
struct Uses_ztfObjectList : ztfObjectList {
  using ztfObjectList::Clone;
};
// Where the Windows headers are included, DrawText is a macro for DrawTextA or DrawTextW. The
// class's header and this struct must be read with the macro in the same state, or the two names
// differ and the lookup fails.
struct Uses_ztfTableBase : ztfTableBase {
  using ztfTableBase::DrawBandLayers;
  using ztfTableBase::DrawRule;
  using ztfTableBase::DrawText;
  using ztfTableBase::GetCellSize;
  using ztfTableBase::GetForm;
};
struct Uses_ztfTaxReturn : ztfTaxReturn {
  using ztfTaxReturn::ClearIdFlag;
  using ztfTaxReturn::FindPersistentObject;
  using ztfTaxReturn::GetActivePosition;
  using ztfTaxReturn::SetIdFlag;
};
struct Uses_ztfTextItem : ztfTextItem {
  using ztfTextItem::SetText;
};
struct Uses_ztfTextLayout : ztfTextLayout {
  using ztfTextLayout::FindRunInRect;
  using ztfTextLayout::HitTest;
  using ztfTextLayout::SetSource;
};
// The members are asked of ztfTreeIterator; ztfTreeIteratorEx is checked for completeness alone,
// so a renamed member of its own would go unnoticed here.
struct Uses_ztfTreeIterator : ztfTreeIterator {
  using ztfTreeIterator::First;
  using ztfTreeIterator::Next;
};
struct Uses_ztfTreeNode : ztfTreeNode {
  using ztfTreeNode::AddChild;
  using ztfTreeNode::GetChild;
  using ztfTreeNode::GetChildCount;
  using ztfTreeNode::GetLevel;
  using ztfTreeNode::GetName;
  using ztfTreeNode::SetData;
  using ztfTreeNode::SetMark;
};
struct Uses_ztrEntityEFPersistentObj : ztrEntityEFPersistentObj {
  using ztrEntityEFPersistentObj::SetStatusText;
};
// Named on ztfFormBase by these layers; declared on the concrete form.
struct Uses_ztfForm_AsFormBase : ztfForm {
  using ztfForm::FindField;
  using ztfForm::GetValueCell;
};
// SetStatusText is listed for this class twice, under two struct names; a rename has to be made in
// both.
struct Uses_ztrEntityEFPersistentObj_Members : ztrEntityEFPersistentObj {
  using ztrEntityEFPersistentObj::SetStatusText;
};
struct Uses_zflPrintRequest : zflPrintRequest {
  using zflPrintRequest::Print;
  using zflPrintRequest::Run;
};
// A using takes in the overloads of a name together, so adding one passes unless it is private.
struct Uses_zouOutlineBlockFile : zouOutlineBlockFile {
  using zouOutlineBlockFile::CollectFormsInOrder;
  using zouOutlineBlockFile::PrepareForFormSet;
};
}  // namespace interviewui_printing

// Shares the suite name Consumers with the filing, import and help test, so the second name must
// differ: gtest tells tests apart by suite and name. A filter on Consumers.* picks up both, and
// both pass once the program is built.
TEST(Consumers, InterviewuiPrinting) { SUCCEED(); }
