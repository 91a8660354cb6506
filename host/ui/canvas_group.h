#pragma once
// The alpha (and interaction switches) of a whole interface subtree: the graphics below the
// object are drawn with their own alpha times the product of the groups above them. Main thread
// only.

#include <memory>

#include "host/scene/component.h"

namespace orv::host {

class Graphic;
class SceneObject;

class CanvasGroup : public Component {
 public:
  CanvasGroup() = default;

  float alpha() const { return alpha_; }
  // Clamped to 0..1, as the toolkit does.
  void SetAlpha(float alpha) { alpha_ = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocks_raycasts_; }
  void SetBlocksRaycasts(bool on) { blocks_raycasts_ = on; }
  // A group that ignores the groups above it.
  bool ignoreParentGroups() const { return ignore_parent_groups_; }
  void SetIgnoreParentGroups(bool on) { ignore_parent_groups_ = on; }

  // The alpha the graphic is drawn with: its colour's alpha times every enabled group from its
  // object up to the root (stopping after a group that ignores its parents).
  static float EffectiveAlpha(const Graphic& graphic);
  // The product of the groups alone, from `object` up (what the graphic's alpha is multiplied
  // by).
  static float GroupAlpha(const SceneObject& object);

  void ReadTemplate(TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<CanvasGroup>(*this); }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
  bool ignore_parent_groups_ = false;
};

}  // namespace orv::host
