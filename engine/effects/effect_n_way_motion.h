#pragma once
// EffectNWayMotion: the effect-control component that repeats one child effect (`WayChild`) in n
// directions (`DirectionWay`): over the full circle, or spread over `SpreadAngle` degrees around
// the child's own yaw. The fan is worked out once, when the component is first enabled; its
// copies are made one per frame. The effect manager also sets `DirectionWay` to an effect's repeat
// count and matches pooled copies on it.
//
// Template data: {"DirectionWay": n, "WayChild": "child/path", "UseSpreadDirection": bool,
// "SpreadAngle": degrees}. Ownership: the copies and the inactive templates are children of the
// effect; the component refers to them. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {

class EffectNWayMotion : public host::Component {
 public:
  using ObjectPtr = std::shared_ptr<host::SceneObject>;
  using TransformPtr = std::shared_ptr<host::Transform>;

  static constexpr int kMaxWays = 360;

  int DirectionWay = 8;
  TransformPtr WayChild;
  bool UseSpreadDirection = false;
  int SpreadAngle = 120;
  bool m_IsCreated = false;
  TransformPtr m_EffectRootTransform;
  std::string wayChildNameInTemplate;
  std::map<std::string, ObjectPtr> m_FxTemplateMap;
  std::vector<host::Quaternion> m_ChildEffectInfo;

  // The first one on the object or its descendants, inactive ones included; none without one.
  static std::shared_ptr<EffectNWayMotion> FindFirst(const ObjectPtr& obj);
  // The fan's yaws (degrees) for n directions around the yaw y; none for n of 0 or below.
  static std::vector<float> FanYaws(float y, int n, bool spread, int spreadAngle);

  bool AddToTemplatePool(const ObjectPtr& go);
  ObjectPtr CloneFromTemplate(const std::string& name);
  bool RecoverScenode(const TransformPtr& t, const host::Vector3& position,
                      const host::Quaternion& rotation);
  void DestroyEffect() {}

  void OnEnable() override;
  void Update() override;
  bool OnMessage(std::string_view method, const std::string& arg) override;
  void RemapCopiedReferences(const host::TransformCopyMap& map) override;
  std::shared_ptr<host::Component> Clone() const override {
    return std::make_shared<EffectNWayMotion>(*this);
  }

 private:
  void MakeFan();
  // The asset names its child by path; resolved on the object that carries the component.
  std::string wayChildPath_;
};

}  // namespace orv
