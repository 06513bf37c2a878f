/*
 * Holds an ordered list of text pieces, fills it from compiled text pairs, from a text stream or
 * by merging, and composes it into object lists. The form set travels down as objects are asked
 * for: text to piece, piece to part, part to list, so a list reached through the getters has the
 * current one. Building, merging, reading and composing stop at the first nonzero status;
 * composing then answers null, while the others keep the pieces already added. The list stores
 * bare pointers, so a piece changes from smart pointer to list ownership in AddPiece and is
 * deleted with the text. Writing and reading must follow the same order of fields.
 */
#include "returnmodel/index/zinDisplayText.h"

#include <cstring>
#include <memory>
#include <utility>

#include "formlib/zfdTextPairSet.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/textlines.h"
#include "returnmodel/text/ztfObjectList.h"
#include "returnmodel/text/ztfTextLinkItem.h"

namespace {

int CompareTexts(void* a, void* b, void*) {
  return zinTextPiece::Compare(static_cast<zinTextPiece*>(a), static_cast<zinTextPiece*>(b));
}

// The casts drop const because Compare takes changeable pieces: fetching a title or body stores
// the form set in it.
int ComparePieces(const void* item, const void* key, void* context) {
  return CompareTexts(const_cast<void*>(item), const_cast<void*>(key), context);
}

// Appends a list made from the rich text to the part.
template <class Part>
std::unique_ptr<Part> MakePart(zbsStatus* status, zfdTermKind9Body* text, ztfFormSetBase* formSet,
                               const ztfNumberedValueList* values, const ztfNumberedValueList* flagValues) {
  // Null comes back only when an object cannot be made. When adding the text fails, the part is
  // still returned with what its list holds, so the caller must look at the status and not just at
  // the pointer.
  std::unique_ptr<Part> part = zbs::New<Part>(status);
  std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(status);
  if (!part || !list) return nullptr;
  // The list has its form set before any item is added, so it is in place while the command text
  // is worked through.
  list->SetFormSet(formSet);
  (void)list->AddFromCommand(status, *text, values, flagValues, 1);
  part->SetFormSet(formSet);
  part->SetList(std::move(list));
  return part;
}

// Writes a part: its presence, its list's presence and the list.
ZBS_NODISCARD zbsStatus WritePart(zbsStream* stream, zinPiecePart* part) {
  // An absent part is the single number 0, a part without a list is 1 then 0, and a part with a
  // list is 1, 1 and the list. ReadPart depends on exactly this order.
  zbsStatus st = PutNumberLine(stream, part != nullptr ? 1 : 0);
  if (st != 0 || part == nullptr) return st;
  ztfObjectList* list = part->GetList();
  st = PutNumberLine(stream, list != nullptr ? 1 : 0);
  if (st == 0 && list != nullptr) st = list->WriteText(stream);
  return st;
}

// Reads a part's presence and, when present, the part into a new object.
template <class Part>
ZBS_NODISCARD zbsStatus ReadPart(zbsStream* stream, ztfFormSetBase* formSet, std::unique_ptr<Part>* out) {
  std::uint16_t present = 0;
  zbsStatus st = GetNumberLine(stream, &present);
  // An absent part is a success that leaves *out untouched, so the caller passes in an empty
  // pointer and finds it still empty.
  if (st != 0 || present == 0) return st;
  std::unique_ptr<Part> part = zbs::New<Part>(nullptr);
  if (!part) return zbs::kNoMemory;
  part->SetFormSet(formSet);
  std::uint16_t hasList = 0;
  st = GetNumberLine(stream, &hasList);
  if (st == 0 && hasList != 0) {
    std::unique_ptr<ztfObjectList> list = zbs::New<ztfObjectList>(nullptr);
    if (!list) return zbs::kNoMemory;
    st = list->ReadText(stream, formSet);
    // The list is attached only after it was read whole; on failure both the list and the part are
    // deleted on return and *out stays as it was.
    if (st == 0) part->SetList(std::move(list));
  }
  if (st == 0) *out = std::move(part);
  return st;
}

// An identifier as a counted text of its characters up to the first blank.
ZBS_NODISCARD zbsStatus PutIdentifier(zbsStream* stream, const zbsId8& id) {
  // One character more than the identifier's size leaves room for the closing null that strlen
  // needs.
  char text[zbsId8::kSize + 1];
  const char* chars = id.GetText(text);
  return PutCountedText(stream, chars, static_cast<std::uint32_t>(std::strlen(chars)));
}

}  // namespace

// --- parts -------------------------------------------------------------------------------------

zinPiecePart::~zinPiecePart() = default;

ztfObjectList* zinPiecePart::GetList() {
  // SetFormSet on the part only stores the pointer; the list learns of a change here, when it is
  // next asked for.
  if (m_list) m_list->SetFormSet(m_formSet);
  return m_list.get();
}

void zinPiecePart::SetList(std::unique_ptr<ztfObjectList> list) { m_list = std::move(list); }

zbsStatus zinPiecePart::ComposeText(zbsString& out) {
  out.Empty();
  ztfObjectList* list = GetList();
  // Without a list the answer is success with an empty text, so Compare sees no difference between
  // a missing part and a part without a list.
  return list != nullptr ? list->ComposeText(out) : 0;
}

zbsStatus zinPiecePart::CloneInto(zinPiecePart& copy) {
  copy.m_formSet = m_formSet;
  // Going through GetList gives the source list the current form set before it is cloned. Without
  // a list the copy simply has none.
  if (ztfObjectList* list = GetList()) {
    copy.m_list = list->Clone();
    if (!copy.m_list) return zbs::kNoMemory;
  }
  return 0;
}

// Writes *status only on failure, so a caller that wants to tell success from the status must
// enter with 0, as zinTextPiece::Clone makes sure of.
template <class Part>
std::unique_ptr<Part> zinPiecePart::CloneAs(zbsStatus* status) {
  std::unique_ptr<Part> copy = zbs::New<Part>(nullptr);
  const zbsStatus st = copy ? CloneInto(*copy) : zbs::kNoMemory;
  if (st != 0) {
    *status = st;
    return nullptr;
  }
  return copy;
}

std::unique_ptr<zinPieceTitle> zinPieceTitle::Clone(zbsStatus* status) { return CloneAs<zinPieceTitle>(status); }

std::unique_ptr<zinPieceBody> zinPieceBody::Clone(zbsStatus* status) { return CloneAs<zinPieceBody>(status); }

// --- pieces ------------------------------------------------------------------------------------

zinTextPiece::~zinTextPiece() = default;

zinPieceTitle* zinTextPiece::GetTitle() {
  if (m_title) m_title->SetFormSet(m_formSet);
  return m_title.get();
}

zinPieceBody* zinTextPiece::GetBody() {
  if (m_body) m_body->SetFormSet(m_formSet);
  return m_body.get();
}

void zinTextPiece::SetTitle(std::unique_ptr<zinPieceTitle> title) { m_title = std::move(title); }

void zinTextPiece::SetBody(std::unique_ptr<zinPieceBody> body) { m_body = std::move(body); }

// Reaches the parts at once, but their lists only when GetList is called on them.
void zinTextPiece::SetFormSet(ztfFormSetBase* formSet) {
  m_formSet = formSet;
  if (m_title) m_title->SetFormSet(formSet);
  if (m_body) m_body->SetFormSet(formSet);
}

std::unique_ptr<zinTextPiece> zinTextPiece::Clone(zbsStatus* status) {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinTextPiece> copy = zbs::New<zinTextPiece>(status);
  if (!copy) return nullptr;
  copy->m_formSet = m_formSet;
  // The status is checked after each part because an absent part is no error; a null title alone
  // would not show which case it was. A failure drops the half-made copy.
  if (zinPieceTitle* title = GetTitle()) {
    copy->m_title = title->Clone(status);
    if (*status != 0) return nullptr;
  }
  if (zinPieceBody* body = GetBody()) {
    copy->m_body = body->Clone(status);
    if (*status != 0) return nullptr;
  }
  return copy;
}

// The titles decide first and the bodies count only when the titles tie: titles "Age" and "AGE"
// tie, so bodies "a" and "B" then give -1. The keys take no part, so pieces that differ only in
// their key are equal.
int zinTextPiece::Compare(zinTextPiece* a, zinTextPiece* b) {
  zbsString left;
  zbsString right;
  // A text that cannot be composed compares as far as it got.
  if (zinPieceTitle* title = a->GetTitle()) (void)title->ComposeText(left);
  if (zinPieceTitle* title = b->GetTitle()) (void)title->ComposeText(right);
  int order = left.CompareNoCase(right);
  if (order != 0) return order < 0 ? -1 : 1;
  // Both texts are cleared because a piece without a body skips ComposeText and would otherwise
  // still hold its title text here.
  left.Empty();
  right.Empty();
  if (zinPieceBody* body = a->GetBody()) (void)body->ComposeText(left);
  if (zinPieceBody* body = b->GetBody()) (void)body->ComposeText(right);
  order = left.CompareNoCase(right);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// --- display texts -----------------------------------------------------------------------------

zinDisplayText::zinDisplayText() : zbsList(ComparePieces, nullptr) {}

zinDisplayText::zinDisplayText(zbsStatus* status, const zfdTextPairSet& result, ztfFormSetBase* formSet,
                               const ztfNumberedValueList* values, const ztfNumberedValueList* flagValues,
                               zfdTextUnpacker* decoder)
    : zinDisplayText() {
  m_formSet = formSet;
  if (*status != 0) return;
  *status = result.GetFirstText(m_name);
  // The status is tested before each pair, so a failure to get the name leaves the text without
  // pieces.
  for (std::uint16_t i = 0; *status == 0 && i < result.GetPairCount(); ++i) {
    zfdTextPair pair;
    result.BindPair(i, pair);
    if (!pair.IsBound()) {
      *status = zbs::kCorrupt;
      break;
    }
    std::unique_ptr<zinTextPiece> piece = zbs::New<zinTextPiece>(status);
    if (!piece) break;
    if (zfdPairTextFirst* first = pair.GetFirst()) {
      // The text is used only when Resolve left the status at 0. The reference is closed either
      // way, after the part has been made from the text.
      zfdTermKind9Body* text = first->Resolve(status, decoder);
      if (*status == 0) piece->SetTitle(MakePart<zinPieceTitle>(status, text, formSet, values, flagValues));
      (void)first->CloseReference(status);  // a failure to close lands in *status
    }
    // The second text is optional: without it the piece has no body. After a failure in the first
    // text the second is not resolved at all.
    if (zfdPairTextSecond* second = pair.GetSecond(); *status == 0 && second != nullptr) {
      zfdTermKind9Body* text = second->Resolve(status, decoder);
      if (*status == 0) piece->SetBody(MakePart<zinPieceBody>(status, text, formSet, values, flagValues));
      (void)second->CloseReference(status);  // a failure stays in *status
    }
    // A piece whose part failed halfway is dropped; the ones before it stay.
    if (*status == 0) *status = AddPiece(std::move(piece));
  }
}

// The list holds the bare pointers that AddPiece released, so the pieces are deleted here.
zinDisplayText::~zinDisplayText() { DeleteAll(); }

void zinDisplayText::SetOwner(ztfFormSetBase* formSet) {
  m_formSet = formSet;
  for (std::uint16_t i = 0; i < GetCount(); ++i) static_cast<zinTextPiece*>(GetAt(i))->SetFormSet(formSet);
}

// Although const, this changes the piece: it refreshes the piece's form set, and with it that of
// both parts.
zinTextPiece* zinDisplayText::GetPiece(int index) const {
  auto* piece = static_cast<zinTextPiece*>(GetAt(index));
  if (piece != nullptr) piece->SetFormSet(m_formSet);
  return piece;
}

// Ownership is given up only after Add succeeded; on failure the smart pointer still holds the
// piece and deletes it on return. A null piece is taken as a failed allocation, so callers can
// pass on what they made without a test of their own.
zbsStatus zinDisplayText::AddPiece(std::unique_ptr<zinTextPiece> piece) {
  if (!piece) return zbs::kNoMemory;
  piece->SetFormSet(m_formSet);
  // Pieces keep their order: the list is never in sorted mode.
  const zbsStatus st = Add(piece.get());
  if (st == 0) (void)piece.release();  // the text owns it now
  return st;
}

std::unique_ptr<zinDisplayText> zinDisplayText::Clone(zbsStatus* status) const {
  if (*status != 0) return nullptr;
  std::unique_ptr<zinDisplayText> copy = zbs::New<zinDisplayText>(status);
  if (!copy) return nullptr;
  *status = copy->m_name.Assign(m_name);
  copy->m_formSet = m_formSet;
  for (std::uint16_t i = 0; *status == 0 && i < GetCount(); ++i) {
    // The piece's clone has an empty key, so the headings do not come along and a composed copy
    // shows none.
    std::unique_ptr<zinTextPiece> piece = GetPiece(i)->Clone(status);
    if (*status == 0) *status = copy->AddPiece(std::move(piece));
  }
  if (*status != 0) return nullptr;
  return copy;
}

void zinDisplayText::BuildTitleLinks(zbsStatus* status, zinPieceTitle* title, std::uint16_t index,
                                     ztfObjectList& out) {
  ztfObjectList* list = title->GetList();
  if (list == nullptr) return;
  ztfObjectList plain;
  plain.SetFormSet(m_formSet);
  // Links are made from a resolved copy in a local list, which leaves the title's own items as
  // they are.
  list->AppendResolved(status, plain);
  for (std::uint16_t i = 0; *status == 0 && i < plain.GetCount(); ++i) {
    auto* item = static_cast<ztfTextItemBase*>(plain.GetAt(i));
    std::unique_ptr<ztfNumberLinkItem> link = zbs::New<ztfNumberLinkItem>(status);
    if (!link) break;
    if ((*status = link->SetText(item->Text())) != 0) break;
    link->SetLineBreak(item->HasLineBreak());
    // Every item of a title gets the same number, the zero-based index of its piece: if the third
    // title resolves to four items, all four links carry 2.
    link->SetLinkNumber(index);
    out.Add(status, std::move(link));
  }
}

std::unique_ptr<ztfObjectList> zinDisplayText::ComposePiece(zbsStatus* status, zinTextPiece* piece,
                                                           std::uint16_t index, std::uint16_t flags) {
  if (*status != 0) return nullptr;
  std::unique_ptr<ztfObjectList> out = zbs::New<ztfObjectList>(status);
  if (!out) return nullptr;
  out->SetFormSet(m_formSet);
  zbsString lineEnd;
  *status = lineEnd.SetText("\n");
  // The flags are tested as bits: 1 enters this block only, 2 only the body block, and 3 both,
  // title first.
  if ((flags & kTitles) != 0 && *status == 0) {
    zinPieceTitle* title = piece->GetTitle();
    ztfObjectList titleList;
    titleList.SetFormSet(m_formSet);
    // Links are made only when titles stand without bodies. With flags 3 the title's list is
    // appended as it is, since the body follows directly.
    if ((flags & kBodies) == 0) {
      if (title != nullptr) BuildTitleLinks(status, title, index, titleList);
    } else if (title != nullptr && title->GetList() != nullptr) {
      titleList.AppendList(status, *title->GetList(), 0);
    }
    // The heading needs both flags and a key that is not empty, and goes straight into the result
    // so that it stands before the title.
    if (*status == 0 && flags == kEntries && piece->GetKey().GetLength() != 0) {
      zbsString heading;
      *status = heading.Assign(piece->GetKey());
      if (*status == 0) *status = heading.AppendText("\n\n");
      // The heading shows in the first display style (attribute A).
      out->AppendText(status, heading, false, false, true);
    }
    // The line end is added even when the piece has no title, so with flags 3 a piece without
    // title, body and key still gives two line ends.
    out->AppendList(status, titleList, 0);
    out->AppendText(status, lineEnd, false, false, false);
  }
  if ((flags & kBodies) != 0 && *status == 0) {
    zinPieceBody* body = piece->GetBody();
    if (body != nullptr && body->GetList() != nullptr) out->AppendList(status, *body->GetList(), 0);
    out->AppendText(status, lineEnd, false, false, false);
  }
  if (*status != 0) return nullptr;
  return out;
}

std::unique_ptr<ztfObjectList> zinDisplayText::Compose(std::uint16_t flags, std::uint16_t index,
                                                       std::uint16_t* startLine) {
  // Set before anything can fail, and left at 0 when no piece has the wanted index.
  if (startLine != nullptr) *startLine = 0;
  std::unique_ptr<ztfObjectList> result = zbs::New<ztfObjectList>(nullptr);
  if (!result) return nullptr;
  result->SetFormSet(m_formSet);
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < GetCount(); ++i) {
    zinTextPiece* piece = GetPiece(i);
    // This must come before the piece is composed, so that the count covers the line breaks of the
    // earlier pieces only.
    if (i == index && startLine != nullptr) {
      std::uint16_t ends = 0;
      for (std::uint16_t k = 0; k < result->GetCount(); ++k) {
        if (result->GetAt(k)->HasLineBreak()) ++ends;
      }
      *startLine = ends <= 1 ? 0 : ends;
    }
    std::unique_ptr<ztfObjectList> composed = ComposePiece(&status, piece, i, flags);
    if (composed) result->AppendList(&status, *composed, 0);
  }
  // A partial composition is not handed out; it is deleted and the start line goes back to 0.
  if (status != 0) {
    if (startLine != nullptr) *startLine = 0;
    return nullptr;
  }
  return result;
}

std::unique_ptr<ztfObjectList> zinDisplayText::Compose(std::uint16_t flags) { return Compose(flags, 0, nullptr); }

zbsStatus zinDisplayText::Merge(const zinDisplayText& other, const char* key, bool skipDuplicates) {
  // Merging a text into itself walks the pieces it had before.
  const std::uint16_t count = other.GetCount();
  zbsStatus status = 0;
  for (std::uint16_t i = 0; status == 0 && i < count; ++i) {
    std::unique_ptr<zinTextPiece> copy = other.GetPiece(i)->Clone(&status);
    if (status != 0) break;
    if (skipDuplicates) {
      // The clone still carries the other text's form set. It gets this text's own before the
      // comparison, so both sides are composed with the same one.
      copy->SetFormSet(m_formSet);
      bool found = false;
      // The search also covers pieces added earlier in this call, so two equal pieces in the other
      // text leave only one here. Each clone is compared with up to all held pieces, composing the
      // texts anew each time.
      for (std::uint16_t k = 0; !found && k < GetCount(); ++k) found = zinTextPiece::Compare(GetPiece(k), copy.get()) == 0;
      if (found) continue;
    } else if (i == 0) {
      // Only the first clone gets the key; the others keep an empty one. Merging three pieces with
      // the key "Help" thus shows one heading above the first when full entries are composed.
      status = copy->SetKey(key != nullptr ? key : "");
      if (status != 0) break;
    }
    status = AddPiece(std::move(copy));
  }
  return status;
}

zbsStatus zinDisplayText::WriteText(zbsStream* stream) const {
  zbsStatus st = PutCountedText(stream, m_name);
  if (st == 0) st = PutNumberLine(stream, GetCount());
  for (std::uint16_t i = 0; st == 0 && i < GetCount(); ++i) {
    zinTextPiece* piece = GetPiece(i);
    // The key goes out before the parts, the order in which ReadText takes them in.
    st = PutCountedText(stream, piece->GetKey());
    if (st == 0) st = WritePart(stream, piece->GetTitle());
    if (st == 0) st = WritePart(stream, piece->GetBody());
  }
  return st;
}

zbsStatus zinDisplayText::ReadText(zbsStream* stream, ztfFormSetBase* formSet) {
  zbsStatus st = GetCountedText(stream, &m_name);
  std::uint16_t count = 0;
  if (st == 0) st = GetNumberLine(stream, &count);
  for (std::uint16_t i = 0; st == 0 && i < count; ++i) {
    std::unique_ptr<zinTextPiece> piece = zbs::New<zinTextPiece>(&st);
    if (!piece) break;
    zbsString key;
    st = GetCountedText(stream, &key);
    if (st == 0) st = piece->SetKey(key);
    std::unique_ptr<zinPieceTitle> title;
    std::unique_ptr<zinPieceBody> body;
    // The parts are read into locals and handed to the piece only when both succeeded, so a piece
    // cut off halfway is never added.
    if (st == 0) st = ReadPart(stream, formSet, &title);
    if (st == 0) st = ReadPart(stream, formSet, &body);
    if (st != 0) break;
    piece->SetTitle(std::move(title));
    piece->SetBody(std::move(body));
    st = AddPiece(std::move(piece));
  }
  // AddPiece gave each new piece the form set the text held before, replacing the one ReadPart had
  // set. This puts the new one in place for all pieces, also after a failure, when the pieces read
  // so far stay.
  SetOwner(formSet);
  return st;
}

// --- 1258 --------------------------------------------------------------------------------------

zbsStatus zinDisplayText1258::SetField(const zbsId8& form, const zbsId8* field) {
  // The form identifier is replaced first, so it has changed even when the field identifier cannot
  // be allocated.
  m_form = form;
  if (field == nullptr) return 0;
  if (!m_field) {
    m_field = zbs::New<zbsId8>(nullptr);
    if (!m_field) return zbs::kNoMemory;
  }
  *m_field = *field;
  return 0;
}

zbsStatus zinDisplayText1258::WriteText(zbsStream* stream) const {
  zbsStatus st = zinDisplayText::WriteText(stream);
  // The number tells the reader how many identifiers follow: 2 with a field, 1 with the form
  // alone.
  if (st == 0) st = PutNumberLine(stream, m_field ? 2 : 1);
  if (st == 0) st = PutIdentifier(stream, m_form);
  if (st == 0 && m_field) st = PutIdentifier(stream, *m_field);
  return st;
}

zbsStatus zinDisplayText1258::ReadText(zbsStream* stream, ztfFormSetBase* formSet) {
  zbsStatus st = zinDisplayText::ReadText(stream, formSet);
  std::uint16_t count = 0;
  if (st == 0) st = GetNumberLine(stream, &count);
  if (st != 0) return st;
  // Dropping the old field identifier keeps it from surviving when the stream holds only the form.
  // It happens after the base text and the number were read, so a failure there leaves both
  // identifiers as they were.
  m_field.reset();
  zbsString text;
  st = GetCountedText(stream, &text);
  if (st != 0) return st;
  m_form.Set(text.GetText());
  if (count > 1) {
    st = GetCountedText(stream, &text);
    if (st != 0) return st;
    m_field = zbs::New<zbsId8>(nullptr);
    if (!m_field) return zbs::kNoMemory;
    m_field->Set(text.GetText());
  }
  return 0;
}

// "Income" and "Wages" give "Income - Wages", "Income" and an empty text give "Income", and an
// empty first text gives an empty result whatever the second is. The result is emptied before the
// inputs are read, so out must not be the same object as either of them.
ZBS_NODISCARD zbsStatus JoinWithDash(const zbsString& first, const zbsString& second, zbsString& out) {
  out.Empty();
  if (first.GetLength() == 0) return 0;
  zbsStatus st = out.Assign(first);
  if (st == 0 && second.GetLength() != 0) {
    st = out.AppendText(" - ");
    if (st == 0) st = out.Append(second);
  }
  return st;
}
