// ztfCopyPath: which copy a form is at every multi-copy level above it.
//
// The path holds the copy numbers of the form and of its multi-copy
// ancestors, outermost first (the top ancestor's number at level 0, the
// form's own last). References to fields and the choice of copies use it to
// tell a line of one copy of a repeated form from the same line of another
// copy, also when copies repeat at several levels. At most 20 levels.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"

class zbsStream;
class ztfFormNode;

class ztfCopyPath {
 public:
  static constexpr std::uint16_t kMaxLevels = 20;

  ztfCopyPath() = default;

  // No levels.
  void Clear();
  // Collects the copy numbers of the form and its parents that repeat: a
  // definition of kind 2, or of kind 4 that allows more than one copy per
  // parent. 6 beyond 20 levels, 3 out of memory; the path is empty then.
  ZBS_NODISCARD zbsStatus Build(ztfFormNode* form);
  // This path becomes the other one, with one more level when `extra` is not
  // 0. 6 beyond 20 levels, 3 out of memory (the path is then empty).
  ZBS_NODISCARD zbsStatus CopyFrom(const ztfCopyPath& other, std::uint16_t extra);
  // One more level at the end: 6 beyond 20 levels, 3 out of memory; the path
  // is unchanged on failure.
  ZBS_NODISCARD zbsStatus Append(std::uint16_t copy);
  // Removes the last level.
  void DropLast();

  std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_copies.size()); }
  // The copy number at a level; 0 beyond the count.
  std::uint16_t GetAt(std::uint16_t level) const;

  // Same count and the same number at every level.
  bool Equals(const ztfCopyPath& other) const;
  // Level by level up to the longer length, a missing level counting as 0:
  // the first level that differs decides. Equal paths are neither.
  bool IsAfter(const ztfCopyPath& other) const { return CompareTo(other) > 0; }
  bool IsBefore(const ztfCopyPath& other) const { return CompareTo(other) < 0; }

  // A line with the count, then a line per level with its copy number.
  void WriteText(zbsStatus* status, zbsStream* stream) const;
  // Reads what WriteText wrote (anything after a number on its line is
  // skipped): 6 for a count above 20 (no number is read), 114 for a line
  // without a number, 119 when lines are missing. The path is empty on
  // failure.
  void ReadText(zbsStatus* status, zbsStream* stream);

 private:
  int CompareTo(const ztfCopyPath& other) const;

  std::vector<std::uint16_t> m_copies;
};
