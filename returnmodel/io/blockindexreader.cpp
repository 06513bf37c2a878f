/*
 * Keeps the reader in one static unique_ptr; the pointer the getter lends out is valid only until
 * the next set or release.
 */
#include "returnmodel/io/blockindexreader.h"

#include <utility>

namespace {
std::unique_ptr<zbsObject> s_blockIndexReader;
}  // namespace

void SetBlockIndexReader(std::unique_ptr<zbsObject> reader) { s_blockIndexReader = std::move(reader); }

zbsObject* GetBlockIndexReader() { return s_blockIndexReader.get(); }

void ReleaseBlockIndexReader(zbsStatus*) { s_blockIndexReader.reset(); }
