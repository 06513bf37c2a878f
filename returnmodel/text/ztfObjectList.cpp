/*
 * Builds, edits, saves and reloads an ordered list of text items and turns it into plain text.
 * Rich-text parts become items in CreateItemFromEntry and go in through Add, which may merge or
 * split text; Clone and ReadText use Append, so their items stay one to one with the source.
 * Composing resolves field references and line tables against the form set and form held by the
 * list, so those two decide what a reference yields. A shared status runs through the work: once
 * it is nonzero, later steps do nothing and an item handed over is deleted.
 */
#include "returnmodel/text/ztfObjectList.h"

#include <memory>
#include <new>

#include "formlib/zfdTermKind9Body.h"
#include "formlib/zfdTextPart.h"
#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "returnmodel/base/textlines.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfNumberedValueList.h"
#include "returnmodel/text/ztfTextLinkItem.h"

namespace {

using ItemPtr = std::unique_ptr<ztfObjectItem>;

// ComposeText and AppendResolved cast an item to ztfTextItemBase on the strength of this answer,
// so an id belongs here only if its class derives from that base.
bool IsTextClass(std::uint16_t id) {
  return id == ztfItemClass::kText || id == ztfItemClass::kTextLink || id == ztfItemClass::kTextLink1255 ||
         id == ztfItemClass::kNumberLink || id == ztfItemClass::kFormLink;
}

// The variable's value as displayed text.
ZBS_NODISCARD zbsStatus FormatVariable(const ztfNumberedValueList* values, std::uint16_t number, zbsString& out) {
  if (values == nullptr) return ztf::kNoValueList;
  const ztfNumberedValue* entry = values->Find(number);
  if (entry == nullptr) return ztf::kNoSuchVariable;
  return entry->GetCell().Format(out, 1);
}

// A new T held by `item` (which it replaces), or null when memory runs out.
template <class T>
T* MakeInto(ItemPtr& item) {
  // The typed pointer is kept because item knows only the base class and the caller still needs
  // T's own setters. When memory runs out item becomes null, which CreateItemFromEntry turns into
  // a status at its end.
  std::unique_ptr<T> made = zbs::New<T>(nullptr);
  T* raw = made.get();
  item = std::move(made);
  return raw;
}

// The run of a text part as a string.
ZBS_NODISCARD zbsStatus RunText(const zfdTextRunPart& part, zbsString& out) {
  const char* start = nullptr;
  std::uint16_t length = 0;
  part.GetText(&start, &length);
  return out.SetText(start, length);
}

}  // namespace

ztfObjectList::ztfObjectList() : m_items(true, 32, 32) {}

ztfObjectList::~ztfObjectList() { m_items.DeleteAll(); }

void ztfObjectList::Clear() {
  m_items.DeleteAll();
  m_formSet = nullptr;
  m_form = nullptr;
}

ztfObjectItem* ztfObjectList::GetAt(int index) const {
  // Items go in as zbsObject pointers, so they come back through zbsObject before the cast down.
  // LastItem asks for index -1 on an empty list, and its callers take null to mean that there is
  // no last item.
  return static_cast<ztfObjectItem*>(static_cast<zbsObject*>(m_items.GetAt(index)));
}

void ztfObjectList::Append(zbsStatus* status, ItemPtr item) {
  if (*status == 0) *status = m_items.Add(static_cast<zbsObject*>(item.get()));
  if (*status == 0) (void)item.release();  // the list owns it now
}

void ztfObjectList::Prepend(zbsStatus* status, ItemPtr item) {
  if (!item) return;
  if (*status == 0) *status = m_items.InsertAt(0, static_cast<zbsObject*>(item.get()));
  if (*status == 0) (void)item.release();  // the list owns it now
}

void ztfObjectList::Add(zbsStatus* status, ItemPtr item) {
  if (!item || *status != 0) return;
  // Only plain text is merged or split. Links hold text too, but each also carries link data that
  // a merge with a neighbour would lose.
  if (item->GetTypeId() != ztfItemClass::kText) {
    Append(status, std::move(item));
    return;
  }
  auto* text = static_cast<ztfTextItem*>(item.get());
  ztfObjectItem* last = LastItem();
  // The last item must not end its line: the new item is the one that survives a merge, with its
  // own break flag, so an earlier break would be dropped.
  if (last != nullptr && last->GetTypeId() == ztfItemClass::kText && !last->HasLineBreak() &&
      last->GetStyle1() == item->GetStyle1() && last->GetStyle2() == item->GetStyle2()) {
    zbsString merged;
    zbsStatus st = merged.Assign(static_cast<ztfTextItem*>(last)->Text());
    if (st == 0) st = merged.Append(text->Text());
    // The joined text goes into the new item, and the old last item is removed only after each
    // step has worked, so a failure here leaves the list as it was. "ab" followed by "cd" with a
    // line break gives "abcd" with a line break.
    if (st == 0) st = text->SetText(merged);
    if (st != 0) {
      *status = st;
      return;
    }
    delete static_cast<ztfObjectItem*>(static_cast<zbsObject*>(m_items.RemoveLast()));
  }
  if (text->Text().FindChar('\n') >= 0) {
    // The text is read by reference out of item, which this method still owns and deletes on
    // return. A merged text is split as well: "ab", then "cd\nef", ends up as "abcd" with a break
    // and "ef".
    AppendText(status, text->Text(), text->HasLineBreak(), false, false);
    return;
  }
  Append(status, std::move(item));
}

void ztfObjectList::AppendText(zbsStatus* status, const zbsString& text, bool breakAtEnd, bool style2, bool style1) {
  if (*status != 0) return;
  const std::uint32_t length = text.GetLength();
  std::uint32_t position = 0;
  auto piece = [&](std::uint32_t end, bool lineBreak) {
    std::unique_ptr<ztfTextItem> item = zbs::New<ztfTextItem>(status);
    if (!item) return;
    if ((*status = item->SetText(text.GetText() + position, end - position)) != 0) return;
    item->SetLineBreak(lineBreak);
    item->SetStyle1(style1);
    item->SetStyle2(style2);
    Append(status, std::move(item));
  };
  // Each search starts just after the line end last used. With breakAtEnd clear, "a\n\nb" gives
  // "a" with a break, an empty item with a break, and "b" without one.
  for (std::int32_t at = text.FindChar('\n', 0); *status == 0 && at >= 0; at = text.FindChar('\n', position)) {
    piece(static_cast<std::uint32_t>(at), true);
    position = static_cast<std::uint32_t>(at) + 1;
  }
  if (*status != 0) return;
  if (position < length) {
    piece(length, breakAtEnd);
    return;
  }
  // Reached when nothing follows the last line end or the text is empty. There is no piece left to
  // carry the final break, so an item without text does.
  if (breakAtEnd) {
    std::unique_ptr<ztfTextItem> item = zbs::New<ztfTextItem>(status);
    if (!item) return;
    item->SetLineBreak(true);
    Append(status, std::move(item));
  }
}

void ztfObjectList::AppendList(zbsStatus* status, const ztfObjectList& other, std::uint16_t mode) {
  if (*status != 0) return;
  if (mode == 1) {
    ztfObjectItem* last = LastItem();
    // Clearing the break also lets Add merge across the join: a text item "Total: " that ended its
    // line and a first item "12" in the same styles become the single item "Total: 12".
    if (last != nullptr && last->GetTypeId() != ztfItemClass::kLineTable) last->SetLineBreak(false);
  }
  for (std::uint16_t i = 0; *status == 0 && i < other.GetCount(); ++i) {
    ItemPtr copy = other.GetAt(i)->Clone();
    if (!copy) {
      *status = zbs::kNoMemory;
      break;
    }
    Add(status, std::move(copy));
  }
  // Only the form set is taken over. The form is not, so line tables cloned from the other list
  // are built for this list's own form if it has one.
  if (m_formSet == nullptr) m_formSet = other.m_formSet;
}

std::unique_ptr<ztfObjectList> ztfObjectList::Clone() const {
  std::unique_ptr<ztfObjectList> copy = zbs::New<ztfObjectList>(nullptr);
  if (!copy) return nullptr;
  copy->m_formSet = m_formSet;
  copy->m_form = m_form;
  if (copy->m_items.SetCapacity(GetCount()) != 0) return nullptr;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    ItemPtr item = GetAt(i)->Clone();
    if (!item) return nullptr;
    zbsStatus st = 0;
    // Append and not Add, because Add could merge or split texts and the copy would no longer
    // match the original item for item.
    copy->Append(&st, std::move(item));
    if (st != 0) return nullptr;
  }
  return copy;
}

std::uint16_t ztfObjectList::CountLineBreaks() const {
  std::uint16_t breaks = 0;
  for (std::uint16_t i = 0; i < GetCount(); ++i) {
    if (GetAt(i)->HasLineBreak()) ++breaks;
  }
  // Three items with a break give 2, while one and none both give 0; without the test, none would
  // wrap round to 65535.
  return breaks != 0 ? static_cast<std::uint16_t>(breaks - 1) : 0;
}

zbsStatus ztfObjectList::ResolvedText(ztfObjectItem* item, zbsString& out) const {
  out.Empty();
  switch (item->GetTypeId()) {
    case ztfItemClass::kLineTable: {
      auto* table = static_cast<ztfLineTableItem*>(item);
      zbsStatus st = 0;
      // The form takes precedence over the form set. With neither, nothing is built and whatever
      // lines the table already holds are used.
      if (m_form != nullptr) {
        st = table->BuildForForm(m_form);
      } else if (m_formSet != nullptr) {
        st = table->BuildForFormSet(m_formSet);
      }
      for (std::uint16_t i = 0; st == 0 && i < table->GetLineCount(); ++i) {
        st = out.Append(*table->GetLabel(i));
        if (st == 0) st = out.Append(*table->GetValue(i));
        if (st == 0) st = out.AppendChar('\n');
      }
      return st;
    }
    case ztfItemClass::kFieldValue:
    case ztfItemClass::kFieldFlag: {
      auto* reference = static_cast<ztfResolvedItem*>(item);
      if (const zbsStatus st = reference->Resolve(m_formSet)) return st;
      return out.Assign(reference->GetResolvedText());
    }
    default:
      // Other classes give the emptied string and no error. That is how a number link adds no text
      // in ComposeText, though its line break still counts there.
      return 0;
  }
}

zbsStatus ztfObjectList::ComposeText(zbsString& out) const {
  out.Empty();
  zbsStatus st = 0;
  zbsString piece;
  for (std::uint16_t i = 0; st == 0 && i < GetCount(); ++i) {
    ztfObjectItem* item = GetAt(i);
    const std::uint16_t id = item->GetTypeId();
    if (IsTextClass(id) && id != ztfItemClass::kNumberLink) {
      st = out.Append(static_cast<ztfTextItemBase*>(item)->Text());
    } else {
      st = ResolvedText(item, piece);
      if (st == 0) st = out.Append(piece);
    }
    if (st == 0 && item->HasLineBreak()) st = out.AppendChar('\n');
  }
  return st;
}

void ztfObjectList::AppendResolved(zbsStatus* status, ztfObjectList& target) const {
  for (std::uint16_t i = 0; *status == 0 && i < GetCount(); ++i) {
    ztfObjectItem* item = GetAt(i);
    const std::uint16_t id = item->GetTypeId();
    if (IsTextClass(id) && id != ztfItemClass::kNumberLink) {
      // A link becomes a plain text item here and loses its target. Styles and line break are
      // copied one by one, since only the text comes over with SetText.
      std::unique_ptr<ztfTextItem> text = zbs::New<ztfTextItem>(status);
      if (!text) break;
      if ((*status = text->SetText(static_cast<ztfTextItemBase*>(item)->Text())) != 0) break;
      text->SetStyle1(item->GetStyle1());
      text->SetStyle2(item->GetStyle2());
      text->SetLineBreak(item->HasLineBreak());
      target.Add(status, std::move(text));
    } else if (id == ztfItemClass::kLineTable || id == ztfItemClass::kFieldValue || id == ztfItemClass::kFieldFlag) {
      zbsString text;
      zbsStatus st = ResolvedText(item, text);
      // The break is added as a character and AppendText turns it back into a flag: the value "12"
      // ending its line becomes "12\n", then one item "12" with its break set.
      if (st == 0 && item->HasLineBreak()) st = text.AppendChar('\n');
      if (st != 0) {
        *status = st;
        break;
      }
      target.AppendText(status, text, false, false, false);
    }
  }
}

// ---------------------------------------------------------------------------
std::uint16_t ztfObjectList::AddFromCommand(zbsStatus* status, const zfdTermKind9Body& text,
                                            const ztfNumberedValueList* values,
                                            const ztfNumberedValueList* flagValues, std::uint16_t mode) {
  const std::uint16_t count = text.GetPartCount();
  for (std::uint16_t i = 0; *status == 0 && i < count; ++i) {
    // Add ignores null, so a part of unknown type is left out and the loop goes on, whereas a
    // failure sets the status and ends it.
    Add(status, CreateItemFromEntry(status, *text.GetPart(i), values, flagValues, mode));
  }
  return count;
}

std::uint16_t ztfObjectList::AddFromCommand(zbsStatus* status, const zfdTermKind9Body& text,
                                            const ztfNumberedValueList* values, std::uint16_t mode) {
  return AddFromCommand(status, text, values, nullptr, mode);
}

ItemPtr ztfObjectList::CreateItemFromEntry(zbsStatus* status, const zfdTextPart& part,
                                           const ztfNumberedValueList* values, const ztfNumberedValueList* flagValues,
                                           std::uint16_t mode) {
  if (*status != 0) return nullptr;
  // Each case fills item and leaves its result in st. Breaking out with st at 0 and no item means
  // that memory ran out, which the check after the switch relies on.
  ItemPtr item;
  zbsStatus st = 0;
  const std::uint16_t type = part.GetTypeId();
  switch (type) {
    case zfdTextRunPart::kTypeId: {
      auto* text = MakeInto<ztfTextItem>(item);
      if (text == nullptr) break;
      zbsString run;
      st = RunText(static_cast<const zfdTextRunPart&>(part), run);
      if (st == 0) st = text->SetText(run);
      text->SetStyle1(part.IsStyle1());
      text->SetStyle2(part.IsStyle2());
      break;
    }
    case zfdCode5Part::kTypeId:
    case zfdCode14Part::kTypeId: {
      const auto& coded = static_cast<const zfdCode5Part&>(part);
      ztfTextLinkItem* link = type == zfdCode14Part::kTypeId ? MakeInto<ztfTextLinkItem1255>(item)
                                                             : MakeInto<ztfTextLinkItem>(item);
      if (link == nullptr) break;
      zbsString text;
      st = RunText(coded, text);
      if (st == 0) st = link->SetText(text);
      const char* first = nullptr;
      std::uint16_t firstLength = 0;
      coded.GetFirstRun(&first, &firstLength);
      if (st == 0) st = link->SetLinkText(first, firstLength);
      break;
    }
    case zfdFieldNamePart::kTypeId: {
      const auto& named = static_cast<const zfdFieldNamePart&>(part);
      auto* link = MakeInto<ztfFormLinkItem>(item);
      if (link == nullptr) break;
      bool copyText = true;
      if (const zfdNumberPart* number = named.GetNumberPart()) {
        // Only whether the number part resolves matters here.
        (void)CreateItemFromEntry(status, *number, values, flagValues, 1);
        copyText = *status == 0;
      }
      if (copyText) {
        zbsString text;
        st = RunText(named, text);
        if (st == 0) st = link->SetText(text);
      }
      zbsId8 first;
      zbsId8 second;
      if (st == 0) st = named.GetNames(&first, &second);
      if (st == 0) st = link->SetForms(first, second.IsBlank() ? nullptr : &second);
      break;
    }
    case zfdNumberPart::kTypeId: {
      zbsString text;
      st = FormatVariable(values, static_cast<const zfdNumberPart&>(part).GetNumber(), text);
      if (st != 0) break;
      if (auto* item1250 = MakeInto<ztfTextItem>(item)) st = item1250->SetText(text);
      break;
    }
    case zfdPathPart::kTypeId:
    case 1293:
    case 1288: {
      // Outside mode 1 the path is not followed. An empty text item takes the part's place, so the
      // part's line break is still set at the end and kept.
      if (mode != 1) {
        item = zbs::New<ztfTextItem>(nullptr);
        break;
      }
      const auto& path = static_cast<const zfdPathPart&>(part);
      if (type == zfdPathPart::kTypeId) {
        auto* table = MakeInto<ztfLineTableItem>(item);
        if (table == nullptr) break;
        st = table->SetPathFromPart(path);
        if (st == 0) st = table->ResolveVariables(values);
        break;
      }
      const std::uint16_t value = static_cast<const zfdPathValuePart&>(path).GetValue();
      ztfResolvedItem* reference = type == 1293 ? static_cast<ztfResolvedItem*>(MakeInto<ztfFieldValueItem>(item))
                                                : MakeInto<ztfFieldFlagItem>(item);
      if (reference == nullptr) break;
      st = reference->SetPathFromPart(path);
      if (st != 0) break;
      // Zero means that the part brings no value of its own: the path's variables are filled from
      // values, and the text is looked up later, when the list is composed or laid out.
      if (value == 0) {
        st = reference->ResolveVariables(values);
        break;
      }
      // The value was supplied with the text: it stands as the resolved
      // text and the reference is not looked up again.
      reference->SetSourceKey(value);
      const ztfNumberedValue* entry = flagValues ? flagValues->Find(value) : nullptr;
      if (entry == nullptr) break;
      if (type == 1293) {
        zbsString text;
        st = entry->GetCell().Format(text, 1);
        if (st == 0) st = reference->SetText(text);
      } else {
        st = static_cast<ztfFieldFlagItem*>(reference)->SetFlagText(entry->GetFlags());
      }
      break;
    }
    default:
      return nullptr;
  }
  if (st == 0 && !item) st = zbs::kNoMemory;
  // A number part nested in a field-name part reports failure through *status and not through st.
  // Taking it over here drops the link as well.
  if (st == 0) st = *status;
  if (st != 0) {
    *status = st;
    return nullptr;
  }
  item->SetLineBreak(part.IsBreak());
  return item;
}

ItemPtr ztfObjectList::CreateItem(zbsStatus* status, std::uint16_t classId) {
  if (*status != 0) return nullptr;
  ItemPtr item;
  switch (classId) {
    case ztfItemClass::kText: item = zbs::New<ztfTextItem>(nullptr); break;
    case ztfItemClass::kTextLink: item = zbs::New<ztfTextLinkItem>(nullptr); break;
    case ztfItemClass::kLineTable: item = zbs::New<ztfLineTableItem>(nullptr); break;
    case ztfItemClass::kFieldValue: item = zbs::New<ztfFieldValueItem>(nullptr); break;
    case ztfItemClass::kTextLink1255: item = zbs::New<ztfTextLinkItem1255>(nullptr); break;
    case ztfItemClass::kNumberLink: item = zbs::New<ztfNumberLinkItem>(nullptr); break;
    case ztfItemClass::kFormLink: item = zbs::New<ztfFormLinkItem>(nullptr); break;
    case ztfItemClass::kFieldFlag: item = zbs::New<ztfFieldFlagItem>(nullptr); break;
    default: break;
  }
  // An unknown id ends here just like a failed allocation. A null result thus comes with a nonzero
  // status, and ReadText relies on this before it uses the item.
  if (!item) *status = zbs::kNoMemory;
  return item;
}

// ---------------------------------------------------------------------------
zbsStatus ztfObjectList::WriteText(zbsStream* stream) const {
  zbsString path;
  // The path is fetched before anything is written, so a failure to get it leaves nothing of this
  // list in the stream.
  zbsStatus st = m_form != nullptr ? ztfGetItemResolver().GetFormPath(m_form, path) : 0;
  if (st != 0) return st;
  (void)PutNumberLine(stream, kStreamTag);      // the stream keeps its first failure; the last write answers it
  (void)PutNumberLine(stream, kStreamVersion);  // the stream keeps its first failure; the last write answers it
  (void)PutCountedText(stream, path);           // the stream keeps its first failure; the last write answers it
  st = PutNumberLine(stream, GetCount());
  for (std::uint16_t i = 0; st == 0 && i < GetCount(); ++i) {
    ztfObjectItem* item = GetAt(i);
    st = PutNumberLine(stream, item->GetTypeId());
    if (st == 0) st = item->WriteText(stream);
  }
  return st;
}

zbsStatus ztfObjectList::ReadText(zbsStream* stream, ztfFormSetBase* formSet) {
  Clear();
  m_formSet = formSet;
  std::uint16_t tag = 0;
  zbsStatus st = GetNumberLine(stream, &tag);
  // A first line without digits or with another number means that the stream holds something else.
  // Other read failures keep their own status and skip the steps below.
  if (st == zbs::kNoDigits || (st == 0 && tag != kStreamTag)) return ztf::kNotAnObjectList;
  std::uint16_t version = 0;
  if (st == 0) st = GetNumberLine(stream, &version);
  zbsString path;
  if (st == 0) st = GetCountedText(stream, &path);
  if (st == 0 && path.GetLength() != 0) {
    m_form = ztfGetItemResolver().FindForm(&st, formSet, path);
  }
  std::uint16_t count = 0;
  if (st == 0) st = GetNumberLine(stream, &count);
  for (std::uint16_t i = 0; st == 0 && i < count; ++i) {
    std::uint16_t classId = 0;
    st = GetNumberLine(stream, &classId);
    ItemPtr item = st == 0 ? CreateItem(&st, classId) : nullptr;
    if (st == 0) st = item->ReadText(stream);
    // Append keeps stored items apart; Add could merge two neighbouring texts that were saved as
    // separate items.
    if (st == 0) Append(&st, std::move(item));
  }
  // A failure part-way leaves the items read so far in the list, so the caller has to go by the
  // status.
  return st != 0 ? st : stream->GetStatus();
}
