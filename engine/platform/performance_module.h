#pragma once
// The engine's performance recorder: timed sections of engine and Lua code, a periodic report to
// the performance log (section summaries, memory by asset category with each category's share of
// the process memory), object counts by type, leak checks between two points, and single figures
// (allocated and reserved heap, Lua heap, vertices and triangles, particles) for the statistics
// helper and the Lua logic.
//
// The switches and the section records are class-wide and live for the process; the instance
// holds the memory figures. The reports walk every live host object and cost milliseconds: they
// run only when configured, every time_interval seconds, or when forced. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv {

namespace host {
class ParticleSystem;
}
struct ClientEngineSwitches;

enum TimeMarkType : int {
  TMT_TOTAL_FRAME_TIME = 10000000,
  TMT_MAINLOOP = 11000000,
  TMT_SCRIPT = 12000000,
  TMT_GAMENET = 13000000,
  TMT_SCENEMODEL_LOAD = 800000000,
  TMT_LUA_MODULE_UPDATE = 90000000,
};

// One aggregation of a section: the durations measured since the previous one.
struct FrameRecord {
  int64_t total_time = 0;  // µs
  int call_count = 0;
  uint64_t max_call_use_time = 0;  // µs
};

// One report's summary of a section.
struct StatInterval {
  int64_t frame_ave = 0;             // µs per aggregation
  int64_t frame_max_time = 0;        // the largest aggregation, µs
  int64_t frame_call_count_ave = 0;  // calls per aggregation
  int64_t frame_call_ave = 0;        // µs per call
  uint64_t frame_call_max_time = 0;  // the longest call, µs
};

struct TimeMarkInfo {
  std::string mark_name;
  uint64_t start_time = 0;  // µs since start-up at the outermost start
  int start_count = 0;      // starts not yet ended
  std::vector<uint64_t> interval_record;
  bool in_for_record = false;
  uint64_t cur_for_record_time = 0;
  std::vector<FrameRecord> frame_record_list;
  std::deque<StatInterval> sil;  // at most kMaxStatIntervals
};

class PerformanceModule {
 public:
  static constexpr int TIME_PER_FRAME = 16667;
  static constexpr int kLuaKeyBase = TMT_LUA_MODULE_UPDATE;
  static constexpr size_t kMaxStatIntervals = 61;

  // Switches (PerformancePrintModule.print_performance_log, print_fps_static, print_mem_static,
  // time_interval_print).
  static inline bool print_performance_log = false;
  static inline bool fame_static_flag = false;
  static inline bool mem_static_flag = false;
  static inline int time_interval = 25;
  // Takes the switches after each configuration read.
  static void TakeConfigSwitches(const ClientEngineSwitches& s);

  static PerformanceModule& Instance();

  // The periodic report (every time_interval seconds while print_performance_log is on), or at
  // once when forced, with the memory and Lua lines and the object counts first.
  void PrintLog(bool force_flag);

  // Timed sections, recorded while fame_static_flag is on. Nested starts of a key measure from
  // the outermost one; the level is not used.
  void StartMarkTime(int key, const std::string& name, int level);
  void EndMarkTime(int key);
  void StartLuaMarkTime(int key, const std::string& name);
  void EndLuaMarkTime(int key);
  // A summed span: the durations of the section between the two are added into one.
  void BeginForRecord(int key, const std::string& name, int level);
  void EndForRecord(int key);

  // "[sMemMark] <name>  <used memory> M" while mem_static_flag is on.
  void ProccessMemMark(const std::string& name);

  // The C allocator's heap in MiB: bytes in use, bytes reserved from the system.
  unsigned GetTotalAllocatedMemory() const;
  unsigned GetTotalReservedMemory() const;
  // The heap's bytes in use and reserved (the statistics helper's "Mote" figures).
  static int64_t GetMonoUsedSize();
  static int64_t GetMonoHeapSize();
  // The Lua heap in KB; 0 without a Lua state.
  int GetLuaCount() const;
  // The used-memory service, MB.
  int GetCurrentMem() const;

  // Memory categories: each answers its figure and stores it.
  float StatTotalMem();
  float StatAnimationClipsMem();
  float StatManagedHeapUsedSize();
  float StatTextureMem();
  float StatMeshMem();
  float StatMaterialMem();
  float StatParticleSystemMem();
  float StatShaderMem();
  float StatFontMem();
  float StatSoundMem();

  // Over every particle system: the live particles, and the systems active in the scene.
  void StatParticleCnt(int& particles, int& systems) const;
  // The live particles of the given systems that are alive and playing.
  void HandleParticleCount(const std::vector<std::shared_ptr<host::ParticleSystem>>& objects,
                           int& particles) const;
  // Vertices and triangles of the readable meshes of every scene object, active or not; each
  // mesh filter and skinned renderer counts once.
  void StatVerticesAndTriangles();
  int GetTotalVertices() const { return m_vertices; }
  int GetTotalTriangles() const { return m_meshTriangles + m_skinnedMeshTriangles; }

  void BeginObjectLeakChecks();
  void EndObjectLeakChecks();
  // Object counts by type.
  void PrintPlinthClass();

  // The section record of a key; null when none (tests and the Lua-facing views).
  static const TimeMarkInfo* FindMark(int key);
  // Forgets every section, figure and switch (tests).
  static void ResetForTest();

  // The figures of the last memory update.
  const std::vector<std::pair<std::string, double>>& StatQueue() const { return m_stat_queue; }
  double CurrentMem() const { return m_current_mem; }
  double TotalStatMem() const { return m_total_stat_mem; }

 private:
  // Has the logger open the performance log while mem_static_flag is on; done when the recorder
  // is made and when it takes the switches, the two ways the flag comes on.
  static void OfferPerformanceLog();
  static uint64_t NowMicros();
  static TimeMarkInfo* Find(int key);
  void UpdateMemory();
  void Aggregate();
  void PrintSections();
  void PrintMemory();
  void Stat(const std::string& name, double value, double added);
  // The bytes of the live objects of type T cut to units of a x b, stored in `field`.
  template <typename T>
  float Category(double& field, int64_t a, int64_t b);

  // Section records by key, and their keys in the order they were first started.
  static inline std::unordered_map<int, TimeMarkInfo> m_frame_time;
  static inline std::vector<int> m_frame_order;

  std::vector<std::pair<std::string, double>> m_stat_queue;
  double m_current_mem = 0;
  double m_total_stat_mem = 0;
  double m_texture_mem = 0, m_mesh_mem = 0, m_material_mem = 0, m_particle_mem = 0,
         m_shader_mem = 0, m_clip_mem = 0, m_font_mem = 0, m_sound_mem = 0, m_mote_mem = 0;
  int m_vertices = 0;
  int m_meshTriangles = 0;
  int m_skinnedMeshTriangles = 0;
  uint64_t stat_frame_start_time = 0;
  double m_last_print_log_time = 0;
  bool m_checking_leaks = false;
  std::unordered_set<int> m_leak_scenodes;
  std::unordered_set<int> m_leak_objects;
};

}  // namespace orv
