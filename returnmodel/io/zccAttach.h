// Finding the persistent object of a class attached to a return or a form
// set, and attaching a new one when there is none: the shape every small
// per-return and per-form-set record (the review choice, the active form
// set, the error list, the screen history) is reached by.
#pragma once

#include "foundation/alloc.h"
#include "foundation/status.h"

// The object of class T (its kClassId) attached to the target; when there
// is none, a new T made on the target as a Node (the return's or the form
// set's node), which attaches it: the target's list owns it from then on.
// Null when it cannot be made: the status is the construction's, or
// kNoMemory.
template <class T, class Node, class Target>
T* zccGetOrAttach(zbsStatus* status, Target* target) {
  if (auto* found = dynamic_cast<T*>(target->FindPersistentObject(T::kClassId))) return found;
  zbsStatus made = 0;
  T* object = zbs::New<T>(&made, &made, static_cast<Node*>(target)).release();
  if (object != nullptr && made == 0) return object;
  delete object;  // a record that could not attach is nobody's
  *status = made != 0 ? made : zbsStatus{zbs::kNoMemory};
  return nullptr;
}
