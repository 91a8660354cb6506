#pragma once
// PartElement: one loaded part of a skinned model, its mesh holder (the mesh object template and
// the names of the bones it is skinned to) and its material. Rented from a class-wide pool
// (minimum 5, shrink point 30) and given back by Release, which resets it.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/i_pooled_obj_supporter.h"
#include "engine/foundation/object_pool.h"
#include "engine/models/mesh_holder.h"
#include "host/render/material.h"
#include "host/render/skinned_mesh_renderer.h"
#include "host/scene/scene_object.h"

namespace orv {

class PartElement : public IPooledObjSupporter {
 public:
  static std::shared_ptr<PartElement> Create();
  static ObjectPool<PartElement>& ElementPool();

  // Back to the pool (by its hash code); the pool resets it.
  void Release();
  void Reset() override;
  void ClearMeshHolder() { meshHolder.reset(); }
  void ClearMaterial() { material.reset(); }
  // The holder when the object is a MeshHolder, none otherwise.
  void SetMeshAsset(const std::shared_ptr<host::Object>& asset);
  // A missing material leaves the field as it was.
  void SetMaterial(const std::shared_ptr<host::Material>& m) {
    if (m) material = m;
  }
  // The skinned renderer of a new copy of the mesh object, with the part's material; the caller
  // destroys the copy. None (warning) without a holder or without a skinned renderer.
  std::shared_ptr<host::SkinnedMeshRenderer> GetSkinnedMeshRenderer() const;
  // The copy a renderer of GetSkinnedMeshRenderer sits in: its top object, which is the
  // renderer's own object only when the mesh object carries the renderer itself.
  static std::shared_ptr<host::SceneObject> CopyOf(const host::SkinnedMeshRenderer& renderer);
  const std::vector<std::string>& GetBoneNames() const;

  std::shared_ptr<host::Material> material;
  std::shared_ptr<MeshHolder> meshHolder;
};

}  // namespace orv
