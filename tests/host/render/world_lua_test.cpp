// The scene camera and the mesh renderer driven from Lua through their bindings (host table).

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "host/lua/host_bindings.h"
#include "host/lua/lua.h"
#include "host/math/math_lua.h"
#include "host/render/draw_log.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "tests/support/scene_world.h"

namespace orv::host {

namespace {

// The math values globally, and the scene classes with the camera plus `more` in the host table.
void BindWorld(lua::State& state, std::initializer_list<void (*)(lua::Binder&)> more) {
  {
    // The inner scope ends this binder before the one for the host table is created on the same
    // Lua state. It takes no table name, so scripts write Vector3.New without a prefix.
    lua::Binder g(state.L());
    BindMathValues(g);
  }
  lua::Binder b(state.L(), "host");
  // The scene binders run in list order, Object first, and all of them before the binders in
  // `more`, which belong to classes built on top of them.
  for (auto* bind : {&BindObject, &BindSceneObject, &BindComponent, &BindTransform, &BindCamera})
    bind(b);
  for (auto* bind : more) bind(b);
}

TEST(WorldLua, ScriptsAimTheMainCameraAndSetRendererLightmaps) {
  test::SceneWorld world;
  lua::State state;
  BindWorld(state, {&BindMeshRenderer, &BindShader, &BindMaterial});
  auto stone = Mesh::Create("stone");
  stone->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  world.terrain()->GetComponent<MeshFilter>()->SetSharedMesh(stone);
  // The second slot is null on purpose: the script must still read the first one, as mats[1],
  // because Lua arrays count from 1.
  world.terrain()->GetComponent<MeshRenderer>()->SetSharedMaterials(
      {Material::Create(nullptr, "moss"), nullptr});
  std::string error;
  // With the camera at z = -10 looking along +z, the world origin lies on the view axis, so it
  // projects to half of 1080 by 1920, (540, 960), at depth 10. The way back starts at depth 4 and
  // lands at z = -10 + 4 = -6, which is why w.z + 6 must be near zero. A failing assert makes
  // DoBuffer return false and fills `error`.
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
    local mesh = terrain:GetComponent("MeshFilter").sharedMesh
    assert(mesh.name == "stone" and mesh.vertexCount == 3)
    local mats = r.sharedMaterials
    assert(mats[1].name == "moss", tostring(#mats))
    r.lightmapIndex = 3
    r.receiveShadows = false
    r.shadowCastingMode = host.ShadowCastingMode.Off
  )",
                             "=test", &error))
      << error;
  // Reading back through the C++ objects shows that the script wrote to the live renderer and
  // camera and not to copies.
  auto r = world.terrain()->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->lightmapIndex(), 3);
  EXPECT_FALSE(r->receiveShadows());
  EXPECT_EQ(r->shadowCastingMode(), ShadowCastingMode::Off);
  EXPECT_EQ(world.camera()->fieldOfView(), 40);
}

TEST(WorldLua, ScriptsCopyCamerasAndGiveThemTargetsAndReplacementShaders) {
  test::SceneWorld world;
  lua::State state;
  BindWorld(state, {&BindShader, &BindTexture2D, &BindRenderTexture});
  // The script finds this shader by its name; the pointer is kept here to compare with the one in
  // the draw log.
  auto shader = Shader::Create("K7/Util/CalOverDraw");
  std::string error;
  // Order matters in the script: depth is set before CopyFrom so that the copy has something to
  // show, and the target is taken off the camera before the temporary texture is released.
  ASSERT_TRUE(state.DoBuffer(R"(
    local main = host.Camera.main
    main.depth = 4
    local cam = host.SceneObject.New("copy"):AddComponent("Camera")
    cam:CopyFrom(main)
    assert(cam.depth == 4)
    local rt = host.RenderTexture.GetTemporary(128, 64, 16)
    assert(rt.width == 128 and rt.depth == 16 and rt:IsCreated())
    cam.targetTexture = rt
    assert(cam.targetTexture == rt)
    cam:SetReplacementShader(host.Shader.Find("K7/Util/CalOverDraw"), "Queue")
    cam:Render()
    cam:ResetReplacementShader()
    cam.targetTexture = nil
    host.RenderTexture.ReleaseTemporary(rt)
  )",
                             "=test", &error))
      << error;
  // By now the script has reset both the shader and the target, so these checks pass only if the
  // log entry recorded them at the time of the Render call.
  const auto renders = DrawLog::OfKind(DrawOpKind::Render);
  ASSERT_EQ(renders.size(), 1u);
  EXPECT_EQ(renders[0]->replacementShader, shader);
  EXPECT_EQ(renders[0]->target->width(), 128);
  // The single GetTemporary is paired with a ReleaseTemporary, so the count of textures in use is
  // back at zero.
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
}

}  // namespace
}  // namespace orv::host
