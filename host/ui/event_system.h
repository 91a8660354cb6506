#pragma once
// The event system: the current one (the last enabled), the pixel drag threshold, the selected
// object (select and deselect handlers run on a change), the ray cast of all active ray casters
// (front-most first: sorting layer, sorting order, then depth, higher first) and, at its update,
// the processing of its object's standalone input module. Main thread only.

#include <memory>
#include <vector>

#include "host/scene/component.h"
#include "host/ui/event_data.h"

namespace orv::host {

class Camera;

// A component that finds what a pointer hits; every enabled one takes part in RaycastAll.
class BaseRaycaster : public Component {
 public:
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& out) = 0;
  virtual Camera* eventCamera() const = 0;
  void OnEnable() override;
  void OnDisable() override;
  static const std::vector<BaseRaycaster*>& active();
};

class StandaloneInputModule;

class EventSystem : public Component {
 public:
  static constexpr int kDefaultDragThreshold = 10;

  // The current event system; null when none is enabled.
  static EventSystem* current();

  int pixelDragThreshold() const { return drag_threshold_; }
  void SetPixelDragThreshold(int pixels) { drag_threshold_ = pixels < 0 ? 0 : pixels; }

  const std::shared_ptr<SceneObject>& currentSelectedGameObject() const { return selected_; }
  // Deselects the old object and selects the new one; nothing when it is already selected or a
  // selection change is running.
  void SetSelectedGameObject(const std::shared_ptr<SceneObject>& o, BaseEventData* data = nullptr);
  bool alreadySelecting() const { return selecting_; }

  // Every hit of every active ray caster at the data's position, front-most first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& out) const;
  static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  bool ConflictsWith(const Component& existing) const override;

 private:
  int drag_threshold_ = kDefaultDragThreshold;
  std::shared_ptr<SceneObject> selected_;
  bool selecting_ = false;
};

}  // namespace orv::host
