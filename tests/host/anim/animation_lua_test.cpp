// The clip animation driven from Lua through its binding (host table).
#include <string>

#include <gtest/gtest.h>

#include "host/anim/animation.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/physics/world_component_types.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

// Runs a Lua chunk against an Animation made in C++ and then checks from C++ that the script's
// calls reached that same component. The object and its clip exist before the chunk runs, because
// the script looks the object up by name.
TEST(AnimationLua, ScriptsPlayClipsAndSetTheCullingType) {
  Host::Reset();
  RegisterWorldComponentTypes();
  auto model = SceneObject::Create("hero");
  auto anim = model->AddComponent<Animation>();
  anim->AddClip(AnimationClip::Create("run", 1, WrapMode::Loop), "run");
  lua::State state;
  lua::Binder b(state.L(), "host");
  // The binders share one Binder opened on "host", the table the script reads its types and enums
  // from.
  for (auto* bind : {&BindObject, &BindSceneObject, &BindComponent, &BindAnimation}) bind(b);
  std::string error;
  ASSERT_TRUE(state.DoBuffer(R"(
    local anim = host.SceneObject.Find("hero"):GetComponent("Animation")
    assert(anim:GetClipCount() == 1 and not anim.isPlaying)
    assert(anim:Play("run") and not anim:Play("walk"))
    assert(anim.isPlaying and anim:IsPlaying("run"))
    assert(host.AnimationCullingType.BasedOnRenderers == 1 and host.WrapMode.ClampForever == 8)
    anim.cullingType = host.AnimationCullingType.BasedOnRenderers
  )",
                             "=test", &error))
      << error;
  EXPECT_EQ(anim->cullingType(), AnimationCullingType::BasedOnRenderers);
  // The script's refused Play of "walk" has left "run" playing.
  EXPECT_TRUE(anim->IsPlaying("run"));
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
