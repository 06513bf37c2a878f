// What the TXF import and the removal of imported data ask of the import
// engine: a TXF import of a file into the main form set, with the errors it
// collected, and the removal of the data imported from other programs
// (field-flag marks of every import kind), first the values, then, once
// pending calculations are done, the forms. The program installs the
// engine's service at start-up (zcvSetImportService); without one the
// commands stay disabled.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/status.h"

class zbsFile;
class ztfFormSetBase;

class zcvTxfImportJob {
 public:
  virtual ~zcvTxfImportJob() = default;
  // 0, or 10400, 10401 and 120 for a file that is not TXF (nothing is
  // imported then), 117 for a missing file, or another failure.
  ZBS_NODISCARD virtual zbsStatus Run() = 0;
  // The errors listed (at most kMaxListedImportErrors of the engine) and
  // those only counted beyond them.
  virtual std::size_t GetErrorCount() const = 0;
  virtual std::size_t GetUnlistedErrorCount() const { return 0; }
  // The text of an error, its lines joined by a line feed.
  virtual std::string GetErrorText(std::size_t index) const = 0;
  // The line (from 1) of a file refused for a byte that cannot be text; 0
  // when none is known.
  virtual std::size_t GetBadLine() const { return 0; }
};

class zcvImportService {
 public:
  virtual ~zcvImportService() = default;
  // The TXF import of an open file into the main form set.
  virtual std::unique_ptr<zcvTxfImportJob> ImportTxf(zbsStatus* status, ztfFormSetBase* mainSet, zbsFile* file) = 0;
  // The removal of imported data: the values of the fields that carry an
  // import mark, then the forms the imports left empty.
  ZBS_NODISCARD virtual zbsStatus RemoveImportedItems(ztfFormSetBase* mainSet) = 0;
  ZBS_NODISCARD virtual zbsStatus RemoveImportedForms(ztfFormSetBase* mainSet) = 0;
};

// The installed service, or null; installing answers the previous one.
zcvImportService* zcvGetImportService();
zcvImportService* zcvSetImportService(zcvImportService* service);
