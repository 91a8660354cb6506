/*
 * Exercises an assertion helper from C++ and from Lua, and a fade of a canvas group driven by the
 * host's tween manager. The tests move time on by calling Update themselves, and each ends with a
 * host reset, since scene objects and tweens go through state shared by the process.
 */
#include "engine/lua_api/vexil_static_funciton.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/lua/stack_guard.h"
#include "host/lua/state.h"
#include "host/scene/scene_object.h"
#include "host/tween/tween_manager.h"
#include "host/ui/canvas_group.h"

namespace orv {
// Declared outside the unnamed namespace; inside it, this would name a different function with
// internal linkage.
void BindVexilStaticFunciton(host::lua::Binder& b);

namespace {

TEST(VexilStaticFunciton, AssertFailsWithTheObjectsText) {
  auto go = host::SceneObject::Create("door");
  EXPECT_NO_THROW(VexilStaticFunciton::Assert(go, true));
  try {
    VexilStaticFunciton::Assert(go, false);
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "door: Assert hit in PlinthAsyncUtil package!");
  }
  EXPECT_THROW(VexilStaticFunciton::Assert(nullptr, false), std::runtime_error);
  host::Host::Reset();
}

TEST(VexilStaticFunciton, AssertIsASceneObjectMethodInLua) {
  host::lua::State state;
  {
    // The binder's scope closes before any script runs and before the stack guard takes its
    // starting level.
    host::lua::Binder b(state.L());
    b.Class<host::SceneObject>("SceneObject").Static<&host::SceneObject::Create>("Create");
    BindVexilStaticFunciton(b);
  }
  host::lua::StackGuard guard(state.L());
  std::string error;
  ASSERT_TRUE(state.DoBuffer("go = SceneObject.Create('door') go:Assert(true)", "=test", &error))
      << error;
  // The global go set by the first chunk is still there for this one.
  EXPECT_FALSE(state.DoBuffer("go:Assert(false)", "=test", &error));
  EXPECT_NE(error.find("door: Assert hit in PlinthAsyncUtil package!"), std::string::npos) << error;
  EXPECT_EQ(guard.Delta(), 0);
  host::Host::Reset();
}

TEST(VexilStaticFunciton, StartObjectAlphaTweensTheGroupWhileItLives) {
  auto go = host::SceneObject::Create("panel");
  auto group = go->AddComponent<host::CanvasGroup>();
  auto tween = VexilStaticFunciton::StartObjectAlpha(group, {}, 1.0f, 0.0f, 1.0f);
  ASSERT_TRUE(tween);
  host::tween::TweenManager::Default().Update(0.5f);
  const float halfway = group->alpha();
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);
  host::Object::DestroyImmediate(go);
  host::tween::TweenManager::Default().Update(0.25f);  // a destroyed group is left alone
  EXPECT_EQ(group->alpha(), halfway);
  // The tween outlives its destroyed group, so it is ended by hand.
  tween->Kill(false);
  host::Host::Reset();
}

}  // namespace
}  // namespace orv
