#pragma once
// One pool per row template of a list engine: it makes copies of the template under the engine's
// content, hands them out and takes them back in two stages. A recycled item waits in the
// temporary queue until the engine releases the queues at the end of its step, so the same frame
// can take it again unchanged; a released item is shrunk to scale 0, reported to the facade's
// hide function per cell and joins the idle queue. The pool owns every item it made; items are
// destroyed only by Clear. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/ugui_sv_item_root.h"
#include "host/loop/routine.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"

namespace orv {

// A first-in-first-out queue over a vector that keeps its storage: taking from the front only
// moves a cursor (the taken slots are reused once the queue runs empty or is mostly taken), so
// steady recycling allocates nothing.
template <typename T>
class ItemQueue {
 public:
  bool empty() const { return head_ == items_.size(); }
  size_t size() const { return items_.size() - head_; }
  void push_back(T v) { items_.push_back(std::move(v)); }
  T pop_front() {
    T v = std::move(items_[head_++]);
    if (head_ == items_.size()) {
      clear();
    } else if (head_ >= 32 && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return v;
  }
  void clear() {
    items_.clear();
    head_ = 0;
  }
  const T& operator[](size_t i) const { return items_[head_ + i]; }
  auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T> items_;
  size_t head_ = 0;
};

class UGUISVItemPool {
 public:
  using Item = std::shared_ptr<UGUISVItemRoot>;

  // The hand-out counter shared by every pool of the process.
  static int m_CurrentItemIDCount;

  UGUISVItemPool() = default;
  UGUISVItemPool(const UGUISVItemPool&) = delete;
  UGUISVItemPool& operator=(const UGUISVItemPool&) = delete;

  // The template shrinks to scale 0; its object name becomes the pool's name.
  void Init(const std::shared_ptr<host::SceneObject>& kiton, float padding,
            float startPositionOffset, int createCount,
            const std::shared_ptr<host::RectTransform>& parent);
  // Makes one item per frame, each released at once to the idle queue, up to the advance count.
  static host::Routine FrameUpdateInitPoolItem(std::shared_ptr<UGUISVItemPool> pool);
  Item GetItem();
  Item CreateItem();
  void RecycleItem(const Item& item) { m_TempPooledCellStack.push_back(item); }
  // Releases the temporary queue until it is empty (a hide call may recycle more items).
  void ClearTmpRecycledItem();
  void RecycleItemReal(const Item& item);
  void RecycleItemRealize(const Item& item);
  // Destroys (at the end of the frame) every item the pool made.
  void Clear();

  const std::string& name() const { return m_KitonsName; }
  const std::shared_ptr<host::SceneObject>& kiton() const { return m_KitonsObject; }
  int idleCount() const { return static_cast<int>(m_PooledCellStack.size()); }
  int tempCount() const { return static_cast<int>(m_TempPooledCellStack.size()); }
  int madeCount() const { return static_cast<int>(m_AllObjects.size()); }
  const ItemQueue<Item>& idle() const { return m_PooledCellStack; }

 private:
  std::shared_ptr<host::SceneObject> m_KitonsObject;
  std::string m_KitonsName;
  int m_InitCreateCount = 1;
  float m_Padding = 0;
  float m_StartPositionOffset = 0;
  std::weak_ptr<host::RectTransform> m_ItemParent;
  ItemQueue<Item> m_PooledCellStack;
  ItemQueue<Item> m_TempPooledCellStack;
  std::vector<Item> m_AllObjects;
};

}  // namespace orv
