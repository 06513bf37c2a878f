#include "import/zimImportServices.h"

#include "formviews/ztfDocument.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "import/engine/zcvTxfImport.h"
#include "import/engine/zimImportRemovalPass.h"
#include "import/engine/zotPersistFileData.h"
#include "import/zimSornellTarget.h"
#include "import/zimTransfer.h"
#include "shell/framework/zafNamedTarget.h"

namespace {

class TxfJob : public zcvTxfImportJob {
 public:
  TxfJob(ztfFormSetBase* formSet, const std::string& path) : m_import(formSet, path) {}
  zbsStatus Run() override { return m_import.Import(); }
  std::size_t GetErrorCount() const override { return m_import.GetErrors().size(); }
  std::size_t GetUnlistedErrorCount() const override { return m_import.GetErrors().GetUnlisted(); }
  std::size_t GetBadLine() const override { return m_import.GetBadLine(); }
  std::string GetErrorText(std::size_t index) const override { return m_import.DescribeError(index); }

 private:
  zcvTxfImport m_import;
};

// Unlinking a field of a finance program's import also tells the program
// (the document's "SornellTarget") to link the field's tax lines to none,
// so that the next import does not bring the value back. That is done as
// far as the book can be reached: the field is unlinked in the return in
// any case, the user having asked for it.
class RemovalPass : public ztrImportRemovalPass {
 public:
  RemovalPass(ztfDocument* document, ztfFormSetBase* formSet, std::uint8_t sources)
      : m_document(document), m_sources(sources), m_pass(formSet, sources) {}
  bool CollectLinkedItems(ztfForm* form, std::uint16_t field, std::uint16_t row) override {
    return m_pass.GatherFieldTaxLines(form, field, row);
  }
  zbsStatus RunOnLinkedItems() override {
    const std::vector<std::uint16_t>& codes = m_pass.GetGatheredCodes();
    zafTargetList* targets = m_document != nullptr ? m_document->GetTargets() : nullptr;
    auto* target = targets != nullptr ? dynamic_cast<zimSornellTarget*>(targets->FindTarget("SornellTarget")) : nullptr;
    const bool finance =
        m_sources == zimSornellTarget::kSourcePellmark || m_sources == zimSornellTarget::kSourceLedgrove;
    if (finance && target != nullptr && !codes.empty())
      (void)target->UpdateLinksInProgram(codes);  // a book out of reach keeps its links; the return's go below
    return m_pass.RunOnLinkedItems();
  }

 private:
  ztfDocument* m_document;
  std::uint8_t m_sources;
  zimImportRemovalPass m_pass;
};

}  // namespace

zimImportServices& zimImportServices::Get() {
  static zimImportServices services;
  return services;
}

std::unique_ptr<zcvTxfImportJob> zimImportServices::ImportTxf(zbsStatus* status, ztfFormSetBase* mainSet,
                                                              zbsFile* file) {
  if (*status != 0) return nullptr;
  if (mainSet == nullptr || file == nullptr) {
    *status = zbs::kNullItem;
    return nullptr;
  }
  std::string path;
  if ((*status = zbs::Try([&] { path = file->GetFullPathText(); })) != 0) return nullptr;
  std::unique_ptr<TxfJob> job = zbs::New<TxfJob>(status, mainSet, path);
  return job;
}

zbsStatus zimImportServices::RemoveImportedItems(ztfFormSetBase* mainSet) {
  zimImportRemovalPass pass(mainSet, zimImportRemovalPass::kAllSources);
  return pass.RemoveItems();
}

zbsStatus zimImportServices::RemoveImportedForms(ztfFormSetBase* mainSet) {
  zimImportRemovalPass pass(mainSet, zimImportRemovalPass::kAllSources);
  const zbsStatus status = pass.RemoveForms();
  // Nothing imported is recorded any more.
  zbsStatus cleared = 0;
  zotSetImportStamp(&cleared, mainSet, 0);
  zotSetImportSourceKind(&cleared, mainSet, 0);
  return status != 0 ? status : cleared;
}

int zimImportServices::HasImportedData(ztfFormSetBase* formSet) {
  zbsStatus status = 0;
  return zotHasImportedData(&status, formSet);
}

std::unique_ptr<ztrImportRemovalPass> zimImportServices::CreateRemovalPass(ztfDocument* document, int mode) {
  ztfFormSetBase* main = zimMainFormSet(document);
  if (main == nullptr) return nullptr;
  const std::uint8_t sources = mode == 2 || mode == 4 ? static_cast<std::uint8_t>(mode)
                                                        : zimImportRemovalPass::kAllSources;
  zbsStatus status = 0;
  return zbs::New<RemovalPass>(&status, document, main, sources);
}
