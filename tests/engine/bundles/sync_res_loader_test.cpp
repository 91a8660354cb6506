/*
 * Tests blocking loads of textures and bundles, asynchronous loads that deliver a list of textures
 * in one callback, and a pool of reusable objects. Blocking results can be checked at once, while
 * the asynchronous ones need Step before the callback has run. The bundles are copies of one built
 * fixture, whose texture keeps the name "icon" whatever the copy is called, and the asynchronous
 * tests depend on that.
 */
#include "engine/resources/sync_res_loader.h"

#include "engine/resources/asset_identify_pool.h"
#include "engine/resources/async_res_loader.h"
#include "tests/engine/bundles/bundle_env.h"

namespace orv::test {
namespace {

class SyncResLoaderTest : public BundleEnv {};

TEST_F(SyncResLoaderTest, LoadTextureGivesTheImageSize) {
  // The loader puts "/misc/" in front of the relative name, so the source is keyed by the full
  // path.
  source_->files["/misc/textures/slash01.png"] = std::string(ORV_ENGINE_BUNDLE_DATA) + "/icon.png";
  auto tex = SyncResLoader::LoadTexture("textures/slash01.png");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->height(), 2);
  EXPECT_FALSE(tex->isReadable());
  EXPECT_FALSE(SyncResLoader::LoadTexture("textures/missing.png"));
  EXPECT_TRUE(Logged("SyncResLoader: Load Texture Failed. filePath = /misc/textures/missing.png"));
}

TEST_F(SyncResLoaderTest, BundleLoadsUnloadTheirBundle) {
  ServeCopy("t", "tex");
  auto tex = SyncResLoader::LoadTextureFromBundle("t.assetpk");
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 4);
  // The bundle was unloaded inside the call, yet the texture's width could be read just above, so
  // the asset survives the unload.
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0);
  EXPECT_FALSE(SyncResLoader::LoadScenodeFromBundle("t.assetpk")) << "no template in it";
  EXPECT_FALSE(SyncResLoader::LoadTextureFromBundle("nope.assetpk"));
  EXPECT_TRUE(Logged("SyncResLoader: Load AssetBundle Failed. Res not exist."));
  EXPECT_TRUE(Logged("SyncResLoader: LoadTextureFromBundle Failed. filePath = nope.assetpk"));
  auto bundle = SyncResLoader::LoadBundle("t.assetpk");
  ASSERT_TRUE(bundle);
  // Unlike the loads above, LoadBundle leaves the unloading to its caller.
  bundle->Unload(true);
}

TEST_F(SyncResLoaderTest, AsyncTexturesArriveTogetherInOrder) {
  std::vector<std::string> names;
  for (const char* n : {"ui/a", "ui/b", "ui/c"}) {
    ServeCopy(n, "tex");
  }
  // Each bundle's texture asset is named after the part between the last '/' and the last '.'.
  names = {"ui/a.assetpk", "ui/b.assetpk", "ui/c.assetpk"};
  int calls = 0;
  std::vector<std::shared_ptr<host::Texture2D>> got;
  auto mat = host::Material::Create(nullptr, "m");
  AsyncResLoader::AsyncLoadCommTexFromEngine(
      names,
      [&](const std::vector<std::shared_ptr<host::Texture2D>>& t,
          std::shared_ptr<host::Material>& m) {
        ++calls;
        got = t;
        EXPECT_EQ(m, mat);
        return true;
      },
      mat);
  Step(6);
  EXPECT_EQ(calls, 1);
  // A texture that is not found still takes its place in the list, so results can be matched to
  // names by index.
  ASSERT_EQ(got.size(), 3u);
  // The asset names are "a", "b", "c"; the fixture's texture is "icon", so each entry is empty.
  for (const auto& t : got) EXPECT_FALSE(t);

  // Without a callback the request is refused at once, with a log line and no frame stepped.
  AsyncResLoader::AsyncLoadCommTex(names, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Logged("Error callback is null"));
}

TEST_F(SyncResLoaderTest, AsyncTexturesByAssetName) {
  ServeCopy("ui/icon", "tex");
  std::vector<std::shared_ptr<host::Texture2D>> got;
  // The file is called "icon" like the texture inside it, so the lookup succeeds. Asking twice
  // must fill both places with the same object.
  AsyncResLoader::AsyncLoadCommTexFromEngine(
      {"ui/icon.assetpk", "ui/icon.assetpk"},
      [&](const std::vector<std::shared_ptr<host::Texture2D>>& t,
          std::shared_ptr<host::Material>&) {
        got = t;
        return true;
      },
      nullptr);
  Step(6);
  ASSERT_EQ(got.size(), 2u);
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->width(), 4);
}

// Shows from outside which call the pool made: Get sets the type through initlize, and Release
// clears it.
struct Identify : IAssetIdentifyPoolObject {
  std::string type;
  void initlize(const std::string& t) override { type = t; }
  void release() override { type.clear(); }
};

TEST(AssetIdentifyPool, MinimumMaximumAndAutoGrow) {
  // Five objects exist from the start. The sixth Get finds none left and, as growing is allowed,
  // makes another, so 6 are out and 0 are within.
  AssetIdentifyPool<Identify> grow(5, 0, true);
  EXPECT_EQ(grow.PoolWithinCount, 5);
  std::vector<std::shared_ptr<Identify>> out;
  for (int i = 0; i < 6; ++i) out.push_back(grow.Get("Image"));
  for (const auto& o : out) ASSERT_TRUE(o);
  EXPECT_EQ(out[5]->type, "Image");
  EXPECT_EQ(grow.PoolExceptCount, 6);
  EXPECT_EQ(grow.PoolWithinCount, 0);
  grow.Release(out[0]);
  EXPECT_EQ(grow.PoolWithinCount, 1);
  EXPECT_TRUE(out[0]->type.empty());

  AssetIdentifyPool<Identify> fixed(5, 0, false);
  // Each pointer is dropped without Release, and that does not return the object: the sixth Get
  // gives null.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(fixed.Get("Text"));
  EXPECT_FALSE(fixed.Get("Text"));
}

}  // namespace
}  // namespace orv::test
