#pragma once
// A clip asset of the clip animation: a name, a length in seconds, a wrap mode, events (a method
// name sent as a message to the animated object's components, with a text argument, at a time of
// the clip) and curves bound to float properties of components. Bundle clips carry no curves
// (the stand-in platform computes no poses); clips made at run time bind theirs with SetCurve.
//
// Bundle entries of type "clip" are JSON:
//   {"length": 1.5, "wrapMode": 2,
//    "events": [{"functionName": "OnHit", "stringParameter": "a", "time": 0.5}]}
// "wrapMode" is 0, 1, 2, 4 or 8 (default 0); an event's time lies in [0, length].
//
// Ownership: shared, like every asset. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "host/anim/animation_curve.h"
#include "host/scene/component.h"
#include "host/scene/object.h"

namespace orv::host {

// What a state does at the end of its clip: Default (0) and Once (1) stop and rewind, Loop (2)
// starts again, PingPong (4) runs back and forth, ClampForever (8) holds the last frame and goes
// on playing.
enum class WrapMode : int { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
bool IsWrapMode(int value);

struct AnimationEvent {
  std::string functionName;
  std::string stringParameter;
  float time = 0;
  SendMessageOptions messageOptions = SendMessageOptions::RequireReceiver;
};

// A curve driving one float property: of the first component of exactly `type` on the object at
// `path` below the animated object ("" for the animated object itself), under the name that
// component answers to in Component::SetAnimatedFloat ("m_Intensity"), or of that object's
// transform (`type` Transform, the m_Local... names). A binding read from a bundle names its
// type by its registered name (`typeName`; `type` is then typeid(void)).
struct AnimationCurveBinding {
  std::string path;
  std::type_index type;
  std::string propertyName;
  AnimationCurve curve;
  std::string typeName;
};

class AnimationClip : public Object {
 public:
  static std::shared_ptr<AnimationClip> Create(std::string name, float length,
                                               WrapMode wrap = WrapMode::Default);
  // The JSON of a "clip" entry; null with `why` filled when it is not a valid clip.
  static std::shared_ptr<AnimationClip> Decode(std::string name, const std::vector<uint8_t>& bytes,
                                               std::string* why);

  float length() const { return length_; }
  void SetLength(float seconds) { length_ = seconds > 0 ? seconds : 0; }
  WrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(WrapMode w) { wrap_ = w; }
  // Ordered by time; events of equal time keep the order they were added in.
  const std::vector<AnimationEvent>& events() const { return events_; }
  void AddEvent(AnimationEvent e);

  // Binds the curve to the property (replacing a curve bound to the same path, type and
  // property) and lengthens the clip to the curve's last key; a curve without keys removes the
  // binding. The animation writes the curve's value at the pose time every step the clip plays.
  void SetCurve(std::string relativePath, std::type_index type, std::string propertyName,
                AnimationCurve curve);
  template <typename T>
  void SetCurve(std::string relativePath, std::string propertyName, AnimationCurve curve) {
    SetCurve(std::move(relativePath), typeid(T), std::move(propertyName), std::move(curve));
  }
  // The same, with the component type named as the component registry names it ("Light";
  // "Transform" for the transform).
  void SetCurve(std::string relativePath, const std::string& typeName, std::string propertyName,
                AnimationCurve curve);
  void ClearCurves();
  const std::vector<AnimationCurveBinding>& curves() const { return curves_; }
  // Grows on every change of the curves (samplers cache their bindings by it).
  uint64_t curvesVersion() const { return curves_version_; }
  // Kept as a flag: the animation step reads it for every playing state.
  bool hasEventsOrCurves() const { return has_events_or_curves_; }

  // The events and the keys of every curve.
  int64_t GetRuntimeMemorySize() const override;

 private:
  explicit AnimationClip(std::string name) : Object(std::move(name)) {}
  float length_ = 0;
  WrapMode wrap_ = WrapMode::Default;
  std::vector<AnimationEvent> events_;
  void Bind(AnimationCurveBinding binding);
  std::vector<AnimationCurveBinding> curves_;
  uint64_t curves_version_ = 0;
  bool has_events_or_curves_ = false;
};

// The events of `clip` that a time moving from `from` to `to` (seconds, wrap not applied)
// crosses under `wrap`, in the order crossed: once per crossing in either direction, every
// cycle of a looping wrap (at most a thousand cycles a call). `from` itself counts only when
// `inclusive` (the state has just started). Appends to `out`.
void CollectCrossedEvents(const AnimationClip& clip, WrapMode wrap, double from, double to,
                          bool inclusive, std::vector<AnimationEvent>* out);

}  // namespace orv::host
