// The tree view: flat rows of heads and children, the count table's query, expanding by click and
// by call, changing child counts, adding and removing trees, and a script driving a tree.
#include "engine/ui_lists/ugui_tree_view.h"

#include <gtest/gtest.h>

#include "engine/ui/ugui_event_listener.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "tests/engine/ui_lists/grid_fixture.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Trees of 2, 0 and 3 children, only tree 0 expanded.
UGUITreeViewItemCount SampleCounts() {
  UGUITreeViewItemCount counts;
  counts.AddTreeItem(2, true);
  counts.AddTreeItem(0, false);
  counts.AddTreeItem(3, false);
  return counts;
}

// "t head" or "t child c" for a flat index, "none" outside the rows.
std::string Query(UGUITreeViewItemCount& counts, int f) {
  // The query returns the record of the tree that owns the flat row, or null outside the rows. In
  // the sample, row 2 belongs to tree 0 and is its child 1, since row 0 is the head.
  auto* r = counts.QueryTreeItemByTotalIndex(f);
  if (!r) return "none";
  return std::to_string(r->mTreeItemIndex) +
         (r->IsChild(f) ? " child " + std::to_string(r->GetChildIndex(f)) : " head");
}

TEST(UGUITreeViewItemCount, MapsFlatRowsToTreesAndChildren) {
  auto counts = SampleCounts();
  // A collapsed tree counts for its head alone: 3 heads plus the 2 children of tree 0.
  EXPECT_EQ(counts.GetTotalItemAndChildCount(), 5);
  const Lines collapsed{"0 head", "0 child 0", "0 child 1", "1 head", "2 head"};
  for (int f = 0; f < 5; ++f) EXPECT_EQ(Query(counts, f), collapsed[f]) << f;
  EXPECT_EQ(Query(counts, -1), "none");
  EXPECT_EQ(Query(counts, 5), "none");

  // Expanding the last tree appends its 3 children as rows 5 to 7 and leaves the earlier rows
  // where they were.
  counts.SetItemExpand(2, true);
  EXPECT_EQ(counts.GetTotalItemAndChildCount(), 8);
  const Lines expanded{"0 head", "0 child 0", "0 child 1", "1 head",
                       "2 head", "2 child 0", "2 child 1", "2 child 2"};
  // Out of order, so that the remembered hit is crossed in both directions.
  for (int f : {7, 0, 4, 2, 5, 3, 1, 6, 6, 3}) EXPECT_EQ(Query(counts, f), expanded[f]) << f;
  EXPECT_EQ(Query(counts, 8), "none");

  // Trees run from 0 to 2 here. An index outside gives -1, which cannot be confused with a tree of
  // 0 children.
  EXPECT_EQ(counts.GetItemChildCount(3), -1);
  EXPECT_FALSE(counts.IsTreeItemExpand(-1));
  // The first tree goes, with its 3 rows: 8 - 3 = 5. The childless tree now has row 0, and the
  // former tree 2 answers as tree 1 from row 1 on, still expanded.
  counts.RemoveTreeItem();
  counts.Sort();
  EXPECT_EQ(counts.GetTotalItemAndChildCount(), 5);
  EXPECT_EQ(Query(counts, 1), "1 head");
  UGUITreeViewItemCount empty;
  EXPECT_EQ(empty.GetTotalItemAndChildCount(), 0);
  EXPECT_EQ(Query(empty, 0), "none");
}

TEST(UGUITreeViewDataSourceMgr, GivesATreeExactlyTheChildCountAskedFor) {
  UGUITreeViewDataSourceMgr data;
  // Both counts are set before Init, which builds 2 trees of 2 children each from them.
  data.mTreeViewItemCount = 2;
  data.mTreeViewChildItemCount = 2;
  data.Init();
  // The number is a target and not an increment, so the sequence grows, shrinks, repeats a count,
  // empties the tree and fills it again.
  for (int count : {4, 1, 1, 0, 3}) {
    data.AddNewData(0, count);
    EXPECT_EQ(data.GetItemDataByIndex(0)->ChildCount(), count);
  }
  // The 5 is made of children alone, 3 in tree 0 and 2 in tree 1; the two heads are not in it.
  EXPECT_EQ(data.TotalTreeViewItemAndChildCount(), 5);
  EXPECT_TRUE(data.GetItemChildDataByIndex(0, 2));
  EXPECT_FALSE(data.GetItemChildDataByIndex(0, 3));
  EXPECT_FALSE(data.GetItemChildDataByIndex(2, 0));
  data.AddNewData(5, 1);  // no such tree
  // The first tree is dropped: the one left has 2 children, as tree 1 had, while tree 0 had 3.
  data.RemoveDataSource();
  EXPECT_EQ(data.TreeViewItemCount(), 1);
  EXPECT_EQ(data.GetItemDataByIndex(0)->ChildCount(), 2);
}

// Fixture with a head and a child template and Lua callbacks that append to the global `log`.
// Log() hands the lines over and empties the list, so a test calls it once to discard earlier
// lines before looking for new ones.
class Tree : public test::GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    head_ = Node("head", {200, 40}, window_);
    Node("title", {200, 20}, head_);
    child_ = Node("child", {200, 30}, window_);
    Node("title", {200, 20}, child_);
    // tree_show puts its arguments before the bar and the row's own fields, as they stand during
    // the call, after it. tree_done logs how many arguments it was given.
    Run(R"(
      function tree_show(row, t, f, x, head)
        log[#log + 1] = string.format('show %d %d %d %s | %d %d', t, f, x, tostring(head),
                                      row.index, row.childIndex)
      end
      function tree_click(t) log[#log + 1] = 'click ' .. t end
      function tree_done(...) log[#log + 1] = 'done ' .. select('#', ...) end
    )");
  }
  // The item size is taken from the template's rectangle, so heads are 40 high and children 30.
  std::shared_ptr<SVItemConfig> Config(const std::shared_ptr<host::SceneObject>& t) {
    auto c = std::make_shared<SVItemConfig>();
    c->SetTemplate(t);
    c->itemRootSize = Rect(t)->sizeDelta();
    return c;
  }
  // Three trees of 2, 0 and 3 children, tree 0 expanded, shown.
  void MakeSample() {
    auto info = std::make_shared<SVInfo>();
    // The order matters: the head's configuration comes first, the child's second.
    info->SVItemConfigs = {Config(head_), Config(child_)};
    info->SetParent(window_);
    info->viewType = ScrollViewType::TreeView;
    info->moveAxis = MoveAxisDirection::TopToBottom;
    info->treeCount = 3;
    // For a tree view this is the number of children each tree starts with. Tree 0 keeps its 2;
    // the calls after Show change trees 1 and 2.
    info->itemCountPerRow = 2;
    info->OnUpdateFunctionShow = Fn("tree_show");
    info->OnClickTreeIndexCallBack = Fn("tree_click");
    Create(info);
    facade_->Show();
    tree_ = std::dynamic_pointer_cast<UGUITreeView>(facade_->GetScrollView());
    // A fatal assertion needs a function returning void, so the tree is handed to the tests
    // through tree_.
    ASSERT_TRUE(tree_);
    facade_->SetItemChildCount(1, 0);
    facade_->SetItemChildCount(2, 3);
    facade_->SetItemExpand(0, true, {});
    Step();
  }
  Lines Names() const {
    Lines out;
    for (const auto& item : engine_->ItemLists()) out.push_back(item->gameObject()->name());
    return out;
  }
  // Reads the count table, which is separate from the data held in dataSourceMgr; the removal test
  // checks both.
  std::vector<int> ChildCounts() {
    std::vector<int> out;
    for (int t = 0; t < tree_->treeViewItemCount.TreeViewItemCount(); ++t)
      out.push_back(tree_->treeViewItemCount.GetItemChildCount(t));
    return out;
  }
  // Looks the head up by name among the shown rows and gives null when tree `t` has no row on
  // show.
  std::shared_ptr<UGUIEventListener> HeadListener(int t) {
    for (const auto& item : engine_->ItemLists())
      if (item->gameObject()->name() == "head_" + std::to_string(t))
        return item->GetComponent<UGUIEventListener>();
    return nullptr;
  }

  std::shared_ptr<host::SceneObject> head_;
  std::shared_ptr<host::SceneObject> child_;
  std::shared_ptr<UGUITreeView> tree_;
};

TEST_F(Tree, ShowsHeadsAndTheChildrenOfExpandedTrees) {
  MakeSample();
  EXPECT_EQ(engine_->ItemTotalCount(), 5);
  // A child row is named after its head with the child index added, even though it is built from
  // the child template.
  EXPECT_EQ(Names(), (Lines{"head_0", "head_0_0", "head_0_1", "head_1", "head_2"}));
  // A child row's callback still sees the row's previous index; a head row's the new one.
  const auto lines = Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "show 0 2 1 false | 0 0"), lines.end())
      << ::testing::PrintToString(lines);
  // Tree 2's head is flat row 4. The third number is the tree index for a head, and the child
  // index for a child, as in the line checked before.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "show 2 4 2 true | 2 0"), lines.end());
  // The same row 2 that logged childIndex 0 during its callback holds 1 once the update is over.
  auto row = engine_->GetShownItemByItemIndex(2)->GetComponent<UGUIItemRoot>();
  EXPECT_EQ(row->index, 0);
  EXPECT_EQ(row->childIndex, 1);

  // A click on head 2 expands its tree.
  auto listener = HeadListener(2);
  ASSERT_TRUE(listener);
  ASSERT_TRUE(listener->ClickedHandler());
  EXPECT_EQ(*listener->ClickedHandler(), (std::vector<uint8_t>{1}));
  host::PointerEventData click(nullptr);
  listener->OnPointerClick(click);
  Step();
  EXPECT_EQ(engine_->ItemTotalCount(), 8);
  EXPECT_EQ(Names(), (Lines{"head_0", "head_0_0", "head_0_1", "head_1", "head_2", "head_2_0",
                            "head_2_1", "head_2_2"}));
  // The earlier Log() emptied the list, so the first line belongs to the click: its callback runs
  // before any row is shown again.
  EXPECT_EQ(Log().front(), "click 2");
  EXPECT_TRUE(facade_->IsTreeItemExpand(2));
}

TEST_F(Tree, HeadClicksAreIgnoredWhileDraggingAndOnceSwitchedOff) {
  MakeSample();
  // Discards the lines logged while the sample was built, so that the empty logs below mean
  // something.
  Log();
  BeginDrag({400, 300});
  tree_->OnExpandClicked(1);
  EndDrag({400, 300});
  EXPECT_EQ(Log(), Lines{});
  EXPECT_FALSE(tree_->IsTreeItemExpand(1));
  // The same call that did nothing during the drag now both reports the click and expands the
  // tree.
  tree_->OnExpandClicked(1);
  EXPECT_EQ(Log().front(), "click 1");
  EXPECT_TRUE(tree_->IsTreeItemExpand(1));
  facade_->SetTreeSVEnalbeExpandClick();
  tree_->OnExpandClicked(1);
  EXPECT_EQ(Log(), Lines{});
  // Still expanded: with clicks switched off the call neither reports nor toggles.
  EXPECT_TRUE(tree_->IsTreeItemExpand(1));
}

TEST_F(Tree, RaisingAChildCountByTwoShowsEveryNewChild) {
  MakeSample();
  Run("log = {}");
  facade_->SetItemChildCount(0, 4);
  // Tree 0 is already expanded, yet the call must still run its callback, exactly once and without
  // arguments. The rows come to 3 heads and 4 children.
  facade_->SetItemExpand(0, true, Fn("tree_done"));
  Step();
  EXPECT_EQ(engine_->ItemTotalCount(), 7);
  EXPECT_EQ(Names(),
            (Lines{"head_0", "head_0_0", "head_0_1", "head_0_2", "head_0_3", "head_1", "head_2"}));
  const auto lines = Log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "done 0"), 1);
}

TEST_F(Tree, TryRemoveTreeDropsTheFirstTreeUnlessTheNamedOneHasChildren) {
  MakeSample();
  facade_->TryRemoveTree(2, false, true, false);  // tree 2 has children
  EXPECT_EQ(ChildCounts(), (std::vector<int>{2, 0, 3}));
  facade_->TryRemoveTree(1, false, true, false);  // tree 1 has none: tree 0 goes
  EXPECT_EQ(ChildCounts(), (std::vector<int>{0, 3}));
  EXPECT_EQ(tree_->dataSourceMgr.TreeViewItemCount(), 2);
  // The records are renumbered after a removal: the former tree 2 now sits at position 1 and says
  // so itself.
  EXPECT_EQ(tree_->treeViewItemCount.GetTreeItem(1)->mTreeItemIndex, 1);
  Step();
  EXPECT_EQ(Names(), (Lines{"head_0", "head_1"}));
  // Forcing skips the check on tree 1's 3 children, but it is again the first tree that goes,
  // which leaves the 3.
  facade_->TryRemoveTree(1, true, true, false);  // forced
  EXPECT_EQ(ChildCounts(), (std::vector<int>{3}));
  // Adds two trees at the end, each with the starting count of 2 children, and they begin
  // collapsed.
  facade_->AddNewTree(2, true);
  EXPECT_EQ(ChildCounts(), (std::vector<int>{3, 2, 2}));
  EXPECT_FALSE(facade_->IsTreeItemExpand(1));
  facade_->SetItemAllExpand(true);
  // 3 heads and 3 + 2 + 2 children.
  EXPECT_EQ(engine_->ItemTotalCount(), 10);
}

TEST_F(Tree, AScriptDrivesTheTreeThroughTheFacade) {
  SetGlobal("window", window_);
  SetGlobal("head_template", head_);
  SetGlobal("child_template", child_);
  Run(R"(
    local head = SVItemConfig.New()
    head.template = head_template
    head.itemRootSize = Vector2.New(200, 40)
    local child = SVItemConfig.New()
    child.template = child_template
    child.itemRootSize = Vector2.New(200, 30)
    local info = SVInfo.New()
    info.luaTable = {head, child}
    info.parent = window
    info.viewType = ScrollViewType.TreeView
    info.moveAxis = MoveAxisDirection.TopToBottom
    info.treeCount = 2
    info.itemCountPerRow = 1
    info.OnClickTreeIndexCallBack = tree_click
    sv = UGUITool.CreateSVComponent(info)
    sv:Show()
    log[#log + 1] = 'late ' .. type(sv.onLataUpdate)
    sv.onLataUpdate()
    sv:SetItemChildCount(1, 3)
    sv:SetItemExpand(1, true, function() log[#log + 1] = 'expanded ' .. tostring(sv:IsTreeItemExpand(1)) end)
    sv:AddNewTree(1, true)
    log[#log + 1] = 'tree 2 ' .. tostring(sv:IsTreeItemExpand(2))
    sv:SetItemAllExpand(true)
    log[#log + 1] = 'tree 0 ' .. tostring(sv:IsTreeItemExpand(0))
  )");
  // No pointer event happens here, so "click 1" comes from the script's own calls, ahead of the
  // completion callback. Expanding all trees at the end logs no click.
  EXPECT_EQ(Log(),
            (Lines{"late function", "click 1", "expanded true", "tree 2 false", "tree 0 true"}));
  lua_getglobal(lua_.L(), "sv");
  // The script made this list, so the fixture's pointer is taken from the script's global.
  facade_ = host::lua::Get<std::shared_ptr<UGUIScrollView>>(lua_.L(), -1);
  lua_pop(lua_.L(), 1);
  ASSERT_TRUE(facade_);
  // Trees of 1, 3 and 1 children, the last one added by the script: 3 heads plus the children.
  EXPECT_EQ(facade_->ScrollViewFunction()->ItemTotalCount(), 3 + 1 + 3 + 1);
}

}  // namespace
}  // namespace orv
