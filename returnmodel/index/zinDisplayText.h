// Display texts: the help and explanation texts shown beside interview
// screens and for fields and topics. A display text is an ordered list of
// pieces; each piece has a key (its heading), a title part and a body part,
// and each part is an object list (ztfObjectList.h) of text, reference and
// link items, so a part can show live field values and links.
//
// One display text can be composed three ways (Compose): flags 1 an index of
// titles, each item a number link to its piece; flags 2 the bodies only;
// flags 3 full entries, a piece's key as its heading, then title and body.
//
// Text stream form (text mode): the name as a counted text; the piece count
// on a line; per piece its key as a counted text, then for the title and the
// body a presence number (1 or 0) on a line and, when 1, the part: its list
// presence number and, when 1, the object list's own stream form. Class 1258
// then adds the number of identifiers (1 or 2) on a line, the form
// identifier as a counted text and, with 2, the field identifier likewise.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/status.h"
#include "foundation/zbsId8.h"
#include "foundation/zbsList.h"
#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class zbsStream;
class zfdTextPairSet;
class zfdTextUnpacker;
class ztfFormSetBase;
class ztfNumberedValueList;
class ztfObjectList;

// A title or body part: an owned object list (or none) and the form set
// that the list is given before it is handed out.
class zinPiecePart : public zbsObject {
 public:
  zinPiecePart() = default;
  zinPiecePart(const zinPiecePart&) = delete;
  zinPiecePart& operator=(const zinPiecePart&) = delete;
  ~zinPiecePart() override;

  void SetFormSet(ztfFormSetBase* formSet) { m_formSet = formSet; }
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  // The list after giving it the part's form set; null when none.
  ztfObjectList* GetList();
  // Takes the list over (deleting the one held).
  void SetList(std::unique_ptr<ztfObjectList> list);
  bool HasList() const { return m_list != nullptr; }
  // The list's composed text into out (empty without a list).
  ZBS_NODISCARD zbsStatus ComposeText(zbsString& out);

 protected:
  // Copies the form set and a clone of the list into the other part; 3
  // when the clone cannot be made.
  ZBS_NODISCARD zbsStatus CloneInto(zinPiecePart& copy);
  // A new part of the subclass made through CloneInto; null with the status
  // on failure.
  template <class Part>
  std::unique_ptr<Part> CloneAs(zbsStatus* status);

 private:
  std::unique_ptr<ztfObjectList> m_list;
  ztfFormSetBase* m_formSet = nullptr;  // not owned
};

class zinPieceTitle : public zinPiecePart {
 public:
  // A new title with the form set and a clone of the list; null with 3 in
  // *status on failure.
  std::unique_ptr<zinPieceTitle> Clone(zbsStatus* status);
};

class zinPieceBody : public zinPiecePart {
 public:
  std::unique_ptr<zinPieceBody> Clone(zbsStatus* status);
};

class zinTextPiece : public zbsObject {
 public:
  zinTextPiece() = default;
  zinTextPiece(const zinTextPiece&) = delete;
  zinTextPiece& operator=(const zinTextPiece&) = delete;
  ~zinTextPiece() override;

  // The parts (null when absent); each is given the piece's form set.
  zinPieceTitle* GetTitle();
  zinPieceBody* GetBody();
  // Take the parts over.
  void SetTitle(std::unique_ptr<zinPieceTitle> title);
  void SetBody(std::unique_ptr<zinPieceBody> body);

  // Stores the form set and gives it to both parts.
  void SetFormSet(ztfFormSetBase* formSet);
  ztfFormSetBase* GetFormSet() const { return m_formSet; }
  const zbsString& GetKey() const { return m_key; }
  ZBS_NODISCARD zbsStatus SetKey(const zbsString& key) { return m_key.Assign(key); }
  ZBS_NODISCARD zbsStatus SetKey(const char* key) { return m_key.SetText(key); }

  // A new piece with the form set and clones of both parts; the key stays
  // empty. Null with the status on failure (3 when memory runs out).
  std::unique_ptr<zinTextPiece> Clone(zbsStatus* status);

  // The composed texts of the titles compared ignoring case, then those of
  // the bodies; a missing part is an empty text. -1, 0 or 1.
  static int Compare(zinTextPiece* a, zinTextPiece* b);

 private:
  std::unique_ptr<zinPieceTitle> m_title;
  std::unique_ptr<zinPieceBody> m_body;
  ztfFormSetBase* m_formSet = nullptr;  // not owned
  zbsString m_key;
};

class zinDisplayText : public zbsList {
 public:
  static constexpr std::uint16_t kClassId = 1257;
  // Flags of Compose.
  static constexpr std::uint16_t kTitles = 1, kBodies = 2, kEntries = 3;

  zinDisplayText();
  // From a compiled display text: the name is the result's first text; each
  // text pair makes a piece whose title is made from the pair's first rich
  // text and whose body from its second (when present), through
  // ztfObjectList::AddFromCommand with the values. Pieces made before a
  // failure stay; 3 when memory runs out, the library's statuses.
  zinDisplayText(zbsStatus* status, const zfdTextPairSet& result, ztfFormSetBase* formSet,
                 const ztfNumberedValueList* values, const ztfNumberedValueList* flagValues,
                 zfdTextUnpacker* decoder);
  zinDisplayText(const zinDisplayText&) = delete;
  zinDisplayText& operator=(const zinDisplayText&) = delete;
  // Deletes the pieces.
  ~zinDisplayText() override;

  std::uint16_t GetTypeId() const override { return kClassId; }

  const zbsString& GetName() const { return m_name; }
  ZBS_NODISCARD zbsStatus SetName(const char* name) { return m_name.SetText(name); }
  ztfFormSetBase* GetOwner() const { return m_formSet; }
  // Stores the form set and gives it to every piece.
  void SetOwner(ztfFormSetBase* formSet);

  std::uint16_t GetPieceCount() const { return GetCount(); }
  // The piece after giving it the text's form set; null past the end.
  zinTextPiece* GetPiece(int index) const;
  // Appends a piece the text then owns (given the text's form set); the
  // piece is deleted when it cannot be added, and a null piece answers 3.
  ZBS_NODISCARD zbsStatus AddPiece(std::unique_ptr<zinTextPiece> piece);

  // A new display text (class 1257, also for a 1258) with the name, the form
  // set and a clone of every piece; null on failure (3 when memory runs
  // out).
  std::unique_ptr<zinDisplayText> Clone(zbsStatus* status) const;

  // A new object list with the composition of every piece (see the file
  // comment); *startLine, when given, the line at which the piece `index`
  // starts (0 when the index is past the end). Null on failure.
  virtual std::unique_ptr<ztfObjectList> Compose(std::uint16_t flags, std::uint16_t index, std::uint16_t* startLine);
  std::unique_ptr<ztfObjectList> Compose(std::uint16_t flags);

  // Appends a clone of every piece of the other text (clones carry no key).
  // With skipDuplicates a clone equal to a piece already held is dropped;
  // otherwise the clone of the other's first piece takes the key. The first
  // failure is answered.
  ZBS_NODISCARD zbsStatus Merge(const zinDisplayText& other, const char* key, bool skipDuplicates);
  ZBS_NODISCARD zbsStatus Merge(const zinDisplayText& other) { return Merge(other, "", false); }

  ZBS_NODISCARD virtual zbsStatus WriteText(zbsStream* stream) const;
  // Reads what WriteText wrote, appending its pieces; the form set is given
  // to every piece at the end. Stops at the first failure, keeping the
  // pieces read so far.
  ZBS_NODISCARD virtual zbsStatus ReadText(zbsStream* stream, ztfFormSetBase* formSet);

  // The piece as composed with the flags, as a new list; null on failure.
  std::unique_ptr<ztfObjectList> ComposePiece(zbsStatus* status, zinTextPiece* piece, std::uint16_t index, std::uint16_t flags);

 private:
  // Appends a number link (the piece's index) per item of the title's
  // resolved copy.
  void BuildTitleLinks(zbsStatus* status, zinPieceTitle* title, std::uint16_t index, ztfObjectList& out);

  zbsString m_name;
  ztfFormSetBase* m_formSet = nullptr;  // not owned
};

// A display text that describes one field: the form identifier and the
// field's identifier (optional).
class zinDisplayText1258 : public zinDisplayText {
 public:
  static constexpr std::uint16_t kClassId = 1258;

  zinDisplayText1258() = default;
  std::uint16_t GetTypeId() const override { return kClassId; }

  // Stores the form identifier; a given field identifier is stored, none
  // leaves the one held. 3 when it cannot be kept.
  ZBS_NODISCARD zbsStatus SetField(const zbsId8& form, const zbsId8* field);
  const zbsId8& GetFormId() const { return m_form; }
  // The field identifier, or null.
  const zbsId8* GetFieldId() const { return m_field.get(); }

  ZBS_NODISCARD zbsStatus WriteText(zbsStream* stream) const override;
  ZBS_NODISCARD zbsStatus ReadText(zbsStream* stream, ztfFormSetBase* formSet) override;

 private:
  zbsId8 m_form;
  std::unique_ptr<zbsId8> m_field;
};

// The first text, then " - " and the second when both are not empty; empty
// when the first is.
ZBS_NODISCARD zbsStatus JoinWithDash(const zbsString& first, const zbsString& second, zbsString& out);
