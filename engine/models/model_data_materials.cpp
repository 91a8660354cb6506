// The model instance's materials: per-model copies of the template's shared materials made before
// the first change and restored by SetNormalEffect, the property changes on the skinned and the
// mesh path, components added by registered type name, and the diagnostic check.
#include <string>

#include "engine/log/q_log.h"
#include "engine/models/model_data.h"
#include "engine/resources/shader_manager.h"
#include "host/render/mesh.h"
#include "host/scene/component_registry.h"

namespace orv {

// Gives one model private copies of the materials its template shares, so that a change of shader,
// texture, colour or float stays on this model. For a single renderer, mRawMats holds the shared
// list as first read and mCurrentMats the copies in use; TrySaveRawMats fills both and
// SetNormalEffect destroys the copies and puts the raw list back. The property setters go through
// ChangeMaterials, which edits the copies of a skinned model, or the renderers' own materials on
// the mesh path.
bool ModelData::IsSkinRenderValid() const {
  return IsInstanceObjValid() && mInstance->Renderer() != nullptr;
}

std::shared_ptr<host::Renderer> ModelData::GetSingleRender() const {
  if (IsSkinRenderValid()) return mInstance->Renderer();
  if (!IsInstanceObjValid()) return nullptr;
  const auto& meshes = mInstance->MeshRenders();
  return meshes.size() == 1 ? meshes[0] : nullptr;
}

// Can be called before every change: the raw list is read only while it is empty, and existing
// copies end the call, so successive changes build on the same copies. After SetNormalEffect the
// raw list is still held and only the copies are made anew.
void ModelData::TrySaveRawMats() {
  auto renderer = GetSingleRender();
  if (!renderer) return;
  if (mRawMats.empty()) mRawMats = renderer->sharedMaterials();
  if (!mCurrentMats.empty()) return;
  if (mRawMats.empty() || !mRawMats.front()) {
    QLog::LogError("Model TrySaveRawMats failed, raw material is null. {0}", GetVisualInfo());
    return;
  }
  MaterialList copies;
  copies.reserve(mRawMats.size());
  // Null slots are kept so that indices still match: {A, null, B} becomes {copy of A, null, copy
  // of B}.
  for (const auto& m : mRawMats) copies.push_back(m ? host::Material::Copy(*m) : nullptr);
  // Both lists must hold the same pointers, because later edits go through mCurrentMats and have
  // to show on the renderer.
  mCurrentMats = copies;
  renderer->SetMaterials(std::move(copies));
}

// Makes no copies. Before the first change the result is the renderer's shared list, so it is
// meant for reading; GetCopyMaterials makes the copies first. Without a single renderer the list
// is empty.
ModelData::MaterialList ModelData::GetCurrentMaterials() const {
  if (!mCurrentMats.empty()) return mCurrentMats;
  if (auto renderer = GetSingleRender()) return renderer->sharedMaterials();
  return {};
}

ModelData::MaterialList ModelData::GetCopyMaterials() {
  TrySaveRawMats();
  return GetCurrentMaterials();
}

// Destroys only the copies this model made; the materials in mRawMats belong to the template and
// must outlive them.
void ModelData::ClearCurrentMats() {
  for (const auto& m : mCurrentMats) {
    if (m) host::Object::Destroy(m);
  }
  mCurrentMats.clear();
}

void ModelData::SetNormalEffect() {
  if (mRawMats.empty()) return;
  auto renderer = GetSingleRender();
  if (!renderer) return;
  // Checked before the copies are destroyed, so that a model without usable raw materials keeps
  // the ones it is showing.
  if (!mRawMats.front()) {
    QLog::LogError("Model SetNormalEffect failed. raw material is null. {0}", GetVisualInfo());
    return;
  }
  ClearCurrentMats();
  // Shared again: a later own-material access copies them rather than changing the template's.
  renderer->SetSharedMaterials(mRawMats);
}

void ModelData::ChangeMaterial(const std::string& materialName) {
  if (!IsSkinRenderValid()) return;
  // The raw list has to be recorded before the spawn is asked for another material, or
  // SetNormalEffect would have nothing to go back to.
  TrySaveRawMats();
  if (mObjectSpawn) mObjectSpawn->ChangeMaterial(materialName);
}

bool ModelData::MaterialHasProperty(const std::string& name) const {
  return MaterialHasProperty(host::Shader::PropertyToID(name));
}

// One material with the property is enough. Only shared lists are read, so asking neither makes
// copies nor affects whether the instance can be pooled.
bool ModelData::MaterialHasProperty(int id) const {
  auto has = [id](const MaterialList& list) {
    for (const auto& m : list) {
      if (m && m->HasProperty(id)) return true;
    }
    return false;
  };
  if (IsSkinRenderValid()) return has(mInstance->Renderer()->sharedMaterials());
  if (mInstance->Empty()) return false;
  for (const auto& r : mInstance->MeshRenders()) {
    if (r && has(r->sharedMaterials())) return true;
  }
  return false;
}

// On the skinned path nothing is called if TrySaveRawMats could not make copies, since
// mCurrentMats is then empty. That path leaves mCanCacheInstance alone, because SetNormalEffect
// can undo its changes.
void ModelData::ChangeMaterials(const std::function<void(host::Material&)>& change) {
  if (IsSkinRenderValid()) {
    TrySaveRawMats();
    for (const auto& m : mCurrentMats) {
      if (m) change(*m);
    }
    return;
  }
  if (!IsInstanceObjValid()) return;
  const auto meshes = mInstance->MeshRenders();
  // With no mesh renderers nothing has been changed, so the instance must keep its right to go
  // back to the pool.
  if (meshes.empty()) return;
  for (const auto& r : meshes) {
    if (!r) continue;
    for (const auto& m : r->materials()) {
      if (m) change(*m);
    }
  }
  // The object's materials are its own now: it cannot go back to the template's pool.
  mCanCacheInstance = false;
}

void ModelData::ChangeMaterialShader(const std::shared_ptr<host::Shader>& shader) {
  ChangeMaterials([&](host::Material& m) { m.SetShader(shader); });
}

// The name overloads look the id up once here, not again for each material.
void ModelData::ChangeMaterialTexture(const std::string& name,
                                      const std::shared_ptr<host::Texture>& tex) {
  ChangeMaterialTexture(host::Shader::PropertyToID(name), tex);
}

void ModelData::ChangeMaterialTexture(int id, const std::shared_ptr<host::Texture>& tex) {
  ChangeMaterials([&](host::Material& m) { m.SetTexture(id, tex); });
}

void ModelData::ChangeMaterialColor(const std::string& name, const host::Color& color) {
  ChangeMaterialColor(host::Shader::PropertyToID(name), color);
}

void ModelData::ChangeMaterialColor(int id, const host::Color& color) {
  ChangeMaterials([&](host::Material& m) { m.SetColor(id, color); });
}

void ModelData::ChangeMaterialFloat(const std::string& name, float value) {
  ChangeMaterialFloat(host::Shader::PropertyToID(name), value);
}

void ModelData::ChangeMaterialFloat(int id, float value) {
  ChangeMaterials([&](host::Material& m) { m.SetFloat(id, value); });
}

void ModelData::ChangeMaterialAlpha(float alpha) {
  ShaderManager& shaders = ShaderManager::Instance();
  ChangeMaterials([&](host::Material& m) {
    // The shader is swapped first because the colour property is then looked up on the shader that
    // will draw. With no transparent version the shader stays and the alpha is still written.
    if (auto transparent = shaders.GetTransparentVersion(m.shader())) m.SetShader(transparent);
    if (m.HasProperty(ShaderManager::ColorId)) {
      // Only alpha is replaced: (1, 0.5, 0.2, 1) with alpha 0.3 becomes (1, 0.5, 0.2, 0.3).
      host::Color c = m.GetColor(ShaderManager::ColorId);
      c.a = alpha;
      m.SetColor(ShaderManager::ColorId, c);
    }
  });
}

void ModelData::ChangeMaterialTextureArg(const std::string& name, float scaleX, float scaleY,
                                         float offsetX, float offsetY) {
  ChangeMaterials([&](host::Material& m) {
    m.SetTextureScale(name, host::Vector2(scaleX, scaleY));
    m.SetTextureOffset(name, host::Vector2(offsetX, offsetY));
  });
}

std::shared_ptr<host::Material> ModelData::GetPartElementMat(const std::string& key) {
  if (!IsSkinRenderValid()) return nullptr;
  for (const auto& m : GetCurrentMaterials()) {
    // A substring match where the first hit in slot order wins, so a key contained in several
    // material names finds only the earliest; an empty key matches the first material that is not
    // null.
    if (m && m->name().find(key) != std::string::npos) return m;
  }
  return nullptr;
}

std::optional<ModelData::MaterialList> ModelData::GetAllElementMat() {
  // No value means there is no skinned renderer, which a caller can tell apart from an empty list.
  if (!IsSkinRenderValid()) return std::nullopt;
  TrySaveRawMats();
  return GetCurrentMaterials();
}

std::shared_ptr<host::Component> ModelData::AddComponent(const std::string& typeName,
                                                         bool removeOld) {
  if (!IsInstanceObjValid()) {
    QLog::LogWarning("AddComponent: Invalid InstanceObj, sceneKey = {0}", mSceneKey);
    return nullptr;
  }
  // Only the explicitly registered component types can be made from a name given by a script.
  std::string resolved;
  // Tried in this order, so the plain name wins: "FlashObject" is looked up before
  // "FlashObject,orvLogic".
  for (const std::string& candidate :
       {typeName, typeName + ",orvLogic", typeName + ",PlinthEngine"}) {
    if (!typeName.empty() && host::ComponentRegistry::Contains(candidate)) {
      resolved = candidate;
      break;
    }
  }
  if (resolved.empty()) {
    QLog::LogWarning("AddComponent: no component type named {0}, sceneKey = {1}", typeName,
                     mSceneKey);
    return nullptr;
  }
  const auto& obj = mInstance->InstanceObject();
  // By default, so to speak, one component per type: an existing one is enabled and returned
  // unless removeOld asks for a fresh one. The old one is then destroyed immediately, so that the
  // two never sit on the object together.
  if (auto existing = obj->GetComponent(resolved)) {
    if (!removeOld) {
      existing->SetEnabled(true);
      return existing;
    }
    host::Object::DestroyImmediate(existing);
  }
  return obj->AddComponent(resolved);
}

// True only for a skinned model with a filled mesh and all three textures on every material; a
// model with mesh renderers alone fails at the first test.
bool ModelData::CheckInfo() const {
  std::string problems;
  auto skinned = mInstance->Empty()
                     ? nullptr
                     : mInstance->InstanceObject()->GetComponent<host::SkinnedMeshRenderer>();
  if (!skinned) {
    problems += "skinnedMeshRenderer is null === ";
  } else {
    const auto& mesh = skinned->sharedMesh();
    if (!mesh) problems += "skinnedMeshRenderer.sharedMesh is null === ";
    if (skinned->sharedMaterials().empty())
      problems += "skinnedMeshRenderer.sharedMaterials.Length <= 0 === ";
    if (mesh) {
      if (mesh->vertices().empty())
        problems += "skinnedMeshRenderer.sharedMesh.vertexCount <= 0 === ";
      if (mesh->triangles().empty())
        problems += "skinnedMeshRenderer.sharedMesh.triangles.Length === ";
    }
    for (const auto& m : skinned->sharedMaterials()) {
      const auto diffuse = m ? m->GetTextureOfKind<host::Texture>("_Diffuse") : nullptr;
      const auto normal = m ? m->GetTextureOfKind<host::Texture>("_Normal") : nullptr;
      const auto high = m ? m->GetTextureOfKind<host::Texture>("_HighDiffuse") : nullptr;
      // The first material lacking a texture ends the check. The problems found so far are put in
      // front of this message because the final log line is not reached.
      if (!diffuse || !normal || !high) {
        QLog::Log(problems + "skinnedMeshRenderer mat is null {0} {1} {2} === ",
                  diffuse ? diffuse->name() : std::string("null"),
                  normal ? normal->name() : std::string("null"),
                  high ? high->name() : std::string("null"));
        return false;
      }
      // A null material has no textures and has already returned above, so m is valid here.
      QLog::Log("{0}", m->name());
    }
  }
  QLog::Log("{0}", problems);
  return problems.empty();
}

}  // namespace orv
