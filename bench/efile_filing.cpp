// A whole filing of the default library's largest return against the
// project's filing server in this process, over loopback: BM_Filing runs
// the volume check, validation, packing and submission through the
// transmission manager (requests built, the return packed, replies read);
// BM_CurlFiling makes the same three transfers with libcurl's easy
// interface alone, the request files ready. Aim: BM_Filing at most 1.5
// times BM_CurlFiling.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "curl_transfer.h"
#include "default_return.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/filing/zefTransmissionManager.h"
#include "efile/formats/zefRequest.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsPackOutFileStream.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "returnmodel/model/ztfForm.h"
#include "tests/support/filing_document.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace {

namespace fs = std::filesystem;

// One Setup, made at the first call of Shared(), serves both benchmarks: it starts the server,
// writes a configuration that points the program at it, saves and attaches the return, and
// prepares the request files. BM_Filing then builds its own requests in every iteration through a
// new transmission manager, whereas BM_CurlFiling sends the prepared ones. Setup's steps depend on
// their order, since the configuration needs the running server's address and the requests need
// the saved and packed return.
const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

// Converts the text to a cell of the given type and stores it in the named field. A field number
// of 0 or a null cell gives false, and && keeps StoreValue from running when the text did not
// convert.
bool StoreTyped(ztfForm* form, const char* field, std::uint8_t type, const char* text) {
  zbsStatus status = 0;
  const std::uint16_t number = form->FindFieldNumber(zbsId8(field), &status);
  zfdValueCell* cell = AllocValueCell();
  if (number == 0 || cell == nullptr) return false;
  cell->Zero();
  return cell->SetText(type, text, 0, zfd::kDefaultHeap) == 0 &&
         form->StoreValue(number, 0, cell, 0, nullptr, 0, 0xFFFF, 0xFF) == 0;
}

struct Setup {
  Setup() {
    config.emplace("XDG_CONFIG_HOME", (Scratch() / "config").c_str());
    tmp.emplace("TMPDIR", (Scratch() / "tmp").c_str());
    efsOptions options;
    options.stateDir = Scratch() / "state";
    // The server must be up before the configuration is written, because its base URL goes into
    // that file.
    if (server.Start(options) != 0) std::abort();
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wsSetLibraryDirectory(PROGRAM_DIR);
    fs::create_directories(Scratch() / "config/calvarin");
    fs::create_directories(Scratch() / "tmp");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any later step can read it.
    std::ofstream(Scratch() / "config/calvarin/TPRWIN98.INI")
        << "[OnLine]\nTrustedRoot=" << (Scratch() / "state/ca.der") << "\nEFURL=" << server.GetBaseUrl()
        << "/prod98/cgi/\nVOLUME CHECK=" << server.GetBaseUrl() << "/etx.ctl\n";
    // The taxpayer the server asks for, then the return saved and attached
    // as the filing command leaves it.
    ztfForm* main = ztfForm::AsForm(figured.set->FindForm(zbsId8("F1040"), 0));
    // The null test comes first, so no field is stored through a missing form, and the first field
    // that fails ends the run.
    if (main == nullptr || !StoreTyped(main, "SSN", zfd::kTypeSsn, "123-45-6789") ||
        !StoreTyped(main, "FNAME", zfd::kTypeText, "ANN") || !StoreTyped(main, "LNAME", zfd::kTypeText, "LEE"))
      std::abort();
    // The path is set before the steps below that are given the document, and it names the same
    // file the return is saved to and attached from.
    document.path = Scratch() / "return.tax";
    zbsStatus status = figured.ret->SaveToFile(document.path.c_str(), nullptr, 0, 1);
    in.emplace(&status, document.path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (status == 0) status = figured.ret->AttachFile(&*in);
    zbsStatus entity = 0;
    if (ztrEntityEFPersistentObj* choice = GetEFPersistentObj(&entity, &document)) choice->state = 1;
    if (status != 0 || entity != 0) std::abort();
    // The files libcurl sends: the validation request, then the submission
    // request with the packed return.
    packed = Scratch() / "packed.bin";
    validation = Scratch() / "validation.txt";
    submission = Scratch() / "submission.txt";
    zefTransmissionManager manager(&document);
    // Packing comes first because both requests are given the packed file's path. The last
    // argument tells them apart: false for the validation request, true for the submission.
    if (PackFile(document.path.c_str(), packed.c_str()) != 0 || manager.BuildRequest(validation, packed, false) != 0 ||
        manager.BuildRequest(submission, packed, true) != 0)
      std::abort();
    // The filing state keeps a plain pointer to this member. That holds because the only Setup is
    // a static in Shared() and outlives every iteration.
    zefGetFilingState().document = &document;
  }
  // Members are built before the constructor's body, so the return below is figured before either
  // variable is changed. These two are declared first and so are destroyed last, after the server
  // and the return.
  std::optional<testsupport::ScopedEnv> config;
  std::optional<testsupport::ScopedEnv> tmp;
  benchreturn::DefaultReturn figured;
  testsupport::FilingDocument document{figured.ret};
  std::optional<zbsInFileStream> in;
  efsServer server;
  HINSTANCE module = nullptr;
  std::string packed;
  std::string validation;
  std::string submission;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void BM_Filing(benchmark::State& state) {
  Setup& setup = Shared();
  for (auto _ : state) {
    zefTransmissionManager manager(&setup.document);
    // The same object passes from Validate through PrepareSubmission to Submit, so these steps
    // must keep their order. A new one in each iteration carries nothing over from the last
    // filing.
    zefFilingFiles files;
    bool proceed = true;
    std::uint16_t followUp = 0;
    VolumeCheckBeforeFiling(&proceed, manager);
    if (proceed) Validate(&proceed, &followUp, &files, manager);
    if (proceed) PrepareSubmission(&proceed, &followUp, &files, manager);
    if (proceed) Submit(&proceed, &followUp, &files, manager);
    // One test covers all four steps: a step that clears the flag keeps the later ones from
    // running, and the flag stays false to this point.
    if (!proceed) state.SkipWithError("the filing stopped");
  }
  // This is the size of the submission file Setup built for libcurl, not of a file made in the
  // loop.
  state.counters["request_bytes"] = static_cast<double>(fs::file_size(setup.submission));
}
// Real time is used because waiting for the server's answers would not show in the calling
// thread's processor time.
BENCHMARK(BM_Filing)->Unit(benchmark::kMillisecond)->UseRealTime();

bool CurlTransfer(const std::string& url, const std::string* upload) {
  // One output path is enough for all calls, since Transfer removes the file before it returns.
  return benchcurl::Transfer(url, upload, Shared().server.GetCaPem(), Scratch() / "curl.out");
}

void BM_CurlFiling(benchmark::State& state) {
  Setup& setup = Shared();
  const std::string base = setup.server.GetBaseUrl();
  for (auto _ : state) {
    // The transfers run in the order of a filing, and || stops at the first that fails. The null
    // upload makes the volume check a plain fetch; the other two post their files.
    if (!CurlTransfer(base + "/etx.ctl?val", nullptr) ||
        !CurlTransfer(base + "/prod98/cgi/efvalidate98.cgi", &setup.validation) ||
        !CurlTransfer(base + "/prod98/cgi/efsubmit98.cgi", &setup.submission))
      state.SkipWithError("a transfer failed");
  }
}
BENCHMARK(BM_CurlFiling)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
