#pragma once
// A particle emitter as data (nothing is simulated or drawn): whether it plays, and beside it on
// the same object the ParticleSystemRenderer, a Renderer whose materials clip and sort the
// particles. Main thread only.

#include <memory>

#include "host/render/renderer.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

namespace orv::host {

class ParticleSystem : public Component {
 public:
  bool isPlaying() const { return playing_; }
  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }
  bool ConflictsWith(const Component& existing) const override {
    return IsKind<ParticleSystem>(existing);
  }
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<ParticleSystem>(*this);
  }

 private:
  bool playing_ = false;
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleSystemRenderer() = default;
  ParticleSystemRenderer(const ParticleSystemRenderer& other) = default;
  // "OnDeserialize": {"materials": ["<material asset>", ...]}.
  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<ParticleSystemRenderer>(*this);
  }
};

}  // namespace orv::host
