// Helpers for the object-list tests: reference items with a path, a resolver
// that answers from tables instead of a return, and stand-in context
// pointers that are compared but never followed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/zbsString.h"
#include "returnmodel/text/ztfFieldValueItem.h"
#include "returnmodel/text/ztfItemResolver.h"
#include "returnmodel/text/ztfObjectItem.h"

namespace objlist {

struct Component {
  std::uint8_t kind;
  const char* name;
  std::uint16_t value;
};

inline ztfPathComponent Record(const Component& c) {
  ztfPathComponent record;
  record.kind = c.kind;
  record.name.Set(c.name);
  record.value = c.value;
  return record;
}

// Gives the item a path of the components and the key.
inline void SetPath(ztfReferenceItem& item, const std::vector<Component>& path, const Component& key) {
  auto* list = new zbsPtrArray(true, 4, 4);
  for (const Component& c : path) (void)list->Add(static_cast<zbsObject*>(new ztfPathComponent(Record(c))));
  item.SetPath(list, Record(key));
}

inline std::string Str(const zbsString& s) { return std::string(s.GetText(), s.GetLength()); }

inline std::string Name(const ztfReferenceItem& item) {
  zbsString name;
  const zbsStatus status = item.FormatName(name);
  return status == 0 ? Str(name) : "<status " + std::to_string(status) + ">";
}

// Stand-ins for a form set and forms: distinct addresses, never followed.
inline ztfFormSetBase* FakeFormSet(int n = 0) {
  static char bytes[4];
  return reinterpret_cast<ztfFormSetBase*>(&bytes[n]);
}
inline ztfForm* FakeForm(int n = 0) {
  static char bytes[4];
  return reinterpret_cast<ztfForm*>(&bytes[n]);
}

// Answers from tables keyed by the reference's qualified name; installed for
// its lifetime.
class Resolver : public ztfItemResolver {
 public:
  Resolver() : previous_(ztfSetItemResolver(this)) {}
  ~Resolver() override { ztfSetItemResolver(previous_); }
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  zbsStatus GetFieldText(const ztfReferenceItem& item, ztfFormSetBase*, zbsString& out) override {
    ++lookups;
    auto it = values.find(Name(item));
    return it == values.end() ? 0 : out.SetText(it->second.c_str());
  }
  zbsStatus GetFieldFlags(const ztfReferenceItem& item, ztfFormSetBase*, bool* found,
                          std::uint16_t* flags) override {
    auto it = flagWords.find(Name(item));
    *found = it != flagWords.end();
    *flags = *found ? it->second : 0;
    return 0;
  }
  zbsStatus ExpandLines(ztfLineTableItem& item, ztfForm* form, ztfFormSetBase* formSet) override {
    expandedForm = form;
    expandedFormSet = formSet;
    auto it = lines.find(Name(item));
    if (it == lines.end()) return failure;
    for (auto& [label, value] : it->second) {
      zbsStatus st = 0;
      const zbsString l(&st, label.c_str()), v(&st, value.c_str()), r(&st, Name(item).c_str());
      if (zbsStatus added = item.AddLine(r, l, v)) return added;
    }
    return 0;
  }
  zbsStatus LoadString(std::uint16_t id, zbsString& out) override {
    return out.SetText(("text " + std::to_string(id)).c_str());
  }
  zbsStatus GetFormPath(ztfForm* form, zbsString& out) override {
    auto it = paths.find(form);
    return out.SetText(it == paths.end() ? "" : it->second.c_str());
  }
  ztfForm* FindForm(zbsStatus* status, ztfFormSetBase*, const zbsString& path) override {
    for (auto& [form, text] : paths) {
      if (text == Str(path)) return form;
    }
    *status = 501;
    return nullptr;
  }

  std::map<std::string, std::string> values;
  std::map<std::string, std::uint16_t> flagWords;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> lines;
  std::map<ztfForm*, std::string> paths;
  zbsStatus failure = 0;  // answered by ExpandLines for names without lines
  int lookups = 0;
  ztfForm* expandedForm = nullptr;
  ztfFormSetBase* expandedFormSet = nullptr;

 private:
  ztfItemResolver* previous_;
};

}  // namespace objlist
