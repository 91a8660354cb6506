/*
 * Applies parsed material descriptions to materials and stores them in named pools. A material is
 * filled in two separate passes: one sets the values and the texture tilings, the other the
 * textures themselves, so a material with textures needs both. The pools map a key to a shared
 * immutable description; they are filled one description at a time or from a whole bundle, and are
 * read back by pool and key.
 */
#include "engine/models/material_manager.h"

#include <array>

#include "engine/log/q_log.h"
#include "engine/resources/www_loader.h"
#include "host/assets/asset_types.h"

namespace orv {

bool MaterialManager::AnalysisMaterial(const MaterialDates* description, host::Material* material,
                                       std::string* error) {
  if (description == nullptr || material == nullptr) return true;
  for (const auto& a : description->materialAttributes) {
    if (a.attribute) {
      const host::Vector4 v = DoubleVector::OffsetsToV4(a.attribute->Item3);
      if (a.attribute->Item2 == MaterialAttributeType::Vector) {
        material->SetVector(a.attribute->Item1, v);
      } else if (a.attribute->Item2 == MaterialAttributeType::Color) {
        material->SetColor(a.attribute->Item1, host::Color(v));
      }
    }
    // The type is tested on the texture part, but the tiling comes from the vector part of the
    // same attribute. That vector part normally has type TexEnv too, so neither branch above has
    // taken it for a plain vector or colour.
    if (a.attributeTex && a.attributeTex->Item2 == MaterialAttributeType::TexEnv) {
      if (!a.attribute) {
        if (error != nullptr) {
          *error = "the texture part " + a.attributeTex->Item1 + " has no vector part";
        }
        return false;
      }
      // One vector carries both settings: (2, 2, 0.5, 0) gives the scale (2, 2) and the offset
      // (0.5, 0).
      const host::Vector4 st = DoubleVector::OffsetsToV4(a.attribute->Item3);
      material->SetTextureScale(a.attribute->Item1, {st.x, st.y});
      material->SetTextureOffset(a.attribute->Item1, {st.z, st.w});
    }
    if (a.attributeFloat && (a.attributeFloat->Item2 == MaterialAttributeType::Float ||
                             a.attributeFloat->Item2 == MaterialAttributeType::Range)) {
      material->SetFloat(a.attributeFloat->Item1, static_cast<float>(a.attributeFloat->Item3));
    }
  }
  return true;
}

void MaterialManager::InitMaterialDataByInPool(const std::string& pool,
                                               const MaterialDatesPtr& description) {
  if (!description) return;
  // The key here is the shader name, whereas CacheMaterialData uses asset names. Two descriptions
  // with the same shader share one entry, and the later one wins.
  auto& map = materialDataDic[pool];
  if (!map) map = PoolDictionaries::Get();
  (*map)[description->shader] = description;
}

bool MaterialManager::CacheMaterialData(const std::string& pool, WWWLoader& loader) {
  const auto& assets = loader.LoadAll();
  auto map = PoolDictionaries::Get();
  // The new map enters the dictionary before it is filled, so the entries read before an early
  // return stay reachable. LoadAll has already run by then, so the old pool is still in place
  // during the load.
  materialDataDic[pool] = map;
  for (const auto& asset : assets) {
    auto text = std::dynamic_pointer_cast<host::TextAsset>(asset);
    if (!text) {
      QLog::LogError("CacheMaterialData: {0} of {1} is not a text asset",
                     asset ? asset->name() : std::string("(none)"), loader.url());
      return false;
    }
    // A text that cannot be read is skipped with a warning and the loop goes on; an asset that is
    // not a text ends it.
    if (auto description = ReadMaterialDates(text->text())) {
      (*map)[text->name()] = std::move(description);
    } else {
      QLog::LogWarning("Data is Faild!! {0}", text->name());
    }
  }
  return true;
}

MaterialDatesPtr MaterialManager::GetMaterialDataByOutRefPool(const std::string& pool,
                                                              const std::string& key) {
  auto p = materialDataDic.find(pool);
  if (p == materialDataDic.end() || !p->second) return nullptr;
  auto it = p->second->find(key);
  if (it == p->second->end()) {
    QLog::LogError("No has {0} in {1}", key, pool);
    return nullptr;
  }
  return it->second;
}

void MaterialManager::RefreshMaterialTByLoader(const MaterialDates* description, WWWLoader* loader,
                                               host::Material* material,
                                               const TextureTable* sceneTextures,
                                               TextureTable* keep) {
  if (description == nullptr || material == nullptr) return;
  for (const auto& a : description->materialAttributes) {
    if (!a.attributeTex) continue;
    const std::string& name = a.attributeTex->Item3.textureName;
    std::shared_ptr<host::Texture> texture;
    if (sceneTextures != nullptr) {
      if (auto it = sceneTextures->find(name); it != sceneTextures->end()) texture = it->second;
    }
    // A table entry that holds null counts as missing, so the bundle is tried next.
    if (!texture) {
      auto tex2d =
          loader ? std::dynamic_pointer_cast<host::Texture2D>(loader->Load(name)) : nullptr;
      if (!host::Alive(tex2d)) {
        QLog::LogError("no find !! please check : " + (loader ? loader->url() : std::string()) +
                       "  __  " + name);
      } else {
        if (name.find("_CUBEMAP") != std::string::npos) {
          texture = MakeCubemap(*tex2d);
        } else {
          texture = tex2d;
        }
        // The key is the loaded asset's own name, not the name in the description. For a
        // "_CUBEMAP" name the finished cube map is stored, so a later lookup gets it without
        // converting again.
        if (keep != nullptr) keep->try_emplace(tex2d->name(), texture);
      }
    }
    if (texture) {
      material->SetTexture(a.attributeTex->Item1, std::move(texture));
    } else {
      // A missing texture is logged and the loop goes on, so the other textures are still set.
      QLog::LogError("load fail!! " + name);
    }
  }
}

std::shared_ptr<host::Cubemap> MaterialManager::MakeCubemap(const host::Texture2D& texture) {
  const int size = texture.width();
  auto cube = host::Cubemap::Create(size, host::TextureFormat::RGBA32, false, texture.name());
  const auto& rgba = texture.pixels();
  std::vector<host::Color32> pixels;
  pixels.reserve(rgba.size() / 4);
  // Four bytes make one pixel: a 64 x 64 texture has 16384 bytes and gives 4096 pixels. Testing i
  // + 3 drops an incomplete last pixel and copes with an empty array, where size() - 3 would wrap
  // round.
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    pixels.emplace_back(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
  }
  static constexpr std::array kFaces = {host::CubemapFace::NegativeX, host::CubemapFace::NegativeY,
                                        host::CubemapFace::NegativeZ, host::CubemapFace::PositiveX,
                                        host::CubemapFace::PositiveY, host::CubemapFace::PositiveZ};
  bool all = true;
  // SetPixels stands left of && so that it runs for each face even after one has failed.
  for (auto face : kFaces) all = cube->SetPixels(pixels, face) && all;
  if (!all) {
    QLog::LogError("cube map {0}: the texture is {1} x {2} with {3} pixels, not a square face",
                   texture.name(), texture.width(), texture.height(), pixels.size());
  }
  cube->Apply();
  return cube;
}

}  // namespace orv
