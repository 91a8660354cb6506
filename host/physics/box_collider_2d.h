#pragma once
// A 2D box shape on a scene object: its size and its offset from the object's position, in the
// object's space. Data only: no 2D query reads it. Main thread only.

#include <memory>

#include "host/math/vector2.h"
#include "host/scene/component.h"

namespace orv::host {

class BoxCollider2D : public Component {
 public:
  const Vector2& size() const { return size_; }
  void SetSize(const Vector2& s) { size_ = s; }
  const Vector2& offset() const { return offset_; }
  void SetOffset(const Vector2& o) { offset_ = o; }
  bool isTrigger() const { return trigger_; }
  void SetIsTrigger(bool v) { trigger_ = v; }

  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<BoxCollider2D>(*this);
  }

 private:
  Vector2 size_ = Vector2::one();
  Vector2 offset_;
  bool trigger_ = false;
};

}  // namespace orv::host
