/*
 * Checks the list of live objects that can be queried by type, and the memory size that each kind
 * of object reports. The list must not own what it lists: an object leaves it when destroyed, even
 * while a pointer is still held, and also when its last owner lets go. The size tests mostly
 * compare two readings, before and after data is added, so they don't depend on the fixed cost of
 * an object. The fixture resets the host around each of its tests, since the list is shared by the
 * whole process.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/assets/asset_types.h"
#include "host/loop/host.h"
#include "host/particles/particle_system.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/render_texture.h"
#include "host/render/shader.h"
#include "host/render/texture.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

template <typename T>
bool Listed(const std::shared_ptr<T>& o) {
  // Compares by identity, so two objects with the same name are not confused.
  for (const auto& p : Object::LiveObjects<T>())
    if (p == o) return true;
  return false;
}

class LiveObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { Host::Reset(); }
  void TearDown() override { Host::Reset(); }
};

TEST_F(LiveObjectsTest, ListsObjectsByTypeUntilDestroyedOrFreed) {
  auto tex = Texture2D::Create(8, 8, TextureFormat::RGBA32, false, "t");
  auto mesh = Mesh::Create("m");
  auto obj = SceneObject::Create("holder");
  auto ps = obj->AddComponent<ParticleSystem>();
  EXPECT_TRUE(Listed(tex));
  EXPECT_TRUE(Listed(mesh));
  EXPECT_TRUE(Listed(obj));
  EXPECT_TRUE(Listed(ps));
  // By type: the base finds every kind, a texture is no mesh.
  EXPECT_TRUE(Listed(std::static_pointer_cast<Object>(tex)));
  // The texture is the only object named "t", so finding that name among the meshes would mean the
  // type filter let it through.
  for (const auto& m : Object::LiveObjects<Mesh>()) EXPECT_NE(m->name(), "t");

  Object::DestroyImmediate(mesh);
  EXPECT_FALSE(Listed(mesh));  // destroyed: held but answers as absent
  // The weak pointer tells whether `tex` was the last owner. If the list held a strong reference,
  // the texture would outlive the reset and expired() would be false.
  std::weak_ptr<Texture2D> weak = tex;
  tex.reset();
  EXPECT_TRUE(weak.expired());
  for (const auto& t : Object::LiveObjects<Texture2D>()) EXPECT_NE(t->name(), "t");
}

TEST_F(LiveObjectsTest, ListsInCreationOrderAfterFrees) {
  std::vector<std::shared_ptr<Mesh>> meshes;
  for (int i = 0; i < 6; ++i) meshes.push_back(Mesh::Create("m" + std::to_string(i)));
  // Erasing index 1 drops m1 and leaves m0, m2, m3, m4, m5, so the next erase at index 3 drops m4.
  // The survivors must keep their creation order across both gaps.
  meshes.erase(meshes.begin() + 1);  // a hole early in the list
  meshes.erase(meshes.begin() + 3);
  std::vector<std::string> names;
  for (const auto& m : Object::LiveObjects<Mesh>())
    if (m->name().size() == 2 && m->name()[0] == 'm') names.push_back(m->name());
  EXPECT_EQ(names, (std::vector<std::string>{"m0", "m2", "m3", "m5"}));
}

TEST_F(LiveObjectsTest, RuntimeSizesFollowTheData) {
  auto small = Texture2D::Create(4, 4);
  auto big = Texture2D::Create(64, 64);
  auto mipped = Texture2D::Create(64, 64, TextureFormat::RGBA32, true);
  // The difference in pixels is 4096 - 16 = 4080, at 4 bytes each 16320 bytes.
  EXPECT_GE(big->GetRuntimeMemorySize() - small->GetRuntimeMemorySize(), (64 * 64 - 16) * 4);
  EXPECT_GT(mipped->GetRuntimeMemorySize(), big->GetRuntimeMemorySize());

  auto mesh = Mesh::Create();
  const int64_t empty = mesh->GetRuntimeMemorySize();
  mesh->SetVertices(std::vector<Vector3>(300));
  // A vertex is three 4-byte floats, so 300 of them add at least 3600 bytes.
  EXPECT_GE(mesh->GetRuntimeMemorySize() - empty, 300 * 12);

  auto rt = RenderTexture::Create(32, 32, 0, RenderTextureFormat::ARGB32);
  const int64_t before = rt->GetRuntimeMemorySize();
  // This is the member Create, which allocates the surface; the static one above only made the
  // object. The growth is at least 32 * 32 * 4 = 4096 bytes.
  rt->Create();
  EXPECT_GE(rt->GetRuntimeMemorySize() - before, 32 * 32 * 4);

  auto clip = AudioClip::Create("c", 1.0f, 1000, 2);
  const int64_t unloaded = clip->GetRuntimeMemorySize();
  ASSERT_TRUE(clip->LoadAudioData());
  // 1000 samples in 2 channels of 2 bytes make 4000. The check is exact because only the sample
  // data may change between the readings.
  EXPECT_EQ(clip->GetRuntimeMemorySize() - unloaded, 1000 * 2 * 2);

  auto obj = SceneObject::Create("p");
  auto ps = obj->AddComponent<ParticleSystem>();
  const int64_t at_1000 = ps->GetRuntimeMemorySize();
  ps->SetMaxParticles(10);
  // Nothing has been emitted, so the size must follow the particle limit and not the number of
  // live particles.
  EXPECT_LT(ps->GetRuntimeMemorySize(), at_1000);

  auto shader = Shader::Create("X/Size");
  auto mat = Material::Create(shader);
  const int64_t bare = mat->GetRuntimeMemorySize();
  mat->SetFloat("_A", 1);
  mat->SetColor("_C", Color(1, 1, 1, 1));
  EXPECT_GT(mat->GetRuntimeMemorySize(), bare);

  // A lower bound, because the total also counts any other texture alive at this point.
  EXPECT_GE(
      Object::LiveBytes<Texture2D>(),
      small->GetRuntimeMemorySize() + big->GetRuntimeMemorySize() + mipped->GetRuntimeMemorySize());
}

TEST(FullTypeName, IsTheQualifiedClassName) {
  auto mesh = Mesh::Create();
  EXPECT_EQ(FullTypeName(*mesh), "orv::host::Mesh");
}

}  // namespace
}  // namespace orv::host
