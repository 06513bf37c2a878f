// What the interview screens use of the form views and field editing below
// them. Each name must stay declared where the interview looks for it: a
// missing or renamed one fails to compile. Names as this code base has
// them: the refund monitor's texts are GetRefundText and GetMonitorText of
// the "ztfRefundMonitor" target; the base of the field edit windows is
// zweEntryEdit (SetText, IsModified, ShowEntryError for the entry errors);
// a form view goes to a field with SelectFieldAt; the review list walks
// with NextNode and PreviousNode and prints a review item's choice through
// RunPrintReview (dialogs 11102 and 11103).
#include <gtest/gtest.h>

#include <type_traits>

#include "formviews/ztfDocument.h"
#include "formviews/ztfDocumentTargets.h"
#include "formviews/ztfRefundMonitor.h"
#include "formviews/zfmFormCommands.h"
#include "formviews/zweEditControl.h"
#include "formviews/zweFormEditor.h"
#include "formviews/zweFormSelectDialog.h"
#include "formviews/zweFormView.h"
#include "formviews/zweReviewList.h"
#include "formviews/zweSupportingDetailsDialog.h"
#include "printing/jobs/zflFormsPrintJob.h"
#include "shell/app/ztfEngineCallbacks.h"
#include "shell/app/ztfIdleCalc.h"

namespace formviews_consumers {

template <auto F>
constexpr bool kDeclared = std::is_member_function_pointer_v<decltype(F)> || std::is_function_v<std::remove_pointer_t<decltype(F)>>;

// The calculation wait and the idle step.
static_assert(kDeclared<&CalcBusyWait>);
static_assert(kDeclared<&CalcRunPending>);
static_assert(kDeclared<&CalcIsIdle>);
// The refund monitor's texts and the tax summary window.
static_assert(kDeclared<&ztfRefundMonitor::GetRefundText>);
static_assert(kDeclared<&ztfRefundMonitor::GetMonitorText>);
static_assert(kDeclared<&ShowTaxSummary>);
// The tax document.
static_assert(kDeclared<&ztfDocument::GetFormSet>);
static_assert(kDeclared<&ztfDocument::IsFederalReturn>);
static_assert(kDeclared<&ztfDocument::CollectFormSetDefinitions>);
static_assert(kDeclared<&ztfDocument::GetMainForm>);
static_assert(kDeclared<&ztfDocument::GetActiveForm>);
// Form commands: removing a form, itemizing a field.
static_assert(kDeclared<&zfmRemoveForm::ConfirmRemove>);
static_assert(std::is_base_of_v<zafNamedTarget, zfmEditItemization>);
// Field editing and the form views.
static_assert(kDeclared<&zweEntryEdit::SetText>);
static_assert(kDeclared<&zweEntryEdit::IsModified>);
static_assert(kDeclared<&zweEntryEdit::ShowEntryError>);
static_assert(std::is_base_of_v<zweEntryEdit, zweEditControl>);
static_assert(kDeclared<&zweFormView::SelectFieldAt>);
static_assert(std::is_class_v<zweFormEditor>);
static_assert(std::is_class_v<zweDocumentFormList>);
static_assert(std::is_class_v<zweSupportingDetailsDialog>);
// The review list and its print choice.
static_assert(kDeclared<&zweReviewList::NextNode>);
static_assert(kDeclared<&zweReviewList::PreviousNode>);
static_assert(kDeclared<&zweReviewList::RunPrintReview>);
static_assert(kZwePrintReviewTip == 11102 && kZwePrintReviewScreen == 11103);
// The document's printer device.
static_assert(std::is_base_of_v<zflPrinterDevice, zflDocumentPrinterDevice>);

}  // namespace formviews_consumers
