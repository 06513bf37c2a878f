// zfdCellIterator: a walk over the value records (field entries) of one form
// instance that stops only at records whose value cell carries every bit of
// a cell mask and whose entry carries every bit of an attribute mask. It
// moves forward or backward from its position and may wrap around once.
//
// Attribute bit 0 marks an entry in use: unless the caller asks for all
// records, the attribute mask always includes it.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/zbsObject.h"

class ztfForm;
class ztfField;

class zfdCellIterator : public zbsObject {
 public:
  zfdCellIterator(ztfForm* container, std::uint8_t cellMask, std::uint16_t attributeMask, std::uint16_t wrap,
                  std::uint16_t allRecords);

  virtual void SetContainer(ztfForm* container) { m_container = container; }
  virtual ztfForm* GetContainer() const { return m_container; }
  // Replaces both masks (bit 0 added as at construction); the position stays.
  virtual void SetMasks(std::uint8_t cellMask, std::uint16_t attributeMask, std::uint16_t allRecords);

  // Each locks the form, walks, gives the found record's field number and
  // row (both 0 when none matched) and unlocks the form. The result is the
  // lock's failure, else the walk's status.
  ZBS_NODISCARD virtual zbsStatus FirstKeys(std::uint16_t* field, std::uint16_t* row);
  virtual ztfField* First(zbsStatus* status);
  ZBS_NODISCARD virtual zbsStatus NextKeys(std::uint16_t* field, std::uint16_t* row);
  // The next matching record after the position; null when none matched. The
  // form must be locked (505 otherwise, from the form).
  virtual ztfField* Next(zbsStatus* status);
  ZBS_NODISCARD virtual zbsStatus PrevKeys(std::uint16_t* field, std::uint16_t* row);
  virtual ztfField* Prev(zbsStatus* status);
  ZBS_NODISCARD virtual zbsStatus LastKeys(std::uint16_t* field, std::uint16_t* row);
  virtual ztfField* Last(zbsStatus* status);

  std::int16_t GetPosition() const { return m_position; }
  std::uint8_t GetCellMask() const { return m_cellMask; }
  std::uint16_t GetAttributeMask() const { return m_attributeMask; }

 private:
  bool Matches(const ztfField* entry) const;
  // Scans from `from` towards `to` (inclusive) by `step`; the match or null,
  // with *failed set when a fetch failed.
  ztfField* Scan(zbsStatus* status, int from, int to, int step, bool* failed);
  ZBS_NODISCARD zbsStatus Keys(ztfField* (zfdCellIterator::*walk)(zbsStatus*), std::uint16_t* field,
                               std::uint16_t* row);

  ztfForm* m_container;
  std::uint8_t m_cellMask;
  std::uint16_t m_attributeMask;
  std::uint16_t m_wrap;
  std::int16_t m_position = -1;
};
