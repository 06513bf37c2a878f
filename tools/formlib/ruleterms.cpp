/*
 * Turns the tokens of rule source text into the little-endian bytes of terms, rich texts and
 * routine records, and packs finished records into routine blocks and named entries. The parser
 * works by recursive descent: a method reads its words, checks them and appends bytes to the
 * buffer it is given. The token index belongs to the caller, except in ParseRoutineRecord, which
 * starts at the first token and must use them all up. The first fault stores its message and
 * returns false up the whole chain; bytes appended before it may stay in the buffer, so output
 * counts only after success.
 */
#include "tools/formlib/ruleterms.h"

#include <cctype>
#include <cstdint>

namespace formlibtool {

namespace {

// Terms nest no deeper than the program's readers accept.
constexpr int kMaxDepth = 200;

// One parser serves one call of the functions at the end, so the nesting depth starts at zero each
// time. Several writers may stand on the same buffer: a method often puts a kind byte through its
// own writer and lets another method append the body, which works because all of them add at the
// buffer's end.
class RuleParser {
 public:
  RuleParser(const RuleTokens& tokens, std::size_t& i, std::string* error) : t_(tokens), i_(i), error_(error) {}

  // Nested terms come through here and not straight to TermBody, since this is where the depth is
  // counted; a new kind of term that holds terms must do the same. The 200th level is accepted and
  // the 201st refused. The refusal leaves depth_ raised, which does no harm because a fault ends
  // the parse.
  bool Term(Bytes* out) {
    if (++depth_ > kMaxDepth) return Fail("terms nest deeper than " + std::to_string(kMaxDepth) + " levels");
    const bool ok = TermBody(out);
    --depth_;
    return ok;
  }

  // Collects the terms first, because their count stands in front of them. The table has no
  // offsets: `( int 5 )` gives 01 00 for the count, then 02 00 00 05 00 for the term. `( )` is a
  // table of count zero.
  bool TermTable(Bytes* out) {
    std::vector<Bytes> terms;
    if (!Open("a table of terms")) return false;
    while (!Closing()) {
      Bytes term;
      if (!Term(&term)) return false;
      terms.push_back(std::move(term));
    }
    return Close() && Table(terms, false, out);
  }

  // The parts go to a buffer of their own, since their total length is written before them; a
  // fault inside therefore adds nothing to *out. `( "AB" style1 close )` becomes 04 00 04 00 41 42
  // 02 08.
  bool Rich(Bytes* out) {
    if (!Open("`rich`")) return false;
    Bytes text;
    std::uint32_t counts[6] = {0, 0, 0, 0, 0, 0};  // capacity hints by part list
    ByteWriter w(text);
    while (!Closing()) {
      if (Quoted()) {
        const std::string s = t_[i_++].text;
        for (unsigned char c : s) {
          // Texts and part codes share one byte stream without a mark between them. The codes
          // written below (2 to 8, 11, 12 and 14) all lie outside the characters allowed here, so
          // a text byte cannot be taken for the start of a part.
          if (!((c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13))
            return Fail("a rich text's characters are printable ASCII, tab, line feed or carriage return");
        }
        w.PutChars(s);
        ++counts[0];
        continue;
      }
      const std::string word = Word();
      std::int64_t v = 0;
      if (word == "style1") {
        w.Put8(2);
      } else if (word == "style2") {
        w.Put8(3);
      } else if (word == "close") {
        w.Put8(8);
      } else if (word == "number") {
        if (!Number(-0x8000, 0xFFFF, "`number`", &v)) return false;
        w.Put8(7);
        w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
        ++counts[5];
      } else if (word == "path" || word == "pathvalue" || word == "pathvalue11") {
        const std::uint8_t code = word == "path" ? 4 : word == "pathvalue" ? 6 : 11;
        // The source gives the value before the entries but the bytes hold it after them, so it is
        // read here and kept until Entries has appended its part. A plain `path` has no value.
        if (code != 4 && !Number(-0x8000, 0xFFFF, "`" + word + "`", &v)) return false;
        w.Put8(code);
        if (!Entries(&text)) return false;
        if (code != 4) w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
        ++counts[code == 4 ? 1 : code == 6 ? 3 : 4];
      } else if (word == "runs" || word == "runs14") {
        std::string first, second;
        if (!Text("`" + word + "`", &first) || !Text("`" + word + "`", &second)) return false;
        // Both runs end at a zero byte, which neither check lets through, so a run cannot end
        // early. The first run is held to the stricter set, without tabs and line ends.
        if (!Printable(first, "the first run of `" + word + "`") || !TextChars(second, "the second run of `" + word + "`"))
          return false;
        w.Put8(word == "runs" ? 5 : 14);
        w.PutChars(first);
        w.Put8(0);
        w.PutChars(second);
        w.Put8(0);
        ++counts[2];
      } else if (word == "names") {
        std::string a, b, run;
        if (!Key("`names`", &a) || !Key("`names`", &b)) return false;
        bool hasNumber = false;
        // The number is optional. Quoted() is tested first so that a run whose quoted text is
        // "number" is still taken as the run.
        if (!AtEnd() && !Quoted() && t_[i_].text == "number") {
          ++i_;
          if (!Number(-0x8000, 0xFFFF, "`number`", &v)) return false;
          hasNumber = true;
        }
        if (!Text("`names`", &run) || !TextChars(run, "the run of `names`")) return false;
        w.Put8(12);
        w.PutChars(a);
        w.Put8(0);
        w.PutChars(b);
        w.Put8(0);
        // One of two codes always stands between the names and the run: 7 with its number, or 8
        // alone. They are the codes of the `number` and `close` parts, but a number written here
        // does not raise counts[5]; the whole part counts once, in counts[2].
        if (hasNumber) {
          w.Put8(7);
          w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
        } else {
          w.Put8(8);
        }
        w.PutChars(run);
        w.Put8(0);
        ++counts[2];
      } else if (word == "byte") {
        // Puts one byte of any value into the stream unchecked against the part codes, and adds to
        // none of the counts.
        if (!Number(0, 0xFF, "`byte`", &v)) return false;
        w.Put8(static_cast<std::uint32_t>(v));
      } else {
        return Fail("expected a text, style1, style2, close, number, path, pathvalue, pathvalue11, runs, runs14, "
                    "names or byte in a rich text, found `" + word + "`");
      }
    }
    if (!Close()) return false;
    if (text.size() > 0xFFFF) return Fail("a rich text holds at most 65535 bytes");
    ByteWriter o(*out);
    o.Put16(static_cast<std::uint32_t>(text.size()), ByteOrder::kLittle);
    o.Put16(static_cast<std::uint32_t>(text.size()), ByteOrder::kLittle);
    // The six counts are present only from 255 bytes on, so the header is 4 bytes for a short text
    // and 16 for a long one: a text of 300 bytes takes 316. The length must be final before this
    // choice is made.
    if (text.size() >= 255) {
      for (std::uint32_t c : counts) o.Put16(c > 0xFFFF ? 0xFFFF : c, ByteOrder::kLittle);
    }
    o.PutBytes(text);
    return true;
  }

  // Reads one whole record, kind byte first. Every kind has to use up the tokens: `raw` does so
  // because Fields runs to the end, the others by the check on the last line.
  bool Record(Bytes* out) {
    const std::string word = Word();
    ByteWriter w(*out);
    std::int64_t v = 0;
    if (word == "number") {
      if (!Number(-0x8000, 0xFFFF, "`number`", &v)) return false;
      w.Put8(100);
      w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
    } else if (word == "only") {
      w.Put8(109);
    } else if (word == "stop") {
      w.Put8(3);
    } else if (word == "textterm") {
      w.Put8(108);
      if (!Literal(out) || !Term(out)) return false;
    } else if (word == "paths") {
      if (!Number(0, 0xFF, "`paths`", &v)) return false;
      if (v != 103 && v != 105 && v != 107 && v != 110) return Fail("`paths` records are of kind 103, 105, 107 or 110");
      w.Put8(static_cast<std::uint32_t>(v));
      // Three cases stay distinct in the bytes: `none` writes flag 0 and no table, `empty` writes
      // flag 1 and a table of count zero, and otherwise at least one path must follow, the flag
      // being 1 again.
      if (!AtEnd() && !Quoted() && t_[i_].text == "none") {
        ++i_;
        w.Put8(0);
      } else {
        std::vector<Bytes> paths;
        if (!AtEnd() && !Quoted() && t_[i_].text == "empty") {
          ++i_;
        } else {
          do {
            Bytes path;
            if (!Elements(&path)) return false;
            paths.push_back(std::move(path));
          } while (!AtEnd());
        }
        w.Put8(1);
        // This table has offsets. With a single path the count and one offset take 4 bytes, so the
        // path is found at offset 4.
        if (!Table(paths, true, out)) return false;
      }
    } else if (word == "twotext") {
      std::int64_t mode = 0;
      std::string a, b;
      if (!Number(0, 0xFF, "`twotext`", &v)) return false;
      if (v != 5 && v != 51) return Fail("`twotext` records are of kind 5 or 51");
      if (!Number(0, 0xFF, "`twotext` (mode)", &mode) || !Text("`twotext`", &a) || !Text("`twotext`", &b)) return false;
      w.Put8(static_cast<std::uint32_t>(v));
      w.Put8(static_cast<std::uint32_t>(mode));
      w.PutCountedText(a);
      w.PutCountedText(b);
      if (!TermTable(out)) return false;
    } else if (word == "raw") {
      if (!Number(0, 0xFF, "`raw`", &v)) return false;
      w.Put8(static_cast<std::uint32_t>(v));
      return Fields(out);
    } else {
      return Fail("expected a record (number, only, stop, textterm, paths, twotext or raw), found `" + word + "`");
    }
    return AtEnd() || Fail("unexpected `" + t_[i_].text + "` at the end of the record");
  }

  // Runs until the tokens end and not to a closing parenthesis, so nothing can follow the fields
  // on the same token list.
  bool Fields(Bytes* out) {
    ByteWriter w(*out);
    while (!AtEnd()) {
      const std::string word = Word();
      std::int64_t v = 0;
      std::string s;
      if (word == "byte") {
        if (!Number(-0x80, 0xFF, "`byte`", &v)) return false;
        w.Put8(static_cast<std::uint32_t>(v));
      } else if (word == "word") {
        if (!Number(-0x8000, 0xFFFF, "`word`", &v)) return false;
        w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      } else if (word == "long") {
        if (!Number(-0x80000000LL, 0xFFFFFFFFLL, "`long`", &v)) return false;
        w.Put32(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      } else if (word == "text") {
        if (!Text("`text`", &s)) return false;
        w.PutCountedText(s);
      } else if (word == "key") {
        if (!Key("`key`", &s)) return false;
        w.PutChars(s);
      } else if (word == "hex") {
        // Takes as many hex tokens as follow. None of the field keywords consists of hex digits
        // alone, so the next keyword ends the run. A token of odd length ends it too and is then
        // refused as an unknown keyword.
        while (!AtEnd() && !Quoted() && IsHex(t_[i_].text)) {
          const std::string& h = t_[i_++].text;
          for (std::size_t k = 0; k < h.size(); k += 2) w.Put8(static_cast<std::uint32_t>(std::stoul(h.substr(k, 2), nullptr, 16)));
        }
      } else if (word == "term") {
        if (!Term(out)) return false;
      } else if (word == "body") {
        // A term's body: the term without its kind byte.
        Bytes term;
        if (!Term(&term)) return false;
        // Skipping one byte is valid because every term that parses has written at least its kind
        // byte. `body int 5` thus gives 00 00 05 00.
        out->insert(out->end(), term.begin() + 1, term.end());
      } else if (word == "terms") {
        if (!TermTable(out)) return false;
      } else if (word == "rich") {
        if (!Rich(out)) return false;
      } else {
        return Fail("expected byte, word, long, text, key, hex, term, body, terms or rich, found `" + word + "`");
      }
    }
    return true;
  }

  // Writes the count, then the offsets if indexed, then the records back to back. Offsets count
  // from the table's own first byte, not from the start of the buffer: two records of 3 and 5
  // bytes get offsets 6 and 9, and the table is 14 bytes long. It returns true in every case so
  // that callers can chain it after Close(). It is public and static for the two builders below,
  // which have no tokens.
  static bool Table(const std::vector<Bytes>& records, bool indexed, Bytes* out) {
    ByteWriter w(*out);
    w.Put16(static_cast<std::uint32_t>(records.size()), ByteOrder::kLittle);
    std::uint32_t offset = 2 + (indexed ? 2 * static_cast<std::uint32_t>(records.size()) : 0);
    if (indexed) {
      for (const Bytes& r : records) {
        w.Put16(offset, ByteOrder::kLittle);
        offset += static_cast<std::uint32_t>(r.size());
      }
    }
    for (const Bytes& r : records) w.PutBytes(r);
    return true;
  }

  // Returns false so that a caller can store the message and leave in one statement.
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

 private:
  // Puts the kind byte before reading the body in most branches; `int`, `var` and `kind` check
  // their number first. Each branch must write the kind as the first byte, since `body` in Fields
  // cuts exactly that byte off.
  bool TermBody(Bytes* out) {
    const std::string word = Word();
    ByteWriter w(*out);
    std::int64_t v = 0;
    if (word == "int") {
      if (!Number(-0x8000, 0xFFFF, "`int`", &v)) return false;
      w.Put8(2);
      w.Put16(0, ByteOrder::kLittle);
      w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      return true;
    }
    if (word == "lit") {
      w.Put8(3);
      return Literal(out);
    }
    if (word == "field") {
      w.Put8(4);
      return FieldBody(out);
    }
    if (word == "var") {
      if (!Number(-0x8000, 0xFFFF, "`var`", &v)) return false;
      w.Put8(5);
      w.Put16(static_cast<std::uint32_t>(v), ByteOrder::kLittle);
      return true;
    }
    if (word == "call") {
      w.Put8(1);
      return CallBody(out);
    }
    if (word == "path") {
      w.Put8(6);
      return Elements(out);
    }
    if (word == "headpath") {
      w.Put8(7);
      if (!AtEnd() && !Quoted() && t_[i_].text == "head") {
        ++i_;
        w.Put8(1);
        std::string name;
        bool copy = false, index = false;
        Bytes indexTerm;
        if (!Key("`head`", &name) || !ElementOptions(&copy, &index, &indexTerm)) return false;
        w.PutChars(name);
        // The copy flag comes before the index flag here and both follow the name. Element writes
        // them the other way round and before the name, so the two layouts cannot share code.
        w.Put8(copy ? 1 : 0);
        w.Put8(index ? 1 : 0);
        w.PutBytes(indexTerm);
      } else {
        w.Put8(0);
      }
      return Elements(out);
    }
    if (word == "tableref") {
      w.Put8(8);
      std::string name;
      Bytes indexTerm;
      const bool hasName = !AtEnd() && !Quoted() && t_[i_].text == "name";
      // The comma steps over the keyword before its operand is read. Name and index are both
      // optional but come in this order, and both are read before anything more is written,
      // because their two flags stand in front of the name and the term.
      if (hasName && (++i_, !Text("`name`", &name))) return false;
      if (name.size() > 0xFFFF) return Fail("a name holds at most 65535 characters");
      const bool hasIndex = !AtEnd() && !Quoted() && t_[i_].text == "index";
      if (hasIndex && (++i_, !Term(&indexTerm))) return false;
      w.Put8(hasName ? 1 : 0);
      w.Put8(hasIndex ? 1 : 0);
      if (hasName) w.PutCountedText(name);
      w.PutBytes(indexTerm);
      return Elements(out);
    }
    if (word == "rich") {
      w.Put8(9);
      return Rich(out);
    }
    if (word == "element") {
      w.Put8(10);
      return Element(out);
    }
    if (word == "item") {
      w.Put8(51);
      return ItemBody(out);
    }
    if (word == "kind") {
      if (!Number(0, 0xFF, "`kind`", &v)) return false;
      // Kinds 1 to 10 and 51 are written by the branches above together with their bodies. A bare
      // byte of such a kind would lack its body, so only the remaining values, such as 0 or 11,
      // may be given by number.
      if ((v >= 1 && v <= 10) || v == 51) return Fail("`kind " + std::to_string(v) + "` has a body; write the term by its name");
      w.Put8(static_cast<std::uint32_t>(v));
      return true;
    }
    return Fail("expected a term (int, lit, field, var, call, path, headpath, tableref, rich, element, item or kind), found `" +
                word + "`");
  }

  // The type is a keyword, stored as its place in the list, or a plain number: `text "AB"` and `2
  // "AB"` give the same bytes. A quoted word is never taken as the type.
  bool Literal(Bytes* out) {
    static const char* const kTypes[] = {"none", "number", "text", "cell"};
    std::int64_t type = -1;
    if (!AtEnd() && !Quoted()) {
      for (int k = 0; k < 4; ++k) {
        if (t_[i_].text == kTypes[k]) type = k;
      }
      if (type >= 0) ++i_;
    }
    if (type < 0 && !Number(0, 0xFF, "the literal type (none, number, text, cell or a number)", &type)) return false;
    std::string text;
    if (!Text("a literal", &text)) return false;
    ByteWriter w(*out);
    w.Put8(static_cast<std::uint32_t>(type));
    w.PutCountedText(text);
    return true;
  }

  // Five bytes: one byte and two words. `field 1 2 3` is 04 01 02 00 03 00, the 04 being put by
  // TermBody; ItemBody uses the same layout behind its own sub-kind 1.
  bool FieldBody(Bytes* out) {
    std::int64_t b = 0, w1 = 0, w2 = 0;
    if (!Number(0, 0xFF, "`field`", &b) || !Number(-0x8000, 0xFFFF, "`field`", &w1) ||
        !Number(-0x8000, 0xFFFF, "`field`", &w2))
      return false;
    ByteWriter w(*out);
    w.Put8(static_cast<std::uint32_t>(b));
    w.Put16(static_cast<std::uint32_t>(w1), ByteOrder::kLittle);
    w.Put16(static_cast<std::uint32_t>(w2), ByteOrder::kLittle);
    return true;
  }

  // The code takes 32 bits and the arguments follow as a table without offsets, unlike the terms
  // of an `item` of sub-kind 5 to 7.
  bool CallBody(Bytes* out) {
    std::int64_t code = 0;
    if (!Number(0, 0xFFFFFFFFLL, "`call`", &code)) return false;
    ByteWriter(*out).Put32(static_cast<std::uint32_t>(code), ByteOrder::kLittle);
    return TermTable(out);
  }

  // The sub-kind decides what follows: 1 and 2 reuse the bodies of `field` and `call`, 3 and 4
  // hold a text, 5 to 7 a text and a table of terms with offsets. Any other value from 0 to 255 is
  // accepted and stands alone.
  bool ItemBody(Bytes* out) {
    std::int64_t sub = 0;
    if (!Number(0, 0xFF, "`item`", &sub)) return false;
    ByteWriter w(*out);
    w.Put8(static_cast<std::uint32_t>(sub));
    std::string text;
    switch (sub) {
      case 1: return FieldBody(out);
      case 2: return CallBody(out);
      case 3:
      case 4:
        if (!Text("`item`", &text)) return false;
        w.PutCountedText(text);
        return true;
      case 5:
      case 6:
      case 7: {
        if (!Text("`item`", &text)) return false;
        w.PutCountedText(text);
        std::vector<Bytes> terms;
        if (!Open("the terms of `item`")) return false;
        while (!Closing()) {
          Bytes term;
          if (!Term(&term)) return false;
          terms.push_back(std::move(term));
        }
        return Close() && Table(terms, true, out);
      }
      default: return true;
    }
  }

  // `NAME [copy] [index TERM]` as a path element: has-index, copy, name, term.
  bool Element(Bytes* out) {
    std::string name;
    bool copy = false, index = false;
    Bytes indexTerm;
    if (!Key("a path element", &name) || !ElementOptions(&copy, &index, &indexTerm)) return false;
    ByteWriter w(*out);
    w.Put8(index ? 1 : 0);
    w.Put8(copy ? 1 : 0);
    w.PutChars(name);
    w.PutBytes(indexTerm);
    return true;
  }

  // Takes `copy` and `index` in either order and leaves the first other token to the caller.
  // Options bind to the innermost element: in `elem A index element B copy` the copy belongs to B,
  // because the index term reads on as far as it can.
  bool ElementOptions(bool* copy, bool* index, Bytes* indexTerm) {
    for (;;) {
      if (AtEnd() || Quoted()) return true;
      if (t_[i_].text == "copy") {
        ++i_;
        *copy = true;
      } else if (t_[i_].text == "index") {
        ++i_;
        *index = true;
        if (!Term(indexTerm)) return false;
      } else {
        return true;
      }
    }
  }

  // `( elem NAME [copy] [index TERM] ... )`: a table of path elements.
  bool Elements(Bytes* out) {
    std::vector<Bytes> elements;
    if (!Open("a path")) return false;
    while (!Closing()) {
      // The index i_ - 1 is valid even when the tokens have run out, since Open has already passed
      // the `(`.
      if (Word() != "elem") return Fail("a path lists `elem NAME [copy] [index TERM]`, found `" + t_[i_ - 1].text + "`");
      Bytes element;
      if (!Element(&element)) return false;
      elements.push_back(std::move(element));
    }
    return Close() && Table(elements, false, out);
  }

  // `( entry KIND NAME VALUE ... )`: the count n and n + 1 path entries.
  bool Entries(Bytes* out) {
    std::vector<Bytes> entries;
    if (!Open("the entries of a path")) return false;
    while (!Closing()) {
      if (Word() != "entry") return Fail("a path lists `entry KIND NAME VALUE`, found `" + t_[i_ - 1].text + "`");
      std::int64_t kind = 0, value = 0;
      std::string name;
      if (!Number(0, 0xFF, "`entry`", &kind) || !Key("`entry`", &name) || !Number(-0x8000, 0xFFFF, "`entry`", &value))
        return false;
      Bytes e;
      ByteWriter w(e);
      w.Put8(static_cast<std::uint32_t>(kind));
      w.PutChars(name);
      w.Put16(static_cast<std::uint32_t>(value), ByteOrder::kLittle);
      entries.push_back(std::move(e));
    }
    if (!Close()) return false;
    // The count byte holds one less than the number of entries, so 256 entries fit as 255.
    // Refusing an empty list also keeps the subtraction from wrapping. Three entries give the byte
    // 2 and then 33 bytes, 11 for each.
    if (entries.empty() || entries.size() > 256) return Fail("a path holds 1 to 256 entries (the last is its final entry)");
    ByteWriter w(*out);
    w.Put8(static_cast<std::uint32_t>(entries.size() - 1));
    for (const Bytes& e : entries) w.PutBytes(e);
    return true;
  }

  // ---- tokens ----
  bool AtEnd() const { return i_ >= t_.size(); }
  bool Quoted() const { return !AtEnd() && t_[i_].quoted; }
  // Gives an empty word at the end of the tokens and does not move the index. No keyword is empty,
  // so callers fall through to their own error without testing for the end first.
  std::string Word() {
    if (AtEnd()) return "";
    return t_[i_++].text;
  }
  bool Open(const std::string& what) {
    if (AtEnd() || Quoted() || t_[i_].text != "(") return Fail(what + " begins with `(`");
    ++i_;
    return true;
  }
  // A quoted ")" is text and closes nothing.
  bool Closing() const { return !AtEnd() && !Quoted() && t_[i_].text == ")"; }
  bool Close() {
    if (!Closing()) return Fail("`(` without `)` on this line");
    ++i_;
    return true;
  }
  // Reads decimal or 0x hex with an optional minus sign, so `-0x10` is -16. Callers that store a
  // 16-bit word pass -0x8000 to 0xFFFF, which admits signed and unsigned spellings alike: -1 and
  // 0xFFFF are both accepted. The index moves only on success.
  bool Number(std::int64_t min, std::int64_t max, const std::string& what, std::int64_t* out) {
    if (AtEnd() || Quoted()) return Fail(what + " expects a number");
    const std::string& s = t_[i_].text;
    std::size_t k = 0;
    bool negative = false;
    if (k < s.size() && s[k] == '-') negative = true, ++k;
    int base = 10;
    if (s.size() - k > 2 && s[k] == '0' && (s[k + 1] == 'x' || s[k + 1] == 'X')) base = 16, k += 2;
    if (k >= s.size()) return Fail(what + " expects a number, found `" + s + "`");
    std::int64_t v = 0;
    for (; k < s.size(); ++k) {
      const char c = s[k];
      int d = -1;
      if (std::isdigit(static_cast<unsigned char>(c))) d = c - '0';
      if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
      if (d < 0 || d >= base) return Fail(what + " expects a number, found `" + s + "`");
      v = v * base + d;
      // Tested after each digit, so v stays far inside 64 bits however long the token is.
      if (v > 0xFFFFFFFFLL) return Fail(what + " " + s + " is too large");
    }
    if (negative) v = -v;
    if (v < min || v > max)
      return Fail(what + " " + s + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    ++i_;
    *out = v;
    return true;
  }
  // Accepts unquoted words as well as quoted text, but not a bare parenthesis: with an operand
  // left out, the `)` is reported here and not swallowed as the text. A parenthesis in quotes is
  // allowed.
  bool Text(const std::string& what, std::string* out) {
    if (AtEnd() || (!Quoted() && (t_[i_].text == "(" || t_[i_].text == ")"))) return Fail(what + " expects a text");
    *out = t_[i_++].text;
    if (out->size() > 0xFFFF) return Fail("a text holds at most 65535 characters");
    return true;
  }
  // An eight-character name, blank padded; names are upper case.
  bool Key(const std::string& what, std::string* out) {
    if (!Text(what, out)) return false;
    if (out->size() > 8) return Fail("name `" + *out + "` is longer than eight characters");
    for (char c : *out) {
      if (std::islower(static_cast<unsigned char>(c))) return Fail("name `" + *out + "` has lower-case letters; names are upper case");
    }
    // The length test above means this can only add blanks, never cut: `ABC` gets five of them.
    // Names therefore always take eight bytes and need no length of their own.
    out->resize(8, ' ');
    return true;
  }
  bool Printable(const std::string& s, const std::string& what) {
    for (unsigned char c : s) {
      if (c < 32 || c > 126) return Fail(what + " holds printable characters only");
    }
    return true;
  }
  bool TextChars(const std::string& s, const std::string& what) {
    for (unsigned char c : s) {
      if (!((c >= 32 && c <= 126) || c == 9 || c == 10 || c == 13))
        return Fail(what + " holds printable characters, tabs and line ends only");
    }
    return true;
  }
  // The length must be even because Fields turns each pair of digits into one byte.
  static bool IsHex(const std::string& s) {
    if (s.empty() || s.size() % 2 != 0) return false;
    for (char c : s) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }

  const RuleTokens& t_;
  std::size_t& i_;
  std::string* error_;
  int depth_ = 0;
};

}  // namespace

bool ParseRuleTerm(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error) {
  return RuleParser(tokens, i, error).Term(out);
}

bool ParseRuleTermTable(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error) {
  return RuleParser(tokens, i, error).TermTable(out);
}

bool ParseRichText(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error) {
  return RuleParser(tokens, i, error).Rich(out);
}

bool ParseRoutineRecord(const RuleTokens& tokens, Bytes* out, std::string* error) {
  std::size_t i = 0;
  return RuleParser(tokens, i, error).Record(out);
}

bool ParseRuleFields(const RuleTokens& tokens, std::size_t& i, Bytes* out, std::string* error) {
  return RuleParser(tokens, i, error).Fields(out);
}

// Wraps the records in a table and puts its byte length in front. Records of 3 and 5 bytes give 0A
// 00 and a 10-byte table in the short form; the long form gives FF FF 0E 00 and a 14-byte table
// with offsets. On failure *out is unchanged.
bool BuildRecordBlock(const std::vector<Bytes>& records, bool longForm, Bytes* out, std::string* error) {
  if (records.size() > 0xFFFF) {
    *error = "a routine holds at most 65535 records";
    return false;
  }
  Bytes table;
  RuleParser::Table(records, longForm, &table);
  // The long form is marked by a first word of 0xFFFF, so a short block may not have that value as
  // its length; its limit is 65534 bytes.
  if (table.size() > 0xFFFF || (!longForm && table.size() == 0xFFFF)) {
    *error = "a routine's records take more than its 16-bit length can count";
    return false;
  }
  if (longForm) {
    std::uint32_t offset = 0;
    for (std::size_t n = 0; n + 1 < records.size(); ++n) offset += static_cast<std::uint32_t>(records[n].size());
    if (2 + 2 * records.size() + offset > 0xFFFF) {
      *error = "a record of the routine lies beyond a 16-bit offset";
      return false;
    }
  }
  ByteWriter w(*out);
  if (longForm) w.Put16(0xFFFF, ByteOrder::kLittle);
  w.Put16(static_cast<std::uint32_t>(table.size()), ByteOrder::kLittle);
  w.PutBytes(table);
  return true;
}

// Builds the entry in a buffer of its own, because the three offsets at its head count from the
// entry's first byte while *out may already hold other data. Nothing is appended to *out on
// failure.
bool BuildNamedEntry(const NamedEntrySource& entry, Bytes* out, std::string* error) {
  if (entry.subRecords.size() > 255) {
    *error = "a named entry holds at most 255 sub-records";
    return false;
  }
  // The name is written with a zero byte as its end, so one inside it would cut it short and shift
  // all that follows.
  if (entry.name.find('\0') != std::string::npos) {
    *error = "a routine's name cannot hold a zero byte";
    return false;
  }
  Bytes e;
  ByteWriter w(e);
  w.PutZeros(6);  // A, B and R, patched below
  for (std::uint16_t word : entry.words) w.Put16(word, ByteOrder::kLittle);
  w.Put8(entry.hasName ? 1 : 0);
  if (entry.hasName) {
    w.PutChars(entry.name);
    w.Put8(0);
  }
  // The count is a single byte, hence the limit of 255 above. With no sub-records this zero byte
  // is all there is; otherwise the table follows and repeats the count as a word.
  w.Put8(static_cast<std::uint32_t>(entry.subRecords.size()));
  if (!entry.subRecords.empty()) RuleParser::Table(entry.subRecords, true, &e);
  const std::size_t a = e.size();
  w.PutBytes(entry.params);
  const std::size_t b = e.size();
  w.PutBytes(entry.locals);
  const std::size_t r = e.size();
  // The params, locals and block lie in this order, so a <= b <= r and testing the last offset
  // covers all three.
  if (r > 0xFFFF) {
    *error = "a named entry's record block lies beyond a 16-bit offset";
    return false;
  }
  w.PutBytes(entry.block);
  // The offsets are known only now. If the params start at byte 20 and take 4 bytes and the locals
  // take 6, the words become 20, 24 and 30. Empty params or locals simply give two equal offsets.
  w.Patch16(0, static_cast<std::uint32_t>(a), ByteOrder::kLittle);
  w.Patch16(2, static_cast<std::uint32_t>(b), ByteOrder::kLittle);
  w.Patch16(4, static_cast<std::uint32_t>(r), ByteOrder::kLittle);
  out->insert(out->end(), e.begin(), e.end());
  return true;
}

}  // namespace formlibtool
