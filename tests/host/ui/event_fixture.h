/*
 * Lets a test play touches against a live canvas and compare the events that come out.
 * InputInjector calls set the state of a touch, Step runs a frame in which the event system turns
 * that state into pointer events, and handlers such as Recorder append them to a log. An injected
 * change reaches no control until a frame has been stepped, so each change that should be seen
 * needs its own Step.
 */
#pragma once
// The drawing fixture plus an event system with its input module, a ray caster on the canvas,
// scripted touches over stepped frames and a component that records the events it gets.

#include <memory>
#include <string>
#include <vector>

#include "host/input/input_injector.h"
#include "host/loop/host.h"
#include "host/ui/event_handlers.h"
#include "host/ui/event_system.h"
#include "host/ui/graphic_raycaster.h"
#include "host/ui/image.h"
#include "host/ui/rect_transform.h"
#include "host/ui/standalone_input_module.h"
#include "tests/host/ui/ui_fixture.h"

namespace orv::host {

// Logs "<object>:<event>" for every pointer event.
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
 public:
  // Not owned. Null means nothing is logged; Rec points it at the fixture's log_, so its recorders
  // share one log and the order between objects can be checked.
  std::vector<std::string>* log = nullptr;
  // Filled even when log is null. A quick double tap leaves {1, 2}.
  std::vector<int> click_counts;
  std::vector<Vector2> drag_deltas;

  void Put(const char* what) {
    if (log) log->push_back(sceneObject()->name() + ":" + what);
  }
  void OnPointerEnter(PointerEventData&) override { Put("enter"); }
  void OnPointerExit(PointerEventData&) override { Put("exit"); }
  void OnPointerDown(PointerEventData&) override { Put("down"); }
  void OnPointerUp(PointerEventData&) override { Put("up"); }
  void OnPointerClick(PointerEventData& d) override {
    Put("click");
    click_counts.push_back(d.clickCount);
  }
  void OnBeginDrag(PointerEventData&) override { Put("begin"); }
  void OnDrag(PointerEventData& d) override {
    Put("drag");
    drag_deltas.push_back(d.delta);
  }
  void OnEndDrag(PointerEventData&) override { Put("end"); }
  void OnDrop(PointerEventData&) override { Put("drop"); }
};

// Only a drag handler.
class DragOnly : public Component,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // Must be set before the first drag event, as the handlers use it without a null check.
  std::vector<std::string>* log = nullptr;
  void OnBeginDrag(PointerEventData&) override { log->push_back(sceneObject()->name() + ":begin"); }
  void OnDrag(PointerEventData&) override { log->push_back(sceneObject()->name() + ":drag"); }
  void OnEndDrag(PointerEventData&) override { log->push_back(sceneObject()->name() + ":end"); }
};

class EventFixture : public UiFixture {
 protected:
  // The base set-up comes first because root_ must exist to take the ray caster. The injector is
  // static, so it is reset here and again in TearDown; otherwise a touch left down by one test
  // could reach the next.
  void SetUp() override {
    UiFixture::SetUp();
    InputInjector::Reset();
    caster_ = root_->AddComponent<GraphicRaycaster>();
    auto es = SceneObject::Create("EventSystem");
    // The fixture holds no share in these two components, so the pointers are good only while the
    // EventSystem object lives.
    system_ = es->AddComponent<EventSystem>().get();
    module_ = es->AddComponent<StandaloneInputModule>().get();
  }
  void TearDown() override {
    InputInjector::Reset();
    UiFixture::TearDown();
  }
  // One frame of `dt` seconds (the event system runs in its update).
  static void Step(double dt = 0.05) { Host::Frame(dt); }
  // Press and release get a frame each, so the event system sees the touch held and then gone. At
  // the default step a tap takes 0.1 s, which matters where click counts are checked.
  static void Tap(const Vector2& p) {
    InputInjector::Down(0, p);
    Step();
    InputInjector::Up(0, p);
    Step();
  }
  std::shared_ptr<Recorder> Rec(const std::string& name, const Vector2& size = {100, 100},
                                const std::shared_ptr<SceneObject>& parent = nullptr) {
    // The ray caster hits graphics, so the recorder needs an image on its object to receive
    // pointer events.
    auto img = Add<Image>(name, size, parent);
    auto r = img->sceneObject()->AddComponent<Recorder>();
    r->log = &log_;
    return r;
  }

  // A control of type T on an image (its target graphic).
  template <typename T>
  std::shared_ptr<T> Control(const std::string& name, const Vector2& size = {100, 100},
                             const std::shared_ptr<SceneObject>& parent = nullptr) {
    // The control picks up the image already on its object, so tests need not assign a target
    // graphic.
    return Add<Image>(name, size, parent)->sceneObject()->template AddComponent<T>();
  }

  std::shared_ptr<GraphicRaycaster> caster_;
  EventSystem* system_ = nullptr;
  StandaloneInputModule* module_ = nullptr;
  std::vector<std::string> log_;
};

}  // namespace orv::host
