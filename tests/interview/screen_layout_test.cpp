// The screen layout engine's geometry: placement codes, grid alignment, the
// three alignment passes, page classes, engine buttons, wrapped texts and
// empty screens, each worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "interview/zinScreenLayout.h"
#include "interview/zinTextMeasure.h"
#include "tests/support/memory_text.h"
#include "tests/support/memstream.h"

void PrintTo(const zinLayoutRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

constexpr int kTop = -1;

struct NodeSpec {
  int parent;  // index of the group node, or kTop
  std::uint16_t type;
  std::uint32_t code;
  std::uint32_t horizontal;
  std::uint32_t vertical;
  std::uint16_t width;
  std::uint16_t height;
};

NodeSpec Leaf(std::uint32_t code, std::uint16_t w, std::uint16_t h, std::uint32_t horizontal = 0,
              std::uint32_t vertical = 0, int parent = kTop) {
  return {parent, 5, code, horizontal, vertical, w, h};
}
NodeSpec Group(std::uint32_t code, std::uint32_t horizontal = 0) { return {kTop, zin::kItemGroup, code, horizontal, 0, 0, 0}; }

// Builds the nodes of the specs (sizes through the leaf numbers, as the
// screens set them) and answers them in spec order.
std::vector<zinLayoutNode*> Build(zinScreenLayout& layout, const std::vector<NodeSpec>& specs) {
  zbsStatus status = 0;
  std::vector<zinLayoutNode*> made;
  for (const NodeSpec& s : specs) {
    zinLayoutAttributes a{s.type, s.code, s.vertical, s.horizontal};
    made.push_back(layout.AddLayoutNode(&status, nullptr, a, s.parent == kTop ? nullptr : made[s.parent]));
  }
  EXPECT_EQ(status, 0);
  for (std::uint16_t n = 0; n < layout.CountLayoutControls(); ++n) {
    for (std::size_t i = 0; i < made.size(); ++i)
      if (made[i] == layout.GetLeaf(n)) layout.SetNodeSize(n, specs[i].width, specs[i].height);
  }
  return made;
}

struct FlowCase {
  const char* name;
  std::uint16_t hgap, vgap;
  std::vector<NodeSpec> nodes;
  std::vector<zinLayoutRect> expected;  // per node, in spec order
};

// Gaps 10 across and 4 down unless a case says otherwise; the top level
// starts one gap in from the left and top.
const FlowCase kFlowCases[] = {
    {"code 2 goes a gap right of the previous node, same cell",
     10, 4,
     {Leaf(1, 50, 20), Leaf(2, 30, 10)},
     {{10, 4, 60, 24}, {70, 4, 100, 14}}},
    {"code 3 goes a gap below the previous node, same cell",
     10, 4,
     {Leaf(1, 50, 20), Leaf(3, 30, 10)},
     {{10, 4, 60, 24}, {10, 28, 40, 38}}},
    {"code 4 goes right of the cell at its top; code 5 below the cell at its left",
     10, 4,
     {Leaf(1, 50, 20), Leaf(3, 70, 10), Leaf(4, 20, 10, 2), Leaf(5, 30, 10)},
     {{10, 4, 60, 24}, {10, 28, 80, 38}, {90, 4, 110, 14}, {10, 42, 40, 52}}},
    {"codes 6 and 7 open grid columns and rows that line up",
     10, 4,
     {Leaf(1, 50, 20), Leaf(6, 30, 10), Leaf(7, 40, 10), Leaf(6, 20, 30)},
     {{10, 4, 60, 24}, {70, 4, 100, 14}, {10, 38, 50, 48}, {110, 4, 130, 34}}},
    {"code 9 opens the next column in the row, code 8 the next row in the column",
     10, 4,
     {Leaf(1, 50, 20), Leaf(9, 30, 10), Leaf(8, 40, 10)},
     {{10, 4, 60, 24}, {70, 4, 100, 14}, {70, 28, 110, 38}}},
    {"codes 0 and above 9 stay where the cursor is",
     10, 4,
     {Leaf(1, 50, 20), Leaf(0, 30, 10), Leaf(12, 20, 10)},
     {{10, 4, 60, 24}, {10, 4, 40, 14}, {10, 4, 30, 14}}},
    {"a narrow cell is widened to its column; a right-aligned node follows the new edge",
     10, 4,
     {Leaf(1, 100, 10), Leaf(7, 40, 10, 2)},
     {{10, 4, 110, 14}, {70, 18, 110, 28}}},
    {"a left-aligned node after a centred one on its line pulls it left",
     10, 4,
     {Leaf(1, 30, 10, 1), Leaf(2, 20, 10, 0), Leaf(7, 200, 10)},
     {{10, 4, 40, 14}, {50, 4, 70, 14}, {10, 18, 210, 28}}},
    {"a centred node sits midway between its neighbours",
     10, 4,
     {Leaf(1, 30, 10, 1), Leaf(2, 20, 10, 2), Leaf(7, 200, 10)},
     {{85, 4, 115, 14}, {190, 4, 210, 14}, {10, 18, 210, 28}}},
    {"a right-aligned node before a left-aligned one on its line packs left",
     10, 4,
     {Leaf(1, 30, 10, 2), Leaf(2, 20, 10, 0), Leaf(7, 200, 10)},
     {{10, 4, 40, 14}, {50, 4, 70, 14}, {10, 18, 210, 28}}},
    {"a centred node of width 4 in a span of 0 to 11 gets 4 to 8",
     0, 0,
     {Leaf(1, 11, 10), Leaf(7, 4, 10, 1)},
     {{0, 0, 11, 10}, {4, 10, 8, 20}}},
    {"bottom and middle alignment within a row",
     10, 4,
     {Leaf(1, 50, 30), Leaf(2, 20, 10, 0, 2), Leaf(2, 20, 10, 0, 1)},
     {{10, 4, 60, 34}, {70, 24, 90, 34}, {100, 14, 120, 24}}},
    {"a group places its children inside it and moves them with it",
     10, 4,
     {Group(1), Leaf(1, 40, 10, 0, 0, 0), Leaf(3, 30, 10, 0, 0, 0), Leaf(2, 20, 20)},
     {{10, 4, 50, 28}, {10, 4, 50, 14}, {10, 18, 40, 28}, {60, 4, 80, 24}}},
    {"a centred group carries its children to the middle",
     10, 4,
     {Group(1, 1), Leaf(1, 20, 10, 0, 0, 0), Leaf(2, 20, 10, 0, 0, 0), Leaf(7, 110, 10)},
     {{40, 4, 90, 14}, {40, 4, 60, 14}, {70, 4, 90, 14}, {10, 18, 120, 28}}},
};

TEST(ScreenLayout, FlowGridAndAlignment) {
  for (const FlowCase& c : kFlowCases) {
    SCOPED_TRACE(c.name);
    zinScreenLayout layout;
    layout.SetGaps(c.hgap, c.vgap);
    layout.SetPageWidth(1000);
    std::vector<zinLayoutNode*> nodes = Build(layout, c.nodes);
    zbsStatus status = 0;
    EXPECT_EQ(layout.Arrange(&status, nullptr), 1);
    EXPECT_EQ(status, 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->GetRect(), c.expected[i]) << "node " << i;
  }
}

}  // namespace

namespace {

// Sizes the leaves of a layout: A 50x20, then each further node a gap to the
// right (code 2).
std::vector<zinLayoutNode*> Row(zinScreenLayout& layout, const std::vector<std::uint16_t>& types) {
  std::vector<NodeSpec> specs;
  for (std::size_t i = 0; i < types.size(); ++i) specs.push_back({kTop, types[i], i == 0 ? 1u : 2u, 0, 0, 50, 20});
  return Build(layout, specs);
}

TEST(ScreenLayout, WithoutPageClassOnlyTheWidthDecides) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(119);  // the row reaches 120 with the leading gap, 130 with a gap after
  Row(layout, {5, 5});       // (10..60) and (70..120)
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, nullptr), 0);
  EXPECT_TRUE(layout.IsTooWide());
  EXPECT_FALSE(layout.IsTooTall());
  EXPECT_EQ(layout.GetPageClassInUse(), 0);
  EXPECT_EQ(layout.GetNodeOverflow(0), 0);
  EXPECT_EQ(layout.GetNodeOverflow(1), 11);  // 10 + 120 - 119

  // Arranging again after the caller makes room clears the flags and marks.
  layout.SetPageWidth(130);
  EXPECT_EQ(layout.Arrange(&status, nullptr), 1);
  EXPECT_FALSE(layout.IsTooWide());
  EXPECT_EQ(layout.GetNodeOverflow(1), 0);
  EXPECT_EQ(layout.GetExtent(), (zinLayoutRect{0, 0, 130, 24}));
  EXPECT_EQ(status, 0);
}

TEST(ScreenLayout, LayoutOnlyNodesTakeRoomAndGoOnceTheScreenFits) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(150);
  Row(layout, {5, zin::kItemLayoutOnly, 5});
  ASSERT_EQ(layout.CountLayoutControls(), 3);
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, nullptr), 0);  // 10 + 180 is too wide: nothing dropped
  EXPECT_EQ(layout.CountLayoutControls(), 3);

  layout.SetPageWidth(200);
  EXPECT_EQ(layout.Arrange(&status, nullptr), 1);
  ASSERT_EQ(layout.CountLayoutControls(), 2);
  std::uint16_t left = 0, top = 0;
  layout.GetNodePosition(1, &left, &top);
  EXPECT_EQ(left, 130);  // still after the room the layout-only node took
  EXPECT_EQ(top, 4);
}

TEST(ScreenLayout, LayoutOnlyNodesInsideGroupsGoToo) {
  zinScreenLayout layout;
  layout.SetPageWidth(500);
  Build(layout, {Group(1), Leaf(1, 20, 10, 0, 0, 0), {0, zin::kItemLayoutOnly, 2, 0, 0, 5, 5},
                 Leaf(2, 20, 10, 0, 0, 0)});
  ASSERT_EQ(layout.CountLayoutControls(), 3);
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, nullptr), 1);
  EXPECT_EQ(layout.CountLayoutControls(), 2);
  EXPECT_EQ(layout.GetNodes()[0]->GetChildren().size(), 2u);
}

TEST(ScreenLayout, EmptyScreenFits) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(300);
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, nullptr), 1);
  EXPECT_EQ(layout.CountLayoutControls(), 0);
  EXPECT_EQ(layout.GetExtent(), (zinLayoutRect{0, 0, 300, 0}));
  std::uint16_t left = 1, top = 1;
  layout.GetNodePosition(0, &left, &top);  // no such leaf
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(layout.GetNodeItem(0), nullptr);
}

// Six units a character, 13 a line.
class FixedWidths : public zinTextMeasure {
 public:
  std::uint32_t GetTextWidth(const char*, std::size_t length) const override {
    return static_cast<std::uint32_t>(6 * length);
  }
  std::uint16_t GetLineHeight() const override { return 13; }
};

TEST(ScreenLayout, WrappedTexts) {
  const FixedWidths measure;
  struct Case {
    const char* text;
    std::uint16_t maxWidth;
    zinTextBlock expected;
  } cases[] = {
      {"", 60, {0, 13, 1}},
      {"hello world", 0, {66, 13, 1}},         // no limit
      {"hello world", 66, {66, 13, 1}},        // exactly fits
      {"hello world", 30, {30, 26, 2}},        // breaks at the blank
      {"hello   world  ", 42, {30, 26, 2}},    // blanks at the break take no room
      {"abcdefghij", 24, {24, 39, 3}},         // a word longer than the line is cut
      {"a\nbb\n\nccc", 600, {18, 52, 4}},      // line feeds, an empty line among them
      {"abc", 4, {6, 39, 3}},                  // a character wider than the line goes alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const zinTextBlock block = zinMeasureWrappedText(measure, c.text, c.maxWidth);
    EXPECT_EQ(block.width, c.expected.width);
    EXPECT_EQ(block.height, c.expected.height);
    EXPECT_EQ(block.lines, c.expected.lines);
  }
}

// Measures leaf n as the wrapped text n.
class TextControls : public zinControlMeasure {
 public:
  explicit TextControls(std::vector<std::string> texts) : m_texts(std::move(texts)) {}
  void MeasureControl(zbsStatus*, zinItem*, std::uint16_t maxWidth, std::uint16_t* width,
                      std::uint16_t* height) override {
    const zinTextBlock block = zinMeasureWrappedText(m_measure, m_texts[m_next++].c_str(), maxWidth);
    *width = block.width;
    *height = block.height;
  }

 private:
  FixedWidths m_measure;
  std::vector<std::string> m_texts;
  std::size_t m_next = 0;
};

TEST(ScreenLayout, LongTextsWrapWithinThePage) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(200);  // 180 between the gaps: 30 characters a line
  Build(layout, {Leaf(1, 0, 0), Leaf(3, 0, 0)});
  const std::string longText =
      "Enter the wages, salaries and tips shown in box 1 of every Form W-2 you received this year.";
  TextControls controls({longText, "Short"});
  zbsStatus status = 0;
  layout.MeasureControls(&status, controls);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(layout.GetLeaf(0)->GetWidth(), 174);   // "Enter the wages, salaries and " less its blank
  EXPECT_EQ(layout.GetLeaf(0)->GetHeight(), 52);   // four lines
  EXPECT_EQ(layout.Arrange(&status, nullptr), 1);  // nothing overflows
  std::uint16_t left = 0, top = 0;
  layout.GetNodePosition(1, &left, &top);
  EXPECT_EQ(top, 4 + 52 + 4);
}

TEST(ScreenLayout, ButtonWidthsShrinkInProportionButNotBelowTheirMinimum) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(400);
  zbsStatus status = 0;
  for (std::int32_t kind : {zin::kButtonBack, zin::kButtonNext, zin::kButtonDone, zin::kButtonPrint,
                            zin::kButtonDeleteTopicData})
    layout.AddEngineButton(&status, kind);
  ASSERT_EQ(status, 0);
  // Button order: decreasing kind, Back last.
  const std::vector<std::int32_t> order{6, 4, 3, 2, 1};
  for (std::uint16_t i = 0; i < 5; ++i) EXPECT_EQ(layout.GetButtonKind(i), order[i]);

  // Back keeps 60; the other four share 400 - (60 + 10) - 4 x 10 - 10 = 280.
  for (std::uint16_t i = 0; i < 4; ++i) layout.SetButtonWidth(i, 100, 50);
  layout.SetButtonWidth(4, 60, 40);
  layout.FitButtonWidths(&status);
  for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(layout.GetButtonWidth(i), 70);
  EXPECT_EQ(layout.GetButtonWidth(4), 60);

  // Minimums above the share hold after every round.
  for (std::uint16_t i = 0; i < 4; ++i) layout.SetButtonWidth(i, 100, 90);
  layout.FitButtonWidths(&status);
  for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(layout.GetButtonWidth(i), 90);

  // A button gap of its own replaces the horizontal gap between buttons.
  layout.SetButtonGap(20);
  for (std::uint16_t i = 0; i < 4; ++i) layout.SetButtonWidth(i, 100, 10);
  layout.FitButtonWidths(&status);  // 400 - 70 - 4 x 20 - 10 = 240
  for (std::uint16_t i = 0; i < 4; ++i) EXPECT_EQ(layout.GetButtonWidth(i), 60);
  EXPECT_EQ(status, 0);
}

TEST(ScreenLayout, ClearAndResetForgetWhatTheyShould) {
  zinScreenLayout layout;
  layout.SetGaps(10, 4);
  layout.SetPageWidth(100);
  layout.SetPageClass(2, 300, 80);
  layout.SetPageClass(5, 300, 80);  // ignored
  Row(layout, {5, 5});
  zbsStatus status = 0;
  layout.AddEngineButton(&status, zin::kButtonBack);
  EXPECT_EQ(layout.Arrange(&status, nullptr), 0);
  EXPECT_TRUE(layout.IsTooWide());

  layout.Clear();
  EXPECT_EQ(layout.CountLayoutControls(), 0);
  EXPECT_EQ(layout.CountEngineButtons(), 0);
  EXPECT_FALSE(layout.IsTooWide());
  EXPECT_EQ(layout.GetPageWidth(), 100);  // settings stay
  EXPECT_EQ(layout.GetUsableHeight(2), 240);
  EXPECT_EQ(layout.GetUsableHeight(5), 0);

  layout.Reset();
  EXPECT_EQ(layout.GetPageWidth(), 0);
  EXPECT_EQ(layout.GetUsableHeight(2), 0);
}

// The screens' four page classes: heights 200, 260, 320 and 400 with 86, 78,
// 81 and 92 per cent usable: 172, 202, 259 and 368.
void SetClasses(zinScreenLayout& layout) {
  layout.SetPageClass(1, 200, 86);
  layout.SetPageClass(2, 260, 78);
  layout.SetPageClass(3, 320, 81);
  layout.SetPageClass(4, 400, 92);
}

// Arranges with the log going to a text stream; answers the log's text.
std::string ArrangeLogged(zinScreenLayout& layout, std::uint16_t* answer) {
  return memtext::Written(zbsStream::kText, [&](zbsStatus* st, zbsStream* out) { *answer = layout.Arrange(st, out); });
}

TEST(ScreenLayout, PageClassIsTheSmallestThatHoldsTheContent) {
  struct Case {
    std::int32_t setting;
    std::uint16_t height;  // of the one control; the content is 4 more (the top gap)
    std::int32_t pageClass;
    bool tooTall;
  } cases[] = {
      {1, 100, 2, false},  // small holds 104
      {1, 230, 3, false},  // 234 is beyond small (202) but within medium (259)
      {0, 168, 1, false},  // exactly the extra small usable height
      {0, 169, 2, false},  // one more: small
      {3, 10, 4, false},   // large asked for stays large
      {2, 364, 4, false},  // exactly large
      {1, 365, 4, true},   // beyond large
      {9, 500, 0, false},  // no class in use: the height is not tested
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setting) + "/" + std::to_string(c.height));
    zinScreenLayout layout;
    SetClasses(layout);
    layout.SetGaps(10, 4);
    layout.SetPageWidth(300);
    ASSERT_EQ(layout.SetLogPrefix("[W2] "), 0);
    layout.SetPageSizeSetting(c.setting);
    Build(layout, {Leaf(1, 100, c.height)});
    std::uint16_t answer = 9;
    const std::string log = ArrangeLogged(layout, &answer);
    EXPECT_EQ(answer, c.tooTall ? 0 : 1);
    EXPECT_EQ(layout.GetPageClassInUse(), c.pageClass);
    EXPECT_EQ(layout.IsTooTall(), c.tooTall);
    EXPECT_FALSE(layout.IsTooWide());
    EXPECT_EQ(log, c.tooTall ? "[W2] Page size of large not tall enough to fit controls, please rewrite this dialog.\n"
                             : "");
    const std::uint16_t bottom = c.pageClass == 0 ? 4 + c.height : layout.GetUsableHeight(c.pageClass);
    EXPECT_EQ(layout.GetExtent(), (zinLayoutRect{0, 0, 300, bottom}));
  }
}

TEST(ScreenLayout, TooWideAndTooTallTogether) {
  zinScreenLayout layout;
  SetClasses(layout);
  layout.SetGaps(10, 4);
  layout.SetPageWidth(100);
  layout.SetPageSizeSetting(3);
  Build(layout, {Leaf(1, 100, 400)});
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, nullptr), 0);  // no log stream: nothing written, no status
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(layout.IsTooWide());
  EXPECT_TRUE(layout.IsTooTall());
  EXPECT_EQ(layout.GetNodeOverflow(0), 20);  // 10 + 110 - 100
}

// A log stream whose device has failed.
class FailedLog : public testsupport::MemStream {
 public:
  FailedLog() : testsupport::MemStream(nullptr, zbsStream::kText | zbsStream::kOutput) { SetStatus(zbs::kWriteFailed); }
};

TEST(ScreenLayout, AFailingLogStreamGivesItsStatus) {
  zinScreenLayout layout;
  SetClasses(layout);
  layout.SetPageSizeSetting(0);
  Build(layout, {Leaf(1, 10, 1000)});
  FailedLog log;
  zbsStatus status = 0;
  EXPECT_EQ(layout.Arrange(&status, &log), 0);
  EXPECT_EQ(status, zbs::kWriteFailed);
  // Every operation then does nothing.
  EXPECT_EQ(layout.Arrange(&status, nullptr), 0);
  EXPECT_EQ(layout.PlaceEngineButtons(&status, nullptr), 0);
}

// A layout on the large class (400 high, 368 usable, 500 wide) with the
// given buttons, each 20 high.
struct ButtonWidth {
  std::int32_t kind;
  std::uint16_t width;
  std::uint16_t focus = 0;
};
void AddButtons(zinScreenLayout& layout, const std::vector<ButtonWidth>& buttons, std::uint16_t height = 20) {
  zbsStatus status = 0;
  for (const ButtonWidth& b : buttons) {
    if (b.kind == zin::kButtonItem)
      layout.AddItemButton(&status, nullptr, b.focus);
    else
      layout.AddEngineButton(&status, b.kind);
  }
  ASSERT_EQ(status, 0);
  // Sizes by kind and index, whatever the order.
  for (std::uint16_t i = 0; i < layout.CountEngineButtons(); ++i) {
    const zinEngineButton* button = layout.GetButton(i);
    std::uint16_t seen = 0;
    for (const ButtonWidth& b : buttons) {
      if (b.kind != button->GetKind()) continue;
      if (b.kind != zin::kButtonItem || seen++ == button->GetIndex()) {
        layout.SetButtonSize(i, b.width, height);
        break;
      }
    }
  }
}

// "kind@left" per button in button order; items as "5#index@left".
std::string Placed(const zinScreenLayout& layout) {
  std::string out;
  for (std::uint16_t i = 0; i < layout.CountEngineButtons(); ++i) {
    const zinEngineButton* b = layout.GetButton(i);
    std::uint16_t left = 0, top = 0;
    layout.GetButtonPosition(i, &left, &top);
    out += (out.empty() ? "" : " ") + std::to_string(b->GetKind());
    if (b->GetKind() == zin::kButtonItem) out += "#" + std::to_string(b->GetIndex());
    out += "@" + std::to_string(left);
  }
  return out;
}

std::uint16_t PlaceLogged(zinScreenLayout& layout, std::string* log) {
  std::uint16_t answer = 9;
  *log = memtext::Written(zbsStream::kText, [&](zbsStatus* st, zbsStream* out) {
    answer = layout.PlaceEngineButtons(st, out);
  });
  return answer;
}

class EngineButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClasses(layout);
    layout.SetGaps(10, 4);
    layout.SetPageWidth(500);
    layout.SetPageSizeSetting(3);
    zbsStatus status = 0;
    ASSERT_EQ(layout.Arrange(&status, nullptr), 1);  // an empty screen on the large class
  }
  const std::vector<ButtonWidth> kAll{{zin::kButtonBack, 60},  {zin::kButtonNext, 50},
                                      {zin::kButtonDone, 45},  {zin::kButtonPrint, 40},
                                      {zin::kButtonDeleteTopicData, 70}, {zin::kButtonItem, 30},
                                      {zin::kButtonItem, 35}};
  zinScreenLayout layout;
};

TEST_F(EngineButtons, BackAtTheLeftTheRestFromTheRightEdge) {
  AddButtons(layout, kAll);
  std::string log;
  EXPECT_EQ(PlaceLogged(layout, &log), 1);
  EXPECT_EQ(log, "");
  // Button order again afterwards: decreasing kind and index, Back last.
  EXPECT_EQ(Placed(layout), "6@440 5#1@395 5#0@355 4@305 3@250 2@170 1@10");
  std::uint16_t left = 0, top = 0;
  layout.GetButtonPosition(0, &left, &top);
  EXPECT_EQ(top, 372);  // usable height + vertical gap
}

TEST_F(EngineButtons, AnItemButtonWithTheFocusComesFirstInButtonOrder) {
  std::vector<ButtonWidth> buttons = kAll;
  buttons[5].focus = 1;  // item button 0
  AddButtons(layout, buttons);
  std::string log;
  EXPECT_EQ(PlaceLogged(layout, &log), 1);
  EXPECT_EQ(Placed(layout), "5#0@355 6@440 5#1@395 4@305 3@250 2@170 1@10");
}

TEST_F(EngineButtons, WithoutBackTheLeftLimitIsTheGap) {
  AddButtons(layout, {{zin::kButtonNext, 240}, {zin::kButtonDone, 230}});
  std::string log;
  EXPECT_EQ(PlaceLogged(layout, &log), 1);  // 10 + 230 fits left of Next at 240
  EXPECT_EQ(Placed(layout), "6@250 3@10");

  layout.SetButtonSize(1, 231, 20);  // Done, one wider
  EXPECT_EQ(PlaceLogged(layout, &log), 0);
  EXPECT_EQ(log, "Engine-placed buttons don't fit horizontally!\n");
}

TEST_F(EngineButtons, TooManyForTheWidthEvenAfterShrinking) {
  layout.SetPageWidth(300);
  AddButtons(layout, kAll);
  for (std::uint16_t i = 0; i < layout.CountEngineButtons(); ++i)
    layout.SetButtonWidth(i, layout.GetButtonWidth(i), layout.GetButtonWidth(i));  // nothing may shrink
  zbsStatus status = 0;
  layout.FitButtonWidths(&status);
  std::string log;
  EXPECT_EQ(PlaceLogged(layout, &log), 0);
  EXPECT_EQ(log, "Engine-placed buttons don't fit horizontally!\n");
}

TEST_F(EngineButtons, TooTallForTheBottomRegion) {
  struct Case {
    std::vector<ButtonWidth> buttons;
    const char* name;
  } cases[] = {
      {{{zin::kButtonBack, 60}, {zin::kButtonNext, 50}}, "Next button"},
      {{{zin::kButtonBack, 60}}, "Back button"},
      {{{zin::kButtonBack, 60}, {zin::kButtonDeleteTopicData, 50}}, "DeleteTopicData button"},
      {{{zin::kButtonDone, 60}}, "Done button"},
      {{{zin::kButtonPrint, 60}, {zin::kButtonDone, 60}}, "Print button"},
      {{{zin::kButtonItem, 60}, {zin::kButtonItem, 60}, {zin::kButtonPrint, 60}}, "Engine-placed button #1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout.Clear();
    layout.SetPageSizeSetting(3);
    zbsStatus status = 0;
    ASSERT_EQ(layout.Arrange(&status, nullptr), 1);
    AddButtons(layout, c.buttons, 25);  // 372 + 25 + 4 is past 400
    std::string log;
    EXPECT_EQ(PlaceLogged(layout, &log), 0);
    EXPECT_EQ(log, std::string(c.name) + " does not fit vertically!\n");
  }
}

TEST_F(EngineButtons, NoRoomBelowTheControlsIsReportedAndPlacingGoesOn) {
  layout.SetPageClass(4, 400, 100);  // nothing left below the usable height
  AddButtons(layout, {{zin::kButtonNext, 50}});
  std::string log;
  EXPECT_EQ(PlaceLogged(layout, &log), 0);
  EXPECT_EQ(log,
            "Dialog region for engine-placed controls is too small!\n"
            "Next button does not fit vertically!\n");
}

}  // namespace
