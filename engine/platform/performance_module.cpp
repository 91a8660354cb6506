/*
 * Times named sections of code, sizes categories of assets, counts live objects and writes the
 * results to the performance log. Starts and ends of a section collect durations, Aggregate folds
 * them into one record per section, and PrintSections turns the records into averages and maxima.
 * PrintLog prints the sections before the memory part, and the memory part is what calls
 * Aggregate, so durations folded during one report appear in the next. The leak checks stand
 * apart: they compare object ids taken at a begin and an end call.
 */
#include "engine/platform/performance_module.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "engine/core/client_info.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/foundation/common_proxy.h"
#include "engine/log/q_log.h"
#include "host/activity/host_activity.h"
#include "host/anim/animation_clip.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/asset_types.h"
#include "host/assets/font.h"
#include "host/audio/audio_source.h"
#include "host/loop/time.h"
#include "host/lua/lua.h"
#include "host/particles/particle_system.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/shader.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/render/texture_base.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/system/process_memory.h"

namespace orv {
namespace {

// Fixed(3.14159, 2) gives "3.14". snprintf cuts text longer than 63 characters instead of writing
// past the buffer.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A share of the used memory; "n/a" while the used memory is unknown (0).
std::string Share(double value, double current) {
  // Both figures must be in the same unit: a value of 250 against 1000 gives "25.00".
  return current == 0 ? std::string("n/a") : Fixed(value * 100 / current, 2);
}

// For a call with text alone this overload wins over the template with an empty pack, so no
// argument list is built.
void Perf(std::string_view text) { QLog::PerformanceLog(text); }

template <typename... A>
void Perf(std::string_view format, A&&... args) {
  QLog::PerformanceLog(format, MakeLogArgs(std::forward<A>(args)...));
}

// Scene objects of the scene (templates are assets, not scene objects of the scene).
std::vector<std::shared_ptr<host::SceneObject>> SceneObjects() {
  auto all = host::Object::LiveObjects<host::SceneObject>();
  std::erase_if(all, [](const auto& o) { return o->isTemplate(); });
  return all;
}

// A component whose owner is gone counts as outside the scene, just like one on a template.
bool InScene(const host::Component& c) {
  auto owner = c.gameObject();
  return host::Alive(owner) && !owner->isTemplate();
}

}  // namespace

void PerformanceModule::TakeConfigSwitches(const ClientEngineSwitches& s) {
  print_performance_log = s.print_performance_log;
  fame_static_flag = s.print_fps_static;
  mem_static_flag = s.print_mem_static;
  time_interval = s.time_interval_print;
  OfferPerformanceLog();
}

void PerformanceModule::OfferPerformanceLog() {
  // The lambda captures nothing and reads the static flag when it is called, so a later change of
  // mem_static_flag takes effect without offering the switch again. It follows that flag, not
  // print_performance_log.
  QLog::SetPerformanceLogSwitch([] { return mem_static_flag; });
}

PerformanceModule& PerformanceModule::Instance() {
  static PerformanceModule module;
  // This static exists for its initialiser, which offers the log switch once, on the first call;
  // the comma expression only supplies a value to store.
  [[maybe_unused]] static const bool offered = (OfferPerformanceLog(), true);
  return module;
}

uint64_t PerformanceModule::NowMicros() {
  // Seconds as a double become whole microseconds, with the rest cut off: 1.5 s gives 1500000.
  return static_cast<uint64_t>(host::Time::realtimeSinceStartupAsDouble() * 1000000.0);
}

TimeMarkInfo* PerformanceModule::Find(int key) {
  auto it = m_frame_time.find(key);
  return it == m_frame_time.end() ? nullptr : &it->second;
}

const TimeMarkInfo* PerformanceModule::FindMark(int key) { return Find(key); }

// ---- Timed sections ---------------------------------------------------------------------------

void PerformanceModule::StartMarkTime(int key, const std::string& name, int) {
  if (!fame_static_flag) return;
  // The key alone identifies a section. A later start under the same key keeps the first name, and
  // m_frame_order remembers the order of first starts, which is the order of the report.
  auto [it, added] = m_frame_time.try_emplace(key);
  TimeMarkInfo& info = it->second;
  if (added) {
    info.mark_name = name;
    info.start_time = NowMicros();
    info.start_count = 1;
    m_frame_order.push_back(key);
    return;
  }
  // Only the outermost start sets the time. With starts at 100 and 150 and ends at 180 and 200,
  // the count goes 1, 2, 1, 0 and a single duration of 100 is recorded.
  if (++info.start_count == 1) info.start_time = NowMicros();
}

void PerformanceModule::EndMarkTime(int key) {
  if (!fame_static_flag) return;
  TimeMarkInfo* info = Find(key);
  // An end without an open start is ignored: counting below zero would leave the section
  // unmeasured for good.
  if (info == nullptr || info->start_count <= 0) return;
  if (--info->start_count != 0) return;
  const uint64_t now = NowMicros();
  // The times are unsigned, so a plain subtraction would wrap to a huge duration if the clock had
  // not moved forward.
  const uint64_t duration = now > info->start_time ? now - info->start_time : 0;
  // Sections of up to 1 ms are recorded but not logged one by one: 1000 stays silent, 1001 is
  // printed.
  if (duration > 1000 && print_performance_log) {
    Perf("[CPU_frame]{0,20} {1, 20} {2,10}us", host::Time::frameCount(), info->mark_name, duration);
  }
  // In this mode the pieces are only summed; EndForRecord turns the sum into one interval.
  if (info->in_for_record) {
    info->cur_for_record_time += duration;
  } else {
    info->interval_record.push_back(duration);
  }
}

void PerformanceModule::StartLuaMarkTime(int key, const std::string& name) {
  // Script keys share the table with the C++ keys and are shifted by kLuaKeyBase. A section
  // started here has to be ended through EndLuaMarkTime, since EndMarkTime with the unshifted key
  // would look up another entry.
  StartMarkTime(key + kLuaKeyBase, name, 0);
}

void PerformanceModule::EndLuaMarkTime(int key) { EndMarkTime(key + kLuaKeyBase); }

// For a section that runs in pieces, such as a part of a loop body. The start comes first because
// it creates the entry that Find then looks up; with timing switched off a new key has no entry
// and nothing is marked.
void PerformanceModule::BeginForRecord(int key, const std::string& name, int level) {
  StartMarkTime(key, name, level);
  if (TimeMarkInfo* info = Find(key)) {
    info->in_for_record = true;
    info->cur_for_record_time = 0;
  }
}

void PerformanceModule::EndForRecord(int key) {
  // Call this after the last EndMarkTime, because a piece closed later is not in the pushed sum.
  // Pieces of 300 and 200 us enter the statistics as one call of 500 us.
  if (TimeMarkInfo* info = Find(key)) info->interval_record.push_back(info->cur_for_record_time);
}

// Durations of 100, 300 and 200 us become one record with a total of 600, 3 calls and a longest
// call of 300.
void PerformanceModule::Aggregate() {
  stat_frame_start_time = NowMicros();
  for (int key : m_frame_order) {
    TimeMarkInfo& info = m_frame_time[key];
    FrameRecord r;
    for (uint64_t d : info.interval_record) {
      r.total_time += static_cast<int64_t>(d);
      ++r.call_count;
      r.max_call_use_time = std::max(r.max_call_use_time, d);
    }
    // A section that did not run still gets a record of zeros, so idle passes lower its average
    // per frame.
    info.frame_record_list.push_back(r);
    info.interval_record.clear();
  }
}

// ---- Report -----------------------------------------------------------------------------------

void PerformanceModule::PrintLog(bool force_flag) {
  // A failure while gathering or printing figures is logged here and does not reach the caller.
  try {
    if (!force_flag) {
      if (!print_performance_log) return;
      const double now = host::Time::realtimeSinceStartupAsDouble();
      // The wait must be exceeded: with an interval of 25, a call exactly 25 s after the last
      // report prints nothing. A forced report leaves the stored time alone and so does not delay
      // the regular one.
      if (now - m_last_print_log_time <= time_interval) return;
      m_last_print_log_time = now;
    } else {
      Perf("Mem|Reserved:" + std::to_string(GetCurrentMem()) + "|" +
           std::to_string(GetTotalReservedMemory()));
      // The Lua count is in KB, so dividing by 1024 puts it in the same unit as the heap figure
      // before it.
      Perf("Plinth|Lua:" + std::to_string(GetTotalAllocatedMemory()) + "|" +
           std::to_string(GetLuaCount() / 1024));
      PrintPlinthClass();
    }
    if (fame_static_flag) PrintSections();
    if (mem_static_flag) PrintMemory();
    Perf("");
  } catch (const std::exception& e) {
    QLog::LogError("PerformanceModule.PrintLog failed: {0}", e.what());
  }
}

void PerformanceModule::PrintSections() {
  Perf("**********frame_monitor**************" + std::to_string(host::Time::frameCount()));
  Perf("{0, 42} {1, 5}KB  ", "total_time_per_frame", TIME_PER_FRAME);
  for (int key : m_frame_order) {
    TimeMarkInfo& info = m_frame_time[key];
    // Sums are kept in 64 bits: a long interval of a busy section passes 2^31 µs.
    int64_t calls = 0, total = 0, max_total = 0;
    uint64_t max_call = 0;
    for (const FrameRecord& r : info.frame_record_list) {
      calls += r.call_count;
      total += r.total_time;
      max_total = std::max(max_total, r.total_time);
      max_call = std::max(max_call, r.max_call_use_time);
    }
    const auto records = static_cast<int64_t>(info.frame_record_list.size());
    StatInterval s;
    // Frame averages divide by the records and call averages by the calls, both guarded against
    // zero and cut to whole microseconds. Records of 600 us in 3 calls and 200 us in 1 call give a
    // frame average of 400, a call average of 200 and a frame maximum of 600.
    s.frame_call_count_ave = records > 0 ? calls / records : 0;
    s.frame_ave = records > 0 ? total / records : 0;
    s.frame_call_ave = calls < 1 ? 0 : total / calls;
    s.frame_max_time = max_total;
    s.frame_call_max_time = max_call;
    // The oldest interval goes before the new one is added, so the history holds at most
    // kMaxStatIntervals entries.
    if (info.sil.size() > kMaxStatIntervals - 1) info.sil.pop_front();
    info.sil.push_back(s);
    // Cleared so that the next report covers only what was recorded after this one.
    info.frame_record_list.clear();
    Perf(
        "[CPU] {0, 20}   call_ave{1, 8}us    frame_ave{2, 8}us     frame_max_time{3,8}us     "
        "call_max_time{4,8}us",
        info.mark_name, s.frame_call_ave, s.frame_ave, s.frame_max_time, s.frame_call_max_time);
  }
  const uint64_t now = NowMicros();
  Perf("{0, 8} {1, 8}", "stat_cost", now > stat_frame_start_time ? now - stat_frame_start_time : 0);
  Perf("");
}

void PerformanceModule::PrintMemory() {
  UpdateMemory();
  Perf("**********memory_monitor**************");
  Perf("{0, 30} {1, 20}KB  ", "current_memory", Fixed(m_current_mem, 0));
  Perf("{0, 30} {1, 20}KB  {2, 14}% ", "total_stat_mem", Fixed(m_total_stat_mem, 0),
       Share(m_total_stat_mem, m_current_mem));
  for (const auto& [name, value] : m_stat_queue) {
    // Queue values are a thousand times the KB figure, while m_current_mem is already in KB. A
    // value of 2048000 prints as 2048 KB and, against a current memory of 204800, as 1.00 %.
    const int64_t kb = static_cast<int64_t>(value) / 1000;
    Perf("{0, 30} {1, 20}KB  {2, 14}% ", name, kb, Share(static_cast<double>(kb), m_current_mem));
  }
}

// ---- Memory -----------------------------------------------------------------------------------

void PerformanceModule::Stat(const std::string& name, double value, double added) {
  // The two numbers use different scales: `value` is the queue figure, divided by 1000 when
  // printed, and `added` is in KB. Passing 0 for `added` lists a line without counting it in the
  // total, as for the font and sound lines.
  m_stat_queue.emplace_back(name, value);
  m_total_stat_mem += added;
}

void PerformanceModule::UpdateMemory() {
  if (!mem_static_flag) return;
  m_current_mem = static_cast<double>(GetCurrentMem()) * 1000;
  // Queue and total are rebuilt from nothing on each pass; otherwise the lines would pile up and
  // the total would grow with every report.
  m_stat_queue.clear();
  m_total_stat_mem = 0;
  if (fame_static_flag) Aggregate();
  // No baseline is recorded at start-up.
  Stat("start_memory", 0, 0);
  Stat("start_HeapReserved_mem", 0, 0);
  Stat("start_Heapused_mem", 0, 0);
  Stat("font", StatFontMem(), 0);
  Stat("total_texture", StatTextureMem(), m_texture_mem / 1000);
  const double paks = CommonProxy::GetLuaPakCount();
  Stat("lua_script_pack", paks, paks / 1000);
  // The count is in KB and is raised to the queue's scale: 2048 KB is stored as 2048000 and added
  // as 2048.
  const double lua = static_cast<double>(GetLuaCount()) * 1000;
  Stat("lua", lua, lua / 1000);
  Stat("mesh", StatMeshMem(), m_mesh_mem / 1000);
  Stat("material", StatMaterialMem(), m_material_mem / 1000);
  Stat("ParticleSystem", StatParticleSystemMem(), m_particle_mem / 1000);
  Stat("shader", StatShaderMem(), m_shader_mem / 1000);
  Stat("AnimationClip", StatAnimationClipsMem(), m_clip_mem / 1000);
  Stat("SoundMem", StatSoundMem(), 0);
  Stat("mote", StatManagedHeapUsedSize(), m_mote_mem / 1000);
  // Read once, so that the unused and used lines describe the same moment.
  const host::HeapFigures heap = host::ProcessMemory::Heap();
  Stat("HeapReseverdMem", static_cast<double>(heap.unused),
       static_cast<double>(heap.unused) / 1000);
  Stat("HeapUsedMem", static_cast<double>(heap.used), static_cast<double>(heap.used) / 1000);
}

namespace {

// A category figure: the bytes cut to units of `a` x `b` (integer divisions), kept as units x
// 1000 x 1024 (so that the figure / 1000 reads as KB).
double Units(int64_t bytes, int64_t a, int64_t b) {
  // With divisors 1000 and 1024, 5000000 bytes become 5000, then 4 units, then 4096000, which
  // prints as 4096 KB. Anything smaller than one unit reads as 0.
  return static_cast<double>(bytes / a / b) * 1000 * 1024;
}

}  // namespace

template <typename T>
float PerformanceModule::Category(double& field, int64_t a, int64_t b) {
  // The double stays in the field for the total; the caller gets the same figure narrowed to
  // float.
  field = Units(host::Object::LiveBytes<T>(), a, b);
  return static_cast<float>(field);
}

float PerformanceModule::StatTextureMem() {
  return Category<host::Texture>(m_texture_mem, 1000, 1024);
}
float PerformanceModule::StatMeshMem() { return Category<host::Mesh>(m_mesh_mem, 1000, 1024); }
float PerformanceModule::StatMaterialMem() {
  return Category<host::Material>(m_material_mem, 1000, 1024);
}
float PerformanceModule::StatParticleSystemMem() {
  return Category<host::ParticleSystem>(m_particle_mem, 1000, 1000);
}
float PerformanceModule::StatShaderMem() {
  return Category<host::Shader>(m_shader_mem, 1024, 1000);
}
float PerformanceModule::StatAnimationClipsMem() {
  return Category<host::AnimationClip>(m_clip_mem, 1024, 1000);
}
float PerformanceModule::StatFontMem() { return Category<host::Font>(m_font_mem, 1000, 1000); }

float PerformanceModule::StatSoundMem() {
  const int64_t bytes =
      host::Object::LiveBytes<host::AudioSource>() + host::Object::LiveBytes<host::AudioClip>();
  // Evaluated left to right, this cuts the sum down to whole blocks of 1024 bytes: 5000 becomes
  // 4096.
  m_sound_mem = static_cast<double>(bytes / 1024 * 1024);
  return static_cast<float>(m_sound_mem);
}

float PerformanceModule::StatManagedHeapUsedSize() {
  m_mote_mem = Units(GetMonoUsedSize(), 1024000, 1);
  return static_cast<float>(m_mote_mem);
}

float PerformanceModule::StatTotalMem() {
  int64_t bytes = 0;
  // If the platform call throws, bytes stays 0 and the result is 0 with a warning in the log.
  try {
    bytes = host::Activity::CallLong("getNativeHeapAllocateSize");
  } catch (const std::exception& e) {
    QLog::LogWarning("StatTotalMem: getNativeHeapAllocateSize failed: {0}", e.what());
  }
  m_total_stat_mem = static_cast<double>(bytes) / 1024 / 1000;
  return static_cast<float>(m_total_stat_mem);
}

// The counts are 64-bit: shifting a 32-bit cut of them lost every figure past 4 GiB.
unsigned PerformanceModule::GetTotalAllocatedMemory() const {
  // Shifting by 20 turns bytes into MiB before the value is narrowed, so 5 GiB gives 5120, which
  // fits easily.
  return static_cast<unsigned>(host::ProcessMemory::Heap().used >> 20);
}

unsigned PerformanceModule::GetTotalReservedMemory() const {
  return static_cast<unsigned>(host::ProcessMemory::Heap().reserved >> 20);
}

int64_t PerformanceModule::GetMonoUsedSize() {
  return static_cast<int64_t>(host::ProcessMemory::Heap().used);
}

int64_t PerformanceModule::GetMonoHeapSize() {
  return static_cast<int64_t>(host::ProcessMemory::Heap().reserved);
}

int PerformanceModule::GetLuaCount() const {
  LuaScriptMgr* mgr = LuaScriptMgr::GetInstance(0);
  // Without a script manager or a Lua state the count is 0, so reports can be printed before Lua
  // is up.
  lua_State* L = mgr ? mgr->L() : nullptr;
  return L ? lua_gc(L, LUA_GCCOUNT, 0) : 0;
}

int PerformanceModule::GetCurrentMem() const { return CommonProxy::GetUsedMemory(); }

void PerformanceModule::ProccessMemMark(const std::string& name) {
  if (!mem_static_flag) return;
  QLog::Log("[sMemMark] {0}  {1} M", name, CommonProxy::GetUsedMemory());
}

// ---- Particles, vertices ----------------------------------------------------------------------

void PerformanceModule::StatParticleCnt(int& particles, int& systems) const {
  particles = 0;
  systems = 0;
  for (const auto& ps : host::Object::LiveObjects<host::ParticleSystem>()) {
    // The two results differ in scope: particles are summed over all live systems, while only
    // systems active in the scene are counted.
    particles += ps->particleCount();
    if (InScene(*ps) && ps->gameObject()->activeInHierarchy()) ++systems;
  }
}

void PerformanceModule::HandleParticleCount(
    const std::vector<std::shared_ptr<host::ParticleSystem>>& objects, int& particles) const {
  particles = 0;
  for (const auto& ps : objects) {
    // The list may hold empty or destroyed entries; the Alive test has to come first because the
    // other two calls use the object.
    if (host::Alive(ps) && ps->IsAlive() && ps->isPlaying()) particles += ps->particleCount();
  }
}

void PerformanceModule::StatVerticesAndTriangles() {
  m_vertices = m_meshTriangles = m_skinnedMeshTriangles = 0;
  auto count = [this](const std::shared_ptr<host::Mesh>& mesh, int& triangles) {
    // Meshes that are not readable are left out, vertices included, because their index data
    // cannot be fetched.
    if (!host::Alive(mesh) || !mesh->isReadable()) return;
    m_vertices += mesh->vertexCount();
    // Three indices make a triangle, so 36 indices count as 12. A mesh shared by ten filters is
    // counted ten times, which follows what is placed in the scene and not what is stored.
    triangles += static_cast<int>(mesh->triangles().size()) / 3;
  };
  for (const auto& f : host::Object::LiveObjects<host::MeshFilter>()) {
    if (InScene(*f)) count(f->sharedMesh(), m_meshTriangles);
  }
  for (const auto& r : host::Object::LiveObjects<host::SkinnedMeshRenderer>()) {
    if (InScene(*r)) count(r->sharedMesh(), m_skinnedMeshTriangles);
  }
}

// ---- Object counts and leak checks ------------------------------------------------------------

void PerformanceModule::PrintPlinthClass() {
  std::map<std::string, int> counts;
  const auto all = host::Object::LiveObjects();
  for (const auto& o : all) {
    // Components are counted under their exact type name; other objects are skipped here and
    // counted by kind below.
    if (dynamic_cast<const host::Component*>(o.get())) ++counts[host::FullTypeName(*o)];
  }
  // The null pointer argument only carries the type and is not dereferenced. dynamic_cast also
  // accepts derived classes, so all kinds of texture fall under "Texture".
  auto count_of = [&](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    int n = 0;
    for (const auto& o : all) n += dynamic_cast<const T*>(o.get()) != nullptr;
    return n;
  };
  counts["Scenode"] = count_of(static_cast<host::SceneObject*>(nullptr));
  counts["Material"] = count_of(static_cast<host::Material*>(nullptr));
  counts["Mesh"] = count_of(static_cast<host::Mesh*>(nullptr));
  counts["Texture"] = count_of(static_cast<host::Texture*>(nullptr));
  counts["Shader"] = count_of(static_cast<host::Shader*>(nullptr));
  int sum = 0;
  for (const auto& [type, n] : counts) sum += n;
  Perf("PrintPlinthClassCount_begin obj count:  {0}", static_cast<int>(counts.size()));
  Perf("all obj count sum:  {0}", sum);
  for (const auto& [type, n] : counts) Perf("ObjectsTypeCount  {0} : {1}", type, n);
  Perf("PrintPlinthClassCount_end");
}

namespace {

constexpr const char* kLeakSeparator =
    "--------------------------------------------- ------------------------------------";

// Keeps ids instead of shared pointers, because a snapshot that owned the objects would keep them
// alive and distort the comparison.
template <typename T>
std::unordered_set<int> Ids(const std::vector<std::shared_ptr<T>>& objects) {
  std::unordered_set<int> ids;
  for (const auto& o : objects) ids.insert(o->GetInstanceID());
  return ids;
}

}  // namespace

void PerformanceModule::BeginObjectLeakChecks() {
  // A second begin before the end is ignored, so the first baseline stands.
  if (m_checking_leaks) return;
  m_checking_leaks = true;
  // Unused assets and garbage are dropped before the snapshot, so that objects nobody needs do not
  // swell the baseline.
  host::AssetBundle::UnloadUnusedAssets();
  CommonProxy::DoGCCollect();
  m_leak_scenodes = Ids(SceneObjects());
  m_leak_objects = Ids(host::Object::LiveObjects());
}

void PerformanceModule::EndObjectLeakChecks() {
  if (!m_checking_leaks) return;
  m_checking_leaks = false;
  const auto scenodes = SceneObjects();
  const auto objects = host::Object::LiveObjects();
  Perf(kLeakSeparator);
  Perf("-----------------------------delta Scenode ------------------------------------");
  Perf("-----------------------------before count : " + std::to_string(m_leak_scenodes.size()));
  Perf("-----------------------------after count : " + std::to_string(scenodes.size()));
  for (const auto& o : scenodes) {
    // New objects are found by id, not by comparing counts: with ids 1, 2, 3 before and 2, 3, 4
    // after, both counts are 3, yet object 4 is listed.
    if (!m_leak_scenodes.contains(o->GetInstanceID())) Perf("name:" + o->name());
  }
  Perf(kLeakSeparator);
  Perf("-----------------------------delta Object ------------------------------------");
  Perf("-----------------------------before count : " + std::to_string(m_leak_objects.size()));
  Perf("-----------------------------after count : " + std::to_string(objects.size()));
  for (const auto& o : objects) {
    if (!m_leak_objects.contains(o->GetInstanceID()))
      Perf("name:" + o->name() + "  type:" + host::FullTypeName(*o));
  }
  Perf(kLeakSeparator);
  Perf(kLeakSeparator);
  m_leak_scenodes.clear();
  m_leak_objects.clear();
}

void PerformanceModule::ResetForTest() {
  m_frame_time.clear();
  m_frame_order.clear();
  print_performance_log = fame_static_flag = mem_static_flag = false;
  time_interval = 25;
  // Assigning a fresh module resets the per-object members only; static ones such as
  // mem_static_flag are outside it and are set by hand above.
  Instance() = PerformanceModule();
}

}  // namespace orv
