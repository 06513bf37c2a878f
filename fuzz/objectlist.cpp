// Reads an object list from arbitrary text, then writes it back, composes
// its text and lays it out with a fixed-pitch device. The first input byte
// picks the layout width. Nothing may be read outside the input, the
// written list must read back to the same item count, and a layout must end
// with its runs inside what it reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "foundation/zbsStream.h"
#include "foundation/zbsString.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLayout.h"
#include "tests/support/memstream.h"

namespace {

class Grid : public ztfTextLayout {
 public:
  void Measure(const ztfTextRun& run, std::int32_t* width, std::int32_t* ascent, std::int32_t* height) override {
    *width = 7 * run.GetLength();
    *ascent = run.IsStyle1() ? 12 : 8;
    *height = run.IsStyle1() ? 16 : 12;
  }
  std::uint16_t Fit(const ztfTextRun& run, std::int32_t width) override {
    return static_cast<std::uint16_t>(std::min<std::int32_t>(run.GetLength(), width / 7));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t width = 1 + data[0] * 3;
  zbsStatus st = 0;
  testsupport::MemStream in(&st, zbsStream::kText | zbsStream::kInput, data + 1, size - 1);
  auto list = std::make_unique<ztfObjectList>();
  const zbsStatus read = list->ReadText(&in, nullptr);
  if (read == 0 || read == zbs::kEndOfFile) {
    testsupport::TextOut out;
    if (list->WriteText(&out) != 0) std::abort();
    ztfObjectList back;
    testsupport::TextIn again(out.Text());
    const zbsStatus reread = back.ReadText(&again, nullptr);
    if ((reread != 0 && reread != zbs::kEndOfFile) || back.GetCount() != list->GetCount()) std::abort();
  }
  zbsString text;
  (void)list->ComposeText(text);  // only that composing stays in bounds matters here
  Grid grid;
  zbsStatus laid = 0;
  grid.SetWidth(&laid, width);
  grid.SetSource(&laid, std::move(list));
  for (int i = 0; i < grid.GetRunCount(); ++i) {
    const ztfTextRun* run = grid.GetRun(i);
    if (run->GetStart() + run->GetLength() > static_cast<int>(run->GetText()->GetLength())) std::abort();
    if (run->GetY() >= grid.GetHeight()) std::abort();
  }
  return 0;
}
