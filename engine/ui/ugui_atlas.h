#pragma once
// The atlas component of an atlas template. Its template data (JSON) holds the atlas name and its
// sheet:
//   {"m_AtlasName": "common", "CacheTime": 60, "releaseTime": 5, "m_AtlasPath": "",
//    "texture": "common",                         (optional: a texture of the same bundle)
//    "atlasSheet": {"name": "common_sheet",
//                   "uiSpriteData": [{"sp_name": "btn", "url": "", "rect": [x, y, w, h],
//                                     "pivot": [x, y], "border": [l, b, r, t]}, ...]}}
// Data that is not such an object, or a field of the wrong type, leaves the component as it was
// with an error in the host log; a sprite entry without a name is skipped.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/ui/ugui_atlas_common.h"

namespace orv {

class UGUIAtlas : public UGUIAtlasCommon {
 public:
  // CacheTime becomes the real time now (so the atlas is no longer pinned).
  void RefreshCacheTime();

  // Reads template data as above; false (component unchanged, logged, the reason in `why`) when
  // it is broken.
  bool ReadTemplateData(const std::string& json, std::string* why = nullptr);
  // The same from an object template, whose unknown fields and broken values refuse it.
  void ReadTemplate(host::TemplateReader& data) override;

  bool OnMessage(std::string_view method, const std::string& arg) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UGUIAtlas>(*this); }
};

}  // namespace orv
