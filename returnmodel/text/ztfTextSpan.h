// ztfTextSpan (class 1265): a stretch of a composed text that carries
// something the reader can follow. The text layout (ztfTextLayout, the
// composer of a text) makes one for every link-carrying item it lays out;
// its start is the index of the stretch's first run and its length the
// number of runs. The typed spans of classes 1266-1269 (a line of a line
// table, a link text, a link number, a pair of form names) derive from it
// and are declared with the layout (returnmodel/text/ztfTextLayout.h); none is
// ever stored.
#pragma once

#include <cstdint>

#include "foundation/zbsObject.h"

class ztfTextSpan : public zbsObject {
 public:
  static constexpr std::uint16_t kTypeId = 1265;
  // The composer is not owned. A span covers one position when made, unless
  // told otherwise (the layout makes its spans empty until a run is placed).
  ztfTextSpan(zbsObject* composer, std::uint16_t start, std::uint16_t length = 1)
      : m_composer(composer), m_start(start), m_length(length) {}
  std::uint16_t GetTypeId() const override { return kTypeId; }
  // Moves the start (before anything is placed for the span).
  void SetStart(std::uint16_t start) { m_start = start; }
  // The span runs from its start through `end` (empty when `end` lies
  // before the start).
  void SetEnd(std::uint16_t end) {
    m_length = end >= m_start ? static_cast<std::uint16_t>(end - m_start + 1) : 0;
  }
  zbsObject* GetComposer() const { return m_composer; }
  std::uint16_t GetStart() const { return m_start; }
  std::uint16_t GetLength() const { return m_length; }

 private:
  zbsObject* m_composer;
  std::uint16_t m_start;
  std::uint16_t m_length;
};
