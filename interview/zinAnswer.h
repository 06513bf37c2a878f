// Interview answers.
//
// Every screen an item set shows leaves an answer in the set. An answer
// holds the text the user gave; a new one holds the marker
// "ANSWER_NOT_INITIALIZED" until a real answer is stored. The answers of an
// interview sequence (zinAnswer1405) also hold the item manager's whole
// state at that question and its position, so that going back restores the
// interview exactly as it was.
//
// Text forms (texts as stream-buffer texts of 2000 bytes):
//   1403, 1404: the text.
//   1405:       the text, the saved state (a memory stream's stored form),
//               the saved position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "interview/zinEntry1408.h"
#include "returnmodel/io/ztfMemoryStream.h"

class zbsStream;
class zinAnswerItemSet;
class zinInterviewNode;
class zinInterviewTree;

namespace zin {
inline constexpr const char* kAnswerNotInitialized = "ANSWER_NOT_INITIALIZED";
}

class zinAnswer : public zbsObject {
 public:
  static constexpr std::uint16_t kClassId = 1403;
  zinAnswer() : m_text(zin::kAnswerNotInitialized) {}
  std::uint16_t GetTypeId() const override { return kClassId; }

  bool IsInitialized() const { return m_text != zin::kAnswerNotInitialized; }
  // The text, empty while no answer was given.
  std::string GetText() const { return IsInitialized() ? m_text : std::string(); }
  void SetText(const std::string& text) { m_text = text; }

  // Empties a saved state (nothing for plain answers).
  virtual void ForgetState() = 0;
  // 1 when the answer is usable.
  virtual int Read(zbsStatus* status, zbsStream* stream);
  virtual void Write(zbsStatus* status, zbsStream* stream);

 private:
  std::string m_text;
};

// A plain answer, of a single page.
class zinAnswer1404 : public zinAnswer {
 public:
  static constexpr std::uint16_t kClassId = 1404;
  std::uint16_t GetTypeId() const override { return kClassId; }
  void ForgetState() override {}
};

// An answer of an interview sequence.
class zinAnswer1405 : public zinAnswer {
 public:
  static constexpr std::uint16_t kClassId = 1405;
  // An empty answer whose position belongs to the tree (for reading); a
  // saved node the tree does not hold is looked for in the other trees.
  zinAnswer1405(zinInterviewTree* tree, std::vector<zinInterviewTree*> others);
  // Captures the sequence's manager: its whole state and its top position.
  zinAnswer1405(zbsStatus* status, zinAnswerItemSet& sequence);
  std::uint16_t GetTypeId() const override { return kClassId; }

  void ForgetState() override;
  // Restores the sequence's manager; 1106 when the state no longer fits.
  void Restore(zbsStatus* status, zinAnswerItemSet& sequence);
  const zinItemPosition& GetPosition() const { return m_position; }
  bool HasSavedState() const { return m_state.GetLength() != 0; }
  // The saved node is the node or lies below it (by name and copy path).
  int IsUnder(zbsStatus* status, zinInterviewNode* node) const;

  // Usable only when the saved node was found again.
  int Read(zbsStatus* status, zbsStream* stream) override;
  void Write(zbsStatus* status, zbsStream* stream) override;

 private:
  ztfMemoryStream m_state;
  zinItemPosition m_position;
  std::vector<zinInterviewTree*> m_others;
};
