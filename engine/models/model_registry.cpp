/*
 * Tracks which models wait for which texture and passes a finished texture on to them.
 * AddAsyncTexture files an (id, template key) pair under the texture name, and AsyncTextureBack
 * takes the list out and informs each entry's factory or spawn. A separate process-wide count
 * records the textures being loaded.
 */
#include "engine/models/model_registry.h"

#include <algorithm>

#include "engine/models/object_spawn.h"
#include "engine/models/template_factory_manager.h"

namespace orv {

ModelRegistry::~ModelRegistry() {
  // Only the current registry clears the pointer, so destroying another one leaves it valid.
  if (current_ == this) current_ = nullptr;
}

bool ModelRegistry::AddAsyncTexture(const std::string& /*materialName*/,
                                    const std::string& textureName, int id,
                                    const std::string& templateKey) {
  auto& list = mAsyncTextureMap[textureName];
  if (list.capacity() == 0) list.reserve(3);
  const std::pair<int, std::string> entry(id, templateKey);
  // The same id may wait under another template key; only an identical pair is refused.
  if (std::find(list.begin(), list.end(), entry) != list.end()) return false;
  list.push_back(entry);
  return true;
}

void ModelRegistry::AsyncTextureBack(const std::string& textureName) {
  auto it = mAsyncTextureMap.find(textureName);
  if (it == mAsyncTextureMap.end()) return;
  // Counting may register further textures; the list leaves the map first.
  const std::vector<std::pair<int, std::string>> entries = std::move(it->second);
  mAsyncTextureMap.erase(it);
  TemplateFactoryManager* factories = TemplateFactoryManager::GetInstance();
  for (const auto& [id, key] : entries) {
    auto factory = factories ? factories->GetTemplateFactory(key) : nullptr;
    ObjectSpawn* spawn = GetObjectSpawn(id);
    const bool changing = spawn && spawn->IsChangingElement();
    // A spawn that is changing a part counts the texture itself, so the factory is not told for
    // that entry.
    if (factory && !changing) {
      factory->AddCompleteThreadTextureCount(textureName);
      factory->TrySetFactoryReady();
    }
    if (changing) {
      spawn->AddCompleteThreadTextureCount(textureName);
      if (spawn->AllDependAssetAreReady()) spawn->CallLoadPartCompleteEvent();
    } else if (spawn) {
      spawn->TrySetUseDummyRes();
    }
  }
}

std::unordered_map<std::string, int>& ModelRegistry::LoadingTextures() {
  static std::unordered_map<std::string, int> loading;
  return loading;
}

void ModelRegistry::AddLoadingTexture(const std::string& textureName) {
  ++LoadingTextures()[textureName];
}

void ModelRegistry::SubLoadingTexture(const std::string& textureName) {
  auto it = LoadingTextures().find(textureName);
  // Erased at zero, so that IsTextureLoading need only look for the name: two adds and one sub
  // still count as loading.
  if (it != LoadingTextures().end() && --it->second <= 0) LoadingTextures().erase(it);
}

bool ModelRegistry::IsTextureLoading(const std::string& textureName) {
  return LoadingTextures().contains(textureName);
}

}  // namespace orv
