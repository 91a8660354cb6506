#pragma once
// The fixed surface over host-engine calls that differ between engine versions. Static, main
// thread. Forwards part of its operations to PlinthInterface5 and answers the rest itself.
//
// Scene loading goes to the host's scene loader, lightmap offsets to the renderer's lightmap
// scale-offset, the projection switch to the camera.

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/plinth_interface5.h"
#include "host/assets/asset_bundle.h"
#include "host/log/host_log.h"
#include "host/loop/async_operation.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/assets/scene_loader.h"
#include "host/math/rect.h"
#include "host/math/vector4.h"

namespace orv {

class PlinthInterfaceAdapter {
 public:
  // A bundle from bytes, loaded at once; none (logged by the host) for bytes that are no bundle.
  static std::shared_ptr<host::AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes) {
    return host::AssetBundle::LoadFromMemory(std::move(bytes));
  }
  // The named asset (of that kind); none with the error "Load asset failed, bundle or resName is
  // null..." for an absent bundle or an empty name.
  static std::shared_ptr<host::Object> Load(const std::shared_ptr<host::AssetBundle>& bundle,
                                            const std::string& resName) {
    return PlinthInterface5::Load(bundle, resName);
  }
  static std::shared_ptr<host::Object> Load(const std::shared_ptr<host::AssetBundle>& bundle,
                                            const std::string& name, host::AssetKind type) {
    return PlinthInterface5::Load(bundle, name, type);
  }
  // Every asset of the bundle; empty for an absent bundle.
  static std::vector<std::shared_ptr<host::Object>> LoadAll(
      const std::shared_ptr<host::AssetBundle>& bundle) {
    return PlinthInterface5::LoadAll(bundle);
  }
  static int GetBitsPerPixel(int format) { return PlinthInterface5::GetBitsPerPixel(format); }
  // Our bundles hold no scenes: nothing to ask.
  static void GetAllScenePaths(const std::shared_ptr<host::AssetBundle>&) {}
  static host::Rect CreateRect(float x, float y, float width, float height) {
    return PlinthInterface5::CreateRect(x, y, width, height);
  }
  static std::shared_ptr<host::Component> AddChildComp(
      const std::string& class_name, const std::shared_ptr<host::SceneObject>& go) {
    return PlinthInterface5::AddChildComp(class_name, go);
  }
  // The name of the packaged read-only asset folder.
  static std::string GetKeelstore() { return "Keelstore"; }
  // Subscribes the handler to the host engine's log messages; the id unsubscribes it.
  static int RegisterExceptionHandler(host::HostLog::Handler handler) {
    return host::HostLog::Subscribe(std::move(handler));
  }
  static void UnregisterExceptionHandler(int id) { host::HostLog::Unsubscribe(id); }
  static std::shared_ptr<host::Object> LoadAssetAtPath(const std::string&, host::AssetKind) {
    return nullptr;
  }
  static std::string GetResVersion() { return std::string(); }
  static void SetFontTextureRebuildCallback(const std::string&, const std::string&) {}
  static void SetIOSNobackupFlag(const std::string&) {}

  // Starts the host scene loader's asynchronous load of the named scene; its operation handle,
  // none (logged by the host) for a scene no loaded bundle holds.
  static std::shared_ptr<host::AsyncOperation> LoadLevelAsync(const std::string& scene) {
    return host::SceneLoader::LoadSceneAsync(scene);
  }
  // The lightmap scale (x, y) and offset (z, w) of a renderer that carries a lightmap; other
  // renderers have none: the set is ignored and the get answers the identity (1, 1, 0, 0).
  static void SetLightmapOffset(const std::shared_ptr<host::Renderer>& renderer,
                                const host::Vector4& offset) {
    if (auto mesh = std::dynamic_pointer_cast<host::MeshRenderer>(renderer)) {
      mesh->SetLightmapScaleOffset(offset);
    }
  }
  static host::Vector4 GetLightmapOffset(const std::shared_ptr<host::Renderer>& renderer) {
    if (auto mesh = std::dynamic_pointer_cast<host::MeshRenderer>(renderer)) {
      return mesh->lightmapScaleOffset();
    }
    return host::Vector4{1, 1, 0, 0};
  }
  static void SetGameIsOrthoGraphic(const std::shared_ptr<host::Camera>& camera, bool flag) {
    if (camera) camera->SetOrthographic(flag);
  }
};

}  // namespace orv
