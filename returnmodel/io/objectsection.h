// Object sections of the return file: the persistent objects attached to the
// return, to a form set or to a form, stored after their target's own data.
//
// A section is a seek table (with twice as many entries as objects) followed
// by one entry per object: an entry tag byte, the length of the class name
// (one byte, at most 100), the name's characters without terminator, then the
// body the object's WriteBinary produces. The table records the position of
// each entry and the position after its body. On reading, every object is
// created by its class name on the section's target and reads its body; a
// class this program does not know is skipped.
#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "returnmodel/io/zccPersistentBase.h"

class zbsObArray;
class zbsStream;
class zbsStreamReader;

// Entry tags.
namespace ztfObjectEntry {
inline constexpr std::uint8_t kReturn = 204;
inline constexpr std::uint8_t kFormSet = 206;
inline constexpr std::uint8_t kForm = 208;
inline constexpr std::uint8_t kField = 219;
}  // namespace ztfObjectEntry

// The return's section (seek table 205). A body that fails to write ends the
// section at once with its status, the table left as first written.
ZBS_NODISCARD zbsStatus WriteReturnObjects(zbsStream* stream, ztfReturnNode* ret);
// A form set's section (seek table 207). A body that fails to write is passed
// over and the section goes on; the stream's own failure is answered.
ZBS_NODISCARD zbsStatus WriteFormSetObjects(zbsStream* stream, ztfFormSetNode* formSet);

// Read the sections written above onto their target. A section whose table
// cannot be read counts as empty (status 0); 507 for an odd number of
// entries, 510 for a bad entry head; an object whose reader asks not to be
// kept is deleted again. At the return level an object body that ends the
// file (146) does not stop the section.
ZBS_NODISCARD zbsStatus ReadReturnObjects(zbsStreamReader* reader, ztfReturnNode* ret);
ZBS_NODISCARD zbsStatus ReadFormSetObjects(zbsStreamReader* reader, ztfFormSetNode* formSet);

// The head of one entry: the tag, the name length and the class name.
// Writing refuses a name longer than 100 characters with 510.
ZBS_NODISCARD zbsStatus WriteObjectEntryHead(zbsStream* stream, std::uint8_t entryTag, const zccPersistentBase* object);
// Reads a head whose tag is one of the two given: 510 for another tag or a
// name longer than 100 (nothing after the length byte is then read). The
// name is stored terminated in `name`; the tag read goes into *tag.
ZBS_NODISCARD zbsStatus ReadObjectEntryHead(zbsStreamReader* reader, std::uint8_t tagA, std::uint8_t tagB,
                                            std::uint8_t* tag, char (&name)[kMaxClassNameLength + 1]);
