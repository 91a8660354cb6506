/*
 * Exercises the life of pooled row items: made ahead of need, handed out by template name,
 * recycled and released to idle. Recycled items first wait in a temporary queue, so a row taken
 * again in the same frame is left untouched, while a released one is scaled to zero and reported
 * to the hide function cell by cell. The fixture installs a Lua hide function that records these
 * reports, and the tests compare them with the pool's idle, temporary and made counts. WithHide
 * needs a list to exist, so it follows MakeList.
 */
#include "engine/ui_lists/ugui_sv_item_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/ui_lists/ugui_item_child.h"
#include "host/lua/binder.h"
#include "host/lua/host_bindings.h"
#include "host/lua/state.h"
#include "tests/engine/ui_lists/list_fixture.h"

namespace orv {

void BindUGUIItemChild(host::lua::Binder& b);
void BindUGUIItemRoot(host::lua::Binder& b);

namespace {

using test::ListOptions;

// The list whose count the hide callback may clear (the Lua function "ClearList").
UGUIScrollViewFunction* g_engine = nullptr;
// The binder takes the function as a template argument, so it cannot capture the engine and
// reaches it through the global. With none set the call does nothing.
void ClearList() {
  if (g_engine) g_engine->SetListItemCount(0, false, false);
}

class ItemPool : public test::ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    host::lua::Binder h(lua_.L(), "host");
    for (auto* bind :
         {&host::BindObject, &host::BindSceneObject, &host::BindComponent, &host::BindTransform})
      bind(h);
    host::lua::Binder b(lua_.L());
    BindUGUIItemChild(b);
    BindUGUIItemRoot(b);
    b.Function<&ClearList>("ClearList");
    // Each record reads index:pos:cell.index:row.index. The clear flag is reset before ClearList
    // runs, because that call triggers further hides from inside this one, and each of them would
    // otherwise clear the list again.
    Run("hides = {} function hide(cell, index, pos, row) "
        "hides[#hides + 1] = index .. ':' .. pos .. ':' .. cell.index .. ':' .. row.index "
        "if clear then clear = false ClearList() end end");
  }
  void TearDown() override {
    // The pointer does not own the engine, so it is reset before the base fixture tears the list
    // down; a late ClearList then does nothing.
    g_engine = nullptr;
    ListFixture::TearDown();
  }
  // A failed assertion here ends only this helper; the calling test is marked as failed but
  // carries on.
  void Run(const std::string& code) {
    std::string error;
    ASSERT_TRUE(lua_.DoBuffer(code, "=test", &error)) << error;
  }
  // Records contain no spaces, so splitting at blanks restores them exactly. Returning a set makes
  // the comparison independent of the order in which cells are released.
  std::set<std::string> Hides() {
    Run("n = #hides out = table.concat(hides, ' ')");
    lua_getglobal(lua_.L(), "out");
    std::string s = lua_tostring(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    std::set<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
      size_t end = s.find(' ', at);
      if (end == std::string::npos) end = s.size();
      out.insert(s.substr(at, end - at));
      at = end + 1;
    }
    return out;
  }
  // Gives the facade a configuration whose hide function is the Lua "hide".
  void WithHide() {
    auto info = std::make_shared<SVInfo>();
    lua_getglobal(lua_.L(), "hide");
    info->OnUpdateFunctionHide = host::lua::FunctionRef::FromStack(lua_.L(), -1);
    lua_pop(lua_.L(), 1);
    facade_->SetInfo(info);
  }
  host::lua::State lua_;
};

// With room for three, one item is made during initialisation and one in each of the next two
// steps; the third step must not add a fourth.
TEST_F(ItemPool, AdvanceCreationMakesOneIdleItemPerFrameHandedOutInOrder) {
  ListOptions opt;
  opt.count = 0;
  opt.init_create = 3;
  MakeList(opt);
  auto pool = engine_->Pool("row");
  ASSERT_TRUE(pool);
  EXPECT_EQ(pool->idleCount(), 1);  // the first step runs inside initialisation
  Steps(3);
  ASSERT_EQ(pool->idleCount(), 3);
  const auto made = pool->idle();
  for (const auto& item : made) EXPECT_EQ(item->transform()->localScale().x, 0);
  // Read after the three items were made, the counter still precedes their numbers: an item gets
  // its ID when it is handed out, so the first takes id + 1.
  const int id = UGUISVItemPool::m_CurrentItemIDCount;
  for (int i = 0; i < 3; ++i) {
    auto item = engine_->NewListViewItem("row");
    EXPECT_EQ(item, made[i]);
    EXPECT_EQ(item->ItemID(), id + i + 1);
    EXPECT_EQ(item->transform()->localScale().x, 1);
    EXPECT_EQ(item->Padding(), 10);
    EXPECT_EQ(item->ParentListView(), engine_);
  }
  EXPECT_EQ(pool->madeCount(), 3);
  EXPECT_EQ(engine_->NewListViewItem("nothing"), nullptr);
}

// The refresh gives back every shown row and takes rows again at once. Equal lists mean the same
// objects returned to the same places, before the release could shrink or report them.
TEST_F(ItemPool, AnItemRetakenInItsRecyclingFrameIsNeitherShrunkNorHidden) {
  MakeList();
  Step();
  WithHide();
  const auto before = engine_->ItemLists();
  engine_->RefreshAllShownItem();
  EXPECT_EQ(engine_->ItemLists(), before);
  for (const auto& item : engine_->ItemLists()) EXPECT_EQ(item->transform()->localScale().x, 1);
  EXPECT_TRUE(Hides().empty());
}

TEST_F(ItemPool, ReleasedRowsGetOneHidePerCellWithTheirLastIndex) {
  MakeList();
  Step();
  WithHide();
  ASSERT_EQ(Shown().back(), 10);
  // Five rows stay; the objects that showed 5 to 10 are released.
  engine_->SetListItemCount(5, false, false);
  // Rows 5 to 10 have two cells each, which makes twelve records. Row 5 gives 5:0:1:5 and 5:1:2:5:
  // the position counts from 0, the cell's own index from 1.
  std::set<std::string> want;
  for (int i = 5; i <= 10; ++i)
    for (int cell = 0; cell < 2; ++cell)
      want.insert(std::to_string(i) + ":" + std::to_string(cell) + ":" + std::to_string(cell + 1) +
                  ":" + std::to_string(i));
  EXPECT_EQ(Hides(), want);
  auto pool = engine_->Pool("row");
  const int idle = pool->idleCount();
  EXPECT_GE(idle, 6);
  for (const auto& item : pool->idle()) EXPECT_EQ(item->transform()->localScale().x, 0);

  // Released Lua function: no more calls.
  Run("hides = {}");
  facade_->Info()->OnUpdateFunctionHide.Release();
  engine_->SetListItemCount(2, false, false);
  EXPECT_TRUE(Hides().empty());
  // Going from five rows to two releases rows 2, 3 and 4, so items still return to the pool when
  // there is no function to tell.
  EXPECT_EQ(pool->idleCount(), idle + 3);
}

// Rows recycled inside a hide call (Lua clearing the list) used to stay on screen, neither
// shown nor idle, because the release stopped after the count the queue had when it began.
TEST_F(ItemPool, RowsRecycledInsideAHideCallAreReleasedToo) {
  MakeList();
  Step();
  WithHide();
  g_engine = engine_.get();
  Run("clear = true");
  // This releases rows 5 to 10, and the first hide sets the count to 0, which recycles the
  // remaining five rows while the release is still under way.
  engine_->SetListItemCount(5, false, false);
  EXPECT_EQ(engine_->ShownItemCount(), 0);
  auto pool = engine_->Pool("row");
  EXPECT_EQ(pool->tempCount(), 0);
  // Equal counts mean that no item is lost between shown and idle.
  EXPECT_EQ(pool->idleCount(), pool->madeCount());
  for (const auto& item : pool->idle()) EXPECT_EQ(item->transform()->localScale().x, 0);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ItemPool, TemplatesWithoutAPoolAreReported) {
  ListOptions opt;
  // The bad entries go in before initialisation: a null template, a second one named row, and an
  // object without a RectTransform. Each is reported once and skipped, leaving the single good
  // pool.
  opt.before_init = [this](UGUIScrollViewFunction& e) {
    e.ItemKitonDataList().push_back({nullptr, 0, 0, 0});
    auto twin = Node("row", {200, 50}, root_);
    e.ItemKitonDataList().push_back({twin, 0, 0, 0});
    auto plain = host::SceneObject::Create("plain");
    e.ItemKitonDataList().push_back({plain, 0, 0, 0});
  };
  MakeList(opt);
  EXPECT_EQ(CountErrors("A item kiton is null "), 1);
  EXPECT_EQ(CountErrors("A item kiton with name row has existed!"), 1);
  EXPECT_EQ(CountErrors("RectTransform component is not found in the kiton plain"), 1);
  EXPECT_EQ(engine_->ItemPools().size(), 1u);
  EXPECT_EQ(engine_->NewListViewItem("plain"), nullptr);
}

TEST_F(ItemPool, EdgesAcrossTheAxisAreZero) {
  for (auto axis : {MoveAxisDirection::TopToBottom, MoveAxisDirection::LeftToRight}) {
    SCOPED_TRACE(static_cast<int>(axis));
    // Both axes run inside one test, so the fixture is torn down and set up by hand to give each
    // axis a fresh list.
    TearDown();
    SetUp();
    ListOptions opt;
    opt.axis = axis;
    MakeList(opt);
    // Item 0 takes 50 plus a padding of 10, so item 1 spans 60 to 110 along the axis. Vertically
    // these are negative, as the list runs downwards: top -60, bottom -110.
    auto item = engine_->ItemLists().at(1);
    if (axis == MoveAxisDirection::TopToBottom) {
      EXPECT_EQ(item->TopY(), -60);
      EXPECT_EQ(item->BottomY(), -110);
      EXPECT_EQ(item->LeftX(), 0);
      EXPECT_EQ(item->RightX(), 0);
    } else {
      EXPECT_EQ(item->LeftX(), 60);
      EXPECT_EQ(item->RightX(), 110);
      EXPECT_EQ(item->TopY(), 0);
      EXPECT_EQ(item->BottomY(), 0);
    }
    EXPECT_EQ(item->ItemSizeWithPadding(), 60);
  }
}

TEST_F(ItemPool, DestroyingTheEngineDestroysItsItems) {
  MakeList();
  Step();
  // The item and the pool are fetched beforehand, because both are examined after the engine is
  // gone.
  auto shown = engine_->ItemLists().front();
  auto pool = engine_->Pool("row");
  host::Object::Destroy(facade_->gameObject());
  Step();
  EXPECT_FALSE(host::Alive(shown));
  EXPECT_EQ(pool->madeCount(), 0);
}

}  // namespace
}  // namespace orv
