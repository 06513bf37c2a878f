// Items for the collection tests: objects with a key and a tag, ordered by key
// through their Compare, that record their destruction.
#pragma once

#include "foundation/zbsObject.h"

#include <deque>
#include <string>
#include <vector>

namespace collection_test {

struct Keyed : zbsObject {
  Keyed(int k, char t = ' ', std::string* log = nullptr) : key(k), tag(t), deathLog(log) {}
  ~Keyed() override {
    if (deathLog) deathLog->push_back(tag);
  }
  int Compare(const zbsObject* other) const override {
    const int o = static_cast<const Keyed*>(other)->key;
    return key < o ? -1 : key > o ? 1 : 0;
  }
  int key;
  char tag;
  std::string* deathLog;
};

inline const Keyed* AsKeyed(const void* p) { return static_cast<const Keyed*>(static_cast<const zbsObject*>(p)); }

// Comparator by key, ascending.
inline int ByKey(const void* item, const void* key, void*) {
  const int a = AsKeyed(item)->key;
  const int b = AsKeyed(key)->key;
  return a < b ? -1 : a > b ? 1 : 0;
}

// Comparator by key, descending.
inline int ByKeyDescending(const void* item, const void* key, void* context) { return -ByKey(item, key, context); }

// Comparator that orders by the key modulo the int the context points to.
inline int ByKeyModulo(const void* item, const void* key, void* context) {
  const int m = *static_cast<int*>(context);
  return AsKeyed(item)->key % m - AsKeyed(key)->key % m;
}

// A pool of items kept alive for the length of a test.
struct Items {
  Keyed* Make(int key, char tag = ' ') {
    owned.emplace_back(key, tag);
    return &owned.back();
  }
  // One item per character of tags, keyed by position.
  std::vector<Keyed*> Letters(const std::string& tags) {
    std::vector<Keyed*> out;
    for (std::size_t i = 0; i < tags.size(); ++i) out.push_back(Make(static_cast<int>(i), tags[i]));
    return out;
  }
  std::deque<Keyed> owned;  // stable addresses as it grows
};

// Tags of the items of an array-like collection, in index order.
template <class Array>
std::string Tags(const Array& a) {
  std::string s;
  for (int i = 0; i < a.GetCount(); ++i) s += AsKeyed(a.GetAt(i))->tag;
  return s;
}

// Keys of the items of an array-like collection, in index order.
template <class Array>
std::vector<int> Keys(const Array& a) {
  std::vector<int> v;
  for (int i = 0; i < a.GetCount(); ++i) v.push_back(AsKeyed(a.GetAt(i))->key);
  return v;
}

}  // namespace collection_test
