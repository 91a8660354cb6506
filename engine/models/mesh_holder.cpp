/*
 * Builds a MeshHolder from the JSON of a "meshholder" data asset, through a decoder registered
 * with the host under that type word. Bad data gives null and a reason in *why.
 */
#include "engine/models/mesh_holder.h"

#include "host/scene/template_assets.h"

namespace orv {
namespace {

std::shared_ptr<host::DataAsset> DecodeMeshHolder(const std::string& name,
                                                  const nlohmann::json& data, std::string* why) {
  std::vector<std::string> bones;
  // A missing or null bone list is accepted and leaves the holder without bones; the mesh template
  // is required.
  auto b = data.find("BoneContent");
  if (b != data.end() && !b->is_null()) {
    if (!b->is_array()) {
      *why = "BoneContent is not a list of names";
      return nullptr;
    }
    for (const auto& bone : *b) {
      if (!bone.is_string()) {
        *why = "BoneContent is not a list of names";
        return nullptr;
      }
      bones.push_back(bone.get<std::string>());
    }
  }
  auto c = data.find("MeshContent");
  if (c == data.end() || !c->is_string()) {
    *why = "MeshContent does not name a template";
    return nullptr;
  }
  // The template is resolved while decoding, so a finished holder never has a null MeshContent at
  // first.
  auto content =
      host::TemplateAssets::Resolve<host::SceneObject>(c->get<std::string>(), "template");
  if (!content) {
    *why = "MeshContent '" + c->get<std::string>() + "' is not a template of the bundle";
    return nullptr;
  }
  return std::make_shared<MeshHolder>(name, std::move(bones), std::move(content));
}

}  // namespace

bool MeshHolder::RegisterDecoder() {
  return host::DataAssets::Register(kTypeWord, &DecodeMeshHolder);
}

}  // namespace orv
