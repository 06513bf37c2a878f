// Loads a whole return file from arbitrary bytes the way the shell opens a
// return: header and return objects, the list of stored form sets, then
// each form set, over a small compiled form library, with the calculation
// queue listening as it does in the program. Nothing may be read outside the
// input or written outside memory (a text stored in a form's heap as read),
// and a return that loaded a form set must save again.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/zCalcQueue.h"
#include "foundation/zbsCompressedBlock.h"
#include "foundation/zbsStream.h"
#include "formlib/zfdTextHeap.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// A seekable stream over bytes: the input when reading, a growing buffer
// when writing.
class Bytes : public zbsStream {
 public:
  Bytes(zbsStatus* st, const std::uint8_t* data, std::size_t size)
      : zbsStream(st, kBinary | kInput), m_bytes(data, data + size) {
    Refill();
  }
  explicit Bytes(zbsStatus* st) : zbsStream(st, kBinary | kOutput) {}
  ~Bytes() override {
    if (IsOutput()) WriteBufferOut();
  }
  zbsStatus Seek(std::int32_t offset) override {
    if (IsOutput()) WriteBufferOut();
    if (offset < 0 || (IsInput() && static_cast<std::size_t>(offset) > m_bytes.size())) return zbs::kSeekFailed;
    m_at = static_cast<std::size_t>(offset);
    if (GetStatus() == zbs::kEndOfFile) SetStatus(0);
    ResetBuffer();
    if (IsInput() && GetStatus() == 0) Refill();
    return 0;
  }
  std::int32_t Tell() override {
    return static_cast<std::int32_t>(IsInput() ? m_at - valid() + position() : m_at + position());
  }
  std::uint32_t ReadDevice(std::uint8_t* buffer, std::uint32_t length) override {
    const std::size_t n = std::min<std::size_t>(length, m_bytes.size() - m_at);
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_at, n);
    m_at += n;
    return static_cast<std::uint32_t>(n);
  }
  zbsStatus WriteDevice(const std::uint8_t* data, std::uint32_t length) override {
    if (m_at + length > m_bytes.size()) m_bytes.resize(m_at + length);
    std::memcpy(m_bytes.data() + m_at, data, length);
    m_at += length;
    return 0;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
  std::size_t m_at = 0;

 public:
  // The bytes written so far (an output stream's, once flushed).
  const std::vector<std::uint8_t>& Data() {
    WriteBufferOut();
    return m_bytes;
  }
};

ztfEngine* OpenEngine() {
  namespace fs = std::filesystem;
  // The library is copied once: the engine writes its definition cache.
  const fs::path folder = fs::temp_directory_path() / ("calvarin-fuzz-returnfile-" + std::to_string(::getpid()));
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  fs::copy(RETURNFILE_LIBRARY, folder / "lib", fs::copy_options::recursive);
  ztfEngineConfig config;
  config.folders = {(folder / "lib").string()};
  config.buildFlag = 1;
  config.sharedDataPath = (folder / "SHARED.DAT").string();
  zbsStatus st = 0;
  auto* engine = new ztfEngine(&st, config);
  if (st != 0) std::abort();
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = InitCompression() == 0;
  static ztfEngine* engine = OpenEngine();
  static zCalcQueue* queue = [] {
    zbsStatus made = 0;
    auto* listening = new zCalcQueue(&made, engine);
    if (made != 0 || listening->Listen(engine) != 0) std::abort();
    return listening;
  }();
  if (!ready) std::abort();
  zbsStatus st = 0;
  Bytes in(&st, data, size);
  auto* ret = new ztfTaxReturn(&st, engine);
  if (st != 0) std::abort();
  if (ret->AttachFile(&in) == 0) {
    zbsStatus listed = ret->LoadFromFile();
    ztfFormSetInfoList infos;
    if (listed == 0) listed = ret->ReadFormSetInfos(&infos);
    // Every stored form set loaded (forms that could not be read are kept
    // as stored): then the return must save.
    bool whole = listed == 0 && infos.GetCount() <= 4;
    for (std::uint16_t i = 0; listed == 0 && i < infos.GetCount() && i < 4; ++i) {
      zbsId8 failed;
      const zbsStatus loaded = ret->LoadFormSet(infos.GetAt(i), &failed, i % 2, 0);
      if (!ztf::IsFormSetLoaded(loaded)) whole = false;
    }
    // A text goes into every form's heap as read from the file, as an edit
    // stores one, and reads back whole.
    for (std::uint16_t i = 0; i < ret->GetFormSetCount(); ++i) {
      ztfFormSetBase* set = ret->GetFormSetAt(i);
      for (std::uint16_t n = 0; n < set->GetFormCount(); ++n) {
        ztfForm* form = ztfForm::AsForm(set->GetFormAt(n));
        if (form == nullptr) continue;
        static constexpr char kEdited[] = "a text typed into a field of the form";
        zfdTextHeap* heap = form->GetTextHeap();
        zbsStatus added = 0;
        const std::uint16_t slot = heap->AddText(&added, kEdited);
        if (added != 0) continue;
        if (std::strcmp(heap->GetTextPointer(slot), kEdited) != 0) std::abort();
        heap->FreeSlot(slot);
      }
    }
    if (ret->GetFormSetCount() != 0) {
      // What loaded is calculated as the idle loop would; a failure is an
      // answer, not a fault.
      ztfFormBase* done = nullptr;
      (void)queue->Calculate(&done, 1, 1);
      Bytes out(&st);
      const zbsStatus saved = ret->Save(&out, nullptr, 0, 1);
      if (whole && saved != 0) std::abort();
      // What was saved loads again: every form set it holds, with as many
      // forms as were saved.
      if (saved == 0) {
        std::vector<std::uint16_t> counts;
        for (std::uint16_t i = 0; i < ret->GetFormSetCount(); ++i) counts.push_back(ret->GetFormSetAt(i)->GetFormCount());
        Bytes again(&st, out.Data().data(), out.Data().size());
        auto* reloaded = new ztfTaxReturn(&st, engine);
        if (st != 0 || reloaded->AttachFile(&again) != 0 || reloaded->LoadFromFile() != 0) std::abort();
        ztfFormSetInfoList written;
        if (reloaded->ReadFormSetInfos(&written) != 0) std::abort();
        for (std::uint16_t i = 0; i < written.GetCount(); ++i) {
          zbsId8 failed;
          if (!ztf::IsFormSetLoaded(reloaded->LoadFormSet(written.GetAt(i), &failed, 0, 0))) std::abort();
        }
        if (reloaded->GetFormSetCount() != counts.size()) std::abort();
        for (std::uint16_t i = 0; i < reloaded->GetFormSetCount(); ++i) {
          if (reloaded->GetFormSetAt(i)->GetFormCount() != counts[i]) std::abort();
        }
        reloaded->DetachFile(&st);
        delete reloaded;
      }
    }
    ret->DetachFile(&st);
  }
  delete ret;
  return 0;
}
