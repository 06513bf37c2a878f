// zimSornellLinks: what the link sheet's Link and Unlink change in the
// personal program's book, where all transactions of a category flow to
// the category's line.
//
// Linking or unlinking only some transactions of a category moves them to
// another category, chosen or named in the Recategorize dialog after the
// note 24353 (24354 for an unlink) until its Don't show box writes
// [Sornell] NoCategoryInfo=1; that category then takes the line. A line on
// a form of several copies (its heading's flag Y, program release 5 and
// later) first asks the Reclassify dialog for the class, which names the
// copy the transactions belong to.
//
// Nothing is written into the book before every dialog went through: a
// Cancel anywhere leaves the book as it was (a new class or category is
// made only then).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class afxWnd;
class zimSornellSheet;

class zimSornellLinks {
 public:
  static constexpr std::uint16_t kIdsSection = 24328;
  static constexpr std::uint16_t kIdsNoCategoryInfoKey = 24361;
  static constexpr std::uint16_t kIdsMoveToLinked = 24353;
  static constexpr std::uint16_t kIdsMoveToUnlinked = 24354;
  // The release of the personal program from which lines of forms of
  // several copies need a class.
  static constexpr std::uint16_t kFirstClassRelease = 5;

  // A transaction as the book's changes name it.
  struct Item {
    std::uint16_t number = 0;
    std::uint16_t second = 0;
    std::string reference;
  };

  // The note and the dialogs run over the page through the sheet (which
  // cancels them when the book is lost); `stillShown` says after each
  // whether the page and its sheet still stand.
  zimSornellLinks(zimSornellSheet* sheet, afxWnd* page, std::function<bool()> stillShown);

  // Links the items of the category (which holds `count` transactions in
  // all) to the line. Whether the book may have changed, so that the page
  // reads it again.
  bool Link(std::uint16_t category, std::size_t count, const std::vector<Item>& items, std::uint16_t line);
  // Takes the items of the category off their line.
  bool Unlink(std::uint16_t category, std::size_t count, const std::vector<Item>& items);
  // Whether a link to the line needs a class.
  bool NeedsClass(std::uint16_t line) const;

 private:
  // "The link was not written into your book..." (GnuCash holds it open).
  void TellNotWritten();
  // What a dialog chose: a listed number, or a new name (and copy).
  struct Choice {
    bool isNew = false;
    std::uint16_t number = 0;
    std::string name;
    int copy = 0;
  };
  bool ChooseClass(Choice* choice);
  bool ConfirmCategoryMove(std::uint16_t line);
  bool ChooseCategory(std::uint16_t line, Choice* choice);
  // Moves the items to the chosen category (made when new) with the class
  // (0: none kept as it is); the category's number, 0 when none could be
  // had.
  std::uint16_t MoveItems(std::uint16_t from, const Choice& category, const std::vector<Item>& items,
                          std::uint16_t classNumber);
  // The chosen class's number, the class made when it is new; 0 when none.
  std::uint16_t MakeClass(const Choice& choice);
  void SetClasses(const std::vector<Item>& items, std::uint16_t classNumber);

  zimSornellSheet* m_sheet;
  afxWnd* m_page;
  std::function<bool()> m_stillShown;
};
