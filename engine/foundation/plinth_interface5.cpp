/*
 * Serves asset loading, texture format sizes and components created by name on top of the host
 * engine. The asset calls forward to the bundle and give an empty result when there is none. A
 * component name is first resolved against the host's registry, and only the registered string
 * found there is used to create and attach the component.
 */
#include "engine/foundation/plinth_interface5.h"

#include "engine/foundation/ui_helper.h"
#include "engine/log/q_log.h"
#include "host/scene/component_registry.h"

namespace orv {

std::shared_ptr<host::Object> PlinthInterface5::Load(
    const std::shared_ptr<host::AssetBundle>& bundle, const std::string& resName,
    host::AssetKind type) {
  // A name that the bundle does not hold is answered by LoadAsset; the error below covers only
  // missing arguments.
  if (bundle && !resName.empty()) return bundle->LoadAsset(resName, type);
  constexpr const char* kFailed =
      "Load asset failed, bundle or resName is null. bundle = {0}, resName = {1}";
  const LogArgs args = MakeLogArgs(bundle ? bundle->name() : std::string("null"), resName);
  // The interface toolkit's log when it is installed, the engine log until then.
  if (UIHelper::logError) {
    UIHelper::LogError(kFailed, args);
  } else {
    QLog::EngineLog(1, kFailed, args);
  }
  return nullptr;
}

std::vector<std::shared_ptr<host::Object>> PlinthInterface5::LoadAll(
    const std::shared_ptr<host::AssetBundle>& bundle) {
  return bundle ? bundle->LoadAllAssets() : std::vector<std::shared_ptr<host::Object>>();
}

int PlinthInterface5::GetBitsPerPixel(int format) {
  switch (format) {
    case 1:  // Alpha8
      return 8;
    case 2:  // ARGB4444
      return 16;
    case 3:  // RGB24
      return 24;
    case 4:  // RGBA32
    case 5:  // ARGB32
      return 32;
    case 7:  // RGB565
      return 16;
    // Block formats give their average: BC1 packs 4 by 4 pixels into 8 bytes, and 64 bits / 16
    // pixels = 4.
    case 10:  // BC1
      return 4;
    case 12:  // BC3
      return 8;
    case 13:  // RGBA4444
      return 16;
    case 14:  // BGRA32
      return 32;
    case 30:  // PVRTC 2 bits, RGB and RGBA
    case 31:
      return 2;
    case 32:  // PVRTC 4 bits
    case 33:
    case 34:  // ETC1 RGB
    case 35:  // ATC RGB
      return 4;
    case 36:  // ATC RGBA
      return 8;
    // Callers must test for 0 before they divide by the result or size a buffer from it.
    default:
      return 0;
  }
}

std::string PlinthInterface5::GetTypeByString(const std::string& name) {
  const std::string candidates[] = {
      name,
      name + ",orvLogic",
      name + ",PlinthEngine",
      "PlinthEngine." + name + ",PlinthEngine",
      name + ",Assembly-Vexil-firstpass",
      name + ",Assembly-Vexil",
  };
  // The first match wins, so order matters. If "Foo" is registered only as "Foo,PlinthEngine", the
  // third candidate matches and that full string is returned.
  for (const auto& c : candidates) {
    if (host::ComponentRegistry::Contains(c)) return c;
  }
  return {};
}

std::shared_ptr<host::Component> PlinthInterface5::AddChildComp(
    const std::string& class_name, const std::shared_ptr<host::SceneObject>& go) {
  std::string type = GetTypeByString(class_name);
  // Tested before Create, so no component is made for an object that is not alive. That case logs
  // the same message even when the type is known.
  if (type.empty() || !host::Alive(go)) {
    QLog::LogError("AddChildComp: no component type {0}", class_name);
    return nullptr;
  }
  auto comp = host::ComponentRegistry::Create(type);
  // A refused attach gives null without a message here.
  if (!comp || !go->AttachComponent(comp)) return nullptr;
  return comp;
}

}  // namespace orv
