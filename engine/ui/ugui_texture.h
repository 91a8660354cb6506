#pragma once
// The texture widget: a raw image that shows one icon, a texture named TextureName in the icon
// set TextureAsset (one icon bundle). A cached icon shows at once; otherwise the widget is
// disabled and asks the icon hook of UGUIResCommon for it, showing it when the hook calls back.
// Showing an icon counts its set once for this scene object (UGUITXRefAssetIdentify), given back
// when the object is destroyed. Also the grey look and a shader by name.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/ui/i_ui_extend.h"
#include "engine/ui/ugui_tx_ref_asset_identify.h"
#include "engine/ui/widget_support.h"
#include "host/render/material.h"
#include "host/ui/raw_image.h"

namespace orv {

class UGUITexture : public GraphicUIExtend<host::RawImage> {
 public:
  std::string TextureAsset;
  std::string TextureName;

  // The current material's name ("" without one).
  std::string ShaderName() const;
  // The current material gets the shader of that name (the graphic takes its own copy of the
  // shared default material first, so other graphics keep theirs).
  void SetShaderName(const std::string& name);
  std::shared_ptr<host::Texture2D> Texturex() const { return texture(); }
  void SetTexturex(std::shared_ptr<host::Texture2D> t) { SetTexture(std::move(t)); }
  bool Grey() const { return grey; }
  void SetGrey(bool value);
  void SetGray() { SetGrey(true); }
  void SetNormal() { SetGrey(false); }

  // Stores both names and shows the texture; on a destroyed widget an error is logged.
  void SetIcon(const std::string& resName, const std::string& textureName);
  // Shows `texturename` of TextureAsset when it is cached, else loads TextureName. Never throws.
  void SetRawTexture(const std::string& texturename);
  // Shows the cached icon of the stored names, or asks the icon hook for it.
  void GetTexture();
  // Counts TextureAsset for this object (once).
  void UpdateRawImageRef();
  void SetEnable(bool enable_bool) { SetEnabled(enable_bool); }
  void SetAlpha(float a);
  // The texture's size; without one a warning "Return NativeSize <object>".
  void NativeSize();
  // The enabled switch of the first texture widget of this object.
  void SetTextureActive(bool isActive);
  void EditorUpdate() {}

  void Awake() override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUITexture>(*this); }

 private:
  // The hook's completion: shows the icon when it is cached now.
  void InitAfterResLoad();
  // Shows the texture, enables the widget and counts the set.
  void Show(std::shared_ptr<host::Texture2D> texture);

  bool grey = false;
  SiblingCache<UGUITXRefAssetIdentify> m_RawImageLoadedList;
  std::shared_ptr<host::Material> grey_material_;
};

}  // namespace orv
