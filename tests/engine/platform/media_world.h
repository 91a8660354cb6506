#pragma once
// The world of the media tests: a stepped loop with the batch manager, sound and video bundles
// written into a temporary folder and served under their asset paths, and a step that also runs
// the sound manager's per-frame call as the driver does.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/sound_manager.h"
#include "engine/platform/video_manager.h"
#include "engine/resources/batch_manager.h"
#include "host/assets/asset_bundle.h"
#include "host/assets/bundle_writer.h"
#include "host/audio/audio_journal.h"
#include "host/loop/host.h"
#include "tests/support/bundle_world.h"
#include "tests/support/temp_dir.h"

namespace orv::test {

class MediaWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<ServedFileSource>();
    EnterBundleWorld(source_);
    SoundManager::Reset();
  }
  void TearDown() override {
    SoundManager::Reset();
    LeaveBundleWorld();
  }

  // A bundle "<folder>/<name>.assetpk" holding one asset of `type` described by `json`.
  void Bundle(const std::string& folder, const std::string& name, const std::string& asset,
              const std::string& type, const std::string& json) {
    const std::string file = (dir_.path() / (folder + "_" + name + ".assetpk")).string();
    std::string error;
    ASSERT_TRUE(host::WriteBundle(
        file, {{asset, type, asset + ".json", {json.begin(), json.end()}}}, &error))
        << error;
    source_->files["/assetbundle/android/" + folder + "/" + name + ".assetpk"] = file;
  }
  // A sound bundle whose clip is named after the bundle's last part.
  void Sound(const std::string& path, float length = 1.0f) {
    const auto slash = path.rfind('/');
    const std::string clip = slash == std::string::npos ? path : path.substr(slash + 1);
    Bundle("sound", path, clip, "audio", "{\"length\": " + std::to_string(length) + "}");
  }

  // One frame of the engine: the host frame, the sound manager's step, the batches' late step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host::Host::Frame(0.05);
      if (auto sound = SoundManager::Existing()) sound->OnUpdate();
      if (auto* batches = BatchManager::instance()) batches->OnLateUpdate();
    }
  }
  // Past the next 3 s check.
  void PastCheck() {
    host::Host::steppedClock()->Advance(3.1);
    Step();
  }

  // The journal's play events of a source (by object name), as clip names.
  static std::vector<std::string> Plays(const std::string& source) {
    std::vector<std::string> out;
    for (const auto& e : host::AudioJournal::entries())
      if (e.event == host::AudioEvent::Play && e.source == source) out.push_back(e.clip);
    return out;
  }
  static int Count(host::AudioEvent event) {
    int n = 0;
    for (const auto& e : host::AudioJournal::entries()) n += e.event == event;
    return n;
  }

  TempDir dir_;
  std::shared_ptr<ServedFileSource> source_;
};

}  // namespace orv::test
