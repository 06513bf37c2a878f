// Saving a return to its file and loading its form sets into another return.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/form_fixture.h"
#include "foundation/zbsFileStream.h"

namespace {

using namespace formtest;

// Adds file helpers to the form fixture. Files are read and written in binary, since the tests
// compare and cut them by exact byte.
class ReturnFileTest : public FormTest {
 protected:
  std::string Path(const char* name) const { return (folder / name).string(); }
  // A file that cannot be opened gives an empty vector, so check the size before looking at single
  // bytes.
  static std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Loads the first form set of the file into a fresh return; the status.
  zbsStatus LoadInto(const std::string& path, ztfTaxReturn** loaded, std::uint16_t* descriptors = nullptr) {
    // Attaches the file, lists its form sets, loads the first and detaches again. *loaded is set
    // before the file is opened, so the caller has a return to inspect, and to delete, whatever
    // the status is.
    zbsStatus st = 0;
    *loaded = new ztfTaxReturn(&st, engine.get());
    zbsInFileStream in(&st, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
    if (st != 0) return st;
    EXPECT_EQ((*loaded)->AttachFile(&in), 0);
    ztfFormSetInfoList infos;
    const zbsStatus listed = (*loaded)->ReadFormSetInfos(&infos);
    if (descriptors != nullptr) *descriptors = infos.GetCount();
    zbsId8 failed;
    // A failed listing is answered as it is, without trying to load.
    st = listed != 0 ? listed : (*loaded)->LoadFormSet(infos.GetAt(0), &failed, 0);
    // Detaching has its own status so that it cannot hide the one from loading, and it happens
    // while the stream still exists.
    zbsStatus detach = 0;
    (*loaded)->DetachFile(&detach);
    return st;
  }
};

// Saves texts, a whole number and a numbered copy, and looks them up again in a second return that
// shares the engine.
TEST_F(ReturnFileTest, SavedReturnLoadsBackIntoAnotherReturn) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat Example"), 0);
  ASSERT_EQ(StoreNumber(main, mainf::kAmt, 0, zfd::kTypeWhole, 1250), 0);
  ztfForm* copy = Make("COPY", 2);
  ASSERT_EQ(copy->StoreValue(kCopyName, "Rental"), 0);
  ret->SetModified();
  ASSERT_EQ(ret->SaveToFile(Path("return.cv").c_str(), nullptr, 1, 1), 0);
  EXPECT_EQ(ret->IsModified(), 0);
  const std::vector<char> bytes = ReadAll(Path("return.cv"));
  ASSERT_GE(bytes.size(), 2u);
  // 193 is 0xC1, the byte that stands twice at the end of the file.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[bytes.size() - 1]), 193);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[bytes.size() - 2]), 193);

  ztfTaxReturn* loaded = nullptr;
  std::uint16_t descriptors = 0;
  ASSERT_EQ(LoadInto(Path("return.cv"), &loaded, &descriptors), 0);
  EXPECT_EQ(descriptors, 1);
  ASSERT_EQ(loaded->GetFormSetCount(), 1);
  auto* fed = static_cast<ztfFormSet*>(loaded->GetFormSetAt(0));
  EXPECT_STREQ(fed->GetName(), "FED");
  ztfForm* main2 = ztfForm::AsForm(fed->FindForm(zbsId8("MAIN"), 0));
  ASSERT_NE(main2, nullptr);
  EXPECT_EQ(Text(main2, mainf::kName), "Pat Example");
  EXPECT_EQ(Payload(main2, mainf::kAmt), 1250u);
  ztfForm* copy2 = ztfForm::AsForm(fed->FindForm(zbsId8("COPY"), 2));
  ASSERT_NE(copy2, nullptr);
  EXPECT_EQ(Text(copy2, kCopyName), "Rental");
  // Copy 2 was the one asked for above, yet copy 1 is there after loading too.
  EXPECT_NE(fed->FindForm(zbsId8("COPY"), 1), nullptr);
  delete loaded;
}

// A save to a path that names no file answers the file layer's status for
// it, and the return stays unsaved.
TEST_F(ReturnFileTest, SaveToABadPathAnswersTheFileStatus) {
  Make("MAIN", 0);
  const struct {
    std::string path;
    zbsStatus status;
  } cases[] = {
      {"", zbs::kEmptyPath},
      {folder.string() + "/", zbs::kAccessDenied},
      {Path("missing") + "/", zbs::kPathNotFound},
  };
  for (const auto& c : cases) {
    // Set anew in each round, so that the check below shows this failed save left the mark alone.
    ret->SetModified();
    EXPECT_EQ(ret->SaveToFile(c.path.c_str(), nullptr, 1, 1), c.status) << "'" << c.path << "'";
    EXPECT_NE(ret->IsModified(), 0) << "'" << c.path << "'";
  }
}

// The child form gives the record a nested part, so that cuts can also fall into something deeper
// than a single form.
TEST_F(ReturnFileTest, DamagedFilesGiveStatusesAndNoHalfLoadedFormSet) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Pat"), 0);
  Child(main, "DET", 0, mainf::kAmt, 0);
  ASSERT_EQ(ret->SaveToFile(Path("good.cv").c_str(), nullptr, 0, 1), 0);
  const std::vector<char> good = ReadAll(Path("good.cv"));

  // Cut inside the form-set record: an error, and no form set in the return.
  for (std::size_t cut : {std::size_t{3}, std::size_t{30}, good.size() / 2, good.size() - 40}) {
    WriteAll(Path("cut.cv"), std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    ztfTaxReturn* loaded = nullptr;
    EXPECT_NE(LoadInto(Path("cut.cv"), &loaded), 0) << "cut at " << cut;
    // A form set that fails halfway must not stay in the return.
    EXPECT_EQ(loaded->GetFormSetCount(), 0) << "cut at " << cut;
    delete loaded;
  }

  // A newer data version (header byte 4) is refused.
  std::vector<char> newer = good;
  // 10 is the newest version accepted, so 11 is the smallest that must be refused.
  newer[4] = 11;
  WriteAll(Path("newer.cv"), newer);
  ztfTaxReturn* loaded = nullptr;
  zbsStatus st = 0;
  loaded = new ztfTaxReturn(&st, engine.get());
  zbsInFileStream in(&st, Path("newer.cv").c_str(), zbsStream::kBinary | zbsStream::kInput);
  // Attaching succeeds even for the newer file; the version is refused when a form set is loaded.
  ASSERT_EQ(loaded->AttachFile(&in), 0);
  // A second attach is refused, and the first one stays in force: LoadFormSet below still gets as
  // far as the version.
  EXPECT_EQ(loaded->AttachFile(&in), ztf::kAlreadyAttached);
  ztfFormSetInfo first;
  // A descriptor made by hand will do, with the index naming the first form set of the file.
  first.index = 0;
  EXPECT_EQ(loaded->LoadFormSet(&first, nullptr, 0), ztf::kNewerDataVersion);
  EXPECT_EQ(loaded->GetFormSetCount(), 0);
  loaded->DetachFile(&st);
  EXPECT_EQ(st, 0);
  // Detaching twice is answered with a status, which replaces the 0 from the first call.
  loaded->DetachFile(&st);
  EXPECT_EQ(st, ztf::kNotAttached);
  delete loaded;
}

TEST_F(ReturnFileTest, FormSetsNotLoadedAreCarriedIntoTheNextSave) {
  ztfForm* main = Make("MAIN", 0);
  ASSERT_EQ(main->StoreValue(mainf::kName, "Kept"), 0);
  ASSERT_EQ(ret->SaveToFile(Path("first.cv").c_str(), nullptr, 0, 1), 0);

  // A return that loaded nothing from the file saves it again: the stored
  // form set comes along byte for byte.
  zbsStatus st = 0;
  auto* empty = new ztfTaxReturn(&st, engine.get());
  {
    // The source must stay attached during the save, since the form set that was not loaded is
    // taken from it. The block closes the stream before the files are compared.
    zbsInFileStream in(&st, Path("first.cv").c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(empty->AttachFile(&in), 0);
    ASSERT_EQ(empty->SaveToFile(Path("second.cv").c_str(), nullptr, 0, 1), 0);
    empty->DetachFile(&st);
  }
  delete empty;
  EXPECT_EQ(ReadAll(Path("second.cv")), ReadAll(Path("first.cv")));

  // One removed by the user is left out.
  auto* removing = new ztfTaxReturn(&st, engine.get());
  {
    zbsInFileStream in(&st, Path("first.cv").c_str(), zbsStream::kBinary | zbsStream::kInput);
    ASSERT_EQ(removing->AttachFile(&in), 0);
    // For the removal the form set is named by a descriptor that carries just its name.
    ztfFormSetInfo fed(&st, "FED");
    ASSERT_EQ(removing->MarkFormSetRemoved(&fed), 0);
    ASSERT_EQ(removing->SaveToFile(Path("third.cv").c_str(), nullptr, 0, 1), 0);
    // The save uses up the list of removed form sets, so a removal does not linger into a later
    // save.
    EXPECT_EQ(removing->GetRemovedFormSets().GetCount(), 0);
    removing->DetachFile(&st);
  }
  delete removing;
  ztfTaxReturn* loaded = nullptr;
  // Starts at 9 so that the 0 below must come from the listing. The status of LoadInto is not
  // checked, as there is no form set to load.
  std::uint16_t descriptors = 9;
  LoadInto(Path("third.cv"), &loaded, &descriptors);
  EXPECT_EQ(descriptors, 0);
  delete loaded;
}

}  // namespace
