// What the transfer and import commands ask of the conversion engine: the
// conversion-match search, conversions from last year's file or from a
// parent return, the test whether a file holds a match's source and the
// form-set index of a return file (the TXF import and the removal of
// imported data are the import service's, import/zcvImportService.h). The engine installs its
// service at start-up (zcvSetConversionService); without one every
// operation answers zaf::kNotBuilt and the commands stay disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"

class ztfFormSetBase;

// One match of the conversion-match search: its display name, the name of
// the form set it converts from and of the definition it makes.
struct zcvMatch {
  std::string name;
  std::string source;
  std::string target;
  // The package: its program id (the entry's index among the target
  // definition's packages), its kind (0 transfer, 1 update) and whether it
  // asks for a recalculation and sets the update flag. The shell hands them
  // back unchanged.
  std::uint16_t programId = 0;
  int kind = 0;
  bool recalculate = false;
  bool update = false;
};

// The options the shell passes to every conversion.
inline constexpr int kZcvConvertOption = 4;

class zcvConversionTask {
 public:
  virtual ~zcvConversionTask() = default;
  // Runs the conversion; progress (may be empty) is called now and then.
  ZBS_NODISCARD virtual zbsStatus Run(const std::function<void()>& progress) = 0;
};

// A form-set entry of a return file's index.
struct zcvFileFormSet {
  std::string name;
  bool selectable = false;
};

class zcvConversionService {
 public:
  virtual ~zcvConversionService() = default;
  // The matches from the source form set (empty: last year's return) to
  // the target definition; mode 0 transfer, 1 update.
  ZBS_NODISCARD virtual zbsStatus FindMatches(const std::string& source, const std::string& target, int mode,
                                              std::vector<zcvMatch>* matches) = 0;
  // A conversion of the file into the form set.
  virtual std::unique_ptr<zcvConversionTask> FromFile(zbsStatus* status, ztfFormSetBase* target, const zcvMatch& match,
                                                  const std::string& path, int option) = 0;
  // A conversion of a parent return into its dependent one.
  virtual std::unique_ptr<zcvConversionTask> FromParent(zbsStatus* status, const zcvMatch& match, ztfFormSetBase* child,
                                                    ztfFormSetBase* parent, int option) = 0;
  // Whether the file holds the source form set of the match.
  ZBS_NODISCARD virtual zbsStatus FileHoldsSource(const zcvMatch& match, const std::string& path, bool* found) = 0;
  // The form-set index of a return file, in its order.
  ZBS_NODISCARD virtual zbsStatus ReadFormSets(const std::string& path, std::vector<zcvFileFormSet>* sets) = 0;
  // The path a return file records as the file it was transferred from
  // (empty: none).
  ZBS_NODISCARD virtual zbsStatus ReadTransferSource(const std::string& path, std::string* source) = 0;
};

// The installed service, or null; installing answers the previous one.
zcvConversionService* zcvGetConversionService();
zcvConversionService* zcvSetConversionService(zcvConversionService* service);
