/*
 * Forwards bridge calls to a loaded library by finding each entry by name and calling it through a
 * typed function pointer. The methods ask Entry with the decorated name, ExportName turns it into
 * the library's plain one, and an entry that is not found makes the call answer zero, null or an
 * empty text, or do nothing. Before a call, short numbers are widened, category codes may be
 * shifted and some texts are cut to fixed buffers. The two sessions have open and close calls of
 * their own, and no order between calls is enforced here.
 */
#include "import/zimBridgeDll.h"

#include <algorithm>
#include <cstring>

#include "shell/framework/zafResString.h"

namespace {

// Both members point to string literals, so the plain name can be handed out without a copy.
struct Name {
  const char* decorated;
  const char* plain;
};

// The names the program knows the entries by and the library's own: an
// ELF symbol name cannot carry the "@" byte count (it would name a
// version).
constexpr Name kNames[] = {
    {"_OpenTaxSession@16", "OpenTaxSession"},
    {"_CloseTaxSession@0", "CloseTaxSession"},
    {"_OpenApplicationSession@8", "OpenApplicationSession"},
    {"_CloseApplicationSession@0", "CloseApplicationSession"},
    {"_GetModificationTime@4", "GetModificationTime"},
    {"_GetApplicationFileName@4", "GetApplicationFileName"},
    {"_GetApplicationData@24", "GetApplicationData"},
    {"_GetCategoryData@0", "GetCategoryData"},
    {"_GetClassData@0", "GetClassData"},
    {"_SetSCDNumForCategory@8", "SetSCDNumForCategory"},
    {"_SetCategoryForTransaction@16", "SetCategoryForTransaction"},
    {"_SetClassForTransaction@16", "SetClassForTransaction"},
    {"_AddCategory@12", "AddCategory"},
    {"_AddClass@8", "AddClass"},
    {"_ApplicationIsStillRunning@0", "ApplicationIsStillRunning"},
    {"_VerifyTaxSession@0", "VerifyTaxSession"},
    {"_VerifyApplicationSession@0", "VerifyApplicationSession"},
    {"_GetTransactionCount@0", "GetTransactionCount"},
    {"_GetCategoryCount@0", "GetCategoryCount"},
    {"_GetClassCount@0", "GetClassCount"},
    {"_ZoomToItem@12", "ZoomToItem"},
    {"_GetCashOrAccrual@0", "GetCashOrAccrual"},
    {"_SetCashOrAccrual@4", "SetCashOrAccrual"},
    {"_UpdateMaps@4", "UpdateMaps"},
    {"_DidImportIn1994@0", "DidImportIn1994"},
    {"_MergeAndUpdate@0", "MergeAndUpdate"},
    {"_ReMapSCD@8", "ReMapSCD"},
    {"_VerifyFormSetInfo@12", "VerifyFormSetInfo"},
    // Ours: the release the library plays, for the detection without the
    // products' INI files, and the name the book files its taxes under.
    {"_GetProductVersion@4", "GetProductVersion"},
    {"_GetTaxName@8", "GetTaxName"},
};
// A row added or dropped stops the build until the count here is changed as well.
static_assert(sizeof kNames / sizeof kNames[0] == 30, "the bridge has 28 entries, the release and the tax name");

// The kind whose category codes SentCode shifts left by four bits; codes of other kinds go out as
// they are.
constexpr std::uint16_t kPersonal = 0;
// ReadCategoryCode takes a code above this for a shifted one. The limit itself counts as
// unshifted, and the first shifted code beyond it is 63, sent as 1008.
constexpr std::uint16_t kShiftedAbove = 1000;

}  // namespace

zimBridgeDll::zimBridgeDll() : zafDllModule(zafLoadText(kIdsFileName), 1) {}

zimBridgeDll::zimBridgeDll(const std::string& fileName) : zafDllModule(fileName, 1) {}

// The match is exact, byte count included, so a mistyped name answers null and its call then acts
// as if the library lacked the entry.
const char* zimBridgeDll::ExportName(const char* decorated) {
  for (const Name& name : kNames)
    if (std::strcmp(name.decorated, decorated) == 0) return name.plain;
  return nullptr;
}

// F is the caller's word for the signature, and a wrong one still compiles. The number after the @
// helps to check it: it counts argument bytes at four each, so @16 stands for four arguments.
template <typename F>
F zimBridgeDll::Entry(const char* decorated) const {
  const char* plain = ExportName(decorated);
  return plain != nullptr ? GetProcAs<F>(plain) : nullptr;
}

// For kind 0, code 300 goes out as 4800; for another kind it stays 300. The result keeps 16 bits,
// so 4095 is the largest code that survives the shift.
std::uint16_t zimBridgeDll::SentCode(std::int32_t kind, std::uint16_t code) {
  return kind == kPersonal ? static_cast<std::uint16_t>(code << 4) : code;
}

// Undoes the shift by size alone, as no kind is given: 4800 becomes 300, while 521 is below the
// limit and stays 521.
std::uint16_t zimBridgeDll::ReadCategoryCode(std::uint16_t code) {
  return code > kShiftedAbove ? static_cast<std::uint16_t>(code >> 4) : code;
}

std::int32_t zimBridgeDll::OpenTaxSession(std::int32_t kind, std::uint16_t version, std::intptr_t instance,
                                          std::intptr_t window) {
  auto f = Entry<std::int32_t (*)(std::int32_t, std::int32_t, std::intptr_t, std::intptr_t)>("_OpenTaxSession@16");
  return f != nullptr ? f(kind, version, instance, window) : 0;
}

void zimBridgeDll::CloseTaxSession() {
  if (auto f = Entry<std::int32_t (*)()>("_CloseTaxSession@0")) (void)f();  // the library's answer means nothing here
}

std::int32_t zimBridgeDll::OpenApplicationSession(std::intptr_t window, const char* path) {
  auto f = Entry<std::int32_t (*)(std::intptr_t, const char*)>("_OpenApplicationSession@8");
  return f != nullptr ? f(window, path) : 0;
}

void zimBridgeDll::CloseApplicationSession() {
  // The library's answer means nothing here.
  if (auto f = Entry<std::int32_t (*)()>("_CloseApplicationSession@0")) (void)f();
}

std::int32_t zimBridgeDll::GetModificationTime() {
  auto f = Entry<std::int32_t (*)(std::int32_t)>("_GetModificationTime@4");
  return f != nullptr ? f(98) : 0;
}

// The library is not told the size of the buffer, so the caller must bring one with room for the
// whole name.
std::int32_t zimBridgeDll::GetApplicationFileName(char* buffer) {
  auto f = Entry<std::int32_t (*)(char*)>("_GetApplicationFileName@4");
  return f != nullptr ? f(buffer) : 0;
}

const std::uint8_t* zimBridgeDll::GetApplicationData(std::uint16_t beginDay, std::uint16_t beginMonth,
                                                     std::uint16_t beginYear, std::uint16_t endDay,
                                                     std::uint16_t endMonth, std::uint16_t endYear) {
  auto f = Entry<const void* (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)>(
      "_GetApplicationData@24");
  // The library's pointer is passed on without a copy or a length. Null means that the entry is
  // absent or that the library itself answered null.
  return f != nullptr ? static_cast<const std::uint8_t*>(f(beginDay, beginMonth, beginYear, endDay, endMonth, endYear))
                      : nullptr;
}

const std::uint8_t* zimBridgeDll::GetCategoryData() {
  auto f = Entry<const void* (*)()>("_GetCategoryData@0");
  return f != nullptr ? static_cast<const std::uint8_t*>(f()) : nullptr;
}

const std::uint8_t* zimBridgeDll::GetClassData() {
  auto f = Entry<const void* (*)()>("_GetClassData@0");
  return f != nullptr ? static_cast<const std::uint8_t*>(f()) : nullptr;
}

std::int32_t zimBridgeDll::SetSCDNumForCategory(std::int32_t kind, std::int32_t category, std::uint16_t code) {
  // The kind is not sent to the library; it only decides whether the code is shifted.
  auto f = Entry<std::int32_t (*)(std::int32_t, std::int32_t)>("_SetSCDNumForCategory@8");
  return f != nullptr ? f(category, SentCode(kind, code)) : 0;
}

std::int32_t zimBridgeDll::SetCategoryForTransaction(std::uint16_t item, std::uint16_t category, std::uint16_t second,
                                                     const std::string& reference) {
  auto f = Entry<std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, const char*)>(
      "_SetCategoryForTransaction@16");
  // The library gets the characters of this copy, which end with the method, so the pointer is
  // good only during the call.
  const std::string copy = reference;
  return f != nullptr ? f(item, category, second, copy.c_str()) : 0;
}

std::int32_t zimBridgeDll::SetClassForTransaction(std::uint16_t item, std::int32_t classNumber, std::uint16_t second,
                                                  const std::string& reference) {
  auto f =
      Entry<std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, const char*)>("_SetClassForTransaction@16");
  // As for the category, the text passed lives only until this method returns.
  const std::string copy = reference;
  return f != nullptr ? f(item, classNumber, second, copy.c_str()) : 0;
}

std::uint16_t zimBridgeDll::AddCategory(const std::string& name, std::uint16_t code, std::int32_t third) {
  auto f = Entry<std::int32_t (*)(const char*, std::int32_t, std::int32_t)>("_AddCategory@12");
  char buffer[28] = {};
  // At most 27 bytes are copied, so the last byte of the zeroed buffer still ends the text: a name
  // of 30 bytes loses its last three.
  std::memcpy(buffer, name.data(), std::min<std::size_t>(name.size(), sizeof buffer - 1));
  // The code is shifted here without asking for a kind, so callers pass it unshifted: 300 goes out
  // as 4800. Of the library's answer the low 16 bits are kept.
  return f != nullptr ? static_cast<std::uint16_t>(f(buffer, static_cast<std::uint16_t>(code << 4), third)) : 0;
}

std::uint16_t zimBridgeDll::AddClass(const std::string& name, std::int32_t second) {
  auto f = Entry<std::int32_t (*)(const char*, std::int32_t)>("_AddClass@8");
  char buffer[16] = {};
  // The room here is 15 bytes and the closing zero, less than a category name gets.
  std::memcpy(buffer, name.data(), std::min<std::size_t>(name.size(), sizeof buffer - 1));
  return f != nullptr ? static_cast<std::uint16_t>(f(buffer, second)) : 0;
}

namespace {
// Shared by the calls without arguments. A missing entry gives 0, so the tests built on it answer
// false and a count of 0 may also mean that the entry is absent.
template <typename F>
std::int32_t CallOrZero(F f) {
  return f != nullptr ? f() : 0;
}
}  // namespace

bool zimBridgeDll::ApplicationIsStillRunning() {
  return CallOrZero(Entry<std::int32_t (*)()>("_ApplicationIsStillRunning@0")) != 0;
}
bool zimBridgeDll::VerifyTaxSession() { return CallOrZero(Entry<std::int32_t (*)()>("_VerifyTaxSession@0")) != 0; }
// Any answer but 0 counts as true, negative ones included.
bool zimBridgeDll::VerifyApplicationSession() {
  return CallOrZero(Entry<std::int32_t (*)()>("_VerifyApplicationSession@0")) != 0;
}
std::int32_t zimBridgeDll::GetTransactionCount() {
  return CallOrZero(Entry<std::int32_t (*)()>("_GetTransactionCount@0"));
}
std::int32_t zimBridgeDll::GetCategoryCount() { return CallOrZero(Entry<std::int32_t (*)()>("_GetCategoryCount@0")); }
std::int32_t zimBridgeDll::GetClassCount() { return CallOrZero(Entry<std::int32_t (*)()>("_GetClassCount@0")); }
std::int32_t zimBridgeDll::GetCashOrAccrual() { return CallOrZero(Entry<std::int32_t (*)()>("_GetCashOrAccrual@0")); }
// Only an answer of exactly 1 counts as yes here, whereas the session tests above accept any value
// but 0.
bool zimBridgeDll::DidImportIn1994() { return CallOrZero(Entry<std::int32_t (*)()>("_DidImportIn1994@0")) == 1; }

void zimBridgeDll::MergeAndUpdate() {
  // The library's answer means nothing here.
  (void)CallOrZero(Entry<std::int32_t (*)()>("_MergeAndUpdate@0"));
}

// Nothing is returned, so the caller cannot tell a missing entry from a call that was made.
void zimBridgeDll::ZoomToItem(std::uint16_t item, std::uint16_t second, const std::string& reference) {
  auto f = Entry<std::int32_t (*)(std::int32_t, std::int32_t, const char*)>("_ZoomToItem@12");
  const std::string copy = reference;
  if (f != nullptr) (void)f(item, second, copy.c_str());  // the finance program shows it or not
}

std::int32_t zimBridgeDll::SetCashOrAccrual(std::int32_t basis) {
  auto f = Entry<std::int32_t (*)(std::int32_t)>("_SetCashOrAccrual@4");
  return f != nullptr ? f(basis) : 0;
}

void zimBridgeDll::UpdateMaps(const std::string& path) {
  auto f = Entry<std::int32_t (*)(const char*)>("_UpdateMaps@4");
  char buffer[260] = {};
  // A path keeps its first 259 bytes, and the zero after them ends the text.
  std::memcpy(buffer, path.data(), std::min<std::size_t>(path.size(), sizeof buffer - 1));
  if (f != nullptr) (void)f(buffer);  // the library's answer means nothing here
}

std::int32_t zimBridgeDll::ReMapSCD(std::int32_t kind, std::uint16_t code) {
  auto f = Entry<std::int32_t (*)(std::int32_t, std::int32_t)>("_ReMapSCD@8");
  // The code is shifted by the same rule as in SetSCDNumForCategory, so both calls name a category
  // code alike. The second argument is a fixed 0.
  return f != nullptr ? f(SentCode(kind, code), 0) : 0;
}

// The caller's bookForm must have room for 120 bytes, the size the library is told. The form set's
// name goes in through a local buffer of the same size, cut to 119 bytes.
std::int32_t zimBridgeDll::VerifyFormSetInfo(const std::string& formSet, char* bookForm) {
  auto f = Entry<std::int32_t (*)(const char*, char*, std::int32_t)>("_VerifyFormSetInfo@12");
  char buffer[120] = {};
  std::memcpy(buffer, formSet.data(), std::min<std::size_t>(formSet.size(), sizeof buffer - 1));
  return f != nullptr ? f(buffer, bookForm, 120) : 0;
}

std::string zimBridgeDll::GetTaxName() {
  auto f = Entry<std::int32_t (*)(char*, std::int32_t)>("_GetTaxName@8");
  char buffer[256] = {};
  // An absent entry and an answer of 0 both give an empty name, and the buffer is not looked at
  // then.
  if (f == nullptr || f(buffer, sizeof buffer) == 0) return std::string();
  // Ends the text even if the library filled all 256 bytes; without it the conversion to a string
  // could read past the buffer.
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

std::int32_t zimBridgeDll::GetProductVersion(std::int32_t kind) {
  auto f = Entry<std::int32_t (*)(std::int32_t)>("_GetProductVersion@4");
  // The kind goes to the library unchanged, and 0 is also the answer when the library has no such
  // entry.
  return f != nullptr ? f(kind) : 0;
}
