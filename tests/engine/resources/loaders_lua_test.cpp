// SyncResLoader and AsyncResLoader driven from Lua scripts.
#include "host/anim/animation_clip.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv::test {
namespace {

// Each test serves files or bundles, runs a script against them, and steps frames where the load
// is asynchronous. The stack guard must end at 0: a binding that leaves a value on the Lua stack
// would shift it.
class LoadersLua : public LuaResEnv {};

TEST_F(LoadersLua, SyncLoadsHandScriptsTexturesBundlesAndNil) {
  host::lua::StackGuard guard(lua_.L());
  ServeTextureBundle("ui/icon.assetpk", "icon");
  // The script asks for "textures/slash01.png"; the loader puts "/misc/" in front, so the file is
  // served under the longer path.
  ServeFile("/misc/textures/slash01.png", Png());
  // The file is found but does not decode as a picture, which is another way to nil than the
  // missing one.
  ServeFile("/misc/textures/broken.png", {'n', 'o', 'p', 'e'});
  ASSERT_TRUE(Run(R"(
    local t = SyncResLoader.LoadTexture("textures/slash01.png")
    assert(t ~= nil and t.width == 4 and t.height == 2 and not t.isReadable)
    assert(SyncResLoader.LoadTexture("textures/missing.png") == nil)
    assert(SyncResLoader.LoadTexture("textures/broken.png") == nil)

    local bt = SyncResLoader.LoadTextureFromBundle("ui/icon.assetpk")
    assert(bt ~= nil and bt.width == 4 and bt.name == "icon")
    assert(SyncResLoader.LoadScenodeFromBundle("ui/icon.assetpk") == nil)  -- no template in it
    assert(SyncResLoader.LoadTextureFromBundle("ui/none.assetpk") == nil)

    -- The script owns a bundle it loaded itself.
    local b = SyncResLoader.LoadBundle("ui/icon.assetpk")
    assert(b ~= nil and b.mainAssetName == "icon" and b:Contains("icon"))
    local names = b:GetAllAssetNames()
    assert(#names == 1 and names[1] == "icon")
    assert(b:LoadAsset("icon").width == 4)
    b:Unload(true)
    assert(SyncResLoader.LoadBundle("ui/none.assetpk") == nil)
  )"));
  // Reaches 0 only if the texture and template loads let go of the bundles they opened themselves
  // and the script's Unload(true) released its own.
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0);
  EXPECT_TRUE(Logged("SyncResLoader: Load Texture Failed. filePath = /misc/textures/missing.png"));
  EXPECT_TRUE(Logged("SyncResLoader: LoadTextureFromBundle Failed. filePath = ui/none.assetpk"));
  EXPECT_TRUE(Logged("SyncResLoader: Load AssetBundle Failed. Res not exist."));
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LoadersLua, AnimationClipsComeFromTheirBundleAndOnlyClips) {
  host::lua::StackGuard guard(lua_.L());
  // The clip's bytes spell {"length":2}, the value checked at the end. "skin" exists in the same
  // bundle but is a texture, so asking for it as a clip must give nil.
  ServeBundle("anim/hero.assetpk",
              {{"run", "clip", "run.json", {'{', '"', 'l', 'e', 'n', 'g', 't', 'h', '"', ':', '2',
                                            '}'}},
               {"skin", "texture", "skin.png", Png()}});
  // clip is left global on purpose: the C++ side fetches it once the chunk has ended.
  ASSERT_TRUE(Run(R"(
    clip = SyncResLoader.LoadAnimationClipFromBundle("run", "anim/hero.assetpk")
    assert(clip ~= nil and clip.name == "run")
    assert(SyncResLoader.LoadAnimationClipFromBundle("skin", "anim/hero.assetpk") == nil)
    assert(SyncResLoader.LoadAnimationClipFromBundle("run", "anim/none.assetpk") == nil)
    -- Assets are taken through the engine interface adapter, which refuses an empty name.
    assert(SyncResLoader.LoadAnimationClipFromBundle("", "anim/hero.assetpk") == nil)
  )"));
  // Fetched as the base object and cast down, so a value of another asset type would give null and
  // fail the assertion.
  auto clip = std::dynamic_pointer_cast<host::AnimationClip>(
      Global<std::shared_ptr<host::Object>>("clip"));
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), 0);  // every load unloaded its bundle
  // The whole line must be equal here, whereas Logged accepts the text anywhere within a longer
  // line.
  bool warned = false;
  for (const auto& l : logs_) {
    warned |= l.second ==
              "SyncResLoader: LoadAnimationClipFromBundle Failed. filePath = anim/none.assetpk";
  }
  EXPECT_TRUE(warned);
  EXPECT_TRUE(Logged("Load asset failed, bundle or resName is null. bundle = "));
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LoadersLua, SyncLoaderArgumentErrorsAreLuaErrors) {
  host::lua::StackGuard guard(lua_.L());
  // A table stands where a path is expected; the message must name the function so that a script
  // writer can find the call.
  std::string e = RunError("SyncResLoader.LoadTexture({})");
  EXPECT_NE(e.find("SyncResLoader.LoadTexture"), std::string::npos) << e;
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LoadersLua, AsyncTexturesReachTheFunctionOnceInNameOrder) {
  host::lua::StackGuard guard(lua_.L());
  ServeTextureBundle("ui/a.assetpk", "a");
  // The bundle also holds a text asset. The texture is looked up by the bundle's file name, "b",
  // which is also why the next bundle, holding only "other", yields nothing.
  ServeBundle("ui/b.assetpk", {{"b", "texture", "b.png", Png()}, {"x", "text", "x.txt", {'x'}}});
  ServeTextureBundle("ui/c.assetpk", "other");  // no asset named "c": an empty entry
  ASSERT_TRUE(Run(R"(
    calls, got = 0, nil
    AsyncResLoader.AsyncLoadCommTexFromLua({"ui/a.assetpk", "ui/b.assetpk", "ui/c.assetpk"},
      function(textures) calls = calls + 1; got = textures end)
  )"));
  EXPECT_EQ(Global<int>("calls"), 0) << "the bundles load in later frames";
  // Each step first fails the downloads still pending and then runs one frame. Results keep the
  // order of the names asked for, so the third slot stays nil and does not shift the others.
  Step(8);
  ASSERT_TRUE(Run(R"(
    assert(calls == 1, "calls " .. calls)
    assert(got[1].name == "a" and got[2].name == "b" and got[3] == nil)
  )"));
  EXPECT_TRUE(lua_errors_.empty());
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(LoadersLua, AsyncCallbackErrorsAndRefusalsLeaveTheFrameGoing) {
  host::lua::StackGuard guard(lua_.L());
  ServeTextureBundle("ui/a.assetpk", "a");
  // Both forms without a function are refused before any load; a raising callback is reported
  // with its traceback and the frame goes on.
  ASSERT_TRUE(Run(R"(
    AsyncResLoader.AsyncLoadCommTex({"ui/a.assetpk"}, nil)
    AsyncResLoader.AsyncLoadCommTexFromLua({"ui/a.assetpk"}, nil)
    AsyncResLoader.AsyncLoadCommTex({}, function() error("never") end)
    AsyncResLoader.AsyncLoadCommTex({"ui/a.assetpk"}, function(t) error("boom " .. t[1].name) end)
  )"));
  EXPECT_TRUE(Logged("Error callback is null"));
  Step(8);
  // Exactly one error in the sink means that the last callback ran once and that the empty list's
  // function, which would raise "never", was not called.
  ASSERT_EQ(lua_errors_.size(), 1u);
  EXPECT_NE(lua_errors_[0].find("boom a"), std::string::npos) << lua_errors_[0];
  EXPECT_EQ(guard.Delta(), 0);
}

// The function is held by its batch: released after its call, and also when the batch fails
// (a missing bundle) and no callback runs, once the batch manager recycles the batch.
TEST_F(LoadersLua, AsyncFunctionIsReleasedWithItsBatch) {
  host::lua::StackGuard guard(lua_.L());
  ServeTextureBundle("ui/a.assetpk", "a");
  // A table with weak keys does not keep its functions alive. Both are locals of this chunk, so
  // once it ends only the loader's batches can still hold them.
  ASSERT_TRUE(Run(R"(
    held = setmetatable({}, {__mode = "k"})
    ran = {}
    local ok = function(t) ran.ok = true end
    local failing = function(t) ran.failing = true end
    held[ok] = true
    held[failing] = true
    AsyncResLoader.AsyncLoadCommTexFromLua({"ui/a.assetpk"}, ok)
    AsyncResLoader.AsyncLoadCommTexFromLua({"ui/missing.assetpk"}, failing)
  )"));
  // Gives both batches time to end and be recycled. The missing bundle's download is answered with
  // a failure at the start of a step, without which its batch would go on waiting.
  Step(12);
  // Two full collections, so that a function let go only by a finalizer in the first is gone after
  // the second. An entry left in held then means that something still refers to the callback.
  ASSERT_TRUE(Run(R"(
    assert(ran.ok and not ran.failing)
    collectgarbage("collect")
    collectgarbage("collect")
    assert(next(held) == nil, "a callback is still referenced")
  )"));
  EXPECT_EQ(guard.Delta(), 0);
}

}  // namespace
}  // namespace orv::test
