/*
 * Turns a live transform, with renderer data when there is some, into the plain values an article
 * stores.
 */
#include "engine/scene/scene_article.h"

#include "host/scene/transform.h"

namespace orv {

namespace {

DoubleVector FromVector3(const host::Vector3& v) { return {v.x, v.y, v.z, 0.0}; }

}  // namespace

void SceneArticle::InitData(const host::Transform& transform, int index,
                            const std::string& parentkey, const ArticleRendererInfo* renderer) {
  parentIndex = parentkey;
  if (renderer != nullptr) {
    for (const auto& m : renderer->shared_materials) {
      // Names are appended to what the list holds, so a second call on the same article would list
      // them twice.
      if (!m.empty()) matList.push_back(m);
    }
    // For either index the article keeps the lightmap values it had, index 0 by default.
    if (renderer->lightmap_index != -1 && renderer->lightmap_index != 65535) {
      lightmappingIndex = renderer->lightmap_index;
      lightmappingOffsets = renderer->lightmap_scale_offset;
    }
    articleObjectType = ArticleObjectType::Model;
  }
  this->index = index;
  key = transform.name();
  position = FromVector3(transform.localPosition());
  rotate = FromVector3(transform.localEulerAngles());
  scale = FromVector3(transform.localScale());
}

}  // namespace orv
