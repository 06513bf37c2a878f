// The filing steps' pending choice: which returns a filing run covers (the
// federal return and a state return, the federal return only, or the state
// return only), named by their form sets, and the choice in words for the
// filing dialogs.
#pragma once

#include <cstdint>
#include <string>

class zfdFormLibrary;

class ztrFilingStepRecord {
 public:
  // Choices.
  static constexpr std::uint32_t kBoth = 1;
  static constexpr std::uint32_t kFirstOnly = 2;
  static constexpr std::uint32_t kSecondOnly = 3;
  // The navigation library's label of the main return.
  static constexpr std::uint16_t kIdsMainReturnLabel = 461;

  ztrFilingStepRecord(std::uint32_t choice, const std::string& first, const std::string& second)
      : m_choice(choice), m_first(first), m_second(second) {}
  virtual ~ztrFilingStepRecord() = default;

  std::uint32_t GetChoice() const { return m_choice; }
  // The first name with the flag set, else the second.
  const std::string& GetName(bool first) const { return first ? m_first : m_second; }
  bool Equals(const ztrFilingStepRecord& other) const {
    return m_choice == other.m_choice && m_first == other.m_first && m_second == other.m_second;
  }
  // "<main label> and <state title>", "<main label> only" or "<state
  // title> only" by the choice; empty for any other choice. The state's
  // title comes from the library's form-set definition of the second name
  // (empty when the library has none; library null: the open return's).
  std::string Describe(zfdFormLibrary* library = nullptr) const;

 private:
  std::uint32_t m_choice;
  std::string m_first;
  std::string m_second;
};
