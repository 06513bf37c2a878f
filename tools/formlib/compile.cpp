/*
 * Turns form-library sources into library files and puts them on disk. BuildLibrary parses the
 * sources, checks the output paths, lets the formula, page, interview, review, filing and
 * conversion passes work on one shared list of file definitions, then runs a FileCompiler for each
 * file. That encodes definitions as text tables and blocks through a BlockEncoder, and hands the
 * records to an XprfWriter. Errors and warnings gather in one BuildResult, which is tested between
 * stages so that later ones do not start from faulty input. WriteLibrary comes last, on a finished
 * result.
 */
#include "tools/formlib/compile.h"
#include "tools/formlib/conversion.h"
#include "tools/formlib/questions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "tools/formlib/formulas.h"
#include "tools/formlib/pages.h"
#include "tools/formlib/reviews.h"
#include "tools/formlib/xprf.h"

namespace formlibtool {

namespace {

// Gives the key under which BuildLibrary compares paths. The cast matters: std::tolower is
// undefined for a negative char, which bytes above 127 can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Encodes one block in two passes: items are written in order with zeros where an offset to a mark
// belongs, then Encode fills those in, because a mark may stand after the offset that names it.
// The marks and pending offsets are not cleared between calls, so an encoder serves a single
// block.
class BlockEncoder {
 public:
  // The buffer must start empty: mark positions are taken from its size, so they count from the
  // block start only if nothing precedes the block.
  BlockEncoder(const std::string& source, bool groupRangeBig, Bytes* out, Diagnostic* error)
      : source_(source), groupRangeBig_(groupRangeBig), out_(*out), w_(*out), error_(error) {}

  // After a failure the buffer may hold a partly written block; its bytes count only when the
  // answer is true.
  bool Encode(const std::vector<Item>& items) {
    if (!Items(items)) return false;
    for (const Fixup& f : fixups_) {
      const auto it = marks_.find(f.mark);
      if (it == marks_.end()) return Fail(f.line, "no `mark " + f.mark + "` in this block");
      // Without a base mark the offset counts from the block start. With marks A at 10 and B at
      // 24, an offset to B is 24, and one to B counted from A is 14.
      std::size_t base = 0;
      if (!f.base.empty()) {
        const auto b = marks_.find(f.base);
        if (b == marks_.end()) return Fail(f.line, "no `mark " + f.base + "` in this block");
        // The positions are unsigned, so a target before its base would wrap to a huge offset. Two
        // marks at the same place are allowed and give 0.
        if (b->second > it->second)
          return Fail(f.line, "mark `" + f.mark + "` lies before the mark `" + f.base + "` it counts from");
        base = b->second;
      }
      const std::size_t offset = it->second - base;
      // Patch16 keeps just the low 16 bits, so 65536 would be stored as 0 without this test.
      if (!f.wide && offset > 0xFFFF)
        return Fail(f.line, "mark `" + f.mark + "` lies beyond a 16-bit offset");
      const ByteOrder order = f.big ? ByteOrder::kBig : ByteOrder::kLittle;
      if (f.wide) {
        w_.Patch32(f.at, static_cast<std::uint32_t>(offset), order);
      } else {
        w_.Patch16(f.at, static_cast<std::uint32_t>(offset), order);
      }
    }
    return true;
  }

 private:
  // An offset still to be filled in: `at` is the place of its zero bytes in the buffer, and `line`
  // lets a missing mark be reported where the offset was written.
  struct Fixup {
    std::size_t at;
    std::string mark;
    bool wide;
    int line;
    bool big = false;  // an offset in a big-endian table
    std::string base;  // the mark the offset counts from; empty: the block start
  };

  // Answers false so that callers can return it directly. There is one diagnostic per block, and
  // encoding ends at the first failure.
  bool Fail(int line, std::string message) {
    error_->file = source_;
    error_->line = line;
    error_->message = std::move(message);
    return false;
  }

  // Also called for the elements of a table, whose items may be tables themselves; a failure at
  // any depth ends the whole block.
  bool Items(const std::vector<Item>& items) {
    for (const Item& item : items) {
      if (!One(item)) return false;
    }
    return true;
  }

  // The order found here governs a table's count and index. Items inside its elements keep the
  // order of their own kind.
  ByteOrder TableOrder(const Item& table) const {
    if (table.order == Item::Order::kBig) return ByteOrder::kBig;
    if (table.order == Item::Order::kGroupRange && groupRangeBig_) return ByteOrder::kBig;
    return ByteOrder::kLittle;
  }

  bool One(const Item& item) {
    // Values are reduced to 32 bits and the Put calls keep the low part, so -1 becomes the byte FF
    // as kByte and FF FF as kWord.
    const auto v = static_cast<std::uint32_t>(item.value);
    switch (item.kind) {
      case Item::Kind::kByte: w_.Put8(v); return true;
      case Item::Kind::kWord: w_.Put16(v, ByteOrder::kLittle); return true;
      case Item::Kind::kLong: w_.Put32(v, ByteOrder::kLittle); return true;
      case Item::Kind::kBe16: w_.Put16(v, ByteOrder::kBig); return true;
      case Item::Kind::kBe32: w_.Put32(v, ByteOrder::kBig); return true;
      case Item::Kind::kText: w_.PutCountedText(item.text); return true;
      case Item::Kind::kLongText: w_.PutCountedText(item.text, true); return true;
      // A key takes exactly eight bytes: `AB` is followed by six blanks, and a longer text is cut
      // after its eighth byte.
      case Item::Kind::kKey: {
        std::string key = item.text;
        key.resize(8, ' ');
        w_.PutChars(key);
        return true;
      }
      case Item::Kind::kChars: w_.PutChars(item.text); return true;
      case Item::Kind::kHex: w_.PutBytes(item.bytes); return true;
      case Item::Kind::kZero: w_.PutZeros(static_cast<std::size_t>(item.value)); return true;
      case Item::Kind::kVersionPair:
        w_.Put32(v, ByteOrder::kBig);
        w_.Put32(static_cast<std::uint32_t>(item.value2), ByteOrder::kBig);
        return true;
      // A mark writes no bytes; it names the position of whatever is written next. Names are
      // shared by the whole block, nested tables included.
      case Item::Kind::kMark:
        if (!marks_.emplace(item.text, out_.size()).second)
          return Fail(item.line, "`mark " + item.text + "` appears twice in this block");
        return true;
      case Item::Kind::kOffset16:
      // The zeros already have the final width, so filling in the offset later moves nothing and
      // the positions of other marks stay right.
      case Item::Kind::kOffset32: {
        const bool wide = item.kind == Item::Kind::kOffset32;
        // Only an explicit big order makes the offset big-endian here; a group-range order does
        // not consult groupRangeBig_ as TableOrder does.
        fixups_.push_back({out_.size(), item.text, wide, item.line, item.order == Item::Order::kBig, item.base});
        w_.PutZeros(wide ? 4 : 2);
        return true;
      }
      case Item::Kind::kRecordTable: return RecordTable(item);
      case Item::Kind::kFixedTable: return FixedTable(item);
    }
    return Fail(item.line, "unknown item");
  }

  // Checks the 16-bit key at the start of an element written at `start`.
  bool CheckKey(const Element& e, std::size_t start, bool* havePrevious, std::uint32_t* previous) {
    if (out_.size() - start < 2) return Fail(e.line, "a keyed record begins with a 16-bit key");
    // The key is read as little-endian even when the table's count and index are big-endian,
    // matching the way kWord items are written.
    const std::uint32_t key = Get16(&out_[start], ByteOrder::kLittle);
    // Equal keys are refused as well as falling ones. The first element has nothing to compare
    // with, which is why a flag is kept: 0 is a valid first key.
    if (*havePrevious && key <= *previous)
      return Fail(e.line, "key " + std::to_string(key) + " is not above the key before it (" +
                              std::to_string(*previous) + "); keyed records are in rising order");
    *havePrevious = true;
    *previous = key;
    return true;
  }

  // Count, offset index by kind (0 none, 1 16-bit offsets, 2 32-bit offsets,
  // 3 4-byte entries {tag, 16-bit offset}), then the records. Offsets count
  // from the count word; count and index follow the table's byte order.
  bool RecordTable(const Item& table) {
    const ByteOrder order = TableOrder(table);
    if (table.elements.size() > 0xFFFF) return Fail(table.line, "a table holds at most 65535 records");
    // Taken before the count is written, since index offsets count from the count word. It is a
    // place in the block's buffer, so a nested table measures from its own count.
    const std::size_t start = out_.size();
    const auto count = static_cast<std::uint32_t>(table.elements.size());
    w_.Put16(count, order);
    const std::size_t index = out_.size();
    const std::size_t entrySize = table.tableKind == 0 ? 0 : table.tableKind == 1 ? 2 : 4;
    // The index is reserved before the records because their offsets depend on the sizes of those
    // before them. With kind 1 and two records of 3 bytes, the count takes bytes 0-1 and the index
    // 2-5, so the entries become 6 and 9.
    w_.PutZeros(entrySize * count);
    bool havePrevious = false;
    std::uint32_t previous = 0;
    for (std::size_t n = 0; n < table.elements.size(); ++n) {
      const Element& e = table.elements[n];
      const std::size_t offset = out_.size() - start;
      if (!Items(e.items)) return false;
      // Adding `start` back turns the table offset into the buffer position that CheckKey expects.
      if (table.keyed && !CheckKey(e, start + offset, &havePrevious, &previous)) return false;
      const std::size_t at = index + n * entrySize;
      switch (table.tableKind) {
        case 1:
        case 3:
          // The limit is on where a record begins; the last one may run past 65535.
          if (offset > 0xFFFF)
            return Fail(e.line, "record lies beyond a 16-bit offset from its table; use kind 2");
          if (table.tableKind == 1) {
            w_.Patch16(at, static_cast<std::uint32_t>(offset), order);
          } else {
            // The tag fills the first two bytes of the entry and the offset the other two, both in
            // the table's order.
            w_.Patch16(at, e.tag, order);
            w_.Patch16(at + 2, static_cast<std::uint32_t>(offset), order);
          }
          break;
        case 2: w_.Patch32(at, static_cast<std::uint32_t>(offset), order); break;
        // Kind 0 has no index: its entry size is 0, so there is nothing to fill in.
        default: break;
      }
    }
    return true;
  }

  // Count, then elements of one size.
  bool FixedTable(const Item& table) {
    // No index is written. The first element sets the size that the others must match, and an
    // empty table is just the count 0.
    const ByteOrder order = TableOrder(table);
    if (table.elements.size() > 0xFFFF) return Fail(table.line, "a table holds at most 65535 elements");
    w_.Put16(static_cast<std::uint32_t>(table.elements.size()), order);
    std::size_t size = 0;
    bool havePrevious = false;
    std::uint32_t previous = 0;
    for (std::size_t n = 0; n < table.elements.size(); ++n) {
      const Element& e = table.elements[n];
      const std::size_t start = out_.size();
      if (!Items(e.items)) return false;
      const std::size_t s = out_.size() - start;
      if (n == 0) {
        size = s;
      } else if (s != size) {
        return Fail(e.line, "element of " + std::to_string(s) + " bytes in a fixed table of " +
                                std::to_string(size) + "-byte elements");
      }
      if (table.keyed && !CheckKey(e, start, &havePrevious, &previous)) return false;
    }
    return true;
  }

  const std::string& source_;
  bool groupRangeBig_;
  // The same vector that w_ appends to. It is used directly for reading positions and for reading
  // keys back.
  Bytes& out_;
  ByteWriter w_;
  Diagnostic* error_;
  std::map<std::string, std::size_t> marks_;
  std::vector<Fixup> fixups_;
};

// The texts of one definition record. For forms, `set` names the form set
// this record belongs to.
std::vector<std::string> RecordTexts(const DefinitionDef& def, const DefinitionDef::SetRef* set) {
  // Defaults go into the map first and the definition's own texts after them, so a given text
  // replaces the default at its number. `set` may be null only for a form-set definition.
  int count;
  std::map<int, std::string> texts;
  texts[0] = def.name;
  if (def.isSet) {
    count = def.isShort ? 2 : 8;
    if (!def.isShort) texts[2] = "0", texts[7] = kLibraryVersion;
  } else {
    count = def.isShort ? 4 : 18;
    texts[1] = set->name;
    texts[3] = set->number;
    if (!def.isShort) texts[4] = "0", texts[5] = "1", texts[10] = "0", texts[16] = kLibraryVersion;
  }
  for (const auto& [n, t] : def.texts) texts[n] = t;
  // The count is a minimum: a full form has 18 texts, but one that gives text 20 gets 21. Numbers
  // nobody filled become empty texts. The map holds at least text 0, so rbegin is valid.
  count = std::max(count, texts.rbegin()->first + 1);
  std::vector<std::string> out(static_cast<std::size_t>(count));
  for (const auto& [n, t] : texts) out[static_cast<std::size_t>(n)] = t;
  return out;
}

// Builds one library file. It keeps references to the definition and the shared result, so both
// must outlive it; a run stops at its first error.
struct FileCompiler {
  const FileDef& file;
  BuildResult& result;
  XprfWriter writer;
  std::map<RecordKey, int> recordLines;

  FileCompiler(const FileDef& f, BuildResult& r) : file(f), result(r), writer(f.order, f.headerWord) {}

  bool Error(int line, std::string message) {
    result.errors.push_back({file.source, line, std::move(message)});
    return false;
  }

  // Every record of the file passes through here, so a key can be used once, whether it comes from
  // a definition, a group's block or a file-level record.
  bool Add(RecordKey key, Bytes data, int line) {
    if (key.id == 0 && key.subId == 0) return Error(line, "record {0, 0} cannot be stored");
    const auto it = recordLines.find(key);
    if (it != recordLines.end())
      return Error(line, "record {" + std::to_string(key.id) + ", " + std::to_string(key.subId) +
                             "} is already defined at line " + std::to_string(it->second));
    recordLines[key] = line;
    writer.Add(key, std::move(data));
    return true;
  }

  bool Definition(const DefinitionDef& def, std::uint16_t group) {
    if (def.isSet) {
      const std::vector<std::string> texts = RecordTexts(def, nullptr);
      WarnVersion(def, texts, 7);
      return Add({kFormSetRecordId, group}, EncodeTextTable(texts), def.line);
    }
    // A form that belongs to several sets gets one record per set, with rising ids from this base
    // and the group number as sub-id: the second set is stored under base + 1.
    std::uint16_t id = def.range11000 ? kRangeFormRecordId : kFormRecordId;
    for (const DefinitionDef::SetRef& set : def.sets) {
      const std::vector<std::string> texts = RecordTexts(def, &set);
      WarnVersion(def, texts, 16);
      Bytes data;
      // Range forms carry a prefix ahead of the text table, four zero bytes if none is given. The
      // writer below appends, so the prefix stays in front.
      if (def.range11000) data = def.hasPrefix ? def.prefix : Bytes(4, 0);
      ByteWriter(data).PutBytes(EncodeTextTable(texts));
      if (!Add({id++, group}, std::move(data), set.line)) return false;
    }
    return true;
  }

  // Callers pass the number where RecordTexts puts the default version, 7 for sets and 16 for
  // forms. isShort is tested first because a short record's list may be too small to hold that
  // number.
  void WarnVersion(const DefinitionDef& def, const std::vector<std::string>& texts, std::size_t n) {
    if (!def.isShort && texts[n] != kLibraryVersion)
      result.warnings.push_back({file.source, def.line,
                                 "version `" + texts[n] + "` is not " + kLibraryVersion +
                                     "; the program refuses this record"});
  }

  bool Block(const BlockDef& block, std::uint16_t group, bool rangeBig) {
    Bytes data;
    Diagnostic error;
    if (!EncodeBlock(file.source, block.items, rangeBig, &data, &error)) {
      result.errors.push_back(error);
      return false;
    }
    // A block without its own sub-id takes its group's number. File-level records are passed group
    // 0, so for them the default is 0.
    return Add({block.id, block.subId.value_or(group)}, std::move(data), block.line);
  }

  bool Run(OutputFile* out) {
    // Group numbers are 16-bit and start at 1; group 65536 would wrap to 0, the number used for
    // file-level records.
    if (file.groups.size() > 0xFFFF) return Error(file.line, "a file holds at most 65535 groups");
    for (std::size_t g = 0; g < file.groups.size(); ++g) {
      const GroupDef& group = file.groups[g];
      const auto number = static_cast<std::uint16_t>(g + 1);
      const bool rangeBig = group.definition && group.definition->range11000;
      if (group.definition && !Definition(*group.definition, number)) return false;
      for (const BlockDef& block : group.blocks) {
        if (!Block(block, number, rangeBig)) return false;
      }
      // Checked after the blocks because a block may supply the record itself. It also catches a
      // form definition with no sets, which stores nothing.
      if (!writer.Has({kFormRecordId, number}) && !writer.Has({kFormSetRecordId, number}) &&
          !writer.Has({kRangeFormRecordId, number}))
        return Error(group.line, "group " + std::to_string(number) +
                                     " has no form or form-set record; the load stops at it and "
                                     "never reads the groups after it");
    }
    for (const BlockDef& block : file.records) {
      if (!Block(block, 0, false)) return false;
    }
    out->source = file.source;
    out->line = file.line;
    out->path = file.path;
    out->bytes = writer.Write();
    if (out->bytes.empty()) return Error(file.line, "the file would pass 4 GiB");
    return true;
  }
};

// A library path is relative and stays inside the output folder.
std::string CheckPath(const std::string& path) {
  // Answers what is wrong with the path, or an empty string if it can be used.
  if (path.empty()) return "the file name is empty";
  if (path[0] == '/') return "`" + path + "` is absolute; give a path inside the output folder";
  if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    return "`" + path + "` holds a backslash or a zero byte; separate folders with `/`";
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == "." || part == "..")
      return "`" + path + "` has an empty, `.` or `..` component; paths stay inside the output folder";
  }
  // The loop does not see a trailing slash: getline yields just `a` for `a/`, while `a//b` does
  // yield an empty part.
  if (path.back() == '/') return "`" + path + "` names a folder, not a file";
  return {};
}

// Library files are recognised by an extension matching "FL?": F, L and any
// character but an underscore, in either case.
bool HasLibraryExtension(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: `x.FL1/data` has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = path.substr(dot + 1);
  return ext.size() == 3 && std::toupper(static_cast<unsigned char>(ext[0])) == 'F' &&
         std::toupper(static_cast<unsigned char>(ext[1])) == 'L' && ext[2] != '_';
}

}  // namespace

// A 16-bit little-endian count, then each text with its length. {"AB", ""} becomes 02 00 02 41 42
// 00.
Bytes EncodeTextTable(const std::vector<std::string>& texts) {
  Bytes out;
  ByteWriter w(out);
  w.Put16(static_cast<std::uint32_t>(texts.size()), ByteOrder::kLittle);
  for (const std::string& t : texts) w.PutCountedText(t);
  return out;
}

bool EncodeBlock(const std::string& sourceName, const std::vector<Item>& items, bool groupRangeBig,
                 Bytes* out, Diagnostic* error) {
  // Mark offsets count from the start of this buffer, so whatever the caller left in it must go
  // first.
  out->clear();
  return BlockEncoder(sourceName, groupRangeBig, out, error).Encode(items);
}

BuildResult BuildLibrary(const std::vector<SourceText>& sources) { return BuildLibrary(sources, {}); }

BuildResult BuildLibrary(const std::vector<SourceText>& sources, const std::vector<SourceText>& names) {
  BuildResult result;
  std::vector<FileDef> files;
  // Parsing goes on after a faulty source, so one build reports errors from several sources
  // together.
  for (const SourceText& source : sources) {
    Diagnostic error;
    if (!ParseSource(source, &files, &error)) result.errors.push_back(error);
  }
  std::vector<FileDef> nameFiles;
  for (const SourceText& source : names) {
    Diagnostic error;
    if (!ParseSource(source, &nameFiles, &error)) result.errors.push_back(error);
  }
  if (!result.Ok()) return result;

  std::map<std::string, const FileDef*> paths;
  // Full records by (form set, form name, number); form sets use an empty
  // form name. Short records attach only to a definition of equal number.
  std::set<std::tuple<std::string, std::string, std::string>> full;
  for (const FileDef& file : files) {
    const std::string problem = CheckPath(file.path);
    if (!problem.empty()) {
      result.errors.push_back({file.source, file.line, problem});
      continue;
    }
    // The lowered path is only the key: `Forms/A.FL1` and `forms/a.fl1` collide, but the file is
    // written under the spelling it was given.
    const auto [it, added] = paths.emplace(Lower(file.path), &file);
    if (!added) {
      result.errors.push_back({file.source, file.line,
                               "library file `" + file.path + "` is already made at " + it->second->source +
                                   ":" + std::to_string(it->second->line) +
                                   " (file names are matched without regard to case)"});
      continue;
    }
    if (!HasLibraryExtension(file.path))
      result.warnings.push_back({file.source, file.line,
                                 "`" + file.path + "` does not end in .FL? and is not read as a library file"});
    for (const GroupDef& group : file.groups) {
      if (!group.definition || group.definition->isShort) continue;
      const DefinitionDef& def = *group.definition;
      // The number is text 1 of a form set and text 2 of a form. `at` throws if it is absent, so a
      // parsed definition must carry it.
      const int numberText = def.isSet ? 1 : 2;
      if (def.isSet) {
        full.insert({def.name, "", def.texts.at(numberText)});
      } else {
        for (const auto& set : def.sets) full.insert({set.name, def.name, def.texts.at(numberText)});
      }
    }
  }
  if (!result.Ok()) return result;

  // Formulas become blocks of their groups before the files are compiled.
  CompileCalculations(files, &result);
  if (!result.Ok()) return result;
  // Pages become the blocks of their layouts.
  CompilePages(files, &result);
  if (!result.Ok()) return result;
  // Questions name fields of forms from any source.
  CompileInterviews(files, &result);
  if (!result.Ok()) return result;
  // So do reviews.
  CheckReviews(files, &result);
  if (!result.Ok()) return result;
  // And the field lists of electronic filing.
  CheckEFileFields(files, &result);
  // Conversion packages name fields of this library and of the names' one.
  CompileConversions(files, nameFiles, &result);
  // Covers both the filing check and the conversions, since there is no test between those two.
  if (!result.Ok()) return result;

  for (const FileDef& file : files) {
    for (const GroupDef& group : file.groups) {
      // Needs a second loop: a short record may match a full one from any source, so `full` has to
      // be complete first. A miss is only a warning and the file is still built.
      if (!group.definition || !group.definition->isShort) continue;
      const DefinitionDef& def = *group.definition;
      const std::string number = def.texts.at(def.isSet ? 1 : 2);
      std::vector<std::tuple<std::string, std::string, std::string>> keys;
      if (def.isSet) {
        keys.emplace_back(def.name, "", number);
      } else {
        for (const auto& set : def.sets) keys.emplace_back(set.name, def.name, number);
      }
      for (const auto& key : keys) {
        if (!full.count(key))
          result.warnings.push_back({file.source, def.line,
                                     "short record of `" + def.name + "` number " + number +
                                         " has no full record of that number in these sources"});
      }
    }
    OutputFile out;
    // A failed file does not end the loop, so the other files are still compiled and report their
    // own errors.
    if (FileCompiler(file, result).Run(&out)) result.files.push_back(std::move(out));
  }
  // A build with a fault writes nothing, not the files that compiled.
  if (!result.Ok()) result.files.clear();
  return result;
}

// Answers an empty string on success, otherwise the first failure. Files replaced before that
// failure stay replaced.
std::string WriteLibrary(const BuildResult& result, const std::string& folder) {
  namespace fs = std::filesystem;
  std::random_device random;
  for (const OutputFile& file : result.files) {
    const fs::path target = fs::path(folder) / file.path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot make folder " + target.parent_path().string() + ": " + ec.message();
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system, and the target keeps its old content until the new bytes are complete.
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + "." +
                                                  std::to_string(random()) + ".tmp");
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
      // Closing flushes the stream, so the test after it also sees a write that fails only then,
      // as well as a file that never opened.
      out.close();
      if (!out) {
        fs::remove(temp, ec);
        return "cannot write " + temp.string();
      }
    }
    fs::rename(temp, target, ec);
    if (ec) {
      // The message is saved first because removing the temporary file overwrites `ec`.
      const std::string why = ec.message();
      fs::remove(temp, ec);
      return "cannot replace " + target.string() + ": " + why;
    }
  }
  return {};
}

std::string ReadSourceFile(const std::string& path, SourceText* out) {
  std::error_code ec;
  // Tested first because on some platforms a folder can be opened as a stream and fails only when
  // read.
  if (std::filesystem::is_directory(path, ec)) return path + " is a folder, not a source file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Only a read error counts. An empty file sets the fail bit on `buffer`, not on `in`, and gives
  // an empty text.
  if (in.bad()) return "cannot read " + path;
  out->name = path;
  out->text = buffer.str();
  return {};
}

}  // namespace formlibtool
