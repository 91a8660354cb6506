#pragma once
// The cell layer of the cell scroller: a pool of cell components copied from the template, laid
// out along the scroll axis for a layout position (in items), reused circularly, with hooks for a
// cell that is shown, hidden, placed, and for the selected cell before it is placed. The scroller
// view derives from it and turns the hooks into Lua calls.
//
// Ownership: the pool holds the cells (their objects live under the cell container); the
// context is shared with every cell; the items are shared with the caller. Main thread only.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_lists/scroller_cell.h"
#include "host/log/host_log.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

namespace ScrollerIndex {
// i wrapped into 0..size-1 (0 for an empty size).
inline int Circular(int i, int size) {
  if (size <= 0) return 0;
  return i < 0 ? size - 1 + (i + 1) % size : i % size;
}
}  // namespace ScrollerIndex

template <typename TItem, typename TContext>
class ScrollerFunction : public host::Component {
 public:
  using Cell = ScrollerCell<TItem, TContext>;
  using ItemList = std::vector<std::shared_ptr<TItem>>;

  std::weak_ptr<host::Transform> m_CellContainer;
  float m_CellInterval = 0.2f;
  float m_ScrollOffset = 0.5f;
  bool m_Loop = false;
  std::vector<std::shared_ptr<Cell>> pool;
  bool m_Initialized = false;
  float m_CurrentPosition = 0;
  ItemList ItemsSource;
  std::shared_ptr<TContext> Context = std::make_shared<TContext>();

  virtual std::shared_ptr<host::SceneObject> CellKiton() const = 0;
  virtual void Initialize() {}
  virtual void CellShowFunction(Cell& cell, int index) {}
  virtual void CellHideFunction(Cell& cell, int index) {}
  virtual void CellUpdateOver(Cell& cell, int index, float normalizedPosition) {}
  virtual void CellMoveBeforeCallBack(Cell& cell, Cell* other) {}
  virtual void Refresh(int selectIndex) { UpdatePosition(m_CurrentPosition, true, selectIndex); }
  virtual void UpdatePosition(float position) { UpdatePosition(position, false, -1); }
  virtual void UpdateContents(ItemList items) {
    ItemsSource = std::move(items);
    Refresh(-1);
  }

  // The layout pass.
  void UpdatePosition(float position, bool forceRefresh, int selectIndex) {
    if (!m_Initialized) {
      Initialize();
      m_Initialized = true;
    }
    m_CurrentPosition = position;
    const float q = position - m_ScrollOffset / m_CellInterval;
    const float first = std::ceil(q);
    const float firstPosition = (first - q) * m_CellInterval;
    if (firstPosition + pool.size() * m_CellInterval < 1 && !ResizePool(firstPosition)) return;
    UpdateCells(firstPosition, static_cast<int>(first), forceRefresh, selectIndex);
  }

 private:
  // Grows the pool to cover the span from firstPosition; false (with the error logged) when the
  // template's copy carries no cell.
  bool ResizePool(float firstPosition) {
    const int wanted = static_cast<int>(std::ceil((1 - firstPosition) / m_CellInterval)) - Count();
    // Every missing cell is made: growing only past the pool's own size would leave the span's
    // end without a cell when the interval does not divide the span.
    if (wanted <= 0) return true;
    auto kiton = CellKiton();
    auto container = m_CellContainer.lock();
    for (int i = 0; i < wanted; ++i) {
      auto copy = host::Object::Instantiate(kiton, container);
      auto cell = copy ? copy->template GetComponent<Cell>() : nullptr;
      if (!cell) {
        host::HostLog::LogError("ScrollerCell<" + std::string(TItem::kTypeName) + ", " +
                                TContext::kTypeName + "> component not found in " +
                                (kiton ? kiton->name() : std::string("null")) + ".");
        if (copy) host::Object::Destroy(copy);
        return false;
      }
      cell->SetContext(Context);
      cell->Initialize();
      cell->SetVisible(false);
      pool.push_back(std::move(cell));
    }
    return true;
  }

  int Count() const { return static_cast<int>(pool.size()); }
  int ItemIndex(int i) const {
    const int count = static_cast<int>(ItemsSource.size());
    return m_Loop ? ScrollerIndex::Circular(i, count) : i;
  }

  void UpdateCells(float firstPosition, int firstIndex, bool forceRefresh, int selectIndex) {
    const int n = Count();
    const int count = static_cast<int>(ItemsSource.size());
    for (int i = 0; i < n; ++i) {
      const int index = ItemIndex(firstIndex + i);
      if (index >= 0 && index == selectIndex && selectIndex != -1 && index < count &&
          firstPosition + i * m_CellInterval <= 1)
        CellMoveBeforeCallBack(*pool[ScrollerIndex::Circular(firstIndex + i, n)], nullptr);
    }
    struct Placed {
      ScrollerFunction* self;
      Cell* cell;
      int index;
    } placed{this, nullptr, 0};
    // One pointer: the completion fits the function's own storage, so placing allocates nothing.
    const std::function<void(float)> done = [p = &placed](float normalized) {
      p->self->CellUpdateOver(*p->cell, p->index, normalized);
    };
    for (int i = 0; i < n; ++i) {
      Cell& cell = *pool[ScrollerIndex::Circular(firstIndex + i, n)];
      const int index = ItemIndex(firstIndex + i);
      const float position = firstPosition + i * m_CellInterval;
      if (index < 0 || position > 1 || index >= count) {
        cell.SetVisible(false);
        CellHideFunction(cell, index);
        continue;
      }
      if (forceRefresh || cell.Index != index || !cell.IsVisible()) {
        cell.Index = index;
        cell.SetVisible(true);
        cell.UpdateContent(ItemsSource[index]);
        CellShowFunction(cell, index);
      }
      placed.cell = &cell;
      placed.index = index;
      cell.UpdatePosition(position, done, index);
    }
  }
};

}  // namespace orv
