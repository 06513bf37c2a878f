// What printing uses of the return model and the calculation engine: the
// table object the page printer derives from (its bands' layers, rules,
// texts, cell sizes, statement capacity and totals), forms, fields and form
// sets, object lists and text layouts of print sessions, and the print
// request with its result, statement settings and print values. A missing
// or renamed name fails to compile; nothing runs but the check that the
// file was built.
#include <gtest/gtest.h>

#include <type_traits>

#include "calc/zCalcQueue.h"
#include "calc/zflFormsPrintRequest.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectItem.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/model/ztfTableBase.h"
#include "returnmodel/text/ztfTextLayout.h"

namespace printing_returnmodel {
struct Uses_ztfTableBase : ztfTableBase {
  using ztfTableBase::Attach;
  using ztfTableBase::DrawBandLayers;
  using ztfTableBase::DrawBoxes;
  using ztfTableBase::DrawLines;
  using ztfTableBase::DrawRule;
  using ztfTableBase::DrawSection;
  using ztfTableBase::DrawText;
  using ztfTableBase::FindCellPlace;
  using ztfTableBase::GetCellSize;
  using ztfTableBase::GetCoordWidth;
  using ztfTableBase::GetForm;
  using ztfTableBase::GetFormDefinition;
  using ztfTableBase::GetHeadingText;
  using ztfTableBase::GetLayoutNumber;
  using ztfTableBase::GetStatementCapacity;
  using ztfTableBase::GetTableKind;
  using ztfTableBase::HasTotalRow;
  using ztfTableBase::SetPageMapper;
  using ztfTableBase::SetVisibleRect;
  using ztfTableBase::SumColumn;
};
struct Uses_ztfForm : ztfForm {
  using ztfForm::AsForm;
  using ztfForm::FindFieldNumber;
  using ztfForm::GetDefinition;
  using ztfForm::GetField;
  using ztfForm::GetFormSet;
  using ztfForm::GetRowCount;
  using ztfForm::GetTitleWithDescription;
  using ztfForm::Lock;
  using ztfForm::Unlock;
};
struct Uses_ztfFormSet : ztfFormSet {
  using ztfFormSet::FindForm;
  using ztfFormSet::GetFormDefinition;
};
struct Uses_ztfField : ztfField {
  using ztfField::FormatText;
  using ztfField::GetFlags;
  using ztfField::GetValue;
};
struct Uses_ztfObjectList : ztfObjectList {
  using ztfObjectList::AppendText;
  using ztfObjectList::Clone;
  using ztfObjectList::GetCount;
  using ztfObjectList::Prepend;
};
struct Uses_ztfTextLayout : ztfTextLayout {
  using ztfTextLayout::GetHeight;
  using ztfTextLayout::GetRun;
  using ztfTextLayout::GetRunCount;
  using ztfTextLayout::Measure;
  using ztfTextLayout::SetSource;
  using ztfTextLayout::SetWidth;
};
static_assert(std::is_base_of_v<ztfTextItemBase, ztfTextItem>);
struct Uses_zCalcQueue : zCalcQueue {
  using zCalcQueue::CountPending;
};
struct Uses_zflFormsPrintRequest : zflFormsPrintRequest {
  using zflFormsPrintRequest::Print;
  using zflFormsPrintRequest::Run;
};
static_assert(std::is_same_v<zflPrintRequest, zflFormsPrintRequest>);
static_assert(zflStatementSettings::kTypeId == 2016);
static_assert(std::is_default_constructible_v<zflPrintResult>);
static_assert(std::is_default_constructible_v<zflPrintValues>);
static_assert(std::has_virtual_destructor_v<zflFormListPrinterBase>);
constexpr auto kInstall = &zflSetFormListPrinterMaker;
}  // namespace printing_returnmodel

TEST(Consumers, PrintingUsesOfTheReturnModelAndEngineCompile) {
  EXPECT_NE(printing_returnmodel::kInstall, nullptr);
  EXPECT_EQ(zflPrintResult().status, zcalc::kNotPrinted);
}
