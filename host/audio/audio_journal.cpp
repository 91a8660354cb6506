/*
 * Keeps a process-wide log of audio events, and a separate list of sources from which it answers
 * what is playing now. Record stamps and appends events, and Text prints them in that order.
 * NowPlaying ignores the log and asks each tracked source for its current state.
 */
#include "host/audio/audio_journal.h"

#include <cstdio>

#include "host/assets/asset_types.h"
#include "host/audio/audio_source.h"
#include "host/loop/time.h"
#include "host/scene/scene_object.h"

namespace orv::host {
namespace {

struct JournalState {
  std::vector<AudioJournalEntry> entries;
  // Weak, so that tracking a source does not keep it alive.
  std::vector<std::weak_ptr<AudioSource>> sources;
};

JournalState& State() {
  // Allocated once and never freed, so it stays usable while other statics are destroyed at exit.
  static auto* state = new JournalState();
  return *state;
}

}  // namespace

const char* AudioEventName(AudioEvent event) {
  switch (event) {
    case AudioEvent::Play:
      return "play";
    case AudioEvent::Pause:
      return "pause";
    case AudioEvent::Resume:
      return "resume";
    case AudioEvent::Stop:
      return "stop";
    case AudioEvent::End:
      return "end";
    case AudioEvent::DataLoad:
      return "load";
    case AudioEvent::DataUnload:
      return "unload";
  }
  return "?";
}

const std::vector<AudioJournalEntry>& AudioJournal::entries() { return State().entries; }

void AudioJournal::Record(AudioJournalEntry entry) {
  // Frame and time are overwritten here, so values a caller puts in them are lost.
  entry.frame = Time::frameCount();
  entry.time = Time::time();
  State().entries.push_back(std::move(entry));
}

// Drops expired sources first, then adds the source only if it is absent; a duplicate would appear
// twice in NowPlaying.
void AudioJournal::Track(const std::shared_ptr<AudioSource>& source) {
  auto& sources = State().sources;
  std::erase_if(sources, [](const std::weak_ptr<AudioSource>& w) { return w.expired(); });
  for (const auto& w : sources)
    if (w.lock() == source) return;
  sources.push_back(source);
}

std::vector<AudioNowPlaying> AudioJournal::NowPlaying() {
  std::vector<AudioNowPlaying> out;
  for (const auto& w : State().sources) {
    auto s = w.lock();
    // A source can be destroyed in the scene while something still holds its pointer, so a
    // successful lock is not enough.
    if (!s || s->destroyed() || !s->isPlaying()) continue;
    const SceneObject* owner = s->sceneObject();
    out.push_back({.source = owner ? owner->name() : std::string(),
                   .clip = s->clip() ? s->clip()->name() : std::string(),
                   .volume = s->volume(),
                   .pitch = s->pitch(),
                   .loop = s->loop(),
                   .time = s->time()});
  }
  return out;
}

// Names are appended as strings, outside the fixed buffer, so long ones are not cut. A play line
// reads "frame 12 t=0.20 play Door Creak vol=1.00 pitch=1.00 loop=0"; data events end after the
// clip with ok or failed.
std::string AudioJournal::Text() {
  std::string out;
  char line[96];
  for (const auto& e : State().entries) {
    std::snprintf(line, sizeof line, "frame %d t=%.2f %s ", e.frame, e.time,
                  AudioEventName(e.event));
    out += line;
    if (e.event == AudioEvent::DataLoad || e.event == AudioEvent::DataUnload) {
      out += e.clip + (e.ok ? " ok\n" : " failed\n");
      continue;
    }
    out += e.source + " " + e.clip;
    std::snprintf(line, sizeof line, " vol=%.2f pitch=%.2f loop=%d\n", e.volume, e.pitch,
                  e.loop ? 1 : 0);
    out += line;
  }
  return out;
}

// Sources are forgotten too, so one that lives on is missing from NowPlaying until it is tracked
// again. The forced load and unload failures are switched off as well.
void AudioJournal::Reset() {
  State().entries.clear();
  State().sources.clear();
  AudioClip::FailDataLoads(false);
  AudioClip::FailDataUnloads(false);
}

}  // namespace orv::host
