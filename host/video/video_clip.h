#pragma once
// A video clip of a bundle (the "video" asset kind), described, not decoded: its frame size in
// pixels and its length in seconds. The bundle decoder refuses sizes outside 1..16384 and a
// length that is negative or not finite. Ownership: shared. Main thread only.

#include <memory>
#include <string>

#include "host/scene/object.h"

namespace orv::host {

class VideoClip : public Object {
 public:
  static constexpr int kMaxSize = 16384;

  static std::shared_ptr<VideoClip> Create(std::string name, int width, int height, float length) {
    std::shared_ptr<VideoClip> c(new VideoClip(std::move(name)));
    c->width_ = width;
    c->height_ = height;
    c->length_ = length;
    return c;
  }
  int width() const { return width_; }
  int height() const { return height_; }
  float length() const { return length_; }

 private:
  explicit VideoClip(std::string name) : Object(std::move(name)) {}
  int width_ = 0;
  int height_ = 0;
  float length_ = 0;
};

}  // namespace orv::host
