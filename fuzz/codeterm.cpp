// Compiled rule code from arbitrary bytes: code terms measured and read
// through every body, rich texts indexed, record blocks walked record by
// record, named entries bound. Nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "formlib/zfdCodeTerm.h"
#include "formlib/zfdNamedEntryItem.h"
#include "formlib/zfdRecordWalker.h"
#include "formlib/zfdTermKind9Body.h"

namespace {

// Puts one input through the compiled-code readers several times, each pass binding from the first
// byte again: as terms back to back, a term pair, an optional table, a record stream, a named
// entry and a rich text. Visit switches on a term's kind and recurses into the terms inside it;
// VisitPath calls back into Visit for index terms, hence this early declaration. Walk makes a
// record object for each kind byte and passes the terms it finds to Visit. Most results are
// dropped, because the reads themselves are the test.
void Visit(const zfdCodeTerm& term);

void VisitPath(zfdTermTableBody& path) {
  zfdTermKind10Body element;
  zfdCodeTerm index;
  zbsId8 name;
  path.StartWalk();
  while (path.Next(element)) {
    element.GetName(&name);
    (void)element.GetCopyFromPath();
    if (element.BindIndexTerm(index)) Visit(index);
  }
}

void VisitRichText(zfdTermKind9Body& body) {
  // A copy that fails ends the visit here, before the arrays exist, so there is nothing to empty
  // on this path.
  if (body.AllocCopy(nullptr) != 0) return;
  (void)body.Index();
  zbsPtrArray ids(true), values(true), entries(true);
  (void)body.CollectIds(ids);
  (void)body.CollectValues(values);
  zbsString text;
  zbsId8 first, second;
  zfdPathEntry last;
  for (int n = 0; n < body.GetPartCount(); ++n) {
    zfdTextPart* part = body.GetPart(n);
    // A null part, or one of another class, fails all three casts and is passed over.
    if (auto* run = dynamic_cast<zfdTextRunPart*>(part)) (void)run->AppendTo(text);
    if (auto* names = dynamic_cast<zfdFieldNamePart*>(part)) (void)names->GetNames(&first, &second);
    if (auto* path = dynamic_cast<zfdPathPart*>(part)) (void)zfdPathListParse(*path, entries, &last);
  }
  // The arrays are emptied once, after the loop, because each path part is parsed into the same
  // entries array.
  ids.DeleteAll();
  values.DeleteAll();
  entries.DeleteAll();
}

void Visit(const zfdCodeTerm& term) {
  // Callers rely on this test: the sub-record loop at the end passes its term on without looking
  // at whether the bind worked.
  if (!term.IsBound()) return;
  std::unique_ptr<zfdBlockItem> body = zfdCodeTerm::CreateBody(term.GetKind());
  // The static_casts below are unchecked. They hold only while CreateBody returns, for each kind,
  // the class its case names, so a new case must match that function.
  if (!body || !term.BindBody(*body)) return;
  zfdCodeTerm inner;
  zbsId8 name;
  zbsString text;
  switch (term.GetKind()) {
    case 1: {
      auto& list = static_cast<zfdTermListBody&>(*body);
      (void)list.GetOperationCode();
      list.StartWalk();
      while (list.Next(inner)) Visit(inner);
      break;
    }
    case 3: (void)static_cast<zfdTextTermBody&>(*body).AssignText(text); break;
    case 6: VisitPath(static_cast<zfdTermTableBody&>(*body)); break;
    case 7: {
      auto& seven = static_cast<zfdTermKind7Body&>(*body);
      zfdTermKind7Head head;
      // Name and index are read only from a head that bound; the path after it is tried either
      // way.
      if (seven.BindHead(head) && head.IsBound()) {
        head.GetName(&name);
        if (head.BindIndexTerm(inner)) Visit(inner);
      }
      zfdTermTableBody path;
      seven.BindPath(path);
      VisitPath(path);
      break;
    }
    case 8: {
      auto& eight = static_cast<zfdTermKind8Body&>(*body);
      eight.GetName(&name);
      if (eight.BindIndexTerm(inner)) Visit(inner);
      zfdTermTableBody path;
      eight.BindPath(path);
      VisitPath(path);
      break;
    }
    case 9: VisitRichText(static_cast<zfdTermKind9Body&>(*body)); break;
    case 10: {
      auto& element = static_cast<zfdTermKind10Body&>(*body);
      element.GetName(&name);
      if (element.BindIndexTerm(inner)) Visit(inner);
      break;
    }
    case 51: {
      auto& composite = static_cast<zfdTermKind51Body&>(*body);
      (void)composite.GetText().AssignTo(text);
      // Through the offset index (not visited again: the walk below does).
      if (composite.GetCount() != 0) composite.BindTerm(static_cast<std::uint16_t>(composite.GetCount() - 1), inner);
      composite.StartWalk();
      while (composite.Next(inner)) Visit(inner);
      if (composite.GetSubKind() == 2) {
        zfdTermListBody list;
        if (composite.BindSubBody(list)) {
          list.StartWalk();
          while (list.Next(inner)) Visit(inner);
        }
      }
      break;
    }
    default: break;
  }
}

// Never returns null: a kind without a class of its own gets the plain zfdKindedRecord, so Walk
// can dereference the result unchecked and still step past it.
std::unique_ptr<zfdKindedRecord> CreateRecord(std::uint8_t kind) {
  switch (kind) {
    case 5:
    case 51: return std::make_unique<zfdTwoTextTableItem>(kind);
    case 100: return std::make_unique<zfdWordRecord>();
    case 103:
    case 105:
    case 107:
    case 110: return std::make_unique<zfdPathListRecord>(kind);
    case 108: return std::make_unique<zfdTextTermRecord>();
    case 109: return std::make_unique<zfdKindOnlyRecord>();
    default: return std::make_unique<zfdKindedRecord>(kind);
  }
}

void Walk(zfdRecordWalker& walker) {
  std::uint8_t kind = 0;
  zbsString a, b;
  zfdCodeTerm term;
  while (walker.ReadKind(&kind)) {
    std::unique_ptr<zfdKindedRecord> record = CreateRecord(kind);
    // Breaks rather than returns, so the restore step after the loop also runs when a record fails
    // to bind.
    if (!walker.Next(*record)) break;
    if (auto* two = dynamic_cast<zfdTwoTextTableItem*>(record.get())) {
      (void)two->GetTexts(a, b);
      two->StartWalk();
      while (two->Next(term)) Visit(term);
    } else if (auto* paths = dynamic_cast<zfdPathListRecord*>(record.get())) {
      zfdTermTableBody path;
      for (std::uint16_t n = 0; n < paths->GetCount(); ++n) {
        (void)paths->BindPath(n, path);
        VisitPath(path);
      }
    } else if (auto* textTerm = dynamic_cast<zfdTextTermRecord*>(record.get())) {
      if (textTerm->GetTerm()) Visit(*textTerm->GetTerm());
    }
  }
  // A saved place restored.
  walker.Skip(walker.GetOffset());
  walker.ReadKind(&kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  // Terms back to back, stepped by size.
  for (const std::uint8_t* p = data; p < end;) {
    zfdCodeTerm term(p, end);
    Visit(term);
    // An unbound term advances one byte, so reading picks up again at the next offset. If nothing
    // binds at 0, 1 and 2 and a 5-byte term binds at 3, p goes 0, 1, 2, 3, 8. The loop needs a
    // bound term to report a size of at least 1.
    p += term.IsBound() ? term.GetSize() : 1;
  }
  zfdTermPair pair;
  pair.Bind(data, end);
  zfdOptionalTermTable optional;
  optional.Bind(data, end);

  zfdRecordWalker walker;
  walker.Bind(data, end);
  Walk(walker);

  zfdNamedEntryItem entry;
  entry.Bind(data, end);
  // The walker is bound a second time, now through the entry, so the first walk must be finished
  // with it by here.
  if (entry.BindAtHeaderOffset(walker)) Walk(walker);
  zfdCodeTerm sub;
  for (std::uint16_t n = 0; n < entry.GetCount(); ++n) {
    entry.BindSubRecord(n, sub);
    Visit(sub);
  }

  // Bound straight to the input, so the rich text reader is reached without a valid kind 9 term
  // around it.
  zfdTermKind9Body rich;
  rich.Bind(data, end);
  VisitRichText(rich);
  return 0;
}
