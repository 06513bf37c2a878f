// The import's tree list: the column positions its rows set, the drawing
// of a row (a negative amount red unless its row is selected, a business
// top-level row with its name only) and the expander box under the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/engine/zimItemTree.h"
#include "import/engine/zimTaxLineTable.h"
#include "import/zimTreeList.h"
#include "platform/wincore/wincore.h"
#include "platform/wingdi/wingdi.h"
#include "platform/wintest/wtFixture.h"

namespace {

TEST(TreeColumns, PositionZeroStaysAndTheOthersFollowTheWidestColumns) {
  zimTreeColumns columns;
  EXPECT_EQ(columns.GetPositions()[0], 212);
  // Column 0's width never moves position 0; column 1 adds twelve pixels.
  EXPECT_TRUE(columns.Widen({500, 60, 20, 80, 90}, 7));
  EXPECT_EQ(columns.GetPositions(), (std::array<int, 5>{212, 212 + 60 + 14 + 12, 298 + 20 + 14, 332 + 80 + 14,
                                                        426 + 90 + 14}));
  // Narrower rows change nothing; an equal width counts as widening.
  EXPECT_FALSE(columns.Widen({10, 10, 10, 10, 10}, 7));
  EXPECT_TRUE(columns.Widen({10, 60}, 7));
  // More columns than five grow the widths, never the positions.
  const std::array<int, 5> before = columns.GetPositions();
  EXPECT_TRUE(columns.Widen({0, 0, 0, 0, 0, 300, 400}, 7));
  EXPECT_EQ(columns.GetWidths().size(), 7u);
  EXPECT_EQ(columns.GetPositions(), before);
}

TEST(TreeColumns, TheExpanderIsTheNineByNineBoxAtTheRowsIndentation) {
  struct Case {
    int level;
    POINT at;
    bool in;
  };
  for (const Case& row : {Case{0, {0, 4}, true}, Case{0, {8, 12}, true}, Case{0, {9, 4}, false},
                          Case{0, {0, 3}, false}, Case{0, {0, 13}, false}, Case{2, {30, 4}, true},
                          Case{2, {29, 8}, false}, Case{2, {38, 12}, true}, Case{2, {40, 8}, false}})
    EXPECT_EQ(zimTreeListBox::InExpander(row.level, row.at), row.in) << row.level << " " << row.at.x << "," << row.at.y;
}

TEST(TreeRows, RowsAreComposedOfFiveColumnsWithTheCopyWhereTheFormKeepsCopiesApart) {
  zimTaxLineTable table;
  const std::string schedule = "100 SY    Schedule B\n110 L     Interest income\n200 S     Schedule A\n210 L     Gifts\n";
  ASSERT_EQ(table.ReadSchedule({reinterpret_cast<const std::uint8_t*>(schedule.data()), schedule.size()}), 0);
  zimTreeNode node;
  node.item.amount = -1234567;
  node.item.count = 3;
  node.item.copy = "2";
  node.item.formText = "Schedule B";
  node.item.lineText = "Interest income";
  node.item.line = 110;
  node.item.className = "Bank";
  node.item.name = "First Bank";
  struct Case {
    std::uint32_t kind;
    std::uint32_t product;
    std::uint16_t line;
    bool summary;
    const char* text;
    std::uint16_t image;
  };
  for (const Case& row : {
           Case{zimImportItem::kCategoryGroup, 0, 110, false, "Interest\t-12,345.67\t3\tSchedule B\tInterest income", 24248},
           Case{zimImportItem::kCategoryGroup, 0, 110, true, "Interest\t-12,345.67\t3\tSchedule B\tInterest income", 24278},
           Case{zimImportItem::kClassGroup, 0, 110, false, "Bank\t-12,345.67\t3\tSchedule B, 2\tInterest income", 24244},
           Case{zimImportItem::kClassGroup, 0, 110, true, "Bank\t-12,345.67\t3\tSchedule B, 2\tInterest income", 24276},
           Case{zimImportItem::kLeaf, 0, 110, false, "First Bank\t-12,345.67\t3\tSchedule B, 2\tInterest income", 24240},
           Case{zimImportItem::kLeaf, 1, 210, false, "First Bank\t-12,345.67\t3\tSchedule B\tInterest income", 24272},
       }) {
    node.item.kind = row.kind;
    node.item.product = row.product;
    node.item.line = row.line;
    const zimComposedRow composed = zimComposeRow(node, "Interest", row.summary, &table);
    EXPECT_EQ(composed.text, row.text) << row.kind << " " << row.line;
    EXPECT_EQ(composed.imageBase, row.image) << row.kind << " " << row.line;
  }
}

class TreeRowDrawing : public wtWindowTest {
 protected:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 16;

  void SetUp() override {
    wgInstallWindowDCs();
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);  // in colour
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    look.positions = {212, 330, 380, 480, 560};
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    wtWindowTest::TearDown();
  }
  void Draw(const zimTreeRow& row) { zimDrawTreeRow(dc, RECT{0, 0, kWidth, kHeight}, row, look); }
  // How many pixels between the two x positions the test accepts.
  template <typename Test>
  int Count(int from, int to, Test test) const {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = 0; y < kHeight; ++y)
        if (test(GetPixel(dc, x, y))) ++n;
    return n;
  }
  // Text is smoothed: a colour is told by its strongest channels.
  static bool Red(COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 96 && GetBValue(c) < 96; }
  static bool Cyan(COLORREF c) { return GetRValue(c) < 96 && GetGValue(c) > 160 && GetBValue(c) > 160; }
  static bool Inked(COLORREF c) { return c != GetSysColor(COLOR_WINDOW); }
  static bool InkedInverted(COLORREF c) { return c != (~GetSysColor(COLOR_WINDOW) & 0xFFFFFF); }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  zimTreeRowLook look;
};

TEST_F(TreeRowDrawing, ANegativeAmountIsRedUnlessItsRowIsSelected) {
  zimTreeNode node;
  node.item.kind = zimImportItem::kCategoryGroup;
  zimTreeRow row;
  row.text = "Gifts\t-12,345.67\t3\tSchedule A\tGifts by cash or check";
  row.node = &node;
  Draw(row);
  EXPECT_GT(Count(212, 330, Red), 0);
  EXPECT_EQ(Count(0, 212, Red) + Count(330, kWidth, Red), 0);  // only the amount
  // The count and the form and line columns are drawn too.
  EXPECT_GT(Count(330, 380, Inked), 0);
  EXPECT_GT(Count(480, kWidth, Inked), 0);

  look.selected = true;
  Draw(row);
  EXPECT_EQ(Count(0, kWidth, Red) + Count(0, kWidth, Cyan), 0);  // neither red nor red inverted
  EXPECT_GT(Count(212, 330, InkedInverted), 0);

  row.text = "Salary\t 1,234.56\t1\tW-2\tWages";
  look.selected = false;
  Draw(row);
  EXPECT_EQ(Count(0, kWidth, Red), 0);
}

TEST_F(TreeRowDrawing, ABusinessTopLevelRowShowsItsNameOnlyOutsideTheAllList) {
  zimTreeNode node;
  node.item.kind = zimImportItem::kCategoryGroup;
  node.item.product = 1;
  zimTreeRow row;
  row.text = "Office supplies\t-1,200.00\t4\tSchedule C\tSupplies";
  row.node = &node;
  // Nothing right of the name's column but the dotted line before column 2.
  const int dotted = look.positions[2] - 7;
  Draw(row);
  EXPECT_GT(Count(0, 212, Inked), 0);
  EXPECT_EQ(Count(212, dotted, Inked) + Count(dotted + 1, kWidth, Inked), 0);
  // The All list adds its amount and count, never its form and line; a
  // row below the top level shows every column.
  look.allList = true;
  Draw(row);
  EXPECT_GT(Count(212, 330, Red), 0);
  EXPECT_GT(Count(330, dotted, Inked), 0);
  EXPECT_EQ(Count(dotted + 1, kWidth, Inked), 0);
  look.allList = false;
  row.level = 1;
  Draw(row);
  EXPECT_GT(Count(480, kWidth, Inked), 0);
}

}  // namespace

namespace {

class TreeListWindow : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
  }
};

TEST_F(TreeListWindow, RowsAreMeasuredKeptAsItemDataAndDeletedWithTheirListRows) {
  afxWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 300}, nullptr, 0));
  zimTreeListBox list(nullptr);
  ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_EXTENDEDSEL,
                            RECT{0, 0, 680, 280}, parent.m_hWnd, zimTreeListBox::kAllListId));
  list.SetControlId(zimTreeListBox::kAllListId);
  zimTreeNode group;
  group.item.kind = zimImportItem::kCategoryGroup;
  zimTreeNode leaf;
  leaf.parent = &group;
  ASSERT_EQ(list.AddRow("Gifts\t-50.00\t2\tSchedule A\tGifts", 24248, 0, &group), 0);
  ASSERT_EQ(list.AddRow("Medical\t 10.00\t1\tSchedule A\tMedicine", 24249, 0, &group), 1);
  ASSERT_EQ(list.InsertRow(1, "Church\t-50.00\t1\t\t", 24241, 1, &leaf, {true}), 1);
  EXPECT_EQ(list.GetCount(), 3);
  ASSERT_NE(list.GetRow(1), nullptr);
  EXPECT_EQ(list.GetRow(1)->state, zimTreeRow::kLeaf);
  EXPECT_EQ(list.GetRow(0)->state, zimTreeRow::kCollapsed);
  EXPECT_EQ(list.GetRow(2)->text, "Medical\t 10.00\t1\tSchedule A\tMedicine");
  EXPECT_EQ(list.SendMessage(LB_GETITEMHEIGHT, 2), zimTreeListBox::kMarkHeight);
  EXPECT_EQ(list.GetColumns().GetPositions()[0], 212);
  EXPECT_GT(list.GetColumns().GetPositions()[1], 212);
  // A deleted list row takes its row object with it.
  list.SendMessage(LB_DELETESTRING, 1);
  EXPECT_EQ(list.GetRow(1)->text, "Medical\t 10.00\t1\tSchedule A\tMedicine");
  list.SendMessage(LB_RESETCONTENT);
  EXPECT_EQ(list.GetCount(), 0);
  list.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace

namespace {

// A category with two classes of two transactions each, and one
// transaction without a class.
class TreeListExpansion : public wtWindowTest {
 protected:
  void SetUp() override {
    wgInstallWindowDCs();
    wxRegisterControls();
    zbsStatus status = 0;
    for (const auto& [name, className] : std::vector<std::pair<std::string, std::string>>{
             {"a", "Home"}, {"b", "Home"}, {"c", "Office"}, {"d", "Office"}, {"e", ""}}) {
      zimImportItem item;
      item.name = name;
      item.className = className;
      item.classNumber = static_cast<std::uint16_t>(className.size());
      item.amount = 100;
      item.category = 5000;
      item.line = 280;
      ASSERT_TRUE(tree.AddItem(&status, item));
    }
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 300}, nullptr, 0));
    ASSERT_TRUE(list.CreateEx(0, "LISTBOX", "",
                              WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL | LBS_NOTIFY,
                              RECT{0, 0, 680, 280}, parent.m_hWnd, 1001));
    list.SetControlId(1001);
    list.SendMessage(LB_SETITEMHEIGHT, 0, zimTreeListBox::kMarkHeight);
    ASSERT_EQ(list.AddRow("Gifts", kZimCategoryImage + 1, 0, *tree.GetTopLevel().begin()), 0);
  }
  void TearDown() override {
    list.DestroyWindow();
    parent.DestroyWindow();
    wtWindowTest::TearDown();
  }
  static zimComposedRow Compose(const zimTreeNode& node) { return zimComposeRow(node, "Gifts", false, nullptr); }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetCount(); ++i)
      rows.push_back(std::to_string(list.GetRow(i)->level) + " " + list.GetRow(i)->text.substr(0, 1) + " " +
                     std::to_string(list.GetRow(i)->imageId));
    return rows;
  }

  // The owner: the list's double clicks it hears of.
  struct Owner : afxWnd {
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
      if (HIWORD(wParam) == LBN_DBLCLK) ++doubleClicks;
      return afxWnd::OnCommand(wParam, lParam);
    }
    int doubleClicks = 0;
  };

  zimItemTree tree{0};
  Owner parent;
  zimTreeListBox list{nullptr};
};

TEST_F(TreeListExpansion, ExpandingInsertsTheAcceptedChildrenAndCollapsingRemovesEveryDeeperRow) {
  const auto all = [](const zimTreeNode&) { return true; };
  // The classes come before the transaction of none; the last sibling
  // takes the second picture, an expanded row its expanded one.
  EXPECT_EQ(list.ExpandRow(0, all, Compose), 3);
  EXPECT_EQ(list.ExpandRow(0, all, Compose), 0);  // already expanded
  EXPECT_EQ(list.ExpandRow(2, all, Compose), 2);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0 G 24251", "1 H 24244", "1 O 24246", "2 c 24240", "2 d 24241",
                                              "1 e 24241"}));
  // The connector of the class's siblings runs on through its rows.
  EXPECT_EQ(list.GetRow(3)->continuing, (std::vector<bool>{false, true}));
  EXPECT_EQ(list.GetRow(5)->state, zimTreeRow::kLeaf);
  EXPECT_FALSE(list.CollapseRow(5));  // a transaction does not collapse
  // Collapsing the category takes the class's rows with its own.
  EXPECT_TRUE(list.CollapseRow(0));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0 G 24249"}));
  EXPECT_FALSE(list.CollapseRow(0));
  // A filter leaves rows out: the last one shown is the last sibling.
  EXPECT_EQ(list.ExpandRow(0, [](const zimTreeNode& node) { return node.item.kind != zimImportItem::kClassGroup; },
                           Compose),
            1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0 G 24251", "1 e 24241"}));
}

}  // namespace

namespace {

TEST_F(TreeListExpansion, APressInTheExpanderTellsTheOwnerOfADoubleClickAndLeavesTheButtonFree) {
  ASSERT_EQ(list.ExpandRow(0, [](const zimTreeNode&) { return true; }, Compose), 3);
  struct Press {
    POINT at;
    int doubleClicks;
  };
  // Row 0's box at its left edge; row 1 (a class) one level in; the name.
  for (const Press& press : {Press{{4, 8}, 1}, Press{{19, 16 + 8}, 1}, Press{{60, 8}, 0}, Press{{4, 16 + 8}, 0}}) {
    parent.doubleClicks = 0;
    const LPARAM at = MAKELPARAM(press.at.x, press.at.y);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list.SendMessage(WM_LBUTTONUP, 0, at);
    Pump();
    EXPECT_EQ(parent.doubleClicks, press.doubleClicks) << press.at.x << "," << press.at.y;
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

}  // namespace
