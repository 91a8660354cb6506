// Drawing outside a camera's render: copies, immediate mesh draws, immediate-mode primitives,
// clears and global shader values, as the draw log records them.
#include "host/render/draw_log.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/gl.h"
#include "host/render/graphics.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"

namespace orv::host {
namespace {

class DrawLogTest : public ::testing::Test {
 protected:
  // The draw log, the active target and the global shader values are static state, so each test
  // resets the host on both sides: nothing left by an earlier test is counted here, and nothing
  // leaks out.
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }
  // Built with the fixture, so before SetUp resets the host; the material and its shader have to
  // stay usable after that reset.
  std::shared_ptr<Material> material_ = Material::Create(Shader::Create("Test/Blit"));
};

TEST_F(DrawLogTest, CopiesRecordSourceTargetMaterialAndPass) {
  // One frame after the reset makes the frame number 1, which the first copy's record is checked
  // against below.
  Host::Frame(0.02);
  auto src = RenderTexture::GetTemporary(64, 64);
  auto dst = RenderTexture::Create(64, 64, 0, RenderTextureFormat::ARGB32);
  Graphics::Blit(src, dst, material_, 2);
  EXPECT_TRUE(dst->IsCreated());  // drawing into it made its surface
  // A copy leaves its destination as the active target, so later immediate drawing lands there
  // until another target is set.
  EXPECT_EQ(RenderTexture::active(), dst);
  // Copying through a material also binds the source to its "_MainTex" slot, and the binding stays
  // after the copy.
  EXPECT_EQ(material_->GetAnyTexture(Shader::PropertyToID("_MainTex")), src);
  Graphics::Blit(dst, nullptr);  // to the screen
  EXPECT_EQ(RenderTexture::active(), nullptr);

  const auto blits = DrawLog::OfKind(DrawOpKind::Blit);
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0]->source, src);
  EXPECT_EQ(blits[0]->target, dst);
  EXPECT_EQ(blits[0]->material, material_);
  EXPECT_EQ(blits[0]->pass, 2);
  EXPECT_EQ(blits[0]->frame, 1);
  EXPECT_EQ(blits[1]->material, nullptr);
  EXPECT_EQ(blits[1]->target, nullptr);
  RenderTexture::ReleaseTemporary(src);
}

TEST_F(DrawLogTest, MeshDrawsAndPrimitivesUseTheSelectedPassAndTheActiveTarget) {
  auto mesh = Mesh::Create("SquareMesh");
  auto rt = RenderTexture::GetTemporary(32, 32);
  RenderTexture::SetActive(rt);
  // DrawMeshNow takes no material or pass: the record gets both from the last SetPass, here this
  // material and pass 1.
  ASSERT_TRUE(material_->SetPass(1));
  Graphics::DrawMeshNow(mesh, {1, 2, 3}, Quaternion::identity());
  Graphics::DrawMeshNow(nullptr, {}, Quaternion::identity());  // logged, not drawn

  // The target is recorded at the time of each call, so the mesh draw keeps rt while the clear
  // after this line records the screen.
  RenderTexture::SetActive(nullptr);
  GL::Clear(true, true, {0, 0, 0, 0});
  GL::PushMatrix();
  GL::LoadOrtho();
  GL::Begin(GLMode::Lines);
  GL::SetColor({1, 0, 0, 1});
  GL::Vertex3(0.2f, 0.2f, 0);
  GL::Vertex3(0.2f, 0.9f, 0);
  // The colour is state stamped on each vertex as it is added: vertices 0 and 1 stay red, 2 and 3
  // become grey.
  GL::SetColor({0.5f, 0.5f, 0.5f, 1});
  GL::Vertex3(0.2f, 0.8f, 0);
  GL::Vertex3(0.8f, 0.8f, 0);
  GL::End();
  GL::PopMatrix();
  GL::Begin(GLMode::Lines);  // after PopMatrix: world units again
  GL::End();
  GL::Vertex3(1, 1, 1);  // outside Begin / End: ignored

  const auto meshes = DrawLog::OfKind(DrawOpKind::DrawMesh);
  // Two calls but one record, since the call with a null mesh adds nothing to the draw log.
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->mesh, mesh);
  EXPECT_EQ(meshes[0]->material, material_);
  EXPECT_EQ(meshes[0]->pass, 1);
  EXPECT_EQ(meshes[0]->target, rt);
  EXPECT_EQ(meshes[0]->position, Vector3(1, 2, 3));

  const auto clears = DrawLog::OfKind(DrawOpKind::Clear);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_TRUE(clears[0]->clearDepth && clears[0]->clearColor);
  EXPECT_EQ(clears[0]->target, nullptr);

  const auto lines = DrawLog::OfKind(DrawOpKind::Immediate);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0]->normalised);
  EXPECT_FALSE(lines[1]->normalised);
  ASSERT_EQ(lines[0]->vertices.size(), 4u);
  EXPECT_EQ(lines[0]->vertices[1], Vector3(0.2f, 0.9f, 0));
  EXPECT_EQ(lines[0]->colors[1], Color(1, 0, 0, 1));
  EXPECT_EQ(lines[0]->colors[2], Color(0.5f, 0.5f, 0.5f, 1));
  // An empty Begin / End pair still makes a record. Its zero vertices also show that the vertex
  // given after End did not join it.
  EXPECT_EQ(lines[1]->vertices.size(), 0u);
  RenderTexture::ReleaseTemporary(rt);
}

TEST_F(DrawLogTest, GlobalShaderValuesAreReadBackAndRecorded) {
  Shader::SetGlobalFloat("overBaseValue", 0.05f);
  Shader::SetGlobalColor("_ShadowColor", {0.1f, 0.2f, 0.3f, 0.4f});
  const Matrix4x4 m = Matrix4x4::Translate({5, 0, 0});
  Shader::SetGlobalMatrix("_WorldToLocal", m);
  auto tex = Texture2D::Create(2, 2);
  Shader::SetGlobalTexture("_Noise", tex);

  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("overBaseValue"), 0.05f);
  EXPECT_EQ(Shader::GetGlobalColor("_ShadowColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  // Colours and vectors share one value per name, with r, g, b, a read back as x, y, z, w.
  EXPECT_EQ(Shader::GetGlobalVector("_ShadowColor"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(Shader::GetGlobalMatrix("_WorldToLocal"), m);
  EXPECT_EQ(Shader::GetGlobalTexture("_Noise"), tex);
  // A name that was never set reads as a neutral value, 0 for a float and the identity for a
  // matrix, instead of failing.
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_NeverSet"), 0);
  EXPECT_EQ(Shader::GetGlobalMatrix("_NeverSet"), Matrix4x4::identity());

  const auto sets = DrawLog::OfKind(DrawOpKind::SetGlobal);
  // Only the four sets are recorded, in call order; the reads above add nothing.
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0]->name, "overBaseValue");
  EXPECT_EQ(sets[3]->name, "_Noise");
  // Reset here and not just in TearDown, so that the cleared value can still be checked.
  Host::Reset();
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("overBaseValue"), 0);
}

TEST_F(DrawLogTest, KeepsOnlyTheCurrentFramesOperations) {
  Graphics::Blit(Texture2D::whiteTexture(), nullptr);
  Host::Frame(0.02);
  Graphics::Blit(Texture2D::whiteTexture(), nullptr);
  // The first copy was made before the frame and the second in frame 1, so dropping everything
  // before frame 1 leaves just the second.
  DrawLog::DropBefore(1);
  ASSERT_EQ(DrawLog::ops().size(), 1u);
  EXPECT_EQ(DrawLog::ops()[0].frame, 1);
}

}  // namespace
}  // namespace orv::host
