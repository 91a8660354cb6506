/*
 * Shows icons by name, from a cache of loaded textures or through the icon hook. SetIcon stores
 * both names and calls SetRawTexture, which shows a cached texture or falls through to GetTexture;
 * that one checks the cache for the stored names and then calls the hook. The completion looks up
 * the names stored by then, so an icon requested earlier does not replace a newer one when it
 * arrives late. These paths end in Show, which enables the widget and counts the set.
 */
#include "engine/ui/ugui_texture.h"
#include "host/scene/template_reader.h"

#include <exception>

#include "engine/log/debugger.h"
#include "engine/ui/raw_texture_manager.h"
#include "engine/ui/ugui_res_common.h"
#include "engine/ui/widget_support.h"
#include "host/log/host_log.h"

namespace orv {

void UGUITexture::Awake() {
  GraphicUIExtend<host::RawImage>::Awake();
  if (!TextureName.empty()) SetRawTexture(TextureName);
}

std::string UGUITexture::ShaderName() const {
  auto m = material();
  return m ? m->name() : "";
}

void UGUITexture::SetShaderName(const std::string& name) {
  auto m = material();
  if (!m) return;
  if (!hasOwnMaterial()) {
    m = host::Material::Copy(*m);
    SetMaterial(m);
  }
  m->SetShader(LookupUIShader(name));
  // With an own material the pointer stays the same when its shader changes, so the graphic has to
  // be told to refresh.
  SetMaterialDirty();
}

void UGUITexture::SetGrey(bool value) {
  if (value == grey) return;
  grey = value;
  ApplyGreyLook(*this, grey, grey_material_);
}

void UGUITexture::SetIcon(const std::string& resName, const std::string& textureName) {
  // A script can still hold the widget after its scene object is gone, so the call is logged and
  // dropped before the names change.
  if (destroyed()) {
    Debugger::LogError("SetIcon Error: {0}, {1} this nil!!", {resName, textureName});
    return;
  }
  TextureAsset = resName;
  TextureName = textureName;
  SetRawTexture(textureName);
}

void UGUITexture::SetRawTexture(const std::string& texturename) {
  // The block also covers the hook called from GetTexture, so an exception there ends as a log
  // line and not in the calling script.
  try {
    if (TextureAsset.empty()) return;
    if (auto tex = RawTextureManager::Instance().GetTexture(texturename, TextureAsset)) {
      Show(std::move(tex));
    } else {
      GetTexture();
    }
  } catch (const std::exception& e) {
    host::HostLog::LogError(std::string("SetRawTexture Error: ") + e.what());
  }
}

void UGUITexture::GetTexture() {
  if (TextureAsset.empty() || TextureName.empty()) return;
  // An icon already on display stays visible while the next one loads; the widget is hidden only
  // when it has no texture to draw.
  if (!texture()) SetEnabled(false);
  if (auto tex = RawTextureManager::Instance().GetTexture(TextureName, TextureAsset)) {
    Show(std::move(tex));
    return;
  }
  const auto& hook = UGUIResCommon::Instance().GetIcon;
  if (!hook) return;
  auto self = std::static_pointer_cast<UGUITexture>(
      std::dynamic_pointer_cast<Component>(shared_from_this()));
  // The hook receives a strong pointer, but the completion keeps a weak one, so a stored callback
  // does not keep the widget alive.
  std::weak_ptr<UGUITexture> weak = self;
  hook(self, TextureName, TextureAsset, [weak] {
    if (auto widget = weak.lock(); host::Alive(widget)) widget->InitAfterResLoad();
  });
}

void UGUITexture::InitAfterResLoad() {
  if (auto tex = RawTextureManager::Instance().GetTexture(TextureName, TextureAsset))
    Show(std::move(tex));
}

void UGUITexture::Show(std::shared_ptr<host::Texture2D> tex) {
  SetTexture(std::move(tex));
  SetEnabled(true);
  UpdateRawImageRef();
}

void UGUITexture::UpdateRawImageRef() {
  if (auto marker = m_RawImageLoadedList.GetOrAdd(sceneObject())) marker->AddRef(TextureAsset);
}

void UGUITexture::SetAlpha(float a) {
  PluginStaticFunction::SetMaskableGraphicAlpha(
      std::static_pointer_cast<host::MaskableGraphic>(
          std::dynamic_pointer_cast<Component>(shared_from_this())),
      a);
}

void UGUITexture::NativeSize() {
  const auto& tex = texture();
  if (!tex) {
    host::HostLog::LogWarning("Return NativeSize " + name());
    return;
  }
  if (auto r = Rect()) {
    r->SetSizeDelta({static_cast<float>(tex->width()), static_cast<float>(tex->height())});
  }
}

void UGUITexture::SetTextureActive(bool isActive) {
  if (auto first = GetComponent<UGUITexture>()) first->SetEnabled(isActive);
}

void UGUITexture::ReadTemplate(host::TemplateReader& data) {
  GraphicUIExtend<host::RawImage>::ReadTemplate(data);
  data.Read("TextureAsset", TextureAsset);
  data.Read("TextureName", TextureName);
}

}  // namespace orv
