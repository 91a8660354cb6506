// The sample data of the bundles' audio clips: loads and unloads are journaled, and tests can
// make either fail.
#include "host/assets/asset_types.h"
#include "host/audio/audio_journal.h"

namespace orv::host {
namespace {

bool fail_loads = false;
bool fail_unloads = false;

}  // namespace

bool AudioClip::LoadAudioData() {
  const bool ok = !fail_loads;
  if (ok) data_loaded_ = true;
  AudioJournal::Record({.event = AudioEvent::DataLoad, .clip = name(), .ok = ok});
  return ok;
}

bool AudioClip::UnloadAudioData() {
  const bool ok = !fail_unloads;
  if (ok) data_loaded_ = false;
  AudioJournal::Record({.event = AudioEvent::DataUnload, .clip = name(), .ok = ok});
  return ok;
}

void AudioClip::FailDataLoads(bool fail) { fail_loads = fail; }
void AudioClip::FailDataUnloads(bool fail) { fail_unloads = fail; }

int64_t AudioClip::GetRuntimeMemorySize() const {
  int64_t bytes = Object::GetRuntimeMemorySize();
  if (data_loaded_) bytes += static_cast<int64_t>(samples()) * channels_ * 2;
  return bytes;
}

}  // namespace orv::host
