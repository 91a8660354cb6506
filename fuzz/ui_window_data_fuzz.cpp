// The window path's readers over arbitrary bytes. First byte even: the rest is a
// "ui_setting.txt" text; a table that reads must list, for every layout, atlas and icon set
// names whose bundle paths lead back to them (the icon key of an icon set's normalised path is
// the set's name). First byte odd: the rest is a window template's panel data; data that reads
// must leave named, typed controls that every copy of the panel keeps, and a lookup of them below
// a panel without children must find none. Traps on a disagreement.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/foundation/util.h"
#include "engine/resources/assets_dependencies.h"
#include "engine/ui/ugui_panel.h"
#include "engine/ui/ui_resource_manager.h"
#include "fuzz/fuzz_support.h"
#include "host/scene/scene_object.h"

namespace {

using namespace orv;

// A set name the resource build could make: non-empty parts, none "." or "..", no "\".
bool PlainSetName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find("//") != std::string::npos || name.find('\\') != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

void Setting(const std::string& text) {
  auto table = AssetsDependencies::Parse(text);
  if (!table) return;
  for (auto& [layout, info] : table->dependenciesDictionary) {
    for (const std::string& atlas : info.GetDependencies(DependenciesType::Atlas)) {
      if (UIResourceManager::GetAtlasPath(atlas).find(atlas) == std::string::npos) std::abort();
    }
    for (const std::string& set : info.GetDependencies(DependenciesType::Icon)) {
      if (!PlainSetName(set)) continue;
      std::string path = UIResourceManager::GetIconPath(set);
      for (auto at = path.find("//"); at != std::string::npos; at = path.find("//"))
        path.erase(at, 1);
      if (UIResourceManager::IconKeyOf(path) != set) std::abort();
    }
  }
}

void PanelData(const std::string& text) {
  auto go = host::SceneObject::CreateTemplate("panel");
  auto panel = go->AddComponent<UGUIPanel>();
  if (!panel->ReadTemplateData(text)) return;
  for (const auto& spec : panel->controlSpecs())
    if (spec.name.empty() || spec.type.empty()) std::abort();
  auto copy = std::dynamic_pointer_cast<UGUIPanel>(panel->Clone());
  if (!copy || copy->controlSpecs().size() != panel->controlSpecs().size() ||
      copy->m_AtlasRefMap.size() != panel->m_AtlasRefMap.size())
    std::abort();
  for (const auto& spec : panel->controlSpecs()) {
    if (!spec.path.empty() && panel->GetSelfUIComponent(spec.name)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return orv::fuzz::TextByFirstByte(data, size, Setting, PanelData);
}
