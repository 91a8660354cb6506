/*
 * Plays the shared table as a chain of straight segments: SetArg aims at entry 0, Update counts
 * one frame per call, and each entry reached makes MoveToEntry prepare the next. SetArg has to
 * come before SetEnable(true), which does not rewind the position. A table replaced during a blink
 * is read from the next entry on.
 */
#include "engine/models/blink_object_custom_frame.h"

#include <algorithm>

#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"

namespace orv {

std::vector<int> BlinkObjectCustomFrame::frameList;
std::vector<float> BlinkObjectCustomFrame::frameToIntensityList;
int BlinkObjectCustomFrame::frameCount = 0;
bool BlinkObjectCustomFrame::hasInit = false;

namespace {

void WriteIntensity(const ModelData::MaterialList& mats, float value) {
  for (const auto& m : mats)
    if (host::Alive(m)) m->SetFloat(ShaderManager::IntensityId, value);
}

}  // namespace

void BlinkObjectCustomFrame::SetCustomeFrameList(
    const std::optional<std::vector<int>>& frames,
    const std::optional<std::vector<float>>& intensities) {
  if (!frames || !intensities || frames->size() != intensities->size()) return;
  int previous = 0;
  for (int f : *frames) {
    if (f < previous) return;
    previous = f;
  }
  if (std::any_of(intensities->begin(), intensities->end(), [](float v) { return v < 0; })) return;
  frameList = *frames;
  frameToIntensityList = *intensities;
  frameCount = static_cast<int>(frames->size());
  hasInit = true;
}

// Reads the table unchecked, so callers first make sure that entry `curIndex` exists.
void BlinkObjectCustomFrame::MoveToEntry() {
  // The old target is the start of the new segment, so it is saved before being overwritten.
  const int startFrame = nextFrame;
  const float startIntensity = nextIntensity;
  nextFrame = frameList[curIndex];
  nextIntensity = frameToIntensityList[curIndex];
  const int frames = nextFrame - startFrame;
  if (frames <= 0) {
    // Nothing to spread the change over: the segment is at its intensity at once.
    curIntensity = nextIntensity;
    curDeltaIntensity = 0;
    return;
  }
  curIntensity = startIntensity;
  // From intensity 1 at frame 0 to 3 at frame 4 the step is 0.5: Update writes 1.5, 2 and 2.5,
  // then the entry's own 3.
  curDeltaIntensity = (nextIntensity - startIntensity) / static_cast<float>(frames);
}

void BlinkObjectCustomFrame::SetArg(const std::shared_ptr<ModelData>& model) {
  modelData = model;
  copies_.Clear();
  curFrame = 0;
  curIndex = 0;
  nextFrame = 0;
  nextIntensity = 1;
  curIntensity = 1;
  curDeltaIntensity = 0;
  if (hasInit && frameCount > 0) MoveToEntry();
}

void BlinkObjectCustomFrame::SetEnable(bool on) {
  if (on && !(hasInit && frameCount > 0)) {
    SetEnabled(false);
    return;
  }
  auto model = modelData.lock();
  if (!model) return;
  const auto mats = model->GetCopyMaterials();
  if (on) {
    SetEnabled(!mats.empty() && host::Alive(mats.front()) &&
               mats.front()->HasProperty(ShaderManager::IntensityId));
    return;
  }
  curFrame = 0;
  curIndex = 0;
  SetEnabled(false);
  WriteIntensity(mats, 1);
}

void BlinkObjectCustomFrame::Clear() {
  SetEnabled(false);
  modelData.reset();
  copies_.Clear();
}

void BlinkObjectCustomFrame::Update() {
  auto model = modelData.lock();
  if (!model) return;
  const auto& mats = copies_.Get(*model);
  if (mats.empty()) {
    SetEnable(false);
    return;
  }
  ++curFrame;
  if (curFrame < nextFrame) {
    curIntensity += curDeltaIntensity;
    WriteIntensity(mats, curIntensity);
    return;
  }
  // The table's value is written instead of the running sum, so rounding does not carry over into
  // the next segment. Each entry takes at least one Update: with frames 5 and 5 the second is
  // written at frame 6.
  WriteIntensity(mats, nextIntensity);
  ++curIndex;
  if (curIndex < frameCount) {
    MoveToEntry();
  } else {
    SetEnable(false);
  }
}

}  // namespace orv
