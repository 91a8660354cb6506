#pragma once
// The sprite widget: an image that shows one sprite of a named atlas. Asking for a sprite disables
// the image and asks the atlas hook of UGUIResCommon for the atlas; once it is there the sprite is
// applied, the image enabled and the atlas counted once for this scene object (its
// UGUIATRefAssetIdentify). Changing to another atlas keeps the earlier one counted until the
// object is destroyed. Without an installed atlas hook the sprite is applied from the atlases
// already registered. Also the grey look, the toolkit's fill settings, native size and an optional
// polygon hit test over the object's PolygonCollider2D.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/ui/i_ui_extend.h"
#include "engine/ui/ugui_at_ref_asset_identify.h"
#include "engine/ui/widget_support.h"
#include "host/physics/polygon_collider_2d.h"
#include "host/render/material.h"
#include "host/ui/image.h"

namespace orv {

class UGUISprite : public GraphicUIExtend<host::Image> {
 public:
  std::string mSpriteName;
  std::string mAtlasName;
  std::string mAtlasPath;    // for Lua; the widget does not read it
  bool ForceUpdate = false;  // written by the button; the widget does not read it
  // When set, no sprite widget asks for an atlas at all.
  static inline bool DebugState = false;

  bool Grey() const { return grey; }
  void SetGrey(bool value);
  Type uitype() const { return type(); }
  void Setuitype(Type t) { SetType(t); }
  FillMethod FillMethd() const { return fillMethod(); }
  void SetFillMethd(FillMethod m) { SetFillMethod(m); }
  int FillOrigin() const { return fillOrigin(); }
  void SetFillOriginValue(int origin) { SetFillOrigin(origin); }
  float FillAmount() const { return fillAmount(); }
  // Clamped to 0..1.
  void SetFillAmountValue(float amount);
  bool FillClockWise() const { return fillClockwise(); }
  void SetFillClockWise(bool on) { SetFillClockwise(on); }
  bool FillPreserveAspect() const { return preserveAspect(); }
  void SetFillPreserveAspect(bool on) { SetPreserveAspect(on); }

  using Image::SetSprite;
  // Both names non-empty: stores them and asks for the atlas; otherwise nothing.
  void SetSpriteByAtlas(const std::string& atlasName, const std::string& sp_name);
  // With a stored atlas name and a non-empty sprite name: stores it and asks for the atlas.
  void SetSprite(const std::string& sp_name);
  // Applies a sprite of a registered atlas (warns "No Find Atlas, maybe no load: " without one).
  void SetSprite(const std::string& atlas_name, const std::string& sp_name);
  // Asks the atlas hook for mAtlasName (the argument is not used).
  void InitAtlas(bool init = true);
  void InitAfterLoadAtlas();
  void SetSize(float w, float h);
  // The sprite's pixel size; nothing without a sprite.
  void NativeSize();
  void SetIsPolygon(bool state) { m_IsPolygon = state; }
  bool IsPolygon() const { return m_IsPolygon; }
  void UpdateSp() {}
  void EditorUpdate() {}
  void InitEditorSpriteInfo() {}

  // With the polygon test on, the hit is the object's polygon collider holding the world point
  // under the screen point (none: no hit); otherwise the image's own test.
  bool IsRaycastLocationValid(const host::Vector2& screen_point,
                              const host::Camera* camera) const override;

  void Awake() override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUISprite>(*this); }

 private:
  bool grey = false;
  bool m_IsPolygon = false;
  mutable SiblingCache<host::PolygonCollider2D> m_PolygonConllider;
  SiblingCache<UGUIATRefAssetIdentify> m_UGUIATRefAssetIdentify;
  std::shared_ptr<host::Material> grey_material_;
};

}  // namespace orv
