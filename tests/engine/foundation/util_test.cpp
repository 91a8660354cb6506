/*
 * Checks Util's path functions, call chains and look-up helpers, along with services around them:
 * bundle and picture loading, download URLs, script packages and routines. UtilTest points the
 * roots at a temporary directory before each of its tests, and UtilControls builds a small scene
 * tree for finding components. Much of the tested code keeps static state, so tests clear slots,
 * switches and singletons that would affect others. Refusals and failures are checked by their
 * result and often by the log lines an observer collects.
 */
#include "engine/foundation/util.h"

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/core/key_settings.h"
#include "engine/core/lua_loader.h"
#include "engine/foundation/common_proxy.h"
#include "engine/foundation/ui_helper.h"
#include "engine/log/q_log.h"
#include "engine/lua_api/script_util.h"
#include "engine/platform/plinth3d_helper.h"
#include "engine/resources/sync_res_loader.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/files/app_paths.h"
#include "host/image/image_codec.h"
#include "host/loop/host.h"
#include "host/loop/routine.h"
#include "host/scene/component_registry.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Collects log lines for as long as it lives. The observer captures this, so it has to be removed
// in the destructor, and an instance must not be copied: both copies would remove the same id.
struct LogCapture {
  LogCapture() {
    id = QLog::AddObserver([this](int, std::string_view t) { lines.emplace_back(t); });
  }
  ~LogCapture() { QLog::RemoveObserver(id); }
  int id;
  std::vector<std::string> lines;
};

class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
  }
  // Spelled out from the directory and not read back from Util, so that the expected paths stay
  // independent of the code under test.
  std::string W() const { return dir_.str() + "/persistent"; }
  std::string S() const { return dir_.str() + "/streaming"; }
  test::TempDir dir_;
};

TEST_F(UtilTest, ImagesFromPackagedBundlesAndLoadingPictures) {
  // Width and height differ so that a mix-up shows; each of the 3 * 2 pixels takes four bytes.
  host::image::Image image{3, 2, std::vector<uint8_t>(3 * 2 * 4, 200)};
  const std::string png = host::image::EncodePng(image);
  // The sprite names its texture by the asset name "pic", which the bundle below also holds.
  const std::string sprite = R"({"texture": "pic", "rect": [0, 0, 3, 2], "pivot": [0.5, 0.5]})";
  std::string error;
  std::filesystem::create_directories(S() + "/platform");
  ASSERT_TRUE(host::WriteBundle(S() + "/platform/images.assetpk",
                                {{"pic", "texture", "pic.png", {png.begin(), png.end()}},
                                 {"icon", "sprite", "icon.json", {sprite.begin(), sprite.end()}}},
                                &error))
      << error;
  // Bundle bytes are read through this static slot; ClearSlots at the end of the test empties it
  // again.
  CommonProxy::readBytesFromAssetsFun = &Plinth3DHelper::readBytesFromAssets;
  // The count is compared with its earlier value and not with 0, so bundles that are already alive
  // do not disturb the check.
  const int bundles_before = host::AssetBundle::liveBundleCount();
  EXPECT_TRUE(ScriptUtil::GetPlatformBundleSprite("/platform/images.assetpk", "icon"));
  auto texture = ScriptUtil::GetPlatformBundleTexture("/platform/images.assetpk", "pic");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_TRUE(ScriptUtil::GetEngineBundleTexture("/platform/images.assetpk", "pic"));
  EXPECT_EQ(host::AssetBundle::liveBundleCount(), bundles_before);  // each bundle unloaded

  LogCapture log;
  struct Case {
    const char* path;
    const char* key;
    bool sprite;
    const char* warning;
  };
  // In the first row "pic" is in the bundle, but as a texture: the look-up goes by type as well as
  // by name. In the second row the bundle itself is missing.
  const Case cases[] = {
      {"/platform/images.assetpk", "pic", true,
       "Load Sprite error:no such asset  [path:/platform/images.assetpk key:pic ]"},
      {"/platform/none.assetpk", "pic", false,
       "Load Texture error:no packaged file  [path:/platform/none.assetpk key:pic ]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    log.lines.clear();
    // The casts give both branches of the conditional the same type, which pointers to a sprite
    // and to a texture do not share.
    EXPECT_FALSE(c.sprite ? static_cast<bool>(ScriptUtil::GetPlatformBundleSprite(c.path, c.key))
                          : static_cast<bool>(ScriptUtil::GetPlatformBundleTexture(c.path, c.key)));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), c.warning);
  }

  // Loading pictures: the writable copy first; missing bytes are a warning and none.
  dir_.Write("persistent/platform/loading/logo.png", png);
  // The picture was written under the persistent root only, so finding it shows that this root is
  // searched.
  auto logo = SyncResLoader::LoadSprite("logo.png");
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->height(), 2);
  log.lines.clear();
  EXPECT_FALSE(SyncResLoader::LoadSprite("none.png"));
  EXPECT_EQ(log.lines.back(), "Load Sprite Failed. filePath = /platform/loading/none.png");
  CommonProxy::ClearSlots();
}

TEST_F(UtilTest, InitpathTakesTheHostRoots) {
  EXPECT_EQ(Util::m_persistent_data_path(), W());
  EXPECT_EQ(Util::m_streaming_assets_path(), S());
  EXPECT_EQ(Util::m_data_path(), dir_.str() + "/data");
  // This root is the data path with "!assets" put directly after it.
  EXPECT_EQ(Util::m_android_loadfromfile_path(), dir_.str() + "/data!assets");
  EXPECT_EQ(CommonProxy::m_data_path, dir_.str() + "/data");
  EXPECT_TRUE(Util::RootsFixed());
}

TEST_F(UtilTest, PathTable) {
  struct Case {
    const char* url;
    std::string writable, readonly, down_writable;
  };
  // The rows fit one rule: a slash is put in front, then each pair of slashes becomes one in a
  // single pass. So "///a" turns into "////a" and then "//a". The writable path adds one more
  // slash between the root and the result. Dot segments such as "x/./y.txt" are kept as they are.
  const Case cases[] = {
      {"a/b", W() + "//a/b", S() + "/a/b", "file:///" + W() + "//a/b"},
      {"", W() + "//", S() + "/", "file:///" + W() + "//"},
      {"/a/b", W() + "//a/b", S() + "/a/b", "file:///" + W() + "//a/b"},
      {"a//b", W() + "//a/b", S() + "/a/b", "file:///" + W() + "//a/b"},
      {"///a", W() + "///a", S() + "//a", "file:///" + W() + "///a"},
      {"x/./y.txt", W() + "//x/./y.txt", S() + "/x/./y.txt", "file:///" + W() + "//x/./y.txt"},
      {"a..b/c", W() + "//a..b/c", S() + "/a..b/c", "file:///" + W() + "//a..b/c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Util::GetWritablePath(c.url), c.writable);
    EXPECT_EQ(Util::GetReadOnlyPath(c.url), c.readonly);
    EXPECT_EQ(Util::GetReadOnlyPathForLoadFromFile(c.url), c.readonly);
    EXPECT_EQ(Util::GetDownWritablePath(c.url), c.down_writable);
    EXPECT_EQ(Util::GetDownReadOnlyPath(c.url), c.readonly);
  }
  EXPECT_EQ(Util::GetCachePath("c.txt"), dir_.str() + "/cache/c.txt");
  EXPECT_EQ(Util::GetStreamAssetPath(), S());
  EXPECT_EQ(Util::GetPersistentDataPath(), W());
}

TEST_F(UtilTest, ReadablePrefersTheWritableCopy) {
  dir_.Write("streaming/both.txt", "p");
  dir_.Write("persistent/both.txt", "w");
  dir_.Write("streaming/pack_only.txt", "p");
  dir_.Write("persistent/write_only.txt", "w");
  struct Case {
    const char* url;
    std::string readable, down_stream;
  };
  // "nowhere.txt" exists in neither root and still gets its read-only path, so a returned path is
  // no proof that the file exists.
  const Case cases[] = {
      {"both.txt", W() + "//both.txt", "file:///" + W() + "//both.txt"},
      {"pack_only.txt", S() + "/pack_only.txt", S() + "/pack_only.txt"},
      {"write_only.txt", W() + "//write_only.txt", "file:///" + W() + "//write_only.txt"},
      {"nowhere.txt", S() + "/nowhere.txt", S() + "/nowhere.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Util::GetReadablePath(c.url), c.readable);
    EXPECT_EQ(Util::GetReadablePathForLoadFromFile(c.url), c.readable);
    EXPECT_EQ(Util::GetDownStreamPath(c.url), c.down_stream);
  }
}

TEST_F(UtilTest, OutsidePathsThatEscapeAreRefused) {
  // Covers ".." as a whole segment, a backslash, and a scheme or drive letter in front. "a/.." is
  // refused although it would resolve to the root itself.
  const char* refused[] = {
      "../etc/passwd",    "a/../../b",  "a/..",           "..", "a\\b", "http://evil/x",
      "file:/etc/passwd", "C:/windows", "a/b/../../../c",
  };
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    LogCapture log;
    EXPECT_EQ(Util::GetWritablePath(url), "");
    EXPECT_EQ(Util::GetReadablePath(url), "");
    EXPECT_EQ(Util::GetDownWritablePath(url), "");
    EXPECT_EQ(Util::GetReadOnlyPath(url), "");
    EXPECT_FALSE(log.lines.empty());
  }
  // The length is given because a plain C string would end at the zero byte and only "a" would be
  // tested.
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(Util::GetWritablePath(with_nul), "");
  // Look-alikes that stay inside the root keep working.
  for (const char* ok : {"..a/b", "a/b..", "a/.../b", "a.b/c:d"}) {
    SCOPED_TRACE(ok);
    // The dots here are part of longer names, and the colon comes after a slash, so it cannot end
    // a scheme or a drive letter.
    EXPECT_NE(Util::GetWritablePath(ok), "");
  }
  EXPECT_NE(Util::GetWritablePath("dir/x:y"), "");
}

TEST_F(UtilTest, RootsAreFixedAfterInitpath) {
  LogCapture log;
  EXPECT_FALSE(Util::set_m_persistent_data_path("/tmp/elsewhere"));
  EXPECT_FALSE(Util::set_m_streaming_assets_path("/tmp/elsewhere"));
  EXPECT_EQ(Util::m_persistent_data_path(), W());
  // One line for each refused setter.
  EXPECT_EQ(log.lines.size(), 2u);
  // A snapshot taken by a worker stays whole while the roots are replaced.
  auto before = Util::Roots();
  // Goes through although the setters refuse. The second entry is the persistent root, as the path
  // "/w//x" below shows.
  Util::ReplaceRoots({"/d", "/w", "/s", "/d!assets", "/c"});
  EXPECT_EQ(before->persistent_data_path, W());
  EXPECT_EQ(Util::GetWritablePath("x"), "/w//x");
}

TEST_F(UtilTest, WritablePathIsSafeFromWorkerThreads) {
  std::vector<std::thread> workers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // "//a/b" adds five characters to the root. The roots are replaced by equal values
        // meanwhile, so another length would mean that a worker saw a root that was not whole.
        if (Util::GetWritablePath("a/b").size() != W().size() + 5) ++wrong;
      }
    });
  }
  for (int i = 0; i < 200; ++i) Util::ReplaceRoots(*Util::Roots());
  // The workers must have ended before wrong is read, and a std::thread destroyed without a join
  // would end the program.
  for (auto& w : workers) w.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(UtilTest, DownloadUrlTable) {
  ClientInfo::resRoot = "http://r";
  ClientInfo::resRootBak = "http://bak";
  ClientInfo::remoteResVersion = 7;
  struct Case {
    const char* url;
    int version;
    bool bak, rewrite;
    const char* expected;
  };
  // The version in the result is the remote 7 in each row, whatever the row passes, and the third
  // column picks the backup root. The rewrite puts a folder with the version after the root.
  // Slashes stay, while other reserved characters are escaped byte by byte: the three UTF-8 bytes
  // E4 B8 AD become %E4%B8%AD.
  const Case cases[] = {
      {"x.txt", 3, false, false, "http://r//x.txt?v=7"},
      {"x.txt", 99, true, false, "http://bak//x.txt?v=7"},
      {"/a/b.ab", 0, false, true, "http://r/mobileclient_version_7//a/b.ab?v=7"},
      {"a b/c#d.txt", 0, false, false, "http://r//a%20b/c%23d.txt?v=7"},
      {"ui/\xE4\xB8\xAD.png", 0, false, false, "http://r//ui/%E4%B8%AD.png?v=7"},
      {"q?x=1&y", 0, false, false, "http://r//q%3Fx%3D1%26y?v=7"},
      {"Aa0-._~", 0, false, false, "http://r//Aa0-._~?v=7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ClientInfo::bOpenUrlRewrite = c.rewrite;
    EXPECT_EQ(ClientInfo::GetHTTPDownloadPath(c.url, c.version, c.bak), c.expected);
  }
  // The switch is static and would change the URLs of later tests.
  ClientInfo::bOpenUrlRewrite = false;
}

TEST_F(UtilTest, AssetPathUsesThePlatformName) {
  // Cleared so that a platform name left by another test cannot decide the result.
  CommonProxy::m_Platform.clear();
  EXPECT_EQ(Util::GetAssetPath("ui/main.ab"), "/assetbundle/android/ui/main.ab");
}

TEST(UtilStatic, Helpers) {
  EXPECT_TRUE(Util::IsFunExist("SetRainArg"));
  EXPECT_TRUE(Util::IsFunExist("test"));
  // The look-up is case-sensitive.
  EXPECT_FALSE(Util::IsFunExist("setrainarg"));
  struct Case {
    float ax, ay, bx, by, deg;
  };
  // The angle is measured from the positive x axis and has no sign, so straight up and straight
  // down both give 90. Two equal points have no direction, and the result for them is 90 as well.
  const Case cases[] = {
      {0, 0, 1, 0, 0},    {0, 0, 0, -1, 90}, {0, 0, 0, 1, 90},
      {0, 0, -1, 0, 180}, {2, 2, 2, 2, 90},  {0, 0, 1, 1, 45},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Util::GetRotFromSeg({c.ax, c.ay}, {c.bx, c.by}), c.deg, 1e-3);
  LogCapture log;
  // Without a script path the call gives an empty string and one log line.
  Util::m_lua_script_path.clear();
  EXPECT_EQ(Util::GetLuaScriptPath(), "");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "load lua script failed, pls check your lua script path in platform.lua");
  EXPECT_FALSE(Util::StackTrace().empty());
}

TEST(UtilStatic, DebugUILogMirrorsIntoCommonProxy) {
  Util::set_debugUILog(true);
  EXPECT_TRUE(CommonProxy::debugUILog);
  Util::set_debugUILog(false);
  EXPECT_FALSE(CommonProxy::debugUILog);
}

}  // namespace
}  // namespace orv

namespace orv {

// Real frames with names of their own (external linkage: the executable exports them, as the
// runner does). The empty asm keeps each call from becoming a jump that drops its frame.
[[gnu::noinline]] std::string ChainInnerFrame() {
  std::string chain = Util::GetStackTraceModelName();
  asm volatile("" ::: "memory");
  return chain;
}
[[gnu::noinline]] std::string ChainOuterFrame() {
  std::string chain = ChainInnerFrame();
  asm volatile("" ::: "memory");
  return chain;
}

namespace {

// The look-up found no names in an executable that exports no symbols; the chain names the
// running program's own frames, from the outermost to the caller.
TEST(UtilStatic, CallChainNamesTheRunningFrames) {
  const std::string chain = ChainOuterFrame();
  const std::string tail = "ChainOuterFrame()->ChainInnerFrame()";
  // Must hold before the substr below: with a shorter chain the unsigned subtraction would wrap
  // round and substr would throw.
  ASSERT_GE(chain.size(), tail.size()) << chain;
  // Only the end is compared, because the frames of main and of the test framework come before it.
  EXPECT_EQ(chain.substr(chain.size() - tail.size()), tail) << chain;
}

TEST(UtilStatic, MethodNamesLoseScopeTemplatesAndParameters) {
  // The name wanted is the last one outside template brackets and parameters. In the Thunk row
  // this means passing over "orv::F" and the "(*)()" inside the brackets to reach "Call". Return
  // types, a trailing const and ABI tags fall away, and plain C names stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"orv::Util::Foo(int)", "Foo"},
      {"orv::A<int>::Bar(std::vector<int, std::allocator<int> > const&) const", "Bar"},
      {"orv::host::lua::Thunk<&orv::F, std::string (*)()>::Call(lua_State*)", "Call"},
      {"void orv::Each<int>(int)", "Each"},
      {"orv::Name[abi:cxx11]()", "Name"},
      {"main", "main"},
      {"lua_pcall", "lua_pcall"},
  };
  for (const auto& [symbol, name] : cases) EXPECT_EQ(Util::MethodName(symbol), name) << symbol;
}

TEST(UtilStatic, CallChainReadsOutermostFirst) {
  struct Case {
    std::vector<std::string> frames;  // innermost first; [0] is the asking frame
    std::string chain;
  };
  // The asking frame is dropped and each further frame goes in front of the chain, so "Ask",
  // "Inner", "Outer" reads "Outer()->Inner()". A name is skipped when the skip text contains it,
  // which is why "Write" goes as well as "ResponseWrite". An empty name ends the walk, so "Outer"
  // behind it is lost.
  const Case cases[] = {
      {{"Ask", "Inner", "Outer"}, "Outer()->Inner()"},
      {{"Ask", "Inner", "ResponseWrite", "Outer"}, "Outer()->Inner()"},
      {{"Ask", "Inner", "Write", "Outer"}, "Outer()->Inner()"},  // a part of the skip text
      {{"Ask", "Inner", "", "Outer"}, "Inner()"},                // no known offset: stop
      {{"Ask"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chain);
    EXPECT_EQ(Util::CallChain(c.frames), c.chain);
  }
}

// Two empty types, so that the registry can map two names to components that cannot be taken for
// each other.
struct LabelComp : host::Component {};
struct ButtonComp : host::Component {};

class UtilControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names given here are the ones the test passes to GetControl as text.
    host::ComponentRegistry::Register<LabelComp>("Label");
    host::ComponentRegistry::Register<ButtonComp>("Button");
    root_ = host::SceneObject::Create("root");
    auto a = host::SceneObject::Create("a");
    auto b = host::SceneObject::Create("b");
    a->transform()->SetParent(root_->transform());
    // b lies two levels below the root and is asked for by its bare name, so the search has to go
    // deeper than direct children.
    b->transform()->SetParent(a->transform());
    b->SetActive(false);  // inactive children are found too
    label_ = a->AddComponent<LabelComp>();
    button_ = b->AddComponent<ButtonComp>();
    UIHelper::log = [this](std::string_view text, const LogArgs& args) {
      std::string line(text);
      for (const auto& arg : args) line += "|" + arg.ToString();
      logged_.push_back(line);
    };
  }
  // The log delegate captures the fixture and must be gone before it is destroyed. The registry is
  // static, so its two names are removed as well.
  void TearDown() override {
    UIHelper::ResetDelegates();
    host::Host::Reset();
    host::ComponentRegistry::Clear();
  }
  std::shared_ptr<host::SceneObject> root_;
  std::shared_ptr<LabelComp> label_;
  std::shared_ptr<ButtonComp> button_;
  std::vector<std::string> logged_;
};

TEST_F(UtilControls, GetControlCollectsOrEmptiesAtTheFirstMiss) {
  using Comps = std::vector<std::shared_ptr<host::Component>>;
  struct Case {
    std::vector<std::string> args;
    Comps found;
    std::string logged;
  };
  // The arguments are pairs of object name and component name. A miss throws away what was already
  // found: the third row finds the Label on "a" and still returns nothing, because "zz" does not
  // exist. The log text arrives with its placeholders and the arguments after it.
  const Case cases[] = {
      {{"a", "Label", "b", "Button"}, Comps{label_, button_}, ""},
      {{}, Comps{}, ""},
      {{"a", "Label", "zz", "Button"}, Comps{}, "Can't find Obj:{0}|zz"},
      {{"a", "Button"}, Comps{}, "Can't find {0} int {1}|Button|a"},
      {{"a", "Label", "b"}, Comps{}, ""},  // odd count: a caller error, logged by the engine
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    logged_.clear();
    EXPECT_EQ(Util::GetControl(root_, c.args), c.found);
    EXPECT_EQ(logged_.empty() ? "" : logged_.front(), c.logged);
  }
  // A null root gives an empty list, just like a miss.
  EXPECT_TRUE(Util::GetControl(nullptr, {"a", "Label"}).empty());
}

TEST(UtilStatic, LuaPathAnswersOnlyScriptsThePackagesHold) {
  // The loader is a singleton, so packages and a reader from another test are dropped first, and
  // its own are dropped at the end.
  LuaLoader::DestroyInstance();
  auto& loader = LuaLoader::Instance();
  // Answers each path with a valid package, but only the one ending in "/config.pak" holds
  // scripts. The empty ones load too and count towards the 5 below, which is a count of packages
  // and not of scripts.
  loader.SetPakReader([](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> scripts;
    if (path.ends_with("/config.pak")) {
      scripts.push_back({"lua_source/main.lua", {'x', '=', '1'}});
      scripts.push_back({"lua_source/ui/panel.lua", {'y', '=', '2'}});
    }
    return LuaLoader::BuildPak(scripts, KeySettings::ScriptPakKey());
  });
  ASSERT_TRUE(loader.LoadPak());
  struct Case {
    const char* name;
    const char* path;
  };
  // A name gets "lua_source/" in front and ".lua" at the end unless it has that already. A script
  // that no package holds gives an empty string and not a path made up from its name.
  const Case cases[] = {{"main", "lua_source/main.lua"},
                        {"main.lua", "lua_source/main.lua"},
                        {"ui/panel", "lua_source/ui/panel.lua"},
                        {"absent", ""},
                        {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LuaLoader::LuaPath(c.name), c.path);
  }
  EXPECT_EQ(loader.GetLuaPakCount(), 5);
  ScriptUtil::ClearLuaPak();
  EXPECT_EQ(loader.GetLuaPakCount(), 0);
  LuaLoader::DestroyInstance();
}

TEST(UtilStatic, RoutinesStartOnlyThroughTheDriver) {
  CommonProxy::ClearSlots();
  // The flag comes in as a parameter because a coroutine keeps copies of its parameters. A capture
  // would live in the closure, which may be gone by the time the body runs.
  auto run = [](bool* ran) -> host::Routine {
    *ran = true;
    co_return;
  };
  bool ran = false;
  EXPECT_FALSE(Util::StartYieldletFunc(run(&ran)).running());
  // Also shows that calling run only creates the routine and does not enter its body.
  EXPECT_FALSE(ran);
  CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
    return host::RoutineScheduler::Start(nullptr, std::move(r));
  };
  Util::StartYieldletFunc(run(&ran));
  // No frame is stepped in between, so Start has to run the body at once, up to its first
  // suspension or its end.
  EXPECT_TRUE(ran);
  CommonProxy::ClearSlots();
  host::Host::Reset();
}

}  // namespace
}  // namespace orv
