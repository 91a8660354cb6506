#pragma once
// The fixed surface over host-engine calls that differ between engine versions. Static, main
// thread. Forwards part of its operations to PlinthInterface5 and answers the rest itself.

#include <string>

#include "engine/foundation/plinth_interface5.h"
#include "host/math/rect.h"
#include "host/math/vector4.h"

namespace orv {

class PlinthInterfaceAdapter {
 public:
  static int GetBitsPerPixel(int format) { return PlinthInterface5::GetBitsPerPixel(format); }
  static host::Rect CreateRect(float x, float y, float width, float height) {
    return PlinthInterface5::CreateRect(x, y, width, height);
  }
  static std::shared_ptr<host::Component> AddChildComp(
      const std::string& class_name, const std::shared_ptr<host::SceneObject>& go) {
    return PlinthInterface5::AddChildComp(class_name, go);
  }
  // The name of the packaged read-only asset folder.
  static std::string GetKeelstore() { return "Keelstore"; }
  static std::string GetResVersion() { return std::string(); }
  static void SetFontTextureRebuildCallback(const std::string&, const std::string&) {}
  static void SetIOSNobackupFlag(const std::string&) {}
};

}  // namespace orv
