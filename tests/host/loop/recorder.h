/*
 * Turns component callbacks into text lines in one list shared by the process, so a test can
 * compare the order in which several objects were called.
 */
#pragma once
// A component that records its callbacks as "<name>:<Callback>" lines, with hooks for the
// callbacks a test wants to act in.

#include <functional>
#include <string>
#include <vector>

#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host::test {

// A static local of an inline function is one object across all source files that include this
// header.
inline std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

class Recorder : public Component {
 public:
  std::function<void(Recorder&)> on_update;
  std::function<void(Recorder&)> on_start;

  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override {
    // The line is added before the hook runs, so anything the hook causes is listed after it.
    // Update does the same.
    Add("Start");
    if (on_start) on_start(*this);
  }
  void Update() override {
    Add("Update");
    if (on_update) on_update(*this);
  }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Add(paused ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool focused) override { Add(focused ? "Focus" : "Blur"); }
  void OnApplicationQuit() override { Add("Quit"); }
  void Add(const std::string& what) { Events().push_back(name() + ":" + what); }
};

}  // namespace orv::host::test
