#pragma once
// NoSkinObjectSpawn: builds a model of one mesh object with one material, optionally bound to the
// bones of a separately loaded skeleton. The mesh holder and the material come from the model
// cache when it has them; whatever is missing is loaded in one batch, whose completion a routine
// handles, spending one frame each on the mesh, the skeleton and the material. The loaders are
// found by their position in the batch's queue (mesh, skeleton, material, each only when loaded).
// The finished object becomes the template of the model's template factory.
//
// Main thread only.
#include <memory>
#include <string>

#include "engine/models/mesh_holder.h"
#include "engine/models/object_spawn.h"
#include "host/loop/routine.h"

namespace orv {

class NoSkinObjectSpawn : public ObjectSpawn {
 public:
  NoSkinObjectSpawn(int id, int sceneKey, EntityType entityType, bool useDummy, bool rapidCreate);

  void Reset() override;
  void CreateWithConfig(const VisualPropertyInfo& description) override;

  void LoadAsset(const std::string& meshName, const std::string& materialName,
                 const std::string& boneName);
  // False when the spawn is destroyed or there is no holder; else a copy of the holder's mesh
  // object, with a cache reference on the holder.
  bool LoadMesh(const std::shared_ptr<MeshHolder>& holder, const std::string& meshName);
  // Gives every renderer of the mesh object (and of its active descendants) the material.
  bool LoadMaterial();
  // Binds the mesh's renderer to the skeleton's bones by the holder's bone names; a name the
  // skeleton lacks takes the skeleton root, so the later bones keep their positions.
  void AddBoneToScenode(const std::shared_ptr<host::SceneObject>& skeleton,
                        const std::shared_ptr<MeshHolder>& holder);
  void AssetLoadingComplete(const BatchPtr& batch);
  host::Routine YieldletHandleLoadingComplete(BatchPtr batch);

  const std::string& MeshFileName() const { return mMeshFileName; }
  const std::string& MaterialFileName() const { return mMaterialFileName; }
  const std::string& BoneFileName() const { return mBoneFileName; }

 private:
  // Offers the mesh object to the factory and completes the build.
  void FinishObject();

  std::string mMeshFileName;
  std::string mMaterialFileName;
  std::string mBoneFileName;
  std::shared_ptr<host::SceneObject> mMeshObj;
  std::shared_ptr<host::Material> mMaterialObj;
  std::shared_ptr<MeshHolder> mCachedHolder;
};

}  // namespace orv
