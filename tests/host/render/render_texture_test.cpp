// Render textures' surfaces, temporary pool and counters, format table, and the line renderer's
// positions.
#include "host/render/render_texture.h"

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/render/line_renderer.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

TEST(RenderTexture, CountsTemporariesGivenBackOnceAndResets) {
  // These tests have no fixture, so each one resets the host itself at its start and its end.
  Host::Reset();
  auto t = RenderTexture::GetTemporary(64, 32, 16);
  EXPECT_EQ(t->width(), 64);
  EXPECT_TRUE(t->isTemporary());
  RenderTexture::ReleaseTemporary(t);
  RenderTexture::ReleaseTemporary(t);  // again: refused
  // A texture made with Create is not a temporary, so giving it back is not counted. With the
  // second release refused as well, the count stays at 1.
  RenderTexture::ReleaseTemporary(RenderTexture::Create(8, 8, 0, RenderTextureFormat::ARGB32));
  EXPECT_EQ(RenderTexture::temporaryTaken(), 1);
  EXPECT_EQ(RenderTexture::temporaryReleased(), 1);

  RenderTexture::SetFormatSupported(RenderTextureFormat::ARGB32, false);
  EXPECT_FALSE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32));
  // Support is kept per format: switching one off leaves the others as they were.
  EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::Depth));
  // Makes a target active so that the reset has one to clear.
  RenderTexture::SetActive(t);
  Host::Reset();
  EXPECT_TRUE(RenderTexture::SupportsFormat(RenderTextureFormat::ARGB32));
  EXPECT_EQ(RenderTexture::active(), nullptr);
  EXPECT_EQ(RenderTexture::temporaryTaken(), 0);
}

TEST(RenderTexture, DescriptionIsFixedWhileTheSurfaceExistsAndChangesAfterRelease) {
  Host::Reset();
  int errors = 0;
  // The callback holds a reference to the local counter, so it must be unsubscribed before the
  // test returns.
  const int sub = HostLog::Subscribe(
      [&](std::string_view, std::string_view, LogType t) { errors += t == LogType::Error; });
  auto t = RenderTexture::Create(256, 128, 24, RenderTextureFormat::ARGB32);
  EXPECT_FALSE(t->IsCreated());
  EXPECT_EQ(RenderTexture::createdCount(), 0);
  // The sample count belongs to the surface's description, so it is set before Create.
  t->SetAntiAliasing(4);
  ASSERT_TRUE(t->Create());
  EXPECT_EQ(RenderTexture::createdCount(), 1);
  // 4 colour bytes and 3 depth bytes per sample, 4 samples.
  EXPECT_EQ(RenderTexture::createdBytes(), 256 * 128 * 7 * 4);

  EXPECT_FALSE(t->SetWidth(512));
  EXPECT_FALSE(t->SetFormat(RenderTextureFormat::RGB565));
  EXPECT_FALSE(t->SetUseMipMap(true));
  // Each of the three refused changes logs exactly one error and leaves the description as it was.
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(t->width(), 256);
  t->SetFilterMode(FilterMode::Point);  // sampling state, not the surface
  // Values above the limit are lowered to 16, not refused.
  t->SetAnisoLevel(40);
  EXPECT_EQ(t->filterMode(), FilterMode::Point);
  EXPECT_EQ(t->anisoLevel(), 16);

  t->Release();
  EXPECT_EQ(RenderTexture::createdBytes(), 0);
  EXPECT_TRUE(t->SetWidth(512));
  EXPECT_TRUE(t->SetDepth(16));
  // Three samples are refused, so the 4 set earlier stays and still counts in the size below.
  EXPECT_FALSE(t->SetAntiAliasing(3));
  ASSERT_TRUE(t->Create());
  // The 16-bit depth takes 2 bytes instead of 3, so a sample needs 6 bytes: 512 * 128 * 6 * 4 =
  // 1572864.
  EXPECT_EQ(RenderTexture::createdBytes(), 512 * 128 * 6 * 4);

  // A surface of no size or of a format the device lacks is refused.
  EXPECT_FALSE(RenderTexture::Create(0, 8, 0, RenderTextureFormat::ARGB32)->Create());
  RenderTexture::SetFormatSupported(RenderTextureFormat::ARGBHalf, false);
  EXPECT_FALSE(RenderTexture::Create(8, 8, 0, RenderTextureFormat::ARGBHalf)->Create());
  {
    auto dropped = RenderTexture::Create(8, 8, 0, RenderTextureFormat::R8);
    dropped->Create();
  }
  // The one surface left belongs to t, which is still held.
  EXPECT_EQ(RenderTexture::createdCount(), 1);  // a dropped texture gives its surface back
  HostLog::Unsubscribe(sub);
  Host::Reset();
}

TEST(RenderTexture, TemporariesAreReusedByTheirDescriptionAndBalanceOverCycles) {
  Host::Reset();
  auto a = RenderTexture::GetTemporary(320, 180, 0, RenderTextureFormat::ARGB32);
  EXPECT_TRUE(a->IsCreated());
  RenderTexture::ReleaseTemporary(a);
  // Giving a temporary back keeps it in the pool for the next request instead of destroying it.
  EXPECT_EQ(RenderTexture::temporaryPooled(), 1);

  struct Case {
    const char* what;
    int w, h, depth;
    RenderTextureFormat format;
    FilterMode filter;
    bool reused;
  };
  const Case cases[] = {
      {"same description", 320, 180, 0, RenderTextureFormat::ARGB32, FilterMode::Bilinear, true},
      {"other size", 321, 180, 0, RenderTextureFormat::ARGB32, FilterMode::Bilinear, false},
      {"other depth", 320, 180, 16, RenderTextureFormat::ARGB32, FilterMode::Bilinear, false},
      {"other format", 320, 180, 0, RenderTextureFormat::RGB565, FilterMode::Bilinear, false},
      {"other filter", 320, 180, 0, RenderTextureFormat::ARGB32, FilterMode::Point, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = RenderTexture::GetTemporary(c.w, c.h, c.depth, c.format, c.filter);
    // Reuse means the very same object, so pointers are compared. Each case that differs in one
    // field adds a new texture, which leaves five in the pool after the table.
    EXPECT_EQ(t == a, c.reused);
    EXPECT_EQ(t->filterMode(), c.filter);
    RenderTexture::ReleaseTemporary(t);
  }

  // Effects switched on and off over many frames take and give back in pairs: the pool stays at
  // one texture per description and the counters balance.
  for (int frame = 0; frame < 40; ++frame) {
    auto x = RenderTexture::GetTemporary(320, 180);
    auto y = RenderTexture::GetTemporary(320, 180);
    // Two textures of one description held at once must differ. The first round takes the pooled
    // one and makes a second; later rounds reuse both.
    EXPECT_NE(x, y);
    RenderTexture::ReleaseTemporary(y);
    RenderTexture::ReleaseTemporary(x);
  }
  EXPECT_EQ(RenderTexture::temporaryInUse(), 0);
  // Five from the table and the second one of the plain 320 by 180 description; forty rounds add
  // no more.
  EXPECT_EQ(RenderTexture::temporaryPooled(), 6);

  // Idle textures are released once they have waited long enough.
  const int surfaces = RenderTexture::createdCount();
  // Waits exactly the idle limit, so the trim below finds every pooled texture old enough.
  for (int i = 0; i < RenderTexture::kTemporaryIdleFrames; ++i) Host::Frame(0.02);
  RenderTexture::TrimTemporaries();
  EXPECT_EQ(RenderTexture::temporaryPooled(), 0);
  // The test still holds a, so its surface goes because the trim releases it, not because the
  // texture is destroyed.
  EXPECT_EQ(RenderTexture::createdCount(), surfaces - 6);
  Host::Reset();
}

TEST(LineRenderer, KeepsPointsOnResizeAndIgnoresIndicesOutOfRange) {
  Host::Reset();
  auto line = SceneObject::Create("line")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 2, 3});
  line->SetPosition(2, {9, 9, 9});  // past the end: logged, ignored
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 3));
  // The new point starts at zero: the refused write to index 2 was not kept for later.
  EXPECT_EQ(line->GetPosition(2), Vector3::zero());
  EXPECT_EQ(line->GetPosition(-1), Vector3::zero());
  // A negative count is treated as 0 and empties the line.
  line->SetPositionCount(-2);
  EXPECT_EQ(line->positionCount(), 0);
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
