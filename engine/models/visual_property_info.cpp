/*
 * Collects the resource names and placements that describe a model and derives from them the keys
 * under which templates are shared. Two ways of adding a part fill different members: one extends
 * three parallel lists, the other files part names under their mesh and touches only the mesh
 * list. The skin keys read the current lists, so a part added later can change the key. Each key
 * is assembled in the common string buffer and returned as a copy, which leaves the buffer free
 * for the next caller.
 */
#include "engine/models/visual_property_info.h"

#include <algorithm>

#include "engine/foundation/common_const.h"
#include "engine/foundation/hash_util.h"
#include "engine/foundation/string_util.h"
#include "engine/log/q_log.h"

namespace orv {

// The three lists grow together, so one index means the same part in each of them.
void VisualPropertyInfo::addPartElement(const std::string& partName, const std::string& meshName,
                                        const std::string& materialName) {
  mPartNameList.push_back(StringUtil::ToLower(partName));
  mMeshList.push_back(meshName);
  mMaterialList.push_back(materialName);
}

// Parts "A" and "B" on mesh "m" give mMeshList {"m"} and mParamList["m"] {"a", "b"}. mPartNameList
// stays untouched, so such parts do not count in partCount() or the skin validity tests.
void VisualPropertyInfo::AddPartElement(const std::string& partName, const std::string& meshName) {
  auto& parts = mParamList[meshName];
  if (std::find(mMeshList.begin(), mMeshList.end(), meshName) == mMeshList.end()) {
    mMeshList.push_back(meshName);
  }
  parts.push_back(StringUtil::ToLower(partName));
}

void VisualPropertyInfo::AddPlacement(std::map<std::string, host::Vector3>& map,
                                      const std::string& partName, const host::Vector3& v,
                                      const char* what) {
  // emplace inserts nothing when the key exists, so the first placement wins.
  if (!map.emplace(partName, v).second) {
    QLog::LogWarning(std::string("The same situation already exists for the same key! ") + what);
  }
}

void VisualPropertyInfo::AddPartElementPosition(const std::string& partName,
                                                const host::Vector3& pos) {
  AddPlacement(mTargetPosition, partName, pos, "position");
}

void VisualPropertyInfo::AddPartElementRotate(const std::string& partName,
                                              const host::Vector3& rotate) {
  AddPlacement(mTargetRotate, partName, rotate, "rotate");
}

void VisualPropertyInfo::AddPartElementScale(const std::string& partName,
                                             const host::Vector3& scale) {
  AddPlacement(mTargetScale, partName, scale, "scale");
}

void VisualPropertyInfo::AddPartElementMaterial(const std::string& meshName,
                                                const std::string& materialName) {
  if (!meshName.empty() && !materialName.empty()) mMeshMaterialDic[meshName] = materialName;
}

void VisualPropertyInfo::MergeVisualInfo(VisualPropertyInfo* newInfo,
                                         const VisualPropertyInfo* oldInfo) {
  if (newInfo == nullptr || oldInfo == nullptr) return;
  // Skeleton and animation move as a pair: an animation set on the new description without a
  // skeleton is overwritten too.
  if (newInfo->mBoneName.empty() && !oldInfo->mBoneName.empty()) {
    newInfo->mBoneName = oldInfo->mBoneName;
    newInfo->mAnimName = oldInfo->mAnimName;
  }
  const auto& old = *oldInfo;
  auto& names = newInfo->mPartNameList;
  for (size_t i = 0; i < old.mPartNameList.size(); ++i) {
    const std::string& name = old.mPartNameList[i];
    // New {head: h2} merged with old {head: h1, body: b1} gives {head: h2, body: b1}. The search
    // also sees names appended by this loop, so a name repeated in the old list is taken once.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    newInfo->mPartNameList.push_back(name);
    // An empty string stands in for a missing entry, so each appended part still adds one element
    // to all three lists.
    newInfo->mMeshList.push_back(i < old.mMeshList.size() ? old.mMeshList[i] : std::string());
    newInfo->mMaterialList.push_back(i < old.mMaterialList.size() ? old.mMaterialList[i]
                                                                  : std::string());
  }
}

void VisualPropertyInfo::PrintPartInfo() const {
  for (size_t i = 0; i < mPartNameList.size(); ++i) {
    QLog::Log("partName: {0}, meshRes: {1}, materialRes: {2}", mPartNameList[i],
              i < mMeshList.size() ? mMeshList[i] : std::string(),
              i < mMaterialList.size() ? mMaterialList[i] : std::string());
  }
  QLog::Log("BondRes: {0}, AnimName: {1}, kitonName : {2}", mBoneName, mAnimName, mKitonName);
  QLog::Log("rapidCreate: {0}, useAbsoultePath {1}, useSubAnim: {2}", mRapidCreate,
            mUseAbsolutePath, mUseSubAnimRes);
}

std::string VisualPropertyInfo::GetInfo() const {
  // The first non-empty name wins: skeleton, then first mesh, then mKitonName.
  if (!mBoneName.empty()) return "BoneName = " + mBoneName;
  if (!mMeshList.empty()) return "MeshName = " + mMeshList.front();
  if (!mKitonName.empty()) return "KitonName = " + mKitonName;
  return "NullVisualInfo";
}

// Mesh "body" with material "skin" gives "body_skin", or "body_skin_subAnim" with the flag; empty
// lists give just "_".
std::string VisualPropertyInfo::FirstPartKey(bool subAnim) const {
  std::string& sb = CommonConst::StringBuffer();
  sb.clear();
  if (!mMeshList.empty()) sb += mMeshList.front();
  sb += '_';
  if (!mMaterialList.empty()) sb += mMaterialList.front();
  if (subAnim) sb += "_subAnim";
  return sb;
}

std::string VisualPropertyInfo::GetSingleSkinTemplateKey() const {
  return FirstPartKey(mUseSubAnimRes);
}

std::string VisualPropertyInfo::GetNoSkinTemplateKey() const { return FirstPartKey(false); }

std::string VisualPropertyInfo::GetMultiSkinTemplateKey() const {
  int hash = HashUtil::InitHashValue();
  for (size_t i = 0; i < mPartNameList.size(); ++i) {
    // Entries are hashed in list order, so the same parts added in another order can give another
    // key. Part names are not hashed.
    HashUtil::HashCode(hash, i < mMeshList.size() ? &mMeshList[i] : nullptr);
    HashUtil::HashCode(hash, i < mMaterialList.size() ? &mMaterialList[i] : nullptr);
  }
  HashUtil::HashCode(hash, &mAnimName);
  std::string& sb = CommonConst::StringBuffer();
  sb.clear();
  sb += mBoneName;
  sb += '_';
  sb += std::to_string(hash);
  return sb;
}

bool VisualPropertyInfo::CheckIsValidChangeElementVPI() const {
  // The loop runs over part names, so meshes listed only through AddPartElement do not make the
  // description valid here.
  for (size_t i = 0; i < mPartNameList.size(); ++i) {
    if (i < mMeshList.size() && !mMeshList[i].empty()) return true;
    if (i < mMaterialList.size() && !mMaterialList[i].empty()) return true;
  }
  return false;
}

}  // namespace orv
