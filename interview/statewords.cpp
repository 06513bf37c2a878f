/*
 * Reads and writes the numbers and header lines of saved interview state. A reader does nothing
 * once a status is set, otherwise gets its value and lets Finish either record a failure or skip
 * the rest of a text line, so several reads can be chained and the status checked once afterwards.
 * The number writers end the line in a text stream only; they return no status, so a caller has to
 * ask the stream.
 */
#include "interview/statewords.h"

#include <cstring>
#include <string>

#include "formlib/zfdFormLibrary.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfEngine.h"

namespace zin {

namespace {

// After a typed Get: the status to report when nothing was delivered, and
// the rest of a text line skipped when something was.
void Finish(zbsStatus* status, zbsStream* stream) {
  if (!stream->LastGetDelivered()) {
    *status = StreamFailure(stream);
    return;
  }
  if (stream->IsText()) stream->SkipLine();
}

void EndLine(zbsStream* stream) {
  if (stream->IsText()) stream->PutChar('\n');
}

}  // namespace

zbsStatus StreamFailure(const zbsStream* stream) {
  const zbsStatus failure = stream->GetStatus();
  // Neither 0 nor the end of data is passed on, so a caller that got no value cannot take the
  // answer for success.
  return failure != 0 && failure != zbs::kEndOfFile ? failure : zbs::kReadFailed;
}

std::uint16_t ReadStateWord(zbsStatus* status, zbsStream* stream) {
  std::uint16_t value = 0;
  if (*status != 0) return 0;
  stream->GetUShort(&value);
  Finish(status, stream);
  return *status == 0 ? value : 0;
}

std::int16_t ReadStateShort(zbsStatus* status, zbsStream* stream) {
  std::int16_t value = 0;
  if (*status != 0) return 0;
  stream->GetShort(&value);
  Finish(status, stream);
  return *status == 0 ? value : 0;
}

std::uint32_t ReadStateLong(zbsStatus* status, zbsStream* stream) {
  std::uint32_t value = 0;
  if (*status != 0) return 0;
  stream->GetULong(&value);
  Finish(status, stream);
  return *status == 0 ? value : 0;
}

void WriteStateWord(zbsStream* stream, std::uint16_t value) {
  stream->PutUShort(value);
  EndLine(stream);
}

void WriteStateShort(zbsStream* stream, std::int16_t value) {
  stream->PutShort(value);
  EndLine(stream);
}

void WriteStateLong(zbsStream* stream, std::uint32_t value) {
  stream->PutULong(value);
  EndLine(stream);
}

zbsStatus ReadHeaderLine(zbsStream* stream, const char* header, std::uint32_t limit) {
  std::string line(limit + 1, '\0');
  stream->ReadLine(line.data(), limit + 1);
  const zbsStatus status = stream->GetStatus();
  if (status != 0 && status != zbs::kEndOfFile) return status;
  // The string still has its full buffer size here, 21 characters for a limit of 20. The
  // comparison below includes the length, so the unused zeros must go first.
  line.resize(std::strlen(line.c_str()));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line == header ? 0 : ztf::kBadObjectTag;
}

void WriteHeaderLines(zbsStream* stream, const char* header, std::uint16_t version) {
  stream->PutText(header).PutChar('\n');
  stream->PutUShort(version).PutText(" [Version]\n");
}

std::uint32_t GetLibraryStamp() {
  const ztfEngine* engine = ztfEngine::GetEngine();
  const zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  return library != nullptr ? library->GetFormFileSum() : 0;
}

}  // namespace zin
