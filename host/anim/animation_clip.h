#pragma once
// A clip asset of the clip animation: a name, a length in seconds, a wrap mode and events (a
// method name sent as a message to the animated object's components, with a text argument, at a
// time of the clip). No curves: the stand-in platform computes no poses.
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
#include <vector>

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

 private:
  explicit AnimationClip(std::string name) : Object(std::move(name)) {}
  float length_ = 0;
  WrapMode wrap_ = WrapMode::Default;
  std::vector<AnimationEvent> events_;
};

}  // namespace orv::host
