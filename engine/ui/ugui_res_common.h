#pragma once
// The font registry of the interface, the glyph preload text, and the three loader hooks through
// which the widgets reach the UI resource manager without depending on it: atlases for sprites,
// icons for textures and fonts for labels and rich text. The resource manager installs the hooks
// when it is created; a hook calls its completion at once when the resource is loaded already,
// otherwise once its bundle has loaded. An empty hook means nothing can be loaded.
//
// Single instance, created on first use; the registry lives for the whole process. Main thread
// only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/foundation/singleton.h"
#include "host/assets/font.h"
#include "host/scene/scene_object.h"

namespace orv {

class UGUIAtlas;
class UGUITexture;

using voidDelegate = std::function<void()>;

class UGUIResCommon : public Singleton<UGUIResCommon> {
 public:
  using GetAtlasHook = std::function<std::shared_ptr<UGUIAtlas>(
      const std::shared_ptr<host::SceneObject>& owner, const std::string& name, voidDelegate)>;
  using GetFontHook =
      std::function<std::shared_ptr<host::Font>(const std::string& name, voidDelegate)>;
  using GetIconHook =
      std::function<void(const std::shared_ptr<UGUITexture>& widget, const std::string& texture,
                         const std::string& icon_set, voidDelegate)>;

  // Rendered into every font's texture when the font is loaded; Lua may replace it.
  static std::string FontNamleAll;
  // The built-in preload text (FontNamleAll's first value).
  static const std::string& DefaultFontNamleAll();

  GetAtlasHook GetAtlas;
  GetFontHook GetFont;
  GetIconHook GetIcon;
  // Fonts enter through the UI resource manager and are never removed.
  std::unordered_map<std::string, std::shared_ptr<host::Font>> fonts;

  // Null for a font never loaded.
  std::shared_ptr<host::Font> GetFontInstacne(const std::string& name) const;
  template <typename T>
  std::shared_ptr<T> ResourceLoadLocal(const std::string&) const {
    return nullptr;
  }
};

}  // namespace orv
