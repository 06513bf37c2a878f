// The binding of a print library that prints a return in a format of its
// own ("1040ZI.DLL" for the IRS 1040ZI print format). The library is bound
// by file name from the program's library directory and called through
// five entry points found by name: ISAVAILABLE, WOPTIONS, WBEGINPRINTING,
// WDOPRINTING and WENDPRINTING. It reads the return from the return's text
// export, written to a temporary file for it, and draws through the
// printer device context object of zflPrintLibraryDC.h. It reports through
// a status record, a done word and a message buffer.
//
// The program's 1040ZI rules sit on top: a form set qualifies only when
// its definition names the main form's 1040ZI field (block 4110, record 20)
// and the library says it can print it; the return is marked for 1040ZI in
// the main form's field "EF2".
#pragma once

#include <cstdint>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsString.h"
#include "printing/jobs/zflPrintCheckJob.h"
#include "printing/jobs/zflPrintLibraryDC.h"
#include "shell/framework/zafDllModule.h"

class zflPrinterDevice;
class ztfDocument;

// The status record whose address the library gets.
class zfl1040ZIStatusRecord {
 public:
  static constexpr std::uint32_t kTypeWord = 0x5A490001;
  zfl1040ZIStatusRecord() { m_data.typeWord = kTypeWord; }
  bool HasError() const { return m_data.code != 0; }
  bool IsCode(std::int16_t code) const { return m_data.code == code; }
  std::int16_t GetCode() const { return m_data.code; }
  void Clear() { m_data.code = 0; }
  zfl1040ZIStatusRecordData* Data() { return &m_data; }
  // The result text of a code ("" for a code outside the table).
  static const char* ResultText(std::int32_t code);

 private:
  zfl1040ZIStatusRecordData m_data{};
};

// Result codes the program acts on.
inline constexpr std::int16_t kZflLibraryCancelled = 13;
// The library's file name and its message buffer's size.
inline constexpr const char* kZfl1040ZILibrary = "1040ZI.DLL";
inline constexpr std::size_t kZflLibraryMessageSize = 260;
// The main form's field that marks the return for 1040ZI.
inline constexpr const char* kZfl1040ZIField = "EF2";

class zflPrintDllInterface : public zflPrintCheckJob {
 public:
  zflPrintDllInterface(zbsStatus* status, ztfFormSetBase* formSet, std::int32_t value, const char* fileName,
                       bool load);
  ~zflPrintDllInterface() override;

  virtual bool IsAvailable(const char* formSetName);
  // WOPTIONS, then WBEGINPRINTING (record, DC object, flag, begin value).
  ZBS_NODISCARD zbsStatus BeginPrinting(zflPrintLibraryDC* dc, std::int16_t flag);
  // WDOPRINTING: the library's message goes to the string; 0 when printed,
  // zfl::jobs::kLibraryMessage when not.
  ZBS_NODISCARD zbsStatus DoPrinting(const char* path, zbsString* message);
  ZBS_NODISCARD zbsStatus EndPrinting();

  bool IsLoaded() const { return m_module.IsLoaded(); }
  zfl1040ZIStatusRecord& GetRecord() { return m_record; }

 protected:
  virtual std::int32_t GetBeginValue() const { return 0; }

 private:
  zfl1040ZIStatusRecord m_record;
  zafDllModule m_module;
};

class zfl1040ZIPrintDll : public zflPrintDllInterface {
 public:
  zfl1040ZIPrintDll(zbsStatus* status, ztfFormSetBase* formSet, std::int32_t beginValue, bool load);

  // False without the library; else only for a form set whose definition
  // names the 1040ZI field, when the library can print it.
  bool IsAvailable(const char* formSetName) override;
  // For the active tax document: marks the return for 1040ZI ("EF2" set to
  // 1 when it differs) and answers the error check.
  bool CheckEligibility() override { return CheckEligibility(nullptr); }
  bool CheckEligibility(ztfDocument* document);
  bool IsMarkedFor1040ZI(ztfDocument* document);
  // The whole print on the device: the document starts, the library
  // prints the temporary text export (written before), the document ends;
  // the first failing step's status.
  ZBS_NODISCARD zbsStatus PrintOn(zflPrinterDevice* device, zbsString* message);

 protected:
  std::int32_t GetBeginValue() const override { return m_beginValue; }

 private:
  std::int32_t m_beginValue;
};
