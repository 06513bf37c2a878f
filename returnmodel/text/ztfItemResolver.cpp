/*
 * Resolves the field references of items into texts, flags and lines of a line table. Single
 * fields go through ReferencedEntry, which keeps the form locked while its entry is read. Line
 * tables go through LineExpander, which parses the reference recursively and adds one line for
 * each copy and row it covers; ExpandLines first makes the reference absolute when a form is
 * given, while ExpandText takes it as it stands. The resolver in use and the product string module
 * are two shared pointers that callers install and keep ownership of.
 */
#include "returnmodel/text/ztfItemResolver.h"

#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formlib/status.h"
#include "formlib/zfdDefinitionRecords.h"
#include "formlib/zfdFormDef.h"
#include "foundation/alloc.h"
#include "foundation/zbsResourceModule.h"
#include "foundation/zbsString.h"
#include "returnmodel/model/ztfField.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/model/ztfForm.h"
#include "returnmodel/model/ztfFormIterator.h"
#include "returnmodel/model/ztfFormReference.h"
#include "returnmodel/model/ztfFormSet.h"
#include "returnmodel/text/ztfObjectItem.h"

namespace {

// The entry of the field a reference item names in the form set, with its
// form locked while the caller looks at it. A missing form or entry leaves
// *form or *entry null and is no failure.
class ReferencedEntry {
 public:
  // Rebuilds the item's path as a field reference, settles the row, then resolves and locks the
  // form before fetching the entry. When it returns, m_form is set only if the lock is held, and
  // the destructor relies on that.
  ReferencedEntry(zbsStatus* status, const ztfReferenceItem& item, ztfFormSetBase* formSet) {
    ztfFieldReference reference(status, formSet);
    for (std::uint16_t i = 0; *status == 0 && i < item.GetComponentCount(); ++i) {
      const ztfPathComponent* component = item.GetComponent(i);
      *status =
          reference.AppendForm(component->name, component->kind == ztfComponentKind::kCopy ? component->value : 0);
    }
    if (*status != 0) return;
    // Row 0 means no row; it stays so for keys that are neither a letter nor a row number.
    std::uint16_t row = 0;
    if (item.GetKey().kind == ztfKeyKind::kLetter) {
      if (item.GetComponentCount() == 0) {
        *status = ztf::kNoPath;
        return;
      }
      // The letter counts from the first row letter of the field's table in
      // the definition the path names.
      zfdFormDef* definition = reference.FindFormDefinition(status);
      if (*status != 0) return;
      if (definition == nullptr) {
        *status = zfd::kFormNotFound;
        return;
      }
      *status = item.GetRowIndex(definition, &row);
    } else if (item.GetKey().kind == ztfKeyKind::kRow) {
      row = item.GetKey().value;
    }
    if (*status == 0) *status = reference.SetField(item.GetKey().name, row);
    if (*status != 0) return;
    m_form = reference.Resolve(status);
    if (m_form == nullptr || *status != 0) {
      m_form = nullptr;
      return;
    }
    *status = m_form->Lock();
    if (*status != 0) {
      // Cleared so that the destructor does not give back a lock that was never taken.
      m_form = nullptr;
      return;
    }
    const std::uint16_t field = reference.GetFieldNumber(status);
    // Field number 0 leaves the entry null while the form stays locked until destruction.
    if (*status == 0 && field != 0) m_entry = m_form->GetField(status, field, row, false);
  }
  ~ReferencedEntry() {
    if (m_form != nullptr) (void)m_form->Unlock();  // giving back the lock taken above cannot fail
  }
  // A copy would unlock the same form a second time.
  ReferencedEntry(const ReferencedEntry&) = delete;
  ReferencedEntry& operator=(const ReferencedEntry&) = delete;

  ztfForm* GetForm() const { return m_form; }
  ztfField* GetEntry() const { return m_entry; }

 private:
  ztfForm* m_form = nullptr;
  ztfField* m_entry = nullptr;
};

}  // namespace

// A missing form or entry gives an empty text with the status 0. The text is formatted while found
// is alive, and so under the form's lock.
zbsStatus ztfItemResolver::GetFieldText(const ztfReferenceItem& item, ztfFormSetBase* formSet, zbsString& out) {
  out.Empty();
  zbsStatus st = 0;
  ReferencedEntry found(&st, item, formSet);
  if (st == 0 && found.GetEntry() != nullptr) st = found.GetEntry()->FormatText(found.GetForm(), out, 1);
  return st;
}

// Both outputs are reset before the lookup, so they hold false and 0 after a failure too. A result
// of 0 with found false means that the form or entry does not exist.
zbsStatus ztfItemResolver::GetFieldFlags(const ztfReferenceItem& item, ztfFormSetBase* formSet, bool* found,
                                         std::uint16_t* flags) {
  *found = false;
  *flags = 0;
  zbsStatus st = 0;
  ReferencedEntry entry(&st, item, formSet);
  if (st == 0 && entry.GetEntry() != nullptr) {
    *found = true;
    *flags = entry.GetEntry()->GetFlags();
  }
  return st;
}

namespace {

// Longest label and path that an expansion builds, in characters; a longer
// label is cut, a longer path cannot name a field and is refused.
constexpr std::size_t kMaxBuilt = 255;
// Longest leading name that a qualification reads.
constexpr std::size_t kMaxLeadingName = 15;
// Longest form name or field key the expander accepts.
constexpr std::size_t kMaxName = 8;
// A table whose row count is this grows with its form.
constexpr std::uint16_t kOpenEndedRows = 0xFFF0;

// The cast matters because isalnum is undefined for negative char values.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string StringOf(const zbsString& text) {
  return text.GetLength() != 0 ? std::string(text.GetText(), text.GetLength()) : std::string();
}

std::string FormTitle(ztfFormBase* form) {
  zbsString title;
  form->GetTitle(title, false, false);
  return StringOf(title);
}

// Used in place of FormTitle where the form set has no such form, only its definition.
std::string LongTitle(zfdFormDef* definition) {
  zbsString title;
  definition->GetLongTitle(title);
  (void)title.TrimRight();  // trailing blanks of a fixed-width record text
  return StringOf(title);
}

// Cuts rather than fails: a label of 253 characters plus the separator " -- " would have 257 and
// ends after 255.
std::string Append(const std::string& label, const std::string& more) {
  std::string joined = label + more;
  if (joined.size() > kMaxBuilt) joined.resize(kMaxBuilt);
  return joined;
}

// Expands one reference text over the copies and rows it stands for into
// the lines of a line-table item. A text is components joined by ":", each
// a form name with an optional copy in brackets ("[]" or "[0]": every
// copy), then "." and the field key with an optional row in brackets.
class LineExpander {
 public:
  LineExpander(ztfLineTableItem& item, ztfFormSetBase* formSet, std::string text)
      : m_item(item), m_formSet(formSet), m_text(std::move(text)) {}

  // The null previous definition marks the first component, which is looked up in the form set
  // instead of below a parent form.
  zbsStatus Run() {
    m_set = m_formSet != nullptr ? m_formSet->GetFormDefinition() : nullptr;
    if (m_set == nullptr) return ztf::kBadReferenceText;
    return Component(0, std::string(), std::string(), nullptr, nullptr);
  }

 private:
  // False past the end of the text, so callers need no length check of their own.
  bool At(std::size_t pos, char c) const { return pos < m_text.size() && m_text[pos] == c; }

  // Reads one form name with its copy, then hands the rest of the text to AfterComponent once for
  // each matching form. For "A[]:B.K" with copies 1 and 2 of A, the part after A is parsed twice,
  // under the paths "A[1]" and "A[2]". A null previousForm with a previous definition means that
  // the parent has no form in the set; expansion then goes on from definitions alone.
  zbsStatus Component(std::size_t pos, const std::string& label, const std::string& path, zfdFormDef* previous,
                      ztfFormBase* previousForm) {
    const std::size_t start = pos;
    while (pos < m_text.size() && m_text[pos] != ':' && m_text[pos] != '.' && m_text[pos] != '[') ++pos;
    if (pos == start || pos - start > kMaxName) return ztf::kBadReferenceText;
    const std::string name = m_text.substr(start, pos - start);
    bool bracket = false;
    std::uint32_t copy = 0;
    if (At(pos, '[')) {
      bracket = true;
      for (++pos; pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[pos])); ++pos) {
        copy = copy * 10 + static_cast<std::uint32_t>(m_text[pos] - '0');
        // Tested after each digit, so the product stays far below the 32-bit limit and the later
        // cast to 16 bits loses nothing.
        if (copy > 0xFFFF) return ztf::kBadReferenceText;
      }
      if (!At(pos, ']')) return ztf::kBadReferenceText;
      ++pos;
    }
    // A name without brackets also has copy 0, so the bracket flag is what tells "A" from "A[]"
    // and "A[0]".
    const bool allCopies = bracket && copy == 0;
    zfdFormDef* definition = m_set->Find(name.c_str());
    if (definition == nullptr) return ztf::kBadReferenceText;
    if (const zbsStatus st = Check(definition, previous, copy, allCopies)) return st;

    if (allCopies) {
      zbsStatus st = 0;
      const zbsId8 key(name.c_str());
      ztfFormIterator::Conditions conditions;
      conditions.nameKey = &key;
      // The matching forms are collected first, so the iterator is finished before the recursion
      // locks forms and adds lines.
      std::vector<ztfFormBase*> forms;
      if (previous == nullptr) {
        ztfFormIterator it(&st, m_formSet, 0, 0, 0, 0, conditions);
        for (ztfFormBase* form = it.First(); st == 0 && form != nullptr; form = it.Next()) forms.push_back(form);
      } else if (previousForm != nullptr) {
        ztfFormIterator it(&st, previousForm, 0, 0, 0, 0, conditions);
        for (ztfFormBase* form = it.First(); st == 0 && form != nullptr; form = it.Next()) forms.push_back(form);
      }
      if (st != 0) return st;
      for (ztfFormBase* form : forms) {
        // The form's own copy number goes into the path, so each line names one definite copy even
        // though the reference asked for all.
        st = AfterComponent(pos, Append(label, FormTitle(form)),
                            path + name + "[" + std::to_string(form->GetCopyNumber()) + "]", definition, form);
        if (st != 0) return st;
      }
      if (!forms.empty()) return 0;
      // With no copy in the set the reference is still expanded once, as copy 1 without a form, so
      // the table can show its labels with default values.
      return AfterComponent(pos, Append(label, LongTitle(definition) + " (Copy 1)"), path + name + "[1]", definition,
                            nullptr);
    }

    const std::uint16_t number = static_cast<std::uint16_t>(copy);
    // Stays null when the form or its parent is not in the set; that is no error, and the
    // definition then supplies the title.
    ztfFormBase* form = nullptr;
    if (previous == nullptr) {
      form = ztfForm::AsForm(m_formSet->FindForm(zbsId8(name.c_str()), number));
    } else if (previousForm != nullptr) {
      form = previousForm->FindChildForm(zbsId8(name.c_str()), number);
    }
    std::string title;
    if (form != nullptr) {
      title = FormTitle(form);
    } else {
      title = LongTitle(definition);
      if (number != 0) title += " (Copy " + std::to_string(number) + ")";
    }
    std::string next = path + name;
    // Copy 0 is left out of the path, so a name given without brackets stays without them.
    if (number != 0) next += "[" + std::to_string(number) + "]";
    return AfterComponent(pos, Append(label, title), next, definition, form);
  }

  // The definition of a component must fit where it stands and the copy it
  // is asked for.
  static zbsStatus Check(zfdFormDef* definition, zfdFormDef* previous, std::uint32_t copy, bool allCopies) {
    const std::uint16_t kind = definition->GetKind();
    const std::uint16_t limit = definition->GetMaxCopies();
    // A path starts with a single or multi-copy form; each later component must be a child whose
    // GetText11 equals the name of the definition before it.
    if (previous == nullptr) {
      if (kind != zfdFormDef::kSingle && kind != zfdFormDef::kMultiCopy) return ztf::kBadReferenceText;
    } else if (kind != zfdFormDef::kChild || !(definition->GetText11() == previous->GetNameText())) {
      return ztf::kBadReferenceText;
    }
    // A limit of 0 switches the range check off. With limit 5, copies 1 to 5 and "[]" pass, while
    // copy 6 or a name without brackets is refused.
    if (kind == zfdFormDef::kMultiCopy && limit != 0 && !allCopies && (copy < 1 || copy > limit)) {
      return ztf::kBadReferenceText;
    }
    if (kind == zfdFormDef::kChild && limit != 0) {
      if (copy != 0 && copy > limit) return ztf::kBadReferenceText;
      // A child named without a copy is clear only when its limit is 1.
      if (copy == 0 && !allCopies && limit != 1) return ztf::kBadReferenceText;
    }
    return 0;
  }

  // The character after a component decides how to go on. A text that ends after a form name is
  // refused, since a reference must reach a field.
  zbsStatus AfterComponent(std::size_t pos, const std::string& label, const std::string& path, zfdFormDef* definition,
                           ztfFormBase* form) {
    const std::string next = Append(label, " -- ");
    if (At(pos, ':')) return Component(pos + 1, next, path + ":", definition, form);
    if (At(pos, '.')) return FieldPart(pos + 1, next, path + ".", definition, form);
    return ztf::kBadReferenceText;
  }

  // Checks the form of the bracketed row but does not take the row from it; the field key comes
  // from the text, the row from the item. The resulting range of rows goes to Entries.
  zbsStatus FieldPart(std::size_t pos, const std::string& label, const std::string& path, zfdFormDef* definition,
                      ztfFormBase* form) {
    const std::size_t start = pos;
    while (pos < m_text.size() && m_text[pos] != '[') ++pos;
    if (pos == start || pos - start > kMaxName) return ztf::kBadReferenceText;
    const std::string key = m_text.substr(start, pos - start);
    if (At(pos, '[')) {
      ++pos;
      // Accepts exactly one lower-case letter; otherwise digits, of which there may be none, as in
      // "[]".
      if (pos < m_text.size() && std::islower(static_cast<unsigned char>(m_text[pos])) && At(pos + 1, ']')) {
        pos += 2;
      } else {
        while (pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[pos]))) ++pos;
        if (!At(pos, ']')) return ztf::kBadReferenceText;
        ++pos;
      }
    }
    if (pos != m_text.size()) return ztf::kBadReferenceText;

    // The row comes from the item's own field entry: "[]" (or row 0 given
    // as a number) means every row, a letter counts from the table's first.
    const ztfPathComponent& entry = m_item.GetKey();
    const bool allRows = entry.kind == ztfKeyKind::kEmpty || (entry.kind == ztfKeyKind::kRow && entry.value == 0);
    std::uint16_t row = 0;
    if (!allRows) {
      if (const zbsStatus st = m_item.GetRowIndex(definition, &row)) return st;
    }

    // The definition is locked only while its records are read; what is needed later is copied
    // into locals before the unlock.
    if (const zbsStatus st = definition->Lock()) return st;
    const std::uint16_t field = definition->FindFieldIndex(zbsId8(key.c_str()));
    const std::uint16_t table = field != 0 ? definition->FindTableOfField(field) : 0;
    std::uint16_t rows = table != 0 ? definition->GetRowLimitOfField(field) : 0;
    const zfdFieldRecordView record = field != 0 ? definition->GetFieldView(field) : zfdFieldRecordView();
    const std::uint8_t type = record.IsPresent() ? record.GetValueType() : 0;
    (void)definition->Unlock();  // a lock taken above is released
    if (field == 0 || !record.IsPresent()) return ztf::kBadReferenceText;

    std::uint16_t first = row;
    std::uint16_t last = row;
    if (!allRows) {
      // Row 0 fits only a field outside tables, and any other row must lie within the table. With
      // 10 rows, both 0 and 11 are refused; outside a table rows is 0, so every row number is
      // refused.
      if (row == 0 ? table != 0 : row > rows) return ztf::kBadReferenceText;
    } else {
      if (table == 0) return 0;  // every row of a field outside tables: none
      // The marker value is not a count, so the rows in use are taken instead, but at least one: 4
      // used rows give 1 to 4, while 0 used rows or no form give row 1 alone.
      if (rows == kOpenEndedRows) {
        rows = 1;
        if (ztfForm* owner = ztfForm::AsForm(form)) {
          zbsStatus st = 0;
          const std::uint16_t used = owner->GetUsedRowCount(&st, table);
          if (st != 0) return st;
          if (used > rows) rows = used;
        }
      }
      first = 1;
      last = rows;
    }
    return Entries(label, path + key, definition, ztfForm::AsForm(form), field, table, type, first, last);
  }

  // Adds one line for each row from first to last. The definition is locked before the form and
  // unlocked after it, and errors inside the loop leave by break so that both locks are given
  // back. Lines added before an error stay in the item.
  zbsStatus Entries(const std::string& label, const std::string& path, zfdFormDef* definition, ztfForm* form,
                    std::uint16_t field, std::uint16_t table, std::uint8_t type, std::uint16_t first,
                    std::uint16_t last) {
    zbsStatus st = definition->Lock();
    if (st != 0) return st;
    if (form != nullptr) {
      st = form->Lock();
      if (st != 0) {
        (void)definition->Unlock();  // the lock taken above
        return st;
      }
    }
    zbsString fieldLabel;
    st = definition->GetFieldLabel(field, fieldLabel);
    // The counter is wider than last, so the loop would also end for a last row of 0xFFFF, where a
    // 16-bit counter would wrap to 0.
    for (std::uint32_t row = first; st == 0 && row <= last; ++row) {
      const auto r = static_cast<std::uint16_t>(row);
      std::string entryPath = path;
      if (table != 0) entryPath += "[" + std::to_string(r) + "]";
      std::string entryLabel = Append(label, StringOf(fieldLabel));
      // Row 0 belongs to a field outside tables and gets no row name in its label.
      if (r != 0) {
        zbsString rowName;
        st = ztfFormBase::GetRowLabelOf(field, r, rowName, definition);
        if (st != 0) break;
        entryLabel = Append(entryLabel, "-" + StringOf(rowName));
      }
      zbsString value;
      ztfField* entry = form != nullptr ? form->GetField(&st, field, r, false) : nullptr;
      if (st != 0) break;
      if (entry != nullptr) {
        st = entry->GetValue().FormatText(value, 1, 0);
      } else if (type >= 10 && type <= 20) {
        st = value.SetText("0");
      }
      if (st == 0) st = AddEntry(entryPath, entryLabel, StringOf(value));
    }
    if (form != nullptr) (void)form->Unlock();  // giving back the lock taken above cannot fail
    (void)definition->Unlock();  // the lock taken above
    return st;
  }

  // Refuses a path that is too long, because a cut path could name another field, whereas labels
  // may be cut.
  zbsStatus AddEntry(const std::string& path, const std::string& label, const std::string& value) {
    if (path.size() > kMaxBuilt) return ztf::kBadReferenceText;
    zbsStatus st = 0;
    // The path must name a field the way a field reference reads it.
    ztfFieldReference reference(&st, m_formSet, path.c_str());
    if (st != 0) return st;
    zbsString referenceText;
    zbsString labelText;
    zbsString valueText;
    st = referenceText.SetText(path.c_str());
    if (st == 0) st = labelText.SetText(label.c_str());
    // The value text starts with a blank even when the value is empty, so "0" is stored as " 0".
    if (st == 0) st = valueText.SetText((" " + value).c_str());
    if (st == 0) st = m_item.AddLine(referenceText, labelText, valueText);
    return st;
  }

  ztfLineTableItem& m_item;
  ztfFormSetBase* m_formSet;
  zfdFormDefSet* m_set = nullptr;
  std::string m_text;
};

// The reference text made absolute against the form: a reference may name
// a form below the given one, the form itself or one of its ancestors by
// its name alone.
ZBS_NODISCARD zbsStatus Qualify(ztfForm* form, ztfFormSetBase* formSet, const std::string& text,
                                std::string* qualified) {
  std::size_t length = 0;
  while (length < text.size() && IsNameChar(text[length])) ++length;
  if (length > kMaxLeadingName) return ztf::kBadReferenceText;
  const std::string leading = text.substr(0, length);
  zfdFormDefSet* set = formSet->GetFormDefinition();
  zfdFormDef* definition = set != nullptr && length != 0 ? set->Find(leading.c_str()) : nullptr;
  // Gives a form's path as text and leaves the output untouched on failure.
  auto pathOf = [](ztfFormBase* of, std::string* out) {
    zbsStatus st = 0;
    ztfFormReference reference(&st, of);
    if (st == 0) *out = StringOf(reference.GetPath());
    return st;
  };
  std::string own;
  if (const zbsStatus st = pathOf(form, &own)) return st;
  if (definition == nullptr) {
    *qualified = own + ":" + text;
    return 0;
  }
  const std::uint16_t kind = definition->GetKind();
  // Such a name already starts an absolute path. A multi-copy form without a bracket goes on to
  // the search below, since the copy may follow from the given form.
  if (kind == zfdFormDef::kSingle || (kind == zfdFormDef::kMultiCopy && length < text.size() && text[length] == '[')) {
    *qualified = text;
    return 0;
  }
  // The name is a child of the given form, so the form's own path goes in front.
  if (definition->GetText11() == form->GetNameKey()) {
    *qualified = own + ":" + text;
    return 0;
  }
  const zbsId8 key(leading.c_str());
  // Searches from the form itself upwards, so the nearest form of that name wins.
  for (ztfFormBase* at = form; at != nullptr; at = at->GetParent()) {
    if (!(at->GetNameKey() == key)) continue;
    std::string path;
    if (const zbsStatus st = pathOf(at, &path)) return st;
    // What stands before the first "." or ":" is replaced by the path of the form found: "F.K"
    // becomes "F[2].K" when that path is "F[2]".
    const std::size_t rest = text.find_first_of(".:");
    *qualified = path + (rest == std::string::npos ? std::string() : text.substr(rest));
    return 0;
  }
  return ztf::kBadReferenceText;
}

}  // namespace

// The text is not qualified here, so it must start with a top-level form. The expander's strings
// and vectors can throw, hence zbs::Try; a status from Try takes precedence over the expander's
// own result.
zbsStatus ztfItemResolver::ExpandText(ztfLineTableItem& item, ztfFormSetBase* formSet, const char* text) {
  if (formSet == nullptr || text == nullptr) return zbs::kBadArgument;
  zbsStatus result = 0;
  if (const zbsStatus st = zbs::Try([&] {
        LineExpander expander(item, formSet, text);
        result = expander.Run();
      })) {
    return st;
  }
  return result;
}

// A given form brings its own form set, which replaces the argument, and makes the name relative
// to it. Without a form the name must be absolute already. Having no form set at all is a success
// that adds no lines, unlike in ExpandText.
zbsStatus ztfItemResolver::ExpandLines(ztfLineTableItem& item, ztfForm* form, ztfFormSetBase* formSet) {
  zbsString name;
  if (const zbsStatus st = item.FormatName(name)) return st;
  zbsStatus result = 0;
  if (const zbsStatus st = zbs::Try([&] {
        std::string text = StringOf(name);
        if (form != nullptr) {
          formSet = form->GetFormSet();
          if (formSet == nullptr) return;
          std::string qualified;
          if ((result = Qualify(form, formSet, text, &qualified)) != 0) return;
          text = std::move(qualified);
        }
        if (formSet == nullptr) return;
        LineExpander expander(item, formSet, std::move(text));
        result = expander.Run();
      })) {
    return st;
  }
  return result;
}

zbsStatus ztfItemResolver::LoadString(std::uint16_t id, zbsString& out) { return ztfLoadProductString(id, out); }

// A null form is no failure and gives an empty path.
zbsStatus ztfItemResolver::GetFormPath(ztfForm* form, zbsString& out) {
  out.Empty();
  if (form == nullptr) return 0;
  zbsStatus st = 0;
  ztfFormReference reference(&st, static_cast<ztfFormBase*>(form));
  return st != 0 ? st : out.Assign(reference.GetPath());
}

// Null with the status 0 means that there was no form set or that the path led to no form.
ztfForm* ztfItemResolver::FindForm(zbsStatus* status, ztfFormSetBase* formSet, const zbsString& path) {
  if (*status != 0 || formSet == nullptr) return nullptr;
  ztfFormReference reference(status, formSet, path.GetText());
  return *status == 0 ? reference.Resolve(status) : nullptr;
}

namespace {
// While this is null, the standard resolver is used.
ztfItemResolver* g_installed = nullptr;
const zbsResourceModule* g_productStrings = nullptr;
}  // namespace

// Only the pointer is kept, so the module must live as long as it is installed. The previous one
// is returned so that a caller can restore it.
const zbsResourceModule* ztfSetProductStrings(const zbsResourceModule* module) {
  const zbsResourceModule* previous = g_productStrings;
  g_productStrings = module;
  return previous;
}

const zbsResourceModule* ztfGetProductStrings() { return g_productStrings; }

// Empties the output first, so no old text is left after a failure. A null text from the module is
// reported as lack of memory, separately from having no usable module.
ZBS_NODISCARD zbsStatus ztfLoadProductString(std::uint16_t id, zbsString& out) {
  out.Empty();
  if (g_productStrings == nullptr || !g_productStrings->IsLibrary()) return ztf::kNoProductStrings;
  std::unique_ptr<zbsString> text = g_productStrings->LoadString(id);
  if (!text) return zbs::kNoMemory;
  return out.Assign(*text);
}

// The standard resolver is built on the first call and stays for the rest of the run, so the
// returned reference to it remains valid.
ztfItemResolver& ztfGetItemResolver() {
  static ztfItemResolver standard;
  return g_installed ? *g_installed : standard;
}

// Passing null goes back to the standard resolver. An installed resolver must outlive its use, as
// it is neither copied nor deleted here.
ztfItemResolver* ztfSetItemResolver(ztfItemResolver* resolver) {
  ztfItemResolver* previous = g_installed;
  g_installed = resolver;
  return previous;
}
