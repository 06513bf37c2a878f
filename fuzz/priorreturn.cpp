// Reads last year's return from arbitrary bytes the way a transfer does:
// the stored form-set list, then the form set into source forms through
// the default library's conversion package (zcvSourceReturn::ReadFormSet).
// Nothing may be read outside the input, nothing allocated beyond what the
// input's bytes bound, and detail forms may not nest without end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zbsCompressedBlock.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdValueCell.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/model/ztfEngine.h"
#include "tests/support/memstream.h"

namespace {

ztfEngine* OpenEngine() {
  namespace fs = std::filesystem;
  // The library is copied once: the engine writes its definition cache.
  const fs::path folder = fs::temp_directory_path() / ("calvarin-fuzz-priorreturn-" + std::to_string(::getpid()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  fs::copy(PRIORRETURN_LIBRARY, folder / "lib", fs::copy_options::recursive);
  ztfEngineConfig config;
  config.folders = {(folder / "lib").string()};
  config.buildFlag = 1;
  zbsStatus st = 0;
  auto* engine = new ztfEngine(&st, config);
  if (st != 0) std::abort();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = InitCompression() == 0 && RegisterDefaultTextHeap() == 0;
  static ztfEngine* engine = OpenEngine();
  static zfdFormDefBase* fed = engine->GetFormLibrary()->FindForm("FED");
  if (!ready || fed == nullptr) std::abort();
  testsupport::BinaryIn in(std::vector<std::uint8_t>(data, data + size));
  zbsStatus st = 0;
  zcvSourceReturn ret(&st, engine, fed, 0);
  if (st != 0) std::abort();
  if (ret.Attach(&in) != 0) return 0;
  ztfFormSetInfoList infos;
  const zbsStatus listed = ret.ReadFormSetInfos(&infos);
  zbsStatus read = 0;
  zcvSourceFormSet* set = ret.ReadFormSet(&read, listed == 0 && infos.GetCount() != 0 ? infos.GetAt(0) : nullptr);
  // What was read can be walked: every form's cells lie at positions of
  // its name entry.
  for (std::uint16_t n = 0; set != nullptr && n < set->GetFormCount(); ++n) {
    zcvSourceForm* form = set->GetSourceFormAt(n);
    for (std::uint16_t i = 0; i < form->GetCellCount(); ++i) {
      const ztfField* cell = form->GetCellAt(i);
      if (cell != nullptr && (form->GetNameEntry() == nullptr || cell->GetFieldNumber() > form->GetNameEntry()->fields.size()))
        std::abort();
    }
  }
  (void)ret.DetachFile(&st);  // attached above
  return 0;
}
