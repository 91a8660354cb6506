/*
 * Gives the Model articles of a loaded scene their meshes, materials and lightmap settings, then
 * batches them under the root object. Execute walks the tree once; for each article SetMaterials
 * fills the loader's shared material dictionary, and SetMeshNode then reads that dictionary, so
 * their order matters. Meshes are kept in meshMap until Clear, while the batch list lasts for a
 * single run.
 */
#include "engine/scene/model_product.h"

#include <algorithm>

#include "engine/foundation/common_const.h"
#include "engine/log/q_log.h"
#include "engine/models/material_manager.h"
#include "engine/resources/shader_manager.h"
#include "engine/resources/www_loader.h"
#include "engine/scene/scene_load_article.h"
#include "host/scene/object.h"

namespace orv {

void ModelProduct::Clear() {
  BaseProduct::Clear();
  meshMap.clear();
}

void ModelProduct::Execute() {
  SceneLoadArticle& loader = SceneLoadArticle::Instance();
  // The release handler destroyed the previous scene's textures; only the entries go here.
  loader.sceneArticleTextures.clear();
  combineScenode.clear();
  if (!data) return;
  data->Iterator([&](SceneArticle& node) -> SceneArticle* {
    // Nodes of other kinds, without a bundle name or without a live object are passed over;
    // returning null lets the walk continue.
    if (node.articleObjectType != ArticleObjectType::Model || node.assetbundle.empty() ||
        !host::Alive(node.go)) {
      return nullptr;
    }
    const std::shared_ptr<host::SceneObject> object = node.go;
    // -1 when the project names no "Terrain" layer: the object keeps its layer.
    if (CommonConst::TerrainLayer >= 0) object->SetLayer(CommonConst::TerrainLayer);
    // Existing components are reused, so running over the same object again does not add a second
    // filter or renderer.
    auto filter = object->GetComponent<host::MeshFilter>();
    if (!filter) filter = object->AddComponent<host::MeshFilter>();
    if (!object->GetComponent<host::MeshRenderer>()) object->AddComponent<host::MeshRenderer>();

    auto pair = loader.assetsLoaders.find(node.assetbundle);
    const bool has_pair = pair != loader.assetsLoaders.end();
    std::shared_ptr<host::Mesh> mesh;
    // A mesh already held under this asset key is shared; the bundle is asked only the first time.
    if (auto held = meshMap.find(node.assetkey); held != meshMap.end()) {
      mesh = held->second;
    } else if (has_pair && pair->second.first) {
      mesh = std::dynamic_pointer_cast<host::Mesh>(pair->second.first->Load(node.assetkey));
      if (host::Alive(mesh)) {
        meshMap[node.assetkey] = mesh;
      } else {
        // A failed load is not stored in meshMap, so the next article with the same key tries
        // again. The filter of this one is given a null mesh.
        mesh = nullptr;
        QLog::LogWarning(
            "resources is fail，please check assetbundle！Assetbundle：{0} , Asset : {1}",
            node.assetbundle, node.assetkey);
      }
    }
    // Every article sets up its own materials: one whose mesh another article loaded first
    // would otherwise show none of its own.
    if (has_pair) SetMaterials(node, pair->second.second.get());
    filter->SetSharedMesh(mesh);
    // Must follow SetMaterials, whose new dictionary entries it looks up.
    SetMeshNode(&node, object, combineScenode);
    return nullptr;
  });
  // Batching waits until the walk is over, so that every collected object already has its mesh and
  // materials.
  if (!combineScenode.empty()) {
    const std::shared_ptr<host::SceneObject> root = data->root ? data->root->go : nullptr;
    host::StaticBatchingUtility::Combine(combineScenode, root);
  }
  // Releases the references to the batched objects.
  combineScenode.clear();
}

void ModelProduct::SetMaterials(const SceneArticle& node, WWWLoader* chartlet) {
  if (node.matList.empty()) return;
  SceneLoadArticle& loader = SceneLoadArticle::Instance();
  for (const std::string& name : node.matList) {
    // Materials are shared by name across articles. With A already built, an article listing A and
    // B creates only B.
    if (!loader.mSceneMatDic.contains(name)) {
      auto dates = loader.MaterialDatesDic().find(name);
      if (dates != loader.MaterialDatesDic().end() && dates->second) {
        const MaterialDates& description = *dates->second;
        if (auto shader = ShaderManager::Instance().FindShader(description.shader)) {
          auto material = host::Material::Create(shader, name);
          MaterialManager::AnalysisMaterial(&description, material.get());
          // Stored before its textures are filled in; the dictionary and the refresh call work on
          // the same material object.
          loader.mSceneMatDic[name] = material;
          MaterialManager::RefreshMaterialTByLoader(&description, chartlet, material.get(),
                                                    &loader.sceneArticleTextures,
                                                    &loader.sceneArticleTextures);
        } else {
          QLog::LogError("no create shader: {0}", description.shader);
        }
      }
    }
    // Covers both ways to end up without a material: no description under that name, or a shader
    // that was not found. The loop then goes on to the next name.
    if (!loader.mSceneMatDic.contains(name)) {
      QLog::LogWarning("no set material fail: {0}  __  {1}", name, node.Key());
    }
  }
}

void ModelProduct::SetMeshNode(const SceneArticle* node,
                               const std::shared_ptr<host::SceneObject>& object,
                               std::vector<std::shared_ptr<host::SceneObject>>& combine) {
  if (node == nullptr || !host::Alive(object)) return;
  auto renderer = object->GetComponent<host::MeshRenderer>();
  if (!renderer) return;
  renderer->SetLightmapIndex(node->lightmappingIndex);
  renderer->SetLightmapScaleOffset(DoubleVector::OffsetsToV4(node->lightmappingOffsets));
  if (!node->matList.empty()) {
    SceneLoadArticle::ResetInfo(*object, *node);
    const auto& dictionary = SceneLoadArticle::Instance().mSceneMatDic;
    // Starts from what the renderer holds after ResetInfo and appends in matList order. A name
    // missing from the dictionary leaves no gap: for A, B, C without B, C directly follows A.
    materials_ = renderer->sharedMaterials();
    for (const std::string& name : node->matList) {
      if (auto found = dictionary.find(name); found != dictionary.end()) {
        materials_.push_back(found->second);
      }
    }
    // Destroyed materials are removed before the list is handed to the renderer, which also closes
    // up their slots.
    std::erase_if(materials_, [](const auto& m) { return !host::Alive(m); });
    renderer->SetSharedMaterials(materials_);
    // The member is only a work list; emptying it drops its references to the materials.
    materials_.clear();
  } else {
    QLog::LogError("No find mats {0}", object->name());
  }
  // Reached without materials too, so such an object still joins the batch; only a missing node,
  // object or renderer keeps it out.
  combine.push_back(object);
}

}  // namespace orv
