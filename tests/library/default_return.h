// A return over a copy of the default form library, with a calculation
// queue listening to it and a list of the review diagnostics its formulas
// record; forms and fields are named as the library names them, and a
// return can be written as a short description:
//
//   "F1040.FS=1 F1040.L6A=1 W2#1.BOX1=30000 W2#2.BOX1=100 F1040.DEPNAME[1]=Ann"
//
// FORM#COPY names a copy of a multi-copy form (copy 0, a single form, when
// left out), [ROW] a table row; a value that is not a number is stored as a
// text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc/zCalcQueue.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/library_return.h"

// Keeps the diagnostics of the items as they stand after the last run.
class DiagnosticList : public zCalcDiagnosticsSink {
 public:
  void DropEntries(std::uint16_t item, ztfFormBase* form, void*) override {
    std::erase_if(entries, [&](const zCalcDiagnostic& d) { return d.item == item && d.form == form; });
  }
  void RunEnded() override {}
  zbsStatus Add(const zCalcDiagnostic& diagnostic) override {
    entries.push_back(diagnostic);
    return 0;
  }
  void DropForm(ztfFormBase* form) override {
    std::erase_if(entries, [&](const zCalcDiagnostic& d) { return d.form == form; });
  }
  std::vector<zCalcDiagnostic> entries;
};

class DefaultReturnTest : public LibraryReturnTest {
 protected:
  // One place of a description: form, copy, field and row.
  struct Place {
    std::string form;
    std::uint16_t copy = 0;
    std::string field;
    std::uint16_t row = 0;
  };

  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(DEFAULT_LIBRARY, "deflib"));
    zbsStatus st = 0;
    queue = std::make_unique<zCalcQueue>(&st, engine.get());
    ASSERT_EQ(st, 0);
    queue->SetDiagnostics(&diagnostics);
    ASSERT_EQ(queue->Listen(engine.get()), 0);
  }
  void TearDown() override {
    queue.reset();
    LibraryReturnTest::TearDown();
  }

  // The copy, made when the return has none yet.
  ztfForm* Form(const std::string& name, std::uint16_t copy) {
    const auto key = std::make_pair(name, copy);
    auto found = forms.find(key);
    if (found != forms.end()) return found->second;
    zbsStatus st = 0;
    // A copy the formulas made (a required schedule) is taken as it is.
    ztfForm* form = ztfForm::AsForm(set->FindForm(zbsId8(name.c_str()), copy));
    if (form == nullptr) form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8(name.c_str()), copy, 0));
    EXPECT_EQ(st, 0) << name << "#" << copy;
    if (form != nullptr) forms[key] = form;
    return form;
  }
  std::uint16_t Field(ztfForm* form, const std::string& name) {
    zbsStatus st = 0;
    const std::uint16_t number = form->FindFieldNumber(zbsId8(name.c_str()), &st);
    EXPECT_NE(number, 0) << "no field " << name;
    return number;
  }

  static Place ParsePlace(const std::string& text) {
    Place place;
    const std::size_t dot = text.find('.');
    std::string form = text.substr(0, dot);
    std::string field = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (const std::size_t hash = form.find('#'); hash != std::string::npos) {
      place.copy = static_cast<std::uint16_t>(std::atoi(form.c_str() + hash + 1));
      form.resize(hash);
    }
    if (const std::size_t bracket = field.find('['); bracket != std::string::npos) {
      place.row = static_cast<std::uint16_t>(std::atoi(field.c_str() + bracket + 1));
      field.resize(bracket);
    }
    place.form = form;
    place.field = field;
    return place;
  }
  static bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    const std::size_t start = text[0] == '-' ? 1 : 0;
    return start < text.size() &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  // Stores a number, a text, or (with override) a number that the
  // formulas may not replace.
  void Store(const Place& place, const std::string& value, bool override = false) {
    ztfForm* form = Form(place.form, place.copy);
    ASSERT_NE(form, nullptr);
    const std::uint16_t field = Field(form, place.field);
    zbsStatus st = 0;
    const std::uint8_t type = form->GetFieldType(&st, field);
    zfdValueCell* cell = AllocValueCell();
    if (type == zfd::kTypeText || type == zfd::kTypeSsn || type == zfd::kTypeEin) {
      cell->Zero();
      ASSERT_EQ(cell->SetText(type, value.c_str(), 0, zfd::kDefaultHeap), 0) << value;
    } else {
      ASSERT_TRUE(IsNumber(value)) << place.field << "=" << value;
      cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(std::atoi(value.c_str())), 0);
    }
    ASSERT_EQ(form->StoreValue(field, place.row, cell, override ? ztfEntryFlag::kOverride : 0, nullptr, 0, 0xFFFF, 0xFF),
              0)
        << place.form << "." << place.field;
  }
  // Stores every FORM.FIELD=VALUE of a description.
  void Enter(const std::string& description) {
    std::istringstream words(description);
    std::string word;
    while (words >> word) {
      const std::size_t equals = word.find('=');
      ASSERT_NE(equals, std::string::npos) << word;
      ASSERT_NO_FATAL_FAILURE(Store(ParsePlace(word.substr(0, equals)), word.substr(equals + 1)));
    }
  }
  // The field's whole-number value; none when it holds no value.
  std::optional<std::int64_t> Get(const Place& place) {
    ztfForm* form = Form(place.form, place.copy);
    if (form == nullptr) return std::nullopt;
    zbsStatus st = 0;
    const ztfField* entry = form->GetField(&st, Field(form, place.field), place.row, false);
    if (entry == nullptr || !entry->HasValue()) return std::nullopt;
    return static_cast<std::int32_t>(entry->GetValue().GetPayload());
  }
  std::optional<std::int64_t> Get(const std::string& place) { return Get(ParsePlace(place)); }
  // Checks every FORM.FIELD=VALUE of a description ("none": no value).
  void Expect(const std::string& description) {
    std::istringstream words(description);
    std::string word;
    while (words >> word) {
      const std::size_t equals = word.find('=');
      ASSERT_NE(equals, std::string::npos) << word;
      const std::string value = word.substr(equals + 1);
      const std::optional<std::int64_t> actual = Get(word.substr(0, equals));
      if (value == "none") {
        EXPECT_FALSE(actual.has_value()) << word << " holds " << actual.value_or(0);
      } else {
        EXPECT_EQ(actual, std::optional<std::int64_t>(std::atoll(value.c_str()))) << word;
      }
    }
  }

  // Steps the queue the way the idle loop does until nothing is pending.
  zbsStatus Drain() {
    int n = 0;
    zbsStatus last = 0;
    while (queue->CountPending(nullptr) != 0 && n < 1000000) {
      ztfFormBase* done = nullptr;
      const zbsStatus status = queue->Calculate(&done, 0, 0);
      if (status != 0) last = status;
      ++n;
    }
    return last;
  }

  // The codes of the diagnostics recorded on a field of a form copy.
  std::vector<std::uint16_t> Diagnostics(const std::string& place) {
    const Place p = ParsePlace(place);
    ztfForm* form = Form(p.form, p.copy);
    const std::uint16_t field = Field(form, p.field);
    std::vector<std::uint16_t> codes;
    for (const zCalcDiagnostic& d : diagnostics.entries) {
      if (d.form == form && d.field == field && d.row == p.row) codes.push_back(d.code);
    }
    return codes;
  }

  std::unique_ptr<zCalcQueue> queue;
  DiagnosticList diagnostics;
  std::map<std::pair<std::string, std::uint16_t>, ztfForm*> forms;
};
