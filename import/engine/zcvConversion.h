// One conversion of return data: a source form set (last year's return
// read from its file, or a form set held in memory) runs through the
// conversion package of the chosen pair of form sets (zcvConverter) into a
// target form set: one of the open return, or the form set of a new return
// that is then calculated and saved to a file.
//
// The shell's transfer commands make one object from the choice the user
// picked, call Run once and delete it. Nothing here talks to the user: the
// progress callback is the only place where the caller regains control.
//
// Run, in order (the first failure stops it; the clean-up always runs):
//   1-2. the source: the file's form-set index is read and the form set of
//        the choice's source name is read into source forms (none of that
//        name: ztf::kNoFormSetDefinition, the target untouched); an index that
//        cannot be read is gone without and the file's first record read;
//   3.   a versioned choice (kind 1) clears the pending mark of its update
//        record;
//   5.   event 34 (transfer begins) to the target, a new return made first
//        when there is no target; from here on event 35 is owed;
//   6.   the values of earlier transfers are cleared (an update clears what
//        updates wrote; a transfer what transfers wrote, sparing updates);
//   7.   the names of the source and target form sets must fit the choice
//        (ztf::kNoFormSetDefinition), and the target gets its error list;
//   8.   the package runs, event 35 follows at once; a new return is then
//        calculated to the end (the callback asked after every step) and
//        saved; an existing target is calculated when the choice asks for
//        it, keeps the source's revision in its update record and the
//        source/target pair record;
//   9.   a cancel through the callback answers zcv::kConversionCancelled.
//
// A new return is saved to a temporary file beside the output, renamed over
// it at the end: an output that exists already is refused by the
// constructor (zbs::kFileExists) before anything is made, and a run that
// fails or is cancelled leaves no file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "import/engine/zcvConversionMachine.h"

class zfdFormDefSet;
class zcvSourceFormSet;
class zcvSourceReturn;
class zbsStream;
class ztfAbstractFormSet;
class ztfFormSet;
class ztfFormSetBase;
class ztfTaxReturn;
class ztfTaxReturnBase;

// The kinds of a choice.
namespace zcvChoiceKind {
inline constexpr int kPlain = 0;
// With version bookkeeping: the update and pair records.
inline constexpr int kVersioned = 1;
// The package runs with the target alone: no source is read.
inline constexpr int kWithoutSource = 3;
}  // namespace zcvChoiceKind

// The transfer the user chose: which form set the source must be, the
// definition the conversion makes, and the package inside it.
struct zcvChoice {
  // The package's name for the user.
  std::string name;
  std::string source;
  zfdFormDefSet* target = nullptr;
  std::uint16_t programId = 0;
  int kind = zcvChoiceKind::kPlain;
  // A plain conversion into an existing form set calculates it after.
  bool recalculate = false;
  // An update run (what updates wrote is cleared and marked 0x100).
  bool update = false;
};

// The packages of a definition (the entries of its block 3200 that carry
// name tables; the interview's search entries share the block) of a kind
// (0 transfer, 1 update), those converting from `source` when it is not
// empty, as choices in their order.
ZBS_NODISCARD zbsStatus zcvFindChoices(zfdFormDefSet* definition, int kind, const std::string& source,
                                       std::vector<zcvChoice>* choices);

class zcvConversion {
 public:
  // From the file at `sourcePath` into an existing form set; zbs::kNotFound
  // when the target is null or has no definition.
  zcvConversion(zbsStatus* status, ztfFormSetBase* target, const zcvChoice& choice, const std::string& sourcePath,
                std::uint16_t mark);
  // From the file into a new return of the choice's definition, saved to
  // `outputPath`; zbs::kNotFound without a definition, zbs::kFileExists
  // when the output exists.
  zcvConversion(zbsStatus* status, const zcvChoice& choice, const std::string& sourcePath,
                const std::string& outputPath, std::uint16_t mark);
  // Between two form sets in memory (a parent return's form set into its
  // dependent one): the source stays the caller's. Source forms already
  // read are taken as they are; a form set of this year's kind is read
  // into source forms from its saved image when the run starts.
  // zbs::kNotFound when the target is null or has no definition, or there
  // is no source.
  zcvConversion(zbsStatus* status, const zcvChoice& choice, ztfFormSetBase* target, ztfAbstractFormSet* source,
                std::uint16_t mark);
  ~zcvConversion();
  zcvConversion(const zcvConversion&) = delete;
  zcvConversion& operator=(const zcvConversion&) = delete;

  // Runs the conversion once. The callback (may be empty) answers nonzero
  // to cancel; `clear` clears the target's earlier transferred values
  // first (every caller of the program asks for it).
  ZBS_NODISCARD zbsStatus Run(const zcvProgress& progress, bool clear);

  // Whether the source's name is the choice's source name and a target's
  // name that of the choice's definition.
  bool CheckNames() const;

  // The form set written into (the new return's while a new-return run
  // works; null before and after it).
  ztfFormSetBase* GetTarget() const { return m_target; }

 private:
  ZBS_NODISCARD zbsStatus MakeReader();
  ZBS_NODISCARD zbsStatus ReadSource(zbsStream* file);
  ZBS_NODISCARD zbsStatus ReadHeldSource();
  ZBS_NODISCARD zbsStatus MakeNewReturn();
  ZBS_NODISCARD zbsStatus Convert(const zcvProgress& progress, bool clear, bool* endOwed);
  ZBS_NODISCARD zbsStatus SaveNewReturn(const zcvProgress& progress);
  void DropNewReturn();

  zcvChoice m_choice;
  ztfFormSetBase* m_target = nullptr;
  zfdFormDefSet* m_definition = nullptr;
  zcvSourceFormSet* m_source = nullptr;
  // A source of this year's kind, read into m_source by the run.
  ztfFormSetBase* m_held = nullptr;
  std::string m_sourcePath;
  std::string m_outputPath;
  std::uint16_t m_mark;
  std::unique_ptr<zcvSourceReturn> m_reader;
  ztfTaxReturn* m_newReturn = nullptr;
  ztfTaxReturnBase* m_previousCurrent = nullptr;
};
