/*
 * Answers two questions about a tax document's current form set: the refund or balance due as a
 * label and an amount, and the monitor's table as lines of text. Both rely on Prepare, which
 * follows the document's form set and reloads the cached references when that set changes. Values
 * are read through FormatField from forms that are created in the form set when absent, so merely
 * asking can add forms to the return.
 */
#include "formviews/ztfRefundMonitor.h"

#include <algorithm>
#include <vector>

#include "formlib/zfdFieldRefBlock.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdPlannerFormsBlock.h"
#include "formlib/zfdTableBlock.h"
#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsList.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "shell/framework/zafApp.h"
#include "shell/framework/zafResString.h"

namespace {

constexpr std::uint16_t kMonitorLines = 4220;
// The amounts of the monitor's lines end this many columns after the
// longest label.
constexpr std::size_t kAmountColumns = 10;

// Creates the form only when the lookup by name finds nothing, which needs a real ztfFormSet. For
// another kind of form set, a blank name or a failed creation the answer is null, which
// FormatField accepts.
ztfForm* FindOrMakeForm(ztfFormSetBase* formSet, const zbsId8& name) {
  if (formSet == nullptr || name.IsBlank()) return nullptr;
  if (ztfFormSetMember* found = formSet->FindFormByName(name)) return ztfForm::AsForm(found);
  auto* set = dynamic_cast<ztfFormSet*>(formSet);
  if (set == nullptr) return nullptr;
  zbsStatus status = 0;
  ztfFormSetMember* made = set->CreateFormCopy(&status, name, 0, 0);
  return status == 0 ? ztfForm::AsForm(made) : nullptr;
}

}  // namespace

ztfRefundMonitor::ztfRefundMonitor(ztfDocument* document) : zafNamedTarget(kName), m_document(document) {
  zbsStatus status = 0;
  zafResString prefix(&status, kPrefixText);
  m_prefix = status == 0 ? prefix.GetText() : "$";
}

ztfRefundMonitor::~ztfRefundMonitor() = default;

void ztfRefundMonitor::Drop() {
  m_refund.reset();
  m_balanceDue.reset();
  m_formName = zbsId8();
}

bool ztfRefundMonitor::Prepare() {
  ztfFormSetBase* formSet = m_document != nullptr ? m_document->GetFormSet() : nullptr;
  if (formSet != m_formSet) {
    Drop();
    m_formSet = formSet;
  }
  if (m_formSet == nullptr || m_formSet->GetFormDefinition() == nullptr) return false;
  if (m_refund == nullptr) {
    zbsStatus status = 0;
    zfdFormDefSet* definition = m_formSet->GetFormDefinition();
    // Both blocks are built as locals and moved into the members only when everything worked. A
    // failure therefore leaves m_refund null, and the next call tries again.
    auto refund = zbs::New<zfdFieldRefBlock>(&status, definition, zfdFieldRefBlock::kRefund);
    auto balanceDue = zbs::New<zfdFieldRefBlock>(&status, definition, zfdFieldRefBlock::kBalanceDue);
    if (status != 0) return false;
    zbsId8 name;
    // One reference is enough: the balance due is asked only when the refund gives no form name,
    // and both amounts are later read from the one form in m_formName.
    if (refund->GetFirstKey(&name) != 0 && balanceDue->GetFirstKey(&name) != 0) return false;
    m_refund = std::move(refund);
    m_balanceDue = std::move(balanceDue);
    m_formName = name;
  }
  return !m_formName.IsBlank();
}

ztfForm* ztfRefundMonitor::GetMonitorForm() { return FindOrMakeForm(m_formSet, m_formName); }

// Reads the field under a form lock, so every path after a successful Lock has to reach Unlock.
// The text is written only when formatting succeeds, which lets callers preset a default; the
// result says just that the field exists.
bool ztfRefundMonitor::FormatField(ztfForm* form, const zbsId8& field, std::string* text) {
  if (form == nullptr || form->Lock() != 0) return false;
  zbsStatus status = 0;
  ztfField* entry = form->FindField(&status, field, 0, false);
  zbsString formatted;
  const bool found = entry != nullptr && status == 0;
  if (found && entry->FormatText(form, formatted, 1) == 0) *text = formatted.GetText();
  (void)form->Unlock();  // giving back a held lock cannot fail
  return found;
}

int ztfRefundMonitor::GetRefundText(std::string* label, std::string* amount, Kind* kind) {
  label->clear();
  amount->clear();
  if (kind != nullptr) *kind = Kind::kNone;
  if (!Prepare()) return 0;
  ztfForm* form = GetMonitorForm();
  if (form == nullptr) return 0;
  std::string value = "0";
  Kind found = Kind::kRefund;
  zbsId8 field;
  // A refund field that exists is used whatever its value. Only a missing key or field, or a form
  // that cannot be locked, leads on to the balance due, with the value still at "0".
  if (m_refund->GetSecondKey(&field) != 0 || !FormatField(form, field, &value)) {
    if (m_balanceDue->GetSecondKey(&field) != 0) return 0;
    (void)FormatField(form, field, &value);  // a missing field leaves "0"
    found = Kind::kBalanceDue;
  }
  if (!value.empty()) value = m_prefix + value;
  if (!value.empty() && value.back() == '.') value.pop_back();
  *amount = value;
  zbsString text;
  zfdFieldRefBlock* source = found == Kind::kRefund ? m_refund.get() : m_balanceDue.get();
  if (source->GetText(text) == 0) *label = text.GetText();
  if (kind != nullptr) *kind = found;
  return 1;
}

int ztfRefundMonitor::GetMonitorText(std::string* text) {
  text->clear();
  if (!Prepare()) return 0;
  zfdTableBlock block(m_formSet->GetFormDefinition(), kMonitorLines, 0, false, false);
  zbsList entries;
  const zbsStatus collected = block.CollectEntries(entries);
  struct Line {
    std::string label;
    std::string amount;
  };
  std::vector<Line> lines;
  std::size_t longest = 0;
  for (std::uint16_t i = 0; collected == 0 && i < entries.GetCount(); ++i) {
    const auto* entry = static_cast<const zfdTableEntry*>(entries.GetAt(i));
    Line line;
    line.label = entry->GetText().GetText();
    longest = std::max(longest, line.label.size());
    if (line.label.empty()) continue;
    std::string value = "0";
    if (!FormatField(FindOrMakeForm(m_formSet, entry->GetFirstKey()), entry->GetSecondKey(), &value) || value.empty())
      value = "0";
    // Cents are cut off, not rounded: "1,234.56" gives "$1,234". Without a point, substr keeps the
    // whole value.
    line.amount = m_prefix + value.substr(0, value.find('.'));
    lines.push_back(std::move(line));
  }
  entries.DeleteAll();
  if (lines.empty()) return 0;
  for (const Line& line : lines) {
    if (!text->empty()) *text += '\n';
    // With a longest label of 20 the width is 30: a label of 12 and "$1,234" use 18, so 12 spaces
    // go between them.
    const std::size_t width = longest + kAmountColumns;
    *text += line.label;
    const std::size_t used = line.label.size() + line.amount.size();
    // The test keeps the unsigned subtraction from wrapping when an amount is too long; such a
    // line runs past the column.
    if (used < width) text->append(width - used, ' ');
    *text += line.amount;
  }
  return 1;
}

namespace {
ztfRefundMonitor* ActiveMonitor() {
  zafApp* app = GetAppObject();
  auto* document = app != nullptr ? dynamic_cast<ztfDocument*>(app->GetActiveDocument()) : nullptr;
  if (document == nullptr) return nullptr;
  return dynamic_cast<ztfRefundMonitor*>(document->GetTargets()->FindTarget(ztfRefundMonitor::kName));
}
}  // namespace

int GetRefundText(std::string* label, std::string* amount) {
  ztfRefundMonitor* monitor = ActiveMonitor();
  return monitor != nullptr ? monitor->GetRefundText(label, amount) : 0;
}

int GetMonitorText(std::string* text) {
  ztfRefundMonitor* monitor = ActiveMonitor();
  return monitor != nullptr ? monitor->GetMonitorText(text) : 0;
}
