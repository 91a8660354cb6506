#pragma once
// Turns the pointer input into events at the event system's update. For each touch (or the mouse,
// pointer -1, while no touch is down): the pointer's ray-cast hit; at a press enter (the mouse
// hovers instead), down to the first down handler up the hierarchy (else the click handler's
// object), the click count (up when the press comes within 0.3 s of the previous one on the same
// object, else 1), potential drag to the drag target; while held, exit and enter as the hit
// changes, begin drag once the pointer is past the drag threshold (a drag target other than the
// press target sends the press target up at once and loses the click), then drag; at release up,
// click (over the press target while eligible), else drop, end drag and exit. The scroll axis
// goes to the first scroll handler under the mouse. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "host/scene/component.h"
#include "host/ui/event_data.h"
#include "host/ui/pointer_input.h"

namespace orv::host {

class EventSystem;

class StandaloneInputModule : public Component {
 public:
  static constexpr float kClickInterval = 0.3f;

  // Null returns to the default source.
  void SetInput(std::shared_ptr<IPointerInput> input) { input_ = std::move(input); }
  IPointerInput& input();

  // One frame of input (called by the event system's update).
  void Process(EventSystem& system);
  // The data of a pointer the module keeps; null when unknown.
  PointerEventData* GetPointerData(int pointer_id);

  void OnDisable() override;
  bool ConflictsWith(const Component& existing) const override;

 private:
  struct Sample {
    int id;
    Vector2 position;
    bool pressed;
    bool released;
    bool hover;  // the mouse: enter and exit follow the pointer without a press
  };
  PointerEventData& Prepare(EventSystem& system, const Sample& s, bool* created);
  void ProcessPress(PointerEventData& data, bool pressed, bool released, bool hover);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void ExitAndEnter(PointerEventData& data, const std::shared_ptr<SceneObject>& target);
  void ClearPointers();

  std::shared_ptr<IPointerInput> input_;
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::vector<RaycastResult> cache_;
};

}  // namespace orv::host
