/*
 * Drives the performance recorder with a clock that moves only when a test advances it, so that
 * durations and printed lines can be compared exactly. Start and end calls put microseconds into
 * the record list of a mark; PrintLog turns the marks and the memory figures into text in the
 * performance log, which the tests read back from a temporary folder. Static switches decide
 * whether sections are timed, whether they are printed and whether memory statistics are taken.
 * Further tests cover the lists of live objects, the mesh totals and the Lua binding.
 */
#include "engine/platform/performance_module.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/common_proxy.h"
#include "engine/foundation/util.h"
#include "engine/log/q_log.h"
#include "host/files/app_paths.h"
#include "host/loop/host.h"
#include "host/lua/binder.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/texture.h"
#include "host/scene/scene_object.h"
#include "host/system/process_memory.h"
#include "tests/support/lua_test_state.h"
#include "tests/support/temp_dir.h"

namespace orv {

// Declared by hand for the Lua test at the end, which registers the recorder in its own Lua state.
void BindPerformanceModule(host::lua::Binder& b);

namespace {

// Durations as binary fractions of a second, so the stepped clock's microseconds are exact.
constexpr double kShort = 1.0 / 2048;  // 488.28125 µs
// The two durations lie on either side of the one millisecond limit for logging a section.
// Fractions of a microsecond are cut off, so they are recorded as 488 and 1953.
constexpr double kLong = 1.0 / 512;    // 1953.125 µs

// The recorder on a stepped clock, writing its performance log under a temporary root.
class PerformanceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Host::Reset();
    QLog::Reset();
    PerformanceModule::ResetForTest();
    CommonProxy::ClearSlots();
    // Fixed heap figures make the memory report predictable: 48 MiB in use is 50331648 bytes, the
    // number behind the expected values further down.
    host::ProcessMemory::SetHeap({.reserved = 64 << 20, .used = 48 << 20, .unused = 16 << 20});
    // The root has to be set before Initpath and both before OpenLog, so that the log is opened
    // inside the temporary folder where Lines looks for it.
    host::AppPaths::SetUnder(dir_.str());
    Util::Initpath();
    // The performance log has its agent only while memory statistics are on at the opening.
    PerformanceModule::mem_static_flag = true;
    QLog::OpenLog(5);
    // Off again, so that a test gets memory statistics only when it asks for them.
    PerformanceModule::mem_static_flag = false;
  }
  void TearDown() override {
    QLog::Reset();
    PerformanceModule::ResetForTest();
    CommonProxy::ClearSlots();
    host::ProcessMemory::Reset();
    host::Host::Reset();
  }

  static PerformanceModule& P() { return PerformanceModule::Instance(); }
  static void Advance(double seconds) { host::Host::steppedClock()->Advance(seconds); }

  // The performance log's texts (the agent's line prefix taken off).
  std::vector<std::string> Lines() {
    // The file is read anew at each call and grows during a test, so counts taken from it include
    // the lines of earlier reports in the same test.
    std::vector<std::string> out;
    std::istringstream in(dir_.Read("persistent/game_performance.log"));
    for (std::string l; std::getline(in, l);) {
      const std::string mark = "performance (Info): ";
      const size_t at = l.find(mark);
      // A line without the agent's prefix is kept whole and not dropped.
      out.push_back(at == std::string::npos ? l : l.substr(at + mark.size()));
    }
    return out;
  }
  int CountStarting(const std::string& prefix) {
    int n = 0;
    // rfind with position 0 can only match at the start of the line, so this adds 1 for each line
    // that begins with the prefix.
    for (const auto& l : Lines()) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  // Compares whole lines, so the column padding is part of what the tests check.
  bool Has(const std::string& line) {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }

  test::TempDir dir_;
};

TEST_F(PerformanceModuleTest, NestedStartsMeasureOnceFromTheOutermostStart) {
  PerformanceModule::fame_static_flag = true;
  P().StartMarkTime(7, "outer", 0);
  Advance(kLong);
  P().StartMarkTime(7, "inner name is not taken", 0);
  Advance(kShort);
  P().EndMarkTime(7);
  // The first end only lowers the nesting count from 2 to 1; a duration is recorded when the count
  // comes back to 0.
  EXPECT_TRUE(PerformanceModule::FindMark(7)->interval_record.empty());
  Advance(kShort);
  P().EndMarkTime(7);
  const TimeMarkInfo* info = PerformanceModule::FindMark(7);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->mark_name, "outer");
  // The span runs from the first start to the last end: 1953.125 + 2 x 488.28125 = 2929.6875, cut
  // to 2929. The inner start neither restarts the clock nor changes the name.
  EXPECT_EQ(info->interval_record, (std::vector<uint64_t>{1953 + 976}));
  EXPECT_EQ(info->start_count, 0);
}

// An extra end used to push the nesting count below zero, after which the section was never
// measured again.
TEST_F(PerformanceModuleTest, AnExtraEndDoesNotStopLaterMeasurements) {
  PerformanceModule::fame_static_flag = true;
  P().StartMarkTime(3, "s", 0);
  P().EndMarkTime(3);
  P().EndMarkTime(3);
  P().EndMarkTime(99);  // unknown keys are ignored
  P().StartMarkTime(3, "s", 0);
  Advance(kShort);
  P().EndMarkTime(3);
  // The first pair had no time in between and still records a 0. The second end adds nothing, and
  // the later pair is measured as usual with 488.
  EXPECT_EQ(PerformanceModule::FindMark(3)->interval_record, (std::vector<uint64_t>{0, 488}));
  EXPECT_EQ(PerformanceModule::FindMark(99), nullptr);
}

TEST_F(PerformanceModuleTest, SectionsAreRecordedOnlyWhileTheirSwitchIsOn) {
  P().StartMarkTime(1, "off", 0);
  P().EndMarkTime(1);
  // With the switch off the start does not even create a mark, so the lookup finds null and not an
  // empty record.
  EXPECT_EQ(PerformanceModule::FindMark(1), nullptr);
}

TEST_F(PerformanceModuleTest, OnlySectionsOverAMillisecondAreLogged) {
  PerformanceModule::fame_static_flag = true;
  PerformanceModule::print_performance_log = true;
  struct Case {
    int key;
    double seconds;
    bool logged;
  };
  // Both sections are recorded, but only the second is printed, because 488 us is below the limit
  // and 1953 us is above it.
  const Case cases[] = {{1, kShort, false}, {2, kLong, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    P().StartMarkTime(c.key, "sec" + std::to_string(c.key), 0);
    Advance(c.seconds);
    P().EndMarkTime(c.key);
    EXPECT_EQ(PerformanceModule::FindMark(c.key)->interval_record.size(), 1u);
  }
  EXPECT_EQ(CountStarting("[CPU_frame]"), 1);
  // Frame 0, padded to 20; the name padded to 20; the duration to 10.
  EXPECT_TRUE(Has("[CPU_frame]                   0                 sec2       1953us"));
}

TEST_F(PerformanceModuleTest, LuaSectionsLiveUnderTheirOffsetKey) {
  PerformanceModule::fame_static_flag = true;
  struct Case {
    const char* label;
    void (*end)();
  };
  // Lua keys are moved up by 90000000, so key 5 becomes 90000005 and cannot meet the engine's own
  // key 5. The section can be closed through either entry point, since both end at the same mark.
  const Case cases[] = {
      {"engine key", [] { PerformanceModule::Instance().EndMarkTime(90000005); }},
      {"Lua key", [] { PerformanceModule::Instance().EndLuaMarkTime(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the mark of the previous case, so that the record list holds a single entry again.
    // The switch is set once more after it.
    PerformanceModule::ResetForTest();
    PerformanceModule::fame_static_flag = true;
    P().StartLuaMarkTime(5, "lua five");
    Advance(kShort);
    c.end();
    const TimeMarkInfo* info = PerformanceModule::FindMark(90000005);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->interval_record, (std::vector<uint64_t>{488}));
    EXPECT_EQ(PerformanceModule::FindMark(5), nullptr);
  }
}

TEST_F(PerformanceModuleTest, ASummedSpanAddsItsDurationsIntoOne) {
  PerformanceModule::fame_static_flag = true;
  // This call opens a start of its own. Left open, it would make the starts in the loop nested
  // ones, and their ends would not record separate durations.
  P().BeginForRecord(4, "loop", 0);
  P().EndMarkTime(4);  // closes the start that BeginForRecord made
  for (int i = 0; i < 3; ++i) {
    P().StartMarkTime(4, "loop", 0);
    Advance(kShort);
    P().EndMarkTime(4);
  }
  P().EndForRecord(4);
  // Three passes of 488 us leave one entry of 3 x 488 = 1464, so a section entered many times in a
  // frame counts as one duration.
  EXPECT_EQ(PerformanceModule::FindMark(4)->interval_record, (std::vector<uint64_t>{1464}));
}

// Two aggregations of one section, then a report: the exact summary line.
TEST_F(PerformanceModuleTest, AReportSummarisesEachSection) {
  PerformanceModule::fame_static_flag = true;
  // Needed for the records to be aggregated; the next test shows the same report without it.
  PerformanceModule::mem_static_flag = true;
  // Runs the script section the given number of times, each run lasting the given number of
  // seconds.
  auto run = [](int times, double seconds) {
    for (int i = 0; i < times; ++i) {
      PerformanceModule::Instance().StartMarkTime(TMT_SCRIPT, "script", 0);
      Advance(seconds);
      PerformanceModule::Instance().EndMarkTime(TMT_SCRIPT);
    }
  };
  run(3, kShort);      // 488 x 3
  P().PrintLog(true);  // aggregates, then reports the one record
  run(1, kLong);       // 1953
  P().PrintLog(true);
  const std::string first =
      "[CPU]               script   call_ave       0us    frame_ave       0us     "
      "frame_max_time       0us     call_max_time       0us";
  // The first report aggregates after its section lines: the records reach the second one.
  EXPECT_TRUE(Has(first)) << "first";
  // Three calls of 488 us make one frame of 1464 us, so the call figures show 488 and the frame
  // figures 1464. The 1953 us run is not in this line, since it is aggregated only after the
  // second report has written its section lines.
  EXPECT_TRUE(
      Has("[CPU]               script   call_ave     488us    frame_ave    1464us     "
          "frame_max_time    1464us     call_max_time     488us"));
  EXPECT_EQ(CountStarting("**********frame_monitor**************"), 2);
  EXPECT_TRUE(Has("                      total_time_per_frame 16667KB  "));
  // Each of the two reports left one summary on the mark.
  EXPECT_EQ(PerformanceModule::FindMark(TMT_SCRIPT)->sil.size(), 2u);
}

TEST_F(PerformanceModuleTest, WithoutMemoryStatisticsSectionsAreNeverAggregated) {
  PerformanceModule::fame_static_flag = true;
  P().StartMarkTime(TMT_MAINLOOP, "main", 0);
  Advance(kLong);
  P().EndMarkTime(TMT_MAINLOOP);
  P().PrintLog(true);
  // The section took 1953 us, yet the line shows zeros, because the figures come from aggregated
  // records and not from the raw list.
  EXPECT_TRUE(
      Has("[CPU]                 main   call_ave       0us    frame_ave       0us     "
          "frame_max_time       0us     call_max_time       0us"));
  EXPECT_EQ(CountStarting("**********memory_monitor"), 0);
  // The raw duration is still waiting in the list, so nothing consumed it.
  EXPECT_EQ(PerformanceModule::FindMark(TMT_MAINLOOP)->interval_record.size(), 1u);
}

TEST_F(PerformanceModuleTest, PeriodicReportsFollowTheIntervalAndKeep61Summaries) {
  PerformanceModule::fame_static_flag = true;
  PerformanceModule::print_performance_log = true;
  // The interval is in seconds: each step of 26 passes it, so the first PrintLog of a round
  // reports and the second finds no time elapsed since then.
  PerformanceModule::time_interval = 25;
  P().StartMarkTime(1, "s", 0);
  P().EndMarkTime(1);
  for (int i = 0; i < 62; ++i) {
    Advance(26);
    P().PrintLog(false);
    P().PrintLog(false);  // within the interval: nothing
  }
  EXPECT_EQ(CountStarting("**********frame_monitor"), 62);
  // After 62 reports only 61 summaries remain, so the list does not grow with the length of a
  // session.
  EXPECT_EQ(PerformanceModule::FindMark(1)->sil.size(), 61u);
  // Periodic reports also need this switch, so the next one is left out although its interval has
  // passed. A call with true, as in the tests above, reports without it.
  PerformanceModule::print_performance_log = false;
  Advance(26);
  P().PrintLog(false);
  EXPECT_EQ(CountStarting("**********frame_monitor"), 62);
}

TEST_F(PerformanceModuleTest, MemoryReportGivesSharesOfTheUsedMemoryOrNa) {
  PerformanceModule::mem_static_flag = true;
  // Must stay alive during both reports: 1024 x 1024 pixels of 4 bytes are the 4 MiB expected as
  // the least texture figure.
  auto tex = host::Texture2D::Create(1024, 1024);
  int used_mb = 0;
  // The slot answers in megabytes and is read at each report, so changing used_mb changes the next
  // one. The recorder multiplies by 1000, which turns 200 into 200000 KB.
  CommonProxy::GetUsedMemoryFun = [&] { return used_mb; };
  // The last line of a category: its name, its KB and its share.
  auto last = [&](const std::string& name) {
    std::string found;
    for (const auto& l : Lines())
      if (l.find(" " + name + " ") != std::string::npos) found = l;
    std::istringstream in(found);
    std::string n, kb, share;
    in >> n >> kb >> share;
    // Drops the two letters of the KB unit before the number is parsed; the share stays text
    // because it can be n/a%.
    return std::make_pair(std::stoll(kb.substr(0, kb.size() - 2)), share);
  };
  // With 0 megabytes in use a share would mean dividing by zero, so the report prints n/a%
  // instead. The second round has a real total to divide by.
  for (int mb : {0, 200}) {
    SCOPED_TRACE(mb);
    used_mb = mb;
    P().PrintLog(true);
    EXPECT_EQ(P().CurrentMem(), mb * 1000.0);
    std::vector<std::string> names;
    for (const auto& [name, value] : P().StatQueue()) names.push_back(name);
    // The same 16 names in both rounds show that the queue is rebuilt for each report and not
    // appended to. Their order is part of the check.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "start_memory", "start_HeapReserved_mem", "start_Heapused_mem", "font",
                         "total_texture", "lua_script_pack", "lua", "mesh", "material",
                         "ParticleSystem", "shader", "AnimationClip", "SoundMem", "mote",
                         "HeapReseverdMem", "HeapUsedMem"}));
    const auto [texture_kb, texture_share] = last("total_texture");
    EXPECT_GE(texture_kb, 4096);  // at least the device copy of 4 MiB
    const auto [heap_kb, heap_share] = last("HeapUsedMem");
    // A KB is 1000 bytes in this report: 50331648 / 1000 gives 50331.
    EXPECT_EQ(heap_kb, (48 << 20) / 1000);
    const auto [total_kb, total_share] = last("total_stat_mem");
    EXPECT_GE(total_kb, texture_kb + heap_kb);
    if (mb == 0) {
      EXPECT_EQ(texture_share, "n/a%");
      EXPECT_EQ(total_share, "n/a%");
    } else {
      char want[32];
      // The share is worked out from the printed KB against the used total in KB; 10000 KB of
      // 200000 KB would read 5.00%.
      std::snprintf(want, sizeof want, "%.2f%%", texture_kb * 100.0 / (mb * 1000));
      EXPECT_EQ(texture_share, want);
    }
  }
}

// The figures were cut to 32 bits before the shift, so 5 GiB read as 1 GiB.
TEST_F(PerformanceModuleTest, HeapFiguresPast4GiBAreWhole) {
  // The operands are widened to 64 bits before the shift, since 5 << 30 does not fit in an int.
  // The getters answer in MiB, so 5 GiB reads as 5120 and 6 GiB as 6144.
  host::ProcessMemory::SetHeap(
      {.reserved = uint64_t{6} << 30, .used = uint64_t{5} << 30, .unused = uint64_t{1} << 30});
  EXPECT_EQ(P().GetTotalAllocatedMemory(), 5120u);
  EXPECT_EQ(P().GetTotalReservedMemory(), 6144u);
  CommonProxy::GetUsedMemoryFun = [] { return 7000; };
  P().PrintLog(true);
  // The first number is the used memory as the slot gave it, the second the reserved heap.
  EXPECT_TRUE(Has("Mem|Reserved:7000|6144"));
  EXPECT_TRUE(Has("Plinth|Lua:5120|0"));
}

TEST_F(PerformanceModuleTest, ALeakCheckListsWhatAppearedBetweenItsPoints) {
  // Exists before the begin call, so it belongs to the starting set and must not be listed.
  auto kept = host::SceneObject::Create("kept");
  P().EndObjectLeakChecks();  // without a begin: nothing
  EXPECT_EQ(CountStarting("-----------------------------delta"), 0);
  P().BeginObjectLeakChecks();
  auto leaked = host::SceneObject::Create("leaked");
  auto mesh = host::Mesh::Create("leaked_mesh");
  P().EndObjectLeakChecks();
  const auto lines = Lines();
  std::vector<std::string> names;
  for (const auto& l : lines)
    if (l.rfind("name:", 0) == 0) names.push_back(l);
  // The leaked object shows up twice, first in the scene object list by name alone and then in the
  // list of all objects with its type. Its Transform is listed too, because it comes with the
  // scene object.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "name:leaked",
                       "name:leaked  type:orv::host::SceneObject",
                       "name:leaked  type:orv::host::Transform",
                       "name:leaked_mesh  type:orv::host::Mesh",
                   }));
  EXPECT_TRUE(
      Has("-----------------------------delta Scenode ------------------------------------"));
  // The count covers all live scene objects at the end point, so kept is included although it is
  // not listed.
  EXPECT_TRUE(Has("-----------------------------after count : " +
                  std::to_string(host::Object::LiveObjects<host::SceneObject>().size())));
}

TEST_F(PerformanceModuleTest, CountsObjectsByType) {
  auto a = host::SceneObject::Create("a");
  auto b = host::SceneObject::Create("b");
  a->AddComponent<host::MeshFilter>();
  auto shader = host::Shader::Create("Count/Shader");
  auto m1 = host::Material::Create(shader);
  auto m2 = host::Material::Create(shader);
  P().PrintPlinthClass();
  // The expected counts are taken from the live objects and not written as numbers, so objects
  // created elsewhere do not upset the test.
  const int scenodes = static_cast<int>(host::Object::LiveObjects<host::SceneObject>().size());
  const int materials = static_cast<int>(host::Object::LiveObjects<host::Material>().size());
  EXPECT_GE(materials, 2);
  EXPECT_TRUE(Has("ObjectsTypeCount  Scenode : " + std::to_string(scenodes)));
  EXPECT_TRUE(Has("ObjectsTypeCount  Material : " + std::to_string(materials)));
  // Scene objects and materials are printed under short names, this type under its full C++ name.
  EXPECT_TRUE(Has("ObjectsTypeCount  orv::host::MeshFilter : 1"));
  EXPECT_EQ(CountStarting("PrintPlinthClassCount_begin obj count:  "), 1);
  EXPECT_TRUE(Has("PrintPlinthClassCount_end"));
}

TEST_F(PerformanceModuleTest, VerticesAndTrianglesCountEachReadableMeshOnce) {
  auto mesh = host::Mesh::Create("quad");
  mesh->SetVertices(std::vector<host::Vector3>(4));
  // Six indices make two triangles over the four vertices set above.
  mesh->SetTriangles({0, 1, 2, 2, 1, 3});
  auto hidden = host::Mesh::Create("hidden");
  hidden->SetVertices(std::vector<host::Vector3>(3));
  hidden->SetTriangles({0, 1, 2});
  // Passing true gives up the readable copy of the mesh, so its 3 vertices and 1 triangle are left
  // out of the totals.
  hidden->UploadMeshData(true);
  auto root = host::SceneObject::Create("root");
  auto child = host::SceneObject::Create("child");
  child->transform()->SetParent(root->transform());
  child->SetActive(false);  // inactive objects count too
  root->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
  child->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
  child->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(mesh);
  root->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(hidden);
  P().StatVerticesAndTriangles();
  // Three components use the quad, two mesh filters and one skinned renderer, and each use is
  // added: 3 x 4 = 12 vertices and 3 x 2 = 6 triangles.
  EXPECT_EQ(P().GetTotalVertices(), 12);
  EXPECT_EQ(P().GetTotalTriangles(), 6);
}

TEST_F(PerformanceModuleTest, LuaReachesReportsSectionsAndFigures) {
  test::LuaTestState lua;
  {
    // The binder lives only in this block, so registration is over before the script runs. The
    // recorder is then found under the StatManager table.
    host::lua::Binder b(lua.L(), "StatManager");
    BindPerformanceModule(b);
  }
  PerformanceModule::fame_static_flag = true;
  lua.Run(
      "local p = StatManager.PerformanceModule.Instance() "
      "p:StartLuaMarkTime(5, 'from lua') p:EndLuaMarkTime(5) "
      "p:BeginForRecord(6, 'span', 0) p:EndForRecord(6) "
      "p:StartMarkTime(8, 'eight', 0) p:EndMarkTime(8) "
      "p:BeginObjectLeakChecks() p:EndObjectLeakChecks() "
      "p:ProccessMemMark('m') p:PrintLog(true) "
      "figures = { p:GetCurrentMem(), p:GetLuaCount(), p:StatTotalMem(), "
      "p:StatAnimationClipsMem(), p:StatManagedHeapUsedSize() }");
  // Key 5 given by the script is stored under the offset key, while keys 6 and 8 below go through
  // the engine calls and stay as they are.
  EXPECT_EQ(PerformanceModule::FindMark(90000005)->mark_name, "from lua");
  EXPECT_NE(PerformanceModule::FindMark(6), nullptr);
  EXPECT_NE(PerformanceModule::FindMark(8), nullptr);
  EXPECT_EQ(lua.Eval("#figures"), "5");
  // 48 MiB in use: (50331648 / 1024000) x 1000 x 1024.
  EXPECT_EQ(lua.Eval("figures[5]"), "50176000");
  // The script forces one report, so this line appears once.
  EXPECT_EQ(CountStarting("Mem|Reserved:"), 1);
}

}  // namespace
}  // namespace orv
