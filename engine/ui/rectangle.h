#pragma once
// The dynamic atlas's rectangle value (a placeholder nothing else uses): a key, a position, a
// size and the far edges.

#include <string>

namespace orv::PlinthGIS::Experimental::DynamicAtlas {

struct Rectangle {
  std::string Key;
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float maxX = 0;
  float maxY = 0;

  // Narrower and lower / wider and higher.
  friend bool operator<(const Rectangle& l, const Rectangle& r) {
    return l.width < r.width && l.height < r.height;
  }
  friend bool operator>(const Rectangle& l, const Rectangle& r) {
    return l.width > r.width && l.height > r.height;
  }
  bool IsEmpty() const { return width == 0 && height == 0; }
  // At least as wide and as high as r.
  bool IsContain(const Rectangle& r) const { return width >= r.width && height >= r.height; }
  // The ranges x..maxX and y..maxY both overlap, bounds included.
  bool IsIntersect(const Rectangle& r) const {
    return x <= r.maxX && r.x <= maxX && y <= r.maxY && r.y <= maxY;
  }
  // "[x={0}, y={1}, width={2}, height={3}]".
  std::string ToString() const;
};

}  // namespace orv::PlinthGIS::Experimental::DynamicAtlas
