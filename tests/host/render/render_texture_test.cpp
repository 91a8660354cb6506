// Render textures' temporary counters and format table, and the line renderer's positions.
#include "host/render/render_texture.h"

#include <gtest/gtest.h>

#include "host/loop/host.h"
#include "host/render/line_renderer.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

TEST(RenderTexture, CountsTemporariesGivenBackOnceAndResets) {
  Host::Reset();
  auto t = RenderTexture::GetTemporary(64, 32, 16);
  EXPECT_EQ(t->width(), 64);
  EXPECT_TRUE(t->isTemporary());
  RenderTexture::ReleaseTemporary(t);
  RenderTexture::ReleaseTemporary(t);  // again: refused
  RenderTexture::ReleaseTemporary(RenderTexture::Create(8, 8, 0, RenderTextureFormat::ARGB32));
  EXPECT_EQ(RenderTexture::temporaryTaken(), 1);
  EXPECT_EQ(RenderTexture::temporaryReleased(), 1);

  RenderTexture::SetFormatSupported(RenderTextureFormat::ARGB32, false);
  EXPECT_FALSE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32));
  EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::Depth));
  RenderTexture::SetActive(t);
  Host::Reset();
  EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32));
  EXPECT_EQ(RenderTexture::active(), nullptr);
  EXPECT_EQ(RenderTexture::temporaryTaken(), 0);
}

TEST(LineRenderer, KeepsPointsOnResizeAndIgnoresIndicesOutOfRange) {
  Host::Reset();
  auto line = SceneObject::Create("line")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 2, 3});
  line->SetPosition(2, {9, 9, 9});  // past the end: logged, ignored
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
  EXPECT_EQ(line->GetPosition(2), Vector3::zero());
  EXPECT_EQ(line->GetPosition(-1), Vector3::zero());
  line->SetPositionCount(-2);
  EXPECT_EQ(line->positionCount(), 0);
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
