// The host classes driven from Lua through their bindings (host/scene, host/loop, host/math).

#include <string>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/loop/time.h"
#include "host/lua/lua.h"
#include "host/math/math_lua.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv::host {

// These are defined with the classes they bind. They share one signature, which lets SetUp keep
// their addresses in a single list.
void BindObject(lua::Binder& b);
void BindSceneObject(lua::Binder& b);
void BindComponent(lua::Binder& b);
void BindTransform(lua::Binder& b);
void BindTime(lua::Binder& b);
void BindApplication(lua::Binder& b);

namespace {

class HostBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Host state is static and outlives a fixture. Without the reset, frames run by one test would
    // add to the next, and the frameCount check for 2 would depend on test order.
    Host::Reset();
    {
      // A binder without a name puts the math types among the globals, so scripts write Vector3,
      // while the second one puts the host classes under the host table.
      lua::Binder g(L());
      BindMathValues(g);
    }
    lua::Binder b(L(), "host");
    for (auto* bind : {&BindObject, &BindSceneObject, &BindComponent, &BindTransform, &BindTime,
                       &BindApplication}) {
      bind(b);
    }
  }
  // Runs while state_ still exists, because members are destroyed after TearDown.
  void TearDown() override { Host::Reset(); }
  lua_State* L() { return state_.L(); }
  std::string Run(const std::string& code) {
    lua::StackGuard guard(L());
    std::string error;
    bool ok = state_.DoBuffer(code, "=test", &error);
    EXPECT_EQ(guard.Delta(), 0);
    return ok ? "" : error;
  }
  lua::State state_;
};

TEST_F(HostBindingsTest, ValueTypesCrossAsTables) {
  // The product is tried with the number on either side, as Lua may find the metamethod through
  // either operand. Dot gives 1 + 4 + 9 = 14. A turn of 90 degrees about y takes forward (0, 0, 1)
  // to x = 1, compared with a tolerance because of float rounding.
  EXPECT_EQ(Run(R"(
    local v = Vector3.New(1, 2, 3)
    assert(v.x == 1 and v.z == 3)
    local w = v + Vector3.New(1, 1, 1)
    assert(w == Vector3.New(2, 3, 4))
    assert((v * 2).y == 4 and (2 * v).y == 4)
    assert(Vector3.Dot(v, v) == 14)
    assert(math.abs(Vector3.New(3, 4, 0):Magnitude() - 5) < 1e-6)
    local q = Quaternion.Euler(Vector3.New(0, 90, 0))
    local f = q * Vector3.New(0, 0, 1)
    assert(math.abs(f.x - 1) < 1e-5, tostring(f))
    assert(Color.New(1, 0, 0, 1).r == 1)
  )"),
            "");
}

TEST_F(HostBindingsTest, SceneObjectsAndTransforms) {
  // SetParent with false keeps the local pose, so the child at local zero lands on its parent's
  // (1, 2, 3). The parent has no rotation or scale, so moving up by 1 in world space gives local
  // (0, 1, 0). Turning off the parent makes the child inactive in the hierarchy as well.
  EXPECT_EQ(Run(R"(
    local go = host.SceneObject.New('hero')
    assert(go.name == 'hero')
    go.tag = 'Player'
    assert(host.SceneObject.FindWithTag('Player') == go)
    local t = go.transform
    assert(t == go.transform)           -- same object, same Lua value
    assert(t.gameObject == go)
    t.position = Vector3.New(1, 2, 3)
    assert(t.position == Vector3.New(1, 2, 3))
    local child = host.SceneObject.New('weapon')
    child.transform:SetParent(t, false)
    assert(t.childCount == 1 and t:GetChild(0) == child.transform)
    assert(t:Find('weapon') == child.transform)
    assert(child.transform.position == Vector3.New(1, 2, 3))
    child.transform:Translate(Vector3.New(0, 1, 0), host.Transform.Space.World)
    assert(child.transform.localPosition == Vector3.New(0, 1, 0))
    go:SetActive(false)
    assert(not child.activeInHierarchy)
  )"),
            "");
}

TEST_F(HostBindingsTest, DestroyedObjectsFailLoudly) {
  // go and tr are globals so that the later chunks can still reach them after the destruction.
  EXPECT_EQ(Run("go = host.SceneObject.New('gone'); tr = go.transform; host.Object.Destroy(go)"),
            "");
  // Destroying the scene object also destroys its transform, which the script never named; that is
  // why tr fails below too.
  Host::Frame(0.02);  // destruction happens at the end of the frame
  std::string e = Run("return go:SetActive(true)");
  EXPECT_NE(e.find("SceneObject.SetActive: attempt to use a destroyed SceneObject"),
            std::string::npos)
      << e;
  e = Run("return tr.position");
  EXPECT_NE(e.find("Transform.position: attempt to use a destroyed Transform"), std::string::npos)
      << e;
  EXPECT_EQ(Run("assert(IsNull(go) and IsNull(tr))"), "");
}

TEST_F(HostBindingsTest, TimeAndApplication) {
  // Two frames give a count of 2, but deltaTime is the last step, 0.25, and not the sum of 0.5.
  Host::Frame(0.25);
  Host::Frame(0.25);
  EXPECT_EQ(Run(R"(
    assert(host.Time.frameCount == 2, host.Time.frameCount)
    assert(host.Time.deltaTime == 0.25)
    host.Time.timeScale = 0.5
    assert(host.Time.timeScale == 0.5)
    assert(not host.Application.quitRequested)
    host.Application.Quit()
    assert(host.Application.quitRequested)
  )"),
            "");
  // The request made in the script has to be visible from C++ as well, so both sides read one
  // flag.
  EXPECT_TRUE(Host::quitRequested());
}

}  // namespace
}  // namespace orv::host
