#include "import/engine/zcvConversion.h"

#include <filesystem>

#include "calc/status.h"
#include "calc/zCalcQueue.h"
#include "calc/zbsEnvironment.h"
#include "formlib/status.h"
#include "formlib/zfdFormDef.h"
#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdLibraryBlock.h"
#include "formlib/zfdSearchEntryBlock.h"
#include "foundation/alloc.h"
#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsMemoryStream.h"
#include "foundation/zbsString.h"
#include "import/engine/status.h"
#include "import/engine/zcvConversionRecords.h"
#include "import/engine/zcvSourceReturn.h"
#include "import/engine/zcvTransfer.h"
#include "returnmodel/base/status.h"
#include "returnmodel/io/bytewriter.h"
#include "returnmodel/io/objectsection.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/io/ztfSeekTable.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/model/ztfFormSetInfo.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

// The two bytes that end a return file.
constexpr std::uint8_t kEndByte = 193;

const char* DefinitionName(const zfdFormDefSet* definition) {
  return definition != nullptr && definition->GetName() != nullptr ? definition->GetName() : "";
}

}  // namespace

zbsStatus zcvFindChoices(zfdFormDefSet* definition, int kind, const std::string& source,
                         std::vector<zcvChoice>* choices) {
  choices->clear();
  if (definition == nullptr) return 0;
  zfdSearchEntryBlock entries(definition);
  const std::uint16_t count = entries.GetEntryCount();
  for (std::uint16_t n = 0; n < count; ++n) {
    zfdLibraryBlock* names = nullptr;
    if (definition->FetchNestedBlock(&names, zfdConversion::kTargetNames, zfdSearchEntryBlock::kBlockId, n) != 0 ||
        names == nullptr)
      continue;
    definition->ReleaseBlock(names);
    if (entries.Load(n) != 0) continue;
    zcvChoice choice;
    zbsString first, second;
    const bool read = entries.GetFirstText(first) == 0 && entries.GetSecondText(second) == 0;
    choice.kind = entries.GetEntryKind();
    choice.recalculate = entries.GetNumberA() != 0;
    choice.update = entries.GetNumberB() != 0;
    (void)entries.Close();  // an entry read from memory closes without fault
    if (!read || choice.kind != kind) continue;
    const zbsStatus status = zbs::Try([&] {
      choice.source = first.GetText() != nullptr ? first.GetText() : "";
      choice.name = second.GetText() != nullptr ? second.GetText() : "";
    });
    if (status != 0) return status;
    choice.target = definition;
    choice.programId = n;
    if (!source.empty() && source != choice.source) continue;
    if (zbs::Try([&] { choices->push_back(std::move(choice)); }) != 0) return zbs::kNoMemory;
  }
  return 0;
}

zcvConversion::zcvConversion(zbsStatus* status, ztfFormSetBase* target, const zcvChoice& choice,
                             const std::string& sourcePath, std::uint16_t mark)
    : m_choice(choice), m_target(target), m_mark(mark) {
  if (*status != 0) return;
  m_definition = target != nullptr ? target->GetFormDefinition() : nullptr;
  if (m_definition == nullptr) {
    *status = zbs::kNotFound;
    return;
  }
  *status = zbs::Try([&] { m_sourcePath = sourcePath; });
}

zcvConversion::zcvConversion(zbsStatus* status, const zcvChoice& choice, const std::string& sourcePath,
                             const std::string& outputPath, std::uint16_t mark)
    : m_choice(choice), m_definition(choice.target), m_mark(mark) {
  if (*status != 0) return;
  if (m_definition == nullptr) {
    *status = zbs::kNotFound;
    return;
  }
  std::error_code error;
  if (outputPath.empty()) {
    *status = zbs::kEmptyPath;
    return;
  }
  if (std::filesystem::exists(std::filesystem::symlink_status(outputPath, error))) {
    *status = zbs::kFileExists;
    return;
  }
  *status = zbs::Try([&] {
    m_sourcePath = sourcePath;
    m_outputPath = outputPath;
  });
}

zcvConversion::zcvConversion(zbsStatus* status, const zcvChoice& choice, ztfFormSetBase* target,
                             ztfAbstractFormSet* source, std::uint16_t mark)
    : m_choice(choice),
      m_target(target),
      m_source(dynamic_cast<zcvSourceFormSet*>(source)),
      m_held(dynamic_cast<ztfFormSetBase*>(source)),
      m_mark(mark) {
  if (*status != 0) return;
  if (m_source == nullptr && m_held == nullptr) source = nullptr;
  m_definition = target != nullptr ? target->GetFormDefinition() : nullptr;
  if (m_definition == nullptr || (source == nullptr && choice.kind != zcvChoiceKind::kWithoutSource))
    *status = zbs::kNotFound;
}

zcvConversion::~zcvConversion() {
  DropNewReturn();
  // The source form sets read from the file go with their reader.
  m_reader.reset();
}

bool zcvConversion::CheckNames() const {
  if (m_source == nullptr || m_source->GetName() == nullptr || m_choice.source != m_source->GetName()) return false;
  if (m_target == nullptr) return true;
  const char* name = m_target->GetName();
  return name != nullptr && std::string(name) == DefinitionName(m_choice.target != nullptr ? m_choice.target
                                                                                            : m_definition);
}

zbsStatus zcvConversion::ReadHeldSource() {
  // The form set's record as a return file of its own holds it: written
  // here without touching the return it belongs to, and read back.
  zbsStatus status = 0;
  ztfByteWriter image(&status);
  const std::uint32_t sum = m_definition->GetLibrary() != nullptr ? m_definition->GetLibrary()->GetFormFileSum() : 0;
  ztfReturnFileHeader header;
  header.Prepare(sum);
  if (status == 0) status = header.Write(&image);
  image.PutUShort(0);
  if (status == 0) status = image.GetStatus();
  ztfSeekTable table(&status, ztfSection::kFormSets, 2);
  if (status == 0) status = table.Write(&image);
  if (status == 0) table.RecordCurrent(&status, &image);
  if (status == 0) status = m_held->WriteBinary(&image, 0, sum, 0, 0, ztfRecordType::kOwn);
  if (status == 0) table.RecordCurrent(&status, &image);
  if (status == 0) status = table.Rewrite(&image);
  // The return's objects (none) and the two end bytes close the file.
  if (status == 0) status = MakeReader();
  if (status == 0) status = WriteReturnObjects(&image, m_reader.get());
  image.PutChar(kEndByte).PutChar(kEndByte);
  if (status == 0) status = image.GetStatus();
  if (status != 0) return status;
  zbsMemoryStream stream(&status, zbsStream::kBinary | zbsStream::kInput, image.Bytes());
  return status != 0 ? status : ReadSource(&stream);
}

zbsStatus zcvConversion::MakeReader() {
  if (m_reader != nullptr) return 0;
  zbsStatus status = 0;
  m_reader = zbs::New<zcvSourceReturn>(&status, &status, ztfEngine::GetEngine(), m_definition, m_choice.programId);
  if (m_reader == nullptr) return status != 0 ? status : zbs::kNoMemory;
  // What the run writes into source forms carries this conversion's mark.
  m_reader->SetTransferMark(m_mark, m_choice.update);
  return status;
}

zbsStatus zcvConversion::ReadSource(zbsStream* file) {
  zbsStatus status = MakeReader();
  if (status != 0 || (status = m_reader->Attach(file)) != 0) return status;
  // An index that cannot be read is gone without: the first record is
  // read. One that reads and lacks the choice's source set is a file of
  // another kind.
  ztfFormSetInfoList infos;
  const ztfFormSetInfo* info = nullptr;
  if (m_reader->ReadFormSetInfos(&infos) == 0) {
    info = infos.FindByName(m_choice.source.c_str());
    if (info == nullptr) status = ztf::kNoFormSetDefinition;
  }
  if (status == 0) {
    m_source = m_reader->ReadFormSet(&status, info);
    if (status == 0 && m_source == nullptr) status = ztf::kBadSection;
  }
  zbsStatus detached = 0;
  (void)m_reader->DetachFile(&detached);  // the file is closed by the run; its forms are read
  return status;
}

zbsStatus zcvConversion::MakeNewReturn() {
  ztfEngine* engine = ztfEngine::GetEngine();
  if (engine == nullptr) return zbs::kNullItem;
  zbsStatus status = 0;
  // The engine lists the return and the return its form set: both are
  // deleted with the return (DropNewReturn).
  std::unique_ptr<ztfTaxReturn> made = zbs::New<ztfTaxReturn>(&status, &status, engine);
  if (made == nullptr || status != 0) return status != 0 ? status : zbs::kNoMemory;
  m_newReturn = made.release();
  std::unique_ptr<ztfFormSet> set = zbs::New<ztfFormSet>(&status, &status, m_newReturn, DefinitionName(m_definition));
  if (set == nullptr || status != 0) return status != 0 ? status : zbs::kNoMemory;
  ztfFormSet* formSet = set.release();
  m_previousCurrent = engine->GetCurrentReturn();
  engine->SetCurrentReturn(m_newReturn);
  m_newReturn->SetActiveFormSet(formSet);
  m_target = formSet;
  return 0;
}

void zcvConversion::DropNewReturn() {
  if (m_newReturn == nullptr) return;
  delete m_newReturn;
  m_newReturn = nullptr;
  m_target = nullptr;
  // The return that was current before the run is again.
  if (ztfEngine* engine = ztfEngine::GetEngine(); engine != nullptr && engine->GetCurrentReturn() == nullptr)
    engine->SetCurrentReturn(m_previousCurrent);
  m_previousCurrent = nullptr;
}

zbsStatus zcvConversion::Run(const zcvProgress& progress, bool clear) {
  zbsStatus status = 0;
  // 1-2. The source.
  std::unique_ptr<zbsInFileStream> file;
  if (m_source == nullptr && m_held != nullptr) {
    if ((status = ReadHeldSource()) != 0) return status;
  } else if (m_source == nullptr && m_choice.kind != zcvChoiceKind::kWithoutSource) {
    file = zbs::New<zbsInFileStream>(&status, &status, m_sourcePath.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (file == nullptr && status == 0) status = zbs::kNoMemory;
    if (status == 0) status = ReadSource(file.get());
    file.reset();
    if (status != 0) return status;
  }
  const bool existed = m_target != nullptr;
  // 3. A versioned choice clears the pending mark of its update record.
  // (The pair record of a source held in memory in this year's format is
  // kept after the run, with that of a file's.)
  if (m_choice.kind == zcvChoiceKind::kVersioned && m_source != nullptr && existed)
    zcvClearUpdateMark(m_target, m_choice.programId, m_source->GetCounter(0));
  // 5. The begin event; a new return is made first.
  if (!existed && (status = MakeNewReturn()) != 0) {
    DropNewReturn();
    return status;
  }
  if ((status = m_target->PostEvent34()) != 0) {
    DropNewReturn();
    return status;
  }
  bool endOwed = true;
  status = Convert(progress, clear, &endOwed);
  // 9. The clean-up.
  if (endOwed) {
    const zbsStatus ended = m_target->PostEvent35();
    if (status == 0) status = ended;
  }
  if (!existed) {
    // Lines that did not fit this year's tables leave a return worth saving.
    if (status == 0 || status == zfd::kFieldNotFound) {
      const zbsStatus saved = SaveNewReturn(progress);
      if (saved != 0) status = saved;
    }
    DropNewReturn();
  }
  return status == zcalc::kStopped ? zcv::kConversionCancelled : status;
}

zbsStatus zcvConversion::Convert(const zcvProgress& progress, bool clear, bool* endOwed) {
  auto* target = dynamic_cast<ztfFormSet*>(m_target);
  if (target == nullptr) return zbs::kNotFound;
  zcvTransferState state;
  state.mark = m_mark;
  state.update = m_choice.update;
  zbsStatus status = 0;
  // 6. What earlier transfers wrote goes first; what the user typed stays.
  if (m_newReturn == nullptr && clear) {
    const bool withoutSource = m_choice.kind == zcvChoiceKind::kWithoutSource;
    status = m_choice.update ? zcvClearTransferred(target, zcvFlag::kUpdated, 0, withoutSource)
                             : zcvClearTransferred(target, zcvFlag::kTransferMark, zcvFlag::kUpdated, withoutSource);
    if (status != 0) return status;
  }
  // 7. The names, and the target's error list.
  if (m_choice.kind != zcvChoiceKind::kWithoutSource && !CheckNames()) return ztf::kNoFormSetDefinition;
  if (zbsEnvironment* environment = zbsEnvironment::GetEnvironment()) {
    if ((status = environment->EnsureErrorList(m_target)) != 0) return status;
  }
  // 8. The package, then the end event at once.
  zcvConverter converter(m_definition, m_choice.programId, m_source, target, state, progress);
  status = converter.Convert();
  *endOwed = false;
  const zbsStatus ended = m_target->PostEvent35();
  if (status == 0) status = ended;
  // A line that did not fit this year's tables still counts as done.
  if (status != 0 && status != zfd::kFieldNotFound) return status;
  const zbsStatus converted = status;
  if (m_newReturn == nullptr) {
    zCalcQueue* queue = zCalcQueue::GetInstance();
    if (m_choice.kind == zcvChoiceKind::kPlain && m_choice.recalculate && queue != nullptr) {
      ztfFormBase* done = nullptr;
      if ((status = queue->Calculate(&done, 1, 1)) != 0) return status;
    }
    if (m_source != nullptr && (status = zcvStoreDataVersion(m_target, m_choice.programId,
                                                             m_source->GetCounter(0))) != 0)
      return status;
    // The pair is kept on the form set the user knows: a held one itself.
    ztfAbstractFormSet* paired = m_held != nullptr ? static_cast<ztfAbstractFormSet*>(m_held) : m_source;
    if (paired != nullptr && m_target->GetReturn() != nullptr &&
        (status = zcvNotePair(m_target->GetReturn(), paired, m_target)) != 0)
      return status;
    m_target->SetModified();
  }
  return converted;
}

zbsStatus zcvConversion::SaveNewReturn(const zcvProgress& progress) {
  // The calculation of the new return, a step at a time.
  if (zCalcQueue* queue = zCalcQueue::GetInstance()) {
    while (queue->CountPending(m_target) != 0) {
      ztfFormBase* done = nullptr;
      const zbsStatus status = queue->Calculate(&done, 0, 1);
      if (status != 0) return status;
      if (progress && progress() != 0) return zcalc::kStopped;
    }
  }
  // The whole file is made in memory and put in place under its name
  // through a temporary file beside it: a save that fails leaves nothing.
  zbsStatus status = 0;
  ztfByteWriter writer(&status);
  if (status == 0) status = m_newReturn->Save(&writer, m_target, 1, 0);
  if (status != 0) return status;
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  return zbsReplaceFile(m_outputPath.c_str(), bytes.data(), bytes.size());
}
