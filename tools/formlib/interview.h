// Compiled interview data in the form-library source: item definition
// records of interview routines (record kind 52 with its typed entries) and
// interview item sets (the set block and its record, index and table
// blocks). docs/formlib.md ("Interview data") describes the syntax; the
// parser in source.cpp fills these descriptions and the builders lay out
// the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/formlib/bytes.h"

namespace formlibtool {

// One typed entry of an item definition record.
struct ItemEntrySource {
  std::uint8_t type = 8;
  std::uint8_t numbers[3] = {0, 0, 0};  // numbers 1-3
  std::uint16_t number4 = 0;
  std::uint8_t number5 = 0;
  bool hasText = false;
  std::string text;
  Bytes code;  // one code term; empty for none
  bool hasGroup = false;  // types 1 and 2: a nested group, written before `own`
  std::vector<ItemEntrySource> group;
  Bytes own;  // the rest of the type's own part, as written
};

// Record kind 52.
struct ItemDefinitionSource {
  std::uint8_t numbers[4] = {0, 0, 0, 0};
  bool hasPath = false;
  Bytes path;  // a kind-7 body
  Bytes code;  // one code term (required)
  bool hasPairs = false;
  Bytes pairs;  // a text-pair set
  bool hasTail = false;
  Bytes tailCode;  // one code term
  Bytes tailItem;  // a kind-51 body
  Bytes data;      // embedded data
  std::vector<ItemEntrySource> entries;
};

bool BuildItemDefinition(const ItemDefinitionSource& record, Bytes* out, std::string* error);

// One interview item record of an item set.
struct InterviewItemSource {
  int line = 0;
  std::string name;
  std::uint8_t values[5] = {0, 0, 0, 0, 0};
  bool hasText[3] = {false, false, false};
  std::string texts[3];
  bool hasCode = false;
  Bytes code;  // a kind-8 body
  struct Numbers {
    int line = 0;
    std::string key;
    std::vector<std::uint16_t> numbers;
  };
  std::vector<Numbers> numberLists;  // the number table, present when not empty
  struct PromptPart {
    bool literal = false;
    std::uint16_t reference = 0;
    std::string text;
  };
  std::vector<PromptPart> prompt;
  std::vector<std::string> lists[3];
};

// A named-entry record of part B: its index name and the named entry item.
struct NamedRecordSource {
  int line = 0;
  std::string name;
  Bytes entry;
};

struct KeyIndexSource {
  int line = 0;
  std::string key;
  std::uint16_t number = 0;
  std::string item;
};

struct ItemListSource {
  int line = 0;
  std::string first;
  bool hasSecond = false;
  std::string second;
  std::vector<std::string> items;
};

struct ItemSetSource {
  std::uint16_t setId = 0;
  std::uint16_t ids[6] = {0, 0, 0, 0, 0, 0};  // first ids of A-D, ids of E and F
  std::uint16_t perBlock = 32;                // records per block of parts A-D
  bool hasDefault = false;
  std::string defaultItem;
  int defaultLine = 0;
  std::vector<InterviewItemSource> items;
  std::vector<NamedRecordSource> named;
  std::vector<KeyIndexSource> keys;
  std::vector<ItemListSource> itemLists;  // part F, written only when not empty
  std::vector<Bytes> entries;             // part E: named entry items
};

struct BuiltBlock {
  std::uint16_t id = 0;
  Bytes bytes;
};

// The set block first, then the part blocks. On a fault answers false with
// the source line (0 for the set's own line) and a message.
bool BuildItemSet(const ItemSetSource& set, std::vector<BuiltBlock>* out, int* line, std::string* error);

}  // namespace formlibtool
