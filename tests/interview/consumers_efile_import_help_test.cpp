// What the electronic filing, import and help layers use of the return model, the calculation engine
// and the interview engine. Each name below must stay declared where those
// layers look for it: a missing or renamed one fails to compile. Nothing
// runs but the check that the file was built.
#include <gtest/gtest.h>

#include "calc/valuelib.h"
#include "calc/zCalcFormulaMachine.h"
#include "calc/zCalcQueue.h"
#include "interview/zinFieldSearch.h"
#include "interview/zinFormSetTexts.h"
#include "interview/zouOutline.h"
#include "interview/ztrEntities.h"
#include "returnmodel/io/loadcontext.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/model/zgiPersistentData.h"
#include "returnmodel/index/ztfDataObjectStore.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/navigation/ztfFieldDrill.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfFormSetQuery.h"
#include "returnmodel/import/ztfImportPass.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "returnmodel/text/ztfTextLayout.h"
#include "returnmodel/base/ztfTreeNode.h"

namespace efile_import_help {
// Checks at compile time that names exist, in three ways. sizeof needs a complete type, so a
// static_assert fails when its class is only forward declared; the comparison itself always holds.
// A using of a global name needs a declaration of that name in the headers above. A struct derived
// from a class, with a using for a member, needs the class complete and the member reachable from
// a derived class. No object is made and none of the members is called, so behaviour is not
// tested.
static_assert(sizeof(zCalcFormulaMachineBase) > 0);
static_assert(sizeof(zccPersistentBase) > 0);
static_assert(sizeof(zgiFormPersistentData) > 0);
// Checked for completeness alone: no struct below asks for a member of zinFieldMatch.
static_assert(sizeof(zinFieldMatch) > 0);
static_assert(sizeof(ztfDataObjectStore) > 0);
static_assert(sizeof(ztfEventHub) > 0);
static_assert(sizeof(ztfFieldReference) > 0);
static_assert(sizeof(ztfForm) > 0);
static_assert(sizeof(ztfFormIterator) > 0);
static_assert(sizeof(ztfFormReference) > 0);
static_assert(sizeof(ztfFormSet) > 0);
static_assert(sizeof(ztfFormSetBase) > 0);
static_assert(sizeof(ztfFormSetInfo) > 0);
static_assert(sizeof(ztfFormSetInfoList) > 0);
static_assert(sizeof(ztfFormSetQuery) > 0);
static_assert(sizeof(ztfImportPass) > 0);
static_assert(sizeof(ztfObjectList) > 0);
static_assert(sizeof(ztfTaxReturn) > 0);
static_assert(sizeof(ztfTaxReturnBase) > 0);
static_assert(sizeof(ztfTextLayout) > 0);
static_assert(sizeof(ztrEntityEFPersistentObj) > 0);
using ::AddVisitedTopic;
using ::CombineValues;
using ::ConfirmChangeAfterEFile;
using ::FindReferencedForm;
using ::GetEFPersistentObj;
using ::GetEFileState;
using ::GetEFileStatusText;
using ::GetEntityFormSet;
using ::GetEntityPersistentStatus;
using ::GetLoadDataVersion;
using ::GetReturnDataVersion;
using ::GetFormSetKindName;
using ::SetEFileChangeWarning;
using ::SetInterviewScreen;
// Deriving lets the using reach protected members as well as public ones, so a pass does not show
// that outside callers may use them. The name is matched without its signature: a changed
// parameter list still compiles, but a single private overload of the name fails.
struct Uses_zCalcFormulaMachineBase : zCalcFormulaMachineBase {
  using zCalcFormulaMachineBase::IsJumpOpcode;
  using zCalcFormulaMachineBase::RunFormula;
  using zCalcFormulaMachineBase::SetPosition;
};
// zCalcQueue has no static_assert of its own; naming it as a base demands the complete class just
// the same.
struct Uses_zCalcQueue : zCalcQueue {
  using zCalcQueue::Calculate;
  using zCalcQueue::CountPending;
};
// No header above is named after zccClassRecord, so it has to arrive through one of them; trimming
// what they include can break this struct.
struct Uses_zccClassRecord : zccClassRecord {
  using zccClassRecord::Register;
};
struct Uses_zccPersistentBase : zccPersistentBase {
  using zccPersistentBase::Attach;
  using zccPersistentBase::ReadBinary;
};
struct Uses_zinFieldSearch : zinFieldSearch {
  using zinFieldSearch::GetMatch;
};
struct Uses_zouOutline : zouOutline {
  using zouOutline::SetCurrentNode;
};
struct Uses_ztfDataObjectStore : ztfDataObjectStore {
  using ztfDataObjectStore::GetFormSet;
};
struct Uses_ztfField : ztfField {
  using ztfField::FormatText;
  using ztfField::GetFlags;
};
struct Uses_ztfFieldReference : ztfFieldReference {
  using ztfFieldReference::GetValueCell;
  using ztfFieldReference::SetField;
};
// Lock and Unlock are asked for together, so dropping either half fails.
struct Uses_ztfForm : ztfForm {
  using ztfForm::GetFieldCell;
  using ztfForm::IsMarkedForPrint;
  using ztfForm::Lock;
  using ztfForm::SetFieldValue;
  using ztfForm::Unlock;
};
// These must be found on ztfFormBase itself or on one of its bases. Moving one down into a derived
// form class breaks this struct, even if the callers all hold the derived class.
struct Uses_ztfFormBase : ztfFormBase {
  using ztfFormBase::FindChildForm;
  using ztfFormBase::FindFieldNumber;
  using ztfFormBase::FindPreviousMarkedField;
  using ztfFormBase::GetNextChildCopyNumber;
  using ztfFormBase::LockDefinition;
  using ztfFormBase::UnlockDefinition;
};
struct Uses_ztfFormReference : ztfFormReference {
  using ztfFormReference::AppendForm;
};
struct Uses_ztfFormSet : ztfFormSet {
  using ztfFormSet::CreateForm;
};
struct Uses_ztfFormSetBase : ztfFormSetBase {
  using ztfFormSetBase::FindForm;
  using ztfFormSetBase::FindFormByName;
  using ztfFormSetBase::FindPersistentObject;
  using ztfFormSetBase::GetActivePosition;
  using ztfFormSetBase::GetFormDefinition;
  using ztfFormSetBase::GetFormList;
  using ztfFormSetBase::GetNextCopyNumber;
  using ztfFormSetBase::GetPersistentObjectList;
};
struct Uses_ztfFormSetInfo : ztfFormSetInfo {
  using ztfFormSetInfo::SetFlag10000;
  using ztfFormSetInfo::SetFlag20000;
  using ztfFormSetInfo::SetFlag40000;
  using ztfFormSetInfo::SetName;
};
struct Uses_ztfFormSetInfoList : ztfFormSetInfoList {
  using ztfFormSetInfoList::Add;
  using ztfFormSetInfoList::FindByName;
  using ztfFormSetInfoList::GetAt;
  using ztfFormSetInfoList::GetNthSelectable;
};
struct Uses_ztfFormSetQuery : ztfFormSetQuery {
  using ztfFormSetQuery::HasFlag4000;
};
// FindPersistentObject, GetActivePosition and GetPersistentObjectList are asked of ztfFormSetBase
// too. The lookup here starts at ztfTaxReturn, so a rename has to be weighed for both classes.
struct Uses_ztfTaxReturn : ztfTaxReturn {
  using ztfTaxReturn::FindFormSet;
  using ztfTaxReturn::FindPersistentObject;
  using ztfTaxReturn::GetActivePosition;
  using ztfTaxReturn::GetEngine;
  using ztfTaxReturn::GetFormLibrary;
  using ztfTaxReturn::GetPersistentObjectList;
  using ztfTaxReturn::ReadFormSetInfos;
  using ztfTaxReturn::SetActiveFormSet;
};
// Looked up from ztfTaxReturnBase, so these two cannot move into a class derived from it.
struct Uses_ztfTaxReturnBase : ztfTaxReturnBase {
  using ztfTaxReturnBase::ClearModified;
  using ztfTaxReturnBase::ReadFormSetRecords;
};
// ztfTreeIterator has neither a static_assert nor a header of its own name above; this struct is
// the one place here that demands the complete class.
struct Uses_ztfTreeIterator : ztfTreeIterator {
  using ztfTreeIterator::First;
  using ztfTreeIterator::Next;
};
struct Uses_ztfTreeNode : ztfTreeNode {
  using ztfTreeNode::SetName;
  using ztfTreeNode::SetOpen;
};
struct Uses_ztrEntityEFPersistentObj : ztrEntityEFPersistentObj {
  using ztrEntityEFPersistentObj::GetSecondText;
  using ztrEntityEFPersistentObj::SetSecondText;
  using ztrEntityEFPersistentObj::SetStatusText;
};
// Named on ztfFormBase by these layers; declared on the concrete form.
struct Uses_ztfForm_AsFormBase : ztfForm {
  using ztfForm::FindField;
  using ztfForm::GetValueCell;
  using ztfForm::GetRowCountByKey;
  using ztfForm::GetValueCellByName;
};
// Repeats the three names of Uses_ztrEntityEFPersistentObj. The suffix is needed because a
// namespace cannot define the same struct twice; a rename has to be followed in both.
struct Uses_ztrEntityEFPersistentObj_Members : ztrEntityEFPersistentObj {
  using ztrEntityEFPersistentObj::GetSecondText;
  using ztrEntityEFPersistentObj::SetSecondText;
  using ztrEntityEFPersistentObj::SetStatusText;
};
// Named GetFormSetKindName and zinBlockTextComposer by these layers; the
// return type of a form set and the form-set field texts go by these names.
using ::DetectReturnType;
struct Uses_zinFormSetTexts : zinFormSetTexts {
  using zinFormSetTexts::AppendTexts4250;
  using zinFormSetTexts::AppendTexts4251;
};
// Both text classes are needed: the Append names on zinFormSetTexts do not stand in for the
// Compose names here.
struct Uses_zinBlockTextComposer : zinBlockTextComposer {
  using zinBlockTextComposer::ComposeText4250;
  using zinBlockTextComposer::ComposeText4251;
};
// The import pass, by the names its own description gives (these layers say
// ApplyRecords, RemoveCode, GetAccumulationMode, IsCopyKeyedItem and
// MarkOfKinds).
struct Uses_ztfImportPass : ztfImportPass {
  using ztfImportPass::AddProblem;
  using ztfImportPass::ApplyItem;
  using ztfImportPass::CreateForm;
  using ztfImportPass::FindFormByName;
  using ztfImportPass::FindOrCreateForm;
  using ztfImportPass::GetDefinitionTitle;
  using ztfImportPass::IsTopLevelForm;
  using ztfImportPass::CloseItems;
  using ztfImportPass::GetAccumulationMode;
  using ztfImportPass::GetCategory;
  using ztfImportPass::IsCopyKeyedItem;
  using ztfImportPass::MarkOfKinds;
  using ztfImportPass::GetProblems;
  using ztfImportPass::IsTableItem;
  using ztfImportPass::OpenItems;
  using ztfImportPass::RemoveItem;
  using ztfImportPass::RunOnForms;
  using ztfImportPass::RunOnItems;
};
using ztfImport::MaskForSources;
// A second look at GetNextCopyNumber, already listed in Uses_ztfFormSetBase; the suffix keeps the
// struct names apart.
struct Uses_ztfFormSetBase_CopyNumbers : ztfFormSetBase {
  using ztfFormSetBase::GetNextCopyNumber;
};
}  // namespace efile_import_help

// The test cannot fail when run: a broken name shows up as a build error. What the run adds is
// that Consumers.EfileImportHelp is listed only when this file was compiled and linked in.
TEST(Consumers, EfileImportHelp) { SUCCEED(); }
