/*
 * Lays out a page of controls as a tree of nodes and places a strip of buttons beneath it. Callers
 * add nodes, give the leaves their sizes and call Arrange, which runs the placer in three stages:
 * flow by placement code into cells, cells lined up in columns and rows, nodes aligned within
 * their cells. The resulting extent settles the page class, from which PlaceEngineButtons takes
 * its vertical room, so that call comes after Arrange. Leaves are addressed by number through a
 * cached list that is rebuilt once the tree has changed. Positions are 16-bit and wrap, and
 * failures travel in the status argument.
 */
#include "interview/zinScreenLayout.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "foundation/alloc.h"
#include "foundation/zbsStream.h"
#include "interview/zinTextMeasure.h"

namespace {

// Keeps the low 16 bits, so a negative difference wraps: 4 - 10 becomes 65530. Adding that as a
// delta moves a position back by 6, which is how the placer moves nodes in both directions with
// unsigned values.
std::uint16_t U16(std::int64_t value) { return static_cast<std::uint16_t>(value); }
// Reads a 16-bit value as signed, so a wrapped difference such as 65530 counts as -6. Values from
// 32768 upwards therefore compare as negative.
std::int16_t S16(std::uint16_t value) { return static_cast<std::int16_t>(value); }

// One direction of the page: the members that hold a node's leading and
// trailing edge along it, the edges across it, its gap and the gap across,
// the node's size along it, its cell index along it and its alignment.
struct Axis {
  // Pointers to members let one routine serve both directions: rect.*axis.lead is left on the
  // horizontal axis and top on the vertical one.
  std::uint16_t zinLayoutRect::*lead;
  std::uint16_t zinLayoutRect::*trail;
  std::uint16_t zinLayoutRect::*crossLead;
  std::uint16_t zinLayoutRect::*crossTrail;
  std::uint16_t gap;
  std::uint16_t crossGap;
};

}  // namespace

// The placing and aligning steps of Arrange, over one list of sibling nodes.
struct zinLayoutPlacer {
  // Arrange fills these by position, horizontal gap first, so the order of the two members
  // matters.
  std::uint16_t hgap;
  std::uint16_t vgap;

  // Clears what an earlier Arrange left behind, overflow marks included, down through the
  // children. Widths and heights stay, because they are the measured input of the next placing.
  static void ZeroPositions(zinLayoutNodeList& nodes) {
    for (auto& node : nodes) {
      node->m_rect = {};
      node->m_cell = {};
      node->m_cellRow = 0;
      node->m_cellColumn = 0;
      node->m_overflow = 0;
      ZeroPositions(node->m_children);
    }
  }

  // The gap along this axis is hgap, and vgap becomes the cross gap that Overlap uses as its
  // tolerance; Vertical swaps the two.
  Axis Horizontal() const { return {&zinLayoutRect::left, &zinLayoutRect::right, &zinLayoutRect::top,
                                    &zinLayoutRect::bottom, hgap, vgap}; }
  Axis Vertical() const { return {&zinLayoutRect::top, &zinLayoutRect::bottom, &zinLayoutRect::left,
                                  &zinLayoutRect::right, vgap, hgap}; }

  static std::uint16_t SizeAlong(const zinLayoutNode& node, bool horizontal) {
    return horizontal ? node.m_width : node.m_height;
  }
  static std::uint16_t CellIndex(const zinLayoutNode& node, bool horizontal) {
    return horizontal ? node.m_cellColumn : node.m_cellRow;
  }
  // Both axes are compared with the same kAlignLeading and kAlignTrailing values. A node with
  // another value is centred, unless take carries it along with an aligned node.
  static std::uint32_t Alignment(const zinLayoutNode& node, bool horizontal) {
    return horizontal ? node.m_attributes.horizontal : node.m_attributes.vertical;
  }

  // Flow, grid, then alignment inside the cells; the area's extent ends as
  // the greatest right and bottom of the nodes.
  void PlaceTree(zinLayoutRect& area, zinLayoutNodeList& nodes, bool topLevel) {
    // The order matters: the flow decides which cell a node belongs to, the grid fixes the final
    // cell rectangles, and alignment then measures against those rectangles. For a group this
    // whole sequence has finished before its parent's flow goes on, so later steps move the group
    // as one block.
    PlaceFlow(area, nodes);
    AlignGrid(area, nodes, !topLevel, true);
    AlignGrid(area, nodes, !topLevel, false);
    AlignInCells(area, nodes);
  }

  // The area's left and top are the origin; its right and bottom the extent,
  // which grows as nodes are placed.
  void PlaceFlow(zinLayoutRect& area, zinLayoutNodeList& nodes) {
    const std::uint16_t x0 = area.left;
    const std::uint16_t y0 = area.top;
    // The cursor x, y stays at the top left of the last node; previousRight and previousBottom are
    // that node's far edges. A placement code that sets one coordinate leaves the other as it was,
    // so code 2 continues on the same top and code 3 on the same left.
    std::uint16_t x = x0, y = y0, previousRight = x0, previousBottom = y0;
    zinLayoutRect cell{x0, y0, x0, y0};
    // Nodes of the cell being filled. They wait here because the cell's final right and bottom are
    // known only once the next cell starts or the list ends.
    std::vector<zinLayoutNode*> pending;
    std::uint16_t row = 0, column = 0, highestRow = 0, highestColumn = 0;

    auto settle = [&]() {
      for (zinLayoutNode* node : pending) {
        node->m_cell = cell;
        node->m_cellRow = row;
        node->m_cellColumn = column;
      }
      pending.clear();
    };

    for (std::size_t i = 0; i < nodes.size(); ++i) {
      zinLayoutNode& node = *nodes[i];
      // The first node has nothing before it to refer to, so its own code is ignored and it goes
      // to the origin, in cell 0, 0.
      const std::uint32_t code = i == 0 ? 1 : node.m_attributes.placement;
      bool newCell = false;
      std::uint16_t newRow = row, newColumn = column;
      switch (code) {
        case 2:
          // With a gap of 10 and a previous node spanning 0 to 50, the new node starts at 60.
          x = U16(previousRight + hgap);
          break;
        case 3:
          y = U16(previousBottom + vgap);
          break;
        case 4:
          // Codes 4 and 5 measure from the whole cell as grown so far, not from the previous node,
          // so the new node clears everything already in the cell yet still joins it.
          x = U16(cell.right + hgap);
          y = cell.top;
          break;
        case 5:
          x = cell.left;
          y = U16(cell.bottom + vgap);
          break;
        case 6:
          // Cells opened by codes 6 to 9 touch their neighbour without a gap. AlignGrid works out
          // the gaps between cells from the row and column numbers given here.
          x = area.right;
          y = y0;
          newCell = true;
          // Counts on from the highest column used so far, wherever the current cell is. If code 9
          // has already opened column 1, a following code 6 opens column 2, back in row 0.
          highestColumn = U16(highestColumn + 1);
          newRow = 0;
          newColumn = highestColumn;
          break;
        case 7:
          x = x0;
          y = area.bottom;
          newCell = true;
          highestRow = U16(highestRow + 1);
          newRow = highestRow;
          newColumn = 0;
          break;
        case 8:
          x = cell.left;
          y = cell.bottom;
          newCell = true;
          newRow = U16(row + 1);
          // Keeps the highest index up to date, so that a later code 7 starts a row beyond this
          // one instead of sharing its number.
          highestRow = std::max(highestRow, newRow);
          break;
        case 9:
          x = cell.right;
          y = cell.top;
          newCell = true;
          newColumn = U16(column + 1);
          highestColumn = std::max(highestColumn, newColumn);
          break;
        default:  // 0, 1 and anything above 9: where the cursor is
          break;
      }

      if (node.IsGroup()) {
        // The group starts as an empty rectangle at the cursor and its children are placed in page
        // coordinates, not relative to the group. Its size is then read from the extent they
        // reached, replacing the width and height it had.
        zinLayoutRect inner{x, y, x, y};
        PlaceTree(inner, node.m_children, false);
        node.m_width = U16(inner.right - x);
        node.m_height = U16(inner.bottom - y);
        previousRight = inner.right;
        previousBottom = inner.bottom;
      } else {
        previousRight = U16(x + node.m_width);
        previousBottom = U16(y + node.m_height);
      }
      node.m_rect = {x, y, previousRight, previousBottom};

      if (newCell && i > 0) {
        // Must run before cell, row and column are overwritten, since the waiting nodes still
        // belong to the old cell.
        settle();
        cell = node.m_rect;
        row = newRow;
        column = newColumn;
      } else {
        // Only the far edges grow; left and top stay those of the cell's first node.
        cell.right = std::max(cell.right, previousRight);
        cell.bottom = std::max(cell.bottom, previousBottom);
      }
      pending.push_back(&node);
      area.right = std::max(area.right, previousRight);
      area.bottom = std::max(area.bottom, previousBottom);
    }
    // No new cell follows the last one, so its nodes get their rectangle here.
    settle();
  }

  // Cells: nodes grouped by equal cell rectangles, a cell taking the row and
  // column of its first node; sorted by the index along the axis (stable).
  static std::vector<zinLayoutCell> MakeCells(zinLayoutNodeList& nodes, bool horizontal) {
    std::vector<zinLayoutCell> cells;
    // Maps a cell rectangle to its position in cells. The positions hold only until the sort
    // below, after which the map is no longer used.
    std::map<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t>, std::size_t> index;
    for (auto& owned : nodes) {
      zinLayoutNode* node = owned.get();
      const auto key = std::make_tuple(node->m_cell.left, node->m_cell.top, node->m_cell.right, node->m_cell.bottom);
      auto found = index.find(key);
      if (found == index.end()) {
        // The size before the push is the index the new cell is about to get, so this line has to
        // come first.
        index.emplace(key, cells.size());
        cells.push_back({node->m_cell, node->m_cellColumn, node->m_cellRow, {node}});
      } else {
        cells[found->second].nodes.push_back(node);
      }
    }
    std::stable_sort(cells.begin(), cells.end(), [horizontal](const zinLayoutCell& a, const zinLayoutCell& b) {
      return horizontal ? a.column < b.column : a.row < b.row;
    });
    return cells;
  }

  // Moves a node (and a group's children) by delta along the axis; with
  // `withCell` their cell rectangles too. 16-bit arithmetic, as positions are.
  static void Shift(zinLayoutNode& node, std::uint16_t delta, const Axis& axis, bool withCell) {
    node.m_rect.*axis.lead = U16(node.m_rect.*axis.lead + delta);
    node.m_rect.*axis.trail = U16(node.m_rect.*axis.trail + delta);
    // The grid step moves whole cells, so the stored cell rectangles must follow. Alignment moves
    // nodes within a cell that stays put and passes false.
    if (withCell) {
      node.m_cell.*axis.lead = U16(node.m_cell.*axis.lead + delta);
      node.m_cell.*axis.trail = U16(node.m_cell.*axis.trail + delta);
    }
    for (auto& child : node.m_children) Shift(*child, delta, axis, withCell);
  }

  // Lines the cells up in columns (horizontal) or rows: the first starts at
  // the area's origin (plus the gap at the top level), each later one a gap
  // after the one before; every cell of a column takes the column's widest
  // width. The last column's far edge becomes the area's.
  void AlignGrid(zinLayoutRect& area, zinLayoutNodeList& nodes, bool nested, bool horizontal) {
    const Axis axis = horizontal ? Horizontal() : Vertical();
    std::vector<zinLayoutCell> cells = MakeCells(nodes, horizontal);
    // Nested lists start at the group's own edge, because the outer margin is added once, at the
    // top level. With a gap of 10, a top-level column 90 wide runs from 10 to 100 and the next
    // column starts at 110.
    std::uint16_t at = nested ? area.*axis.lead : U16(area.*axis.lead + axis.gap);
    std::size_t first = 0;
    while (first < cells.size()) {
      const std::uint16_t line = horizontal ? cells[first].column : cells[first].row;
      // The cells are sorted by index, so those of one column or row form the run from first to
      // end. Index numbers that no cell uses take no space.
      std::size_t end = first;
      while (end < cells.size() && (horizontal ? cells[end].column : cells[end].row) == line) ++end;

      std::uint16_t widest = 0;
      for (std::size_t c = first; c < end; ++c) {
        zinLayoutCell& cell = cells[c];
        if (cell.rect.*axis.lead != at) {
          // A cell at 90 that belongs at 110 gets a delta of 20; one that has to move back gets a
          // wrapped delta, and the 16-bit sums still come out right.
          const std::uint16_t delta = U16(at - cell.rect.*axis.lead);
          cell.rect.*axis.lead = U16(cell.rect.*axis.lead + delta);
          cell.rect.*axis.trail = U16(cell.rect.*axis.trail + delta);
          for (zinLayoutNode* node : cell.nodes) Shift(*node, delta, axis, true);
        }
        widest = std::max(widest, U16(cell.rect.*axis.trail - cell.rect.*axis.lead));
      }
      const std::uint16_t far = U16(at + widest);
      // Needs a second loop, as the widest cell is known only after the whole run has been seen.
      // The far edge goes into the nodes too, because MakeCells rebuilds the cells from the nodes'
      // rectangles for the next axis and for alignment.
      for (std::size_t c = first; c < end; ++c) {
        cells[c].rect.*axis.trail = far;
        for (zinLayoutNode* node : cells[c].nodes) node->m_cell.*axis.trail = far;
      }
      area.*axis.trail = far;
      at = U16(far + axis.gap);
      first = end;
    }
  }

  void AlignInCells(zinLayoutRect& area, zinLayoutNodeList& nodes) {
    AlignAlong(nodes, true);
    AlignAlong(nodes, false);
    // Keeps an empty group's extent at its origin, so its width and height come out as 0. Without
    // this the far edges would drop to 0 and the size would wrap.
    if (nodes.empty()) return;
    std::uint16_t right = 0, bottom = 0;
    for (auto& node : nodes) {
      right = std::max(right, node->m_rect.right);
      bottom = std::max(bottom, node->m_rect.bottom);
    }
    area.right = right;
    area.bottom = bottom;
  }

  // Whether two nodes lie on one line across the axis, with the tolerance g.
  static bool Overlap(const zinLayoutNode& p, const zinLayoutNode& s, const Axis& axis) {
    // Widened to 32 bits so that adding the tolerance to a bottom edge cannot wrap.
    const std::uint32_t g = axis.crossGap;
    const std::uint32_t pTop = p.m_rect.*axis.crossLead, pBottom = p.m_rect.*axis.crossTrail;
    const std::uint32_t sTop = s.m_rect.*axis.crossLead, sBottom = s.m_rect.*axis.crossTrail;
    // Near the page origin the tolerance is left out, since subtracting it would wrap below zero.
    const std::uint32_t e = pTop < g ? pTop : pTop - g;
    const std::uint32_t d = sTop < g ? sTop : sTop - g;
    // True when an edge of one node falls inside the other's span widened by g. With g = 8 and p
    // from 20 to 40, a node starting at 45 shares the line, while one starting at 48, exactly a
    // gap below, does not.
    return (e <= sTop && sTop < pBottom + g) || (e < sBottom && sBottom <= pBottom + g) ||
           (d <= pTop && pTop < sBottom + g) || (d < pBottom && pBottom <= sBottom + g);
  }

  // The node with the greatest trailing edge among those with a smaller
  // leading edge on the node's line (the first found on ties); null if none.
  static zinLayoutNode* LeadingNeighbour(const zinLayoutNode& node, const std::vector<zinLayoutNode*>& set,
                                         const Axis& axis) {
    zinLayoutNode* best = nullptr;
    for (zinLayoutNode* other : set) {
      // Nodes with equal leading edges are not neighbours of each other, whichever order they come
      // in.
      if (other == &node || other->m_rect.*axis.lead >= node.m_rect.*axis.lead || !Overlap(node, *other, axis))
        continue;
      if (best == nullptr || other->m_rect.*axis.trail > best->m_rect.*axis.trail) best = other;
    }
    return best;
  }
  // The node with the smallest leading edge among those with a greater one.
  static zinLayoutNode* TrailingNeighbour(const zinLayoutNode& node, const std::vector<zinLayoutNode*>& set,
                                          const Axis& axis) {
    zinLayoutNode* best = nullptr;
    for (zinLayoutNode* other : set) {
      if (other == &node || other->m_rect.*axis.lead <= node.m_rect.*axis.lead || !Overlap(node, *other, axis))
        continue;
      if (best == nullptr || other->m_rect.*axis.lead < best->m_rect.*axis.lead) best = other;
    }
    return best;
  }

  static void MoveTo(zinLayoutNode& node, std::uint16_t lead, std::uint16_t size, const Axis& axis) {
    const std::uint16_t delta = U16(lead - node.m_rect.*axis.lead);
    node.m_rect.*axis.lead = lead;
    node.m_rect.*axis.trail = U16(lead + size);
    // Children hold page coordinates, so they follow by the same delta. Cell rectangles are left
    // alone, as MakeCells still groups by them when the other axis is aligned.
    if (delta != 0)
      for (auto& child : node.m_children) Shift(*child, delta, axis, false);
  }

  // The three passes inside every cell along one axis.
  void AlignAlong(zinLayoutNodeList& nodes, bool horizontal) {
    const Axis axis = horizontal ? Horizontal() : Vertical();
    auto byLead = [&axis](const zinLayoutNode* a, const zinLayoutNode* b) {
      return a->m_rect.*axis.lead < b->m_rect.*axis.lead;
    };
    auto byLeadDescending = [&axis](const zinLayoutNode* a, const zinLayoutNode* b) {
      return a->m_rect.*axis.lead > b->m_rect.*axis.lead;
    };

    for (zinLayoutCell& cell : MakeCells(nodes, horizontal)) {
      // A copy, because take removes nodes from rest while pass 3 still needs the full set in
      // cell.nodes.
      std::vector<zinLayoutNode*> rest = cell.nodes;
      std::vector<zinLayoutNode*> placed;
      std::stable_sort(rest.begin(), rest.end(), byLead);

      // Moves to `moved` every node of `rest` that aligns to `alignment`, or
      // that has such a node still in `rest` beyond it on its line.
      auto take = [&](std::uint32_t alignment, bool beyondIsGreater) {
        std::vector<zinLayoutNode*> moved;
        for (std::size_t i = 0; i < rest.size();) {
          zinLayoutNode* node = rest[i];
          bool goes = Alignment(*node, horizontal) == alignment;
          // Looks for an aligned node further along the same line. If the third of three nodes
          // aligns to the leading edge, the two before it go along even when they ask for
          // centring, so the third packs up behind them instead of landing on them.
          for (std::size_t j = 0; !goes && j < rest.size(); ++j) {
            const zinLayoutNode* other = rest[j];
            if (other == node || Alignment(*other, horizontal) != alignment) continue;
            const bool beyond = beyondIsGreater ? other->m_rect.*axis.lead > node->m_rect.*axis.lead
                                                : other->m_rect.*axis.lead < node->m_rect.*axis.lead;
            goes = beyond && Overlap(*node, *other, axis);
          }
          if (goes) {
            moved.push_back(node);
            // The erased slot now holds the next node, so the index does not advance. Nodes beyond
            // this one sit later in rest, given how it is sorted before the call, and so are still
            // there when their predecessors are tested.
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
          } else {
            ++i;
          }
        }
        placed.insert(placed.end(), moved.begin(), moved.end());
        return moved;
      };

      // Pass 1: towards the leading edge, in increasing leading edge.
      for (zinLayoutNode* node : take(zin::kAlignLeading, true)) {
        // A neighbour has a smaller leading edge and so has already been moved, which makes its
        // trailing edge final for this pass. With the cell at 10 and a gap of 10, widths 50 and 30
        // end at 10 to 60 and 70 to 100.
        const zinLayoutNode* neighbour = LeadingNeighbour(*node, placed, axis);
        const std::uint16_t lead = neighbour ? U16(neighbour->m_rect.*axis.trail + axis.gap) : cell.rect.*axis.lead;
        MoveTo(*node, lead, SizeAlong(*node, horizontal), axis);
      }

      // Pass 2: towards the trailing edge, in decreasing leading edge.
      std::stable_sort(rest.begin(), rest.end(), byLeadDescending);
      std::stable_sort(placed.begin(), placed.end(), byLeadDescending);
      for (zinLayoutNode* node : take(zin::kAlignTrailing, false)) {
        // The placed list also holds the nodes of pass 1, so a node packed against the trailing
        // edge also respects those beyond it. With the cell ending at 200 and a gap of 10, widths
        // 30 and 50 end at 170 to 200 and 110 to 160.
        const zinLayoutNode* neighbour = TrailingNeighbour(*node, placed, axis);
        const std::uint16_t trail =
            neighbour ? U16(neighbour->m_rect.*axis.lead - axis.gap) : cell.rect.*axis.trail;
        const std::uint16_t size = SizeAlong(*node, horizontal);
        MoveTo(*node, U16(trail - size), size, axis);
      }

      // Pass 3: the rest centred between their neighbours among all the
      // cell's nodes, until a round moves nothing.
      std::stable_sort(rest.begin(), rest.end(), byLead);
      // Centring one node shifts the limits of the nodes next to it, so the pass repeats; the
      // round limit ends it if the positions do not settle.
      for (int round = 0; round < zin::kLayoutRounds && !rest.empty(); ++round) {
        bool changed = false;
        for (zinLayoutNode* node : rest) {
          const zinLayoutNode* before = LeadingNeighbour(*node, cell.nodes, axis);
          const zinLayoutNode* after = TrailingNeighbour(*node, cell.nodes, axis);
          const std::uint16_t a = before ? before->m_rect.*axis.trail : cell.rect.*axis.lead;
          const std::uint16_t b = after ? after->m_rect.*axis.lead : cell.rect.*axis.trail;
          // Signed, because neighbours that overlap give a negative span, which must pull the node
          // back instead of counting as a huge distance.
          const int span = S16(U16(b - a));
          const std::uint16_t size = SizeAlong(*node, horizontal);
          // Halves are rounded towards zero and an odd span adds 1. From a = 60 to b = 161 the
          // span is 101, so a node 30 wide starts at 60 + 50 - 15 + 1 = 96, leaving 36 before it
          // and 35 after it.
          const std::uint16_t lead = U16(a + span / 2 - size / 2 + (span % 2 != 0 ? 1 : 0));
          if (lead != node->m_rect.*axis.lead) changed = true;
          MoveTo(*node, lead, size, axis);
        }
        if (!changed) break;
      }
    }
  }
};

// ---------------------------------------------------------------------------

bool zinEngineButton::ComesBefore(const zinEngineButton& a, const zinEngineButton& b) {
  // Item buttons with focus lead the order. After them the greater kind comes first, then the
  // greater index, so of two plain item buttons the one added later is listed first.
  const bool aFirst = a.m_kind == zin::kButtonItem && a.m_focus != 0;
  const bool bFirst = b.m_kind == zin::kButtonItem && b.m_focus != 0;
  if (aFirst != bFirst) return aFirst;
  if (a.m_kind != b.m_kind) return a.m_kind > b.m_kind;
  return a.m_index > b.m_index;
}

zinScreenLayout::zinScreenLayout() = default;

zinScreenLayout::~zinScreenLayout() { Reset(); }

void zinScreenLayout::SetPageClass(std::int32_t pageClass, std::uint16_t height, std::uint16_t percentage) {
  // The class number less one is the slot in both tables, so a class out of range is ignored here
  // and reads as 0 in the getters.
  if (pageClass < zin::kPageExtraSmall || pageClass > zin::kPageLarge) return;
  m_classHeight[pageClass - 1] = height;
  m_classPercentage[pageClass - 1] = percentage;
}

void zinScreenLayout::SetGaps(std::uint16_t horizontal, std::uint16_t vertical) {
  m_hgap = horizontal;
  m_vgap = vertical;
}

std::uint16_t zinScreenLayout::GetPageHeight(std::int32_t pageClass) const {
  if (pageClass < zin::kPageExtraSmall || pageClass > zin::kPageLarge) return 0;
  return m_classHeight[pageClass - 1];
}

std::uint16_t zinScreenLayout::GetUsableHeight(std::int32_t pageClass) const {
  if (pageClass < zin::kPageExtraSmall || pageClass > zin::kPageLarge) return 0;
  // Multiplied in 32 bits, which holds the largest 16-bit product, and then rounded down: 80
  // percent of 480 is 384.
  return U16(std::uint32_t{m_classPercentage[pageClass - 1]} * m_classHeight[pageClass - 1] / 100);
}

zinLayoutNode* zinScreenLayout::AddLayoutNode(zbsStatus* status, zinItem* item, const zinLayoutAttributes& attributes,
                                              zinLayoutNode* parent) {
  if (*status != zbs::kOk) return nullptr;
  std::unique_ptr<zinLayoutNode> node = zbs::New<zinLayoutNode>(status, item, attributes);
  if (!node) return nullptr;
  // The pointer is taken before ownership moves into the list. The tree keeps the node; the
  // caller's pointer lasts until Clear or until Arrange drops the node.
  zinLayoutNode* added = node.get();
  zinLayoutNodeList& list = parent ? parent->m_children : m_nodes;
  *status = zbs::Try([&] { list.push_back(std::move(node)); });
  // If the list could not grow the node is not in the tree, so its pointer must not be handed out.
  if (*status != zbs::kOk) return nullptr;
  m_leavesValid = false;
  return added;
}

// Rebuilds the numbered list of leaves in tree order. The flag is set at the very end, so a
// rebuild that is cut short is done again on the next call.
void zinScreenLayout::CollectLeaves() const {
  if (m_leavesValid) return;
  m_leaves.clear();
  // Depth first without recursion limits: an explicit stack of list positions.
  std::vector<std::pair<const zinLayoutNodeList*, std::size_t>> stack{{&m_nodes, 0}};
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      continue;
    }
    // Advances next before anything is pushed: emplace_back may move the stack's storage, after
    // which the references list and next are no longer valid.
    zinLayoutNode* node = (*list)[next++].get();
    if (node->IsGroup())
      stack.emplace_back(&node->m_children, 0);
    else
      m_leaves.push_back(node);
  }
  m_leavesValid = true;
}

std::uint16_t zinScreenLayout::CountLayoutControls() const {
  CollectLeaves();
  return static_cast<std::uint16_t>(m_leaves.size());
}

zinLayoutNode* zinScreenLayout::GetLeaf(std::uint16_t n) const {
  // Leaf numbers follow the current tree, so they can change after nodes are added and after an
  // Arrange that dropped layout-only nodes.
  CollectLeaves();
  return n < m_leaves.size() ? m_leaves[n] : nullptr;
}

zinItem* zinScreenLayout::GetNodeItem(std::uint16_t n) const {
  const zinLayoutNode* leaf = GetLeaf(n);
  return leaf ? leaf->m_item : nullptr;
}

void zinScreenLayout::SetNodeSize(std::uint16_t n, std::uint16_t width, std::uint16_t height) {
  if (zinLayoutNode* leaf = GetLeaf(n)) {
    leaf->m_width = width;
    leaf->m_height = height;
  }
}

std::uint16_t zinScreenLayout::GetNodeOverflow(std::uint16_t n) const {
  const zinLayoutNode* leaf = GetLeaf(n);
  return leaf ? leaf->m_overflow : 0;
}

void zinScreenLayout::MeasureControls(zbsStatus* status, zinControlMeasure& measure) {
  // Leaves a gap on both sides: a page 640 wide with a gap of 10 offers 620. Signed arithmetic
  // lets a page narrower than its gaps come out as 1 instead of a wrapped, very large width.
  const std::int32_t room = std::int32_t{m_pageWidth} - 2 * std::int32_t{m_hgap};
  const std::uint16_t maxWidth = room > 0 ? U16(room) : 1;
  // This call also refreshes m_leaves, which the loop then indexes directly.
  const std::uint16_t count = CountLayoutControls();
  for (std::uint16_t n = 0; n < count && *status == zbs::kOk; ++n) {
    std::uint16_t width = 0, height = 0;
    measure.MeasureControl(status, m_leaves[n]->m_item, maxWidth, &width, &height);
    // A control whose measuring failed keeps its former size, and the loop stops there.
    if (*status == zbs::kOk) SetNodeSize(n, width, height);
  }
}

void zinScreenLayout::GetNodePosition(std::uint16_t n, std::uint16_t* left, std::uint16_t* top) const {
  const zinLayoutNode* leaf = GetLeaf(n);
  *left = leaf ? leaf->m_rect.left : 0;
  *top = leaf ? leaf->m_rect.top : 0;
}


// Places the tree and returns 1 when the page fits. 0 means either a failure, with the status set,
// or a page too wide or too tall, with the status still good, so callers need both to tell the
// cases apart.
std::uint16_t zinScreenLayout::Arrange(zbsStatus* status, zbsStream* log) {
  if (*status != zbs::kOk) return 0;
  zinLayoutPlacer::ZeroPositions(m_nodes);
  WarnAboutFlowAfterButtons(status, log);
  if (*status != zbs::kOk) return 0;

  zinLayoutRect extent;
  zinLayoutPlacer placer{m_hgap, m_vgap};
  *status = zbs::Try([&] { placer.PlaceTree(extent, m_nodes, true); });
  if (*status != zbs::kOk) return 0;

  ChoosePageClass(status, extent, log);
  m_extent = extent;
  if (*status != zbs::kOk) return 0;
  const bool fits = m_tooWide == 0 && m_tooTall == 0;
  // Runs last, because layout-only nodes must take up their space while the others are placed. A
  // page that does not fit keeps its whole tree.
  if (fits) DropLayoutOnlyNodes(m_nodes);
  return fits ? 1 : 0;
}

void zinScreenLayout::ChoosePageClass(zbsStatus* status, zinLayoutRect& extent, zbsStream* log) {
  m_tooWide = 0;
  m_tooTall = 0;
  const std::int32_t setting = GetScreenPageSizeSetting();
  // Settings 0 to 3 select classes 1 to 4; other values leave the class as it stands. The loop
  // below can still raise the chosen class, but does not lower it.
  if (setting >= 0 && setting <= 3) m_pageClass = setting + 1;

  // The top-level extent already holds the leading gap, so one more gap stands for the trailing
  // margin. With a page of 640 and a gap of 10, content ending at 630 fits and content ending at
  // 631 is too wide.
  if (S16(U16(m_hgap + (extent.right - extent.left))) > S16(m_pageWidth)) {
    MarkWideNodes(m_nodes);
    m_tooWide = 1;
  }

  const std::uint16_t height = U16(extent.bottom - extent.top);
  // Steps up to the first class whose usable height holds the content: a height of 350 passes over
  // a class offering 300 and stops at one offering 384. With a class outside the range the loop
  // does not run and no height is checked.
  while (m_pageClass >= zin::kPageExtraSmall && m_pageClass <= zin::kPageLarge) {
    if (S16(height) <= S16(GetUsableHeight(m_pageClass))) break;
    if (m_pageClass < zin::kPageLarge) {
      ++m_pageClass;
      continue;
    }
    m_tooTall = 1;
    Log(status, log, "Page size of large not tall enough to fit controls, please rewrite this dialog.");
    break;
  }

  // From here on the extent describes the page and not its content, and Arrange stores it in that
  // form.
  extent.right = m_pageWidth;
  if (m_pageClass >= zin::kPageExtraSmall && m_pageClass <= zin::kPageLarge) extent.bottom = GetUsableHeight(m_pageClass);
}

void zinScreenLayout::MarkWideNodes(zinLayoutNodeList& nodes) {
  for (auto& node : nodes) {
    const std::uint16_t reach = U16(m_hgap + node->m_rect.right);
    // Records by how much the node and its margin pass the page edge: reach 655 on a page of 640
    // gives 15. Children are checked on their own, so a group and the child that causes the excess
    // are both marked.
    if (S16(reach) > S16(m_pageWidth)) node->m_overflow = U16(reach - m_pageWidth);
    MarkWideNodes(node->m_children);
  }
}

void zinScreenLayout::DropLayoutOnlyNodes(zinLayoutNodeList& nodes) {
  const auto removed = std::remove_if(nodes.begin(), nodes.end(), [](const std::unique_ptr<zinLayoutNode>& node) {
    return node->m_attributes.type == zin::kItemLayoutOnly;
  });
  // Erasing destroys the nodes together with their children, so cached leaf pointers would dangle
  // unless the list is marked stale. The remaining nodes keep their positions and no gap is
  // closed.
  if (removed != nodes.end()) {
    nodes.erase(removed, nodes.end());
    m_leavesValid = false;
  }
  for (auto& node : nodes) DropLayoutOnlyNodes(node->m_children);
}

void zinScreenLayout::Log(zbsStatus* status, zbsStream* log, const char* text) const {
  // An earlier failure is kept: nothing is written once the status is bad, and otherwise the
  // stream's own status becomes the caller's.
  if (log == nullptr || *status != zbs::kOk) return;
  log->PutText(m_logPrefix.GetText()).PutText(text).PutText("\n");
  *status = log->GetStatus();
}

// --- engine buttons ----------------------------------------------------------

void zinScreenLayout::SortButtons() {
  // Button numbers used by the getters and setters are positions in this order, so adding a button
  // can renumber the others. Equal buttons keep the order in which they were added.
  std::stable_sort(m_buttons.begin(), m_buttons.end(),
                   [](const std::unique_ptr<zinEngineButton>& a, const std::unique_ptr<zinEngineButton>& b) {
                     return zinEngineButton::ComesBefore(*a, *b);
                   });
}

void zinScreenLayout::AddEngineButton(zbsStatus* status, std::int32_t kind) {
  if (*status != zbs::kOk) return;
  std::unique_ptr<zinEngineButton> button = zbs::New<zinEngineButton>(status, kind, nullptr, 0, 0);
  if (!button) return;
  *status = zbs::Try([&] { m_buttons.push_back(std::move(button)); });
  SortButtons();
}

void zinScreenLayout::AddItemButton(zbsStatus* status, zinItem* item, std::uint16_t focus) {
  if (*status != zbs::kOk) return;
  std::unique_ptr<zinEngineButton> button =
      zbs::New<zinEngineButton>(status, zin::kButtonItem, item, m_nextItemButton, focus);
  if (!button) return;
  *status = zbs::Try([&] { m_buttons.push_back(std::move(button)); });
  if (*status != zbs::kOk) return;
  // Counted only after the button is in the list, so a failed add leaves no hole in the numbering.
  ++m_nextItemButton;
  SortButtons();
}

zinEngineButton* zinScreenLayout::ButtonAt(std::uint16_t i) const {
  return i < m_buttons.size() ? m_buttons[i].get() : nullptr;
}

const zinEngineButton* zinScreenLayout::GetButton(std::uint16_t i) const { return ButtonAt(i); }

std::int32_t zinScreenLayout::GetButtonKind(std::uint16_t i) const {
  const zinEngineButton* button = ButtonAt(i);
  return button ? button->m_kind : 0;
}

zinItem* zinScreenLayout::GetButtonItem(std::uint16_t i) const {
  const zinEngineButton* button = ButtonAt(i);
  return button ? button->m_item : nullptr;
}

void zinScreenLayout::SetButtonWidth(std::uint16_t i, std::uint16_t width, std::uint16_t minimumWidth) {
  if (zinEngineButton* button = ButtonAt(i)) {
    // The minimum set here is the floor that FitButtonWidths respects; SetButtonSize leaves it
    // unchanged.
    button->m_width = width;
    button->m_minimumWidth = minimumWidth;
  }
}

std::uint16_t zinScreenLayout::GetButtonWidth(std::uint16_t i) const {
  const zinEngineButton* button = ButtonAt(i);
  return button ? button->m_width : 0;
}

void zinScreenLayout::SetButtonSize(std::uint16_t i, std::uint16_t width, std::uint16_t height) {
  if (zinEngineButton* button = ButtonAt(i)) {
    button->m_width = width;
    button->m_height = height;
  }
}

void zinScreenLayout::GetButtonPosition(std::uint16_t i, std::uint16_t* left, std::uint16_t* top) const {
  const zinEngineButton* button = ButtonAt(i);
  *left = button ? button->m_rect.left : 0;
  *top = button ? button->m_rect.top : 0;
}

void zinScreenLayout::FitButtonWidths(zbsStatus* status) {
  if (*status != zbs::kOk || m_buttons.empty()) return;
  const std::uint16_t gap = m_buttonGap != 0 ? m_buttonGap : m_hgap;
  const zinEngineButton& last = *m_buttons.back();
  // Relies on the order of SortButtons when looking for a back button at the end. Its width and
  // one gap are set aside, and it is itself not shrunk.
  const bool backLast = last.m_kind == zin::kButtonBack;
  for (int round = 0; round < zin::kLayoutRounds; ++round) {
    std::uint16_t available = m_pageWidth;
    if (backLast) available = U16(available - (last.m_width + m_hgap));
    std::uint16_t sum = 0;
    bool first = true;
    for (auto& button : m_buttons) {
      if (button->m_kind == zin::kButtonBack) continue;
      sum = U16(sum + button->m_width);
      available = U16(available - gap);
      if (first) available = U16(available - m_hgap);
      first = false;
    }
    // Passing this test means sum is greater than an unsigned value and so at least 1, which keeps
    // the division below from dividing by zero.
    if (sum <= available) return;
    for (auto& button : m_buttons) {
      if (button->m_kind == zin::kButtonBack) continue;
      // Scales in proportion: three buttons of 100 with 260 available become 86 each, 258 in all.
      // A button held at its minimum can keep the sum too large, so a further round takes the rest
      // from the others. The product is formed in 32 bits because it can exceed 16.
      const std::uint16_t shrunk = U16(std::uint32_t{available} * button->m_width / sum);
      button->m_width = std::max(shrunk, button->m_minimumWidth);
    }
  }
}

std::uint16_t zinScreenLayout::PlaceEngineButtons(zbsStatus* status, zbsStream* log) {
  if (*status != zbs::kOk) return 0;
  const std::int32_t pageHeight = GetPageHeight(m_pageClass);
  const std::int32_t usable = GetUsableHeight(m_pageClass);
  // Sorts the other way round for placing, so that a back button is looked for at the front and
  // the loop from the end fills the row from right to left.
  std::stable_sort(m_buttons.begin(), m_buttons.end(),
                   [](const std::unique_ptr<zinEngineButton>& a, const std::unique_ptr<zinEngineButton>& b) {
                     if (a->m_kind != b->m_kind) return a->m_kind < b->m_kind;
                     return a->m_index < b->m_index;
                   });

  // A missing strip is only reported here; the checks in the loop decide the answer.
  if (S16(U16(pageHeight - usable)) <= 0 || S16(m_pageWidth) <= 0)
    Log(status, log, "Dialog region for engine-placed controls is too small!");

  // Edges are worked in signed arithmetic, so a row of buttons wider than
  // the page runs out of room instead of wrapping around.
  const std::int32_t spacing = m_buttonGap != 0 ? m_buttonGap : m_hgap;
  std::int32_t rightEdge = std::int32_t{m_pageWidth} - m_hgap;
  std::int32_t leftLimit = m_hgap;
  const std::int32_t top = usable + m_vgap;
  if (!m_buttons.empty() && m_buttons.front()->m_kind == zin::kButtonBack) {
    zinEngineButton& back = *m_buttons.front();
    back.m_rect = {m_hgap, U16(top), U16(m_hgap + back.m_width), U16(top + back.m_height)};
    // The other buttons may not reach left of this limit. With a gap and spacing of 10, a back
    // button 80 wide spans 10 to 90 and the limit becomes 100.
    leftLimit = back.m_rect.right + spacing;
  }

  std::uint16_t answer = 1;
  for (std::size_t i = m_buttons.size(); i-- > 0 && *status == zbs::kOk;) {
    zinEngineButton& button = *m_buttons[i];
    const std::int32_t bottom = top + button.m_height;
    button.m_rect.top = U16(top);
    button.m_rect.bottom = U16(bottom);
    // The button needs a gap beneath it as well. With a page height of 480, usable height 384 and
    // a gap of 8, a button 24 high spans 392 to 416 and needs 424, which fits.
    if (bottom + m_vgap > pageHeight) {
      std::string name;
      switch (button.m_kind) {
        case zin::kButtonBack: name = "Back button"; break;
        case zin::kButtonDeleteTopicData: name = "DeleteTopicData button"; break;
        case zin::kButtonDone: name = "Done button"; break;
        case zin::kButtonPrint: name = "Print button"; break;
        case zin::kButtonItem: name = "Engine-placed button #" + std::to_string(button.m_index); break;
        case zin::kButtonNext: name = "Next button"; break;
        default: name = "Engine-placed button"; break;
      }
      Log(status, log, (name + " does not fit vertically!").c_str());
      answer = 0;
      // Leaves the loop instead of returning, so that the sort after it still restores the usual
      // button order.
      break;
    }
    if (button.m_kind == zin::kButtonBack) continue;
    if (leftLimit + button.m_width > rightEdge) {
      Log(status, log, "Engine-placed buttons don't fit horizontally!");
      answer = 0;
      break;
    }
    button.m_rect.right = U16(rightEdge);
    button.m_rect.left = U16(rightEdge - button.m_width);
    // With the right edge at 630 and spacing 10, a button 80 wide takes 550 to 630 and the next
    // one must end at 540.
    rightEdge = rightEdge - button.m_width - spacing;
  }

  // Puts back the order on which the button numbers of the getters and setters depend.
  SortButtons();
  return *status == zbs::kOk ? answer : 0;
}

// --- lifecycle ----------------------------------------------------------------

void zinScreenLayout::Clear() {
  // Clear empties the page but keeps the page width, class tables, gaps, texts and log prefix, so
  // another page can be built with the same settings. Reset drops those as well.
  m_screen = nullptr;
  m_nodes.clear();
  m_buttons.clear();
  m_nextItemButton = 0;
  m_pageClass = 0;
  m_tooWide = 0;
  m_tooTall = 0;
  m_extent = {};
  m_pageSizeSetting = -1;
  // These are plain pointers into the tree destroyed above, so they have to go with it.
  m_leaves.clear();
  m_leavesValid = false;
}

void zinScreenLayout::Reset() {
  Clear();
  m_pageWidth = 0;
  for (int i = 0; i < 4; ++i) {
    m_classHeight[i] = 0;
    m_classPercentage[i] = 0;
    m_texts[i].reset();
  }
  m_hgap = 0;
  m_vgap = 0;
  m_buttonGap = 0;
  (void)m_logPrefix.SetText("");  // emptying never allocates
}
