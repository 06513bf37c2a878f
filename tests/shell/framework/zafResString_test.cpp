/*
 * Checks a string that can be filled from the resource table, from plain text or from a stream,
 * and the helpers around it for menu ampersands, main window commands and the clipboard. Calls
 * report through a status, a returned code or a length, and the tests also look at the text left
 * behind after a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/zbsFile.h"
#include "foundation/zbsFileStream.h"
#include "foundation/zbsStreamReader.h"
#include "platform/winsvc/winsvc.h"
#include "shell/framework/zafResString.h"
#include "shell_fixture.h"
#include "tests/support/tempdir.h"

namespace {

TEST(ResStringTest, LoadsFromTheCurrentResourceModule) {
  TestResources res;
  zbsStatus status = 0;
  // The explicit 16-bit type selects the constructor that takes a resource id, not the one that
  // takes text.
  zafResString s(&status, std::uint16_t{9014});
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(s.GetText(), "Yes &All");
  // A load that finds nothing returns 0 and empties the string, so the earlier "Yes &All" does not
  // survive.
  EXPECT_EQ(s.LoadString(0xFFFF), 0);
  EXPECT_STREQ(s.GetText(), "");
  (void)s.LoadString(100);
  EXPECT_EQ(s.LoadString(4321), 0);  // not in the table
  EXPECT_STREQ(s.GetText(), "");
}

TEST(ResStringTest, AmpersandHelpers) {
  // A single & is dropped, a pair becomes one &, and a lone & at the end stays. In "&&&x" the
  // first two give "&" and the third is dropped before x, leaving "&x".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Yes &All", "Yes All"},
      {"A &Mixed && T&ext", "A Mixed & T&ext"},
      {"Ends &", "Ends &"},
      {"&&&x", "&x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripAmpersands(c.in), c.out) << c.in;
  zbsStatus status = 0;
  zafResString s(&status, "R&D &");
  EXPECT_EQ(DoubleAmpersands(&s), 0);
  EXPECT_STREQ(s.GetText(), "R&&D &&");
  EXPECT_EQ(StripAmpersandsInString(&s), 0);
  EXPECT_STREQ(s.GetText(), "R&D &");
}

TEST(ResStringTest, StreamFormRoundTrips) {
  const testsupport::TempDir temp;
  const std::string path = temp / "string.bin";
  // The lengths cover empty text, both sides of the one-byte limit (255 and 256) and a longer
  // text.
  for (std::size_t length : {0u, 1u, 255u, 256u, 600u}) {
    std::string text(length, 'x');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    zbsStatus status = 0;
    {
      // The stream lives in an inner block so that it is destroyed before the same file is opened
      // for reading.
      zbsOutFileStream out(&status, path.c_str(), zbsStream::kOutput | zbsStream::kBinary, zbsFile::kCreate);
      ASSERT_EQ(status, 0);
      zafResString s(&status, text.c_str());
      EXPECT_EQ(s.WriteTo(&out), 0);
    }
    zbsInFileStream in(&status, path.c_str(), zbsStream::kInput | zbsStream::kBinary);
    zbsStreamReader reader(&status, &in);
    ASSERT_EQ(status, 0);
    zafResString back;
    EXPECT_EQ(back.ReadFrom(&reader), 0) << length;
    EXPECT_EQ(std::string(back.GetText()), text);
  }
  {
    // A length that promises more than the file holds.
    zbsStatus status = 0;
    zbsOutFileStream out(&status, path.c_str(), zbsStream::kOutput | zbsStream::kBinary, zbsFile::kCreate);
    // The length says ten characters but only three follow, so ReadFrom must report the cut text.
    out.PutULong(10).PutText("abc");
  }
  zbsStatus status = 0;
  zbsInFileStream in(&status, path.c_str(), zbsStream::kInput | zbsStream::kBinary);
  zbsStreamReader reader(&status, &in);
  zafResString back;
  EXPECT_EQ(back.ReadFrom(&reader), zaf::kTextCutShort);
  std::filesystem::remove(path);
}

TEST(ResStringTest, CommandsGoToTheMainWindow) {
  afxWinApp app;
  std::vector<WPARAM> seen;
  EXPECT_FALSE(PostCommandToMainWnd(5));
  afxWnd main;
  // The window returns its LPARAM, which lets the test see that the sent value arrived and that
  // the result came back.
  main.Attach(CreateWindowObject(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COMMAND) seen.push_back(w);
    return l;
  }));
  app.m_pMainWnd = &main;
  EXPECT_EQ(GetThreadMainWnd(), main.m_hWnd);
  // The last argument lands in the high word of WPARAM: 1 * 65536 + 57664 = 123200, while 9
  // travels as LPARAM.
  EXPECT_EQ(SendCommandToMainWnd(57664, 9, 1), 9);
  // A posted command reaches the window only when the loop below dispatches it, so it is recorded
  // after the sent one.
  EXPECT_TRUE(PostCommandToMainWnd(10033));
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_EQ(seen, (std::vector<WPARAM>{(1u << 16) | 57664u, 10033u}));
  EXPECT_FALSE(GetProgramDir().empty());
  ResetWindowSystem();
}

TEST(ResStringTest, TextGoesToAndComesFromTheClipboard) {
  zbsString text;
  ASSERT_EQ(text.SetText("kept"), 0);
  // No text yet: pasting answers so and leaves the string alone.
  if (OpenClipboard(nullptr)) {
    (void)EmptyClipboard();  // start from an empty clipboard whatever ran before
    CloseClipboard();
  }
  EXPECT_EQ(PasteTextFromClipboard(&text), zaf::kClipboardEmpty);
  EXPECT_STREQ(text.GetText(), "kept");

  zbsString copied;
  ASSERT_EQ(copied.SetText("Line 7: $1,234"), 0);
  ASSERT_EQ(CopyTextToClipboard(copied), 0);
  EXPECT_EQ(PasteTextFromClipboard(&text), 0);
  EXPECT_STREQ(text.GetText(), "Line 7: $1,234");

  // A clipboard held open elsewhere is an error both ways, never success.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The test itself holds the clipboard here, and both directions must give the same error.
  EXPECT_EQ(CopyTextToClipboard(copied), zaf::kClipboardNotOpened);
  EXPECT_EQ(PasteTextFromClipboard(&text), zaf::kClipboardNotOpened);
  CloseClipboard();
}

}  // namespace
