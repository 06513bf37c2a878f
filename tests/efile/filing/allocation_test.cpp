// Memory running out anywhere while reading a reply file, loading an
// acknowledgement file or loading a return that keeps a filing status: a
// status, never an escaped exception or a half-made reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "efile/filing/status.h"
#include "efile/filing/zefEntityStatus.h"
#include "efile/formats/zefAckFile.h"
#include "efile/formats/zefReplyReader.h"
#include "foundation/zbsFileStream.h"
#include "returnmodel/model/ztfTaxReturn.h"
#include "tests/support/allocation_walk.h"
#include "tests/support/compiled_library.h"
#include "tests/support/tempdir.h"

namespace {

using testsupport::WalkMode;

// All three tests in this file share one shape. A walk takes a reset, an attempt that returns a
// status, a check for runs disturbed by a failed allocation, and a check for the run that
// completes. The object under test is declared outside these lambdas, so the checks can look at
// what an attempt left behind and the reset can clear it.
TEST(FilingAllocations, ReadingAReplyFile) {
  testsupport::TempDir dir;
  // The text holds three "Reply:" headers, but a full read gives two top-level replies, so one of
  // the three must not be counted in GetReplies().
  const std::string path = dir.Write(
      "reply.txt",
      "Reply: submit-tax; formset=FED; codes=2\nDate: d\n\n1 first\n2 second\n---\n"
      "Reply: version-check;\nDate: d\n\n3 inner\n--\n"
      "Reply: csm; formset=FED\nDate: d\n\n4 csm\n\"121698\"\n>> text\n----\n");
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    std::unique_ptr<zefReplyReader> reader;
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode, [&] { reader.reset(); },
        [&] {
          zbsStatus status = 0;
          // The status is passed twice: the first is for zbs::New itself, the second is the
          // constructor's own first argument.
          reader = zbs::New<zefReplyReader>(&status, &status, path.c_str());
          return status;
        },
        [&](std::uint32_t n, zbsStatus status) {
          // Out of memory, or a reply cut short by it and so refused.
          EXPECT_NE(status, 0) << "allocation " << n;
          // The reader may be null here. If there is one, it may hold fewer replies than the file
          // does, but not more.
          if (reader) {
            EXPECT_LE(reader->GetReplies().size(), 2u);
          }
        },
        [&](zbsStatus status) {
          EXPECT_EQ(status, 0);
          EXPECT_EQ(reader->GetReplies().size(), 2u);
        });
    // Without this, a walk that covered no allocation would pass with its failure check unused.
    EXPECT_GT(walked, 0u);
  }
}

TEST(FilingAllocations, LoadingAnAcknowledgementFile) {
  testsupport::TempDir dir;
  // Several texts carry a three-digit length in front: "005hello" is 5 and then hello,
  // "00812/16/98" is 8 and then 12/16/98. Changing such a text means changing its count too.
  const std::string path = dir.Write(
      "ack.txt",
      "[2]1|01|07|123|0|005hello|006121698|123456789|                |003csm|00812/16/98|"
      "0|02|04|001|0|003one|000|123456789|                |00123456789012|FED           |02/15/99     |01|"
      "F1040  |0001|L7  |E0042 |004Form|006Line 7|005Wages|003Fix|0|");
  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    zefReplyList replies;
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode, [&] { replies.clear(); }, [&] { return LoadAckFileReplies(path.c_str(), &replies); },
        [&](std::uint32_t, zbsStatus) {
          // The list may be partly filled after a failure, so its size is left open; what matters
          // is that no entry is an empty pointer.
          for (const auto& reply : replies) EXPECT_NE(reply, nullptr);
        },
        [&](zbsStatus status) {
          EXPECT_EQ(status, 0);
          EXPECT_EQ(replies.size(), 2u);
        });
    EXPECT_GT(walked, 0u);
  }
}

TEST(FilingAllocations, LoadingAReturnWithAFilingStatus) {
  ASSERT_EQ(RegisterDefaultTextHeap(), 0);
  testsupport::TempDir dir;
  const auto folder = std::filesystem::path(dir.path()) / "lib";
  ASSERT_EQ(testsupport::CompileLibrary("file \"F.FL1\"\n  group\n    formset FED\n      number 1\n"
                                        "      flags 0x10000\n    end\n  end\nend\n",
                                        folder),
            "");
  testsupport::LibraryReturn opened;
  ASSERT_EQ(testsupport::OpenLibraryReturn(folder, &opened), 0);
  auto reply = std::make_unique<zefReply>();
  reply->formSetName = "FED";
  ASSERT_EQ(reply->AddCode(1, 4, "accepted"), 0);
  ASSERT_EQ(reply->AddReject({"a", "b", "c", "d", "e", "f", "g", "h"}), 0);
  ASSERT_EQ(reply->AddNested(std::make_unique<zefReply>()), 0);
  // This full reply is moved to the kept list by the archiving below, and the empty one added
  // afterwards stays current. The saved return thus has one of each, which the checks after
  // loading count separately.
  ASSERT_EQ(AddEFileReply(opened.ret, std::move(reply)), 0);
  ASSERT_EQ(ArchiveEFileReplies(opened.ret), 0);
  ASSERT_EQ(AddEFileReply(opened.ret, std::make_unique<zefReply>()), 0);
  const std::string path = dir / "return.tax";
  ASSERT_EQ(opened.ret->SaveToFile(path.c_str(), nullptr, 0, 1), 0);

  for (const WalkMode mode : {WalkMode::kOneFailure, WalkMode::kFailFromNth}) {
    SCOPED_TRACE(testsupport::WalkModeName(mode));
    std::unique_ptr<ztfTaxReturn> loaded;
    std::unique_ptr<zbsInFileStream> in;
    const std::uint32_t walked = testsupport::WalkAllocations(
        mode,
        [&] {
          // The return was attached to the stream by plain pointer, so it is detached and
          // destroyed before the stream goes.
          if (loaded) (void)loaded->DetachFile(nullptr);
          loaded.reset();
          in.reset();
        },
        [&] {
          zbsStatus status = 0;
          in = zbs::New<zbsInFileStream>(&status, &status, path.c_str(), zbsStream::kBinary | zbsStream::kInput);
          if (status != 0) return status;
          loaded = zbs::New<ztfTaxReturn>(&status, &status, opened.engine.get());
          if (status != 0) return status;
          if (status == 0) status = loaded->AttachFile(in.get());
          if (status == 0) status = loaded->LoadFromFile();
          return status;
        },
        [&](std::uint32_t, zbsStatus status) {
          // A status object that did load is whole; one that could not is
          // dropped.
          if (status == 0 && loaded) {
            // Finding no status object is accepted here, but not in the completed run below.
            if (const zefEntityStatus* entity = FindEFileStatus(loaded.get())) {
              EXPECT_EQ(entity->GetKept().size(), 1u);
              EXPECT_EQ(entity->GetReplies().size(), 1u);
            }
          }
        },
        [&](zbsStatus status) {
          // A failed ASSERT leaves only this lambda, so the detach after the walk still runs.
          ASSERT_EQ(status, 0);
          const zefEntityStatus* entity = FindEFileStatus(loaded.get());
          ASSERT_NE(entity, nullptr);
          ASSERT_EQ(entity->GetKept().size(), 1u);
          EXPECT_EQ(entity->GetKept()[0]->nested.size(), 1u);
          EXPECT_EQ(entity->GetKept()[0]->rejects.size(), 1u);
        });
    EXPECT_GT(walked, 0u);
    // The stream is declared after the return and so is destroyed first at the end of the pass;
    // the last loaded return must let go of it before that.
    if (loaded) (void)loaded->DetachFile(nullptr);
  }
  opened.engine.reset();
}

}  // namespace
