// Small stand-ins for the engine, a return, a form set and a form: each owns
// its event hub chained to its owner's and the lists of attached persistent
// objects, as the real classes do.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/zbsPtrArray.h"
#include "returnmodel/io/zccPersistentBase.h"
#include "returnmodel/base/ztfEventHub.h"
#include "returnmodel/base/ztfModelNode.h"

namespace fakes {

// Root of the chain: its hub has no parent, while the hubs of the other fakes point to their
// owner's.
class Engine : public ztfEngineNode {
 public:
  Engine() : hub(&status, nullptr, ztfHubLevel::kEngine) {}
  ztfEventHub* GetEventHub() override { return &hub; }

  // Must stay declared before the hub. Members are initialized in declaration order, so in a later
  // place this 0 would overwrite a status reported by the hub's constructor.
  zbsStatus status = 0;
  ztfEventHub hub;
};

class Return : public ztfReturnNode {
 public:
  explicit Return(Engine* e) : engine(e), hub(&status, &e->hub, ztfHubLevel::kReturn) {}
  // Runs in the destructor body, while the hub and the list itself still exist; members are
  // destroyed only afterwards.
  ~Return() { zccDeleteAttachedObjects(&objects); }
  ztfEventHub* GetEventHub() override { return &hub; }
  ztfEngineNode* GetEngineNode() override { return engine; }
  zbsObArray* GetReturnObjectList() override { return &objects; }
  void SetModified() override { ++modified; }

  zbsStatus status = 0;
  Engine* engine;
  ztfEventHub hub;
  zbsObArray objects;
  // Counts calls instead of holding a flag, so a test can see how often a change was reported.
  int modified = 0;
};

class FormSet : public ztfFormSetNode {
 public:
  explicit FormSet(Return* r) : ret(r), hub(&status, &r->hub, ztfHubLevel::kFormSet) {}
  ~FormSet() { zccDeleteAttachedObjects(&objects); }
  ztfEventHub* GetEventHub() override { return &hub; }
  ztfReturnNode* GetReturnNode() override { return ret; }
  zbsObArray* GetFormSetObjectList() override { return &objects; }
  // Passes the change up: one call on a fresh chain leaves 1 in both this count and the return's,
  // while a call on the return alone leaves this count at 0.
  void SetModified() override {
    ++modified;
    ret->SetModified();
  }

  zbsStatus status = 0;
  Return* ret;
  ztfEventHub hub;
  zbsObArray objects;
  int modified = 0;
};

class Form final : public ztfFormNode {
 public:
  // Only the form set is required. Both object lists are sorted while still empty, before anything
  // can be attached to them.
  explicit Form(FormSet* fs, Form* parentForm = nullptr, const zfdFormDef* def = nullptr,
                std::uint16_t copyNumber = 0)
      : formSet(fs),
        parent(parentForm),
        definition(def),
        copy(copyNumber),
        hub(&status, &fs->hub, ztfHubLevel::kForm) {
    (void)formObjects.Sort();
    (void)fieldObjects.Sort();
  }
  ~Form() {
    zccDeleteAttachedObjects(&formObjects);
    zccDeleteAttachedObjects(&fieldObjects);
  }
  ztfEventHub* GetEventHub() override { return &hub; }
  ztfFormSetNode* GetFormSetNode() override { return formSet; }
  ztfFormNode* GetParentNode() override { return parent; }
  // Null unless a definition was passed in, as for the form in Chain.
  const zfdFormDef* GetFormDefinition() override { return definition; }
  std::uint16_t GetCopyNumber() override { return copy; }
  zbsObArray* GetFormObjectList() override { return &formObjects; }
  zbsObArray* GetFieldObjectList() override { return &fieldObjects; }

  zbsStatus status = 0;
  FormSet* formSet;
  Form* parent;
  const zfdFormDef* definition;
  std::uint16_t copy;
  ztfEventHub hub;
  zbsObArray formObjects;
  zbsObArray fieldObjects;
};

// engine -> return -> form set -> form
struct Chain {
  // The order of these members matters: each takes the address of the one above it. Destruction
  // runs in reverse, so a form deletes its attached objects while the form set, return and engine
  // are still alive.
  Engine engine;
  Return ret{&engine};
  FormSet formSet{&ret};
  Form form{&formSet};
};

}  // namespace fakes
