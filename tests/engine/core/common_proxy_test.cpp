/*
 * Exercises the static forwarders of CommonProxy, which pass calls on to assignable function
 * slots, together with its path, diagonal, logging and MD5 helpers. A test fills slots with
 * lambdas that record their arguments or answer distinctive values, calls the forwarders, and
 * compares what was recorded or returned. Slots are process-wide state, so the fixture empties
 * them around each of its tests. The routine tests also reset the host and, where needed, route
 * the start and stop slots to the host's scheduler. The MD5 tests touch no slot and run without a
 * fixture.
 */
#include "engine/foundation/common_proxy.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/client_info.h"
#include "engine/log/q_log.h"
#include "host/loop/host.h"
#include "host/loop/routine.h"
#include "host/scene/scene_object.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

// Collects log text for as long as it is in scope. The observer holds a pointer to this object, so
// it must stay where it was built: a copy or move would leave the observer writing to the old one,
// and both destructors would remove the same id.
struct LogCapture {
  LogCapture() {
    // The view is copied into an owned string so the text stays readable after the callback
    // returns; the level is dropped.
    id = QLog::AddObserver([this](int level, std::string_view t) { lines.emplace_back(t); });
  }
  ~LogCapture() { QLog::RemoveObserver(id); }
  int id;
  std::vector<std::string> lines;
};

// Tests that assign slots derive from this fixture, because a lambda left in a static slot would
// otherwise be reached by whichever test runs next.
class CommonProxyTest : public ::testing::Test {
 protected:
  void SetUp() override { CommonProxy::ClearSlots(); }
  // Many slots capture locals of the test body by reference. Those locals are gone once the body
  // returns, so the slots have to be emptied before anything else calls through them.
  void TearDown() override { CommonProxy::ClearSlots(); }
};

// Fills every forwarder's slot with a recorder: no-result slots note their name and arguments,
// result slots answer a value of their own, so a forwarder wired to the wrong slot shows.
void FillRecordingSlots(std::vector<std::string>& calls) {
  // The recorders keep a reference to the caller's vector, which must outlive every call made
  // through these slots.
  CommonProxy::GCCollectFun = [&] { calls.push_back("GCCollect"); };
  CommonProxy::UnloadUnusedAssetsFun = [&](int w) {
    calls.push_back("UnloadUnusedAssets " + std::to_string(w));
  };
  CommonProxy::SetGCWeightThresholdFun = [&](int t) {
    calls.push_back("SetGCWeightThreshold " + std::to_string(t));
  };
  CommonProxy::DoUnloadUnusedAssetsFun = [&](bool b) {
    calls.push_back(std::string("DoUnloadUnusedAssets ") + (b ? "true" : "false"));
  };
  CommonProxy::ResetFun = [&] { calls.push_back("Reset"); };
  CommonProxy::ClearLuaPakFun = [&] { calls.push_back("ClearLuaPak"); };
  CommonProxy::SetIsFullPackageFun = [&](bool b) {
    calls.push_back(std::string("SetIsFullPackage ") + (b ? "true" : "false"));
  };
  // Needs at least two paths, since at() throws on a shorter list. The completion callback is only
  // tested for presence and is not run.
  CommonProxy::AddBatchDownloadFun = [&](const std::vector<std::string>& list, int size,
                                         CommonProxy::DownloadAllComplete done, FileType type) {
    calls.push_back("AddBatchDownload " + list.at(0) + "," + list.at(1) + " " +
                    std::to_string(size) + " " + std::to_string(static_cast<int>(type)) +
                    (done ? " with callback" : ""));
  };
  CommonProxy::SetHttpCallBackFun = [&](const host::lua::FunctionRef&) {
    calls.push_back("SetHttpCallBack");
  };
  CommonProxy::StopYieldletFuncFun = [&](const host::RoutineHandle&) {
    calls.push_back("StopYieldletFunc");
  };
  // From here on the slots answer values that differ from the neutral ones an empty slot gives (6
  // rather than 1 core, true rather than false), so a forwarder that fell back to its default
  // could not pass by chance.
  CommonProxy::getNumberOfCPUCoresFun = [] { return 6; };
  CommonProxy::getCPUMaxFreqKHzFun = [] { return 1800000; };
  CommonProxy::IsIos512MFun = [] { return true; };
  // The prefix identifies the slot and the rest echoes the argument, so one comparison proves both
  // the wiring and the hand-over of the path.
  CommonProxy::GetWritablePathFun = [](const std::string& u) { return "writable:" + u; };
  CommonProxy::GetReadOnlyPathFun = [](const std::string& u) { return "readonly:" + u; };
  CommonProxy::GetReadablePathFun = [](const std::string& u) { return "readable:" + u; };
  CommonProxy::GetDownStreamPathFun = [](const std::string& u) { return "downstream:" + u; };
  CommonProxy::GetAssetPathFun = [](const std::string& u) { return "asset:" + u; };
  // The first byte names the slot and the second is the first character of the path: "p" gives
  // {'v', 'p'}, while the assets slot below would give {'a', 'p'}.
  CommonProxy::ReadFileWithVersionFun = [](const std::string& p) {
    return std::optional<CommonProxy::Bytes>(CommonProxy::Bytes{'v', static_cast<uint8_t>(p[0])});
  };
  CommonProxy::readBytesFromAssetsFun = [](const std::string& p) {
    return std::optional<CommonProxy::Bytes>(CommonProxy::Bytes{'a', static_cast<uint8_t>(p[0])});
  };
  // The float answers here and below are exact in binary, which is why the test can compare them
  // with EXPECT_EQ instead of a tolerance.
  CommonProxy::GetMemoryVailFun = [] { return 1.5f; };
  CommonProxy::GetUsedMemoryFun = [] { return 300; };
  CommonProxy::getDeviceModelFun = [] { return std::string("Model X"); };
  CommonProxy::GetLuaPakCountFun = [] { return 5; };
  CommonProxy::getNativeHeapAllocateSizeFun = [] { return 2.5f; };
  CommonProxy::GetTotalDownSizeFun = [] { return 10.0f; };
  CommonProxy::GetShowDownSizeFun = [] { return 4.0f; };
  CommonProxy::GetShowDownSpeedFun = [] { return 0.25f; };
}

// Calls every no-result forwarder once, in a fixed order.
void CallEveryNoResultForwarder() {
  // The order and arguments are mirrored in the expected list of
  // EveryForwarderReachesItsOwnSlotWithItsArguments, so both must change together.
  CommonProxy::DoGCCollect();
  CommonProxy::UnloadUnusedAssets(3);
  CommonProxy::SetGCWeightThreshold(4);
  CommonProxy::DoUnloadUnusedAssets(true);
  CommonProxy::Reset();
  CommonProxy::ClearLuaPak();
  CommonProxy::SetIsFullPackage(false);
  CommonProxy::AddBatchDownload(std::vector<std::string>{"/a", "/b"}, 77,
                                [](DownloadResult, const std::vector<std::string>&) {},
                                static_cast<FileType>(1));  // a zip list
  // Default-built arguments are enough for these two, because the recorders note only that the
  // call arrived.
  CommonProxy::SetHttpCallBack(host::lua::FunctionRef());
  CommonProxy::StopYieldletFunc(host::RoutineHandle());
}

TEST_F(CommonProxyTest, EveryForwarderReachesItsOwnSlotWithItsArguments) {
  std::vector<std::string> calls;
  FillRecordingSlots(calls);
  CallEveryNoResultForwarder();
  // A single vector comparison checks count, order and arguments. For the batch download, the
  // paths "/a" and "/b", size 77, type 1 and a non-empty callback become "AddBatchDownload /a,/b
  // 77 1 with callback".
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "GCCollect", "UnloadUnusedAssets 3", "SetGCWeightThreshold 4",
                       "DoUnloadUnusedAssets true", "Reset", "ClearLuaPak",
                       "SetIsFullPackage false", "AddBatchDownload /a,/b 77 1 with callback",
                       "SetHttpCallBack", "StopYieldletFunc"}));

  EXPECT_EQ(CommonProxy::getNumberOfCPUCores(), 6);
  EXPECT_EQ(CommonProxy::getCPUMaxFreqKHz(), 1800000);
  EXPECT_TRUE(CommonProxy::IsIos512M());
  EXPECT_EQ(CommonProxy::GetWritablePath("u"), "writable:u");
  EXPECT_EQ(CommonProxy::GetReadOnlyPath("u"), "readonly:u");
  EXPECT_EQ(CommonProxy::GetReadablePath("u"), "readable:u");
  EXPECT_EQ(CommonProxy::GetDownStreamPath("u"), "downstream:u");
  EXPECT_EQ(CommonProxy::GetAssetPath("u"), "asset:u");
  EXPECT_EQ(CommonProxy::ReadFileWithVersion("p"), (CommonProxy::Bytes{'v', 'p'}));
  EXPECT_EQ(CommonProxy::readBytesFromAssets("q"), (CommonProxy::Bytes{'a', 'q'}));
  EXPECT_EQ(CommonProxy::memory_vail(), 1.5f);
  EXPECT_EQ(CommonProxy::GetUsedMemory(), 300);
  EXPECT_EQ(CommonProxy::getDeviceModel(), "Model X");
  EXPECT_EQ(CommonProxy::GetLuaPakCount(), 5);
  EXPECT_EQ(CommonProxy::getNativeHeapAllocateSize(), 2.5f);
  EXPECT_EQ(CommonProxy::TotalDownSize(), 10.0f);
  EXPECT_EQ(CommonProxy::ShowDownSize(), 4.0f);
  EXPECT_EQ(CommonProxy::ShowDownSpeed(), 0.25f);
}

// After ClearSlots nothing of the filled slots is reached: the forwarders answer the neutral
// values, silently.
TEST_F(CommonProxyTest, ClearedSlotsAnswerNeutralValuesSilently) {
  // The slots are filled first so that the clear has something to remove; any recorder that
  // survived it would leave a line in calls.
  std::vector<std::string> calls;
  FillRecordingSlots(calls);
  // FillRecordingSlots does not set this slot or GetChild, so both are filled here to be covered
  // by the clear as well.
  CommonProxy::ReadLoadingModuleStringFun = [&](const std::string&, std::string& s) {
    calls.push_back("ReadLoadingModuleString");
  };
  CommonProxy::GetChildFun = [&](const std::shared_ptr<host::SceneObject>&, const std::string&,
                                 bool) {
    calls.push_back("GetChild");
    return std::shared_ptr<host::SceneObject>();
  };
  CommonProxy::ClearSlots();
  // Created after the clear, so the lines it holds can only come from the forwarder calls that
  // follow.
  LogCapture log;
  // The forwarder takes this string by reference; with an empty slot the caller's text must come
  // back untouched rather than blanked.
  std::string loading = "kept";
  CommonProxy::ReadLoadingModuleString("k", loading);
  // Each row wraps its check in a predicate, which lets answers of different types (numbers,
  // strings, optionals, pointers) share one table.
  struct Case {
    const char* name;
    std::function<bool()> holds;
  };
  // The neutral answer is not zero everywhere: core count and CPU frequency give 1, while the
  // memory and download figures give 0.
  const Case cases[] = {
      {"getNumberOfCPUCores", [] { return CommonProxy::getNumberOfCPUCores() == 1; }},
      {"getCPUMaxFreqKHz", [] { return CommonProxy::getCPUMaxFreqKHz() == 1; }},
      {"IsIos512M", [] { return !CommonProxy::IsIos512M(); }},
      {"GetWritablePath", [] { return CommonProxy::GetWritablePath("a").empty(); }},
      {"GetReadOnlyPath", [] { return CommonProxy::GetReadOnlyPath("a").empty(); }},
      {"GetReadablePath", [] { return CommonProxy::GetReadablePath("a").empty(); }},
      {"GetDownStreamPath", [] { return CommonProxy::GetDownStreamPath("a").empty(); }},
      {"GetHTTPDownloadPath",
       [] { return CommonProxy::GetHTTPDownloadPath("a", 1, false).empty(); }},
      {"GetAssetPath", [] { return CommonProxy::GetAssetPath("a").empty(); }},
      {"GetFilePathWithVersion", [] { return CommonProxy::GetFilePathWithVersion("a").empty(); }},
      {"ReadFileWithVersion", [] { return !CommonProxy::ReadFileWithVersion("a"); }},
      {"readBytesFromAssets", [] { return !CommonProxy::readBytesFromAssets("a"); }},
      {"memory_vail", [] { return CommonProxy::memory_vail() == 0.0f; }},
      {"GetUsedMemory", [] { return CommonProxy::GetUsedMemory() == 0; }},
      {"getDeviceModel", [] { return CommonProxy::getDeviceModel().empty(); }},
      {"GetLuaPakCount", [] { return CommonProxy::GetLuaPakCount() == 0; }},
      {"getNativeHeapAllocateSize",
       [] { return CommonProxy::getNativeHeapAllocateSize() == 0.0f; }},
      {"TotalDownSize", [] { return CommonProxy::TotalDownSize() == 0.0f; }},
      {"ShowDownSize", [] { return CommonProxy::ShowDownSize() == 0.0f; }},
      {"ShowDownSpeed", [] { return CommonProxy::ShowDownSpeed() == 0.0f; }},
      {"ReadLoadingModuleString", [&] { return loading == "kept"; }},
      {"GetChild", [] { return CommonProxy::GetChild(nullptr, "a", true) == nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.holds());
  }
  // The calls without a result are repeated on empty slots: none may reach an old recorder, and
  // none may log.
  CallEveryNoResultForwarder();
  EXPECT_EQ(calls, std::vector<std::string>{});
  EXPECT_TRUE(log.lines.empty());
}

// Sets the flag on its first step and then waits. The body does not run when the routine is merely
// created, so the flag tells whether a driver started it. The pointed-to bool must outlive the
// routine.
host::Routine Mark(bool* ran) {
  *ran = true;
  // Suspending here keeps the routine alive after its first step; otherwise it would be finished
  // before a test could see a running handle or stop it.
  co_await host::NextFrame();
}

// Leaves one mark on each side of the wait, so a test can tell in which frame the second half ran.
host::Routine MarkAtEndOfFrame(std::vector<std::string>* seen) {
  seen->push_back("before");
  co_await CommonProxy::EndForFrame;
  seen->push_back("end of frame");
}

// Adds a host reset around each test, so a routine left waiting by one test is not resumed by the
// frames of another.
class CommonProxyRoutines : public CommonProxyTest {
 protected:
  void SetUp() override {
    CommonProxyTest::SetUp();
    host::Host::Reset();
  }
  // Undoes SetUp in reverse order: the slots are still filled while the host resets and are
  // emptied afterwards.
  void TearDown() override {
    host::Host::Reset();
    CommonProxyTest::TearDown();
  }
  // Called by the tests that need it rather than by SetUp, because one test checks what happens
  // with no driver. Both slots must use the same scheduler, since the handle returned by Start is
  // the one later given to Stop.
  void InstallDriver() {
    CommonProxy::StartYieldletFuncFun = [](host::Routine r) {
      return host::RoutineScheduler::Start(nullptr, std::move(r));
    };
    CommonProxy::StopYieldletFuncFun = [](const host::RoutineHandle& h) {
      host::RoutineScheduler::Stop(h);
    };
  }
};

TEST_F(CommonProxyRoutines, WithoutADriverNothingStartsAndNoHandleComesBack) {
  bool ran = false;
  host::RoutineHandle h = CommonProxy::StartYieldletFunc(Mark(&ran));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.running());
  // The count covers the whole scheduler, so this relies on the reset in SetUp having left no
  // earlier routine behind.
  EXPECT_EQ(host::RoutineScheduler::count(), 0);
}

TEST_F(CommonProxyRoutines, TheDriverRunsAndStopsRoutines) {
  InstallDriver();
  bool ran = false;
  host::RoutineHandle h = CommonProxy::StartYieldletFunc(Mark(&ran));
  // No frame has run yet: starting a routine executes it at once up to its first wait.
  EXPECT_TRUE(ran);
  EXPECT_TRUE(h.running());
  CommonProxy::StopYieldletFunc(h);
  EXPECT_FALSE(h.running());
}

TEST_F(CommonProxyRoutines, EndForFrameResumesInTheSameFrame) {
  InstallDriver();
  std::vector<std::string> seen;
  CommonProxy::StartYieldletFunc(MarkAtEndOfFrame(&seen));
  EXPECT_EQ(seen, std::vector<std::string>{"before"});
  // Exactly one frame is run. A wait that resumed only in the following frame would still leave
  // just "before" in the list.
  host::Host::Frame(0.02);
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "end of frame"}));
}

TEST_F(CommonProxyTest, SceneObjectSlotsForwardTheirArguments) {
  auto root = host::SceneObject::Create("root");
  std::vector<std::string> calls;
  CommonProxy::SetObjectAndChildrenLayerFun = [&](const std::shared_ptr<host::SceneObject>& o,
                                                  int layer) {
    calls.push_back(o->name() + ":" + std::to_string(layer));
  };
  // Answers the object it was given, so the test can check the returned pointer by identity as
  // well as the arguments.
  CommonProxy::GetChildFun = [&](const std::shared_ptr<host::SceneObject>& o,
                                 const std::string& name, bool self) {
    calls.push_back(o->name() + "/" + name + (self ? "+" : "-"));
    return o;
  };
  CommonProxy::SetObjectAndChildrenLayer(root, 9);
  EXPECT_EQ(CommonProxy::GetChild(root, "x", false), root);
  // "root/x-" reads as object root, child name x, and false for the last argument; true would have
  // ended in "+".
  EXPECT_EQ(calls, (std::vector<std::string>{"root:9", "root/x-"}));
  host::Object::DestroyImmediate(root);
}

TEST_F(CommonProxyTest, FilledSlotsForwardArgumentsAndResults) {
  std::vector<std::string> calls;
  CommonProxy::getNumberOfCPUCoresFun = [] { return 8; };
  // Joins all three arguments, so a swapped or dropped one shows: "x", 7 and true give "x|7|bak".
  CommonProxy::GetHTTPDownloadPathFun = [&](const std::string& u, int v, bool bak) {
    return u + "|" + std::to_string(v) + "|" + (bak ? "bak" : "main");
  };
  CommonProxy::GetFilePathWithVersionFun = [&](const std::string& p) {
    calls.push_back(p);
    return "v:" + p;
  };
  // This slot has no return value and answers through the reference, so the forwarder must pass
  // the caller's own string and not a copy.
  CommonProxy::ReadLoadingModuleStringFun = [](const std::string& k, std::string& s) {
    s = k + "!";
  };
  EXPECT_EQ(CommonProxy::getNumberOfCPUCores(), 8);
  EXPECT_EQ(CommonProxy::GetHTTPDownloadPath("x", 7, true), "x|7|bak");
  EXPECT_EQ(CommonProxy::GetFilePathWithVersion("p"), "v:p");
  // An empty path gives none without reaching the slot.
  EXPECT_EQ(CommonProxy::GetFilePathWithVersion(""), "");
  EXPECT_EQ(calls, std::vector<std::string>{"p"});
  std::string s;
  CommonProxy::ReadLoadingModuleString("k", s);
  EXPECT_EQ(s, "k!");
}

// The slot runs only when the level changes. Starting from 0, the calls 0, 40, 40, 10 reach it
// twice, with 40 and 10. The level must really be 0 on entry, or the first call would be recorded
// too.
TEST_F(CommonProxyTest, ResLevelMirrorsAndIsFullPackage) {
  std::vector<int> set_calls;
  CommonProxy::SetResLevelFun = [&](int v) { set_calls.push_back(v); };
  CommonProxy::SetResLevelValue(0);
  CommonProxy::SetResLevelValue(40);
  CommonProxy::SetResLevelValue(40);  // equal: nothing
  EXPECT_TRUE(CommonProxy::IsFullPackage());
  // No slot is filled for this call, so it has no effect: the answer stays true at level 40 and
  // turns false only when the level drops to 10.
  CommonProxy::SetIsFullPackage(false);
  EXPECT_TRUE(CommonProxy::IsFullPackage());
  CommonProxy::SetResLevelValue(10);
  EXPECT_FALSE(CommonProxy::IsFullPackage());
  EXPECT_EQ(set_calls, (std::vector<int>{40, 10}));
  // The level is static and outlives the test, so it is put back to 0; emptying the slot first
  // keeps that change away from the recorder.
  CommonProxy::SetResLevelFun = nullptr;
  CommonProxy::SetResLevelValue(0);
}

TEST_F(CommonProxyTest, DownloadFlagsRoundTripThroughTheConfigurationOnce) {
  int slot_calls = 0;
  // Stands in for the real wiring, where a change made on the proxy is handed on to the
  // configuration.
  CommonProxy::SetbSceneResDownloadFun = [&](bool v) {
    ++slot_calls;
    ClientInfo::SetbSceneResDownload(v);
  };
  CommonProxy::set_bSceneResDownload(true);
  EXPECT_TRUE(ClientInfo::bSceneResDownload());
  EXPECT_TRUE(CommonProxy::bSceneResDownload());
  ClientInfo::SetbSceneResDownload(false);  // the configuration side writes back
  EXPECT_FALSE(CommonProxy::bSceneResDownload());
  // One call for true and one for false. Each side writes to the other, so an equal value has to
  // end the exchange; otherwise the two setters would keep calling each other.
  EXPECT_EQ(slot_calls, 2);
}

TEST_F(CommonProxyTest, PlatformDefaultsToAndroid) {
  // The platform name is static and may have been set earlier; only an empty one takes the
  // default.
  CommonProxy::m_Platform.clear();
  EXPECT_EQ(CommonProxy::GetPlatForm(), "android");
  EXPECT_EQ(CommonProxy::GetOsType(), "android");
}

// NormalizePath makes sure of a leading slash and turns each pair of slashes into one in a single
// pass: in "a////b" two pairs become two slashes, giving "/a//b", which is not collapsed again.
TEST_F(CommonProxyTest, NormalizeAndStrip) {
  struct Case {
    const char* in;
    const char* normalized;
    const char* stripped;
  };
  // StripFirstSplash removes one leading slash before it collapses pairs. "//a" first becomes
  // "/a", which holds no pair, and stays so; collapsing first would have ended in "a".
  const Case cases[] = {
      {"", "/", ""},           {"a/b", "/a/b", "a/b"},      {"/a/b", "/a/b", "a/b"},
      {"a//b", "/a/b", "a/b"}, {"///a", "//a", "/a"},  // one pass keeps two of three slashes
      {"//a", "/a", "/a"},     {"a////b", "/a//b", "a//b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CommonProxy::NormalizePath(c.in), c.normalized);
    EXPECT_EQ(CommonProxy::StripFirstSplash(c.in), c.stripped);
  }
}

TEST_F(CommonProxyTest, ScreenDiagonal) {
  // The pixel diagonal is divided by the dpi: the root of 300² + 400² is 500, and 500 / 100 gives
  // 5.
  EXPECT_FLOAT_EQ(CommonProxy::ScreenDiagonal(300, 400, 100), 5.0f);
  EXPECT_FLOAT_EQ(CommonProxy::ScreenDiagonal(300, 400, 0), 5.0f);  // 0 dpi divides by 100
  EXPECT_FLOAT_EQ(CommonProxy::ScreenDiagonal(600, 800, 200), 5.0f);
  // Large screens: the integer squares do not overflow.
  EXPECT_NEAR(CommonProxy::ScreenDiagonal(60000, 80000, 1000), 100.0f, 1e-3);
}

TEST_F(CommonProxyTest, Iflog) {
  LogCapture log;
  CommonProxy::Iflog(false, "hidden {0}", MakeLogArgs(1));
  CommonProxy::Iflog(true, "shown {0}", MakeLogArgs(2));
  EXPECT_EQ(log.lines, std::vector<std::string>{"shown 2"});
}

// Sends each input through the buffer, stream and file entry points, which must agree on the
// digest.
TEST(CommonProxyMd5, Rfc1321Vectors) {
  struct Case {
    const char* in;
    const char* md5;
  };
  // MD5 works on 64-byte blocks. The 62-character input fits one block but its padding spills into
  // a second, and the 80-character input fills one block and starts another.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CommonProxy::MD5Buffer(std::string_view(c.in)), c.md5);
    std::istringstream stream(c.in);
    EXPECT_EQ(CommonProxy::MD5Stream(stream), c.md5);
    EXPECT_EQ(CommonProxy::Md5file(dir.Write("f.bin", c.in).string()), c.md5);
  }
}

TEST(CommonProxyMd5, StreamStartsAtItsPosition) {
  std::istringstream stream("xxabc");
  stream.seekg(2);
  // This is the digest of "abc" alone, so the two skipped characters are not hashed and the stream
  // is not rewound.
  EXPECT_EQ(CommonProxy::MD5Stream(stream), "900150983cd24fb0d6963f7d28e17f72");
}

// Compares a file of 3 MiB plus 17 bytes with the system's md5sum command, which must be
// installed. The odd size makes the last read a partial one for any power-of-two buffer above one
// byte.
TEST(CommonProxyMd5, FileMatchesMd5sum) {
  test::TempDir dir;
  std::string content;
  // The bytes repeat every 251 positions, a prime, so blocks of a power-of-two size do not line up
  // with the pattern, and a skipped or repeated block would alter the digest.
  for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i) content += static_cast<char>((i * 131) % 251);
  std::string path = dir.Write("big.bin", content).string();
  FILE* p = ::popen(("md5sum '" + path + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char out[64] = {};
  // md5sum prints the 32 hex digits first and the file name after them, so only the digits are
  // read. If the command cannot run, the read comes up short and the test stops here.
  ASSERT_EQ(std::fread(out, 1, 32, p), 32u);
  ::pclose(p);
  EXPECT_EQ(CommonProxy::Md5file(path), std::string(out, 32));
}

TEST(CommonProxyMd5, MissingFileIsLoggedAndAnswersEmpty) {
  LogCapture log;
  EXPECT_EQ(CommonProxy::Md5file("/nonexistent/dir/file"), "");
  // Must be an ASSERT, since the next line indexes the first entry.
  ASSERT_EQ(log.lines.size(), 1u);
  // rfind with position 0 matches only at the start of the text; the error detail after the prefix
  // is left unchecked.
  EXPECT_EQ(log.lines[0].rfind("md5file() fail, error:", 0), 0u);
}

}  // namespace
}  // namespace orv
