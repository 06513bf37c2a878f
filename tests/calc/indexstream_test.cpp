// The form-set index stream: its text as worked out by hand, one write per
// library stamp, and tables built from the library whenever the file cannot
// be used.
#include "calc/zCalcFormSetIndexStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "formlib/zfdFormDef.h"
#include "formlib/zfdFormLibrary.h"
#include "returnmodel/io/ztfNameTable.h"
#include "tests/support/library_return.h"

namespace {

namespace fs = std::filesystem;

// Fixture that opens a return on the library model and points both tests at formsets.idx in that
// return's folder. One test has the stream write the file and reads the raw text back with Text();
// the other plants text with Put() and checks what the stream reads from it.
class IndexStreamTest : public LibraryReturnTest {
 protected:
  void SetUp() override { OpenReturn(MODEL_FORMS_LIBRARY, "indexstream", true); }
  zfdFormLibrary* Library() { return engine->GetFormLibrary(); }
  std::string Path() { return (folder / "formsets.idx").string(); }
  std::string Text() {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Binary mode keeps each newline a single byte, so the length on the first line matches the
  // bytes on disk; truncation drops what the previous case left.
  void Put(const std::string& text) {
    std::ofstream out(Path(), std::ios::binary | std::ios::trunc);
    out << text;
  }
};

TEST_F(IndexStreamTest, FileHoldsEachDefinitionsTableOncePerStamp) {
  zCalcFormSetIndexStream stream(Path());
  bool written = false;
  ASSERT_EQ(stream.Write(1234, Library(), &written), 0);
  EXPECT_TRUE(written);
  std::string content = "1234 [CheckSum]\n" + std::to_string(Library()->GetFormSetCount()) + " [FormSet Count]\n";
  for (std::uint16_t i = 0; i < Library()->GetFormSetCount(); ++i) {
    zbsStatus st = 0;
    // A table built straight from the definition supplies the expected entries, in index order.
    ztfNameTable table(&st, Library()->GetFormSet(i));
    ASSERT_EQ(st, 0);
    content += std::string(Library()->GetFormSet(i)->GetName()) + "\n2 [Version]\n" +
               std::to_string(table.GetCount()) + "\n";
    for (std::uint16_t e = 0; e < table.GetCount(); ++e) {
      content += std::string(table.GetAt(e).name.GetText()) + "\n" + std::to_string(table.GetAt(e).number) + "\n";
    }
  }
  // The first line counts only the bytes after its own newline.
  EXPECT_EQ(Text(), std::to_string(content.size()) + "\n" + content);

  // A matching stamp still returns 0, so only the flag shows that nothing was written.
  ASSERT_EQ(stream.Write(1234, Library(), &written), 0);
  EXPECT_FALSE(written);
  // A lower stamp also causes a rewrite: the stamps are compared for being different, not for
  // being newer.
  ASSERT_EQ(stream.Write(99, Library(), &written), 0);
  EXPECT_TRUE(written);
}

TEST_F(IndexStreamTest, TablesComeFromTheFileOrAreBuiltWhenItCannotBeUsed) {
  zfdFormDefSet* fed = Library()->FindForm("FED");
  ASSERT_NE(fed, nullptr);
  // A hand-written file whose table for FED differs from the library's: it
  // is read as it stands while the stamp matches.
  const std::string content = "7 [CheckSum]\n1 [FormSet Count]\nFED\n2 [Version]\n2\nALPHA\n4\nBETA\n9\n";
  // The text above is 64 bytes, so wrapping it gives "64", a newline and those bytes. Cutting one
  // leaves 63 and adding X makes 65, and either mismatch rules the file out.
  auto wrap = [](const std::string& text) { return std::to_string(text.size()) + "\n" + text; };
  const std::string whole = wrap(content);
  zCalcFormSetIndexStream stream(Path());
  zbsStatus st = 0;
  ztfNameTable built(&st, fed);
  ASSERT_EQ(st, 0);
  const struct {
    const char* name;
    std::string text;
    std::uint32_t stamp;
    bool fromFile;
  } cases[] = {
      {"whole and current", whole, 7, true},
      {"another stamp", whole, 8, false},
      {"cut short", whole.substr(0, whole.size() - 1), 7, false},
      {"longer than its length", whole + "X", 7, false},
      {"more tables promised", wrap("7 [CheckSum]\n2 [FormSet Count]\nFED\n2 [Version]\n0\n"), 7, false},
      {"bad number", wrap("7 [CheckSum]\n1 [FormSet Count]\nFED\n2 [Version]\nX\n"), 7, false},
      {"no file", "", 7, false},
  };
  for (const auto& c : cases) {
    // Empty text stands for a missing file, so the one left by the previous case has to go.
    if (c.text.empty()) {
      fs::remove(Path());
    } else {
      Put(c.text);
    }
    st = 0;
    std::unique_ptr<ztfNameTable> table = stream.ReadTable(&st, fed, c.stamp);
    ASSERT_EQ(st, 0) << c.name;
    ASSERT_NE(table, nullptr) << c.name;
    std::uint16_t number = 0;
    // BETA is found only in the hand-written table, so finding it tells which source was used.
    EXPECT_EQ(table->Find(&st, "BETA", &number), c.fromFile) << c.name;
    if (c.fromFile) {
      EXPECT_EQ(number, 9) << c.name;
    } else {
      // Falling back is no error: status stays 0 and the table has as many entries as one built
      // from the library.
      EXPECT_EQ(table->GetCount(), built.GetCount()) << c.name;
    }
  }
}

}  // namespace
