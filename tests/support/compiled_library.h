// A form library compiled from source text into a folder, and a forms engine
// opened over a folder with one return and its federal form set "FED".
// Shared by the test fixtures and the fuzz targets (no test framework here).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formlib/zfdValueCell.h"
#include "foundation/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tools/formlib/compile.h"

namespace testsupport {

// Compiles the source (named `name`) and writes the library into the folder,
// which is emptied first. An empty answer means success; otherwise the first
// compile or write error.
inline std::string CompileLibrary(const std::string& source, const std::filesystem::path& folder,
                                  const std::string& name = "library") {
  namespace fs = std::filesystem;
  const formlibtool::BuildResult built = formlibtool::BuildLibrary({{name, source}});
  if (!built.Ok()) return built.errors.empty() ? "the library did not compile" : built.errors.front().Format();
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder, error);
  if (error) return "cannot create " + folder.string();
  return formlibtool::WriteLibrary(built, folder.string());
}

// A forms engine over a library folder with one return and its "FED" form
// set; the engine owns the return, which owns the form set.
struct LibraryReturn {
  std::unique_ptr<ztfEngine> engine;
  ztfTaxReturn* ret = nullptr;
  ztfFormSet* set = nullptr;
};

// Opens the engine (building its caches) over the folder; `sharedData`
// names a shared-data file for it (empty: none). The first status that
// arises.
inline zbsStatus OpenLibraryReturn(const std::filesystem::path& folder, LibraryReturn* opened,
                                   const std::string& sharedData = "") {
  ztfEngineConfig config;
  config.folders = {folder.string()};
  config.buildFlag = 1;
  if (!sharedData.empty()) config.sharedDataPath = sharedData;
  zbsStatus st = 0;
  opened->engine = std::make_unique<ztfEngine>(&st, config);
  if (st != 0) return st;
  opened->ret = new ztfTaxReturn(&st, opened->engine.get());
  opened->set = new ztfFormSet(&st, opened->ret, "FED");
  return st;
}

// Stores a whole number or a text into a field of the form (its status);
// texts go to the default heap (RegisterDefaultTextHeap).
inline zbsStatus StoreNumber(ztfForm* form, std::uint16_t field, std::uint16_t row, std::int32_t value) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Init(zfd::kTypeInteger, static_cast<std::uint32_t>(value), 0);
  return form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
}
inline zbsStatus StoreText(ztfForm* form, std::uint16_t field, std::uint16_t row, const char* text,
                           std::uint8_t type = zfd::kTypeText) {
  zfdValueCell* cell = AllocValueCell();
  if (cell == nullptr) return zbs::kNoMemory;
  cell->Zero();
  const zbsStatus set = cell->SetText(type, text, 0, zfd::kDefaultHeap);
  if (set != 0) {
    cell->Release();
    FreeValueCell(cell);
    return set;
  }
  return form->StoreValue(field, row, cell, 0, nullptr, 0, 0xFFFF, 0xFF);
}

// Stores a text read as `type` into row 0 of a field of the form set's
// form (copy 0, made when the set has none yet); the first failing status.
inline zbsStatus StoreOnForm(ztfFormSet* set, const char* formName, const char* field, std::uint8_t type,
                             const char* text) {
  zbsStatus status = 0;
  ztfForm* form = ztfForm::AsForm(set->FindForm(zbsId8(formName), 0));
  if (form == nullptr) form = ztfForm::AsForm(set->CreateFormCopy(&status, zbsId8(formName), 0, 0));
  if (form == nullptr) return status != 0 ? status : zbs::kRecordNotFound;
  const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
  if (number == 0) return status != 0 ? status : zbs::kRecordNotFound;
  return StoreText(form, number, 0, text, type);
}

}  // namespace testsupport
