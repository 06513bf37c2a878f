// Saved state read back from arbitrary bytes: stored memory streams, counted
// and short texts, name tables and script values must end with a status and
// never read outside what the stream delivered.
#include <cstddef>
#include <cstdint>

#include "calc/zCalcScriptValue.h"
#include "formlib/zfdValueCell.h"
#include "foundation/zbsString.h"
#include "returnmodel/io/countedtext.h"
#include "returnmodel/io/ztfMemoryStream.h"
#include "returnmodel/io/ztfNameTable.h"
#include "returnmodel/base/ztfStreamBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool heap = ((void)RegisterDefaultTextHeap(), true);
  (void)heap;
  const std::uint8_t selector = data[0];
  ztfMemoryStream source;
  zbsStatus st = 0;
  source.Write(&st, data + 1, static_cast<std::uint32_t>(size - 1));
  const std::uint32_t mode = (selector & 1) ? zbsStream::kBinary : zbsStream::kText;
  ztfMemoryStreamReader in(&st, &source, mode);
  st = 0;
  switch ((selector >> 1) % 5) {
    case 0: {
      ztfMemoryStream m;
      m.ReadFrom(&st, &in);
      break;
    }
    case 1: {
      zbsString text;
      ReadCountedText(&in, text);
      ReadShortText(&in, text);
      break;
    }
    case 2: {
      ztfStreamBuffer buffer(&st, &in, 64);
      buffer.ReadText(&st);
      buffer.ReadBlockText(&st);
      break;
    }
    case 3: {
      ztfNameTable table(nullptr);
      table.Read(&st, &in);
      std::uint16_t n = 0;
      st = 0;
      table.Find(&st, "A", &n);
      break;
    }
    default: {
      zCalcScriptValue value;
      value.ReadText(&st, &in);
      zCalcScriptValue copy(value);
      copy.IsEqual(value);
      break;
    }
  }
  return 0;
}
