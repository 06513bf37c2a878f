// The calculation graph of a form saved with the return, so that opening a
// return does not rebuild the graph from the form library.
//
// zCalcPersistentDependencies ("zCalcPersistentDependencies", class id 1501)
// is attached to a form. Its binary body (big-endian):
//   version byte (4 written; 2, 3 and 4 read);
//   from version 3: width code of form serials (2: 1 byte, 1: 2 bytes,
//     0: 4 bytes); version 2 stores serials in 4 bytes;
//   u16 byte length L of the form-number table, then L/2 u16 entries;
//   u16 count R, then R serials of the forms this form depends on;
//   u16 node count N, then per node (item order):
//     u16 S and S same-form item numbers,
//     u16 O and O entries {serial, item number};
//   item numbers are 1 byte in version 4 and 2 bytes before. A form with
//   more than 255 items is written as version 3.
//
// Reading restores the form's nodes and their same-form dependents at once;
// the links to other forms' nodes are made when the form set's
// zCalcPersisDepHelper (class id 1502, attached to the form set, no fields
// of its own) is read, after every form. A record
// that does not fit the form's calculation data, or one read while the form
// set needs a full recalculation or the library changed, is dropped; the
// form set then builds its graph as a new one would.
#pragma once

#include <cstdint>
#include <vector>

#include "calc/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class zCalcFormSetState;
class ztfFormBase;
class ztfFormSetBase;


class zCalcPersistentDependencies : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1501;
  static constexpr std::uint8_t kVersion = 4;
  static zccClassRecord s_classRecord;

  struct OtherDependent {
    std::uint32_t serial;
    std::uint16_t item;
  };

  zCalcPersistentDependencies() = default;
  // On a form: notes its node count and gives its form set a helper when it
  // has none (3 when that fails).
  zCalcPersistentDependencies(zbsStatus* status, ztfFormNode* form);

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }

  ZBS_NODISCARD zbsStatus WriteBinary(zbsStream* stream) override;
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;
  // Links the restored nodes of the form to the nodes the record names and
  // frees what was read. Entries whose form or node is gone are skipped.
  ZBS_NODISCARD zbsStatus Resolve();

  // The width code for the highest serial a record stores.
  static std::uint8_t WidthCode(std::uint32_t highestSerial);
  // Process-wide: whether saved graphs are used when a return is read (on by
  // default; off makes every read return build its graph).
  static void SetUseSaved(bool use);
  static bool GetUseSaved();

  // What the last read gave (tests look at it).
  const std::vector<std::uint32_t>& GetReadSerials() const { return m_serials; }
  std::uint16_t GetReadNodeCount() const { return m_nodeCount; }
  std::vector<std::vector<std::uint16_t>> GetReadSameForm() const;
  std::vector<std::vector<OtherDependent>> GetReadOtherForm() const;
  const std::vector<std::uint16_t>& GetReadNumbers() const { return m_numbers; }

 private:
  ztfFormBase* Form() const;
  void FreeRead();

  std::uint16_t m_notedNodes = 0;
  ZBS_NODISCARD zbsStatus ReadBody(zbsStreamReader* reader, std::uint8_t version, std::uint8_t code);

  std::vector<std::uint16_t> m_numbers;
  std::vector<std::uint32_t> m_serials;
  // The node records read, one after another as the current version lays
  // them out (big-endian, items and serials of the widths below): per node
  // its same-form count and items, then its other-form count and {serial,
  // item} pairs. Whole records only: reading checked every count against
  // the bytes, so walking them needs no further bounds.
  std::vector<std::uint8_t> m_nodeBytes;
  std::uint32_t m_linkCount = 0;   // dependents of all nodes
  std::uint32_t m_sameLinks = 0;   // same-form dependents placed on reading
  std::uint32_t m_otherLinks = 0;  // other-form entries, placed by Resolve
  std::uint16_t m_nodeCount = 0;
  std::uint8_t m_itemWidth = 1;
  std::uint8_t m_serialWidth = 1;
};

class zCalcPersisDepHelper : public zccPersistentBase {
 public:
  static constexpr std::uint16_t kClassId = 1502;
  static zccClassRecord s_classRecord;

  zCalcPersisDepHelper() = default;
  zCalcPersisDepHelper(zbsStatus* status, ztfFormSetNode* formSet) : zccPersistentBase(status, formSet) {}

  std::uint16_t GetTypeId() const override { return kClassId; }
  const zccClassRecord* GetClassRecord() const override { return &s_classRecord; }
  // Reads nothing of its own; asks the record of every form of the form set,
  // in list order, to resolve. A second helper of one form set is dropped.
  ZBS_NODISCARD zbsStatus ReadBinary(zbsStreamReader* reader, std::uint16_t* keep) override;
};

// Gives every form of the form set that has a per-form state its record (and
// the form set its helper), so that saving the return saves the graph.
ZBS_NODISCARD zbsStatus zCalcAttachDependencyRecords(ztfFormSetBase* formSet);

// After a form set was read: when every form's graph was restored and
// linked, finishes them; otherwise builds the graph of every form again.
ZBS_NODISCARD zbsStatus zCalcCompleteLoadedGraph(zCalcFormSetState* state);
