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
#include "import/engine/zcvConversionMachine.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "returnmodel/base/status.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "shell/framework/status.h"

namespace {

std::string TextOf(const zbsString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// Last year's file brought into a form set through a package.
class FileConversion : public zcvConversion {
 public:
  FileConversion(ztfFormSet* target, zcvMatch match, std::string path)
      : m_target(target), m_match(std::move(match)), m_path(std::move(path)) {}

  zbsStatus Run(const std::function<void()>& progress) override {
    zfdFormDefSet* definition = m_target->GetFormDefinition();
    ztfTaxReturnBase* owner = m_target->GetReturn();
    if (definition == nullptr || owner == nullptr) return zbs::kNullItem;
    zbsStatus status = 0;
    zbsInFileStream file(&status, m_path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (status != 0) return status;
    zcvSourceReturn last(&status, owner->GetEngine(), definition, m_match.programId);
    if (status == 0) status = last.Attach(&file);
    if (status != 0) return status;
    // A form-set index that cannot be read is gone without: the first
    // record is read. One that reads and lacks the package's source set
    // is a file of another kind.
    ztfFormSetInfoList infos;
    const ztfFormSetInfo* info = nullptr;
    if (last.ReadFormSetInfos(&infos) == 0) {
      info = infos.FindByName(m_match.source.c_str());
      if (info == nullptr) return ztf::kNoFormSetDefinition;
    }
    zcvSourceFormSet* source = last.ReadFormSet(&status, info);
    if (status == 0 && source == nullptr) status = ztf::kBadSection;
    if (status != 0) return status;
    // What an earlier transfer wrote goes first; what the user typed stays.
    zcvTransferState state;
    state.update = m_match.update;
    status = m_match.update ? zcvClearTransferred(m_target, zcvFlag::kUpdated, 0)
                            : zcvClearTransferred(m_target, zcvFlag::kTransferMark, zcvFlag::kUpdated);
    if (status != 0) return status;
    zcvConverter converter(definition, m_match.programId, source, m_target, state, [&progress] {
      if (progress) progress();
      return 0;
    });
    status = converter.Convert();
    if (status == zcalc::kStopped) return zcv::kConversionCancelled;
    if (status == 0 || status == zfd::kFieldNotFound) {
      const zbsStatus noted = zcvNotePair(owner, source, m_target);
      if (noted != 0) return noted;
      m_target->SetModified();
    }
    return status;
  }

 private:
  ztfFormSet* m_target;
  zcvMatch m_match;
  std::string m_path;
};

}  // namespace

zcvEngineService& zcvEngineService::Get() {
  static zcvEngineService service;
  return service;
}

zbsStatus zcvEngineService::FindMatches(const std::string& source, const std::string& target, int mode,
                                        std::vector<zcvMatch>* matches) {
  matches->clear();
  ztfEngine* engine = ztfEngine::GetEngine();
  zfdFormLibrary* library = engine != nullptr ? engine->GetFormLibrary() : nullptr;
  zfdFormDefSet* definition = library != nullptr ? library->FindForm(target.c_str()) : nullptr;
  if (definition == nullptr) return 0;
  zfdSearchEntryBlock entries(definition);
  const std::uint16_t count = entries.GetEntryCount();
  for (std::uint16_t n = 0; n < count; ++n) {
    // A package is an entry with name tables; the interview's search
    // entries share the block.
    zfdLibraryBlock* names = nullptr;
    if (definition->FetchNestedBlock(&names, zfdConversion::kTargetNames, zfdSearchEntryBlock::kBlockId, n) != 0 ||
        names == nullptr)
      continue;
    definition->ReleaseBlock(names);
    if (entries.Load(n) != 0) continue;
    zcvMatch match;
    zbsString first, second;
    const bool read = entries.GetFirstText(first) == 0 && entries.GetSecondText(second) == 0;
    match.kind = entries.GetEntryKind();
    match.recalculate = entries.GetNumberA() != 0;
    match.update = entries.GetNumberB() != 0;
    (void)entries.Close();  // an entry read from memory closes without fault
    if (!read || match.kind != mode) continue;
    match.source = TextOf(first);
    match.name = TextOf(second);
    match.target = target;
    match.programId = n;
    if (!source.empty() && source != match.source) continue;
    if (zbs::Try([&] { matches->push_back(std::move(match)); }) != 0) return zbs::kNoMemory;
  }
  return 0;
}

std::unique_ptr<zcvConversion> zcvEngineService::FromFile(zbsStatus* status, ztfFormSetBase* target,
                                                          const zcvMatch& match, const std::string& path, int) {
  auto* formSet = dynamic_cast<ztfFormSet*>(target);
  if (formSet == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  std::unique_ptr<FileConversion> made = zbs::New<FileConversion>(status, formSet, match, path);
  return made;
}

std::unique_ptr<zcvConversion> zcvEngineService::FromParent(zbsStatus* status, const zcvMatch&, ztfFormSetBase*,
                                                            ztfFormSetBase*, int) {
  *status = zaf::kNotBuilt;
  return nullptr;
}

zbsStatus zcvEngineService::FileHoldsSource(const zcvMatch& match, const std::string& path, bool* found) {
  *found = zcvFileHasFormSet(ztfEngine::GetEngine(), path.c_str(), match.source.c_str()) != 0;
  return 0;
}

zbsStatus zcvEngineService::ReadFormSets(const std::string& path, std::vector<zcvFileFormSet>* sets) {
  sets->clear();
  zbsStatus status = 0;
  zbsInFileStream file(&status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
  if (status != 0) return status;
  zcvSourceReturn last(&status, ztfEngine::GetEngine(), nullptr, 0);
  if (status == 0) status = last.Attach(&file);
  ztfFormSetInfoList infos;
  if (status == 0) status = last.ReadFormSetInfos(&infos);
  for (std::uint16_t i = 0; status == 0 && i < infos.GetCount(); ++i) {
    const ztfFormSetInfo* info = infos.GetAt(i);
    status = zbs::Try([&] { sets->push_back({TextOf(info->name), info->flag10000 != 0}); });
  }
  zbsStatus detached = 0;
  (void)last.DetachFile(&detached);  // the file goes with this scope
  return status;
}

zbsStatus zcvEngineService::ReadTransferSource(const std::string&, std::string* source) {
  source->clear();
  return 0;
}
