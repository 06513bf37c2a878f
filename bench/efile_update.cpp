// Dod-arudu Ridovud's costs, against the plain way of doing the same work:
// BM_DownloadUpdates fetches a 50 MB payload from the project's server in
// this process through the online session, resumable and with its SHA-256
// checked, in turns with libcurl's easy interface posting the same request
// into a file and OpenSSL's SHA-256 of that file (counter x_curl; aim: at
// most 1.3 times). BM_CatalogRoundTrip loads a catalog and the
// install list of 200 components, merges them and saves both, against
// BM_StreamRoundTrip reading and writing the same two files with
// std::ifstream and std::ofstream (aim: at most 5 times). Both files matter
// after a crash (group.ver is the record of what is installed; the catalog
// holds the offers whose ".ver" files are removed once merged), so the
// catalog's saves are atomic and forced to the disk; the reference writes
// with the same durability (a file beside, fsync, rename, fsync of the
// directory), so that the ratio measures the work and not the disk.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "platform/afx/afxWinApp.h"
#include "platform/winres/winres.h"
#include "platform/winsvc/winsvc.h"
#include "tests/support/tempdir.h"
#include "tools/efileserver/efsServer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPayload = 50u << 20;
constexpr int kComponents = 200;

const testsupport::TempDir& Scratch() {
  static const testsupport::TempDir dir;
  return dir;
}

std::string Inst() { return Scratch() / "inst"; }
std::string Upd() { return Scratch() / "upd"; }

// The server with one offer of 50 MB, the program's texts and library, and
// a configuration that trusts the server and names the folders.
struct Setup {
  Setup() {
    config.emplace("XDG_CONFIG_HOME", (Scratch() / "config").c_str());
    for (const char* dir : {"config/calvarin", "inst", "upd", "offers", "in", "lists"})
      fs::create_directories(Scratch() / dir);
    std::string bytes(kPayload, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + i / 4093);
    std::ofstream(Scratch() / "offers/big.rtp", std::ios::binary) << bytes;
    if (!zefUpdate::FileDigest(Scratch() / "offers/big.rtp", &digest)) std::abort();
    std::ofstream(Scratch() / "offers/big.ver") << "[General]\nVersion=big:1-1\nSHA256=" << digest << "\n";
    efsOptions options;
    options.stateDir = Scratch() / "state";
    options.offersDir = Scratch() / "offers";
    if (server.Start(options) != 0) std::abort();
    address = server.GetBaseUrl() + "/bin/onlc/datadld3x.cgi";
    module = LoadResourceModule(PROGRAM_RES);
    afxSetResourceHandle(module);
    wsSetLibraryDirectory(PROGRAM_DIR);
    std::ofstream(Scratch() / "config/calvarin/TPRWIN98.INI")
        << "[OnLine]\nTrustedRoot=" << (Scratch() / "state/ca.der") << "\nUpdate=" << address
        << "\n[UninstallInfo]\nUpdateDir=" << Upd() << "\nInstDir=" << Inst() << "\n";
    std::ofstream(Scratch() / "config/calvarin/PROD.INI") << "[UninstallInfo]\nInstDir=" << Inst() << "\n";
    // 200 components, each in a folder of its own, and a catalog of their
    // offers (each payload present).
    std::ofstream list(Inst() + "/group.ver");
    for (int i = 0; i < kComponents; ++i) {
      const std::string name = "part" + std::to_string(i);
      fs::create_directories(Inst() + "/" + name);
      list << name << ":1-0\t" << Inst() << "/" << name << "\tPart " << i << "\t1\t\n";
      std::ofstream(Upd() + "/" + name + ".rtp") << "payload " << i;
    }
    list.close();
    zbsStatus status = 0;
    zefUpdateCatalog catalog(&status, Upd() + "/Updates.dat", "PROD");
    for (int i = 0; i < kComponents; ++i) {
      zefUpdateComponent component;
      const std::string name = "part" + std::to_string(i);
      component.ini = "PROD";
      component.customerVersion = name + ":1-0";
      component.updateVersion = name + ":1-1";
      component.description = "Part " + std::to_string(i) + " of the program";
      component.details = "What is new in this part.\r\nAnd what was mended.";
      component.directories = Inst() + "/" + name + ";";
      component.updateFile = Upd() + "/" + name + ".rtp";
      component.digest = digest;
      component.update = true;
      if (catalog.AddUpdate(component) != 0) std::abort();
    }
    if (catalog.Save() != 0) std::abort();
    request = "DDREQ 1\nheader 14 0 2 0 0\nitem 1 1 11 0 big.rtp\nend\n";
  }
  std::optional<testsupport::ScopedEnv> config;
  efsServer server;
  HINSTANCE module = nullptr;
  std::string address;
  std::string digest;
  std::string request;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

// One download of the offer through the online session; false when it failed.
bool DownloadOnce(Setup& setup) {
  zbsStatus status = 0;
  zefUpdateCatalog catalog(&status, Scratch() / "in/none.dat", "NONE");
  zefUpdateComponent big;
  big.ini = "TPRWIN98";
  big.customerVersion = "big:1-0";
  big.updateVersion = "big:1-1";
  big.digest = setup.digest;
  if (catalog.AddUpdate(big) != 0) return false;
  zefOnlineSession session(1, true);
  const bool done = session.DownloadUpdates(&catalog, 14, zefOnlineSession::InternetTransferDone) ==
                        zefOnlineSession::kDone &&
                    catalog.GetUpdates()[0].downloaded;
  fs::remove(Upd() + "/big.rtp");
  return done;
}

bool Sha256(const std::string& path, std::string* hex) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
  std::vector<unsigned char> buffer(1u << 16);
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) EVP_DigestUpdate(context, buffer.data(), n);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context, digest, &length);
  EVP_MD_CTX_free(context);
  std::fclose(file);
  hex->assign(reinterpret_cast<const char*>(digest), length);
  return true;
}

// The same request posted by libcurl's easy interface into a file, and
// OpenSSL's SHA-256 of that file.
bool CurlOnce(Setup& setup) {
  const std::string& pem = setup.server.GetCaPem();
  const std::string out = Scratch() / "in/curl.out";
  CURL* easy = curl_easy_init();
  std::FILE* sink = std::fopen(out.c_str(), "wb");
  curl_blob blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_COPY};
  curl_easy_setopt(easy, CURLOPT_URL, setup.address.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, setup.request.c_str());
  const CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  std::fclose(sink);
  std::string digest;
  const bool done = code == CURLE_OK && Sha256(out, &digest);
  fs::remove(out);
  return done;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both downloads in turns, after one of each untimed (the first pays for
// the server's and the libraries' start): the iteration's time is the
// session's, "x_curl" its time over libcurl's and the digest's.
void BM_DownloadUpdates(benchmark::State& state) {
  Setup& setup = Shared();
  if (!DownloadOnce(setup) || !CurlOnce(setup)) state.SkipWithError("the download failed");
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double t0 = Seconds();
    if (!DownloadOnce(setup)) state.SkipWithError("the download failed");
    const double t1 = Seconds();
    if (!CurlOnce(setup)) state.SkipWithError("the download failed");
    const double t2 = Seconds();
    ours += t1 - t0;
    theirs += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["x_curl"] = theirs > 0 ? ours / theirs : 0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
}
BENCHMARK(BM_DownloadUpdates)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_CatalogRoundTrip(benchmark::State& state) {
  Shared();
  const std::string catalogPath = Upd() + "/Updates.dat";
  for (auto _ : state) {
    zbsStatus status = 0;
    zefUpdateCatalog catalog(&status, catalogPath, "PROD");
    zefInstalledComponentList list(&status, Inst() + "/group.ver");
    if (status != 0 || catalog.GetUpdates().size() != kComponents || catalog.LoadInstalled("PROD") != 0 ||
        catalog.MergeInstalled() != 0 || catalog.Save() != 0 || list.Save() != 0)
      state.SkipWithError("the catalog round trip failed");
  }
}
BENCHMARK(BM_CatalogRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Puts a written file in place of `path` as the catalog's saves do: the
// file forced to the disk, renamed over the old one, and the directory
// forced to the disk.
bool Durable(const std::string& temporary, const std::string& path) {
  const int file = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = file >= 0 && fsync(file) == 0;
  if (file >= 0) close(file);
  if (!synced || std::rename(temporary.c_str(), path.c_str()) != 0) return false;
  const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool done = dir >= 0 && fsync(dir) == 0;
  if (dir >= 0) close(dir);
  return done;
}

void BM_StreamRoundTrip(benchmark::State& state) {
  Shared();
  const std::string files[] = {Upd() + "/Updates.dat", Inst() + "/group.ver"};
  const std::string copies[] = {Scratch() / "lists/Updates.dat", Scratch() / "lists/group.ver"};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      std::ifstream in(files[i]);
      std::vector<std::string> lines;
      std::string line;
      while (std::getline(in, line)) lines.push_back(line);
      const std::string temporary = copies[i] + ".tmp";
      std::ofstream out(temporary);
      for (const std::string& kept : lines) out << kept << '\n';
      out.close();
      if (lines.empty() || !out || !Durable(temporary, copies[i])) state.SkipWithError("the stream round trip failed");
    }
  }
}
BENCHMARK(BM_StreamRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
