/*
 * Fills the font descriptions of a view from fixed values and a few library strings, then makes
 * real fonts from two of them. The strings are read before any description is written, so a status
 * from one of them leaves the set unchanged. The caption font is independent of the library and is
 * made wholly in its constructor.
 */
#include "interviewui/resources/ztrScreenFontSet.h"

#include <cstdlib>

#include "shell/framework/zafResString.h"
#include "toolkit/zwdShared.h"

namespace {

// The library's strings of the font set.
constexpr std::uint16_t kUnusedString = 128;
constexpr std::uint16_t kTopicFace = 131;
constexpr std::uint16_t kTopicHeight = 132;
constexpr std::uint16_t kHeadingFace = 135;

void Describe(zwdLogFont* font, const char* face, int height, LONG weight, bool underline) {
  font->Set(face, height, false);
  // Weight and underline are written after Set, so they hold whatever Set stores in those fields.
  font->lfWeight = weight;
  font->lfUnderline = underline ? 1 : 0;
}

}  // namespace

zbsStatus ztrScreenFontSet::Load(HINSTANCE module) {
  zwdResourceModuleGuard guard(module);
  zbsStatus status = 0;
  // The text is not used, but a status set here ends Load like one from the other strings.
  zafResString unused(&status, kUnusedString);
  zafResString topicFace(&status, kTopicFace);
  zafResString topicHeight(&status, kTopicHeight);
  zafResString headingFace(&status, kHeadingFace);
  if (status) return status;
  auto& f = m_logFonts;
  Describe(&f[0], "Arial", 15, 799, false);
  Describe(&f[1], "Arial", 15, 699, true);
  // The height comes from text; atoi gives 0 when it does not start with a number.
  Describe(&f[4], topicFace.GetText(), std::atoi(topicHeight.GetText()), 699, false);
  Describe(&f[5], "Arial", 19, 0, false);
  Describe(&f[2], "Arial", 19, 0, true);
  Describe(&f[3], "Arial", 15, 0, true);
  Describe(&f[6], headingFace.GetText(), 29, 699, false);
  Describe(&f[7], "Arial", 14, 699, false);
  Describe(&f[8], "Arial", 15, 399, false);
  Describe(&f[9], "Arial", 15, 699, false);
  Describe(&f[10], "Arial", 15, 399, true);
  Describe(&f[11], "Arial", 15, 699, true);
  Describe(&f[12], "Arial", 17, 699, false);
  Describe(&f[13], "Arial", 14, 699, false);
  m_fontA = f[0].CreateFont();
  m_fontB = f[4].CreateFont();
  if (!m_fontA || !m_fontB) return zbs::kRecordNotFound;
  return 0;
}

ztrScreenFont::ztrScreenFont(bool large) : m_large(large) {
  m_logFont.Set("Arial", large ? 43 : 20, false);
  m_logFont.lfWeight = FW_BOLD;
  m_logFont.lfCharSet = ANSI_CHARSET;
  m_font = m_logFont.CreateFont();
}
