// The refund monitor: the refund or the balance due of the current form
// set, and the monitor's lines with their amounts in one column.
#include "formviews/ztfRefundMonitor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/formviews/document_fixture.h"
#include "tests/support/compiled_library.h"

namespace {

// FED names a refund and a balance due on MAIN and three monitor lines
// (the last of a field the form does not have); ST has only a balance due.
std::string MonitorLibrary() {
  return "file \"FED/MON.FL1\"\n"
         "  group\n    formset FED\n      number 1\n      message \"Federal\"\n      flags 0x10000\n    end\n"
         "    block 7000 texts\n      \"MAIN\"\n    end\n"
         "    block 4200 data ckey MAIN ckey REF text \"Refund\"\n"
         "    block 4205 data ckey MAIN ckey OWE text \"Amount you owe\"\n"
         "    block 4220 table kind 0\n"
         "      record text \"Income\" ckey MAIN ckey INC\n"
         "      record text \"Adjusted gross income\" ckey MAIN ckey AGI\n"
         "      record text \"Other\" ckey MAIN ckey NOPE\n"
         "    end\n  end\n"
         "  group\n    formset ST\n      number 2\n      message \"State\"\n      flags 0x20000\n    end\n"
         "    block 4205 data ckey SMAIN ckey DUE text \"State tax due\"\n  end\n"
         "  group\n    form MAIN\n      set FED 1\n      number 1\n      title \"Main form\"\n    end\n"
         "    block 1900 fields\n      field REF type 10\n      field OWE type 10\n      field INC type 10\n"
         "      field AGI type 10\n    end\n  end\n"
         "  group\n    form SMAIN\n      set ST 1\n      number 1\n      title \"State main\"\n    end\n"
         "    block 1900 fields\n      field DUE type 10\n    end\n  end\n"
         "end\n";
}

class RefundMonitorTest : public DocumentTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DocumentTest::SetUp());
    ASSERT_EQ(testsupport::CompileLibrary(MonitorLibrary(), root / "monitor", "mon"), "");
    ASSERT_NO_FATAL_FAILURE(OpenEngine("monitor"));
  }
  ztfForm* Form(ztfDocument* document, const char* name) {
    zbsStatus status = 0;
    auto* set = static_cast<ztfFormSet*>(document->GetFormSet());
    if (ztfFormSetMember* found = set->FindFormByName(zbsId8(name))) return ztfForm::AsForm(found);
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(name), 0, 0));
    EXPECT_EQ(status, 0);
    return form;
  }
  void Store(ztfForm* form, const char* field, std::int32_t value) {
    zbsStatus status = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
    ASSERT_EQ(status, 0) << field;
    ASSERT_EQ(testsupport::StoreNumber(form, number, 0, value), 0) << field;
  }
};

TEST_F(RefundMonitorTest, ShowsTheRefundElseTheBalanceDue) {
  struct Case {
    const char* set;
    std::vector<std::pair<const char*, std::int32_t>> values;
    const char* label;
    const char* amount;
    ztfRefundMonitor::Kind kind;
  };
  const Case cases[] = {
      {"FED", {{"REF", 1234}}, "Refund", "$1,234", ztfRefundMonitor::Kind::kRefund},
      {"FED", {{"OWE", 500}}, "Amount you owe", "$500", ztfRefundMonitor::Kind::kBalanceDue},
      {"FED", {}, "Amount you owe", "$0", ztfRefundMonitor::Kind::kBalanceDue},
      // Without a refund reference the balance due is shown.
      {"ST", {{"DUE", 75}}, "State tax due", "$75", ztfRefundMonitor::Kind::kBalanceDue},
  };
  for (const Case& c : cases) {
    auto document = NewDocument(c.set);
    ztfForm* form = Form(document.get(), std::string(c.set) == "ST" ? "SMAIN" : "MAIN");
    for (const auto& [field, value] : c.values) Store(form, field, value);
    ztfRefundMonitor monitor(document.get());
    std::string label;
    std::string amount;
    ztfRefundMonitor::Kind kind = ztfRefundMonitor::Kind::kNone;
    EXPECT_EQ(monitor.GetRefundText(&label, &amount, &kind), 1) << c.label;
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(amount, c.amount) << c.label;
    EXPECT_EQ(kind, c.kind) << c.label;
  }
}

// Labels of different lengths: every amount ends in the column ten after
// the longest label; a field the form lacks shows "$0".
TEST_F(RefundMonitorTest, MonitorLinesEndInOneColumn) {
  auto document = NewDocument("FED");
  ztfForm* form = Form(document.get(), "MAIN");
  Store(form, "INC", 52000);
  Store(form, "AGI", 7);
  ztfRefundMonitor monitor(document.get());
  std::string text;
  ASSERT_EQ(monitor.GetMonitorText(&text), 1);
  // The longest label has 21 characters: every line is 31 long.
  EXPECT_EQ(text, "Income" + std::string(18, ' ') + "$52,000\n" + "Adjusted gross income" + std::string(8, ' ') +
                      "$7\n" + "Other" + std::string(24, ' ') + "$0");

  // A form set without lines has no monitor text.
  auto state = NewDocument("ST");
  ztfRefundMonitor stateMonitor(state.get());
  EXPECT_EQ(stateMonitor.GetMonitorText(&text), 0);
  EXPECT_EQ(text, "");
}

}  // namespace
