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
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/model/ztfEngine.h"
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

}  // namespace enginetest
