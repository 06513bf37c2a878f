// A return saved over two installations of one library (its files copied at
// another time, its definition cache built there afresh) is the same file:
// a save depends on the return and the library's contents only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "formlib/zfdDefinitionCache.h"
#include "formlib/zfdFormLibrary.h"
#include "tests/library/return_bytes.h"
#include "tests/support/library_return.h"

namespace {

namespace fs = std::filesystem;
using returnbytes::Bytes;

class ReproducibleSave : public LibraryReturnTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterDefaultTextHeap(), 0);
    ASSERT_NO_FATAL_FAILURE(OpenReturn(DEFAULT_LIBRARY, "first"));
  }
  // Opens the bytes over the engine and saves them again.
  static void Resave(ztfEngine* over, const Bytes& bytes, Bytes* saved) {
    auto* loaded = new ztfTaxReturn(memstream::NewStatus(), over);
    EXPECT_EQ(returnbytes::Open(loaded, bytes), 0);
    EXPECT_EQ(returnbytes::Save(loaded, saved), 0);
    delete loaded;
  }
};

TEST_F(ReproducibleSave, TwoInstallationsOfOneLibrarySaveTheSameBytes) {
  zbsStatus st = 0;
  ztfForm* form = ztfForm::AsForm(set->CreateFormCopy(&st, zbsId8("W2"), 1, 0));
  ASSERT_EQ(st, 0);
  ASSERT_NE(form, nullptr);
  const std::uint16_t box1 = form->FindFieldNumber(zbsId8("BOX1"), &st);
  ASSERT_NE(box1, 0);
  ASSERT_EQ(testsupport::StoreNumber(form, box1, 0, 40000), 0);
  Bytes whole;
  ASSERT_EQ(returnbytes::Save(ret, &whole), 0);

  // The second installation: other file times, its own cache.
  const fs::path other = fs::path(temp.path()) / "second";
  fs::create_directories(other);
  fs::copy(DEFAULT_LIBRARY, other, fs::copy_options::recursive);
  // Its files a day and more older; then its caches, once written, too.
  auto age = [&](bool cachesOnly) {
    for (const auto& entry : fs::recursive_directory_iterator(other)) {
      if (!entry.is_regular_file() || (cachesOnly && entry.path().filename() != kDefinitionCacheName)) continue;
      fs::last_write_time(entry.path(), entry.last_write_time() - std::chrono::hours(30));
    }
  };
  age(false);
  testsupport::LibraryReturn second;
  ASSERT_EQ(testsupport::OpenLibraryReturn(other, &second), 0);
  second = {};
  age(true);
  ASSERT_EQ(testsupport::OpenLibraryReturn(other, &second), 0);
  EXPECT_EQ(second.engine->GetFormLibrary()->GetFormFileSum(), engine->GetFormLibrary()->GetFormFileSum());

  Bytes here, there;
  ASSERT_NO_FATAL_FAILURE(Resave(engine.get(), whole, &here));
  ASSERT_NO_FATAL_FAILURE(Resave(second.engine.get(), whole, &there));
  EXPECT_EQ(there, here);
}

}  // namespace
