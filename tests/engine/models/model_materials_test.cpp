// A model's materials: per-model copies (two models of one template stay apart), restoring the
// shared ones, the mesh path that makes the object unpoolable, the alpha change, components added
// by registered type name and the diagnostic check.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/lua_binder.h"
#include "engine/core/lua_script_mgr.h"
#include "engine/resources/shader_manager.h"
#include "host/physics/physics.h"
#include "host/render/mesh.h"
#include "host/render/texture.h"
#include "host/scene/component_registry.h"
#include "tests/engine/models/skin_env.h"
#include "tests/engine/resources/lua_res_env.h"

namespace orv {
namespace {

using host::Color;

class ModelMaterialsTest : public test::SkinEnv {
 protected:
  void SetUp() override {
    SkinEnv::SetUp();
    // This only makes the hero's bundles available; each test creates its own models with
    // MakeHero().
    ServeHero();
  }
  ModelDataManager::ModelPtr MakeHero(int key) {
    auto model = Create(key, EntityType::MainRole, SkinEnv::Hero());
    // An EXPECT, because gtest's ASSERT macros need a function returning void. A model that never
    // completes is still handed back to the test.
    EXPECT_TRUE(FramesUntilCreated(model));
    return model;
  }
  static Color ColorOf(const std::shared_ptr<host::Material>& m) {
    // Reads through the shared property id while tests also write by the name "_Color"; both must
    // reach the same property.
    return m->GetColor(ShaderManager::ColorId);
  }
};

TEST_F(ModelMaterialsTest, CopiesKeepTwoModelsApartAndARestoreCopiesAfresh) {
  auto a = MakeHero(1);
  auto b = MakeHero(2);
  // Held by value before any change, because the first change puts copies in the renderer's list
  // and the originals could no longer be read from there.
  const auto shared = SkinOf(a)->sharedMaterials();
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(SkinOf(b)->sharedMaterials().front(), shared.front());  // one template

  // The first change creates the copies, puts them on a's renderer and colours them; b keeps
  // drawing with the shared materials.
  a->ChangeMaterialColor("_Color", Color(1, 0, 0, 1));
  const auto copies = a->GetCurrentMaterials();
  ASSERT_EQ(copies.size(), shared.size());
  EXPECT_NE(copies.front(), shared.front());
  EXPECT_EQ(SkinOf(a)->sharedMaterials().front(), copies.front());
  EXPECT_EQ(ColorOf(copies.front()), Color(1, 0, 0, 1));
  EXPECT_NE(ColorOf(shared.front()), Color(1, 0, 0, 1));
  EXPECT_EQ(SkinOf(b)->sharedMaterials().front(), shared.front());

  a->SetNormalEffect();
  EXPECT_EQ(SkinOf(a)->sharedMaterials(), shared);
  // Passes if the old copy was destroyed, or if it lives on but is no longer the current material.
  // Alive() comes first, so the current list is consulted only in the second case.
  EXPECT_FALSE(host::Alive(copies.front()) && a->GetCurrentMaterials().front() == copies.front());
  // A change after the restore needs new copies. Setting a float rather than a colour shows
  // whether the earlier red was carried over.
  a->ChangeMaterialFloat("_Cutoff", 0.5f);
  const auto fresh = a->GetCurrentMaterials();
  EXPECT_NE(fresh.front(), copies.front());
  EXPECT_NE(fresh.front(), shared.front());
  EXPECT_NE(ColorOf(fresh.front()), Color(1, 0, 0, 1));  // made from the shared ones
  EXPECT_FLOAT_EQ(fresh.front()->GetFloat("_Cutoff"), 0.5f);
  ASSERT_TRUE(a->GetAllElementMat().has_value());
  EXPECT_EQ(a->GetAllElementMat()->front(), fresh.front());
  EXPECT_EQ(a->GetPartElementMat(fresh.front()->name()), fresh.front());
  EXPECT_EQ(a->GetPartElementMat("no such part"), nullptr);
  EXPECT_TRUE(a->MaterialHasProperty("_Cutoff"));
}

TEST_F(ModelMaterialsTest, TwoMeshRenderersAreBothChangedAndTheObjectIsNotPooled) {
  // Served for its material m1_mat; the model below takes its mesh from the "two" bundle instead.
  ServeNoSkin("item", "m1", "m1_mat");
  Serve("/assetbundle/android/model/item/two.assetpk",
        {{"body", "template", "body.json", test::Bytes(R"({"name": "body", "children": [
                 {"name": "a", "components": [{"type": "MeshRenderer", "data": {"materials": []}}]},
                 {"name": "b", "components": [{"type": "MeshRenderer"}]}]})")},
         {"meshHolder", "meshholder", "holder.json",
          test::Bytes(R"({"BoneContent": [], "MeshContent": "body"})")}});
  auto model = Create(1, EntityType::Item, NoSkin("two", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(model));
  const auto meshes = model->GetInstance()->MeshRenders();
  ASSERT_EQ(meshes.size(), 2u);
  // Taken before the change, so that the materials can be told from the model's own copies
  // afterwards.
  const auto before = meshes[0]->sharedMaterials();
  model->ChangeMaterialColor("_Color", Color(0, 1, 0, 1));
  for (const auto& r : meshes) {
    ASSERT_FALSE(r->sharedMaterials().empty());
    EXPECT_EQ(ColorOf(r->sharedMaterials().front()), Color(0, 1, 0, 1));
  }
  EXPECT_NE(meshes[0]->sharedMaterials().front(), before.front());  // own copies
  // With its materials changed this way the object must not go back for reuse, so destroying the
  // model has to destroy the object too.
  EXPECT_FALSE(model->CanCacheInstance());
  // Fetched before Destroy() so that the test can still ask about the object once the model has
  // let it go.
  auto obj = model->GetInstanceObj();
  model->Destroy();
  Frame();
  EXPECT_FALSE(host::Alive(obj));
}

TEST_F(ModelMaterialsTest, AlphaSwapsToTheTransparentShaderAndKeepsTheColour) {
  auto transparent = host::Shader::Create("Test/ModelTransparent");
  ShaderManager::Instance().AddShader(transparent);
  auto hero = MakeHero(1);
  // These are the very objects the alpha change alters in place, so the same list serves for the
  // checks afterwards.
  auto mats = hero->GetCopyMaterials();
  mats.front()->SetColor(ShaderManager::ColorId, Color(0.2f, 0.4f, 0.6f, 1));
  ASSERT_GE(mats.size(), 2u);
  // The second material is the case without a colour: it must get the new shader but no colour
  // property. The first goes from alpha 1 to 0.5 with its red, green and blue unchanged.
  ASSERT_FALSE(mats[1]->HasProperty(ShaderManager::ColorId));
  hero->ChangeMaterialAlpha(0.5f);
  EXPECT_EQ(mats.front()->shader(), transparent);
  EXPECT_EQ(ColorOf(mats.front()), Color(0.2f, 0.4f, 0.6f, 0.5f));
  EXPECT_EQ(mats[1]->shader(), transparent);
  EXPECT_FALSE(mats[1]->HasProperty(ShaderManager::ColorId));  // no colour made up
}

class Spin : public host::Component {
 public:
  std::shared_ptr<host::Component> Clone() const override { return std::make_shared<Spin>(*this); }
};

TEST_F(ModelMaterialsTest, ComponentsComeOnlyFromRegisteredNames) {
  // Registered under the full name only, so the short "Spin" used below is found only if the
  // lookup tries the suffixed form.
  host::ComponentRegistry::Register<Spin>("Spin,orvLogic");
  auto hero = MakeHero(1);
  auto collider = hero->GetInstanceObj()->GetComponent<host::BoxCollider>();
  ASSERT_TRUE(collider);
  // Disabled first, to show that asking for an existing component without replacement returns the
  // same one and switches it back on.
  collider->SetEnabled(false);
  auto same = hero->AddComponent("BoxCollider", false);
  EXPECT_EQ(same, collider);
  EXPECT_TRUE(collider->enabled());
  // With true the existing collider is destroyed and a new one takes its place.
  auto replaced = hero->AddComponent("BoxCollider", true);
  ASSERT_TRUE(replaced);
  EXPECT_NE(replaced, collider);
  EXPECT_FALSE(host::Alive(collider));

  auto spin = hero->AddComponent("Spin", false);  // found as "Spin,orvLogic"
  ASSERT_TRUE(spin);
  EXPECT_TRUE(std::dynamic_pointer_cast<Spin>(spin));
  // An unregistered type, a registered name with its suffix doubled, and an empty name: all give
  // null instead of a near match.
  for (const char* name : {"System.IO.File", "Spin,orvLogic,orvLogic", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(hero->AddComponent(name, false), nullptr);
  }
  EXPECT_GE(Logged("AddComponent: no component type named System.IO.File"), 1);
  // No frame runs after Create(), so this model has no real object yet and the call can only log
  // and return null.
  auto waiting = Create(2, EntityType::MainRole, SkinEnv::Hero());
  EXPECT_EQ(waiting->AddComponent("BoxCollider", false), nullptr);
  EXPECT_EQ(Logged("AddComponent: Invalid InstanceObj, sceneKey = 2"), 1);
}

TEST_F(ModelMaterialsTest, CheckInfoStopsAtTheFirstMaterialMissingATexture) {
  auto hero = MakeHero(1);
  const auto mats = SkinOf(hero)->sharedMaterials();
  ASSERT_GE(mats.size(), 2u);
  auto tex = host::Texture2D::Create(2, 2);
  for (const char* p : {"_Diffuse", "_Normal", "_HighDiffuse"}) mats[0]->SetTexture(p, tex);
  // The first material has all three textures and the second lacks "_HighDiffuse", so the check
  // gets past the first and fails on the second.
  for (const char* p : {"_Diffuse", "_Normal"}) mats[1]->SetTexture(p, tex);
  EXPECT_FALSE(hero->CheckInfo());
  EXPECT_EQ(Logged(mats[0]->name()), 1);
  // The message speaks of a null material, yet here the material exists and just one of its
  // textures is missing.
  EXPECT_EQ(Logged("skinnedMeshRenderer mat is null"), 1);
  mats[1]->SetTexture("_HighDiffuse", tex);
  EXPECT_TRUE(hero->CheckInfo());

  ServeNoSkin("item", "m1", "m1_mat");
  auto item = Create(2, EntityType::Item, NoSkin("m1", "m1_mat"));
  ASSERT_TRUE(FramesUntilCreated(item));
  // An unskinned model fails too, with its own message, as it has no skinned renderer to inspect.
  EXPECT_FALSE(item->CheckInfo());
  EXPECT_EQ(Logged("skinnedMeshRenderer is null === "), 1);
}

TEST_F(ModelMaterialsTest, ScriptsReachTheNameAndIdForms) {
  auto hero = MakeHero(1);
  // A fresh Lua state, so that the bindings are registered on the one the script runs in.
  LuaScriptMgr::DestroyInstance();
  test::RegisterBindingList(LuaScriptMgr::Instance().L());
  std::string error;
  // The script finds the model by its id, not its scene key. It sets the colour by name and the
  // float by property id, then asks for "_Cutoff" both ways.
  const std::string code = "local m = Singleton_ModelDataManager.GetInstance():GetModelData(" +
                           std::to_string(hero->GetId()) + ")\n" + R"(
    m:ChangeMaterialColor("_Color", Color.New(1, 0, 0, 1))
    m:ChangeMaterialFloat()" +
                           std::to_string(host::Shader::PropertyToID("_Cutoff")) + R"(, 0.25)
    assert(m:MaterialHasProperty("_Cutoff"))  -- set through its id on the copies
    assert(m:MaterialHasProperty()" +
                           std::to_string(host::Shader::PropertyToID("_Cutoff")) + R"())
    assert(#m:GetAllElementMat() >= 1)
    assert(m:AddComponent("System.IO.File", false) == nil)
    assert(m:AddComponent("BoxCollider", false) ~= nil)
    m:SetNormalEffect()
  )";
  EXPECT_TRUE(LuaScriptMgr::Instance().state().DoBuffer(code, "test", &error)) << error;
  // Restored: the template's materials never took the colour.
  EXPECT_NE(ColorOf(SkinOf(hero)->sharedMaterials().front()), Color(1, 0, 0, 1));
  // The script set "_Cutoff" on the copies alone, so after the restore the shared material must
  // not have it.
  EXPECT_FALSE(SkinOf(hero)->sharedMaterials().front()->HasProperty("_Cutoff"));
  // The checks above are EXPECTs, so this cleanup is reached even when one fails. The state goes
  // before the binder is reset, as in ModelLuaEnv.
  LuaScriptMgr::DestroyInstance();
  LuaBinder::Reset();
}

}  // namespace
}  // namespace orv
