#pragma once
// The touch camera control: a one-finger drag (or the mouse) pans a target transform towards a
// glide target, smoothly and inside a panning area with an elastic margin; a one-finger move may
// turn a camera (or another transform) about the world up axis; a two-finger pinch and the mouse
// wheel zoom by changing `distance`, the field of view applied to the camera every late frame.
// Lua configures what it moves and what is allowed; scene input raises and lowers `isStart`
// around a drag.
//
// The pointer position is the first touch's while a finger is down, the mouse's otherwise (the
// phone's engine reports touches as the mouse too).
//
// One per object. Holds the camera and transforms it is given (shared) and the Lua callback.
// Main thread only.

#include <cstdint>
#include <memory>

#include "host/lua/ref.h"
#include "host/math/rect.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/render/camera.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"
#include "host/ui/event_data.h"

namespace orv {

class UGUIEventListener;

class DragScaleTranslateScript : public host::Component {
 public:
  using TransformPtr = std::shared_ptr<host::Transform>;
  static constexpr const char* kScrollAxis = "Mouse ScrollWheel";

  // The first touch's position while there is one, else the mouse's (z 0).
  static host::Vector3 PointerPosition();

  void InitDefault();
  void SetCamera(const std::shared_ptr<host::Camera>& camera);
  void SetDefaultFiledOfView(float fov) { cameraDefaultFiledOfView = fov; }
  void ResetDefault();
  void SetDistanceFieldOfView(float fov) { distance = fov; }
  void SetScaleFactor(float v) { scale_factor = v; }
  void SetRotateFactor(float v) { rotate_factor = v; }
  void SetMaxAndMin(float max, float min) {
    maxDis = max;
    minDis = min;
  }
  void SetSmoothFactor(float v) { m_SmoothFactor = v; }
  void SetSmoothTime(float v) { m_SmoothTime = v; }
  void SetSmoothMaxDistance(const host::Vector3& v) { m_SmoothMoveMaxDistance = v; }
  void SetSmoothMinDistance(const host::Vector3& v) { m_SmoothMoveMinDistance = v; }
  void SetSmoothBackOffset(float v) { m_SpringBackOffset = v; }
  void SetMinimumMoveThreshold(float v) { m_MinimumMoveThreshold = v; }
  void SetSmoothMinimumMoveOffset(const host::Vector3& v) { m_SmoothMinimumMoveOffset = v; }
  void SetPosUpdateCallBack(const host::lua::FunctionRef& fn) { m_PosUpdateCallBack = fn; }
  void SetIsUI(bool on) { m_IsUI = on; }
  void OnRestrictedArea(bool on) { m_RestrictedArea = on; }
  void OnEnableScrollWheel(bool on) { m_EnableScrollWheel = on; }
  void OnEnableRotate(bool on) { m_EnableRotate = on; }
  void OnEnableScale(bool on) { m_EnableScale = on; }
  // Switching on starts the glide from where the target stands.
  void OnEnableSmoothTranslate(bool on);
  // 0 none, 1 both, 2 x, 3 y; other values change nothing.
  void SetLockAxis(uint8_t lock);
  void SetTargetTransform(const TransformPtr& t) { m_Target = t; }
  void SetRotateTargetTransform(const TransformPtr& t) { m_RotateTransform = t; }
  void SetTargetOrigin(const host::Vector3& o) { origin = o; }
  // Places the target at once at pos (clamped into the area; locked axes keep their value).
  void Move(const host::Vector3& pos);
  // A new glide target and one smoothing step now.
  void SmtMove(const host::Vector3& pos);
  void TestRotate();

  TransformPtr Target() const { return m_Target; }
  float SmoothTime() const { return m_SmoothTime; }

  void Awake() override;
  void Update() override { Compute(); }
  void LateUpdate() override;
  bool ConflictsWith(const Component& existing) const override {
    return host::IsKind<DragScaleTranslateScript>(existing);
  }

  host::Rect m_SafeArea;
  std::shared_ptr<UGUIEventListener> m_UGUIEventListener;
  std::shared_ptr<host::PointerEventData> DragingPointerEventData;
  float cameraDefaultFiledOfView = 0;
  float scale_factor = 5;
  float rotate_factor = 1;
  float maxDis = 40;
  float minDis = 15;
  host::Vector2 oldPosition[2];
  host::Vector3 lastTouchPosition;
  host::Vector3 currentTouchPosition;
  host::Vector3 origin;
  bool UseMouse = true;
  bool m_IsSingleFinger = false;
  float distance = 40;
  std::shared_ptr<host::Camera> m_Camera;
  TransformPtr m_RotateTransform;
  TransformPtr m_Target;
  bool m_RestrictedArea = false;
  bool m_EnableScrollWheel = false;
  bool m_IsUI = false;
  bool m_EnableRotate = false;
  bool m_EnableScale = false;
  bool m_EnableSmoothTranslate = false;
  bool m_lockX = false;
  bool m_lockY = false;
  float m_SmoothFactor = 1;
  float m_MinimumMoveThreshold = 0;
  float m_SmoothTime = 0.3f;
  host::Vector3 m_SmoothMoveOffset;
  host::Vector3 m_SmoothMinimumMoveOffset;
  host::Vector3 m_SmoothMoveTargetPos;
  host::Vector3 m_SmoothMoveMaxDistance;
  host::Vector3 m_SmoothMoveMinDistance;
  host::Vector3 m_SmoothBackDistance;
  float m_SpringBackOffset = 0;
  host::Vector3 m_Velocity;
  host::lua::FunctionRef m_PosUpdateCallBack;
  bool isStart = false;

 private:
  void Compute();
  void Pinch();
  void Rotate();
  void Pan();
  void SmoothMove(float dt);
  void ClampZoom();
  void TurnView(float angle);
  // The target's position (local with m_IsUI); zero without a target.
  host::Vector3 TargetPos() const;
  void SetTargetPos(const host::Vector3& p);
};

}  // namespace orv
