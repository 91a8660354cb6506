#pragma once
// SoundManager: background music, interface sounds and object sounds for the Lua logic. Each
// sound is an audio clip loaded on demand from its own bundle "sound/<name>.assetpk"; clips are
// cached and counted under their short name (the requested name after its last "/"), each count
// being the sources and monitors that hold the clip; a check every 3 s of real time returns the
// sources whose sound has finished and unloads the clips whose count is 0, with their bundles.
//
// Music and interface sounds play on audio sources the manager makes under its own object:
// index 0 (music only, never handed out for another sound) and 10 default sources at start,
// more on demand. Indexes of free default sources wait in the free list, each at most once;
// indexes of started interface sounds are in the playing list until stopped. A sound whose clip
// must load first gets its index at once and starts, with the request's volume, pitch and loop,
// when the bundle has loaded. An object sound plays on the object's own audio source, watched by
// a SoundResMonitor.
//
// A component on the scene object "SoundManager" (kept across scene loads), made by the first
// GetInstance; none once it has been destroyed. The driver calls OnUpdate once per frame.
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/media_bundle.h"
#include "engine/platform/sound_res_monitor.h"
#include "host/audio/audio_source.h"
#include "host/scene/component.h"

namespace orv {

enum class SoundType : int32_t { SOUND_DEFAULT = 0, SOUND_BG = 1, SOUND_OBJECT = 2 };

class SoundManager : public host::Component {
 public:
  enum class PoolType : int32_t { BackGroundMusic = 0, DefaultSound = 1 };

  // The record of one managed source. Copies share the clip names held.
  struct AudioSourceElement {
    SoundType _soundType = SoundType::SOUND_DEFAULT;
    int32_t _sourceIndex = -1;
    std::shared_ptr<host::AudioSource> _source;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool _switch = false;
    bool _isStop = false;
    std::shared_ptr<SoundClipRefs> RefClips = std::make_shared<SoundClipRefs>();

    bool AddRef(const std::string& clip) const { return RefClips->AddRef(clip); }
  };

  SoundManager() = default;

  // Makes the manager on first use; none once it has been destroyed.
  static std::shared_ptr<SoundManager> GetInstance();
  // The manager when it exists and lives; never makes one.
  static std::shared_ptr<SoundManager> Existing();
  // A fresh engine: destroys the manager and puts the class-wide state back as at start. Listed in
  // the InstanceRegistry when a manager wakes.
  static void Reset();

  void PlayBGMusic(const std::string& audioname, bool isloop);
  void PauseBGMusic();
  void StopBGMusic();
  void ResumeBGMusic();
  void SwitchMusic(bool isActive);
  void SetBGMusicVolume(float value);
  void SetSoundVolume(float value);

  int32_t PlayUISound(const std::string& audioname, bool isloop, int32_t sourceIndex);
  void PauseUISound(int32_t sourceIndex);
  void StopUISound(int32_t sourceIndex);
  void StopBgSound();
  void StopAllSound();
  void PauseAllSound();
  void ResumeAllSound();
  void PauseSound();
  void ResumeSound();
  void SwitchSound(bool isActive);

  void PlayObjectSound(const std::shared_ptr<host::SceneObject>& obj, const std::string& audioname,
                       bool isloop);
  void StopObjectSound(const std::shared_ptr<host::SceneObject>& obj);
  void PauseObjectSound(const std::shared_ptr<host::SceneObject>& obj);
  void ResumeObjectSound(const std::shared_ptr<host::SceneObject>& obj);
  void Stop(SoundResMonitor& monitor);

  void OnUpdate() { CheckPlayed(); }
  void Switch(const AudioSourceElement& record);

  // Inspection (tests, diagnostics).
  const std::deque<int32_t>& freeIndexes() const { return m_FreeIndex; }
  const std::vector<int32_t>& playingIndexes() const { return m_PlayingIndex; }
  int ClipCount(const std::string& name) const;
  bool HasClip(const std::string& name) const { return m_AudioClips.contains(name); }
  size_t cachedBatchCount() const { return m_CacheWWWLoaderBatch.size(); }
  std::shared_ptr<host::AudioSource> SourceOf(int32_t index) const;

  static inline int32_t _GlobalIndex = -1;
  static inline int32_t _DefaultASNumber = 10;
  static inline float BGVOLUME = 1;
  static inline float BGPITCH = 1;
  static inline float DFVOLUME = 1;
  static inline float DFPITCH = 1;
  static inline bool isDestory = false;

  void Awake() override;
  void OnDestroy() override;

 private:
  // What a request that waits for its clip's bundle plays once it has loaded.
  struct PendingSound {
    std::string name;
    int32_t index = -1;
    std::weak_ptr<SoundResMonitor> monitor;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool music = false;
  };

  void Init();
  AudioSourceElement GetSourceByPool(PoolType poolname, SoundType soundType, float lvolume,
                                     float lpitch, bool loop);
  AudioSourceElement NewSource(PoolType poolname, SoundType soundType, float lvolume, float lpitch,
                               bool loop);
  int32_t PlaySoundInterface(const std::string& audioname, PoolType poolType, SoundType soundType,
                             float volume, float pitch, bool loop, int32_t selectIndex);
  void Play(const AudioSourceElement& record, const std::shared_ptr<host::AudioClip>& clip,
            const std::string& name, bool isBG);
  void Stop(const AudioSourceElement& record, bool isBG);
  static void Pause(const AudioSourceElement& record);
  static void Resume(const AudioSourceElement& record);
  void Play(SoundResMonitor& monitor, const std::shared_ptr<host::AudioClip>& clip,
            const std::string& name);
  void GetClipNew(PendingSound request);
  void SoundOnCompleted(const std::shared_ptr<WWWLoaderBatch>& batch);
  void LoadFailed(const PendingSound& request);
  void CheckPlayed();
  void UninstallWWWLoaderBatch(const std::string& uninstallKey);
  // Binds index 0 as the music source when none is bound yet; the bound record.
  AudioSourceElement& BoundMusic();
  void GiveBack(const std::string& name);
  void Free(int32_t index);
  const AudioSourceElement* Record(int32_t index) const;
  // Applies `f` to the stored record of every index in the playing list when the call begins
  // whose type passes `want` (every type when `want` is -1).
  template <typename F>
  void ForPlaying(int want, F f);

  static inline std::shared_ptr<SoundManager> Instances;

  std::string CompatibleSuffix = "_new";
  AudioSourceElement m_BGAudioSourceElement;
  bool bg_bound_ = false;
  std::unordered_map<std::string, int> m_ClipRefCountMap;
  std::vector<int32_t> m_ReleaseTempIndexs;
  std::deque<int32_t> m_FreeIndex;
  std::vector<int32_t> m_PlayingIndex;
  std::vector<std::string> m_ReleaseTempFlags;
  std::unordered_map<int32_t, AudioSourceElement> m_GlobalAudioSources;
  std::unordered_map<std::string, std::shared_ptr<host::AudioClip>> m_AudioClips;
  MediaBatchCache m_CacheWWWLoaderBatch;
  float cacheTime = 3;
  float mLastClearAudioClipTime = 0;
};

}  // namespace orv
