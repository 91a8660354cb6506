#pragma once
// The record of what the stand-in audio played, since nothing is heard on this machine: every
// event of every audio source (frame, time, the source's object name, the clip, volume, pitch,
// loop and what happened) and every load and unload of a clip's sample data, in order; and what
// each source plays now. Enough to say which sounds were heard, on which source, how loud and for
// how long. Host::Reset empties it and clears the clips' test switches.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace orv::host {

class AudioSource;

enum class AudioEvent : int { Play, Pause, Resume, Stop, End, DataLoad, DataUnload };
const char* AudioEventName(AudioEvent event);

struct AudioJournalEntry {
  AudioEvent event = AudioEvent::Play;
  int frame = 0;
  float time = 0;      // Time::time() when it happened
  std::string source;  // the source's object name; empty for data loads and unloads
  std::string clip;    // the clip's name
  float volume = 0;
  float pitch = 0;
  bool loop = false;
  bool ok = true;  // data loads and unloads: whether they worked
};

// A source that plays now and where it is in its clip.
struct AudioNowPlaying {
  std::string source;
  std::string clip;
  float volume = 0;
  float pitch = 0;
  bool loop = false;
  float time = 0;
};

class AudioJournal {
 public:
  static const std::vector<AudioJournalEntry>& entries();
  // Stamps the entry with the frame and time and appends it.
  static void Record(AudioJournalEntry entry);
  // The live sources that play now, in the order they first played.
  static std::vector<AudioNowPlaying> NowPlaying();
  // The sources that ever played (the journal keeps them weakly).
  static void Track(const std::shared_ptr<AudioSource>& source);
  // One line per entry: "frame 12 t=0.40 play DefaultSound_1 click vol=1.00 pitch=1.00 loop=0".
  static std::string Text();
  static void Reset();
};

}  // namespace orv::host
