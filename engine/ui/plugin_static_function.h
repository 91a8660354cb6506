#pragma once
// The small operations on scene objects, components and rect transforms that the interface, the
// list views, the updater's loading panel and the effects share: reparenting with a transform
// reset, named children with a rect transform, the descendant search by name, components by
// numeric code, get-or-add of common components, positions, sizes, pivots, rotations and the
// colour of graphics. Static; every null or destroyed argument makes an operation do nothing (or
// answer null). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/component_type.h"
#include "host/math/color.h"
#include "host/math/color32.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/scene/scene_object.h"
#include "host/ui/maskable_graphic.h"
#include "host/ui/rect_transform.h"

namespace orv::host {
class BoxCollider;
class BoxCollider2D;
class Camera;
class CanvasGroup;
class LayoutElement;
class PhysicsRaycaster;
}  // namespace orv::host

namespace orv {

class CSizeFitter;
class MeshCleanlyEffect;
class UGUIWidget;
class UIDepth;
class TextEffect;
class UGUISizeFollow;

class PluginStaticFunction {
 public:
  using GoPtr = std::shared_ptr<host::SceneObject>;
  using CompPtr = std::shared_ptr<host::Component>;
  using GraphicPtr = std::shared_ptr<host::MaskableGraphic>;

  // Adds (without looking for one) the widget of a `ComponentType` code; null for codes without
  // a widget class.
  static CompPtr AddComponentExtend(const GoPtr& go, int componentType);
  // The object's component of a `CanGetCompTypes` code, or null.
  static CompPtr GetComponentEx(const GoPtr& go, int type);

  // The add and the look-up of a coded widget whose class sits above this floor: the rich text
  // (RICHLABEL) and the list (SCROLLVIEW), handed in by the list views when their types register.
  // Until then those codes answer null in both operations above.
  struct WidgetHook {
    CompPtr (*add)(const GoPtr& go) = nullptr;
    CompPtr (*get)(const GoPtr& go) = nullptr;
    template <typename T>
    static WidgetHook Of() {
      return {[](const GoPtr& go) -> CompPtr { return go->AddComponent<T>(); },
              [](const GoPtr& go) -> CompPtr { return go->GetComponent<T>(); }};
    }
  };
  // Setting a code again replaces its hook.
  static void SetWidgetHook(ComponentType code, WidgetHook hook) { widget_hooks_[code] = hook; }

  // Puts the object under `parent` (nothing without one), keeping its world placement when
  // `world` is true; with `updateinfo` its local position, scale and rotation are then reset.
  static void SetParent(const GoPtr& go, const std::shared_ptr<host::Transform>& parent, bool world,
                        bool updateinfo);
  // A new child named `name` on the object's layer, with a rect transform and a reset
  // transform; null for a null object.
  static std::shared_ptr<host::RectTransform> AddChild(const GoPtr& go, const std::string& name);
  // The object or a descendant named exactly `name`, searched depth first with the object itself
  // first (from the last back to the first with `reverse`); inactive descendants take part only
  // with `includeSelf`. Null for a null object, an empty name or no match.
  static GoPtr GetChild(const GoPtr& go, std::string_view name, bool reverse, bool includeSelf);
  // Forward search over the active descendants; the found object's T, or null.
  template <typename T>
  static std::shared_ptr<T> GetChild(const GoPtr& go, std::string_view name) {
    auto found = GetChild(go, name, false, false);
    return found ? found->GetComponent<T>() : nullptr;
  }
  static std::vector<std::shared_ptr<host::Transform>> GetChilds(
      const std::shared_ptr<host::Transform>& transform);
  // The render layer of the object and of every active descendant.
  static void SetLayer(const GoPtr& go, int layer);
  // Gets or adds the camera object's physics ray caster; its event mask becomes the one layer.
  static std::shared_ptr<host::PhysicsRaycaster> AddPhysicsRaycaster3D(
      const std::shared_ptr<host::Camera>& camera, int layer);

  // A component of the registered type name; null (an error logged) for an unknown name.
  static CompPtr AddComponent(const GoPtr& go, std::string_view type);
  // Adds a T to the transform's scene object and returns it (null for a null transform).
  template <typename T>
  static std::shared_ptr<T> AddComponent(const std::shared_ptr<host::Transform>& transform) {
    if (!host::Alive(transform) || !host::Alive(transform->gameObject())) return nullptr;
    return transform->gameObject()->AddComponent<T>();
  }
  // The component of the registered type name, or null.
  static CompPtr GetComponentSelf(const GoPtr& go, std::string_view type);

  // Get-or-add of the common components (null for a null object).
  static std::shared_ptr<host::BoxCollider2D> AddCollider2d(const GoPtr& go);
  static std::shared_ptr<host::BoxCollider> AddCollider(const GoPtr& go);
  static std::shared_ptr<host::CanvasGroup> AddCanvasGroup(const GoPtr& go);
  static std::shared_ptr<host::LayoutElement> SetLayoutElement(const GoPtr& go);
  static std::shared_ptr<TextEffect> AddTextEffect(const GoPtr& go);
  static std::shared_ptr<UGUISizeFollow> AddParentSizeFollow(const GoPtr& go);
  static std::shared_ptr<CSizeFitter> AddCSizeFitter(const GoPtr& go);
  static std::shared_ptr<MeshCleanlyEffect> AddCleanlyEffect(const GoPtr& go);
  static std::shared_ptr<UGUIWidget> AddWidget(const GoPtr& go);
  static std::shared_ptr<UIDepth> AddUIDepth(const GoPtr& go);
  // The object's widget, or null (none is added).
  static std::shared_ptr<UGUIWidget> GetWidget(const GoPtr& go);
  template <typename T>
  static std::shared_ptr<T> GetOrAdd(const GoPtr& go) {
    if (!host::Alive(go)) return nullptr;
    auto c = go->GetComponent<T>();
    return c ? c : go->AddComponent<T>();
  }

  // The object's graphic that masks can clip, or null (also for a null or destroyed object).
  static GraphicPtr GetGraphic(const GoPtr& go);

  static void SetBoxCollider2dSize(const std::shared_ptr<host::BoxCollider2D>& c,
                                   const host::Vector2& size);
  static void SetBoxCollider2dCenter(const std::shared_ptr<host::BoxCollider2D>& c,
                                     const host::Vector2& offset);
  // As (x, y, 0).
  static void SetBoxColliderSize(const std::shared_ptr<host::BoxCollider>& c,
                                 const host::Vector2& size);
  static void SetBoxColliderCenter(const std::shared_ptr<host::BoxCollider>& c,
                                   const host::Vector2& center);

  // The rect transform of the component's object, added when it has none.
  static std::shared_ptr<host::RectTransform> GetRecttransform(const CompPtr& c);
  // The anchored 3D position of the component's rect transform.
  static void SetLocalPosition(const CompPtr& c, const host::Vector3& p);
  // The anchored 3D position (x, y, 1): z is 1, not 0.
  static void SetLocalPosition(const CompPtr& c, const host::Vector2& p);
  static void SetLocalPosition(const CompPtr& c, float x, float y);
  static void SetLocalScale(const CompPtr& c, const host::Vector3& s);
  static void SetLocalScale(const CompPtr& c, float x, float y, float z);
  static void SetRectTransformSize(const CompPtr& c, const host::Vector2& size);
  static void SetRotateByQuaterniony(const CompPtr& c, const host::Quaternion& q);
  static void SetRotateByEulerAngles(const CompPtr& c, const host::Vector3& euler);
  static void SetPivot(const CompPtr& c, const host::Vector2& pivot);
  // Stretches the object over its parent: anchors (0, 0) to (1, 1), pivot (0.5, 0.5), anchored
  // position 0 and size delta 0.
  static void AdaptiveParent(const GoPtr& go);

  static void SetMaskableGraphicColor(const GraphicPtr& g, const host::Color& c);
  static void SetMaskableGraphicColor(const GraphicPtr& g, const host::Color32& c);
  static void SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr, float b);
  static void SetMaskableGraphicColor(const GraphicPtr& g, float r, float gr, float b, float a);
  static void SetMaskableGraphicColor32(const GraphicPtr& g, uint8_t r, uint8_t gr, uint8_t b,
                                        uint8_t a);
  // Keeps red, green and blue and sets the alpha; nothing for a null graphic or when the alpha
  // already equals `a` exactly (no write at all, so nothing is marked for redrawing).
  static void SetMaskableGraphicAlpha(const GraphicPtr& g, float a);
  // White for a null graphic.
  static host::Color GetMaskableGraphicColor(const GraphicPtr& g);
  static host::Color32 GetMaskableGraphicColor32(const GraphicPtr& g);
  static host::Color GetMaskableGraphicColor(float r, float g, float b, float a) {
    return {r, g, b, a};
  }

  // The descendant search's scratch list, reused by every call.
  static std::vector<host::Transform*> TmpList;

 private:
  // The hook of a code, or null.
  static const WidgetHook* HookOf(ComponentType code);

  static inline std::map<ComponentType, WidgetHook> widget_hooks_;
};

}  // namespace orv
