// A clip descriptor: the text that names a help video and its options, and
// the paths of the clip and its still picture under the media path.
//
// A descriptor that does not start with "-" is the clip's file name alone.
// Otherwise it is a series of options, each "-", a letter (either case), one
// separator character and a value, with a space before the next option; the
// last word is the clip's file name:
//   -F                       fit the picture (no value)
//   -S 320,240               the video size
//   -M menu,label,clip,...;  a menu picture with up to three choices (label
//                            and clip pairs; further pairs are ignored); the
//                            descriptor then names no clip of its own
//   -X title[:topic]         See Also: a help title and its topic (without a
//                            topic, the clip's name)
// Other letters are skipped. Every name is a plain file name: letters,
// digits, "_", "-" and ".", never "." or "..", so that a path made from it
// stays inside the media path.
#pragma once

#include <string>
#include <string_view>

#include "foundation/status.h"

class zmvClipSpec {
 public:
  static constexpr int kDefaultWidth = 428;
  static constexpr int kDefaultHeight = 120;
  static constexpr int kMaxChoices = 3;

  // zmv::kShortDescriptor for a text of 4 characters or fewer (or none),
  // zmv::kNoPlace for an invalid descriptor or one parsed already; the
  // descriptor is then left as it was.
  ZBS_NODISCARD zbsStatus Parse(const char* text);

  bool IsParsed() const { return m_parsed; }
  const std::string& Text() const { return m_text; }
  bool Fit() const { return m_fit; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool HasSize() const { return m_width != 0 && m_height != 0; }
  const std::string& ClipName() const { return m_clip; }
  bool HasMenu() const { return !m_menu.empty(); }
  const std::string& MenuName() const { return m_menu; }
  int ChoiceCount() const { return m_choices; }
  // Choices 0 to ChoiceCount() - 1.
  const std::string& ChoiceLabel(int i) const { return m_labels[i]; }
  const std::string& ChoiceClip(int i) const { return m_choiceClips[i]; }
  bool HasSeeAlso() const { return !m_seeAlsoTitle.empty(); }
  const std::string& SeeAlsoTitle() const { return m_seeAlsoTitle; }
  const std::string& SeeAlsoTopic() const { return m_seeAlsoTopic; }
  // The name the main clip path is made of: the menu's with a menu, else
  // the clip's.
  const std::string& MainName() const { return HasMenu() ? m_menu : m_clip; }

 private:
  std::string m_text;
  bool m_parsed = false;
  bool m_fit = false;
  int m_width = kDefaultWidth;
  int m_height = kDefaultHeight;
  std::string m_clip;
  std::string m_menu;
  int m_choices = 0;
  std::string m_labels[kMaxChoices];
  std::string m_choiceClips[kMaxChoices];
  std::string m_seeAlsoTitle;
  std::string m_seeAlsoTopic;
};

// Whether the name is a plain file name (see above).
bool zmvIsPlainClipName(std::string_view name);

// The path of a clip under the media path: the folder of the name's first
// folderChars characters (6 for a descriptor's clip, 4 for a menu choice)
// and the name, each found in its folder without regard to case (as given
// when there is none). zmv::kNoPlace for a name that is not plain or a path
// that would leave the media path (a link inside it pointing out).
ZBS_NODISCARD zbsStatus zmvClipPath(const std::string& mediaPath, const std::string& name, std::size_t folderChars,
                                    std::string* path);
// The path of a file of the folder under the media path, folder and name
// found without regard to case; as zmvClipPath.
ZBS_NODISCARD zbsStatus zmvMediaFilePath(const std::string& mediaPath, const std::string& folder,
                                         const std::string& name, std::string* path);
// The still picture of a clip: the clip's path with "BMP" for its last
// three characters, found in its folder without regard to case.
std::string zmvStillPath(const std::string& clipPath);
