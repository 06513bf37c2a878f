// Writes an object's stream form into memory and reads it back, in text or
// binary mode.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/zbsStream.h"
#include "returnmodel/io/ztfMemoryStream.h"

namespace memtext {

template <typename Write>
std::string Written(std::uint32_t mode, Write write) {
  ztfMemoryStream store;
  {
    zbsStatus st = 0;
    ztfMemoryStreamWriter out(&st, &store, mode);
    EXPECT_EQ(st, 0);
    write(&st, &out);
    EXPECT_EQ(st, 0);
  }
  std::string bytes(store.GetLength(), '\0');
  zbsStatus st = 0;
  store.Rewind();
  store.Read(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

template <typename Read>
zbsStatus ReadBack(const std::string& bytes, std::uint32_t mode, Read read) {
  ztfMemoryStream store;
  zbsStatus st = 0;
  store.Write(&st, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ztfMemoryStreamReader in(&st, &store, mode);
  st = 0;
  read(&st, &in);
  return st;
}

}  // namespace memtext
