// Clip descriptors and the paths of clips and stills under the media path.
#include "help/content/zmvClipSpec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "help/content/status.h"
#include "tests/support/tempdir.h"

namespace {

// For a refused descriptor the parsed text is left empty and not compared; the test checks for the
// summary of an untouched spec instead.
struct DescriptorCase {
  const char* text;
  zbsStatus status;
  // What a parsed descriptor holds: "clip|menu|width,height|fit|choices|title:topic".
  const char* parsed;
};

// Flattens a spec into one line so that a single comparison covers all its fields. The separators
// are written even around empty fields, so a spec that holds nothing gives "||428,120|||:", where
// 428,120 is the size used when no -S is given.
std::string Summary(const zmvClipSpec& spec) {
  std::string choices;
  for (int i = 0; i < spec.ChoiceCount(); ++i)
    choices += (i ? "," : "") + spec.ChoiceLabel(i) + "=" + spec.ChoiceClip(i);
  return spec.ClipName() + "|" + spec.MenuName() + "|" + std::to_string(spec.Width()) + "," +
         std::to_string(spec.Height()) + "|" + (spec.Fit() ? "F" : "") + "|" + choices + "|" + spec.SeeAlsoTitle() +
         ":" + spec.SeeAlsoTopic();
}

TEST(ClipDescriptor, ParsesOptionsAndRefusesWhatCouldLeaveTheMediaPath) {
  // A descriptor with -M fills the menu name and leaves the clip name empty. With -X, a title
  // without a colon takes the clip name as its topic, so "-X vidlib -S 320,240 tourin01.avi" gives
  // vidlib:tourin01.avi. An unknown option is skipped together with its word, as "-Q what" shows.
  const DescriptorCase cases[] = {
      {"tourin01.avi", 0, "tourin01.avi||428,120|||:"},
      {"-F tourin01.avi", 0, "tourin01.avi||428,120|F||:"},
      {"-S 320,240 tourin01.avi", 0, "tourin01.avi||320,240|||:"},
      {"-s:320,240 -f tourin01.avi", 0, "tourin01.avi||320,240|F||:"},
      {"-S 320 tourin01.avi", zmv::kNoPlace, ""},
      {"-S 320,2x0 tourin01.avi", zmv::kNoPlace, ""},
      {"-M menu01.avi,Filing,file01.avi;", 0, "|menu01.avi|428,120||Filing=file01.avi|:"},
      {"-M menu01.avi,A,a1.avi,B b,b1.avi;", 0, "|menu01.avi|428,120||A=a1.avi,B b=b1.avi|:"},
      {"-X vidlib:menu -M menu01.avi,A,a1.avi,B,b1.avi,C,c1.avi;", 0,
       "|menu01.avi|428,120||A=a1.avi,B=b1.avi,C=c1.avi|vidlib:menu"},
      // A fourth pair is ignored, not read past.
      {"-M menu01.avi,A,a1.avi,B,b1.avi,C,c1.avi,D,d1.avi;", 0, "|menu01.avi|428,120||A=a1.avi,B=b1.avi,C=c1.avi|:"},
      {"-M menu01.avi,A,a1.avi", zmv::kNoPlace, ""},
      {"-M menu01.avi,A;", zmv::kNoPlace, ""},
      {"-X vidlib:tour_topic tourin01.avi", 0, "tourin01.avi||428,120|||vidlib:tour_topic"},
      {"-X vidlib -S 320,240 tourin01.avi", 0, "tourin01.avi||320,240|||vidlib:tourin01.avi"},
      {"-X vidlib", zmv::kNoPlace, ""},
      {"-Q what tourin01.avi", 0, "tourin01.avi||428,120|||:"},
      {"a.av", zmv::kShortDescriptor, ""},
      {"", zmv::kShortDescriptor, ""},
      {nullptr, zmv::kShortDescriptor, ""},
      {"../tourin01.avi", zmv::kNoPlace, ""},
      {"tour/in01.avi", zmv::kNoPlace, ""},
      {"tour\\in01.avi", zmv::kNoPlace, ""},
      {"-S 320,240 ../../etc/passwd", zmv::kNoPlace, ""},
      {"-M ../menu.avi,A,a1.avi;", zmv::kNoPlace, ""},
      {"-M menu.avi,A,../a1.avi;", zmv::kNoPlace, ""},
      {"-S 320,240 ", zmv::kNoPlace, ""},
  };
  for (const DescriptorCase& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Each row needs a fresh spec, because one that has parsed successfully refuses another parse.
    zmvClipSpec spec;
    EXPECT_EQ(spec.Parse(c.text), c.status);
    EXPECT_EQ(spec.IsParsed(), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(Summary(spec), c.parsed);
      EXPECT_EQ(spec.Parse(c.text), zmv::kNoPlace) << "a second parse";
      EXPECT_EQ(Summary(spec), c.parsed);
    } else {
      // A failed parse keeps nothing it read on the way: "-S 320,240 ../../etc/passwd" has a valid
      // size before the bad name, yet the size is still 428,120 afterwards.
      EXPECT_EQ(Summary(spec), "||428,120|||:");
    }
  }
}

TEST(ClipPaths, JoinTheFolderAndNameUnderTheMediaPathMatchingCase) {
  testsupport::TempDir dir;
  // The folders and files below mix upper and lower case on purpose, so a path built from the name
  // as given would miss some of them on a case-sensitive file system.
  const std::string media = dir.path() + "/MEDIA";
  std::filesystem::create_directories(media + "/tourin");
  std::filesystem::create_directories(media + "/FILE");
  std::filesystem::create_directories(dir.path() + "/outside");
  std::ofstream(media + "/tourin/tourin01.avi") << "x";
  std::ofstream(media + "/tourin/tourin01.BMP") << "x";
  std::ofstream(media + "/FILE/File01.AVI") << "x";
  std::ofstream(media + "/FILE/file01.bmp") << "x";
  std::ofstream(dir.path() + "/outside/escape01.avi") << "x";
  // The link sits inside the media path but leads out of it, to a folder where escape01.avi does
  // exist. The refusal expected below is therefore due to where the link leads and not to a
  // missing file.
  ASSERT_EQ(symlink((dir.path() + "/outside").c_str(), (media + "/escape").c_str()), 0);

  struct PathCase {
    const char* name;
    // How many leading characters of the clip name make up its folder: 6 of "tourin01.avi" give
    // tourin, and 4 of "file01.avi" give file, which is matched to the FILE folder on disk.
    std::size_t folderChars;
    zbsStatus status;
    const char* path;   // under the media path
    const char* still;  // under the media path
  };
  const PathCase cases[] = {
      {"tourin01.avi", 6, 0, "/tourin/tourin01.avi", "/tourin/tourin01.BMP"},
      {"TOURIN01.AVI", 6, 0, "/tourin/tourin01.avi", "/tourin/tourin01.BMP"},
      {"file01.avi", 4, 0, "/FILE/File01.AVI", "/FILE/file01.bmp"},
      // A clip that is not there keeps its name; its still is missing too.
      {"nothere.avi", 6, 0, "/nother/nothere.avi", "/nother/nothere.BMP"},
      {"escape01.avi", 6, zmv::kNoPlace, "", ""},
      {"../tourin01.avi", 6, zmv::kNoPlace, "", ""},
      {"..", 6, zmv::kNoPlace, "", ""},
      {"a/b.avi", 6, zmv::kNoPlace, "", ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker value, so that a refused name can be shown to leave the caller's string alone.
    std::string path = "unchanged";
    EXPECT_EQ(zmvClipPath(media, c.name, c.folderChars, &path), c.status);
    if (c.status != 0) {
      EXPECT_EQ(path, "unchanged");
      continue;
    }
    EXPECT_EQ(path, media + c.path);
    // The still is looked up from the path already resolved, with its extension matched on its
    // own: File01.AVI leads to file01.bmp. When no still exists the answer ends in .BMP.
    EXPECT_EQ(zmvStillPath(path), media + c.still);
  }
  // The working directory is never changed on the way.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::string path;
  EXPECT_EQ(zmvClipPath(media, "tourin01.avi", 6, &path), 0);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

}  // namespace
