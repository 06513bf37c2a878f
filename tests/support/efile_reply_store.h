// The stored form of a reply, written and read back in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "efile/formats/zefReply.h"
#include "foundation/zbsStreamReader.h"
#include "tests/support/memstream.h"

namespace efiletest {

inline testsupport::Bytes Store(const zefReply& reply) {
  testsupport::BinaryOut out;
  EXPECT_EQ(reply.Write(out), 0);
  return out.Take();
}

// The reply read back from its stored bytes, with the status of the read.
inline std::unique_ptr<zefReply> Load(const testsupport::Bytes& bytes, zbsStatus* status) {
  testsupport::BinaryIn in(bytes);
  zbsStatus attached = 0;
  zbsStreamReader reader(&attached, &in);
  auto reply = std::make_unique<zefReply>();
  *status = reply->Read(reader);
  return reply;
}

}  // namespace efiletest
