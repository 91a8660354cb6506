/*
 * Drives the helper component from Lua scripts while the host's own frame loop, physics step and
 * render step raise the events. The fixture binds the classes, attaches a helper to an object and
 * publishes it as the Lua global "helper". Each script appends to a Lua table "seen", which is
 * then joined into one string so that both order and count are checked. A stack guard confirms
 * that the calls leave the Lua stack level.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/foundation/mote_helper.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/physics/physics.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "tests/support/lua_test_state.h"

namespace orv {
// Declared outside the unnamed namespace so that it refers to the externally linked function in
// orv.
void BindMoteHelper(host::lua::Binder& b);

namespace {

class MoteHelperLua : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    host::lua::Binder b(state_.L());
    // Only GetName is bound, on the base class; the scripts call it on scene objects through the
    // declared inheritance.
    b.Class<host::Object>("Object").Method<&host::Object::name>("GetName");
    b.Class<host::SceneObject>("SceneObject").Base<host::Object>();
    b.Class<host::Component>("Component").Base<host::Object>();
    BindMoteHelper(b);
    go_ = host::SceneObject::Create("mote");
    helper_ = go_->AddComponent<MoteHelper>();
    host::lua::PushObject(state_.L(), helper_);
    lua_setglobal(state_.L(), "helper");
  }
  void TearDown() override { host::Host::Reset(); }
  // Declared before helper_, so it is destroyed after that pointer lets go of the component, which
  // may hold references to Lua functions.
  test::LuaTestState state_;
  std::shared_ptr<host::SceneObject> go_;
  std::shared_ptr<MoteHelper> helper_;
};

TEST_F(MoteHelperLua, LuaRegistersEventsAndSetsTheVisibilityHandler) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(
      "seen = {} local function note(s) seen[#seen + 1] = s end "
      "helper:RigisterStartCall(function() note('start') end) "
      "helper:RigisterUpdateCall(function() note('update') end) "
      "helper:RigisterUpdateCall(nil) "
      "helper.OnBecameVisibleDelete = function(o) note('visible ' .. o:GetName()) end");
  // One frame runs the start callback and then the first update.
  host::Host::Frame(0.02);
  helper_->OnBecameVisible();
  EXPECT_EQ(state_.Eval("table.concat(seen, ',')"), "start,update,visible mote");
  // Registering nil adds nothing, and the handler assigned as a property is not listed, which
  // leaves start and update.
  EXPECT_EQ(helper_->luaCallBackList().size(), 2u);
  EXPECT_EQ(guard.Delta(), 0);
}

// The trigger callbacks were reached only by calling them by hand; overlapping trigger colliders
// raise them in the host's physics step.
TEST_F(MoteHelperLua, OverlappingTriggerCollidersReachLuaEachPhysicsStep) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(
      "seen = {} local function note(s) seen[#seen + 1] = s end "
      "helper:RigisterTriggerEnter(function(o) note('enter ' .. o:GetName()) end) "
      "helper:RigisterTriggerStay(function(o) note('stay ' .. o:GetName()) end) "
      "helper:RigisterTriggerExit(function(o) note('exit ' .. o:GetName()) end)");
  auto own = go_->AddComponent<host::BoxCollider>();
  own->SetIsTrigger(true);
  auto wall = host::SceneObject::Create("wall");
  auto box = wall->AddComponent<host::BoxCollider>();
  box->SetSize({1, 1, 1});
  own->SetSize({1, 1, 1});
  // Unit boxes overlap on an axis when their centres are less than 1 apart: 5 keeps them separate,
  // and 0.5 below brings them into contact.
  wall->transform()->SetPosition({5, 0, 0});
  host::Host::Frame(0.02);  // apart
  EXPECT_EQ(state_.Eval("#seen"), "0");
  wall->transform()->SetPosition({0.5f, 0, 0});
  host::Host::Frame(0.02);
  // The first overlapping frame reports the enter, and this second one the stay.
  host::Host::Frame(0.02);
  wall->transform()->SetPosition({5, 0, 0});
  host::Host::Frame(0.02);
  // The exit was reported in the frame before; a further frame apart must add nothing.
  host::Host::Frame(0.02);
  EXPECT_EQ(state_.Eval("table.concat(seen, ',')"), "enter wall,stay wall,exit wall");
  // Two plain colliders are no trigger contact.
  own->SetIsTrigger(false);
  wall->transform()->SetPosition({0.5f, 0, 0});
  host::Host::Frame(0.02);
  // Still the three earlier entries, although the boxes overlap again.
  EXPECT_EQ(state_.Eval("#seen"), "3");
  EXPECT_EQ(guard.Delta(), 0);
}

// A renderer moving into and out of a camera's view reaches Lua through the render step, once
// per change; the engine-side handlers follow the smoothing level.
TEST_F(MoteHelperLua, ACameraSeeingTheRendererReachesLuaOncePerChange) {
  host::lua::StackGuard guard(state_.L());
  state_.Run(
      "seen = {} local function note(s) seen[#seen + 1] = s end "
      "helper:RigisterBecameVisibleCall(function() note('visible') end) "
      "helper:RigisterBecameInVisibleCall(function() note('invisible') end) "
      "helper.OnBecameVisibleDelete = function(o) note('show ' .. o:GetName()) end "
      "helper.OnBecameInvisibleDelete = function(o) note('hide ' .. o:GetName()) end");
  host::SceneObject::Create("eye")->AddComponent<host::Camera>();
  go_->AddComponent<host::MeshRenderer>();
  // The camera stays at the origin facing positive z, so 10 is in view and -10 is behind it.
  go_->transform()->SetPosition({0, 0, 10});
  host::Host::Frame(0.02);
  // A second frame with no change of visibility must not repeat the callbacks.
  host::Host::Frame(0.02);
  go_->transform()->SetPosition({0, 0, -10});
  host::Host::Frame(0.02);
  host::Host::Frame(0.02);
  EXPECT_EQ(state_.Eval("table.concat(seen, ',')"), "visible,show mote,invisible,hide mote");
  EXPECT_FALSE(helper_->IsVisible);
  // At the lowest frame-rate tier a newly seen object is handed to the hiding handler.
  MoteHelper::SmoothLevel = [] { return 2; };
  // The object was out of view, so this move makes a new change to visible, now under level 2.
  go_->transform()->SetPosition({0, 0, 10});
  host::Host::Frame(0.02);
  // The hook is static and would otherwise carry over into later tests.
  MoteHelper::SmoothLevel = nullptr;
  // Joining from index 5 skips the four entries checked above.
  EXPECT_EQ(state_.Eval("table.concat(seen, ',', 5)"), "visible,hide mote");
  // The flag records what the camera sees, even when the hiding handler was the one called.
  EXPECT_TRUE(helper_->IsVisible);
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv
