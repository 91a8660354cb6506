#pragma once
// A renderer that leaves a trail behind its moving object, as data: how long a trail point lives,
// the start and end widths and whether it is emitting. Nothing is drawn; the values (and the
// renderer's sorting layer and order) are what the engine layer and Lua set and read.
//
// One renderer per object. Main thread only.

#include <memory>

#include "host/render/renderer.h"

namespace orv::host {

class TrailRenderer : public Renderer {
 public:
  TrailRenderer() = default;

  float time() const { return time_; }
  void SetTime(float t) { time_ = t; }
  float startWidth() const { return start_width_; }
  void SetStartWidth(float w) { start_width_ = w; }
  float endWidth() const { return end_width_; }
  void SetEndWidth(float w) { end_width_ = w; }
  bool emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }

  bool ConflictsWith(const Component& existing) const override;
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<TrailRenderer>(*this);
  }

 private:
  float time_ = 5;
  float start_width_ = 1;
  float end_width_ = 1;
  bool emitting_ = true;
};

}  // namespace orv::host
