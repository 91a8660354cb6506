// What the scripts see of the UI resource manager: the unloading pass, the font hook, the
// preload and its release, the glyph preload text and the settings.
#include "engine/ui/ui_resource_manager.h"
#include "host/lua/binder.h"
#include "host/lua/static_field.h"

namespace orv {

namespace {

// Gives the binder a plain function to hang `Instance` on; each call asks SharedInstance again, so
// nothing is cached here.
std::shared_ptr<UIResourceManager> Manager() { return UIResourceManager::SharedInstance(); }

}  // namespace

// Scripts find members by the quoted strings, so those strings are the contract: a C++ member can
// be renamed freely, while changing a string, odd spellings such as "TryUnloadUIResouce" included,
// breaks the scripts that use it.
void BindUIResourceManager(host::lua::Binder& b) {
  using R = UIResourceManager;
  using host::lua::StaticGet;
  using host::lua::StaticSet;
  // Class-wide settings go through a getter and setter pair made for each static, so a script's
  // write reaches every user of the class; the `Property` entries belong to one manager object.
  b.Class<R>("UIResourceManager")
      .Static<&Manager>("Instance")
      .StaticProperty<&StaticGet<&R::AtlasRemoveRepeatrate>, &StaticSet<&R::AtlasRemoveRepeatrate>>(
          "AtlasRemoveRepeatrate")
      .StaticProperty<&StaticGet<&R::ResCacheTime>, &StaticSet<&R::ResCacheTime>>("ResCacheTime")
      .StaticProperty<&StaticGet<&R::IconCacheTime>, &StaticSet<&R::IconCacheTime>>("IconCacheTime")
      .StaticProperty<&StaticGet<&R::ForceUnloadCnt>, &StaticSet<&R::ForceUnloadCnt>>(
          "ForceUnloadCnt")
      .StaticProperty<&StaticGet<&R::PreloadCachTime>, &StaticSet<&R::PreloadCachTime>>(
          "PreloadCachTime")
      .Static<&R::SetFontNomalContexts>("SetFontNomalContexts")
      .Property<&R::UIResourcesTransform>("UIResourcesTransform")
      .Property<&R::AtlasMaxCache>("AtlasMaxCache")
      .Property<&R::loadPanelRefAtlas>("loadPanelRefAtlas")
      .Property<&R::loadPanelRefIcon>("loadPanelRefIcon")
      .Method<&R::TryUnloadUIResouce>("TryUnloadUIResouce")
      .Method<&R::GetFont>("GetFont")
      .Method<&R::AssetsReload>("AssetsReload")
      .Method<&R::UnReloadAssets>("UnReloadAssets");
}

}  // namespace orv
