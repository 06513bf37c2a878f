/*
 * Turns a link or unlink request for selected transactions into changes of the book, made through
 * the session. Link and Unlink compare the number of items with the category's count: a full
 * selection changes the category's own tax line, a partial one moves the items to another
 * category. Dialog answers are gathered in Choice values, and the writing steps run only after the
 * last dialog was accepted. Both methods return true once those steps were reached, also when the
 * book refused a change.
 */
#include "import/zimSornellLinks.h"

#include "import/engine/zimTaxLineTable.h"
#include "import/zimSornellDialogs.h"
#include "import/zimSornellSession.h"
#include "import/zimSornellSheet.h"
#include "shell/framework/zafIniSetting.h"
#include "shell/framework/zafResString.h"

// Both pointers are kept without ownership. stillShown must hold a callable, since an empty
// std::function throws when it is called after a dialog.
zimSornellLinks::zimSornellLinks(zimSornellSheet* sheet, afxWnd* page, std::function<bool()> stillShown)
    : m_sheet(sheet), m_page(page), m_stillShown(std::move(stillShown)) {}

// The flag is read from the line's heading, found through parentCode, not from the line itself. A
// missing session, table, entry or heading gives false. A heading can only come from a session's
// table, so GetVersion is reached with a session. With the flag set, release 4 gives false and
// release 5 true.
bool zimSornellLinks::NeedsClass(std::uint16_t line) const {
  const zimSornellSession* session = m_sheet->GetSession();
  const zimTaxLineTable* table = session != nullptr ? session->GetTaxLines() : nullptr;
  const zimTaxLine* entry = table != nullptr ? table->FindLine(line) : nullptr;
  const zimTaxLine* heading = entry != nullptr ? table->FindLine(entry->parentCode) : nullptr;
  return heading != nullptr && session->GetVersion() >= kFirstClassRelease && heading->flagY;
}

// Fills the choice only after OK with the page still shown. The session is used without a check,
// so the caller tests it first, as Link does.
bool zimSornellLinks::ChooseClass(Choice* choice) {
  zimReclassifyDialog dialog(m_sheet->GetSession()->GetClasses(), true, m_sheet, m_page);
  if (m_sheet->RunChild(dialog) != IDOK || !m_stillShown()) return false;
  choice->isNew = dialog.GetMode() == zimChooseOrCreateDialog::kNewMode;
  choice->number = dialog.GetClassId();
  choice->name = dialog.GetNewName();
  choice->copy = dialog.GetCopyNumber();
  return true;
}

bool zimSornellLinks::ConfirmCategoryMove(std::uint16_t line) {
  const std::string section = zafLoadText(kIdsSection);
  const std::string key = zafLoadText(kIdsNoCategoryInfoKey);
  zafIniSetting setting("", section.c_str(), key.c_str());
  // Only the exact text "1" skips the note; an empty or different value shows it.
  if (setting.GetLength() != 0 && std::string(setting.GetText()) == "1") return true;
  std::uint16_t dontShow = 0;
  const int answer = m_sheet->RunBox(zafLoadText(line != 0 ? kIdsMoveToLinked : kIdsMoveToUnlinked),
                                     MB_OK | MB_ICONINFORMATION, &dontShow);
  // Stored before the page is asked about, so the wish to hide the note is kept even when the page
  // went away meanwhile.
  if ((dontShow & 1) != 0) {
    setting.SetNumber(1);
    (void)setting.Write();  // only the note shows again next time
  }
  return answer == IDOK && m_stillShown();
}

bool zimSornellLinks::ChooseCategory(std::uint16_t line, Choice* choice) {
  zimRecategorizeDialog dialog(m_sheet->GetSession()->GetCategories(), line, m_sheet, m_page);
  if (m_sheet->RunChild(dialog) != IDOK || !m_stillShown()) return false;
  choice->isNew = dialog.GetMode() == zimChooseOrCreateDialog::kNewMode;
  choice->number = dialog.GetCategoryId();
  choice->name = dialog.GetNewName();
  return true;
}

// Writes to the book when the class is new, so Link calls it only after its last dialog.
std::uint16_t zimSornellLinks::MakeClass(const Choice& choice) {
  if (!choice.isNew) return choice.number;
  return m_sheet->GetSession()->AddClass(choice.name, choice.copy);
}

void zimSornellLinks::SetClasses(const std::vector<Item>& items, std::uint16_t classNumber) {
  // This also covers a new class that could not be made: the items then keep the class they have.
  if (classNumber == 0) return;
  zimSornellSession* session = m_sheet->GetSession();
  for (const Item& item : items)
    (void)session->SetTransactionClass(item.number, classNumber, item.second, item.reference);  // the refresh shows it
}

std::uint16_t zimSornellLinks::MoveItems(std::uint16_t from, const Choice& category, const std::vector<Item>& items,
                                         std::uint16_t classNumber) {
  zimSornellSession* session = m_sheet->GetSession();
  // The destination must exist before an item can move. A new category is made with code 0, and
  // Link gives it the line afterwards. A result of 0 ends the method with no item moved and no
  // class set.
  const std::uint16_t to = category.isNew ? session->AddCategory(category.name, 0, from) : category.number;
  if (to == 0) return 0;
  for (const Item& item : items)
    (void)session->SetTransactionCategory(item.number, to, item.second, item.reference);  // the refresh shows it
  SetClasses(items, classNumber);
  return to;
}

void zimSornellLinks::TellNotWritten() {
  (void)m_sheet->RunBox(zafLoadText(zimSornellPage::kIdsBookNotWritten), MB_OK | MB_ICONEXCLAMATION, nullptr);
}

// With a count of 5, two items are moved to another category, which then takes the line, while
// five items link the category itself. The class is asked for before the category.
bool zimSornellLinks::Link(std::uint16_t category, std::size_t count, const std::vector<Item>& items,
                           std::uint16_t line) {
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr || items.empty()) return false;
  const bool needsClass = NeedsClass(line);
  Choice classChoice;
  if (needsClass && !ChooseClass(&classChoice)) return false;
  if (items.size() < count) {
    Choice categoryChoice;
    if (!ConfirmCategoryMove(line) || !ChooseCategory(line, &categoryChoice)) return false;
    const std::uint16_t classNumber = needsClass ? MakeClass(classChoice) : 0;
    const std::uint16_t to = MoveItems(category, categoryChoice, items, classNumber);
    if (to != 0) (void)session->SetCategoryTaxLine(to, line);  // the refresh shows what the book took
    return true;
  }
  const std::uint16_t classNumber = needsClass ? MakeClass(classChoice) : 0;
  // The refresh shows what the book took; a link it did not take is told.
  if (session->SetCategoryTaxLine(category, line) == 0) TellNotWritten();
  // Runs even when the line was refused, since the classes are set per transaction.
  SetClasses(items, classNumber);
  return true;
}

bool zimSornellLinks::Unlink(std::uint16_t category, std::size_t count, const std::vector<Item>& items) {
  zimSornellSession* session = m_sheet->GetSession();
  if (session == nullptr || items.empty()) return false;
  if (items.size() >= count) {
    // Code 0 takes the line off the whole category, so no item has to move.
    if (session->SetCategoryTaxLine(category, 0) == 0) TellNotWritten();  // else the refresh shows it
    return true;
  }
  Choice categoryChoice;
  if (!ConfirmCategoryMove(0) || !ChooseCategory(0, &categoryChoice)) return false;
  (void)MoveItems(category, categoryChoice, items, 0);  // 0: no category could be had; the refresh shows the book
  return true;
}
