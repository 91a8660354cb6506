/*
 * Tests one loader's hold on its bundle: the reference count, loading assets, unloading, and
 * giving the bundle away. The loader comes from a batch without callbacks and is done as soon as
 * it is added, so no frames are stepped.
 */
#include "engine/resources/www_loader.h"

#include "tests/engine/bundles/bundle_env.h"

namespace orv::test {
namespace {

class WWWLoaderTest : public BundleEnv {};

TEST_F(WWWLoaderTest, RefCountUnloadAndLoadAll) {
  const std::string path = ServeCopy("w", "tex");
  auto b = mgr_->CreateBatchLoader(nullptr, nullptr, false);
  auto loader = mgr_->AddDependentLoaderToBatch(b, path, nullptr, AssetPRI::DownloadPRI_Layout);
  ASSERT_TRUE(loader && loader->isDone());

  // A count that would fall below zero is held at 0 and logged.
  loader->SetWWWLoaderRefCount(-1);
  EXPECT_EQ(loader->WWWLoaderRefCount(), 0);
  EXPECT_TRUE(Logged("WWWLoader refcount small than zero, Check it!"));

  const int decoded = host::AssetBundle::stats().assets_loaded;
  const auto& all = loader->LoadAll();
  EXPECT_EQ(all.size(), 2u);
  // The same list object comes back, and the count of decoded assets rises by 2 only once.
  EXPECT_EQ(&loader->LoadAll(), &all);
  EXPECT_EQ(host::AssetBundle::stats().assets_loaded, decoded + 2);
  EXPECT_TRUE(loader->Load("icon", host::AssetKind::Texture));
  EXPECT_FALSE(loader->Load("icon", host::AssetKind::Text));

  loader->UnLoad(false);
  // A second UnLoad does nothing; the unload count stays at 1.
  loader->UnLoad(false);
  EXPECT_EQ(host::AssetBundle::stats().bundles_unloaded, 1);
  EXPECT_FALSE(loader->Load("icon"));
}

TEST_F(WWWLoaderTest, ClearWithoutUnLoadBundleHandsTheBundleOver) {
  const std::string path = ServeCopy("c", "tex");
  auto b = mgr_->CreateBatchLoader(nullptr, nullptr, false);
  auto loader = mgr_->AddDependentLoaderToBatch(b, path, nullptr, AssetPRI::DownloadPRI_Layout);
  auto bundle = loader->assetBundle();
  ASSERT_TRUE(bundle);
  // The bundle pointer must be fetched before this call. Afterwards the loader no longer has it,
  // so even UnLoad(true) leaves the bundle loaded for its new holder.
  loader->ClearWithoutUnLoadBundle();
  loader->UnLoad(true);
  EXPECT_FALSE(bundle->unloaded());
  EXPECT_FALSE(loader->assetBundle());
}

}  // namespace
}  // namespace orv::test
