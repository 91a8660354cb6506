// The decoders of the model assets: "clip" entries (first byte even) and an engine-style data
// asset (first byte odd) through the DataAssets registry, with a decoder of the mesh-holder shape
// (bone names and a template named in the same bundle, here never found). A clip that decodes is
// checked (length finite and not negative, a known wrap mode, events in time order inside the
// clip) and then played on an animation component for a few frames of fuzzed lengths at a
// fuzzed speed, in each wrap mode and with a cross-fade. Traps on a broken clip or a clip event
// message received more often than the frames could cross it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/anim/animation.h"
#include "host/assets/data_assets.h"
#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/scene_object.h"
#include "host/scene/template_assets.h"

namespace {

using namespace orv::host;

class Holder : public DataAsset {
 public:
  Holder(std::string name, std::vector<std::string> bones)
      : DataAsset(std::move(name), "meshholder"), bones(std::move(bones)) {}
  std::vector<std::string> bones;
};

std::shared_ptr<DataAsset> DecodeHolder(const std::string& name, const nlohmann::json& j,
                                        std::string* why) {
  auto bones = j.find("bones");
  auto content = j.find("meshContent");
  if (bones == j.end() || !bones->is_array() || content == j.end() || !content->is_string()) {
    *why = "needs bones and meshContent";
    return nullptr;
  }
  std::vector<std::string> names = bones->get<std::vector<std::string>>();  // may throw
  TemplateAssets::Resolve<SceneObject>(content->get<std::string>(), "template");
  return std::make_shared<Holder>(name, std::move(names));
}

class Counter : public Component {
 public:
  bool OnMessage(std::string_view, const std::string&) override {
    ++calls;
    return true;
  }
  long calls = 0;
};

void CheckClip(const AnimationClip& clip) {
  const float len = clip.length();
  if (!std::isfinite(len) || len < 0 || !IsWrapMode(static_cast<int>(clip.wrapMode())))
    std::abort();
  float last = 0;
  for (const auto& e : clip.events()) {
    if (e.functionName.empty() || e.time < last || e.time > len) std::abort();
    last = e.time;
  }
}

void Play(const std::shared_ptr<AnimationClip>& clip, const uint8_t* tail, size_t n) {
  uint8_t knobs[4] = {1, 3, 7, 0};
  std::memcpy(knobs, tail, n < 4 ? n : 4);
  const float speed = (static_cast<int>(knobs[0]) - 64) / 16.0f;
  const WrapMode wraps[] = {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong,
                            WrapMode::ClampForever};
  auto object = SceneObject::Create("model");
  auto anim = object->AddComponent<Animation>();
  auto counter = object->AddComponent<Counter>();
  anim->AddClip(clip, "a");
  anim->AddClip(AnimationClip::Create("b", 0.5f, WrapMode::Loop), "b");
  auto state = anim->state("a");
  state->SetWrapMode(wraps[knobs[1] % 5]);
  state->SetSpeed(speed);
  state->SetNormalizedTime(knobs[2] / 255.0f);
  anim->Play("b");
  anim->CrossFade("a", knobs[3] / 64.0f);
  double travelled = 0;
  for (int i = 0; i < 6; ++i) {
    const double dt = ((knobs[(i + 1) % 4] % 17) + 1) / 8.0;
    Host::Frame(dt);
    travelled += std::fabs(speed) * dt;
    anim->Sample();
    for (const auto& s : anim->lastSample())
      if (!(s.normalizedTime >= 0 && s.normalizedTime <= 1)) std::abort();
  }
  // Each clip length travelled crosses each event at most once (twice counting the start).
  const double len = clip->length();
  const double cycles = len > 0 ? travelled / len + 2 : 2;
  if (static_cast<double>(counter->calls) >
      cycles * static_cast<double>(clip->events().size()) + 1e-9)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    HostLog::SetConsoleEnabled(false);
    return DataAssets::Register("meshholder", &DecodeHolder);
  }();
  if (!ready || size == 0 || size > 65536) return 0;
  // The clip's JSON ends at the first NUL; the bytes after it steer the playing.
  const uint8_t* body = data + 1;
  const size_t rest = size - 1;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(body, 0, rest));
  const size_t json_len = nul ? static_cast<size_t>(nul - body) : rest;
  const std::vector<uint8_t> bytes(body, body + json_len);
  std::string why;
  if (data[0] % 2 == 0) {
    auto clip = AnimationClip::Decode("fuzzed", bytes, &why);
    if (!clip == why.empty()) std::abort();  // a reason exactly when refused
    if (clip) {
      CheckClip(*clip);
      const size_t tail = nul ? rest - json_len - 1 : 0;
      Play(clip, nul ? nul + 1 : body, tail);
    }
  } else {
    auto asset = DataAssets::Decode("meshholder", "fuzzed", bytes, &why);
    if (!asset == why.empty()) std::abort();
    if (asset && asset->typeWord() != "meshholder") std::abort();
  }
  Host::Reset();
  return 0;
}
