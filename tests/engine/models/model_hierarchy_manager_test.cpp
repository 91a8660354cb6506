/*
 * Checks how the hierarchy manager files scene objects under its five root objects and what its
 * listing methods write to the debug log. The first test runs one body over a table of member
 * function pointers, so the roots that park an object and the roots that only reparent it share
 * the same steps. The second opens a log in a temporary directory, calls two listings and reads
 * the file back as plain text. The log and its settings are shared state, so they are reset both
 * before the log is opened and after each test.
 */
#include "engine/models/model_hierarchy_manager.h"

#include <sstream>

#include "engine/platform/stat_helper.h"
#include "host/anim/animation.h"
#include "host/files/app_paths.h"
#include "host/render/skinned_mesh_renderer.h"
#include "tests/engine/models/models_env.h"

namespace orv::test {
namespace {

class ModelHierarchyManagerTest : public ModelsEnv {
 protected:
  // The debug log's text parts, one per line.
  std::vector<std::string> DebugLines() {
    std::vector<std::string> out;
    std::istringstream in(log_dir_.Read("persistent/game_debug.log"));
    // Keeps what follows the first "): " of a line, so the prefix does not have to be matched:
    // "a): b" has it at index 1, and the cut at 4 leaves "b".
    for (std::string l; std::getline(in, l);) out.push_back(l.substr(l.find("): ") + 3));
    return out;
  }
  void OpenDebugLog() {
    // The order matters: old log state goes first, then the application path moves under log_dir_,
    // and only then is the log opened, so that it lands where DebugLines() reads.
    QLog::Reset();
    StatHelper::ResetForTest();
    host::AppPaths::SetUnder(log_dir_.str());
    Util::Initpath();
    QLog::OpenLog(5);
    StatHelper::Instance().SetOpenLogDebug(true);
  }
  void TearDown() override {
    // log_dir_ is destroyed with the fixture, after TearDown, so the log is reset while its
    // directory object still exists.
    QLog::Reset();
    StatHelper::ResetForTest();
    ModelsEnv::TearDown();
  }
  TempDir log_dir_;
};

TEST_F(ModelHierarchyManagerTest, PoolRootsParkDeactivatedFarAwayAndLiveRootsOnlyReparent) {
  auto& h = ModelHierarchyManager::Instance();
  const char* names[] = {"ModelInstanceRoot", "ModelInstancePool", "BoneTemplatePool",
                         "ModelTemplatePool", "TempScenodeRoot"};
  for (const char* n : names) {
    auto root = host::SceneObject::Find(n);
    ASSERT_TRUE(root) << n;
    EXPECT_TRUE(root->keptAcrossScenes()) << n;
  }
  EXPECT_EQ(h.GetModelInstanceRoot()->sceneObject()->name(), "ModelInstanceRoot");

  using Add = void (ModelHierarchyManager::*)(const std::shared_ptr<host::SceneObject>&);
  struct Case {
    Add add;
    const char* root;
    // True when the root is expected to deactivate the object and move it to -10000 on each axis.
    bool parked;
  };
  const Case cases[] = {
      {&ModelHierarchyManager::AddToInstanceRoot, "ModelInstanceRoot", false},
      {&ModelHierarchyManager::AddToInstancePoolRoot, "ModelInstancePool", true},
      {&ModelHierarchyManager::AddToBoneTemplateRoot, "BoneTemplatePool", true},
      {&ModelHierarchyManager::AddToObjectTemplateRoot, "ModelTemplatePool", true},
      {&ModelHierarchyManager::AddtoTempScenodeRoot, "TempScenodeRoot", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    auto obj = host::SceneObject::Create("model");
    // Neither the origin nor the parking place, so a live root that reset or moved the object
    // would be noticed.
    obj->transform()->SetLocalPosition({1, 2, 3});
    (h.*c.add)(obj);
    EXPECT_EQ(obj->transform()->parent()->sceneObject()->name(), c.root);
    EXPECT_EQ(obj->activeSelf(), !c.parked);
    EXPECT_EQ(obj->transform()->localPosition(),
              c.parked ? host::Vector3(-10000, -10000, -10000) : host::Vector3(1, 2, 3));
    // Missing and destroyed objects are ignored.
    (h.*c.add)(nullptr);
    // The pointer stays non-null after the destruction, so this is a separate case from nullptr
    // above. Nothing is asserted afterwards; the call just has to return.
    auto gone = host::SceneObject::Create("gone");
    host::Object::DestroyImmediate(gone);
    (h.*c.add)(gone);
  }
}

TEST_F(ModelHierarchyManagerTest, ListingsGoToTheDebugLog) {
  OpenDebugLog();
  auto& h = ModelHierarchyManager::Instance();
  // Nothing has been added yet, so this listing consists of its four heading lines alone.
  h.GetModelRootNodeAllInfo();
  const std::vector<std::string> header = {
      "------------------------------------------------------",
      "---------------ModelRootNode All Info ----------------",
      "------------------------------------------------------",
      "modelName    meshRenderExist    skinnedMeshRenderExist    matExist    animationExits"};
  EXPECT_EQ(DebugLines(), header);

  auto hero = host::SceneObject::Create("hero");
  auto skin = hero->AddComponent<host::SkinnedMeshRenderer>();
  skin->SetSharedMaterial(host::Material::Create(host::Shader::Create("Test/Skin")));
  hero->AddComponent<host::Animation>();
  h.AddToObjectTemplateRoot(hero);
  h.GetModelTemplatePoolNodeAllInfo();
  auto lines = DebugLines();
  // 4 lines from the first listing, 4 headings of the second and 1 row for the hero: index 5 is
  // the second listing's title and index 8 the row.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[5], "-----------ModelTemplatePoolNode All Info ------------");
  EXPECT_EQ(lines[8], "                hero     False        True      True       True");
}

}  // namespace
}  // namespace orv::test
