// zimBridgeDll: the program's binding of the finance bridge library
// "OTTRAN98.DLL" (string 24369), loaded from the program's folder.
//
// Each wrapper looks its entry up on every call by the name the program
// knows it by ("_OpenTaxSession@16", the byte count of its arguments after
// the "@"), which one table maps to the library's plain export name. A
// missing library or entry answers the failure value: 0, or null.
//
// Tax-line codes of the personal program (kind 0) are 16 times the line:
// codes sent to it are shifted left by 4, and category codes above 1000
// read from it shifted right by 4. The business program's (kind 1) are
// sent and read as they are. AddCategory's code is always shifted.
#pragma once

#include <cstdint>
#include <string>

#include "shell/framework/zafDllModule.h"

class zimBridgeDll : public zafDllModule {
 public:
  static constexpr std::uint16_t kIdsFileName = 24369;
  // The size of each record the data entries hand out.
  static constexpr std::size_t kCategorySize = 41;
  static constexpr std::size_t kClassSize = 24;
  static constexpr std::size_t kTransactionSize = 142;

  // Loads the library named by string 24369.
  zimBridgeDll();
  // Loads the library of that file name (the tests' variants).
  explicit zimBridgeDll(const std::string& fileName);

  // The library's export name of a name the program knows, or null.
  static const char* ExportName(const char* decorated);

  std::int32_t OpenTaxSession(std::int32_t kind, std::uint16_t version, std::intptr_t instance, std::intptr_t window);
  void CloseTaxSession();
  std::int32_t OpenApplicationSession(std::intptr_t window, const char* path);
  void CloseApplicationSession();
  std::int32_t GetModificationTime();
  std::int32_t GetApplicationFileName(char* buffer);
  const std::uint8_t* GetApplicationData(std::uint16_t beginDay, std::uint16_t beginMonth, std::uint16_t beginYear,
                                         std::uint16_t endDay, std::uint16_t endMonth, std::uint16_t endYear);
  const std::uint8_t* GetCategoryData();
  const std::uint8_t* GetClassData();
  std::int32_t SetSCDNumForCategory(std::int32_t kind, std::int32_t category, std::uint16_t code);
  std::int32_t SetCategoryForTransaction(std::uint16_t item, std::uint16_t category, std::uint16_t second,
                                         const std::string& reference);
  std::int32_t SetClassForTransaction(std::uint16_t item, std::int32_t classNumber, std::uint16_t second,
                                      const std::string& reference);
  std::uint16_t AddCategory(const std::string& name, std::uint16_t code, std::int32_t third);
  std::uint16_t AddClass(const std::string& name, std::int32_t second);
  bool ApplicationIsStillRunning();
  bool VerifyTaxSession();
  bool VerifyApplicationSession();
  std::int32_t GetTransactionCount();
  std::int32_t GetCategoryCount();
  std::int32_t GetClassCount();
  void ZoomToItem(std::uint16_t item, std::uint16_t second, const std::string& reference);
  std::int32_t GetCashOrAccrual();
  std::int32_t SetCashOrAccrual(std::int32_t basis);
  void UpdateMaps(const std::string& path);
  bool DidImportIn1994();
  void MergeAndUpdate();
  std::int32_t ReMapSCD(std::int32_t kind, std::uint16_t code);
  // Non-zero when the book's form (copied into bookForm, 120 bytes) is the
  // form set's.
  std::int32_t VerifyFormSetInfo(const std::string& formSet, char* bookForm);
  // The release of the finance program of that kind the library plays; 0
  // without the entry.
  std::int32_t GetProductVersion(std::int32_t kind);
  // The open book's tax name ("" when it names none, or without the entry).
  std::string GetTaxName();

  // The code as the program sends it to the library of that kind, and a
  // category record's code as the program reads it.
  static std::uint16_t SentCode(std::int32_t kind, std::uint16_t code);
  static std::uint16_t ReadCategoryCode(std::uint16_t code);

 private:
  template <typename F>
  F Entry(const char* decorated) const;
};
