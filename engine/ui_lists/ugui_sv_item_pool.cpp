/*
 * Items move from CreateItem to the engine through GetItem, come back through RecycleItem into the
 * temporary queue, and reach the idle queue when ClearTmpRecycledItem runs. m_AllObjects records
 * the items made, wherever they currently are. Init has to come first, as it sets the template and
 * parent that CreateItem copies from.
 */
#include "engine/ui_lists/ugui_sv_item_pool.h"

#include "engine/ui/plugin_static_function.h"
#include "engine/ui_lists/ugui_item_child.h"
#include "engine/ui_lists/ugui_item_root.h"
#include "engine/ui_lists/ugui_scroll_view.h"
#include "engine/ui_lists/ugui_scroll_view_function.h"
#include "host/lua/call.h"

namespace orv {

int UGUISVItemPool::m_CurrentItemIDCount = 0;

void UGUISVItemPool::Init(const std::shared_ptr<host::SceneObject>& kiton, float padding,
                          float startPositionOffset, int createCount,
                          const std::shared_ptr<host::RectTransform>& parent) {
  m_KitonsObject = kiton;
  m_KitonsName = kiton ? kiton->name() : std::string();
  m_Padding = padding;
  m_StartPositionOffset = startPositionOffset;
  m_InitCreateCount = createCount;
  m_ItemParent = parent;
  if (kiton) kiton->transform()->SetLocalScale({0, 0, 0});
}

// The pool is taken by value, so the coroutine frame holds a reference and the pool outlives the
// waits between frames.
host::Routine UGUISVItemPool::FrameUpdateInitPoolItem(std::shared_ptr<UGUISVItemPool> pool) {
  for (int made = 0; made < pool->m_InitCreateCount; ++made) {
    auto item = pool->CreateItem();
    if (item) pool->RecycleItemRealize(item);
    co_await host::NextFrame();
  }
}

UGUISVItemPool::Item UGUISVItemPool::CreateItem() {
  if (!host::Alive(m_KitonsObject)) return nullptr;
  auto copy = host::Object::Instantiate(m_KitonsObject);
  copy->transform()->SetLocalPosition({0, 0, 0});
  PluginStaticFunction::SetParent(copy, m_ItemParent.lock(), false, true);
  auto t = copy->transform();
  t->SetLocalScale({1, 1, 1});
  t->SetLocalPosition({0, 0, 0});
  t->SetLocalEulerAngles({0, 0, 0});
  auto root = copy->GetComponent<UGUISVItemRoot>();
  if (!root) return nullptr;
  root->SetItemKitonName(m_KitonsName);
  root->SetStartPosOffset(m_StartPositionOffset);
  m_AllObjects.push_back(root);
  return root;
}

UGUISVItemPool::Item UGUISVItemPool::GetItem() {
  // Counted before the search, so the first ID is 1, and a call that ends up returning null still
  // uses one up.
  ++m_CurrentItemIDCount;
  Item item;
  // An item recycled this frame first (never shrunk, no hide call), then the longest idle.
  auto& from = !m_TempPooledCellStack.empty() ? m_TempPooledCellStack : m_PooledCellStack;
  // Destroyed items are dropped on the way. The queue was picked once above, so when it runs out a
  // new item is made.
  while (!from.empty() && !item) {
    item = from.pop_front();
    if (!host::Alive(item)) item = nullptr;
  }
  if (item) {
    item->transform()->SetLocalScale({1, 1, 1});
  } else {
    item = CreateItem();
    if (!item) return nullptr;
  }
  // Set at each hand-out, so a reused item carries a new ID and not the one from its previous use.
  item->SetPadding(m_Padding);
  item->SetItemID(m_CurrentItemIDCount);
  return item;
}

void UGUISVItemPool::ClearTmpRecycledItem() {
  // Until empty: a hide call may recycle further items (Lua clearing the list inside it), and
  // those must be released too, not left on screen neither shown nor idle.
  while (!m_TempPooledCellStack.empty()) {
    Item item = m_TempPooledCellStack.pop_front();
    if (host::Alive(item)) RecycleItemReal(item);
  }
}

// The item joins the idle queue last, after the hide calls, so a script that triggers GetItem
// inside one of them cannot be handed the item still being reported.
void UGUISVItemPool::RecycleItemReal(const Item& item) {
  item->transform()->SetLocalScale({0, 0, 0});
  auto engine = item->ParentListView();
  auto facade = engine ? engine->ScrollRect() : nullptr;
  auto info = facade ? facade->Info() : nullptr;
  auto row = item->GetComponent<UGUIItemRoot>();
  if (info && info->OnUpdateFunctionHide.IsSet() && row) {
    const int index = item->ItemIndex();
    const auto cells = row->itemList;  // Lua may change the row inside a call
    for (size_t i = 0; i < cells.size(); ++i) {
      // Tested again for each cell, because the script may unset the hide function during the
      // previous call.
      if (!info->OnUpdateFunctionHide.IsSet()) break;
      info->OnUpdateFunctionHide.Call(cells[i], index, static_cast<int>(i), row);
    }
  }
  m_PooledCellStack.push_back(item);
}

// Used for items made in advance: they have not been shown, so no hide function is called.
void UGUISVItemPool::RecycleItemRealize(const Item& item) {
  item->transform()->SetLocalScale({0, 0, 0});
  m_PooledCellStack.push_back(item);
}

// Items still in use by the engine are destroyed as well, since m_AllObjects holds them. Emptying
// all three containers then drops the pool's own references.
void UGUISVItemPool::Clear() {
  auto destroy = [](const Item& item) {
    if (!host::Alive(item)) return;
    if (auto go = item->gameObject()) host::Object::Destroy(go);
  };
  for (const auto& i : m_PooledCellStack) destroy(i);
  for (const auto& i : m_TempPooledCellStack) destroy(i);
  for (const auto& i : m_AllObjects) destroy(i);
  m_PooledCellStack.clear();
  m_TempPooledCellStack.clear();
  m_AllObjects.clear();
}

}  // namespace orv
