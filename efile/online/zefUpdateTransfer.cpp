// The update check and download of the online session, over the client's
// data-download containers (docs/formats.md "DDREQ 1", "DDREP 1").
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "efile/online/status.h"
#include "efile/online/zefInternetClient.h"
#include "efile/online/zefOnlineSession.h"
#include "efile/online/zefUpdateCatalog.h"
#include "foundation/zbsFile.h"
#include "shell/framework/zafResString.h"

namespace {

constexpr std::uint16_t kIdsUpdateAddress = 11483;
constexpr std::uint16_t kNoNewerVersion = 11004;
constexpr std::size_t kItemName = 25;

// The update server's address, or the local folder of offers.
std::string UpdateAddress() {
  const std::string fallback = zafLoadText(kIdsUpdateAddress);
  return zefUpdate::ReadProgramSetting("OnLine", "Update", fallback);
}

// An absolute folder that exists stands for the server.
bool IsLocalFolder(const std::string& address) { return zefUpdate::IsDirectory(address); }

// Gives the callback three records, 0 of 0, 50 of 100 and 100 of 100, for a file that needs no
// transfer, so a progress display still moves through it. The callback cannot cancel here, because
// its answer is dropped.
void MadeUpProgress(ICStatusCallback callback) {
  if (callback == nullptr) return;
  static constexpr std::uint64_t kSteps[3][2] = {{0, 0}, {100, 50}, {100, 100}};
  for (const auto& step : kSteps) {
    ICTransferStatus record{};
    record.phase = IC_PHASE_DOWNLOADING;
    record.receiveTotal = step[0];
    record.received = step[1];
    (void)callback(0, &record);  // progress only: the answer means nothing
  }
}

bool SameName(const char* stored, const std::string& expected) {
  // The stored name is a fixed-width field that may be full and lack a terminator, so strnlen
  // keeps the read inside it.
  const std::string name(stored, strnlen(stored, sizeof(ICDDReplyRecord::name)));
  if (name.size() != expected.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(expected[i])))
      return false;
  return true;
}

// Removes a file the library stored, only when it lies in the update folder.
void RemoveStored(const char* path, const std::string& dir) {
  if (path != nullptr && zefUpdate::LiesIn(path, dir))
    (void)RemoveFile(path);  // a leftover reply file is removed by the next run's check too
}

// What an interrupted payload reply brought: the bytes after its record's
// header line, appended to the partial download (which the request asked
// to continue). A reply that did not get as far as its bytes adds nothing.
void KeepPartial(const std::string& received, const std::string& partial) {
  std::ifstream in(received, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != "DDREP 1" || !std::getline(in, line) || line.rfind("record ", 0) != 0)
    return;
  unsigned code = 0;
  unsigned index = 0;
  unsigned long long size = 0;
  if (std::sscanf(line.c_str(), "record %u %u %llu", &code, &index, &size) != 3) return;
  std::ofstream out(partial, std::ios::binary | std::ios::app);
  char buffer[1 << 16];
  unsigned long long left = size;
  // Stops at the record's size, so whatever follows the payload in the reply stays out. With size
  // 100000 the reads ask for 65536 and then 34464 bytes. If the reply breaks off after 70000, the
  // second read fails as a stream but gcount gives 4464, and those bytes are still written; hence
  // the test of gcount and not of the stream.
  while (out && left > 0 && in.read(buffer, static_cast<std::streamsize>(std::min<unsigned long long>(left, sizeof buffer))).gcount() > 0) {
    out.write(buffer, in.gcount());
    left -= static_cast<unsigned long long>(in.gcount());
  }
}

// A client status other than 0 outweighs even kDone or kCancelled, and a result code other than
// those two counts as kFailed.
int Outcome(int result, std::uint16_t status) {
  if (status != 0) return zefOnlineSession::kFailed;
  return result == zefOnlineSession::kDone || result == zefOnlineSession::kCancelled ? result
                                                                                      : zefOnlineSession::kFailed;
}

}  // namespace

// Joins the digits after the first colon into one number and skips everything between them:
// "Version: 10.02" gives 1002. Without a colon or digits the answer is 0. Only the low 16 bits are
// kept, so 70000 becomes 4464.
std::uint16_t zefOnlineSession::VersionNumber(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return 0;
  std::uint32_t number = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return static_cast<std::uint16_t>(number);
}

void zefOnlineSession::FillRequestHeader(ICDDRequestHeader* header, std::uint32_t product) {
  *header = ICDDRequestHeader{};
  header->product = product;
  header->value2 = 2;
}

void zefOnlineSession::FillRequestItem(std::uint32_t kind, const std::string& name, std::uint32_t value,
                                       std::uint16_t number, std::uint16_t index, ICDDRequestItem* item) {
  *item = ICDDRequestItem{};
  item->kind = kind;
  // The item was reset just above, so a name shorter than 25 bytes is followed by zeros; of a
  // longer one the first 25 bytes go in.
  std::memcpy(item->name, name.data(), std::min(name.size(), kItemName));
  item->value = value;
  item->version = number;
  item->index = index;
}

// Asks about all installed components in one request and writes the answers into the catalog's own
// components. Each item carries its component's position as index and the reply's records are
// matched back by it, so the installed list must keep its order and size in between.
int zefOnlineSession::CheckForUpdates(zefUpdateCatalog* catalog, std::uint32_t product, ICStatusCallback callback) {
  std::vector<zefUpdateComponent>& installed = catalog->GetInstalled();
  const std::string address = UpdateAddress();
  // With a folder nothing is sent: the callback is not called, and the answer is kDone even if no
  // version file could be read. A name that is not plain is passed over here, while the server
  // path gives up the whole check for it.
  if (IsLocalFolder(address)) {
    for (zefUpdateComponent& component : installed)
      if (zefUpdate::IsPlainName(component.GetName()))
        (void)zefReadVersionFile(address + "/" + component.GetName() + ".ver", &component);  // none offered: stays empty
    return kDone;
  }
  std::string dir;
  if (!zefUpdate::GetUpdateDirectory(&dir)) return zon::kUpdateFailed;
  // An item's index has 16 bits, hence the upper bound on the count.
  if (installed.empty() || installed.size() > 0xFFFF || !CheckReady()) return kFailed;
  std::vector<ICDDRequestItem> items(installed.size());
  for (std::size_t i = 0; i < installed.size(); ++i) {
    const std::string name = installed[i].GetName();
    if (!zefUpdate::IsPlainName(name)) return kFailed;
    FillRequestItem(6, name + ".ver", 2, VersionNumber(installed[i].customerVersion), static_cast<std::uint16_t>(i),
                    &items[i]);
  }
  ICDDRequestHeader header;
  FillRequestHeader(&header, product);
  zefInternetClient client;
  std::uint16_t status = 0;
  std::uint32_t length = 0;
  char* request = zefBuildDDRequest(client, &status, &length, static_cast<std::uint32_t>(items.size()), items.data(),
                                    &header, nullptr);
  int result = kFailed;
  std::string received;
  if (status == 0 && request != nullptr) {
    result = SendData(address, std::string(request, length), dir, &received, callback, 0, true);
    zefFreeRequest(client, request);
  }
  ICDDReply* reply = nullptr;
  if (result == kDone) {
    std::uint32_t count = 0;
    reply = zefUnpackDDReply(client, &status, received.c_str(), nullptr, dir.c_str(), &count);
  }
  if (!received.empty()) DeleteTransferFile(received, dir);
  if (!IsQuiet() && status != 0) (void)ShowInternetClientError(status);  // the box's answer means nothing
  if (reply != nullptr) {
    for (std::uint16_t r = 0; r < reply->count; ++r) {
      const ICDDReplyRecord& record = reply->records[r];
      // Index and path come from the reply, so both are checked before they select a component or
      // open a file.
      if (record.index < installed.size() && zefUpdate::LiesIn(record.path, dir)) {
        zefUpdateComponent& component = installed[record.index];
        if (record.code == kNoNewerVersion) {
          component.updateVersion = component.customerVersion;
        } else if (SameName(record.name, component.GetName() + ".ver")) {
          (void)zefReadVersionFile(record.path, &component);  // a file without a usable version offers nothing
        }
      }
      // Runs for unmatched records too, since a version file is of no use once read. It must
      // precede zefFreeDDReply, because the paths belong to the reply.
      RemoveStored(record.path, dir);
    }
    zefFreeDDReply(client, reply);
  }
  return Outcome(result, status);
}

// Fetches updates one request at a time and sets downloaded only after the payload has matched its
// digest. From a server, a failed update does not stop the others, while a cancel ends the loop;
// from a folder the first failure returns at once. Updates already marked downloaded are not
// fetched again, so a repeated call takes up only the rest.
int zefOnlineSession::DownloadUpdates(zefUpdateCatalog* catalog, std::uint32_t product, ICStatusCallback callback) {
  std::vector<zefUpdateComponent>& updates = catalog->GetUpdates();
  const std::string address = UpdateAddress();
  std::string dir;
  if (!zefUpdate::GetUpdateDirectory(&dir)) return zon::kUpdateFailed;
  if (IsLocalFolder(address)) {
    for (zefUpdateComponent& component : updates) {
      if (component.downloaded) continue;
      const std::string name = component.GetTransferFileName();
      if (!zefUpdate::IsPlainName(name)) return kFailed;
      component.updateFile = dir + "/" + name;
      if (zefUpdate::CopyFileInPieces(address + "/" + name, component.updateFile) != 0 ||
          !component.PayloadMatchesDigest())
        return kFailed;
      component.downloaded = true;
    }
    // Progress comes only after all copies have succeeded, once per update, including those
    // skipped above.
    for (std::size_t i = 0; i < updates.size(); ++i) MadeUpProgress(callback);
    return kDone;
  }
  if (!CheckReady()) return kFailed;
  zefInternetClient client;
  int result = kDone;
  bool failed = false;
  for (std::size_t i = 0; i < updates.size() && result != kCancelled && i <= 0xFFFF; ++i) {
    zefUpdateComponent& component = updates[i];
    if (component.downloaded) {
      MadeUpProgress(callback);
      continue;
    }
    const std::string name = component.GetName();
    if (!zefUpdate::IsPlainName(name)) {
      failed = true;
      continue;
    }
    ICDDRequestItem item;
    FillRequestItem(1, component.GetTransferFileName(), 1, VersionNumber(component.updateVersion),
                    static_cast<std::uint16_t>(i), &item);
    ICDDRequestHeader header;
    FillRequestHeader(&header, product);
    const std::string partial = dir + "/" + name + ".upd";
    // A partial file left by an interrupted reply turns this request into a continuation; the same
    // path must then go to both the request and the unpacking, which needs the old bytes to
    // complete the payload.
    const bool resume = zefUpdate::IsRegularFile(partial);
    std::uint16_t status = 0;
    std::uint32_t length = 0;
    char* request = zefBuildDDRequest(client, &status, &length, 1, &item, &header, resume ? partial.c_str() : nullptr);
    std::string received;
    if (status == 0 && request != nullptr) {
      result = SendData(address, std::string(request, length), dir, &received, callback, 0, false);
      zefFreeRequest(client, request);
    } else {
      result = kFailed;
    }
    ICDDReply* reply = nullptr;
    if (result != kDone) {
      // A cancel comes here as well as a failure: the bytes that arrived are kept so that the next
      // download can continue from them.
      if (!received.empty() && zefUpdate::LiesIn(received, dir)) KeepPartial(received, partial);
    } else {
      std::uint32_t count = 0;
      reply = zefUnpackDDReply(client, &status, received.c_str(), resume ? partial.c_str() : nullptr, dir.c_str(),
                               &count);
      if (resume) (void)RemoveFile(partial.c_str());  // its bytes went into the stored payload
    }
    if (!received.empty()) DeleteTransferFile(received, dir);
    if (!IsQuiet() && status != 0) (void)ShowInternetClientError(status);  // the box's answer means nothing
    if (reply != nullptr) {
      const ICDDReplyRecord* record = reply->count > 0 ? &reply->records[0] : nullptr;
      const std::string target = dir + "/" + component.GetTransferFileName();
      // One item was asked for, so only the first record can be the payload. It must report code
      // 0, carry the expected name and lie in the update folder before it replaces the target.
      if (record != nullptr && record->code == 0 && SameName(record->name, component.GetTransferFileName()) &&
          zefUpdate::LiesIn(record->path, dir)) {
        (void)RemoveFile(target.c_str());  // an older payload of that name goes
        if (RenameFile(record->path, target.c_str()) == 0) {
          // Set before the digest check, which is given no path; a mismatch leaves downloaded
          // false and so turns the result into kFailed below.
          component.updateFile = target;
          component.downloaded = component.PayloadMatchesDigest();
        }
      }
      if (!component.downloaded) result = kFailed;
      for (std::uint16_t r = 0; r < reply->count; ++r) RemoveStored(reply->records[r].path, dir);
      zefFreeDDReply(client, reply);
    }
    // The next pass overwrites result, so a failure is remembered apart: if the second of three
    // updates fails and the third succeeds, result ends as kDone but the answer is kFailed. A
    // cancel takes precedence over earlier failures.
    if (Outcome(result, status) == kFailed) failed = true;
  }
  return result == kCancelled ? kCancelled : failed ? kFailed : kDone;
}
