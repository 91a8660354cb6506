#pragma once
// Helpers of the networking tests: a host frame loop with a driver component that runs routines,
// and a bounded wait for worker threads.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/net/http_accessor.h"
#include "host/http/http_client.h"
#include "host/loop/host.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::test {

struct DriverComponent : host::Component {};

// Installs a driver object whose component runs the accessor's routines; steps frames.
class RoutineDriver {
 public:
  RoutineDriver() {
    host::Host::Reset();
    object_ = host::SceneObject::Create("Driver");
    component_ = object_->AddComponent<DriverComponent>();
    HttpAccessor::StartYieldletFunc = [c = component_](host::Routine r) {
      return c->StartRoutine(std::move(r));
    };
  }
  ~RoutineDriver() {
    HttpAccessor::StartYieldletFunc = nullptr;
    host::Host::Reset();
    host::http::PolledRequest::CloseIdleConnections();
  }
  // Steps frames (waiting for socket activity between them) until done() or a frame cap.
  int FramesUntil(const std::function<bool()>& done, int max_frames = 2000) {
    int frames = 0;
    while (!done() && frames < max_frames) {
      host::http::PolledRequest::WaitForActivity(5);
      host::Host::Frame(0.02);
      ++frames;
    }
    return frames;
  }
  host::Component& component() { return *component_; }

 private:
  std::shared_ptr<host::SceneObject> object_;
  std::shared_ptr<DriverComponent> component_;
};

// Waits for worker threads, at most about five seconds.
inline bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace orv::test
