// An engine over a copy of the default library, the sample 1997 return's
// bytes, and a source return reading them through the default package.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsString.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "import/engine/zcvTransfer.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/memstream.h"
#include "tests/support/tempdir.h"

namespace enginetest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ztfEngineConfig config;
    config.folders = {copy.string()};
    config.buildFlag = 1;
    std::filesystem::copy(DEFAULT_LIBRARY, copy, std::filesystem::copy_options::recursive);
    zbsStatus status = 0;
    engine = std::make_unique<ztfEngine>(&status, config);
    ASSERT_EQ(status, 0);
    fed = engine->GetFormLibrary()->FindForm("FED");
    ASSERT_NE(fed, nullptr);
  }
  void TearDown() override {
    ret.reset();  // the engine deletes the returns it still lists
    engine.reset();
    std::filesystem::remove_all(copy);
  }

  // Reads the bytes' first form set through package 0; the set or null.
  zcvSourceFormSet* Read(const Bytes& bytes, zbsStatus* status) {
    stream = std::make_unique<testsupport::BinaryIn>(bytes);
    ret = std::make_unique<zcvSourceReturn>(status, engine.get(), fed, 0);
    if (*status != 0 || (*status = ret->Attach(stream.get())) != 0) return nullptr;
    ztfFormSetInfoList infos;
    const zbsStatus listed = ret->ReadFormSetInfos(&infos);
    return ret->ReadFormSet(status, listed == 0 ? infos.FindByName("FED97") : nullptr);
  }

  // The value of a source form's field as text ("" for none).
  static std::string Text(zcvSourceForm* form, const char* key, std::uint16_t row = 0) {
    const ztfField* cell = form != nullptr ? form->GetCell(form->FieldOfKey(zbsId8(key)), row) : nullptr;
    zbsString text;
    if (cell == nullptr || cell->GetValue().Format(text, 3) != 0 || text.GetText() == nullptr) return "";
    return text.GetText();
  }

  testsupport::TempDir temp;
  std::filesystem::path copy = std::filesystem::path(temp.path()) / "library";
  std::unique_ptr<ztfEngine> engine;
  zfdFormDefSet* fed = nullptr;
  std::unique_ptr<testsupport::BinaryIn> stream;
  std::unique_ptr<zcvSourceReturn> ret;
};

// A new return of this year's federal set with its Form 1040, and the
// values of its fields as text and flags.
class TargetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    zcvRegisterPersistentClasses();
    zbsStatus status = 0;
    target = new ztfTaxReturn(&status, engine.get());  // the engine owns it
    set = new ztfFormSet(&status, target, "FED");
    ASSERT_EQ(status, 0);
    f1040 = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8("F1040"), 0, 0));
    ASSERT_NE(f1040, nullptr);
  }

  std::uint16_t Field(ztfForm* form, const char* key) {
    zbsStatus status = 0;
    return form->FindFieldNumber(zbsId8(key), &status);
  }
  // Stores a text with the entry flags, as a user (flags 0) or a transfer.
  void Put(ztfForm* form, const char* key, const char* text, std::uint16_t flags, std::uint16_t row = 0) {
    const std::uint16_t field = Field(form, key);
    ASSERT_EQ(form->StoreValue(field, row, Cell(form, field, text), flags, nullptr, 0, 0xFFFE, 0), 0);
  }
  // A new cell of the field's type holding the text.
  static zfdValueCell* Cell(ztfForm* form, std::uint16_t field, const char* text) {
    zbsStatus status = 0;
    zfdValueCell* cell = AllocValueCell();
    cell->Init(form->GetFieldType(&status, field), 0, 0);
    zbsString parsed;
    EXPECT_EQ(parsed.SetText(text), 0);
    EXPECT_EQ(cell->ParseText(cell->GetType(), parsed, form->GetValueHeapIndex()), 0);
    return cell;
  }
  std::string Get(ztfForm* form, const char* key, std::uint16_t row = 0) {
    zbsStatus status = 0;
    const ztfField* entry = form->GetField(&status, Field(form, key), row, false);
    zbsString text;
    if (entry == nullptr || !entry->HasValue() || entry->GetValue().Format(text, 3) != 0) return "";
    return text.GetText() != nullptr ? text.GetText() : "";
  }
  std::uint16_t Flags(ztfForm* form, const char* key, std::uint16_t row = 0) {
    zbsStatus status = 0;
    const ztfField* entry = form->GetField(&status, Field(form, key), row, true);
    return entry != nullptr ? entry->GetFlags() : 0;
  }
  // Writes a text through the rules; *written as the rules answer.
  zbsStatus Transfer(ztfForm* form, const char* key, const char* text, bool update, std::uint16_t* written) {
    const std::uint16_t field = Field(form, key);
    zcvTransferState state;
    state.update = update;
    return zcvTransferField(written, form, field, 0, Cell(form, field, text), false, 0, true, state);
  }

  ztfTaxReturn* target = nullptr;
  ztfFormSet* set = nullptr;
  ztfForm* f1040 = nullptr;
};

}  // namespace enginetest
