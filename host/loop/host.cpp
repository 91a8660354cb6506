#include "host/loop/host.h"

#include <algorithm>

#include "host/activity/host_activity.h"
#include "host/anim/animation.h"
#include "host/assets/scene_loader.h"
#include "host/audio/audio_journal.h"
#include "host/gui/gui.h"
#include "host/input/input.h"
#include "host/loop/routine.h"
#include "host/loop/time.h"
#include "host/physics/physics.h"
#include "host/render/draw_log.h"
#include "host/render/gl.h"
#include "host/render/graphics.h"
#include "host/render/quality_settings.h"
#include "host/render/render_settings.h"
#include "host/render/render_step.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/scene/layer_mask.h"
#include "host/scene/scene_manager.h"
#include "host/scene/scene_ops.h"
#include "host/screen/handheld.h"
#include "host/screen/screen_pixels.h"
#include "host/system/system_info.h"
#include "host/ui/canvas_update_registry.h"
#include "host/video/video_player.h"

namespace orv::host {
namespace {

struct HostState {
  std::shared_ptr<Clock> clock = std::make_shared<SteppedClock>();
  double last_frame_clock = 0.0;
  bool paused = false;
  bool focused = true;
  bool quit_requested = false;
};

HostState& H() {
  static HostState* state = new HostState();
  return *state;
}

using internal::Scene;
using internal::SceneOps;

// The hot loop of steps 2 and 5: only flags on the component are read, and the list may grow
// while it runs (entries added are not started, so they are skipped).
void CallEach(void (Component::*fn)(), const char* callback) {
  auto& list = Scene().behaviours;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i].get();
    if (!c->isActiveAndEnabled()) continue;
    internal::Guarded(*c, callback, fn);
  }
}

}  // namespace

// The components whose type overrides the callback, in wake order.
template <void (Component::*Fn)()>
const std::vector<Component*>& CallList();
template <>
const std::vector<Component*>& CallList<&Component::Update>() {
  return Scene().update_calls;
}
template <>
const std::vector<Component*>& CallList<&Component::FixedUpdate>() {
  return Scene().fixed_update_calls;
}
template <>
const std::vector<Component*>& CallList<&Component::LateUpdate>() {
  return Scene().late_update_calls;
}
template <>
const std::vector<Component*>& CallList<&Component::OnGui>() {
  return Scene().gui_calls;
}

// The list may grow while it runs (entries added are not started, so they are skipped). The
// callback is a template argument rather than going through Guarded so that it stays a direct
// virtual call in the hottest loop of the host. Components whose type keeps the empty default
// are in no list.
template <void (Component::*Fn)()>
void Host::CallStarted(const char* callback) {
  const std::vector<Component*>& list = CallList<Fn>();
  const size_t n = list.size();
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    // The components are scattered on the heap: their flags and tables are fetched a few
    // entries ahead of the call.
    if (i + kAhead < n) {
      const Component* next = list[i + kAhead];
      __builtin_prefetch(next);
      __builtin_prefetch(&next->live_);
    }
    Component* c = list[i];
    if (c->live_ && c->started_) {
      try {
        (c->*Fn)();
      } catch (...) {
        internal::LogCallbackException(*c, callback);
      }
    }
  }
}

void Host::Frame(double dt) {
  if (!(dt > 0.0)) dt = 0.0;
  HostState& h = H();
  h.clock->OnFrame(dt);
  h.last_frame_clock = h.clock->Now();
  internal::TimeState& t = internal::TimeNow();
  t.frame_count += 1;
  t.unscaled_delta = dt;
  t.unscaled_time += dt;
  t.delta = dt * t.time_scale;
  t.time += t.delta;

  // The host's messages come first, so that what they enable starts in this frame; then the
  // frame's input state.
  Activity::DeliverMessages();
  Input::BeginFrame();

  SceneOps::RunPendingStarts();

  CallStarted<&Component::Update>("Update");

  RoutineScheduler::RunWaiting();

  // Fixed steps catch up with the frame time; a small tolerance absorbs the rounding of summed
  // frame times so that 0.02 s frames give exactly one step each.
  while (t.fixed_time + t.fixed_delta <= t.time + 1e-9) {
    t.fixed_time += t.fixed_delta;
    t.in_fixed = true;
    CallStarted<&Component::FixedUpdate>("FixedUpdate");
    Physics::StepTriggers();
    t.in_fixed = false;
  }

  // Clip states advance after the frame's scripts and routines, so that what they played this
  // frame has moved (and its events have fired) before the late callbacks read it.
  Animation::StepAll(static_cast<float>(t.delta));

  CallStarted<&Component::LateUpdate>("LateUpdate");

  CanvasUpdateRegistry::PerformUpdate();
  // What the screen shows has changed; it is drawn only when read.
  ScreenPixels::Invalidate();

  RenderStep::Run();

  Gui::BeginPass(t.frame_count);
  CallStarted<&Component::OnGui>("OnGui");
  Gui::EndPass();

  RoutineScheduler::RunEndOfFrame();

  SceneOps::RunDestructions(t.time, false);

  SceneOps::Compact();
  RoutineScheduler::Compact();
}

void Host::Frame() {
  HostState& h = H();
  const double now = h.clock->Now();
  const double dt = std::min(now - h.last_frame_clock, internal::TimeNow().maximum_delta);
  Frame(dt > 0.0 ? dt : 0.0);
}

void Host::Reset() {
  SceneOps::DestroyEverything();
  RoutineScheduler::Reset();
  CanvasUpdateRegistry::Reset();
  Gui::Reset();
  internal::TimeNow() = internal::TimeState();
  HostState& h = H();
  h.clock = std::make_shared<SteppedClock>();
  h.last_frame_clock = 0.0;
  h.paused = false;
  h.focused = true;
  h.quit_requested = false;
  LayerMask::ResetNames();
  Input::Reset();
  RenderSettings::Reset();
  RenderTexture::Reset();
  RenderStep::Reset();
  AudioJournal::Reset();
  VideoJournal::Reset();
  DrawLog::Clear();
  Graphics::Reset();
  GL::Reset();
  Shader::ResetGlobals();
  ScreenPixels::Reset();
  LightmapSettings::Reset();
  QualitySettings::Reset();
  Handheld::Reset();
  SystemInfo::Reset();
  Application::Reset();
  Physics::Reset();
  SceneManager::ResetListeners();
  SceneLoader::Reset();
}

void Host::SetClock(std::shared_ptr<Clock> clock) {
  if (!clock) return;
  H().clock = std::move(clock);
  H().last_frame_clock = H().clock->Now();
}

Clock& Host::clock() { return *H().clock; }

SteppedClock* Host::steppedClock() { return dynamic_cast<SteppedClock*>(H().clock.get()); }

void Host::CallLive(void (Component::*fn)(bool), bool value, const char* callback) {
  auto& list = Scene().behaviours;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i].get();
    if (!c->live_) continue;
    try {
      (c->*fn)(value);
    } catch (...) {
      internal::LogCallbackException(*c, callback);
    }
  }
}

void Host::SetApplicationPause(bool paused) {
  H().paused = paused;
  CallLive(&Component::OnApplicationPause, paused, "OnApplicationPause");
}

bool Host::applicationPaused() { return H().paused; }

void Host::SetApplicationFocus(bool focused) {
  H().focused = focused;
  CallLive(&Component::OnApplicationFocus, focused, "OnApplicationFocus");
}

bool Host::applicationFocused() { return H().focused; }

void Host::Quit() { H().quit_requested = true; }

bool Host::quitRequested() { return H().quit_requested; }

void Host::Shutdown() {
  CallEach(&Component::OnApplicationQuit, "OnApplicationQuit");
  SceneOps::DestroyEverything();
  RoutineScheduler::Reset();
}

}  // namespace orv::host
