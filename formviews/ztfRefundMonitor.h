// The refund monitor of a return document (target "ztfRefundMonitor"): the
// refund or balance-due text of the current form set and the monitor's
// lines (total income, taxable income and the like), with their amounts
// right-aligned in one column. The form set's definition names the fields:
// the refund and balance-due references (blocks 4200 and 4205: form, field,
// label) and the monitor's line table (block 4220: label, form, field).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/zbsId8.h"
#include "shell/framework/zafNamedTarget.h"

class ztfDocument;
class ztfForm;
class ztfFormSetBase;
class zfdFieldRefBlock;

class ztfRefundMonitor : public zafNamedTarget {
 public:
  static constexpr const char* kName = "ztfRefundMonitor";
  // The amount prefix ("$").
  static constexpr std::uint16_t kPrefixText = 10580;
  enum class Kind { kNone, kRefund, kBalanceDue };

  explicit ztfRefundMonitor(ztfDocument* document);
  ~ztfRefundMonitor() override;

  // Takes the document's current form set and, for a new one, its
  // references; false when neither reference names the monitor's form.
  bool Prepare();
  // The label and the amount ("$1,234") of the refund, else of the balance
  // due, and which it is: 1, or 0 when there is nothing to show (the amount
  // is then empty).
  int GetRefundText(std::string* label, std::string* amount, Kind* kind = nullptr);
  // The monitor's lines, one a line, each amount ending in the same column:
  // 1, or 0 without lines.
  int GetMonitorText(std::string* text);

 private:
  // The monitor's form, found or made in the form set; null when it cannot
  // be had.
  ztfForm* GetMonitorForm();
  // The formatted value of the field of the form ("" when it has none);
  // whether the field exists.
  static bool FormatField(ztfForm* form, const zbsId8& field, std::string* text);
  void Drop();

  ztfDocument* m_document;
  std::string m_prefix;
  ztfFormSetBase* m_formSet = nullptr;
  zbsId8 m_formName;
  std::unique_ptr<zfdFieldRefBlock> m_refund;
  std::unique_ptr<zfdFieldRefBlock> m_balanceDue;
};

// The two questions asked through the active tax document's monitor; 0
// when there is no tax document or no monitor.
int GetRefundText(std::string* label, std::string* amount);
int GetMonitorText(std::string* text);
