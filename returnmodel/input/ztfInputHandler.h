// Keystroke-level field input: the handlers that judge every character,
// paste and deletion typed into a field before the edit control shows it,
// and turn the final text into a value cell on commit.
//
// A handler never changes the text: it answers a ztfEditAction that tells the
// control which range to replace by which text, whether to beep and where to
// put the caret. Three handlers exist: numbers (value types 10-20), masked
// texts (dates, identification numbers, ZIP codes, telephone numbers, years:
// types 4, 5, 6, 8, 9, 21) and free texts restricted by character classes
// (type 7). ztfInputHandlerTable holds the option tables they read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"
#include "formlib/zfdValueCell.h"
#include "returnmodel/base/status.h"

class ztfFieldEditContext;
class ztfInputHandlerTable;

namespace ztf {
// Statuses of field input.

// Validation results.
inline constexpr int kInputAccepted = 0;
inline constexpr int kInputTooLarge = 1;
inline constexpr int kInputBelowMinimum = 3;
inline constexpr int kInputAboveMaximum = 4;
inline constexpr int kInputIncomplete = 5;
inline constexpr int kInputNotAValue = 6;
inline constexpr int kInputBadSsn = 7;
inline constexpr int kInputBadEin = 8;
inline constexpr int kInputCharNotAllowed = 9;
inline constexpr int kInputTooLong = 10;
// A ZIP code box holds a text that is not five digits or ZIP+4: the text is
// stored as typed (a foreign postal code stays) and the user is told.
inline constexpr int kInputNotZipCode = 11;

// Delete keys of OnDelete.
inline constexpr int kKeyDelete = 0;
inline constexpr int kKeyBackspace = 1;

// Handler kinds answered by ztfInputHandlerTable::GetHandlerKind.
inline constexpr int kMaskedHandler = 0;
inline constexpr int kNumericHandler = 1;
inline constexpr int kCharClassHandler = 2;
inline constexpr int kNoHandler = 3;

// Mask kinds.
inline constexpr int kMaskOther = 0;
inline constexpr int kMaskDate = 1;
inline constexpr int kMaskSsn = 2;
inline constexpr int kMaskEin = 3;
}  // namespace ztf

// 1 when a field of the type and subkind also accepts text that does not
// follow its input mask (such as a word in place of a date).
int zfdAcceptsFreeText(int type, int subkind);

// The entry rule of a text field that takes a US ZIP code: digits and the
// hyphen are the only characters it can hold, and a complete code is five
// digits or ZIP+4 (five digits, a hyphen and four digits), nothing around
// them.
bool ztfZipCodeAllowsChar(char c);
bool ztfIsZipCode(const zbsString& text);

// Whether a validation result stored the text: accepted, incomplete for its
// mask, or kept but not a ZIP code.
inline bool ztfInputStoresText(int result) {
  return result == ztf::kInputAccepted || result == ztf::kInputIncomplete || result == ztf::kInputNotZipCode;
}

// Releases and frees a cell from the cell pool.
struct ztfCellDeleter {
  void operator()(zfdValueCell* cell) const;
};
using ztfCellPtr = std::unique_ptr<zfdValueCell, ztfCellDeleter>;

// The answer to one keystroke.
class ztfEditAction {
 public:
  std::uint16_t reject = 0;    // 1: beep
  std::uint16_t apply = 0;     // 1: replace [start, end) by the replacement
  std::uint16_t caretSet = 0;  // 1: caret holds the position after the edit
  std::uint16_t start = 0;
  std::uint16_t end = 0;
  std::uint16_t caret = 0;
  zbsString replacement;

  void SetSelection(std::uint32_t first, std::uint32_t last);
  void SetCaret(std::uint32_t position);
  void Reset(std::uint16_t rejectValue);
  // 1 when applying the action changes the text.
  bool ChangesText() const { return apply != 0 && (start != end || replacement.GetLength() != 0); }
};

// The entry restriction of a field: maximum length (0 none), kind and the
// characters it lists.
class ztfEntryRestriction {
 public:
  std::uint16_t maxLength = 0;
  std::uint16_t kind = 3;
  zbsString allowed;

  // Kind 0 letters, space and the listed characters; 1 digits and the listed
  // ones; 2 letters, digits, space and the listed ones; 3 only the listed ones
  // (any character when none are listed); other kinds everything.
  bool AllowsChar(char c) const;
  bool Fits(const zbsString& text) const { return maxLength == 0 || text.GetLength() <= maxLength; }
};

class ztfFieldInputHandler : public zbsObject {
 public:
  explicit ztfFieldInputHandler(ztfFieldEditContext* context) : m_context(context) {}

  // Takes the handler's options for the context's type and subkind.
  ZBS_NODISCARD virtual zbsStatus Init(const ztfInputHandlerTable& table) = 0;
  // The text to edit for the field's current cell (none: empty); changed is
  // set to 1 when the text had to be altered to be edited.
  ZBS_NODISCARD virtual zbsStatus LoadText(const zfdValueCell* cell, zbsString& text, int* changed);
  // Parses and checks the final text: *result is a validation result, *cell
  // the new cell or null.
  ZBS_NODISCARD virtual zbsStatus Validate(const zbsString& text, int* result, ztfCellPtr* cell);
  ZBS_NODISCARD virtual zbsStatus TruncateTo(std::uint32_t length, const zbsString& text, ztfEditAction& action);
  ZBS_NODISCARD virtual zbsStatus OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                         ztfEditAction& action) = 0;
  ZBS_NODISCARD virtual zbsStatus OnReplace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                            const zbsString& newText, ztfEditAction& action) = 0;
  // key 0 Delete, 1 Backspace.
  ZBS_NODISCARD virtual zbsStatus OnDelete(const zbsString& text, std::uint32_t start, std::uint32_t end, int key,
                                           ztfEditAction& action);

  void SetContext(ztfFieldEditContext* context) { m_context = context; }

 protected:
  // Formats a cell for editing (style 1, kind by type and subkind).
  ZBS_NODISCARD zbsStatus FormatForEdit(const zfdValueCell* cell, std::string& out) const;
  // The typing mode of the context is overwrite.
  bool Overwrite() const;
  // The context's effective maximum length.
  bool HasLimit() const;
  std::uint32_t GetLimit() const;
  // 1 when the context has a limit, the text is within it and the edit's
  // result would exceed it.
  bool EditExceedsLimit(std::uint32_t length, std::uint32_t start, std::uint32_t end,
                        std::uint32_t added) const;

  ztfFieldEditContext* m_context;
};

class ztfNumericInputHandler : public ztfFieldInputHandler {
 public:
  using ztfFieldInputHandler::ztfFieldInputHandler;
  ZBS_NODISCARD zbsStatus Init(const ztfInputHandlerTable& table) override;
  ZBS_NODISCARD zbsStatus LoadText(const zfdValueCell* cell, zbsString& text, int* changed) override;
  ZBS_NODISCARD zbsStatus Validate(const zbsString& text, int* result, ztfCellPtr* cell) override;
  ZBS_NODISCARD zbsStatus OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                 ztfEditAction& action) override;
  ZBS_NODISCARD zbsStatus OnReplace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                    const zbsString& newText, ztfEditAction& action) override;

  bool CommasAllowed() const { return m_commas; }
  bool PointAllowed() const { return m_point; }

 private:
  bool m_commas = false;
  bool m_point = false;
  std::uint16_t m_places = 0;
};

class ztfCharClassInputHandler : public ztfFieldInputHandler {
 public:
  using ztfFieldInputHandler::ztfFieldInputHandler;
  ZBS_NODISCARD zbsStatus Init(const ztfInputHandlerTable& table) override;
  ZBS_NODISCARD zbsStatus LoadText(const zfdValueCell* cell, zbsString& text, int* changed) override;
  ZBS_NODISCARD zbsStatus Validate(const zbsString& text, int* result, ztfCellPtr* cell) override;
  ZBS_NODISCARD zbsStatus OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                 ztfEditAction& action) override;
  ZBS_NODISCARD zbsStatus OnReplace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                    const zbsString& newText, ztfEditAction& action) override;

  // Whether the character class and the context's restriction allow c,
  // and, in a ZIP code box, whether c can be part of a ZIP code.
  bool Allows(char c) const;

 private:
  // The class and restriction test alone: loading a stored text keeps
  // what the ZIP code rule would refuse (an older foreign postal code).
  bool AllowsByClass(char c) const;
  // Result kInputNotZipCode for an accepted text of a ZIP code box that is
  // not a ZIP code.
  void ApplyZipCodeRule(const zbsString& text, int* result) const;

  bool m_upperConvert = false;
  bool m_upper = false;
  bool m_lower = false;
  bool m_space = false;
  bool m_other = false;
  bool m_digits = false;
};

class ztfMaskedInputHandler : public ztfFieldInputHandler {
 public:
  using ztfFieldInputHandler::ztfFieldInputHandler;
  ZBS_NODISCARD zbsStatus Init(const ztfInputHandlerTable& table) override;
  ZBS_NODISCARD zbsStatus LoadText(const zfdValueCell* cell, zbsString& text, int* changed) override;
  ZBS_NODISCARD zbsStatus Validate(const zbsString& text, int* result, ztfCellPtr* cell) override;
  ZBS_NODISCARD zbsStatus OnChar(const zbsString& text, std::uint32_t start, std::uint32_t end, char c,
                                 ztfEditAction& action) override;
  ZBS_NODISCARD zbsStatus OnReplace(const zbsString& text, std::uint32_t start, std::uint32_t end,
                                    const zbsString& newText, ztfEditAction& action) override;
  ZBS_NODISCARD zbsStatus OnDelete(const zbsString& text, std::uint32_t start, std::uint32_t end, int key,
                                   ztfEditAction& action) override;

  // The result of laying a text out in the mask.
  struct MaskResult {
    std::string text;
    std::uint32_t caret = 0;
    bool changed = false;
    bool dropped = false;
  };
  MaskResult ApplyMask(const std::string& text, std::uint32_t caret, bool quiet) const;
  // 1 when the text cannot be completed into an entry of the mask.
  bool Deviates(const std::string& text) const;

  const std::string& GetMask() const { return m_mask; }
  const std::string& GetLiterals() const { return m_literals; }
  int GetFreeText() const { return m_freeText; }
  int GetMaskKind() const { return m_maskKind; }

 private:
  bool IsLiteral(char c) const;
  // Whether the text is the free word the field accepts beside its mask.
  bool IsFreeText(const std::string& text) const;
  bool MaskingApplies(const std::string& text) const;
  ZBS_NODISCARD zbsStatus ApplyEdit(const std::string& text, std::uint32_t start, std::uint32_t end,
                                    const std::string& inserted, bool quiet, ztfEditAction& action);

  std::string m_mask;
  std::string m_literals;
  std::uint16_t m_freeText = 0;
  std::uint16_t m_maskKind = 0;
};

// The handler and option tables.
class ztfInputHandlerTable {
 public:
  struct NumericOptions {
    std::uint8_t type, subkind, commas, point, places;
  };
  struct CharClassOptions {
    std::uint8_t subkind, upperConvert, upper, lower, space, other, digits;
  };
  struct MaskRow {
    std::uint8_t type, subkind;
    const char* mask;
    const char* literals;
    std::uint8_t kind;
  };

  static const ztfInputHandlerTable& Get();

  // ztf::kMaskedHandler, kNumericHandler, kCharClassHandler or kNoHandler.
  int GetHandlerKind(int type) const;
  // Null when the pair has no row.
  const NumericOptions* FindNumeric(int type, int subkind) const;
  const CharClassOptions* FindCharClass(int subkind) const;
  const MaskRow* FindMask(int type, int subkind) const;
};
