/*
 * Works in two stages: onSceneArticleEnter gathers the parts from the article tree and requests a
 * model, and the callback places the result and passes it to OnModelCreated. The callback keeps
 * the tree and the article alive through its captures, so placement uses the tree of the request
 * even if `data` has changed since.
 */
#include "engine/scene/model_anim_product.h"

#include "engine/models/model_data_manager.h"
#include "engine/models/visual_property_info.h"
#include "host/lua/stack.h"
#include "host/scene/object.h"
#include "host/scene/scene_object.h"
#include "host/scene/transform.h"

namespace orv {
namespace {

host::Vector3 Narrow(const DoubleVector& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

void ModelAnimProduct::onSceneArticleEnter(int /*type*/, int type_id) {
  if (!data) return;
  // The visitor returns the matching node to end the search, and null to go on.
  std::shared_ptr<SceneArticle> article = data->Iterator(
      [type_id](SceneArticle& node) { return node.index == type_id ? &node : nullptr; });
  if (!article) return;
  auto vpi = std::make_shared<VisualPropertyInfo>();
  std::string name = article->Key();
  if (!article->animAssetbundle.empty()) vpi->setNomalAnim(article->animAssetbundle);
  // This visitor always returns null, so the walk covers all nodes under the article. Each Model
  // node adds its mesh, at most one material and its key to the name: keys A, B and C give
  // "A_B_C".
  data->Iterator(
      [&](SceneArticle& node) -> SceneArticle* {
        if (node.articleObjectType != ArticleObjectType::Model) return nullptr;
        vpi->SetUseSceneArticle(true);
        vpi->setUseAbsolutePath(true);
        vpi->AddPartElement(node.assetbundle, node.assetkey);
        if (!node.matList.empty()) {
          vpi->AddPartElementMaterial(node.assetbundle, node.matList.front());
        }
        name += "_" + node.Key();
        return nullptr;
      },
      article);
  vpi->SetSceneArticleName(name);
  ModelDataManager::Instance().CreateModelData(
      kSceneKey, EntityType::SceneAnimArticle, {}, vpi, false, {},
      [this, article, tree = data](std::shared_ptr<ModelData> model) {
        if (!model) return;
        const std::shared_ptr<SceneArticle>& root = tree->root;
        auto object = model->GetRootObj();
        // Either object may have been destroyed by the time the model arrives. Placement is then
        // skipped, but OnModelCreated still runs.
        if (root && host::Alive(root->go) && host::Alive(object)) {
          // The parent is set first because the position and rotation that follow are local to it.
          object->transform()->SetParent(root->go->transform(), false);
          const host::Vector3 at = Narrow(article->position);
          model->SetLocalPosition(at.x, at.y, at.z);
          model->SetLocalRotatetion(Narrow(article->rotate));
          model->SetOriginalScale(Narrow(article->scale));
          model->RefreshFinalScale();
        }
        OnModelCreated(model, *article);
      });
}

void ModelAnimProduct::OnModelCreated(const std::shared_ptr<ModelData>& model,
                                      const SceneArticle& article) {
  // The Lua function takes over completely: when it is set, no clip is started here.
  if (aoiObjctCallBackLua) {
    aoiObjctCallBackLua.Call(model);
    return;
  }
  AnimManager* animation = model->GetAnimManager();
  if (animation == nullptr || article.animList.empty()) return;
  animation->PlayAnimation(article.animList.front(), 1.0f, 0.0f, host::WrapMode::Loop,
                           EAnimCrossFadeType::False, 0.0f);
}

}  // namespace orv
