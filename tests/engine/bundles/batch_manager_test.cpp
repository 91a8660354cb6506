/*
 * Exercises the life of a batch of bundle loaders: it is created, given its paths, closed with
 * CmpInsertElementToBatch, called back, and released. Stepping frames moves the work on: loads
 * finish, waiting loaders take free slots, and queued completion callbacks run one per late step.
 * Batches that ask for the same path share one reference-counted loader, so a bundle lives until
 * the last of them lets go. A batch is given back by bringing its reference count to zero and then
 * either releasing it at once or leaving it to the late step. Downloads recorded in
 * source_->quests finish when the test calls their done callback, which fixes their order against
 * the frames.
 */
#include "engine/resources/batch_manager.h"

#include <fstream>

#include "engine/resources/res_service.h"
#include "engine/resources/www_loader_batch.h"
#include "tests/engine/bundles/bundle_env.h"

namespace orv::test {
namespace {

using BatchPtr = std::shared_ptr<WWWLoaderBatch>;

class BatchManagerTest : public BundleEnv {
 protected:
  // A batch of the given paths; completions are counted in `done`.
  BatchPtr Batch(const std::vector<std::string>& paths, int* done, bool immediate = false,
                 AssetPRI pri = AssetPRI::DownloadPRI_Common) {
    // The callback keeps the raw pointer, so the counter has to outlive every step in which the
    // batch can still complete.
    auto b = mgr_->CreateBatchLoader([done](const BatchPtr&) { ++*done; }, nullptr, immediate);
    for (const auto& p : paths) mgr_->AddDependentLoaderToBatch(b, p, nullptr, pri);
    // Closing comes after the last path is added. With an immediate batch whose loaders are
    // already done, the callback runs inside this call, so the counter may have changed before the
    // helper returns.
    b->CmpInsertElementToBatch();
    return b;
  }
};

// Both batches hold the same loader object, so its count goes 2, 1, 0 as they are released, and
// the bundle is unloaded only at 0.
TEST_F(BatchManagerTest, TwoBatchesShareOneLoaderAndTheSecondReleaseUnloads) {
  const std::string path = ServeCopy("shared", "tex");
  int done = 0;
  auto a = Batch({path}, &done);
  auto b = Batch({path}, &done);
  auto loader = mgr_->FindLoader(path);
  ASSERT_TRUE(loader);
  EXPECT_EQ(a->dependentLoaderQueue()[0], b->dependentLoaderQueue()[0]);
  EXPECT_EQ(loader->WWWLoaderRefCount(), 2);
  Step(3);
  EXPECT_EQ(done, 2);
  ASSERT_TRUE(WWWLoaderBatch::CheckBatchValid(a));
  auto bundle = loader->assetBundle();
  ASSERT_TRUE(bundle);

  // The count is set to zero first because the release is for a batch that nobody references any
  // more.
  a->SetBatchRefCount(0);
  mgr_->TryReleaseBatchImmediate(a, true);
  EXPECT_FALSE(bundle->unloaded());
  EXPECT_EQ(loader->WWWLoaderRefCount(), 1);
  b->SetBatchRefCount(0);
  mgr_->TryReleaseBatchImmediate(b, true);
  EXPECT_TRUE(bundle->unloaded());
  EXPECT_FALSE(mgr_->FindLoader(path));
}

// Five batches cover six paths. The first three paths fill the three loading slots, and the other
// three wait until a slot frees.
TEST_F(BatchManagerTest, ThreeLoadsAtOnceAndTheWaitListByPriority) {
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) paths.push_back(ServeCopy("b" + std::to_string(i), "tex"));
  int done = 0;
  // The first finishes after one frame, the next two after five.
  host::AssetBundle::SetAsyncFrames(1);
  Batch({paths[0]}, &done);
  // The frame count is a static setting, so it is changed between the batches: the load already
  // started keeps its one frame, and those started from here on take five.
  host::AssetBundle::SetAsyncFrames(5);
  Batch({paths[1], paths[2]}, &done);
  Batch({paths[3]}, &done);  // common: waits
  EXPECT_EQ(mgr_->loadingCount(), 3);
  EXPECT_EQ(mgr_->waitingCount(), 1);
  Batch({paths[4]}, &done, false, AssetPRI::DownloadPRI_Low);
  Batch({paths[5]}, &done, false, AssetPRI::DownloadPRI_High);
  auto common = mgr_->FindLoader(paths[3]);
  auto low = mgr_->FindLoader(paths[4]);
  auto high = mgr_->FindLoader(paths[5]);

  Step(2);  // the first finishes: one slot, the high one takes it
  EXPECT_TRUE(mgr_->IsLoading(high));
  EXPECT_TRUE(mgr_->IsWaiting(common));
  EXPECT_TRUE(mgr_->IsWaiting(low));
  Step(20);
  // The batch with two paths completes once, after both loaders, so six loads give five callbacks.
  EXPECT_EQ(done, 5);
  EXPECT_EQ(mgr_->loadingCount(), 0);
  EXPECT_EQ(mgr_->waitingCount(), 0);
}

TEST_F(BatchManagerTest, ImmediateCallbacksAndPause) {
  const std::string path = ServeCopy("imm", "tex");
  int warm = 0;
  // Loads the bundle beforehand, so that later batches find a finished loader and only the timing
  // of the callback is under test.
  Batch({path}, &warm);
  Step(2);
  ASSERT_EQ(warm, 1);

  int done = 0;
  Batch({path}, &done, true);
  EXPECT_EQ(done, 1) << "inside CmpInsertElementToBatch";

  host::Host::SetApplicationPause(true);
  int paused = 0;
  // During a pause an immediate batch is queued like an ordinary one, and the same holds in the
  // frame of the resume and the one after it.
  Batch({path}, &paused, true);
  EXPECT_EQ(paused, 0);
  host::Host::SetApplicationPause(false);  // resumes at this frame
  int just_after = 0;
  Batch({path}, &just_after, true);
  EXPECT_EQ(just_after, 0);
  Step();  // queued callbacks still run, one per late step
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(just_after, 0);
  int second_frame = 0;
  Batch({path}, &second_frame, true);
  EXPECT_EQ(second_frame, 0) << "one frame after the resume";
  Step();
  EXPECT_EQ(just_after, 1);
  int later = 0;
  // From the second frame after the resume the callback is direct again. It does not wait behind
  // the queue: second_frame is still queued here and runs only in the next step.
  Batch({path}, &later, true);
  EXPECT_EQ(later, 1) << "two frames after the resume";
  Step();
  EXPECT_EQ(second_frame, 1);
}

// The bundle is already loaded, so all ten batches complete on closing and sit in the callback
// queue, which each late step shortens by one.
TEST_F(BatchManagerTest, TenCompletedBatchesOverTenLateSteps) {
  const std::string path = ServeCopy("ten", "tex");
  int warm = 0;
  Batch({path}, &warm);
  Step(2);
  int done = 0;
  for (int i = 0; i < 10; ++i) Batch({path}, &done);
  EXPECT_EQ(mgr_->callbackQueueCount(), 10);
  for (int i = 1; i <= 10; ++i) {
    Step();
    EXPECT_EQ(done, i);
  }
}

TEST_F(BatchManagerTest, FailuresEndInAnInvalidBatch) {
  // The file exists and can be found, but its content is no bundle, so this case fails at the load
  // and not at the lookup.
  auto broken = dir_.Write("broken.assetpk", "this is not a bundle");
  const std::string broken_path = Serve("broken.assetpk", broken.string());
  const std::string missing_path = Util::GetAssetPath("missing.assetpk");
  const std::string failing_path = ServeCopy("failing", "tex");
  source_->outdated.insert(failing_path);
  struct Case {
    const char* name;
    std::string path;
    AssetPRI pri;
  } cases[] = {
      {"empty path", "", AssetPRI::DownloadPRI_Common},
      {"missing file", missing_path, AssetPRI::DownloadPRI_Common},
      {"missing file, synchronous", missing_path + ".x", AssetPRI::DownloadPRI_Layout},
      {"broken bundle", broken_path, AssetPRI::DownloadPRI_Common},
      {"broken bundle, synchronous", broken_path, AssetPRI::DownloadPRI_Layout},
      {"failed download", failing_path, AssetPRI::DownloadPRI_Common},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    // Starts as true, so the check below also fails if the callback never runs.
    bool valid = true;
    bool loader_error = true;
    auto b = mgr_->CreateBatchLoader(
        [&](const BatchPtr& batch) {
          ++calls;
          for (const auto& l : batch->dependentLoaderQueue()) loader_error = l->resultError();
          valid = WWWLoaderBatch::CheckBatchValid(batch);
        },
        nullptr, false);
    mgr_->AddDependentLoaderToBatch(b, c.path, nullptr, c.pri);
    b->CmpInsertElementToBatch();
    // Answers the recorded downloads with a failure. The list is then cleared so that the next
    // case does not call a finished request again.
    for (auto& q : source_->quests) q.done(false);
    source_->quests.clear();
    Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(valid);
    EXPECT_EQ(b->BatchRefCount(), 0) << "CheckBatchValid dropped the reference";
    EXPECT_TRUE(loader_error);
    // The broken path is used by two cases, so each batch is given back before the next case
    // begins. CheckBatchValid has already brought the count to zero here.
    mgr_->TryReleaseBatchImmediate(b, true);
    Step();
  }
  EXPECT_TRUE(Logged("Download Resource Failed: " + failing_path));
  EXPECT_TRUE(Logged("Batch Invalid:Batch name = "));
  EXPECT_EQ(mgr_->loadingCount(), 0);
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 0);
}

TEST_F(BatchManagerTest, OutdatedBundleDownloadsBeforeItLoads) {
  const std::string path = ServeCopy("outdated", "tex");
  source_->outdated.insert(path);
  std::vector<std::string> not_found;
  int done = 0;
  auto b = mgr_->CreateBatchLoader(
      [&](const BatchPtr&) { ++done; },
      [&](const BatchPtr&, const std::string& url) { not_found.push_back(url); }, false);
  auto loader = mgr_->AddDependentLoaderToBatch(b, path, nullptr, AssetPRI::DownloadPRI_High);
  b->CmpInsertElementToBatch();
  ASSERT_EQ(source_->quests.size(), 1u);
  // The high asset priority reaches the download source as 3.
  EXPECT_EQ(source_->quests[0].priority, 3);
  EXPECT_EQ(not_found, std::vector<std::string>{path});
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 1);
  // A downloading loader does not hold a loading slot.
  int others = 0;
  // Three more loads fit the three slots exactly; if the download held one, the third would wait.
  for (int i = 0; i < 3; ++i) Batch({ServeCopy("o" + std::to_string(i), "tex")}, &others);
  EXPECT_EQ(mgr_->waitingCount(), 0);
  Step(5);  // loads take two frames, callbacks one per late step
  EXPECT_EQ(others, 3);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(loader->isDone());

  // A finished download ends the downloading count at once, but the bundle still has to be loaded
  // from the file, so the batch completes only after further steps.
  source_->quests[0].done(true);
  source_->quests.clear();
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 0);
  Step(3);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(loader->assetBundle());
  EXPECT_EQ(not_found.size(), 1u);
}

// The download queue's stop dropped the callback of a queued bundle download, so its loader and
// batch waited for ever: the stop fails it and the batch completes invalid.
TEST_F(BatchManagerTest, AQueuedDownloadDroppedByTheStopEndsInAnInvalidBatch) {
  // Downloads go through the resource store's own queue, which has no downloader here: the
  // request waits in it.
  struct QueueSource : ScriptedResSource {
    // Skips the recording done by the scripted source and calls the base class, so the request
    // lands in the ResService queue.
    void CreateNewLoadQuest(const std::string& path, int priority, DownloadDone done) override {
      BundleResSource::CreateNewLoadQuest(path, priority, std::move(done));
    }
  };
  const std::string path = ServeCopy("queued", "tex");
  auto source = std::make_shared<QueueSource>();
  // The replacement source needs the same file table, or the served path would not be found
  // through it.
  source->files = source_->files;
  source->outdated.insert(path);
  BundleResSource::Install(source);
  // Drops the singleton so that the test begins with a new download queue; the same call at the
  // end keeps this queue from the tests that follow.
  ResService::DestroyInstance();
  int calls = 0;
  bool valid = true;
  auto b = mgr_->CreateBatchLoader(
      [&](const BatchPtr& batch) {
        ++calls;
        valid = WWWLoaderBatch::CheckBatchValid(batch);
      },
      nullptr, false);
  mgr_->AddDependentLoaderToBatch(b, path, nullptr, AssetPRI::DownloadPRI_Common);
  b->CmpInsertElementToBatch();
  ASSERT_TRUE(ResService::Instance().IsQueued(path));
  // Frames alone do not end the batch: its callback comes only after the stop has failed the
  // download.
  Step(3);
  EXPECT_EQ(calls, 0);
  ResService::Instance().StopDownloadOrWriteFile();
  Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(valid);
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 0);
  mgr_->TryReleaseBatchImmediate(b, true);
  ResService::DestroyInstance();
}

// A batch released while its loader runs and rented again used to be told of the old loader's
// completion; a loader re-rented before its old download finished used to take that result.
TEST_F(BatchManagerTest, LateResultsOfAnEarlierRentalAreDropped) {
  const std::string slow = ServeCopy("slow", "tex");
  host::AssetBundle::SetAsyncFrames(3);
  int old_done = 0;
  auto b = Batch({slow}, &old_done);
  auto loader = b->dependentLoaderQueue()[0];
  // Releasing the batch changes the loader's generation, which sets a result of the earlier rental
  // apart from one of the current rental.
  const uint32_t gen = loader->generation();
  b->SetBatchRefCount(0);
  mgr_->TryReleaseBatchImmediate(b, true);
  EXPECT_NE(loader->generation(), gen);
  // The slot is free at once, although the three-frame load was started and has not run its
  // frames.
  EXPECT_EQ(mgr_->loadingCount(), 0);

  const std::string other = ServeCopy("other", "tex");
  source_->outdated.insert(other);
  int new_done = 0;
  auto again = mgr_->CreateBatchLoader([&](const BatchPtr&) { ++new_done; }, nullptr, false);
  // A batch given back stays idle in its pool; the next rental is a new batch.
  EXPECT_NE(again, b);
  EXPECT_TRUE(b->inPool());
  mgr_->AddDependentLoaderToBatch(again, other, nullptr);
  again->CmpInsertElementToBatch();
  Step(5);
  EXPECT_EQ(old_done, 0);
  EXPECT_EQ(new_done, 0) << "still downloading";
  // The outdated loader is released during its download, then the download finishes.
  auto dl_loader = again->dependentLoaderQueue()[0];
  again->SetBatchRefCount(0);
  mgr_->TryReleaseBatchImmediate(again, true);
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 0);
  // Releasing the batch does not withdraw the request from the source, so its completion can still
  // arrive for a loader that has been given back.
  ASSERT_EQ(source_->quests.size(), 1u);
  source_->quests[0].done(true);
  EXPECT_FALSE(dl_loader->isDone());
  // The release already took this download off the count, so the late completion must not lower it
  // a second time.
  EXPECT_EQ(mgr_->wwwDownloadingAssetCnt(), 0);
  Step(5);
  EXPECT_EQ(new_done, 0);
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0) << "a late bundle is unloaded";
}

TEST_F(BatchManagerTest, LateStepRecyclesUnreferencedBatchesAndReleasesTwoLoadersAFrame) {
  std::vector<BatchPtr> batches;
  int done = 0;
  for (int i = 0; i < 4; ++i)
    batches.push_back(Batch({ServeCopy("r" + std::to_string(i), "tex")}, &done));
  // Six steps leave room for the fourth load, which waits for one of the three slots, and for four
  // callbacks at one per step.
  Step(6);
  ASSERT_EQ(done, 4);
  EXPECT_EQ(mgr_->completedBatchCount(), 4);
  for (auto& b : batches) b->SetBatchRefCount(0);
  // Completed batches stay listed until their count is zero, then leave one per late step: 4, 3,
  // and after three more steps 0. Loaders follow, at most two a frame.
  Step();  // one batch recycled; its loader is now unreferenced and released
  EXPECT_EQ(mgr_->completedBatchCount(), 3);
  Step(3);
  EXPECT_EQ(mgr_->completedBatchCount(), 0);
  EXPECT_LE(mgr_->loaderCount(), 2);
  Step();
  EXPECT_EQ(mgr_->loaderCount(), 0);
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0);
}

// The layout priority loads synchronously: the loader's own callback has run before the add
// returns, without a step or the closing of the batch.
TEST_F(BatchManagerTest, LayoutLoadFinishesInsideTheAdd) {
  const std::string path = ServeCopy("layout", "tex");
  bool called = false;
  auto b = mgr_->CreateBatchLoader(nullptr, nullptr, true);
  auto loader = mgr_->AddDependentLoaderToBatch(
      b, path, [&](const std::shared_ptr<WWWLoader>&) { called = true; },
      AssetPRI::DownloadPRI_Layout);
  EXPECT_TRUE(called);
  EXPECT_TRUE(loader->isDone());
  EXPECT_EQ(mgr_->loadingCount(), 0);
}

TEST_F(BatchManagerTest, BatchHashCodesAreStableAndDistinct) {
  WWWLoaderBatch a, b;
  const int ha = a.GetHashCode();
  EXPECT_EQ(a.GetHashCode(), ha);
  EXPECT_NE(b.GetHashCode(), ha);
  auto empty = mgr_->CreateBatchLoader(nullptr, nullptr, false);
  // A batch closed without any loader counts as invalid, and the check drops its reference as it
  // does for a failed one. A null batch is accepted too: it is logged and reported invalid.
  empty->CmpInsertElementToBatch();
  EXPECT_FALSE(WWWLoaderBatch::CheckBatchValid(empty));
  EXPECT_EQ(empty->BatchRefCount(), 0);
  EXPECT_FALSE(WWWLoaderBatch::CheckBatchValid(nullptr));
  EXPECT_TRUE(Logged("Batch Invalid:Batch is Null"));
}

}  // namespace
}  // namespace orv::test
