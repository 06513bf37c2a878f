/*
 * Owns a single reader object shared by the whole program: setting a different one deletes the
 * old, and releasing leaves null.
 */
#include "returnmodel/blockindexreader.h"

#include "foundation/zbsObject.h"

namespace {
zbsObject* s_blockIndexReader = nullptr;
}  // namespace

void SetBlockIndexReader(zbsObject* reader) {
  if (s_blockIndexReader != reader) delete s_blockIndexReader;
  s_blockIndexReader = reader;
}

zbsObject* GetBlockIndexReader() { return s_blockIndexReader; }

void ReleaseBlockIndexReader(zbsStatus*) {
  delete s_blockIndexReader;
  s_blockIndexReader = nullptr;
}
