/*
 * Checks how a visual description is filled, merged, keyed and validated. One family of setters
 * adds ordered parts with a mesh and a material each, the other groups scene article parts by mesh
 * and keeps their placements in maps. Template keys, validity checks and info lines are all
 * derived from those stored values. Most tests work on local objects, but the sub-animation name
 * list is shared by the class, so the test that changes it has to put it back.
 */
#include "engine/models/visual_property_info.h"

#include <memory>

#include "tests/engine/models/models_env.h"

namespace orv::test {
namespace {

class VisualPropertyInfoTest : public ModelsEnv {};

// Each triple is part name, mesh, material. The parts are added in the order given, and that order
// matters to callers because both the merged lists and the multi-skin key depend on it.
VisualPropertyInfo Multi(const std::vector<std::array<const char*, 3>>& parts,
                         const char* bone = "hero_bone", const char* anim = "hero_anim") {
  VisualPropertyInfo v;
  v.setBoneAndAnim(bone, anim);
  for (const auto& p : parts) v.addPartElement(p[0], p[1], p[2]);
  return v;
}

// The merge matches parts by their lower-cased name. The change holds only body, so the old body
// is skipped and the old head and hair are appended after it. The mesh and material lists stay in
// step with the names: index 0 is the new body, 1 and 2 come from the old description.
TEST_F(VisualPropertyInfoTest, PartNamesAreLowerCasedAndMergeKeepsChangedPartsFirst) {
  VisualPropertyInfo old = Multi({{"body", "body_old", "body_mat_old"},
                                  {"Head", "head_m", "head_mat"},
                                  {"hair", "hair_m", "hair_mat"}});
  EXPECT_EQ(old.partName(), (std::vector<std::string>{"body", "head", "hair"}));

  VisualPropertyInfo change;
  change.addPartElement("Body", "body_new", "body_mat_new");
  VisualPropertyInfo::MergeVisualInfo(&change, &old);
  EXPECT_EQ(change.partName(), (std::vector<std::string>{"body", "head", "hair"}));
  EXPECT_EQ(change.meshName(), (std::vector<std::string>{"body_new", "head_m", "hair_m"}));
  EXPECT_EQ(change.materialName(),
            (std::vector<std::string>{"body_mat_new", "head_mat", "hair_mat"}));
  // Without a skeleton of its own the change takes the old skeleton and animation.
  EXPECT_EQ(change.boneName(), "hero_bone");
  EXPECT_EQ(change.animName(), "hero_anim");

  // A change with its own skeleton keeps it, animation included; null sides do nothing.
  VisualPropertyInfo own;
  // Only the skeleton is set, so the animation name stays empty after the merge: hero_anim is
  // taken over together with the old skeleton or not at all. The parts are still merged, and all
  // three arrive because this change had none.
  own.setBoneName("other_bone");
  VisualPropertyInfo::MergeVisualInfo(&own, &old);
  EXPECT_EQ(own.boneName(), "other_bone");
  EXPECT_EQ(own.animName(), "");
  EXPECT_EQ(own.partCount(), 3);
  VisualPropertyInfo::MergeVisualInfo(nullptr, &old);
  VisualPropertyInfo::MergeVisualInfo(&own, nullptr);
  EXPECT_EQ(own.partCount(), 3);
}

TEST_F(VisualPropertyInfoTest, TemplateKeys) {
  auto ab = Multi({{"body", "m1", "t1"}, {"head", "m2", "t2"}});
  auto ab2 = Multi({{"BODY", "m1", "t1"}, {"head", "m2", "t2"}});
  auto ba = Multi({{"head", "m2", "t2"}, {"body", "m1", "t1"}});
  auto other_anim = Multi({{"body", "m1", "t1"}, {"head", "m2", "t2"}}, "hero_bone", "run");
  // The key is the skeleton name, an underscore and a hash. Equal content gives an equal key even
  // if the part names differ in case, while another part order or another animation changes it.
  const std::string key = ab.GetMultiSkinTemplateKey();
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(key.rfind("hero_bone_", 0), 0u) << key;
  EXPECT_EQ(key, ab2.GetMultiSkinTemplateKey());
  EXPECT_NE(key, ba.GetMultiSkinTemplateKey());
  EXPECT_NE(key, other_anim.GetMultiSkinTemplateKey());
  // The hash part is a signed decimal number.
  EXPECT_NO_THROW((void)std::stoi(key.substr(std::string("hero_bone_").size())));

  VisualPropertyInfo single;
  single.setBoneAndAnim("b", "a");
  single.addPartElement("weapon", "sword_mesh", "sword_mat");
  EXPECT_EQ(single.GetNoSkinTemplateKey(), "sword_mesh_sword_mat");
  EXPECT_EQ(single.GetSingleSkinTemplateKey(), "sword_mesh_sword_mat");
  // Only the single-skin key gets the suffix. The no-skin key of the same description stays as it
  // was, and neither contains the skeleton or animation name.
  single.setUseSubAnimRes();
  EXPECT_EQ(single.GetSingleSkinTemplateKey(), "sword_mesh_sword_mat_subAnim");
  EXPECT_EQ(single.GetNoSkinTemplateKey(), "sword_mesh_sword_mat");

  VisualPropertyInfo named;
  named.setKitonName("tree_01");
  named.SetSceneArticleName("gate");
  EXPECT_EQ(named.GetKitonTemplateKey(), "tree_01");
  EXPECT_EQ(named.GetSceneArticleTemplateKey(), "gate");
}

TEST_F(VisualPropertyInfoTest, ValidityByKind) {
  VisualPropertyInfo empty;
  VisualPropertyInfo one;
  one.addPartElement("weapon", "m", "t");
  // A copy of the one-part description plus skeleton and animation. It passes the single-skin
  // check and still passes the no-skin check, so the two kinds do not exclude each other.
  VisualPropertyInfo skinned = one;
  skinned.setBoneAndAnim("b", "a");
  VisualPropertyInfo multi = Multi({{"body", "m1", "t1"}, {"head", "m2", "t2"}});
  // Two parts with neither mesh nor material. Having names is not enough: the description fails
  // the multi-skin check and also does not count as a change.
  VisualPropertyInfo blank;
  blank.addPartElement("body", "", "");
  blank.addPartElement("head", "", "");
  VisualPropertyInfo material_only;
  material_only.addPartElement("body", "", "new_mat");

  struct Case {
    const char* name;
    const VisualPropertyInfo* v;
    bool single, noskin, multi, change;
  };
  // The columns follow the struct: single, noskin, multi, change. The last row shows that a part
  // with an empty mesh but a material is accepted both as no-skin and as a change.
  const Case cases[] = {
      {"empty", &empty, false, false, false, false},
      {"one part", &one, false, true, false, true},
      {"skinned", &skinned, true, true, false, true},
      {"multi", &multi, false, false, true, true},
      {"blank parts", &blank, false, false, false, false},
      {"a material only", &material_only, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.v->CheckIsValidSingleSkin(), c.single);
    EXPECT_EQ(c.v->CheckIsValidNoSkin(), c.noskin);
    EXPECT_EQ(c.v->CheckIsValidMultiSkin(), c.multi);
    EXPECT_EQ(c.v->CheckIsValidChangeElementVPI(), c.change);
  }
  EXPECT_FALSE(empty.CheckIsValidKiton());
  EXPECT_FALSE(empty.CheckIsValidSceneArticle());
}

// Scene article parts are grouped by mesh: two pillars share one mesh, so meshName has two entries
// for three parts, and partCount stays 0.
TEST_F(VisualPropertyInfoTest, SceneArticlePartsAndPlacements) {
  VisualPropertyInfo v;
  v.SetUseSceneArticle(true);
  v.AddPartElement("Pillar_A", "pillar");
  v.AddPartElement("Pillar_B", "pillar");
  v.AddPartElement("roof", "roof_mesh");
  EXPECT_EQ(v.partCount(), 0);
  EXPECT_EQ(v.meshName(), (std::vector<std::string>{"pillar", "roof_mesh"}));
  EXPECT_EQ(v.ParamList().at("pillar"), (std::vector<std::string>{"pillar_a", "pillar_b"}));

  // For materials the later call wins, so marble replaces stone. An empty material is ignored and
  // leaves no entry for roof_mesh.
  v.AddPartElementMaterial("pillar", "stone");
  v.AddPartElementMaterial("pillar", "marble");
  v.AddPartElementMaterial("roof_mesh", "");
  EXPECT_EQ(v.MeshMaterialDic(), (std::map<std::string, std::string>{{"pillar", "marble"}}));

  // For placements the first call wins, unlike materials. The second position, rotation and scale
  // are dropped, and each drop logs one line naming its kind. The keys keep their case, although
  // ParamList lower-cases the same part names.
  v.AddPartElementPosition("Pillar_A", {1, 2, 3});
  v.AddPartElementPosition("Pillar_A", {9, 9, 9});
  v.AddPartElementRotate("Pillar_A", {0, 90, 0});
  v.AddPartElementRotate("Pillar_A", {0, 0, 0});
  v.AddPartElementScale("Pillar_A", {2, 2, 2});
  v.AddPartElementScale("Pillar_A", {1, 1, 1});
  EXPECT_EQ(v.TargetPosition().at("Pillar_A"), host::Vector3(1, 2, 3));
  EXPECT_EQ(v.TargetRotate().at("Pillar_A"), host::Vector3(0, 90, 0));
  EXPECT_EQ(v.TargetScale().at("Pillar_A"), host::Vector3(2, 2, 2));
  for (const char* what : {"position", "rotate", "scale"}) {
    EXPECT_EQ(Logged(std::string("The same situation already exists for the same key! ") + what), 1)
        << what;
  }
}

// GetInfo reports one field by precedence. Each step here adds a field that outranks the ones
// before: first kiton, then mesh, then skeleton.
TEST_F(VisualPropertyInfoTest, InfoLinesAndSubAnimationList) {
  VisualPropertyInfo v;
  EXPECT_EQ(v.GetInfo(), "NullVisualInfo");
  v.setKitonName("tree");
  EXPECT_EQ(v.GetInfo(), "KitonName = tree");
  v.addPartElement("body", "body_m", "body_t");
  EXPECT_EQ(v.GetInfo(), "MeshName = body_m");
  v.setBoneName("bone");
  EXPECT_EQ(v.GetInfo(), "BoneName = bone");

  v.setRapidCreate(true);
  v.PrintPartInfo();
  EXPECT_EQ(Logged("partName: body, meshRes: body_m, materialRes: body_t"), 1);
  EXPECT_EQ(Logged("BondRes: bone, AnimName: , kitonName : tree"), 1);
  EXPECT_EQ(Logged("rapidCreate: True, useAbsoultePath False, useSubAnim: False"), 1);

  // The list belongs to the class and would leak into later tests, so it is saved and restored.
  // The checks in between are EXPECTs, which do not return early, so the restore is reached even
  // when one fails.
  const auto saved = VisualPropertyInfo::GetSubAnimNameList();
  EXPECT_EQ(saved, (std::vector<std::string>{"stat", "stat2", "idle", "idle1", "idle2", "idle3",
                                             "idle4"}));
  VisualPropertyInfo::SetSubAnimNameList({"a", "b"});
  EXPECT_EQ(VisualPropertyInfo::GetSubAnimNameList(), (std::vector<std::string>{"a", "b"}));
  VisualPropertyInfo::SetSubAnimNameList(saved);
}

}  // namespace
}  // namespace orv::test
