// zflFormsPrintRequest: one print of a list of forms for the forms print job.
// It makes the print result and the statement settings, and runs the
// printing subsystem's form-list printer over them; the whole print (begin
// document, the copies, end or abort) happens while that printer is made.
//
// The printer lives with the printing code, above this library: it installs
// its maker here (zflSetFormListPrinterMaker). Without a maker nothing is
// printed and Run answers the print result's initial status (10262, not
// printed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "calc/status.h"
#include "foundation/status.h"

class zbsObArray;
class zflPrintTarget;


// Where the form-list printer leaves its outcome: the done flag, then the
// status.
struct zflPrintResult {
  std::uint16_t done = 0;
  std::uint16_t status = zcalc::kNotPrinted;
  ZBS_NODISCARD zbsStatus GetStatus() const { return status; }
};

// The settings of table continuation statements (type 2016): nine 16-bit
// members, then six spare bytes. The second member is the statements switch,
// the ninth the request value.
struct zflStatementSettings {
  static constexpr std::uint16_t kTypeId = 2016;
  std::uint16_t members[9] = {0, 1, 1, 0, 1, 0, 0, 1, 0};
  std::uint8_t spare[6] = {};
  std::uint16_t GetStatementsSwitch() const { return members[1]; }
  void SetStatementsSwitch(std::uint16_t value) { members[1] = value; }
  std::uint16_t GetRequestValue() const { return members[8]; }
  void SetRequestValue(std::uint16_t value) { members[8] = value; }
};

// The eight print values of a request, in the form-list printer's order.
struct zflPrintValues {
  std::uint16_t earlySteps = 0;   // enables the first two steps of a pass
  std::uint16_t lateSteps = 0;    // enables the last two
  std::uint16_t orderFlag = 0;    // non-zero first to last, 0 last to first
  std::int16_t copyCount = 0;
  std::string title;              // to the print target's begin-document
  std::int32_t documentValue = 0;
  std::uint16_t printer1 = 0;
  std::uint16_t printer2 = 0;
};

// A form-list printer: it prints while it is made and stores its final
// status in the print result; destroying it releases its page output.
class zflFormListPrinterBase {
 public:
  virtual ~zflFormListPrinterBase() = default;
};
using zflFormListPrinterMaker = std::function<std::unique_ptr<zflFormListPrinterBase>(
    zflPrintResult* result, zbsObArray* forms, zflPrintTarget* target, const zflPrintValues& values,
    const zflStatementSettings& settings)>;
// Installs the printing code's maker; answers the previous one.
zflFormListPrinterMaker zflSetFormListPrinterMaker(zflFormListPrinterMaker maker);

class zflFormsPrintRequest;
// The name the printing layer gives the request.
using zflPrintRequest = zflFormsPrintRequest;

class zflFormsPrintRequest {
 public:
  // A request over the print job's list, which it neither changes nor frees.
  explicit zflFormsPrintRequest(zbsObArray* forms) : m_forms(forms) {}
  virtual ~zflFormsPrintRequest() = default;

  // Prints the list once: answers the status the form-list printer stored in
  // the print result (10262 when no printer could be made).
  ZBS_NODISCARD zbsStatus Run(zflPrintTarget* target, const zflPrintValues& values, std::uint16_t statementsSwitch);
  ZBS_NODISCARD zbsStatus Print(zflPrintTarget* target, const zflPrintValues& values, std::uint16_t statementsSwitch) {
    return Run(target, values, statementsSwitch);
  }

  std::uint16_t GetRequestValue() const { return m_requestValue; }
  void SetRequestValue(std::uint16_t value) { m_requestValue = value; }

 private:
  zbsObArray* m_forms;
  std::uint16_t m_requestValue = 0;
};
