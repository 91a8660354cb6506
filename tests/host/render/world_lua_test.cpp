// The scene camera and the mesh renderer driven from Lua through their bindings (host table).

#include <string>

#include <gtest/gtest.h>

#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/math/math_lua.h"
#include "host/render/mesh.h"
#include "tests/support/scene_world.h"

namespace orv::host {

namespace {

TEST(WorldLua, ScriptsAimTheMainCameraAndSetRendererLightmaps) {
  test::SceneWorld world;
  lua::State state;
  {
    lua::Binder g(state.L());
    BindMathValues(g);
  }
  lua::Binder b(state.L(), "host");
  for (auto* bind : {&BindObject, &BindSceneObject, &BindComponent, &BindTransform, &BindCamera,
                     &BindMeshRenderer})
    bind(b);
  std::string error;
  ASSERT_TRUE(state.DoBuffer(R"(
    local cam = host.Camera.main
    assert(cam.pixelWidth == 1080 and cam.pixelHeight == 1920)
    cam.fieldOfView = 40
    cam.orthographic = false
    cam.transform.position = Vector3.New(0, 0, -10)
    local s = cam:WorldToScreenPoint(Vector3.New(0, 0, 0))
    assert(math.abs(s.x - 540) < 1e-3 and math.abs(s.y - 960) < 1e-3 and math.abs(s.z - 10) < 1e-3)
    local w = cam:ScreenToWorldPoint(Vector3.New(540, 960, 4))
    assert(math.abs(w.z + 6) < 1e-3)

    local terrain = host.SceneObject.Find("Terrain")
    local r = terrain:GetComponent("MeshRenderer")
    assert(r.lightmapIndex == -1 and not r.isPartOfStaticBatch)
    r.lightmapIndex = 3
    r.receiveShadows = false
    r.shadowCastingMode = host.ShadowCastingMode.Off
  )",
                             "=test", &error))
      << error;
  auto r = world.terrain()->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->lightmapIndex(), 3);
  EXPECT_FALSE(r->receiveShadows());
  EXPECT_EQ(r->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_EQ(world.camera()->fieldOfView(), 40);
}

}  // namespace
}  // namespace orv::host
