// The system services: clipboard text, dropped files, the read-only
// registry, code libraries by name, version information, fonts, sounds,
// program starts and addresses, the PDF printer and the file dialogs.
#include "platform/winsvc/winsvc.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/winctl/winctl.h"
#include "platform/wingdi/wgfont.h"
#include "platform/winsvc/wsqtmedia.h"
#include "platform/wintest/wtFixture.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::TempDir;

// Replaces a file that is already there. Binary mode keeps the text as given, byte for byte.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A file that cannot be opened reads as an empty string, so callers check the content and not an
// error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the service tests with fixed fonts and the registered controls. Some tests change service
// settings, such as the registry file or the library directory, without putting them back;
// TearDown resets the services after them.
class Services : public wtWindowTest {
 protected:
  void SetUp() override {
    previousFonts = wgGetFontBackend();
    wgSetFontBackend(wgFixedFontBackend());
    wgInstallWindowDCs();
    wxRegisterControls();
  }
  void TearDown() override {
    wtWindowTest::TearDown();
    wsResetServices();
    wgSetFontBackend(previousFonts);
  }
  std::shared_ptr<wgFontBackend> previousFonts;
};

TEST_F(Services, ClipboardTextRoundTripsWhileOpenOnly) {
  EXPECT_FALSE(wsSetClipboardText("closed"));  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // open already
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // Contains a newline and a two-byte UTF-8 character; both must come back unchanged.
  EXPECT_TRUE(wsSetClipboardText("Line 1\nTa\xC3\xBC 2"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(2));  // bitmaps are not held
  std::string text;
  // Reading needs the clipboard open, while asking whether a format is there does not.
  EXPECT_FALSE(wsGetClipboardText(&text));
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(wsGetClipboardText(&text));
  EXPECT_EQ(text, "Line 1\nTa\xC3\xBC 2");
  EXPECT_TRUE(CloseClipboard());
  // The edits' paste reads the same store.
  std::string pasted;
  ASSERT_TRUE(wxGetClipboardText(&pasted));
  EXPECT_EQ(pasted, text);
}

TEST_F(Services, DroppedFilesReachTheAcceptingAncestorAndTheHandleEndsWithDragFinish) {
  std::vector<std::string> seen;
  POINT where{};
  BOOL inClient = FALSE;
  HDROP kept = nullptr;
  // The window procedure does what a program does with a drop: count, read the names, take the
  // point, finish. It fills the locals above, which the test checks once the message has run.
  HWND frame = CreateWindowObject(nullptr, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_DROPFILES) return DefWindowProc(h, m, w, l);
    auto drop = reinterpret_cast<HDROP>(w);
    // An index of 0xFFFFFFFF asks for the number of files.
    UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char name[8];
      // Without a buffer the call gives the name's length, terminator not counted, hence the extra
      // byte in the string and the resize after the call.
      UINT len = DragQueryFile(drop, i, nullptr, 0);
      std::string full(len + 1, '\0');
      DragQueryFile(drop, i, full.data(), len + 1);
      full.resize(len);
      // Both names are longer than seven characters, so each fills the eight bytes with seven of
      // them and the terminator.
      EXPECT_EQ(DragQueryFile(drop, i, name, sizeof name), 7u);  // cut to the buffer
      seen.push_back(full);
    }
    // The point has to be read before DragFinish, which ends the handle.
    inClient = DragQueryPoint(drop, &where);
    kept = drop;
    DragFinish(drop);
    return 0;
  });
  SetWindowPos(frame, nullptr, 100, 100, 300, 200, SWP_NOZORDER);
  ShowWindow(frame, SW_SHOW);
  // The child does not accept files itself; a drop over it goes to the ancestor that does.
  HWND child = CreateWindowObject(frame, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  SetWindowPos(child, nullptr, 10, 10, 50, 50, SWP_NOZORDER);
  ShowWindow(child, SW_SHOW);

  POINT screen{120, 125};
  ClientToScreen(frame, &screen);
  screen = POINT{120, 125};
  EXPECT_EQ(wsDropFiles({"/a/one.tax", "/b/two.tax"}, screen), nullptr);  // nobody accepts files yet
  // A refused drop must leave no handle behind.
  EXPECT_EQ(wsLiveDrops(), 0u);

  DragAcceptFiles(frame, TRUE);
  EXPECT_EQ(wsDropFiles({"/a/first return.tax", "/b/two.tax"}, screen), frame);
  // The drop waits in the queue with its handle alive until Pump lets the frame handle it.
  EXPECT_EQ(wsLiveDrops(), 1u);
  Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"/a/first return.tax", "/b/two.tax"}));
  POINT expected{120, 125};
  // Converting the screen point through the frame keeps the expectation right whatever border the
  // window has.
  ScreenToClient(frame, &expected);
  EXPECT_TRUE(inClient);
  EXPECT_EQ(where.x, expected.x);
  EXPECT_EQ(where.y, expected.y);
  EXPECT_EQ(wsLiveDrops(), 0u);
  EXPECT_EQ(DragQueryFile(kept, 0xFFFFFFFFu, nullptr, 0), 0u);  // a finished handle is refused

  DragAcceptFiles(frame, FALSE);
  EXPECT_EQ(wsDropFiles({"/a/one.tax"}, screen), nullptr);
  DestroyWindow(frame);
}

TEST_F(Services, RegistryReadsKeysPerComponentAndIsEmptyByDefault) {
  const TempDir registryDir;
  std::string dir = registryDir.path();
  // A registry file that does not exist counts as an empty registry, and a failed open leaves the
  // key null.
  wsSetRegistryFile(dir + "/missing.ini");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "Software", &key), static_cast<long>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(key, nullptr);

  // The sections name whole paths. Software and Maker have none of their own, yet both must open
  // as keys on the way to Books. The "@" entry is the key's default value.
  WriteFile(dir + "/registry.ini",
            "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Books]\n"
            "Path=/opt/books\n"
            "@=default text\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Maker\\Server]\n"
            "Name=books-server\n");
  wsSetRegistryFile(dir + "/registry.ini");
  // Component by component, as the readers open it.
  HKEY software = nullptr, maker = nullptr, books = nullptr;
  // "SOFTWARE" and "maker" differ from the file in case, which must not matter.
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE", &software), static_cast<long>(ERROR_SUCCESS));
  ASSERT_EQ(RegOpenKey(software, "maker", &maker), static_cast<long>(ERROR_SUCCESS));
  ASSERT_EQ(RegOpenKey(maker, "Books", &books), static_cast<long>(ERROR_SUCCESS));
  char value[256];
  // size goes in as the room in the buffer and comes back as the bytes used, terminator included:
  // "/opt/books" has 10 characters and gives 11. It must be set again before each read.
  DWORD size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueEx(books, "path", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            static_cast<long>(ERROR_SUCCESS));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(value, "/opt/books");
  EXPECT_EQ(size, 11u);
  size = sizeof value;
  // A null name asks for the default value.
  ASSERT_EQ(RegQueryValueEx(books, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            static_cast<long>(ERROR_SUCCESS));
  EXPECT_STREQ(value, "default text");
  // Four bytes are too few: the call fails and size tells how many are needed.
  size = 4;
  EXPECT_EQ(RegQueryValueEx(books, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            static_cast<long>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(RegQueryValueEx(books, "Nothing", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            static_cast<long>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegQueryValueEx(maker, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            static_cast<long>(ERROR_FILE_NOT_FOUND));  // values belong to their own key only
  char name[32];
  // The index counts the direct subkeys from 0 in the order of the file, and the first index past
  // the end gives ERROR_NO_MORE_ITEMS.
  EXPECT_EQ(RegEnumKey(maker, 0, name, sizeof name), static_cast<long>(ERROR_SUCCESS));
  EXPECT_STREQ(name, "Books");
  EXPECT_EQ(RegEnumKey(maker, 1, name, sizeof name), static_cast<long>(ERROR_SUCCESS));
  EXPECT_STREQ(name, "Server");
  EXPECT_EQ(RegEnumKey(maker, 2, name, sizeof name), static_cast<long>(ERROR_NO_MORE_ITEMS));
  HKEY none = nullptr;
  // The start of a key's name must not match the key.
  EXPECT_EQ(RegOpenKey(maker, "Book", &none), static_cast<long>(ERROR_FILE_NOT_FOUND));
  for (HKEY k : {books, maker, software}) EXPECT_EQ(RegCloseKey(k), static_cast<long>(ERROR_SUCCESS));
  // A closed handle is refused the second time.
  EXPECT_EQ(RegCloseKey(books), static_cast<long>(ERROR_INVALID_HANDLE));
}

TEST_F(Services, LibrariesAreBoundByFileNameFromTheLibraryDirectoryOnly) {
  std::string dir = CALVARIN_BUILD_DIR "/fixtures/libs";
  wsSetLibraryDirectory(dir);
  // The name differs in case from the file and must still find it.
  HLIBRARY lib = LoadLibrary("STANDIN.DLL");  // the file is "standin.dll"
  ASSERT_NE(lib, nullptr) << GetLastError();
  auto add = wsGetProc<int (*)(int, int)>(lib, "standin_add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(40, 2), 42);
  EXPECT_EQ(GetProcAddress(lib, "standin_missing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // The second load raises the count to two, which is why two calls of FreeLibrary succeed below
  // and the third fails.
  EXPECT_EQ(LoadLibrary((dir + "/standin.dll").c_str()), lib);  // an absolute path inside counts the same library
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_FALSE(FreeLibrary(lib));

  // The error tells the cases apart: a plain name not found in the directory, a path that is
  // relative or leads outside, and an empty name. "../libs/standin.dll" is refused for being
  // relative, although a library of that name exists.
  struct Case {
    std::string name;
    DWORD error;
  } refused[] = {
      {"libm.so.6", ERROR_MOD_NOT_FOUND},                       // on the system's search path, not here
      {"/lib/x86_64-linux-gnu/libm.so.6", ERROR_ACCESS_DENIED},  // outside the directory
      {"../libs/standin.dll", ERROR_ACCESS_DENIED},             // relative paths
      {dir + "/../libs/../standin.dll", ERROR_ACCESS_DENIED},
      {"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : refused) {
    // Cleared first, so an error left over from the case before cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(c.name.c_str()), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // A link in the directory that leads out of it is refused too.
  const TempDir linksDir;
  std::string links = linksDir.path();
  // The link's target is a real library that loaded above, so the refusal is about where the link
  // leads.
  ASSERT_EQ(symlink((dir + "/standin.dll").c_str(), (links + "/outside.dll").c_str()), 0);
  wsSetLibraryDirectory(links);
  EXPECT_EQ(LoadLibrary("outside.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(Services, VersionInformationOfAModuleGivesTheFixedFileInfo) {
  const char* path = CALVARIN_BUILD_DIR "/fixtures/res/gdi.res";
  // Starts at 1 to show that the call writes the 0.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSize(path, &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  // Elements of 64 bits give the block the alignment its structures need. The size is rounded up:
  // 900 bytes would take 113 elements, which are 904 bytes.
  std::vector<std::uint64_t> buffer((size + 7) / 8);
  ASSERT_TRUE(GetFileVersionInfo(path, 0, size, buffer.data()));
  void* value = nullptr;
  UINT length = 0;
  // The path "\\" asks for the fixed part. value points into buffer, so the buffer must stay alive
  // while fixed is used.
  ASSERT_TRUE(VerQueryValue(buffer.data(), "\\", &value, &length));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each half packs two numbers, the first in the high word: together they give version
  // 6.0.1998.12.
  EXPECT_EQ(fixed->dwFileVersionMS, (6u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (1998u << 16) | 12u);
  // One byte less than the reported size is refused.
  EXPECT_FALSE(GetFileVersionInfo(path, 0, size - 1, buffer.data()));
  EXPECT_EQ(GetFileVersionInfoSize(CALVARIN_BUILD_DIR "/fixtures/res/shell.res", nullptr), 0u);  // no version resource
  EXPECT_EQ(GetFileVersionInfoSize("/no/such/module.res", nullptr), 0u);
}

TEST_F(Services, AddedFontFilesAreEnumeratedAsTrueTypeFamilies) {
  const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
  struct stat st;
  // The font belongs to the system, so a machine without it skips the test.
  if (stat(file, &st) != 0) GTEST_SKIP() << "no DejaVu font file";
  EXPECT_EQ(AddFontResource("/no/such/font.ttf"), 0);
  ASSERT_GE(AddFontResource(file), 1);
  std::vector<std::string> names;
  // The callback's 0 ends the enumeration and becomes its result; 1 asks for the next face.
  int result = EnumFontFamilies(nullptr, "DejaVu Sans Mono",
                                [&](const ENUMLOGFONT* elf, const TEXTMETRIC*, DWORD type, LPARAM) {
                                  if (type == TRUETYPE_FONTTYPE) names.push_back(elf->elfFullName);
                                  return std::string(elf->elfFullName) == "DejaVu Sans Mono Bold" ? 0 : 1;
                                },
                                0);
  EXPECT_EQ(result, 0);  // stopped by the callback at the bold face
  EXPECT_FALSE(names.empty());
  // The callback would answer 0, so a result of 1 shows that it was not called.
  EXPECT_EQ(EnumFontFamilies(nullptr, "No Such Family", [](auto...) { return 0; }, 0), 1);
  EXPECT_TRUE(RemoveFontResource(file));
  // The file was added once, so a second removal finds nothing to remove.
  EXPECT_FALSE(RemoveFontResource(file));
}

TEST_F(Services, AnAddedFaceWinsOverTheSubstitutionTableInDrawingAndEnumeration) {
  const std::string file = CALVARIN_PROGRAM_DIR "/VOZ_B_TT.TTF";  // "Parvane" Bold
  LOGFONT lf;
  std::strcpy(lf.lfFaceName, "Parvane");
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  EXPECT_EQ(wgSubstituteFace(lf), "Liberation Sans");  // the stand-in while none is added
  // Lists the full names of the TrueType faces found under "Parvane". It is run before and after
  // the font is added, and the answers are compared.
  auto fullNames = [] {
    std::vector<std::string> names;
    (void)EnumFontFamilies(nullptr, "Parvane",
                           [&](const ENUMLOGFONT* elf, const TEXTMETRIC*, DWORD type, LPARAM) {
                             if (type == TRUETYPE_FONTTYPE) names.push_back(elf->elfFullName);
                             return 1;
                           },
                           0);
    return names;
  };
  const std::vector<std::string> before = fullNames();
  EXPECT_EQ(std::count(before.begin(), before.end(), "Parvane Bold"), 0);

  ASSERT_GE(AddFontResource(file.c_str()), 1);
  EXPECT_EQ(wgSubstituteFace(lf), "Parvane");
  EXPECT_EQ(fullNames(), (std::vector<std::string>{"Parvane Bold"}));
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  // Asks for the face the DC really uses, which could differ from the one requested in lf.
  GetTextFace(dc, sizeof face, face);
  EXPECT_STREQ(face, "Parvane");  // drawn with the added face
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);

  EXPECT_TRUE(RemoveFontResource(file.c_str()));
  // Removing the file brings the substitute back, so the choice is not held over from the earlier
  // call.
  EXPECT_EQ(wgSubstituteFace(lf), "Liberation Sans");
}

TEST_F(Services, AFileAddressOpensOnlyAPageTheProgramWroteInItsDataDirectory) {
  testsupport::TempDir data;
  testsupport::TempDir elsewhere;
  // The data directory is put back at the end of the test.
  const std::string saved = wsGetDataDirectory();
  wsSetDataDirectory(data.path());
  const std::string page = data.path() + "/Opportun.htm";
  const std::string other = data.path() + "/other.htm";
  const std::string outside = elsewhere.path() + "/Opportun.htm";
  // The temporary stream closes its file at the end of the statement, so all three exist before
  // the first check.
  for (const std::string& f : {page, other, outside}) std::ofstream(f) << "<html></html>";
  std::vector<std::string> opened;
  wsSetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_FALSE(wsOpenUrl(("file://" + page).c_str()));  // not noted yet
  EXPECT_TRUE(wsNoteWrittenPage(page.c_str()));
  // A page can be noted if it exists and lies in the data directory; this one fails the second
  // condition and the next the first.
  EXPECT_FALSE(wsNoteWrittenPage(outside.c_str()));
  EXPECT_FALSE(wsNoteWrittenPage((data.path() + "/missing.htm").c_str()));
  EXPECT_TRUE(wsOpenUrl(("file://" + page).c_str()));
  // In the right directory and present, but not noted.
  EXPECT_FALSE(wsOpenUrl(("file://" + other).c_str()));
  EXPECT_FALSE(wsOpenUrl(("file://" + outside).c_str()));
  // Begins in the data directory and climbs out of it to the outside page.
  EXPECT_FALSE(wsOpenUrl(("file://" + data.path() + "/../" + elsewhere.path() + "/Opportun.htm").c_str()));
  // A host name or a query makes the address unacceptable even though the noted page is in it.
  EXPECT_FALSE(wsOpenUrl(("file://host" + page).c_str()));
  EXPECT_FALSE(wsOpenUrl(("file://" + page + "?x=1").c_str()));
  // Of all these attempts one reached the opener.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + page);
  std::remove(page.c_str());
  // The page was noted earlier, so its existence must be checked again at the time of opening.
  EXPECT_FALSE(wsOpenUrl(("file://" + page).c_str()));  // gone
  wsSetUrlOpener(nullptr);
  wsSetDataDirectory(saved);
  std::remove(other.c_str());
  std::remove(outside.c_str());
}

// A wave: the RIFF header, a format chunk and a data chunk of four samples.
std::vector<std::uint8_t> Wave(std::uint32_t dataSize, int bits) {
  std::vector<std::uint8_t> w;
  // WAVE files store numbers with the low byte first, so 8000 goes out as 40 1F 00 00.
  auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](std::uint16_t v) {
    w.push_back(static_cast<std::uint8_t>(v));
    w.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  // The size in the RIFF header leaves out its own first 8 bytes: 48 - 8 = 40.
  put32(36 + 4);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  // Bytes per second for one channel: 8000 at 8 bits, 24000 at 24 bits.
  put32(8000 * static_cast<std::uint32_t>(bits) / 8);
  put16(static_cast<std::uint16_t>(bits / 8));
  put16(static_cast<std::uint16_t>(bits));
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  put32(dataSize);
  w.insert(w.end(), {0x80, 0x90, 0x70, 0x80});
  return w;
}

TEST_F(Services, SoundsAreCheckedAndSilentWhenHeadless) {
  std::vector<std::uint8_t> good = Wave(4, 8);
  EXPECT_TRUE(PlaySound(good.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT));
  // Counts the whole wave, headers included, and not the samples alone.
  EXPECT_EQ(wsLastSoundBytes(), good.size());
  std::vector<std::uint8_t> pastEnd = Wave(400, 8);  // the data chunk claims more than there is
  EXPECT_FALSE(PlaySound(pastEnd.data(), nullptr, SND_MEMORY));
  std::vector<std::uint8_t> oddBits = Wave(4, 24);
  EXPECT_FALSE(PlaySound(oddBits.data(), nullptr, SND_MEMORY));
  EXPECT_FALSE(PlaySound("/no/such/file.wav", nullptr, SND_FILENAME));
  // No sound with SND_PURGE is a request to stop, and that succeeds.
  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
}

// A sound is played, and the media library loaded for it, only when a
// sound server's socket is there: a server named in the environment, or
// the socket in the user's runtime folder.
TEST_F(Services, ASoundServerIsReachableOnlyThroughItsSocketOrItsName) {
  // Keeps whether the variable was set apart from its value, because an unset variable and an
  // empty one are different things to restore.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  } saved[] = {{"PULSE_SERVER", "", false}, {"PULSE_RUNTIME_PATH", "", false}, {"XDG_RUNTIME_DIR", "", false}};
  for (Saved& v : saved) {
    const char* now = getenv(v.name);
    v.set = now != nullptr;
    if (now) v.value = now;
    // Cleared so that a sound server on the machine running the test has no say in the result.
    unsetenv(v.name);
  }
  testsupport::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_FALSE(ws::SoundServerReachable()) << "an empty runtime folder";
  ASSERT_EQ(mkdir((runtime / "pulse").c_str(), 0700), 0);
  runtime.Write("pulse/native", "");
  EXPECT_FALSE(ws::SoundServerReachable()) << "a plain file is no socket";
  // bind refuses a path that already exists, so the plain file has to go first.
  std::remove((runtime / "pulse/native").c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = runtime / "pulse/native";
  // sun_path is a small fixed array; the path must fit together with the terminator that the copy
  // below includes.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The socket is bound but does not listen, so this answer cannot depend on making a connection.
  EXPECT_TRUE(ws::SoundServerReachable());
  close(fd);
  // Closing a socket leaves its file behind. With the file removed, the next check can succeed
  // through PULSE_SERVER alone.
  std::remove(socketPath.c_str());
  setenv("PULSE_SERVER", "tcp:localhost:4713", 1);
  EXPECT_TRUE(ws::SoundServerReachable());
  for (const Saved& v : saved) {
    if (v.set)
      setenv(v.name, v.value.c_str(), 1);
    else
      unsetenv(v.name);
  }
}

TEST_F(Services, ProgramsStartWithoutAShellAndAddressesOnlyByKnownSchemes) {
  std::vector<std::string> ran;
  // The runner records the arguments in place of starting a program. Its 33 counts as success,
  // since WinExec reports errors with values up to 31.
  wsSetProgramRunner([&](const std::vector<std::string>& argv) {
    ran = argv;
    return UINT{33};
  });
  // The quotes keep two words together. The semicolon and $(id) must arrive as plain arguments,
  // where a shell would have acted on them.
  EXPECT_GT(WinExec("/bin/true \"two words\" ;rm -rf x $(id)", 1), 31u);
  EXPECT_EQ(ran, (std::vector<std::string>{"/bin/true", "two words", ";rm", "-rf", "x", "$(id)"}));
  EXPECT_EQ(WinExec("CONTROL.EXE PRINTERS", 1), ERROR_FILE_NOT_FOUND);  // never looked up on a search path
  // A relative path gives a different error from a bare name that is not found.
  EXPECT_EQ(WinExec("bin/true", 1), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(WinExec("/etc/passwd", 1), ERROR_BAD_FORMAT);  // not a program

  std::vector<std::string> opened;
  wsSetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(wsOpenUrl("https://www.example.com/cv98dld?state=CA"));
  EXPECT_FALSE(wsOpenUrl("javascript:alert(1)"));
  EXPECT_FALSE(wsOpenUrl("/etc/passwd"));
  EXPECT_FALSE(wsOpenUrl("file:///usr/bin/xterm"));
  // The one accepted address arrives unchanged, query included, and the refused ones do not arrive
  // at all.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.example.com/cv98dld?state=CA"}));
  wsSetUrlOpener(nullptr);
  EXPECT_FALSE(wsOpenUrl("https://www.example.com/"));  // headless, nobody to open it
}

// A program is found on $PATH by its bare name in the first absolute folder
// that holds it as an executable file; relative and empty entries (the
// working folder) and names with a "/" are never looked up.
TEST_F(Services, AProgramIsFoundOnTheSearchPathInAbsoluteFoldersOnly) {
  const TempDir dir;
  const std::string root = dir.path();
  for (const char* folder : {"/plain", "/tool", "/exec", "/later"}) ASSERT_EQ(mkdir((root + folder).c_str(), 0700), 0);
  // The stream is closed before chmod runs. A failed ASSERT in here leaves the lambda and not the
  // test.
  auto file = [&](const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  };
  file(root + "/plain/tool", 0600);                   // not executable
  // A folder also has its execute bit set, so the search must look at the type as well as the
  // mode.
  ASSERT_EQ(mkdir((root + "/tool/tool").c_str(), 0700), 0);  // a folder
  file(root + "/exec/tool", 0700);
  file(root + "/later/tool", 0700);
  const std::string previous = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  struct Case {
    std::string path;
    const char* name;
    std::string found;
  };
  // The first case must pass over the plain file and the folder and stop at /exec, before /later.
  // In the second, "exec" would lead to a real tool from the working folder, so finding /later
  // shows that it was skipped. An empty result means not found.
  const Case cases[] = {
      {root + "/plain:" + root + "/tool:" + root + "/exec:" + root + "/later", "tool", root + "/exec/tool"},
      {"::.:exec:" + root + "/later", "tool", root + "/later/tool"},  // relative entries skipped
      {root + "/plain", "tool", ""},
      {root, "exec/tool", ""},
      {root + "/exec", "", ""},
  };
  const std::string working = std::filesystem::current_path().string();
  // Makes the relative entries above point at folders that do exist; otherwise skipping them would
  // prove nothing.
  std::filesystem::current_path(root);
  for (const Case& c : cases) {
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(wsFindProgramOnPath(c.name), c.found) << c.path << " " << c.name;
  }
  std::filesystem::current_path(working);
  setenv("PATH", previous.c_str(), 1);
}

// Counts the pages of a PDF file and collects their media boxes.
std::vector<std::string> PdfPages(const std::string& pdf) {
  std::vector<std::string> boxes;
  // [^s] keeps the page tree's /Pages entry from counting as a page. The lazy middle part runs
  // across line breaks to the nearest MediaBox, so the page's dictionary has to be readable as
  // plain text in the file.
  std::regex page(R"(/Type\s*/Page[^s][\s\S]*?/MediaBox\s*\[([^\]]*)\])");
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), page); it != std::sregex_iterator(); ++it) {
    std::string box = (*it)[1];
    // Brings a box into one spelling for comparison: runs of space become one, the ends are
    // trimmed and zero decimals dropped, so " 0 0 612.00  792.0 " becomes "0 0 612 792".
    box = std::regex_replace(box, std::regex(R"(\s+)"), " ");
    box = std::regex_replace(box, std::regex(R"(^ | $)"), "");
    box = std::regex_replace(box, std::regex(R"(\.0+( |$))"), "$1");
    boxes.push_back(box);
  }
  return boxes;
}

TEST_F(Services, APrinterDCWritesItsPagesToAPdfFile) {
  const TempDir printDir;
  std::string dir = printDir.path();
  DEVMODE dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY;
  // At 72 dpi a dot is a point, so the device sizes below are the same numbers as the boxes in the
  // file.
  dm.dmPrintQuality = 72;
  EXPECT_EQ(CreateDC(wsPdfDriverName, "Some Other Printer", nullptr, &dm), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  HDC dc = CreateDC(wsPdfDriverName, wsPdfPrinterName, "PDF:", &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(wsIsPrinterDC(dc));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 72);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 612);   // 8.5 inches
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 792);  // 11 inches
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 612);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_BANDING, 0);
  // By default these escapes are offered, and the code asked about in the next query is unknown
  // and gives 0.
  for (int esc : {NEXTBAND, BANDINFO, DRAWPATTERNRECT, QUERYESCSUPPORT})
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof esc, &esc, 0, nullptr), 1) << esc;
  int other = 4096;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof other, &other, 0, nullptr), 0);

  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  std::string output = dir + "/return.pdf";
  DOCINFO info;
  info.lpszDocName = "1998 Return";
  // An output name decides where the file goes, in place of the print directory.
  info.lpszOutput = output.c_str();
  info.lpszDatatype = "TAX";
  EXPECT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  RECT band;
  // Without banding the first band is the whole page and the second is empty, which ends the page
  // for a program that prints in bands.
  EXPECT_EQ(ExtEscape(dc, NEXTBAND, 0, nullptr, sizeof band, &band), 1);
  EXPECT_EQ(band.right, 612);
  EXPECT_EQ(band.bottom, 792);
  EXPECT_EQ(ExtEscape(dc, NEXTBAND, 0, nullptr, sizeof band, &band), 1);
  EXPECT_TRUE(IsRectEmpty(&band));  // one band per page
  EXPECT_TRUE(PatBlt(dc, 0, 0, 72, 72, BLACKNESS));
  DRAWPATRECT rule;
  // A rule 200 wide and 2 high at (100, 100); with this style and pattern it comes out as the mid
  // grey read at (150, 100).
  rule.ptPosition = POINT{100, 100};
  rule.ptSize = POINT{200, 2};
  rule.wStyle = 2;
  rule.wPattern = 50;
  EXPECT_EQ(ExtEscape(dc, DRAWPATTERNRECT, sizeof rule, &rule, 0, nullptr), 1);
  // One pixel inside the black square, one in the rule and one on blank paper. They are read
  // before EndPage, while this page is the current one.
  EXPECT_EQ(GetPixel(dc, 10, 10), 0x000000u);
  EXPECT_EQ(GetPixel(dc, 150, 100), 0x808080u);
  EXPECT_EQ(GetPixel(dc, 500, 500), 0xFFFFFFu);
  ASSERT_EQ(EndPage(dc), 1);
  // The second page in landscape: a reset applies from the next page on.
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  // The flags from the first setup still stand, so orientation, paper and resolution are all
  // passed again.
  ASSERT_EQ(ResetDC(dc, &dm), dc);
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 792);
  // This point was black on the first page.
  EXPECT_EQ(GetPixel(dc, 10, 10), 0xFFFFFFu);  // a fresh page
  ASSERT_EQ(EndPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);
  EXPECT_EQ(wsLastPrintedFile(dc), output);

  std::string pdf = ReadFile(output);
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], "0 0 612 792");
  // Width and height change places for the landscape page.
  EXPECT_EQ(pages[1], "0 0 792 612");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Services, TheAbortProcedureEndsADocumentWithoutAFile) {
  const TempDir abortDir;
  std::string dir = abortDir.path();
  wsSetPrintDirectory(dir);
  DEVMODE dm;
  dm.dmFields = DM_PRINTQUALITY;
  dm.dmPrintQuality = 36;
  HDC dc = CreateDC(nullptr, wsPdfPrinterName, nullptr, &dm);
  ASSERT_NE(dc, nullptr);
  int calls = 0;
  // Lets the document go on at the first call and stops it from the second on. EndPage reports the
  // abort, so the second call has come by then.
  SetAbortProc(dc, [&](HDC, int) { return ++calls < 2 ? TRUE : FALSE; });
  DOCINFO info;
  info.lpszDocName = "Return/../../x*";  // the name cannot leave the print directory
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), SP_APPABORT);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // the document is gone
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  // An aborted document leaves no file name to report.
  EXPECT_EQ(wsLastPrintedFile(dc), "");
  // Without an abort procedure, a document lands in the print directory.
  SetAbortProc(dc, nullptr);
  ASSERT_GT(StartDoc(dc, &info), 0);
  ASSERT_EQ(StartPage(dc), 1);
  ASSERT_EQ(EndDoc(dc), 1);  // ends the open page too
  // The last part of the name is "x*"; the star becomes an underscore and .pdf is added.
  EXPECT_EQ(wsLastPrintedFile(dc), dir + "/x_.pdf");
  EXPECT_EQ(PdfPages(ReadFile(wsLastPrintedFile(dc))).size(), 1u);
  // Deleting a DC with an open document drops it.
  ASSERT_GT(StartDoc(dc, &info), 0);
  EXPECT_TRUE(DeleteDC(dc));
  // The handle is no longer known as a printer's after DeleteDC.
  EXPECT_FALSE(wsIsPrinterDC(dc));
}

TEST_F(Services, TheSpoolerDescribesThePdfPrinter) {
  HANDLE_PRINTER printer = nullptr;
  EXPECT_FALSE(OpenPrinter("Nobody", &printer, nullptr));
  ASSERT_TRUE(OpenPrinter(wsPdfPrinterName, &printer, nullptr));
  DWORD needed = 0;
  // The first call passes no buffer: it fails, but sets needed to the size for the second.
  EXPECT_FALSE(GetPrinter(printer, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // 64-bit elements again, for alignment, with the size rounded up.
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  ASSERT_TRUE(GetPrinter(printer, 2, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2*>(buffer.data());
  EXPECT_STREQ(info->pPrinterName, wsPdfPrinterName);
  EXPECT_STREQ(info->pDriverName, wsPdfDriverName);
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_TRUE(info->pDevMode->dmFields & DM_ORIENTATION);
  // Without buffers and with a mode of 0 the call answers with the size of the settings block.
  EXPECT_EQ(DocumentProperties(nullptr, printer, wsPdfPrinterName, nullptr, nullptr, 0),
            static_cast<long>(sizeof(DEVMODE)));
  DEVMODE in, out;
  // Orientation is the one field flagged, yet the result below also carries the printer's name, so
  // the call completes the settings from the printer's own.
  in.dmFields = DM_ORIENTATION;
  in.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(DocumentProperties(nullptr, printer, wsPdfPrinterName, &out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), 1);
  EXPECT_EQ(out.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_STREQ(out.dmDeviceName, wsPdfPrinterName);
  EXPECT_TRUE(ClosePrinter(printer));
  // The handle ended with the first close.
  EXPECT_FALSE(ClosePrinter(printer));
}

// ---- File dialogs ---------------------------------------------------------

class FileDialogs : public Services {
 protected:
  // Fills the folder with three returns, one of them capitalised, a text file and a subfolder. The
  // tests count on three entries under the *.tax filter and on "older" as the one subfolder, so
  // adding a file here changes their numbers.
  void SetUp() override {
    Services::SetUp();
    dir = temp.path();
    for (const char* name : {"alpha.tax", "Beta.tax", "gamma.tax", "notes.txt"}) WriteFile(dir + "/" + name, "x");
    ASSERT_EQ(mkdir((dir + "/older").c_str(), 0700), 0);
  }
  TempDir temp;
  std::string dir;
};

TEST_F(FileDialogs, TheSaveHookSeesTheNameFieldAndMayKeepTheDialogOpen) {
  std::vector<std::string> typed;
  int refusals = 1;
  char file[512] = "";
  OPENFILENAME ofn;
  // The filter is a run of pairs, a label and its pattern, each ended by a null character. The
  // literal's own terminator adds the empty string that closes the list.
  ofn.lpstrFilter = "Tax returns (*.tax)\0*.tax\0All files\0*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.lpstrDefExt = "tax";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  bool sawInit = false;
  // The hook gets messages from the dialog. The initial one carries the address of ofn in lParam,
  // and a nonzero answer to IDOK keeps the dialog from closing.
  ofn.lpfnHook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> UINT_PTR {
    if (message == WM_INITDIALOG) sawInit = reinterpret_cast<OPENFILENAME*>(lParam) == &ofn;
    if (message == WM_COMMAND && wParam == IDOK) {
      char text[1024];
      GetDlgItemText(dialog, edt1, text, sizeof text);
      typed.push_back(text);
      if (refusals > 0) {
        --refusals;
        return 1;  // the name is refused: the dialog stays open
      }
    }
    return 0;
  };
  int round = 0;
  // The answer runs again while the dialog stays open: "bad name" is refused by the hook, and the
  // second round types the name that is accepted.
  responder.AnswerWith(wsSaveDialogLoopId, [&](HWND dialog) {
    // The file list shows the returns of the folder, the folder list its folders.
    EXPECT_EQ(SendDlgItemMessage(dialog, lst1, LB_GETCOUNT, 0, 0), 3);
    EXPECT_NE(SendDlgItemMessage(dialog, lst2, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>("older/")), LB_ERR);
    SetDlgItemText(dialog, edt1, round++ == 0 ? "bad name" : "Smith 1998");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_TRUE(GetSaveFileName(&ofn));
  EXPECT_TRUE(sawInit);
  EXPECT_EQ(typed, (std::vector<std::string>{"bad name", "Smith 1998"}));
  EXPECT_EQ(std::string(file), dir + "/Smith 1998.tax");  // with the default extension
  // Both offsets are indexes into the returned path, to the file name and to the first letter
  // after the dot.
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "Smith 1998.tax");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "tax");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, cwd);  // OFN_NOCHANGEDIR
}

TEST_F(FileDialogs, ReplacingAFileAsksFirstAndCancelIsNoError) {
  char file[512] = "";
  // The buffer's content on entry is the name the dialog starts with.
  std::snprintf(file, sizeof file, "%s/alpha.tax", dir.c_str());
  OPENFILENAME ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  // The answers follow the course of the dialog: OK on an existing file brings up the question, No
  // returns to the dialog, and Cancel ends it.
  responder.Answer(wsSaveDialogLoopId, IDOK);   // the initial name, already there
  responder.Answer(wxMessageBoxLoopId, IDNO);   // do not replace it
  responder.Answer(wsSaveDialogLoopId, IDCANCEL);
  EXPECT_FALSE(GetSaveFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // Checked first, because the next line reads the second entry, the answer to the message box.
  ASSERT_GE(responder.Log().size(), 3u);
  EXPECT_EQ(responder.Log()[1], "dialog " + std::to_string(wxMessageBoxLoopId) + ": control " + std::to_string(IDNO));
}

TEST_F(FileDialogs, MultipleSelectionGivesTheFolderAndEachName) {
  char file[512] = "";
  OPENFILENAME ofn;
  ofn.lpstrFilter = "Tax returns\0*.TAX\0\0";  // patterns match without regard to case
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  std::string joined;
  ofn.lpfnHook = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> UINT_PTR {
    // For a control's notification the low word of wParam is the control and the high word is what
    // happened.
    if (message == WM_COMMAND && LOWORD(wParam) == lst1 && HIWORD(wParam) == LBN_SELCHANGE) {
      // What a list hook sees: the selection, after the list changed it.
      joined.clear();
      LRESULT n = SendDlgItemMessage(dialog, lst1, LB_GETSELCOUNT, 0, 0);
      // The list answers a negative number on an error, which would make a huge size; it is raised
      // to 0.
      std::vector<int> items(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
      SendDlgItemMessage(dialog, lst1, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
      for (int i : items) {
        char text[64];
        SendDlgItemMessage(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        joined += (joined.empty() ? "" : " ") + std::string(text);
      }
    }
    return 0;
  };
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, lst1);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);  // alpha.tax, Beta.tax, gamma.tax
    // The item rectangles are in the list's own coordinates, which the mouse messages use too, so
    // the clicks need no conversion.
    RECT first, third;
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    // A click, then a Ctrl+click: two files chosen with the mouse.
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(first.left + 2, first.top + 1));
    SendMessage(list, WM_LBUTTONUP, 0, MAKELPARAM(first.left + 2, first.top + 1));
    SendMessage(list, WM_LBUTTONDOWN, MK_CONTROL, MAKELPARAM(third.left + 2, third.top + 1));
    SendMessage(list, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(third.left + 2, third.top + 1));
    // The name field shows the chosen names with a space between them, leaving out Beta.tax in the
    // middle.
    EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog, edt1)), "alpha.tax gamma.tax");
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(joined, "alpha.tax gamma.tax");
  std::vector<std::string> parts;
  // The result is the folder and then the names, each with its terminator, closed by an empty
  // string on which the loop ends.
  for (const char* p = file; *p; p += std::strlen(p) + 1) parts.push_back(p);
  EXPECT_EQ(parts, (std::vector<std::string>{dir, "alpha.tax", "gamma.tax"}));
  // The first name begins after the folder and its terminator.
  EXPECT_EQ(ofn.nFileOffset, dir.size() + 1);

  // The same choice into a buffer too small for it.
  char small[16] = "";
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // When the buffer is too small, its first two bytes receive the size needed, low byte first. The
  // casts keep a byte above 127 from turning negative.
  std::size_t needed = static_cast<unsigned char>(small[0]) | static_cast<unsigned char>(small[1]) << 8;
  // The folder and its terminator, "alpha.tax" and "gamma.tax" with 10 each, and the closing null
  // character.
  EXPECT_EQ(needed, dir.size() + 1 + 10 + 10 + 1);
}

TEST_F(FileDialogs, OpenRefusesAMissingFileAndReportsBadArguments) {
  char file[512] = "";
  OPENFILENAME ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  int rounds = 0;
  // The first name does not exist: a message box says so, the dialog stays and this runs again
  // with a name that is there.
  responder.AnswerWith(wsOpenDialogLoopId, [&](HWND dialog) {
    SetDlgItemText(dialog, edt1, rounds++ == 0 ? "missing.tax" : "NOTES.TXT");  // found in its own case
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  responder.Answer(wxMessageBoxLoopId, IDOK);
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(rounds, 2);
  EXPECT_EQ(std::string(file), dir + "/notes.txt");

  // The flag announces a hook but none is given, which is reported as an error of its own.
  OPENFILENAME hookless;
  hookless.lpstrFile = file;
  hookless.nMaxFile = sizeof file;
  hookless.Flags = OFN_ENABLEHOOK;
  EXPECT_FALSE(GetOpenFileName(&hookless));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
}

TEST_F(FileDialogs, TheFolderDialogWalksTheFoldersAndTakesOnlyAFolderThatExists) {
  char folder[512] = "";
  std::snprintf(folder, sizeof folder, "%s", dir.c_str());
  BROWSEFOLDER bf;
  bf.lpszTitle = "Where are the media?";
  bf.pszPath = folder;
  bf.nMaxPath = sizeof folder;
  // Each round is one sight of a folder dialog: walk in, type a path that
  // names no folder (said so, the dialog stays), go back up by a typed
  // relative path; then Cancel; then a choice too long for the buffer.
  int round = 0;
  // round counts across three calls of GetFolderName: 0 and 1 belong to the first, 2 is the
  // cancelled second, and from 3 on the path is too long for the small buffer.
  responder.AnswerWith(wsFolderDialogLoopId, [&](HWND dialog) {
    switch (round++) {
      case 0: {
        EXPECT_EQ(GetWindowTextString(dialog), "Where are the media?");
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog, edt1)), dir);
        HWND list = GetDlgItem(dialog, lst2);
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);  // "..", "older/": no files
        // Entry 1 is "older/"; the double click that follows acts on the selected entry and walks
        // into it.
        SendMessage(list, LB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(lst2, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(GetWindowTextString(GetDlgItem(dialog, edt1)), dir + "/older");
        // Taken from the folder now shown, dir/older, which has no such subfolder.
        SetDlgItemText(dialog, edt1, "missing");
        break;
      }
      // Relative to dir/older as well, so this leads back to dir, the result the first call
      // returns.
      case 1: SetDlgItemText(dialog, edt1, ".."); break;
      case 2: SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); return;
      default: SetDlgItemText(dialog, edt1, dir.c_str()); break;
    }
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  responder.Answer(wxMessageBoxLoopId, IDOK);
  ASSERT_TRUE(GetFolderName(&bf));
  // Two rounds show that the dialog stayed open once, after the wrong path.
  EXPECT_EQ(round, 2);
  EXPECT_EQ(std::string(folder), dir);

  EXPECT_FALSE(GetFolderName(&bf));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // A cancelled dialog leaves the caller's path as it was.
  EXPECT_EQ(std::string(folder), dir);

  // Room for three characters and the terminator, less than the path of the temporary folder
  // needs.
  char small[4] = "/";
  bf.pszPath = small;
  bf.nMaxPath = sizeof small;
  EXPECT_FALSE(GetFolderName(&bf));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

}  // namespace
