// The form set's block in the text export of a return: header lines of the
// form key=value, the lines of its forms, and the object counts of the form
// set and of every form that wrote lines.
#include "formlib/zfdFormDef.h"
#include "foundation/zbsStream.h"
#include "returnmodel/model/ztfEngine.h"
#include "returnmodel/base/ztfErrorCounter.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/io/ztfReturnFileHeader.h"
#include "returnmodel/model/ztfTaxReturn.h"

namespace {

void PutLine(zbsStream* stream, const char* key, const char* value) {
  stream->PutText(key);
  stream->PutText("=");
  stream->PutText(value);
  stream->PutText("\n");
}

}  // namespace

std::uint16_t ztfFormSet::GetErrorCount() {
  ztfTaxReturnBase* ret = GetReturn();
  ztfEngine* engine = ret != nullptr ? ret->GetEngine() : nullptr;
  ztfErrorCounter* counter = engine != nullptr ? engine->GetErrorCounter() : nullptr;
  // Without a return, an engine or a counter the count is 0, so a form set that stands alone can
  // still be exported.
  if (counter == nullptr) return 0;
  // The counter counts for whichever form set is current, so this one is made current for the
  // query and the previous one put back. Leaving it switched would make later counts refer to the
  // wrong set.
  ztfFormSetBase* previous = counter->SetCurrentFormSet(this);
  const std::uint16_t count = counter->GetErrorCount();
  counter->SetCurrentFormSet(previous);
  return count;
}

zbsStatus ztfFormSet::WriteTextHeader(zbsStream* stream, std::uint16_t writtenBy, std::uint32_t formFileSum,
                                      std::uint16_t type) {
  if (stream == nullptr) return zbs::kBadArgument;
  // The Put calls are not checked one by one; the stream's status at the end of the header stands
  // for them all.
  stream->PutText("Calvarin\n");
  PutLine(stream, "Format", "WIN");
  stream->PutText("Version=");
  stream->PutInt(13);
  stream->PutText("\n");
  PutLine(stream, "EngineVersStr", ztfReturnFileHeader::kEngineVersion);
  PutLine(stream, "Formset", type == ztfRecordType::kShared ? kSharedForAllName : GetName());
  PutLine(stream, "Cents", "Yes");
  PutLine(stream, "ShowCommas", "Yes");
  PutLine(stream, "ShowCollapsibleWorkSheets", GetCollapsibleWorksheets() != 0 ? "Yes" : "No");
  stream->PutText("DataVersion=");
  // The own-record counter is written whatever type is exported; type changes only the Formset
  // line.
  stream->PutULong(GetCounter(ztfRecordType::kOwn));
  stream->PutText("\nFormFileSum=");
  stream->PutULong(formFileSum);
  stream->PutText("\nWrittenBy=");
  // Any nonzero writtenBy is written as 2, and 0 as 1.
  stream->PutUShort(writtenBy != 0 ? 2 : 1);
  stream->PutText("\nErrors=");
  stream->PutUShort(GetErrorCount());
  stream->PutText("\n");
  return stream->GetStatus();
}

zbsStatus ztfFormSet::WriteFormTexts(zbsStream* stream, std::uint16_t type) {
  for (ztfFormSetMember* member : GetFormList()) {
    const std::uint16_t kind = member->GetKind();
    // Children and supporting details are not written from this loop, so they do not appear as
    // top-level entries.
    if (kind == zfdFormDef::kChild || kind == zfdFormDef::kSupportingDetails) continue;
    ztfForm* form = ztfForm::AsForm(member);
    if (form == nullptr) continue;
    const zbsStatus st = form->WriteText(stream, type);
    if (st != 0) return st;
  }
  return stream->GetStatus();
}

zbsStatus ztfFormSet::WriteTextSeparator(zbsStream* stream) {
  stream->PutText("**\n");
  return stream->GetStatus();
}

zbsStatus ztfFormSet::WriteTextExport(zbsStream* stream, std::uint16_t clearModified,
                                      std::uint16_t writtenBy, std::uint16_t type) {
  if (stream == nullptr) return zbs::kBadArgument;
  zbsStatus st = WriteTextHeader(stream, writtenBy, 0, type);
  if (st == 0) st = WriteFormTexts(stream, type);
  if (st == 0) st = WriteTextSeparator(stream);
  if (st == 0) st = WriteTextSeparator(stream);
  if (st != 0) return st;
  // Runs once the header, the forms and both separators have gone out; a failure before this point
  // leaves the form set marked as modified.
  if (clearModified != 0) ClearModifiedFlag();

  stream->PutText("[FORMSET OBJECT COUNT]\n0\n**\n");
  if ((st = stream->GetStatus()) != 0) return st;
  for (ztfFormSetMember* member : GetFormList()) {
    ztfForm* form = ztfForm::AsForm(member);
    // Kinds are not filtered here: a child form is listed too when its GetExported is 1. Each
    // entry is the form's serial number followed by its counts.
    if (form == nullptr || form->GetExported() != 1) continue;
    stream->PutULong(form->GetSerial());
    stream->PutText("\n");
    if ((st = ztfForm::WriteTextCounts(stream)) != 0) return st;
  }
  // Closes the count section; the stream is synced before its final status is read.
  if ((st = WriteTextSeparator(stream)) != 0) return st;
  stream->Sync();
  return stream->GetStatus();
}
