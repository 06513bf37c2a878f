/*
 * Serves the shell's conversion requests by turning the front end's choices into plain match
 * records and back. A match found by FindMatches comes back through FromFile or FromParent, which
 * build a conversion and wrap it in a task for the shell to run. The questions about a file's
 * contents open the return as a binary stream and attach a source return to it just for the length
 * of the call. Once a status holds a failure, the steps that depend on it are skipped.
 */
#include "import/zcvEngineService.h"

#include "calc/status.h"
#include "formlib/status.h"
#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsString.h"
#include "import/engine/status.h"
#include "import/engine/zcvConversion.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/import/zimTransferRecords.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "shell/framework/status.h"

namespace {

// A null text becomes an empty string, since a std::string must not be built from a null pointer.
std::string TextOf(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The shell's choice as the front end takes it.
zcvChoice ChoiceOf(const zcvMatch& match, zfdFormDefSet* definition) {
  // The display name is left out. The definition may be null when the caller's form set gave none,
  // and it is passed on that way.
  zcvChoice choice;
  choice.source = match.source;
  choice.target = definition;
  choice.programId = match.programId;
  choice.kind = match.kind;
  choice.recalculate = match.recalculate;
  choice.update = match.update;
  return choice;
}

// A conversion of the front end run for the shell: it clears what earlier
// transfers wrote, and its callback never cancels.
class Task : public zcvConversionTask {
 public:
  explicit Task(std::unique_ptr<zcvConversion> conversion) : m_conversion(std::move(conversion)) {}
  zbsStatus Run(const std::function<void()>& progress) override {
    return m_conversion->Run(
        [&progress] {
          // Calling an empty std::function would throw, so a shell that wants no progress is
          // tested for here.
          if (progress) progress();
          return 0;
        },
        true);
  }

 private:
  std::unique_ptr<zcvConversion> m_conversion;
};

// Takes over the conversion. If the status already holds a failure, the conversion is destroyed on
// return and no task is made.
std::unique_ptr<zcvConversionTask> MakeTask(zbsStatus* status, std::unique_ptr<zcvConversion> conversion) {
  if (*status != 0 || conversion == nullptr) {
    // A null conversion with a status of 0 is turned into a failure, so a caller that looks only
    // at the status does not take it for success.
    if (*status == 0) *status = zbs::kNoMemory;
    return nullptr;
  }
  return zbs::New<Task>(status, std::move(conversion));
}

}  // namespace

// The service is built on the first call, and later calls answer the same object.
zcvEngineService& zcvEngineService::Get() {
  static zcvEngineService service;
  return service;
}

zbsStatus zcvEngineService::FindMatches(const std::string& source, const std::string& target, int mode,
                                        std::vector<zcvMatch>* matches) {
  // Cleared before the search, so old matches do not survive a failure; matches added before a
  // failing append do stay.
  matches->clear();
  ztfEngine* engine = ztfEngine::GetEngine();
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  std::vector<zcvChoice> choices;
  // A missing engine or library reaches the search as a null definition, and the search's status
  // is the answer.
  zbsStatus status = zcvFindChoices(library != nullptr ? library->FindForm(target.c_str()) : nullptr, mode, source,
                                    &choices);
  for (const zcvChoice& choice : choices) {
    // One test covers both a failed search and a failed append in the round before.
    if (status != 0) break;
    status = zbs::Try([&] {
      // The values must follow the field order of zcvMatch. The target is the name the caller
      // asked for, as text, not the choice's own target.
      matches->push_back({choice.name, choice.source, target, choice.programId, choice.kind, choice.recalculate,
                          choice.update});
    });
  }
  return status;
}

std::unique_ptr<zcvConversionTask> zcvEngineService::FromFile(zbsStatus* status, ztfFormSetBase* target,
                                                          const zcvMatch& match, const std::string& path, int option) {
  // A null target or one of another class gives a null definition here, while the target itself is
  // still handed to the conversion.
  auto* formSet = dynamic_cast<ztfFormSet*>(target);
  zfdFormDefSet* definition = formSet != nullptr ? formSet->GetFormDefinition() : nullptr;
  // The status goes in twice: the first is for New, the second is the constructor's own argument.
  // The option is narrowed to 16 bits.
  std::unique_ptr<zcvConversion> made =
      zbs::New<zcvConversion>(status, status, target, ChoiceOf(match, definition), path, static_cast<std::uint16_t>(option));
  return MakeTask(status, std::move(made));
}

std::unique_ptr<zcvConversionTask> zcvEngineService::FromParent(zbsStatus* status, const zcvMatch& match,
                                                            ztfFormSetBase* child, ztfFormSetBase* parent,
                                                            int option) {
  zfdFormDefSet* definition = child != nullptr ? child->GetFormDefinition() : nullptr;
  std::unique_ptr<zcvConversion> made = zbs::New<zcvConversion>(status, status, ChoiceOf(match, definition), child,
                                                                parent, static_cast<std::uint16_t>(option));
  return MakeTask(status, std::move(made));
}

zbsStatus zcvEngineService::FileHoldsSource(const zcvMatch& match, const std::string& path, bool* found) {
  *found = zcvFileHasFormSet(ztfEngine::GetEngine(), path.c_str(), match.source.c_str()) != 0;
  // The status is 0 whatever the search finds; the result is in *found alone.
  return 0;
}

zbsStatus zcvEngineService::ReadFormSets(const std::string& path, std::vector<zcvFileFormSet>* sets) {
  sets->clear();
  zbsStatus status = 0;
  zbsInFileStream file(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (status != 0) return status;
  // Declared after the stream, so it is destroyed before the stream it was attached to.
  zcvSourceReturn last(&status, ztfEngine::GetEngine(), nullptr, 0);
  if (status == 0) status = last.Attach(&file);
  ztfFormSetInfoList infos;
  if (status == 0) status = last.ReadFormSetInfos(&infos);
  for (std::uint16_t i = 0; status == 0 && i < infos.GetCount(); ++i) {
    const ztfFormSetInfo* info = infos.GetAt(i);
    status = zbs::Try([&] { sets->push_back({TextOf(info->name), info->flag10000 != 0}); });
  }
  // Detaching gets a status of its own, so it cannot overwrite the result. It is reached after a
  // failed attach or read too, as those steps do not return early.
  zbsStatus detached = 0;
  (void)last.DetachFile(&detached);  // the file goes with this scope
  return status;
}

zbsStatus zcvEngineService::ReadTransferSource(const std::string& path, std::string* source) {
  source->clear();
  zbsStatus status = 0;
  zbsInFileStream file(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (status != 0) return status;
  // The return's own records hold the path; no form set is read.
  zcvSourceReturn converted(&status, ztfEngine::GetEngine(), nullptr, 0);
  if (status == 0) status = converted.Attach(&file);
  if (status == 0) status = converted.LoadFromFile();
  if (status == 0) {
    // A return without the record leaves the source empty and the status 0, so an empty path is no
    // failure.
    if (const zdxfPath* record = zdxfPath::Find(&converted)) status = zbs::Try([&] { *source = record->GetPath(); });
  }
  zbsStatus detached = 0;
  (void)converted.DetachFile(&detached);  // the file goes with this scope
  return status;
}
