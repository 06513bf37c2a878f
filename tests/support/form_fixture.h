// The fixture of the form tests: a return of the forms engine over the
// model_forms library with its federal form set, helpers that make forms and
// store values, an event recorder, and text-mode streams over memory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsStream.h"
#include "tests/support/memstream.h"
#include "tests/support/library_return.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace formtest {

namespace fs = std::filesystem;

// Field numbers of the fixture's forms.
namespace mainf {
// These numbers are what the helpers below hand to GetField and StoreValue, so they have to agree
// with the forms compiled into the library. Number 5 has no name here: kC1 is 4 and kC3 is 6.
constexpr std::uint16_t kName = 1, kAmt = 2, kG1 = 3, kC1 = 4, kC3 = 6, kG2 = 7, kK1 = 8, kK2 = 9,
                        kK3 = 10, kD1 = 11, kD2 = 12, kPor = 13, kRef = 14;
// Counts tables, not fields, so it may share the value 1 with kName; compare it with Heard::table,
// not Heard::field.
constexpr std::uint16_t kDeps = 1;  // table index
}  // namespace mainf
constexpr std::uint16_t kCopyName = 1;
constexpr std::uint16_t kKidAmount = 2;
constexpr std::uint16_t kTitleField = 1;

// Records the events heard at a hub.
struct Recorder : ztfEventListener {
  // The values are copied out of the event, so they stay readable after OnEvent returns. The form
  // is kept as a bare pointer and does not keep the form alive.
  struct Heard {
    std::uint16_t kind;
    ztfFormNode* form;
    std::uint16_t table, field, row;
  };
  // Appends in order of arrival, so Kinds() gives the sequence in which the events were heard.
  zbsStatus OnEvent(ztfChangeEvent* event) override {
    heard.push_back({event->GetKind(), event->GetForm(), event->GetTableIndex(), event->GetFieldNumber(),
                     event->GetRow()});
    return 0;
  }
  std::vector<std::uint16_t> Kinds() const {
    std::vector<std::uint16_t> kinds;
    for (const Heard& h : heard) kinds.push_back(h.kind);
    return kinds;
  }
  int Count(std::uint16_t kind) const {
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.kind == kind; }));
  }
  std::vector<Heard> heard;
};

class FormTest : public LibraryReturnTest {
 protected:
  // The last argument gives the engine a SHARED.DAT inside the copied folder. A fatal failure in
  // OpenReturn only leaves OpenReturn, so an override that goes on after this call should check
  // HasFatalFailure() first.
  void SetUp() override {
    OpenReturn(MODEL_FORMS_LIBRARY, "forms", true);
  }

  // A test of a refused copy passes the status it expects. A mismatch is recorded but does not
  // stop the test, and the form is returned either way.
  ztfForm* Make(const char* name, std::uint16_t copy, zbsStatus expect = 0) {
    zbsStatus st = 0;
    ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name), copy, 0));
    EXPECT_EQ(st, expect) << name << " copy " << copy;
    return form;
  }
  ztfForm* Child(ztfForm* parent, const char* name, std::uint16_t copy, std::uint16_t field = 0,
                 std::uint16_t row = 0) {
    zbsStatus st = 0;
    ztfForm* form = parent->CreateChildForm(&st, zbsId8(name), copy, field, row);
    EXPECT_EQ(st, 0) << name;
    return form;
  }
  // Keeps the order of the form list, so a test can check where a copy was placed as well as that
  // it exists.
  std::vector<std::uint16_t> Copies(const char* name) {
    std::vector<std::uint16_t> copies;
    for (ztfFormSetMember* form : set->GetFormList()) {
      if (form->GetNameKey() == zbsId8(name)) copies.push_back(form->GetCopyNumber());
    }
    return copies;
  }
  static std::vector<std::uint16_t> ChildCopies(ztfForm* parent) {
    std::vector<std::uint16_t> copies;
    for (std::uint16_t i = 0; i < parent->GetChildCount(); ++i) copies.push_back(parent->GetChildAt(i)->GetCopyNumber());
    return copies;
  }
  static std::string Title(ztfFormBase* form, bool shortTitle = false) {
    zbsString text;
    form->GetTitle(text, shortTitle, true);
    return text.GetText() ? text.GetText() : "";
  }
  static std::string Text(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    ztfField* entry = form->GetField(&st, field, row, false);
    if (entry == nullptr) return "<none>";
    zbsString text;
    (void)entry->GetValue().FormatText(text, 1, 0);
    return text.GetText() ? text.GetText() : "";
  }
  // The value goes in as raw 32 bits, so a negative integer is passed in two's complement: -5 as
  // 0xFFFFFFFB. The cell flags go both into the cell and to StoreValue.
  static zbsStatus StoreNumber(ztfForm* form, std::uint16_t field, std::uint16_t row, std::uint8_t type,
                               std::uint32_t value, std::uint8_t cellFlags = 0, std::uint16_t entryFlags = 0) {
    zfdValueCell* cell = AllocValueCell();
    cell->Init(type, value, cellFlags);
    return form->StoreValue(field, row, cell, entryFlags, nullptr, cellFlags, 0xFFFF, 0xFF);
  }
  // A null cell stands for no value.
  static zbsStatus Clear(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    return form->StoreValue(field, row, nullptr, 0, nullptr, 0, 0xFFFF, 0xFF);
  }
  // Gives 0 for a missing entry as well as for a stored zero; Text() tells the two apart.
  static std::uint32_t Payload(ztfForm* form, std::uint16_t field, std::uint16_t row = 0) {
    zbsStatus st = 0;
    ztfField* entry = form->GetField(&st, field, row, false);
    return entry != nullptr ? entry->GetValue().GetPayload() : 0;
  }
};

// Text-mode streams over a string.
using TextOut = testsupport::TextOut;
using TextIn = testsupport::TextIn;

}  // namespace formtest
