#pragma once
// What a model looks like, as the game logic describes it: a list of parts (part name, mesh,
// material) with a skeleton and an animation set, or a ready-made object, or a scene article
// (distinct meshes, the part names that use each, their materials and per-part placements). The
// model instance picks its spawn by the validity tests and shares one loaded template among the
// models whose template key is equal; the spawns read the resource names.
//
// A plain value owned by its model (Lua holds it through a shared pointer). Main thread only: the
// template keys are built in the shared string builder.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/math/vector3.h"

namespace orv {

class VisualPropertyInfo {
 public:
  VisualPropertyInfo() = default;

  // A part: the name lower-cased, no duplicate check.
  void addPartElement(const std::string& partName, const std::string& meshName,
                      const std::string& materialName);
  // A scene-article part: the mesh listed once, the lower-cased part name under it.
  void AddPartElement(const std::string& partName, const std::string& meshName);
  // Scene-article placements by part name (as given); a name already present keeps its value and
  // logs a warning.
  void AddPartElementPosition(const std::string& partName, const host::Vector3& pos);
  void AddPartElementRotate(const std::string& partName, const host::Vector3& rotate);
  void AddPartElementScale(const std::string& partName, const host::Vector3& scale);
  // Both non-empty: maps the mesh to the material (a later mapping replaces).
  void AddPartElementMaterial(const std::string& meshName, const std::string& materialName);

  void setBoneName(const std::string& name) { mBoneName = name; }
  void setNomalAnim(const std::string& name) { mAnimName = name; }
  void setBoneAndAnim(const std::string& bone, const std::string& anim) {
    mBoneName = bone;
    mAnimName = anim;
  }
  void setKitonName(const std::string& name) { mKitonName = name; }
  void SetUseSceneArticle(bool use) { mSceneArticle = use; }
  void SetSceneArticleName(const std::string& name) { mSceneArticleName = name; }
  void setUseAbsolutePath(bool use) { mUseAbsolutePath = use; }
  bool getUseAbsolutePath() const { return mUseAbsolutePath; }
  // Cannot be cleared.
  void setUseSubAnimRes() { mUseSubAnimRes = true; }
  bool getUseSubAnimRes() const { return mUseSubAnimRes; }
  void setRapidCreate(bool rapid) { mRapidCreate = rapid; }
  bool getRapidCreate() const { return mRapidCreate; }
  void OnEnableAnimation(bool on) { mIsAnim = on; }

  static void SetSubAnimNameList(const std::vector<std::string>& names) {
    mSubAnimNameList = names;
  }
  static const std::vector<std::string>& GetSubAnimNameList() { return mSubAnimNameList; }

  // For a part change: the new description takes the old skeleton and animation when it has no
  // skeleton, then every old part it does not name, in the old order. Nothing when either is null.
  static void MergeVisualInfo(VisualPropertyInfo* newInfo, const VisualPropertyInfo* oldInfo);

  // The parts, names and flags, to the engine log.
  void PrintPartInfo() const;
  // One-line identification for warnings.
  std::string GetInfo() const;

  std::string GetKitonTemplateKey() const { return mKitonName; }
  std::string GetSceneArticleTemplateKey() const { return mSceneArticleName; }
  std::string GetSingleSkinTemplateKey() const;
  std::string GetNoSkinTemplateKey() const;
  // The skeleton, "_" and a hash of every part's mesh and material (in part order) and of the
  // animation; stable within one run.
  std::string GetMultiSkinTemplateKey() const;

  bool CheckIsValidKiton() const { return !mKitonName.empty(); }
  bool CheckIsValidSceneArticle() const { return !mSceneArticleName.empty(); }
  bool CheckIsValidSingleSkin() const {
    return partCount() == 1 && !mBoneName.empty() && !mAnimName.empty();
  }
  bool CheckIsValidNoSkin() const { return partCount() == 1; }
  bool CheckIsValidMultiSkin() const {
    return partCount() >= 2 && !mBoneName.empty() && !mAnimName.empty();
  }
  // Some part names a mesh or a material.
  bool CheckIsValidChangeElementVPI() const;

  // Read-only views (the Lua properties).
  int partCount() const { return static_cast<int>(mPartNameList.size()); }
  const std::vector<std::string>& partName() const { return mPartNameList; }
  const std::vector<std::string>& meshName() const { return mMeshList; }
  const std::vector<std::string>& materialName() const { return mMaterialList; }
  const std::map<std::string, std::vector<std::string>>& ParamList() const { return mParamList; }
  const std::map<std::string, std::string>& MeshMaterialDic() const { return mMeshMaterialDic; }
  const std::map<std::string, host::Vector3>& TargetPosition() const { return mTargetPosition; }
  const std::map<std::string, host::Vector3>& TargetRotate() const { return mTargetRotate; }
  const std::map<std::string, host::Vector3>& TargetScale() const { return mTargetScale; }
  const std::string& boneName() const { return mBoneName; }
  const std::string& animName() const { return mAnimName; }
  const std::string& kitonName() const { return mKitonName; }
  const std::string& SceneArticleName() const { return mSceneArticleName; }
  bool isSceneAtricle() const { return mSceneArticle; }
  bool IsAnimation() const { return mIsAnim; }

 private:
  static void AddPlacement(std::map<std::string, host::Vector3>& map, const std::string& partName,
                           const host::Vector3& v, const char* what);
  // Mesh, "_", material of the first part.
  std::string FirstPartKey(bool subAnim) const;

  std::vector<std::string> mPartNameList;
  std::vector<std::string> mMeshList;
  std::vector<std::string> mMaterialList;
  std::map<std::string, std::vector<std::string>> mParamList;
  std::map<std::string, std::string> mMeshMaterialDic;
  std::map<std::string, host::Vector3> mTargetPosition;
  std::map<std::string, host::Vector3> mTargetRotate;
  std::map<std::string, host::Vector3> mTargetScale;
  std::string mBoneName;
  std::string mAnimName;
  std::string mKitonName;
  std::string mSceneArticleName;
  bool mSceneArticle = false;
  bool mUseAbsolutePath = false;
  bool mUseSubAnimRes = false;
  bool mRapidCreate = false;
  bool mIsAnim = true;

  static inline std::vector<std::string> mSubAnimNameList = {"stat",  "stat2", "idle", "idle1",
                                                             "idle2", "idle3", "idle4"};
};

}  // namespace orv
