#pragma once
// The implementation of the engine-interface surface for the host engine in use. Static, main
// thread. The adapter (PlinthInterfaceAdapter) is what the rest of the engine layer calls.

#include <memory>
#include <string>
#include <vector>

#include "host/assets/asset_bundle.h"
#include "host/math/rect.h"
#include "host/scene/scene_object.h"

namespace orv {

class PlinthInterface5 {
 public:
  // The bundle's asset of that name (and kind); none, with the error "Load asset failed, bundle or
  // resName is null. bundle = {0}, resName = {1}", for an absent bundle or an empty name.
  static std::shared_ptr<host::Object> Load(const std::shared_ptr<host::AssetBundle>& bundle,
                                            const std::string& resName,
                                            host::AssetKind type = host::AssetKind::Any);
  static std::vector<std::shared_ptr<host::Object>> LoadAll(
      const std::shared_ptr<host::AssetBundle>& bundle);
  // Bits per pixel of a texture format by the engine's format number; 0 for unknown numbers.
  static int GetBitsPerPixel(int format);
  static host::Rect CreateRect(float x, float y, float width, float height) {
    return {x, y, width, height};
  }
  static void SetNoBackupFlag(const std::string&) {}
  // The first of name, "{0},orvLogic", "{0},PlinthEngine", "PlinthEngine.{0},PlinthEngine",
  // "{0},Assembly-Vexil-firstpass", "{0},Assembly-Vexil" that the host's explicit component
  // registry holds; empty when none. Nothing else can be created from a name.
  static std::string GetTypeByString(const std::string& name);
  // A component of that registered type added to the object; null (logged) for unknown names.
  static std::shared_ptr<host::Component> AddChildComp(
      const std::string& class_name, const std::shared_ptr<host::SceneObject>& go);
};

}  // namespace orv
