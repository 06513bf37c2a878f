/*
 * Prints a form library as text by loading it with the program's readers and appending what they
 * return to one string. DumpLibrary lists the files, then goes through the form sets: each set's
 * blocks, dependency index and conversion packages, then the forms it owns with their blocks and
 * calculation data. A load that fails ends the dump with false, while a block that cannot be read
 * costs at most a status line and the listing goes on. The byte order of a form is worked out once
 * in DumpCalculation and handed down to the readers that depend on it. Printers share no state
 * beyond the output string.
 */
#include "tools/formlib/dump.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <algorithm>

#include "formlib/status.h"
#include "formlib/zfdCalcItemBlocks.h"
#include "formlib/zfdConversionBlocks.h"
#include "formlib/zfdDataBlock.h"
#include "formlib/zfdFormLibrary.h"
#include "formlib/zfdFormulaBlock.h"
#include "formlib/zfdFormulaOps.h"
#include "formlib/zfdKeyedOffsetReader.h"
#include "formlib/zfdNameListBlock3100.h"
#include "formlib/zfdSearchEntryBlock.h"

namespace formlibtool {

namespace {

// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format and the variable arguments start at 3.
void Add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string* out, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so a result of 600 means that 511
  // characters were stored, and those are appended. Text beyond 511 characters of one call is cut,
  // which is why long lists are printed with one call per entry.
  if (n > 0) out->append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

// Identifiers fill eight bytes, padded with blanks or zero bytes, and both are stripped from the
// end: "W2" followed by six blanks gives "W2". An identifier made of padding alone gives an empty
// text.
std::string Trim(const zbsId8& id) {
  std::string s(id.GetBytes(), 8);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Takes the address of eight bytes with no closing zero; fewer readable bytes would be read past
// their end.
std::string Trim8(const char* bytes) {
  zbsId8 id;
  id.SetBytes(bytes);
  return Trim(id);
}

// The character after the folder must be a slash, so that folder "/lib/a" does not claim
// "/lib/ab/x". The first folder that fits wins. The folders must come without a trailing slash, as
// DumpLibrary prepares them.
std::string Relative(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
      return path.substr(folder.size() + 1);
  }
  // A path outside every folder is printed whole.
  return path;
}

// Puts the word together byte by byte, so the result does not depend on the host's byte order or
// on alignment: bytes 34 12 give 0x1234.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Whether formula block `id` of the definition reads consistently in the
// byte order: its first token sits right after the header.
bool ReadsInOrder(zfdFormDefBase& def, std::uint16_t id, bool big) {
  zfdFormulaBlock block(&def, id, big);
  // A block that does not open counts as unreadable in that order, so a form without block 13000
  // fails both tests of DumpCalculation and keeps the little-endian default.
  if (block.Open() != 0) return false;
  block.Rewind();
  // Eleven fixed bytes, one per local, four per array and one per parameter: 2 locals, 1 array and
  // 3 parameters give 11 + 2 + 4 + 3 = 20. Read in the wrong order, a count of 2 becomes 512 and
  // the sum no longer meets the stored start of the code.
  const std::uint32_t header = 11u + block.GetByteArrayLength() + 4u * block.GetPairCount() + block.GetExtraSize();
  const bool ok = block.GetPosition() == header;
  (void)block.Close();
  return ok;
}

// What an operand of the machine's own instructions (below 101) means.
std::string MachineOperand(std::uint8_t op, const std::uint8_t* p, std::uint32_t size) {
  // Stays empty for opcodes without a case below, and the listing then shows the name alone.
  char buffer[96] = "";
  switch (op) {
    case 1: case 2: case 3: case 4: case 5:
      // Jump targets count from the start of the block, header included, as do the positions
      // printed in front of the instruction names, so the two can be compared directly.
      std::snprintf(buffer, sizeof buffer, " to %u", Le16(p));
      break;
    case 22: case 32: case 33: case 58: case 86: case 87: case 88: case 89: case 90: case 92: case 94: case 95:
      std::snprintf(buffer, sizeof buffer, " %u", Le16(p));
      break;
    // The size covers the closing zero byte, which is not printed. The test for 0 keeps size - 1
    // from wrapping to a huge length.
    case 81: return " \"" + std::string(reinterpret_cast<const char*>(p), size ? size - 1 : 0) + "\"";
    case 82: std::snprintf(buffer, sizeof buffer, " %" PRId32, static_cast<std::int32_t>(Le32(p))); break;
    case 83:
      // The unscaled value and its decimal places are printed apart: 12.50 appears as 1250 scale
      // 2.
      std::snprintf(buffer, sizeof buffer, " %" PRId32 " scale %u", static_cast<std::int32_t>(Le32(p)), Le16(p + 4));
      break;
    // The byte is shown as a number, so a stored character '1' prints as 49.
    case 84: case 85: std::snprintf(buffer, sizeof buffer, " %u", p[0]); break;
    default: break;
  }
  return buffer;
}

// What an operand means, for the comment after a disassembled token.
std::string Operand(std::uint8_t op, const std::uint8_t* p, std::uint32_t size, const zfdFormFormulaBlock& block) {
  // Opcodes below the first built-in take the same operands in formulas and in conversion
  // routines; RoutineOperand hands them to the same function. From there on the two have separate
  // tables.
  if (op < zfdop::kFirstBuiltin) return MachineOperand(op, p, size);
  char buffer[96] = "";
  switch (op) {
    case 103: std::snprintf(buffer, sizeof buffer, " %u", p[0]); break;
    case 104: case 105: std::snprintf(buffer, sizeof buffer, " kind %u, %u more", p[0], p[1]); break;
    case 108: case 109: case 110:
      // One flag byte comes first, then a key of exactly eight bytes. The key has no closing zero,
      // hence the explicit length.
      return (p[0] ? " on path, " : " ") + std::string(reinterpret_cast<const char*>(p + 1), 8);
    case 116: case 118: case 119: std::snprintf(buffer, sizeof buffer, " %u", Le16(p)); break;
    case 117: return " " + std::string(reinterpret_cast<const char*>(p), 8);
    case 131: case 132: case 133:
      std::snprintf(buffer, sizeof buffer, " field %u%s", Le16(p), p[2] ? " at a row" : "");
      break;
    case 134: case 135:
      // A first word of 0xFFFF marks the form of opcode 134 that holds a field number in the
      // second word instead of an eight-byte key. The row flag is byte 8 in both forms.
      if (op == 134 && Le16(p) == 0xFFFF) {
        std::snprintf(buffer, sizeof buffer, " field %u%s", Le16(p + 2), p[8] ? " at a row" : "");
      } else {
        return " " + std::string(reinterpret_cast<const char*>(p), 8) + (p[8] ? " at a row" : "");
      }
      break;
    // The operand is a position in the form's name list (3100), which Disassemble passes to
    // SetSource before the code is walked.
    case 136: return " " + Trim(block.GetName(Le16(p)));
    case 137: std::snprintf(buffer, sizeof buffer, " of %u", Le16(p)); break;
    default: break;
  }
  return buffer;
}

// A formula block in the `formula` source form.
void Disassemble(zfdFormDefBase& def, std::uint16_t id, bool big, zfdNameListBlock3100* names, std::string* out) {
  zfdFormFormulaBlock block(&def, 1, big);
  block.SetBlockId(id);
  zbsStatus status = block.Open();
  if (status != 0) {
    Add(out, "      block %u: status %u\n", id, status);
    return;
  }
  // Skipped when the form has no readable 3100 list, for which DumpCalculation passes null.
  if (names != nullptr) (void)block.SetSource(static_cast<std::uint16_t>(id - zfdFormFormulaBlock::kFirstFormula), &def, names, nullptr, 0);
  block.SetBlockId(id);
  Add(out, "      block %u formula%s\n", id, big ? " big" : "");
  if (block.GetByteArrayLength() > 0) {
    // In the lines printed here the words before the # carry the block's content, and what follows
    // it is a remark for the reader. A change to the words changes what compiles back.
    Add(out, "        bytes");
    for (std::uint16_t i = 0; i < block.GetByteArrayLength(); ++i) Add(out, " %u", block.GetArrayByte(i));
    Add(out, "   # local types\n");
  }
  for (std::uint16_t i = 0; i < block.GetPairCount(); ++i) {
    std::uint16_t a, b;
    block.GetPair(i, &a, &b);
    Add(out, "        pair %u %u   # array: local %u, %u rows\n", a, b, a, b);
  }
  if (block.GetExtraSize() > 0) {
    Add(out, "        extra");
    for (std::uint16_t i = 0; i < block.GetExtraSize(); ++i) Add(out, " %02X", block.GetExtraByte(i));
    Add(out, "   # parameter types\n");
  }
  if (block.GetFlagByte() != 0) Add(out, "        flag %u   # delivers a result\n", block.GetFlagByte());
  block.Rewind();
  const std::uint32_t header = 11u + block.GetByteArrayLength() + 4u * block.GetPairCount() + block.GetExtraSize();
  // The stored start is printed only when it differs from the end of the header, the place where
  // the compiler puts it.
  if (block.GetPosition() != header) Add(out, "        start %u\n", block.GetPosition());
  const std::uint8_t* data = block.GetBytes();
  // The walk begins at the first code byte even when the stored start points elsewhere, so that no
  // byte is left out of the listing.
  block.SetPosition(static_cast<std::uint16_t>(header));
  while (block.GetPosition() < block.GetEnd()) {
    const std::uint16_t at = block.GetPosition();
    std::uint8_t token;
    const std::uint8_t* operand = block.NextToken(&token);
    // Two signs of a token that could not be decoded: the position did not move, or the end token
    // came back although the byte read is a different one. A real end token passes, because
    // data[at] equals it. The rest is then printed as plain hex, which still keeps every byte.
    if (block.GetPosition() == at || (token == zfdFormulaBlock::kEndToken && data[at] != token)) {
      Add(out, "        hex");
      for (std::uint16_t i = at; i < block.GetEnd(); ++i) Add(out, " %02X", data[i]);
      Add(out, "   # an operand runs past the code\n");
      break;
    }
    // Whatever the reader passed over after the opcode byte is operand: moving from 20 to 25 means
    // four bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(block.GetPosition() - at - 1);
    Add(out, "        token %u", token);
    if (size > 0) {
      Add(out, " hex ");
      for (std::uint32_t i = 0; i < size; ++i) Add(out, "%02X", operand[i]);
    }
    const std::string name = OpcodeName(token);
    // The remark repeats the hex in readable form. An opcode without a name shows a question mark.
    Add(out, "   # %u: %s%s\n", at, name.empty() ? "?" : name.c_str(),
        operand ? Operand(token, operand, size, block).c_str() : "");
  }
  Add(out, "      end\n");
  block.ReleaseSource();
  (void)block.Close();
}

// Prints the items of a form with their inputs and results, then the optional lists, the lookup
// tables and the code. Block 2600 decides whether there is anything to print: a form without it is
// passed over silently. The optional blocks 3000, 3100, 3105 and 4160 are left out when they do
// not open.
void DumpCalculation(zfdFormDefBase& def, std::string* out) {
  // The byte order of the form's blocks is not stored: it is the one in
  // which its first formula reads consistently.
  bool big = false;
  // Big-endian needs both answers, little-endian failing and big-endian holding, so a damaged or
  // absent first formula leaves the default in place.
  if (!ReadsInOrder(def, 13000, false) && ReadsInOrder(def, 13000, true)) big = true;
  zbsStatus status = 0;
  zfdKeyedOffsetReader items(&def, big);
  status = items.Open2600();
  if (status == zfd::kNoBlock) return;  // no calculation data
  if (status != 0) {
    Add(out, "    calculation items (2600): status %u\n", status);
    (void)items.Close();
    return;
  }
  const std::uint16_t count = items.GetCount();
  Add(out, "    calculation items (2600): %u%s\n", count, big ? ", big-endian" : "");
  // No byte order is passed for these three blocks: the compiler writes them little-endian
  // whatever the order of the form.
  zfdItemFieldsBlock inputs(&def, zfdItemFieldsBlock::kInputs), targets(&def, zfdItemFieldsBlock::kTargets);
  zfdCrossInputBlock cross(&def);
  const zbsStatus inputStatus = inputs.Open(), targetStatus = targets.Open(), crossStatus = cross.Open();
  if (inputStatus || targetStatus || crossStatus)
    Add(out, "      blocks 2700, 2800, 2900: status %u, %u, %u\n", inputStatus, targetStatus, crossStatus);
  std::uint16_t key;
  zfdCountedText name;
  // The records of the three blocks are found by the running number n, counted from 1, while the
  // line shows the stored key. In compiled libraries the two are equal.
  for (std::uint16_t n = 1; items.Next(&key, name); ++n) {
    zbsString text;
    (void)name.AssignTo(text);
    Add(out, "      item %u %s\n", key, text.GetText());
    zfdItemFieldsRecord record;
    if (inputs.Position(n, record) == 0) {
      Add(out, "        inputs");
      for (std::uint16_t i = 0; i < record.GetCount(); ++i) Add(out, " %u", record.GetField(i));
      Add(out, "\n");
    }
    if (targets.Position(n, record) == 0) {
      Add(out, "        targets");
      for (std::uint16_t i = 0; i < record.GetCount(); ++i) Add(out, " %u", record.GetField(i));
      Add(out, "\n");
    }
    zfdCrossInputRecord other;
    // An item that reads no other form still has a record with zero groups, and gets no line.
    if (cross.Position(n, other) == 0 && other.GetGroupCount() > 0) {
      Add(out, "        other forms");
      for (std::uint16_t g = 0; g < other.GetGroupCount(); ++g) {
        Add(out, "%s %s:", g ? ";" : "", Trim(other.GetForm(g)).c_str());
        for (std::uint16_t i = 0; i < other.GetFieldCount(g); ++i) Add(out, " %s", Trim(other.GetField(g, i)).c_str());
      }
      Add(out, "\n");
    }
  }
  (void)items.Close();
  (void)inputs.Close();
  (void)targets.Close();
  (void)cross.Close();

  zfdKeyedOffsetReader pairs(&def);
  if (pairs.Open3000() == 0) {
    Add(out, "    same-form pairs (3000), dependent <- prerequisite:");
    std::uint16_t d, p;
    while (pairs.NextPair(&d, &p)) Add(out, " %u<-%u", d, p);
    Add(out, "\n");
  }
  (void)pairs.Close();

  zfdNameListBlock3100 names(&def, big);
  // The list stays open until the last formula is printed, since the disassembly takes form names
  // from it.
  const bool haveNames = names.Open() == 0;
  if (haveNames) {
    Add(out, "    forms referred to (3100):");
    for (std::uint16_t i = 0; i < names.GetRecordCount(); ++i) Add(out, " %s", Trim8(names.GetName(i)).c_str());
    Add(out, "\n");
  }

  zfdKeyedNameTextBlock3105 exclusions(&def, big);
  if (exclusions.Open() == 0) {
    Add(out, "    exclusions (3105):");
    zfdKeyedNameText record = exclusions.MakeItem();
    exclusions.StartWalk();
    while (exclusions.NextRecord(record)) {
      zbsId8 form;
      zfdCountedText itemName;
      record.GetNameAndText(&form, itemName);
      zbsString text;
      (void)record.GetText(text);
      Add(out, " item %u from %s.%s;", record.GetKey(), Trim(form).c_str(), text.GetText());
    }
    Add(out, "\n");
  }
  (void)exclusions.Close();

  zfdKeyBlock4160 alternatives(&def);
  if (alternatives.Open() == 0) {
    Add(out, "    alternatives (4160):");
    alternatives.ResetWalk();
    zbsId8 alternative;
    while (alternatives.NextKey(&alternative)) Add(out, " %s", Trim(alternative).c_str());
    Add(out, "\n");
  }
  (void)alternatives.Close();

  // A block id can occur in several sources of one definition. Sorting and removing duplicates
  // prints each table and formula once, in number order.
  std::vector<std::uint16_t> ids;
  for (std::uint16_t s = 0; s < def.GetSourceCount(); ++s) {
    std::vector<std::uint16_t> group;
    zfdLibrarySource* source = def.GetSource(s);
    if (source->GetFile()->ListGroupRecords(source->GetGroup(), &group) == 0) ids.insert(ids.end(), group.begin(), group.end());
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (std::uint16_t id : ids) {
    // Tables have the numbers 1 to 999, so the base id itself and base + 1000 lie outside.
    if (id <= zfdLookupTableBlock::kFirstBlock || id >= zfdLookupTableBlock::kFirstBlock + 1000) continue;
    zfdLookupTableBlock table(&def, static_cast<std::uint16_t>(id - zfdLookupTableBlock::kFirstBlock));
    status = table.Open();
    if (status != 0) {
      Add(out, "    lookup table %u: status %u\n", id - zfdLookupTableBlock::kFirstBlock, status);
      continue;
    }
    Add(out, "    lookup table %u (%u): key type %u, result type %u:", id - zfdLookupTableBlock::kFirstBlock, id,
        table.GetKeyType(), table.GetResultType());
    std::int32_t k, v;
    // GetRow returning false ends the rows. Keys and values appear as stored: with a type of two
    // decimal places, 1.50 shows as 150.
    for (std::uint16_t r = 0; table.GetRow(r, &k, &v); ++r) Add(out, " %" PRId32 " -> %" PRId32 ";", k, v);
    Add(out, "\n");
    (void)table.Close();
  }
  for (std::uint16_t id : ids) {
    if (id <= zfdFormFormulaBlock::kFirstFormula || id >= zfdLookupTableBlock::kFirstBlock) continue;
    // Ids 13000 to 13299 are formulas 1 to 300, and 13300 is function 1. The subtraction in the
    // next line follows the same split.
    const bool function = id > 13299;
    Add(out, "    %s %u:\n", function ? "function" : "formula", id - (function ? 13299 : 12999));
    Disassemble(def, id, big, haveNames ? &names : nullptr, out);
  }
  (void)names.Close();
}

// Walks three levels: a table per reading form, in it a list per computing form, in that the byte
// pairs. A pair 3/7 says that item 3 of the reader uses a field which item 7 of the other form
// computes.
void DumpIndex(zfdFormDefBase& set, std::string* out) {
  zfdNameIndexBlock3110 index(&set);
  const zbsStatus status = index.Open();
  if (status == zfd::kNoBlock) return;
  if (status != 0) {
    Add(out, "  dependency index (3110): status %u\n", status);
    return;
  }
  Add(out, "  dependency index (3110), reader form <- computing form: item pairs\n");
  zfdNamedWordListTable table;
  for (std::uint16_t t = 0; index.GetTable(t, table); ++t) {
    zfdNamedWordList list;
    for (std::uint16_t l = 0; table.GetList(l, list); ++l) {
      Add(out, "    %s <- %s:", Trim(table.GetKey()).c_str(), Trim(list.GetKey()).c_str());
      zfdBytePairItem pair;
      list.ResetWalk();
      while (list.Next(pair)) {
        std::uint8_t a, b;
        pair.GetBytes(&a, &b);
        Add(out, " %u/%u", a, b);
      }
      Add(out, "\n");
    }
  }
  (void)index.Close();
}

void DumpDefinition(zfdFormDefBase& def, const std::vector<std::string>& folders, const char* indent, std::string* out) {
  for (std::uint16_t i = 0; i < def.GetSourceCount(); ++i) {
    zfdLibrarySource* source = def.GetSource(i);
    Add(out, "%ssource %s group %u\n", indent, Relative(source->GetFile()->GetPath(), folders).c_str(), source->GetGroup());
    std::vector<std::uint16_t> ids;
    // The heading of the source stays in the output even when its records cannot be listed.
    if (source->GetFile()->ListGroupRecords(source->GetGroup(), &ids) != 0) continue;
    for (std::uint16_t id : ids) {
      // The block as this definition reads it: the occurrence of this source.
      std::uint16_t occurrence = 0;
      // Counts the earlier sources that hold the same id: if sources 0 and 2 both have block 1900,
      // source 2 gets occurrence 1. Without it each source would show the data of the first.
      for (std::uint16_t j = 0; j < i; ++j) occurrence = static_cast<std::uint16_t>(occurrence + def.GetSource(j)->HasBlock(id, 0));
      zfdDataBlock block(&def, id);
      block.SetSubId(occurrence);
      const zbsStatus status = block.Open();
      if (status == 0) {
        Add(out, "%s  block %u: %u bytes\n", indent, id, block.GetDataSize());
      } else {
        Add(out, "%s  block %u: status %u\n", indent, id, status);
      }
      (void)block.Close();
    }
  }
}

// One name table of a package: its entries by name index.
void DumpNameTable(zfdFormDefBase& set, std::uint16_t id, std::uint16_t package, std::uint16_t firstIndex,
                   std::string* out) {
  zfdLibraryBlock* block = nullptr;
  const zbsStatus fetched = set.FetchNestedBlock(&block, id, zfdSearchEntryBlock::kBlockId, package);
  if (fetched != 0 || block == nullptr) return;
  const std::uint8_t* data = block->GetDataAddress();
  std::vector<zfdNameTableEntry> entries;
  // Must run before the block is released, since the data address points into it. A block without
  // data becomes a status instead of a read through null.
  const zbsStatus read =
      data != nullptr ? ReadNameTable({data, block->GetSize()}, &entries) : static_cast<zbsStatus>(zfd::kNoData);
  set.ReleaseBlock(block);
  if (read != 0) {
    Add(out, "    names (%u): status %u\n", id, read);
    return;
  }
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const zfdNameTableEntry& e = entries[n];
    // The printed index starts at firstIndex: 0 for the first table of a side, kFirstTableEntries
    // for the second.
    Add(out, "    names (%u) %zu: %s kind %u:", id, firstIndex + n, Trim(e.form).c_str(), e.kind);
    for (const zbsId8& key : e.fields) Add(out, " %s", Trim(key).c_str());
    for (const zfdNameTableEntry::Table& table : e.tables)
      Add(out, "; table %s %u-%u row label '%c'", Trim(table.key).c_str(), table.first, table.last, table.rowLabel);
    Add(out, "\n");
  }
}

// What a conversion built-in's operand means.
std::string RoutineOperand(std::uint8_t op, const std::uint8_t* p, std::uint32_t size) {
  char buffer[96] = "";
  if (op < zfdop::kFirstBuiltin) return MachineOperand(op, p, size);
  // For built-ins the length of the operand picks the wording, and the opcode settles it where one
  // length has several meanings. Other lengths give an empty text.
  if (size == 2) {
    std::snprintf(buffer, sizeof buffer, op == zfdConversion::kCallRoutine ? " routine %u"
                                         : op == zfdConversion::kNameIndex ? " name %u" : " field %u", Le16(p));
  } else if (size == 8) {
    return " " + Trim8(reinterpret_cast<const char*>(p));
  } else if (size == 3 && op == zfdConversion::kPath) {
    std::snprintf(buffer, sizeof buffer, " %u parts, %s", Le16(p), p[2] ? "this year's" : "last year's");
  } else if (size == 3) {
    std::snprintf(buffer, sizeof buffer, " field %u%s", Le16(p), p[2] ? " at a row" : "");
  }
  return buffer;
}

// The compiled routines of package n (blocks 16000 + r), disassembled.
void DumpRoutines(zfdFormDefBase& set, std::uint16_t package, std::string* out) {
  // Routines are numbered without gaps from 16000, and the first fetch that fails ends the list.
  for (std::uint16_t r = 0;; ++r) {
    zfdLibraryBlock* block = nullptr;
    if (set.FetchNestedBlock(&block, static_cast<std::uint16_t>(zfdConversion::kFirstRoutineBlock + r),
                             zfdSearchEntryBlock::kBlockId, package) != 0 ||
        block == nullptr)
      return;
    const std::uint8_t* data = block->GetDataAddress();
    const std::uint32_t size = data != nullptr ? block->GetSize() : 0;
    // Computed from the raw bytes, with the locals at offset 4, arrays at 6 and parameters at 9. A
    // block under 11 bytes has no full header: size + 1 makes the test below fail for it, so 8
    // bytes give 9 > 8.
    const std::uint32_t header = size >= 11 ? 11u + Le16(data + 4) + 4u * Le16(data + 6) + Le16(data + 9) : size + 1;
    const std::uint32_t end = size >= 11 ? header + Le16(data + 2) : 0;
    if (header > size || end > size) {
      Add(out, "    routine %u%s: %u bytes, the code does not fit\n", r, r == 0 ? " (main)" : "", size);
      set.ReleaseBlock(block);
      continue;
    }
    Add(out, "    routine %u%s: %u locals, %u parameters, code %u-%u\n", r, r == 0 ? " (main)" : "", Le16(data + 4),
        Le16(data + 9), header, end);
    for (std::uint32_t at = header; at < end;) {
      const std::uint8_t op = data[at];
      std::uint32_t length = 0;
      const std::uint8_t* operand = data + at + 1;
      // The conversion table is asked first and the machine's table second. An operand may use at
      // most the end - at - 1 bytes left after its opcode; a longer one stops the listing with a
      // hex line.
      const bool fits = zfdConversion::OperandLength(op, &length) ? length <= end - at - 1
                                                                  : zfdop::OperandLength(op, operand, end - at - 1, &length);
      if (!fits) {
        Add(out, "      %u: hex", at);
        for (std::uint32_t i = at; i < end; ++i) Add(out, " %02X", data[i]);
        Add(out, "   # an operand runs past the code\n");
        break;
      }
      std::string name(op >= zfdop::kFirstBuiltin ? zfdConversion::Name(op) : zfdop::Name(op));
      Add(out, "      %u: %s%s\n", at, name.empty() ? "?" : name.c_str(), RoutineOperand(op, operand, length).c_str());
      at += 1 + length;
    }
    set.ReleaseBlock(block);
  }
}

// Conversion packages: entries of block 3200 with name tables in their
// source, listed with their program id (the entry's index).
void DumpPackages(zfdFormDefBase& set, std::string* out) {
  zfdSearchEntryBlock entry(&set);
  const std::uint16_t count = entry.GetEntryCount();
  for (std::uint16_t n = 0; n < count; ++n) {
    zfdLibraryBlock* names = nullptr;
    // The target name table tells a conversion package from the other entries of block 3200. It is
    // fetched here as a test and released at once; DumpNameTable fetches it again.
    if (set.FetchNestedBlock(&names, zfdConversion::kTargetNames, zfdSearchEntryBlock::kBlockId, n) != 0 ||
        names == nullptr) {
      continue;
    }
    set.ReleaseBlock(names);
    if (entry.Load(n) != 0) continue;
    zbsString source;
    zbsString title;
    if (entry.GetFirstText(source) == 0 && entry.GetSecondText(title) == 0) {
      Add(out, "  conversion %u from %s \"%s\" kind %d recalculate %u update flag %u\n", n, source.GetText(),
          title.GetText(), entry.GetEntryKind(), entry.GetNumberA(), entry.GetNumberB());
    }
    (void)entry.Close();  // a loaded entry closes without fault
    DumpNameTable(set, zfdConversion::kTargetNames, n, 0, out);
    DumpNameTable(set, zfdConversion::kTargetNames2, n, zfdConversion::kFirstTableEntries, out);
    DumpNameTable(set, zfdConversion::kSourceNames, n, 0, out);
    DumpNameTable(set, zfdConversion::kSourceNames2, n, zfdConversion::kFirstTableEntries, out);
    DumpRoutines(set, n, out);
  }
}

}  // namespace

std::string OpcodeName(unsigned opcode) {
  // Opcodes are one byte. Without the test the cast would turn 300 into 44 and return the name of
  // another opcode.
  return opcode > 0xFF ? std::string() : std::string(zfdop::Name(static_cast<std::uint8_t>(opcode)));
}

bool DumpLibrary(const std::vector<std::string>& folderArgs, std::string* out, std::string* error) {
  std::vector<std::string> folders;
  // Taken by value, as the trailing slashes are cut from the copy. With "/lib/" left as it is,
  // Relative would look for a second slash and shorten no path.
  for (std::string folder : folderArgs) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folders.push_back(folder);
  }
  zbsStatus status = 0;
  zfdFormLibrary library(&status, zfdFormLibrary::kDefaultPattern, folders, folders.empty() ? "" : folders[0], 1);
  // Set before Load so that it holds while the library is read.
  library.SetCacheWriting(false);  // dump changes nothing it inspects
  // Load runs only if the constructor left no error, so the first failure is the one reported.
  if (status == 0) status = library.Load();
  if (status != 0) {
    *error = "the library cannot be loaded: status " + std::to_string(status);
    return false;
  }
  Add(out, "%u files, %u form sets\n", library.GetFileCount(), library.GetFormSetCount());
  for (std::uint16_t i = 0; i < library.GetFileCount(); ++i)
    Add(out, "file %s\n", Relative(library.GetFile(i)->GetPath(), folders).c_str());
  auto dumpSet = [&](zfdFormDefSet* set, const char* label) {
    zbsString text;
    set->GetMessageName(text);
    Add(out, "%s %s number %u flags 0x%" PRIX32 " record %u \"%s\"\n", label, set->GetName(), set->GetNumber(),
        static_cast<std::uint32_t>(set->GetFlags()), set->GetRecordId(), text.GetText());
    DumpDefinition(*set, folders, "  ", out);
    DumpIndex(*set, out);
    DumpPackages(*set, out);
    set->PurgeBlocks();
    for (std::uint16_t k = 0; k < set->GetFormCount(); ++k) {
      zfdFormDef* form = set->GetForm(k);
      form->GetTitle(text);
      Add(out, "  form %s number %u kind %u copies %u flags 0x%" PRIX32 " record %u%s \"%s\"\n", form->GetName(),
          form->GetNumber(), form->GetKind(), form->GetMaxCopies(), static_cast<std::uint32_t>(form->GetFlags()),
          form->GetRecordId(), form->GetOwnerSet() == set ? "" : " (shared)", text.GetText());
      // A form owned by another set gets a heading here and nothing more; its blocks are listed
      // under its owner.
      if (form->GetOwnerSet() != set) continue;
      DumpDefinition(*form, folders, "    ", out);
      DumpCalculation(*form, out);
      form->PurgeBlocks();
    }
  };
  for (std::uint16_t i = 0; i < library.GetFormSetCount(); ++i) dumpSet(library.GetFormSet(i), "formset");
  if (library.GetAllSet() != nullptr) dumpSet(library.GetAllSet(), "shared formset");
  return true;
}

}  // namespace formlibtool
