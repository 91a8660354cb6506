#pragma once
// The host engine's frame loop. One call to Frame(dt) runs one frame, in this order (the frame's
// input state, scripted through InputScript, is set right after step 0):
//   0. what the host activity queued before the frame: its messages to scene objects, pause and
//      focus, in posting order (Activity::DeliverMessages)
//   1. Start of every component enabled since the last frame (and of those they enable)
//   2. Update of every started, enabled component on an active object, in wake order
//   3. routines whose wait is over (next frame, seconds, predicate, routine, async operation)
//   4. as many fixed steps (FixedUpdate, then the trigger pass Physics::StepTriggers) as the
//      elapsed time asks, Time::fixedDeltaTime() each
//   5. clip animation: every live Animation's states advance by the scaled frame time and send
//      the clip events they crossed (Animation::StepAll)
//   6. LateUpdate
//   7. the canvas update of the interface toolkit (scalers, canvases, layout, graphics)
//      and then the render step: every enabled camera in depth order (RenderStep)
//   8. the GUI pass: OnGui of every started, enabled component on an active object, in wake
//      order; they draw through Gui
//   9. routines waiting for the end of the frame
//  10. destructions requested with Object::Destroy that are due
// Components added or enabled during steps 2-10 start in the next frame; removals during a step
// take effect at once (no further callbacks) and are compacted after the frame.
//
// All host state (scene, routines, time) is process-wide; Reset() returns it to start-up for
// tests. Main thread only.

#include <memory>

#include "host/loop/clock.h"

namespace orv::host {

class Component;

class Host {
 public:
  // Runs one frame of dt seconds (negative counts as 0). The clock's OnFrame(dt) runs first.
  static void Frame(double dt);
  // Runs one frame whose dt is the clock time since the previous frame (the runner, real clock),
  // at most Time::maximumDeltaTime(): a stall (the process stopped, a slow frame) costs the game
  // one long frame, never a jump.
  static void Frame();

  // Destroys every scene object (OnDisable, OnDestroy), ends every routine, zeroes Time, installs
  // a fresh SteppedClock and clears the quit request. Layer names go back to their defaults.
  static void Reset();

  static void SetClock(std::shared_ptr<Clock> clock);
  static Clock& clock();
  // The installed clock when it is the stepped one, else null.
  static SteppedClock* steppedClock();

  // OnApplicationPause(paused) on every live component.
  static void SetApplicationPause(bool paused);
  static bool applicationPaused();
  // OnApplicationFocus(focused) on every live component.
  static void SetApplicationFocus(bool focused);
  static bool applicationFocused();
  // The game asks to quit; the runner polls quitRequested() and then calls Shutdown().
  static void Quit();
  static bool quitRequested();
  // OnApplicationQuit on every enabled component of an active object, then every scene object is
  // destroyed (OnDisable, OnDestroy) and every routine ends.
  static void Shutdown();

 private:
  // One per-frame callback (Update, FixedUpdate, LateUpdate) on every started, live component.
  template <void (Component::*Fn)()>
  static void CallStarted(const char* callback);
  // An application callback (pause, focus) on every live component.
  static void CallLive(void (Component::*fn)(bool), bool value, const char* callback);
};

}  // namespace orv::host
