#include "host/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/log/host_log.h"
#include "host/loop/time.h"
#include "host/scene/template_assets.h"

namespace orv::host {

int Animator::StringToHash(std::string_view name) {
  // FNV-1a; 0 stands for "the default state" and is never answered.
  uint32_t h = 2166136261u;
  for (const unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  if (h == 0) h = 1;
  return static_cast<int>(h);
}

void Animator::SetSpeed(float speed) {
  if (!std::isfinite(speed)) {
    HostLog::LogError("Animator.speed: not a finite number");
    return;
  }
  speed_ = speed;
}

void Animator::SetLayers(std::vector<AnimatorLayer> layers) {
  layers_ = std::move(layers);
  current_.assign(layers_.size(), LayerState());
}

bool Animator::PlayOnLayer(size_t layer, int hash, float normalizedTime) {
  const auto& states = layers_[layer].states;
  if (states.empty()) return false;
  int index = -1;
  if (hash == 0) {
    index = 0;
  } else {
    for (size_t i = 0; i < states.size() && index < 0; ++i)
      if (StringToHash(states[i].name) == hash) index = static_cast<int>(i);
  }
  if (index < 0) return false;
  LayerState& at = current_[layer];
  if (std::isfinite(normalizedTime)) {
    at.normalizedTime = normalizedTime;
  } else if (at.current != index) {
    at.normalizedTime = 0;
  }
  at.current = index;
  return true;
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  plays_.push_back({stateNameHash, layer, normalizedTime});
  if (layer >= layerCount() || layer < -1) {
    HostLog::LogWarning("Animator.Play: no layer " + std::to_string(layer));
    return;
  }
  bool found = false;
  if (layer >= 0) {
    found = PlayOnLayer(static_cast<size_t>(layer), stateNameHash, normalizedTime);
  } else {
    for (size_t i = 0; i < layers_.size(); ++i)
      found = PlayOnLayer(i, stateNameHash, normalizedTime) || found;
  }
  if (!found)
    HostLog::LogWarning("Animator.Play: state " + std::to_string(stateNameHash) +
                        " could not be found");
}

std::optional<AnimatorStateInfo> Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return std::nullopt;
  const auto& states = layers_[static_cast<size_t>(layer)].states;
  if (states.empty()) return std::nullopt;
  const LayerState& at = current_[static_cast<size_t>(layer)];
  const AnimatorState& s = states[static_cast<size_t>(at.current)];
  return AnimatorStateInfo{StringToHash(s.name), s.length, at.normalizedTime};
}

void Animator::Update() {
  const float dt = Time::deltaTime() * speed_;
  for (size_t i = 0; i < layers_.size() && dt != 0; ++i) {
    const auto& states = layers_[i].states;
    if (states.empty()) continue;
    const float len = states[static_cast<size_t>(current_[i].current)].length;
    if (len > 0) current_[i].normalizedTime += dt / len;
  }
  Pose();
}

void Animator::Pose() {
  SceneObject* object = sceneObject();
  if (!object) return;
  static std::vector<PoseSampler::Input> inputs;
  inputs.clear();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const auto& states = layers_[i].states;
    if (states.empty()) continue;
    const AnimatorState& s = states[static_cast<size_t>(current_[i].current)];
    if (!s.motion) continue;
    const float len = s.motion->length();
    const float n = current_[i].normalizedTime;
    const WrapMode wrap = s.motion->wrapMode();
    float at = 0;
    if (wrap == WrapMode::Loop) {
      at = (n - std::floor(n)) * len;
    } else if (wrap == WrapMode::PingPong) {
      const float p = n - 2.0f * std::floor(n / 2.0f);
      at = (p > 1.0f ? 2.0f - p : p) * len;
    } else {
      at = std::clamp(n, 0.0f, 1.0f) * len;
    }
    inputs.push_back({s.motion.get(), at, layers_[i].weight, static_cast<int>(i)});
  }
  if (!inputs.empty()) sampler_.Apply(*object->transform(), inputs);
}

bool Animator::OnMessage(std::string_view method, const std::string& arg) {
  if (method != "OnDeserialize") return false;
  const auto data = TemplateAssets::ParseData(arg, "Animator");
  if (auto it = data.find("speed"); it != data.end() && it->is_number())
    SetSpeed(static_cast<float>(it->get<double>()));
  if (auto it = data.find("layers"); it != data.end() && it->is_array()) {
    std::vector<AnimatorLayer> layers;
    for (const auto& l : *it) {
      AnimatorLayer layer;
      if (l.is_object())
        if (auto w = l.find("weight"); w != l.end() && w->is_number()) {
          const float weight = w->get<float>();
          if (std::isfinite(weight)) layer.weight = std::clamp(weight, 0.0f, 1.0f);
        }
      auto states = l.is_object() ? l.find("states") : l.end();
      if (states != l.end() && states->is_array()) {
        for (const auto& s : *states) {
          if (!s.is_object()) continue;
          auto name = s.find("name");
          auto length = s.find("length");
          if (name == s.end() || !name->is_string()) continue;
          double len = 0;
          if (length != s.end()) {
            len = length->is_number() ? length->get<double>() : -1;
            if (!std::isfinite(len) || len < 0 || len > 1e6) continue;
          }
          std::shared_ptr<AnimationClip> motion;
          if (auto clip = s.find("clip"); clip != s.end() && clip->is_string()) {
            motion = TemplateAssets::Resolve<AnimationClip>(clip->get<std::string>(), "clip");
            if (motion && length == s.end()) len = motion->length();
          }
          layer.states.push_back(
              {name->get<std::string>(), static_cast<float>(len), std::move(motion)});
        }
      }
      layers.push_back(std::move(layer));
    }
    SetLayers(std::move(layers));
  }
  return true;
}

std::shared_ptr<Component> Animator::Clone() const {
  auto copy = std::make_shared<Animator>(*this);
  copy->plays_.clear();
  copy->sampler_.Reset();
  return copy;
}

}  // namespace orv::host
