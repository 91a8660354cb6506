/*
 * Plays music and sounds through numbered audio sources, and sounds tied to scene objects through
 * a SoundResMonitor on the object. A request picks its source, then either starts a cached clip at
 * once or loads the bundle and starts it from SoundOnCompleted. Play and Stop raise and lower the
 * per-name counts in m_ClipRefCountMap, which both kinds of sound share. Stop unloads nothing
 * itself: cached clips stay loaded until CheckPlayed finds their count at zero. Source 0 belongs
 * to music, which relies on Init creating it first and on Reset setting the index counter back.
 */
#include "engine/platform/sound_manager.h"

#include <algorithm>

#include "engine/foundation/instance_registry.h"
#include "engine/log/q_log.h"
#include "engine/ui/plugin_static_function.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv {
namespace {

const char* PoolName(SoundManager::PoolType pool) {
  return pool == SoundManager::PoolType::BackGroundMusic ? "BackGroundMusic" : "DefaultSound";
}

bool Contains(const auto& list, int32_t index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

// Removes every match and does nothing when the index is absent, so callers need not check first.
void Erase(auto& list, int32_t index) { std::erase(list, index); }

// Starts a source again: a paused one where it stopped, a stopped one from the start.
void StartAgain(host::AudioSource& source) {
  // Tested before isPlaying, because a paused source can also report that it is not playing and
  // would then be started from the beginning.
  if (source.isPaused()) {
    source.UnPause();
  } else if (!source.isPlaying()) {
    source.Play();
  }
}

}  // namespace

// Creates the manager on first use. Once a manager has been destroyed this answers null instead of
// making a new one, until Reset clears the flag, so callers must check the result.
std::shared_ptr<SoundManager> SoundManager::GetInstance() {
  if (isDestory) return nullptr;
  if (!Instances) {
    auto obj = host::SceneObject::Create("SoundManager");
    host::Object::DontDestroyOnLoad(obj);
    obj->AddComponent<SoundManager>();  // Awake records it
  }
  return Instances;
}

// The lookup that never creates: null when there is no manager or its object is already destroyed.
std::shared_ptr<SoundManager> SoundManager::Existing() {
  return Instances && !Instances->destroyed() ? Instances : nullptr;
}

// The flag is cleared after the destruction because OnDestroy sets it; the other way round
// GetInstance would go on answering null. The counter goes back to -1 since NewSource raises it
// before use, which makes the next first source number 0.
void SoundManager::Reset() {
  if (Instances && !Instances->destroyed()) host::Object::DestroyImmediate(Instances->gameObject());
  Instances.reset();
  isDestory = false;
  _GlobalIndex = -1;
  BGVOLUME = BGPITCH = DFVOLUME = DFPITCH = 1;
}

void SoundManager::Awake() {
  // Recorded inside Awake because GetInstance returns this field right after AddComponent.
  Instances = std::static_pointer_cast<SoundManager>(shared_from_this());
  InstanceRegistry::Register(&Reset);
  Init();
}

void SoundManager::OnDestroy() {
  isDestory = true;
  Instances.reset();
}

void SoundManager::Init() {
  auto self = gameObject();
  if (!self->GetComponent<host::AudioListener>()) self->AddComponent<host::AudioListener>();
  // Must come before the loop: the first source made gets index 0, which BoundMusic looks up and
  // Free refuses. With _DefaultASNumber at 3, the sound sources would be 1 to 3.
  GetSourceByPool(PoolType::BackGroundMusic, SoundType::SOUND_BG, BGVOLUME, BGPITCH, true);
  for (int i = 0; i < _DefaultASNumber; ++i)
    GetSourceByPool(PoolType::DefaultSound, SoundType::SOUND_DEFAULT, DFVOLUME, DFPITCH, false);
  mLastClearAudioClipTime = host::Time::realtimeSinceStartup();
}

// Makes a source on a child object of its own, named after pool and number, such as
// "DefaultSound_4", and stores its record under that number. It does not enter the free list here,
// so a caller that plays on it at once already owns it.
SoundManager::AudioSourceElement SoundManager::NewSource(PoolType poolname, SoundType soundType,
                                                         float lvolume, float lpitch, bool loop) {
  ++_GlobalIndex;
  auto obj = host::SceneObject::Create(std::string(PoolName(poolname)) + "_" +
                                       std::to_string(_GlobalIndex));
  AudioSourceElement record;
  record._soundType = soundType;
  record._sourceIndex = _GlobalIndex;
  record._source = obj->AddComponent<host::AudioSource>();
  record.volume = lvolume;
  record.pitch = lpitch;
  record.loop = loop;
  PluginStaticFunction::SetParent(obj, transform(), false, true);
  m_GlobalAudioSources[record._sourceIndex] = record;
  return record;
}

// The music source never goes to the free list: index 0 is for music only.
SoundManager::AudioSourceElement SoundManager::GetSourceByPool(PoolType poolname,
                                                               SoundType soundType, float lvolume,
                                                               float lpitch, bool loop) {
  AudioSourceElement record = NewSource(poolname, soundType, lvolume, lpitch, loop);
  if (poolname != PoolType::BackGroundMusic) m_FreeIndex.push_back(record._sourceIndex);
  return record;
}

const SoundManager::AudioSourceElement* SoundManager::Record(int32_t index) const {
  auto it = m_GlobalAudioSources.find(index);
  return it == m_GlobalAudioSources.end() ? nullptr : &it->second;
}

std::shared_ptr<host::AudioSource> SoundManager::SourceOf(int32_t index) const {
  const AudioSourceElement* r = Record(index);
  return r ? r->_source : nullptr;
}

// Answers -1 for a name with no entry, whereas 0 means that nobody holds the clip any more and its
// entry is waiting for CheckPlayed.
int SoundManager::ClipCount(const std::string& name) const {
  auto it = m_ClipRefCountMap.find(name);
  return it == m_ClipRefCountMap.end() ? -1 : it->second;
}

// Copies the record of source 0 on first use and returns that copy from then on. Later changes to
// the stored record do not reach it, which is why SetBGMusicVolume writes to both.
SoundManager::AudioSourceElement& SoundManager::BoundMusic() {
  if (!bg_bound_) {
    m_BGAudioSourceElement = m_GlobalAudioSources.at(0);
    bg_bound_ = true;
  }
  return m_BGAudioSourceElement;
}

// ---- Managed sources -------------------------------------------------------------------------

void SoundManager::PlayBGMusic(const std::string& audioname, bool isloop) {
  PlaySoundInterface(audioname, PoolType::BackGroundMusic, SoundType::SOUND_BG, BGVOLUME, BGPITCH,
                     isloop, -1);
}

int32_t SoundManager::PlayUISound(const std::string& audioname, bool isloop, int32_t sourceIndex) {
  // An empty name starts nothing and leaves the given source as it is.
  if (audioname.empty()) return sourceIndex;
  return PlaySoundInterface(audioname, PoolType::DefaultSound, SoundType::SOUND_DEFAULT, DFVOLUME,
                            DFPITCH, isloop, sourceIndex);
}

// Picks a source in one of four ways: the index asked for, the bound music source, the front of
// the free list, or a new source when that list is empty. The number is returned at once, even
// when the clip still has to load and the sound starts later.
int32_t SoundManager::PlaySoundInterface(const std::string& audioname, PoolType poolType,
                                         SoundType soundType, float volume, float pitch, bool loop,
                                         int32_t selectIndex) {
  const bool isBG = soundType == SoundType::SOUND_BG;
  AudioSourceElement record;
  if (selectIndex != -1) {
    const AudioSourceElement* chosen = Record(selectIndex);
    // Source 0 is refused for anything but music, so a sound cannot cut the music off.
    if (!chosen || (selectIndex == 0 && !isBG)) {
      QLog::LogWarning("SoundManager: no source {0} for the sound {1}", selectIndex, audioname);
      return selectIndex;
    }
    record = *chosen;
    // Taken off the free list so that the next request without an index cannot be given the same
    // source.
    Erase(m_FreeIndex, selectIndex);
    if (isBG) {
      m_BGAudioSourceElement = record;
      bg_bound_ = true;
    }
  } else if (isBG) {
    record = BoundMusic();
    // The old music ends and gives its clip back before the new one is looked up, so there is
    // silence while a load runs.
    Stop(record, true);
  } else if (m_FreeIndex.empty()) {
    record = NewSource(poolType, soundType, volume, pitch, loop);
  } else {
    const int32_t index = m_FreeIndex.front();
    m_FreeIndex.pop_front();
    record = m_GlobalAudioSources.at(index);
  }

  const std::string name = MediaShortName(audioname);
  if (auto it = m_AudioClips.find(name); it != m_AudioClips.end()) {
    // The request's settings go into a copy; the stored record keeps the values it was created
    // with.
    AudioSourceElement request = record;
    request.volume = volume;
    request.pitch = pitch;
    request.loop = loop;
    Play(request, it->second, name, isBG);
  } else {
    // Only the index travels with the load; SoundOnCompleted looks the record up again when the
    // clip arrives.
    GetClipNew({.name = audioname,
                .index = record._sourceIndex,
                .volume = volume,
                .pitch = pitch,
                .loop = loop,
                .music = isBG});
  }
  return record._sourceIndex;
}

// The global volume of the kind wins over the record's: it is set before the start so that what
// is heard from the first moment is that volume.
void SoundManager::Play(const AudioSourceElement& record,
                        const std::shared_ptr<host::AudioClip>& clip, const std::string& name,
                        bool isBG) {
  host::AudioSource& source = *record._source;
  if (source.isPlaying()) source.Stop();
  source.SetClip(clip);
  source.SetVolume(isBG ? BGVOLUME : DFVOLUME);
  source.SetPitch(record.pitch);
  source.SetLoop(record.loop);
  source.Play();
  // The count rises only when AddRef answers true, to match the one GiveBack per name in Stop.
  // Names from earlier clips on this source stay held until that Stop, as nothing is given back
  // here.
  if (record.AddRef(name)) ++m_ClipRefCountMap[name];
  // Music stays out of this list, so the calls built on ForPlaying do not reach it; it is
  // controlled through BoundMusic.
  if (!isBG && !Contains(m_PlayingIndex, record._sourceIndex))
    m_PlayingIndex.push_back(record._sourceIndex);
}

// Silences the source, drops its clip and gives back each name the record held. With isBG false
// the source also leaves the playing list and returns to the free list.
void SoundManager::Stop(const AudioSourceElement& record, bool isBG) {
  host::AudioSource& source = *record._source;
  if (source.isPlaying()) source.Stop();
  source.SetClip(nullptr);
  if (!isBG) {
    Erase(m_PlayingIndex, record._sourceIndex);
    Free(record._sourceIndex);
  }
  for (const auto& name : record.RefClips->PopAll()) GiveBack(name);
}

void SoundManager::Free(int32_t index) {
  // Guards the free list: index 0 stays out, and a second Stop cannot add a source twice, which
  // would let two sounds share it.
  if (index != 0 && !Contains(m_FreeIndex, index)) m_FreeIndex.push_back(index);
}

void SoundManager::GiveBack(const std::string& name) {
  // Lowers the count but keeps the entry at zero, since CheckPlayed finds clips to unload by
  // walking these entries.
  if (auto it = m_ClipRefCountMap.find(name); it != m_ClipRefCountMap.end()) --it->second;
}

void SoundManager::Pause(const AudioSourceElement& record) {
  if (record._source->isPlaying()) record._source->Pause();
}

void SoundManager::Resume(const AudioSourceElement& record) {
  host::AudioSource& source = *record._source;
  // A source whose clip was dropped by Stop has nothing to resume and is left silent.
  if (source.clip() && source.clip()->LoadAudioData()) StartAgain(source);
}

void SoundManager::Switch(const AudioSourceElement& record) {
  if (!record._switch) Stop(record, false);
}

template <typename F>
void SoundManager::ForPlaying(int want, F f) {
  // Works on a copy because f may be Stop, which erases from m_PlayingIndex: with 1, 2, 3 playing,
  // stopping 1 in the live list would shift 2 into its place and upset the loop. A `want` of -1
  // matches every kind.
  const std::vector<int32_t> playing = m_PlayingIndex;
  for (int32_t index : playing) {
    const AudioSourceElement* r = Record(index);
    if (r && (want == -1 || static_cast<int>(r->_soundType) == want)) f(*r);
  }
}

void SoundManager::PauseUISound(int32_t sourceIndex) {
  const AudioSourceElement* r = Record(sourceIndex);
  if (r && Contains(m_PlayingIndex, sourceIndex) && r->_soundType == SoundType::SOUND_DEFAULT)
    Pause(*r);
}

void SoundManager::StopUISound(int32_t sourceIndex) {
  const AudioSourceElement* r = Record(sourceIndex);
  if (r && Contains(m_PlayingIndex, sourceIndex) && r->_soundType == SoundType::SOUND_DEFAULT)
    Stop(*r, false);
}

void SoundManager::StopBgSound() {
  ForPlaying(static_cast<int>(SoundType::SOUND_BG),
             [this](const AudioSourceElement& r) { Stop(r, false); });
}
void SoundManager::StopAllSound() {
  ForPlaying(-1, [this](const AudioSourceElement& r) { Stop(r, false); });
}
void SoundManager::PauseAllSound() { ForPlaying(-1, &SoundManager::Pause); }
void SoundManager::ResumeAllSound() { ForPlaying(-1, &SoundManager::Resume); }
void SoundManager::PauseSound() {
  ForPlaying(static_cast<int>(SoundType::SOUND_DEFAULT), &SoundManager::Pause);
}
void SoundManager::ResumeSound() {
  ForPlaying(static_cast<int>(SoundType::SOUND_DEFAULT), &SoundManager::Resume);
}
void SoundManager::SwitchSound(bool isActive) {
  // Switching on does nothing here; sounds stopped by switching off are not started again.
  if (isActive) return;
  ForPlaying(static_cast<int>(SoundType::SOUND_DEFAULT),
             [this](const AudioSourceElement& r) { Stop(r, false); });
}

void SoundManager::PauseBGMusic() { Pause(BoundMusic()); }
void SoundManager::StopBGMusic() { Stop(BoundMusic(), true); }
void SoundManager::ResumeBGMusic() { Resume(BoundMusic()); }

void SoundManager::SwitchMusic(bool isActive) {
  const AudioSourceElement& music = BoundMusic();
  if (isActive) {
    if (!music._source->isPlaying()) Resume(music);
  } else {
    // Passing false is harmless to the free list, because Free ignores index 0.
    Stop(music, false);
  }
}

// Changes the global value, the source already bound, the bound copy and the stored record, so
// that the sounding music and later starts agree.
void SoundManager::SetBGMusicVolume(float value) {
  BGVOLUME = value;
  if (bg_bound_) m_BGAudioSourceElement._source->SetVolume(value);
  AudioSourceElement& music = BoundMusic();
  music.volume = value;
  m_GlobalAudioSources.at(music._sourceIndex).volume = value;
}

// Takes effect when a sound is next started, or when an object sound is resumed; sources already
// playing keep their volume.
void SoundManager::SetSoundVolume(float value) { DFVOLUME = value; }

// ---- Loading clips ---------------------------------------------------------------------------

void SoundManager::GetClipNew(PendingSound request) {
  if (request.name.empty()) return;
  const std::string name = request.name;
  // The callback holds the manager weakly, so a load still running neither keeps it alive nor
  // calls into a destroyed one.
  std::weak_ptr<SoundManager> self = std::static_pointer_cast<SoundManager>(shared_from_this());
  auto done = [self](const std::shared_ptr<WWWLoaderBatch>& batch) {
    if (auto manager = self.lock(); manager && !manager->destroyed())
      manager->SoundOnCompleted(batch);
  };
  // A request that cannot even start gets no completion call, so its source is given back here.
  if (!RequestMediaBundle("sound", name, std::move(done), request)) LoadFailed(request);
}

void SoundManager::SoundOnCompleted(const std::shared_ptr<WWWLoaderBatch>& batch) {
  const auto& params = batch->batchParams();
  const PendingSound* request =
      params.empty() ? nullptr : std::any_cast<PendingSound>(&params.front());
  auto loader = CompletedMediaLoader(batch);
  if (!request) return;
  // Copied because the pointer leads into the batch's parameters, and the batch may be let go
  // further down.
  const PendingSound wanted = *request;
  if (!loader) {
    LoadFailed(wanted);
    return;
  }
  const std::string name = MediaShortName(wanted.name);
  if (name.empty()) return;

  // A second load of a name already cached plays the cached clip and lets its own batch go.
  std::shared_ptr<host::AudioClip> clip;
  if (auto it = m_AudioClips.find(name); it != m_AudioClips.end()) {
    clip = it->second;
    if (batch != nullptr) MediaBatchCache::LetGo(batch);
  } else {
    clip = FirstMediaAsset<host::AudioClip>(loader);
    // Kept before the clip is checked, so that the failure path below can release the bundle under
    // the same name.
    m_CacheWWWLoaderBatch.Keep(name, batch);
    if (!clip || !clip->LoadAudioData()) {
      QLog::LogWarning("SoundManager: no playable clip in the bundle of {0}", wanted.name);
      UninstallWWWLoaderBatch(name);
      LoadFailed(wanted);
      return;
    }
    m_AudioClips[name] = clip;
  }

  // A weak pointer that was never set also counts as expired, so managed sounds skip this block
  // and continue with their index.
  if (!wanted.monitor.expired()) {
    auto monitor = wanted.monitor.lock();
    // Stop clears monitor->source, so an object sound stopped while its clip was loading does not
    // start when the clip arrives.
    if (monitor && !monitor->destroyed() && monitor->source) Play(*monitor, clip, name);
    return;
  }
  const AudioSourceElement* stored = Record(wanted.index);
  if (!stored) return;
  AudioSourceElement record = *stored;
  record.volume = wanted.volume;
  record.pitch = wanted.pitch;
  record.loop = wanted.loop;
  Play(record, clip, name, wanted.music);
}

// A managed source that waited for a clip that never came is free again.
void SoundManager::LoadFailed(const PendingSound& request) {
  // Music is left out, and so is a source that is playing: one chosen by index is not stopped
  // while its new clip loads, so after a failure it may still be sounding with the earlier one.
  if (request.index > 0 && !request.music && !Contains(m_PlayingIndex, request.index))
    Free(request.index);
}

void SoundManager::UninstallWWWLoaderBatch(const std::string& uninstallKey) {
  m_CacheWWWLoaderBatch.Release(uninstallKey);
}

// ---- The periodic check ----------------------------------------------------------------------

void SoundManager::CheckPlayed() {
  const float now = host::Time::realtimeSinceStartup();
  // The check runs only when more than cacheTime has passed: with a value of 30, a call after
  // exactly 30 seconds returns and one after 30.5 goes on.
  if (now - mLastClearAudioClipTime <= cacheTime) return;
  mLastClearAudioClipTime = now;

  // Finished sources go back; a paused one has not finished.
  m_ReleaseTempIndexs.clear();
  // Indexes are gathered first and stopped afterwards, because Stop erases from the list being
  // walked.
  for (int32_t index : m_PlayingIndex) {
    const AudioSourceElement* r = Record(index);
    if (!r) continue;
    const host::AudioSource& source = *r->_source;
    const bool idle = !source.isPlaying() && !source.isPaused();
    const bool music = r->_soundType == SoundType::SOUND_BG;
    if ((!music && idle) || (music && r->_isStop && idle)) m_ReleaseTempIndexs.push_back(index);
  }
  // Comes before the clip pass so that counts lowered here are seen there: a clip held by one
  // finished source drops from 1 to 0 and can be unloaded in the same check.
  for (int32_t index : m_ReleaseTempIndexs) Stop(m_GlobalAudioSources.at(index), false);

  // Clips nobody holds go, with their bundles.
  m_ReleaseTempFlags.clear();
  // Gathered first as well, since entries are erased from this map in the loop below.
  for (const auto& [name, count] : m_ClipRefCountMap)
    if (count <= 0) m_ReleaseTempFlags.push_back(name);
  for (const auto& name : m_ReleaseTempFlags) {
    // The cached clip is looked up under the name with the suffix first, then under the plain
    // name.
    std::string key = name + CompatibleSuffix;
    if (!m_AudioClips.contains(key)) key = name;
    if (auto it = m_AudioClips.find(key); it != m_AudioClips.end()) {
      auto clip = it->second;
      // When this answers false, the clip and its bundle stay cached and a later request can play
      // them. Otherwise the clip is destroyed before its bundle is released.
      if (clip->UnloadAudioData()) {
        host::Object::DestroyImmediate(clip);
        m_AudioClips.erase(it);
        UninstallWWWLoaderBatch(key);
      }
    }
    m_ClipRefCountMap.erase(name);
  }
}

// ---- Object sounds ---------------------------------------------------------------------------

void SoundManager::PlayObjectSound(const std::shared_ptr<host::SceneObject>& obj,
                                   const std::string& audioname, bool isloop) {
  if (!host::Alive(obj) || audioname.empty()) return;
  auto source = obj->GetComponent<host::AudioSource>();
  if (!source) source = obj->AddComponent<host::AudioSource>();
  auto monitor = obj->GetComponent<SoundResMonitor>();
  if (!monitor) monitor = obj->AddComponent<SoundResMonitor>();
  // Must precede the next line, because Stop clears monitor->source.
  if (monitor->clip && monitor->source) Stop(*monitor);
  monitor->source = source;
  monitor->isLoop = isloop;
  const std::string name = MediaShortName(audioname);
  if (auto it = m_AudioClips.find(name); it != m_AudioClips.end()) {
    Play(*monitor, it->second, name);
  } else {
    // Carries the monitor instead of a source index, which sends the finished load down the object
    // path in SoundOnCompleted.
    GetClipNew({.name = audioname, .monitor = monitor});
  }
}

void SoundManager::Play(SoundResMonitor& monitor, const std::shared_ptr<host::AudioClip>& clip,
                        const std::string& name) {
  monitor.clip = clip;
  host::AudioSource& source = *monitor.source;
  source.SetClip(clip);
  source.SetLoop(monitor.isLoop);
  source.SetVolume(DFVOLUME);
  source.Play();
  if (monitor.AddRef(name)) ++m_ClipRefCountMap[name];
}

void SoundManager::Stop(SoundResMonitor& monitor) {
  if (monitor.source) {
    if (monitor.source->isPlaying()) monitor.source->Stop();
    monitor.source->SetClip(nullptr);
    monitor.source.reset();
  }
  // Runs even when the source is already gone, so references still held are returned to the shared
  // counts.
  for (const auto& name : monitor.RefClips.PopAll()) GiveBack(name);
}

void SoundManager::StopObjectSound(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return;
  if (auto monitor = obj->GetComponent<SoundResMonitor>()) Stop(*monitor);
}

void SoundManager::PauseObjectSound(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return;
  auto monitor = obj->GetComponent<SoundResMonitor>();
  if (monitor && monitor->source && monitor->source->isPlaying()) monitor->source->Pause();
}

void SoundManager::ResumeObjectSound(const std::shared_ptr<host::SceneObject>& obj) {
  if (!host::Alive(obj)) return;
  auto monitor = obj->GetComponent<SoundResMonitor>();
  if (!monitor || !monitor->source || !monitor->source->clip()) return;
  // Applied again because the volume may have changed during the pause: paused at 1 and set to 0.3
  // since, the sound comes back at 0.3.
  monitor->source->SetVolume(DFVOLUME);
  StartAgain(*monitor->source);
}

}  // namespace orv
