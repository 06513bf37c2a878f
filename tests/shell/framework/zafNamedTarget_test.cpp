/*
 * Checks how a list of named targets finds, routes to and deletes its entries. Targets write to
 * one shared log, their name when they take a command and "~" plus the name when they are
 * destroyed, so a single vector shows both who acted and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/framework/zafNamedTarget.h"

namespace {

std::vector<std::string> g_log;

class Target : public zafNamedTarget {
 public:
  // A null name is stored as "", since building a std::string from a null pointer is undefined.
  Target(const char* name, UINT handles) : zafNamedTarget(name), m_name(name ? name : ""), m_handles(handles) {}
  ~Target() override { g_log.push_back("~" + m_name); }
  bool OnCmdMsg(UINT id, int, void*, void*) override {
    if (id != m_handles) return false;
    g_log.push_back(m_name);
    return true;
  }

 private:
  std::string m_name;
  UINT m_handles;
};

TEST(NamedTargetTest, KeysAreSignedCharacterSums) {
  EXPECT_EQ(zafNamedTarget::HashName(nullptr), 0);
  EXPECT_EQ(zafNamedTarget::HashName(""), 0);
  EXPECT_EQ(zafNamedTarget::HashName("ab"), 97 + 98);
  // As signed chars 0xC3 is 195 - 256 = -61 and 0xA9 is 169 - 256 = -87, so the key is -148.
  EXPECT_EQ(zafNamedTarget::HashName("\xC3\xA9"), -61 + -87);  // bytes above 127 count negative
  EXPECT_EQ(zafNamedTarget::HashName("ztfFileIO"), zafNamedTarget::HashName("IOztfFile"));
}

TEST(NamedTargetTest, ListFindsByNameRoutesInOrderAndOwnsItsTargets) {
  g_log.clear();
  {
    zafTargetList list;
    EXPECT_EQ(list.AddTarget(nullptr), 0);
    EXPECT_EQ(list.GetCount(), 0);
    auto* first = new Target("zhpMenu", 10);
    // The test never deletes what it adds: the list owns a target once AddTarget returns 0.
    ASSERT_EQ(list.AddTarget(first), 0);
    ASSERT_EQ(list.AddTarget(new Target("ztfFileIO", 10)), 0);
    ASSERT_EQ(list.AddTarget(new Target("zafCalculator", 20)), 0);
    EXPECT_EQ(list.FindTarget("zhpMenu"), first);
    EXPECT_EQ(list.FindTarget("nothing"), nullptr);
    // An anagram has the same key but is another name: it finds nothing, and
    // a target added under it is found by its own name only.
    EXPECT_EQ(list.FindTarget("unepMzh"), nullptr);
    auto* anagram = new Target("IOztfFile", 40);
    ASSERT_EQ(list.AddTarget(anagram), 0);
    EXPECT_EQ(list.FindTarget("IOztfFile"), anagram);
    EXPECT_NE(list.FindTarget("ztfFileIO"), anagram);
    list.RemoveTarget("IOztfFile");
    EXPECT_EQ(g_log, (std::vector<std::string>{"~IOztfFile"}));
    EXPECT_NE(list.FindTarget("ztfFileIO"), nullptr);
    g_log.clear();

    // Two targets take 10, yet only "zhpMenu", added first, is logged: routing stops at the first
    // that returns true.
    EXPECT_TRUE(RouteCmdMsgThrough(&list, 10, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(RouteCmdMsgThrough(&list, 20, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(RouteCmdMsgThrough(&list, 30, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"zhpMenu", "zafCalculator"}));

    g_log.clear();
    list.RemoveTarget("absent");
    list.RemoveTarget("unepMzh");
    list.RemoveTarget("zhpMenu");
    // This entry is not cleared, so it leads the final log.
    EXPECT_EQ(g_log, (std::vector<std::string>{"~zhpMenu"}));
    EXPECT_EQ(list.GetCount(), 2);
    ASSERT_EQ(list.AddTarget(new Target("last", 0)), 0);
  }
  // The list's end deletes every remaining target once, front to back.
  EXPECT_EQ(g_log, (std::vector<std::string>{"~zhpMenu", "~ztfFileIO", "~zafCalculator", "~last"}));
}

}  // namespace
